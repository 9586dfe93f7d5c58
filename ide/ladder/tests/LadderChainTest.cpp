// A ladder program saved by the POU model builds through the command-line chain
// (pouconv, iec2c, Tabwright, gcc) and runs in the simulator host.
#include "ChainSupport.h"
#include "flashimage.h"
#include "hostprocess.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>

#include <cstring>
#include <memory>

#include "LadderTestSupport.h"
#include "ladder/LdManager.h"
#include "project/PouInterfaceStore.h"
#include "project/Project.h"
#include "foundation/Utils.h"
#include "project/plc_pou.h"

namespace {

const std::string A = NOXA_DIST_DIR;

// Reads the project, lets the POU model load and save its ladder body, and writes plc.xml.
std::string saveThroughPou(const std::string &folder, QString *storedText)
{
    LdBodyManagerFactory ladder;
    QFile in(QStringLiteral(NOXA_TEST_DATA_DIR "/ladder_project.xml"));
    in.open(QIODevice::ReadOnly);
    QDomDocument doc;
    doc.setContent(in.readAll());
    QDomElement pouElement = doc.elementsByTagName(QStringLiteral("pou")).at(0).toElement();
    std::unique_ptr<PlcPou> pou(PlcPou::createFromXml(pouElement, nullptr, &ladder));
    EXPECT_TRUE(pou);
    if (!pou)
        return {};
    pou->save();
    auto *body = static_cast<LdManager *>(pou->bodyManager());
    EXPECT_TRUE(body->generationErrors().isEmpty()) << body->generationErrors().join('\n').toStdString();
    *storedText = body->stText();
    const std::string path = folder + "/plc.xml";
    twtest::writeFile(path, doc.toString(1).toStdString());
    return path;
}

} // namespace

TEST(LadderChain, SavedLadderProgramRunsInTheSimulator)
{
    twtest::ScratchDir build;
    const std::string B = build.path();
    QString text;
    const std::string project = saveThroughPou(B, &text);
    ASSERT_FALSE(project.empty());
    EXPECT_TRUE(text.startsWith(QStringLiteral("MSV[0] := (start OR motor) AND NOT(stop);\nmotor := MSV[0];\n\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("T1(IN:=MSV[0], PT:=T#100ms, Q=>MSV[1]);\nblink := MSV[1];\n")))
        << text.toStdString();
    const std::string xml = twtest::readFile(project);
    // MSV 0..2 (the DOM writes attributes in no fixed order)
    EXPECT_TRUE(xml.find("<dimension lower=\"0\" upper=\"2\"/>") != std::string::npos
                || xml.find("<dimension upper=\"2\" lower=\"0\"/>") != std::string::npos);

    const twtest::StepResult converted = twtest::runStep(A + "/xml2bin/pouconv/pouconv", {project, B + "/plc.st"});
    ASSERT_NO_FATAL_FAILURE(twtest::expectStep(converted, "pouconv"));
    const std::string st = twtest::readFile(B + "/plc.st");
    EXPECT_NE(st.find("MSV : ARRAY [0..2] OF BOOL;"), std::string::npos) << st;
    EXPECT_NE(st.find("C1(CU:=MSV[0], R:=stop, PV:=5, Q=>MSV[1], CV=>cv);"), std::string::npos) << st;
    ASSERT_NO_FATAL_FAILURE(twtest::generateFromSource(A, B, B + "/plc.st"));
    ASSERT_NO_FATAL_FAILURE(twtest::buildSimulatorLibrary(A, B));
    flashimage::writeFlash(B, {1, 2, 3, 4});

    hosttest::HostProcess host(B);
    // The blinker runs on its own; its edges count up to the counter's preset.
    ASSERT_TRUE(host.waitFor("DO 1 1")) << host.transcript();
    ASSERT_TRUE(host.waitFor("DO 1 0", host.lineCount())) << host.transcript();
    ASSERT_TRUE(host.waitFor("DO 2 1")) << host.transcript();
    // start latches the motor, stop releases it and resets the counter.
    host.send("di 0 1");
    ASSERT_TRUE(host.waitFor("DO 0 1")) << host.transcript();
    size_t mark = host.lineCount();
    host.send("di 0 0");
    host.send("di 1 1");
    ASSERT_TRUE(host.waitFor("DO 0 0", mark)) << host.transcript();
    ASSERT_TRUE(host.waitFor("DO 2 0", mark)) << host.transcript();
    host.send("quit");
    EXPECT_EQ(host.wait(), 0);
}

// The self-holding rung on globals DI0, DI1 and DO0 located on the controller's
// IO (no local of that name): the project declares them as externals at its
// save, and the rung reads and writes the IO the globals are bound to.
TEST(LadderChain, RungOnGlobalVariablesDrivesTheirIo)
{
    twtest::ScratchDir build;
    const std::string B = build.path();
    LdBodyManagerFactory ladder;
    QFile in(QStringLiteral(NOXA_TEST_DATA_DIR "/ladder_project.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    for (const char *local : {"start", "stop", "motor"}) {
        const int at = text.indexOf(QStringLiteral("<variable name=\"%1\"").arg(QLatin1String(local)));
        ASSERT_GE(at, 0) << local;
        text.remove(at, text.indexOf(QStringLiteral("</variable>"), at) + int(strlen("</variable>")) - at);
    }
    text.replace(QStringLiteral("\"start\""), QStringLiteral("\"DI0\""));
    text.replace(QStringLiteral("\"stop\""), QStringLiteral("\"DI1\""));
    text.replace(QStringLiteral("\"motor\""), QStringLiteral("\"DO0\""));
    text.replace(QStringLiteral("<resource name=\"resource1\">"),
        QStringLiteral("<resource name=\"resource1\"><globalVars Type=\"globalVars\" name=\"GVL_1\">"
                       "<variable name=\"DI0\" address=\"%IX0.0\"><type><BOOL/></type></variable>"
                       "<variable name=\"DI1\" address=\"%IX0.1\"><type><BOOL/></type></variable>"
                       "<variable name=\"DO0\" address=\"%QX0.0\"><type><BOOL/></type></variable></globalVars>"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(text));
    PouInterfaceStore store;
    std::unique_ptr<Project> project(Project::load(doc, nullptr, &store, &ladder));
    ASSERT_EQ(project->pouList().size(), 1);
    project->save();
    auto *body = static_cast<LdManager *>(project->pouList().first()->bodyManager());
    EXPECT_TRUE(body->stText().startsWith(QStringLiteral("MSV[0] := (DI0 OR DO0) AND NOT(DI1);\nDO0 := MSV[0];\n")))
        << body->stText().toStdString();
    const std::string path = B + "/plc.xml";
    twtest::writeFile(path, project->document().toString(1).toStdString());

    const twtest::StepResult converted = twtest::runStep(A + "/xml2bin/pouconv/pouconv", {path, B + "/plc.st"});
    ASSERT_NO_FATAL_FAILURE(twtest::expectStep(converted, "pouconv"));
    const std::string st = twtest::readFile(B + "/plc.st");
    EXPECT_NE(st.find("VAR_EXTERNAL"), std::string::npos) << st;
    ASSERT_NO_FATAL_FAILURE(twtest::generateFromSource(A, B, B + "/plc.st"));
    ASSERT_NO_FATAL_FAILURE(twtest::buildSimulatorLibrary(A, B));
    flashimage::writeFlash(B, {1, 2, 3, 4});

    hosttest::HostProcess host(B);
    ASSERT_TRUE(host.waitFor("From Stop to Run!")) << host.transcript();
    host.send("di 0 1");
    ASSERT_TRUE(host.waitFor("DO 0 1")) << host.transcript();
    size_t mark = host.lineCount();
    host.send("di 0 0");
    // Held, until DI1 drops it.
    host.send("di 1 1");
    ASSERT_TRUE(host.waitFor("DO 0 0", mark)) << host.transcript();
    host.send("quit");
    EXPECT_EQ(host.wait(), 0);
}

// A user function and AND standing in rungs without EN, as files and pasted networks
// hold them: their BOOL results drive the coils (IEC 61131-3, 4.2.6: a function's BOOL
// output is the power flow to its right). UF gives NOT a.
TEST(LadderChain, FunctionResultsInTheRungDriveTheCoils)
{
    using namespace ldtest;
    const auto call = [](int id, const char *name, const QString &inputs) {
        return QStringLiteral("<fcBlock localId=\"%3\" funcType=\"%1\" enSupport=\"priEn\" isHaveEn=\"false\" "
                              "isCanIncreasePin=\"false\" increasePinCount=\"0\" extendPinStartIndex=\"0\">"
                              "<inputs>%2</inputs><outputs><outputPin pinName=\"OUT\" isBool=\"true\"/></outputs>"
                              "</fcBlock>")
            .arg(QLatin1String(name), inputs)
            .arg(id);
    };
    const QString boolPin = QStringLiteral("<inputPin pinName=\"%1\" isBool=\"true\" isInOut=\"false\"/>");
    // Network n numbers its elements from 10 n.
    const auto rung = [](int n, const QString &first, const QString &fc, const char *coilVar) {
        const int b = 10 * n;
        return network(contact(b + 3, "x") + coil(b + 5, QLatin1String(coilVar)), fc, b + 1, out(b + 3), b + 2,
                       in(b + 5), line(b + 6, in(b + 3), outPin(b + 4, first)) + line(b + 7, inPin(b + 4, "OUT"), out(b + 5)));
    };
    Body body = Body::fromNetworks(
        rung(1, "a", call(14, "UF", boolPin.arg("a")), "y_q")
        + rung(2, "IN1",
               call(24, "AND", boolPin.arg("IN1")
                               + QStringLiteral("<inputPin pinName=\"IN2\" isBool=\"true\" isInOut=\"false\" "
                                                "variable=\"x_f\"/>")),
               "y_and"));
    const QString text = body.manager->generateST();
    ASSERT_TRUE(body.manager->generationErrors().isEmpty()) << body.manager->generationErrors().join('\n').toStdString();
    const std::string program = "FUNCTION UF : BOOL\n  VAR_INPUT\n    a : BOOL;\n  END_VAR\n  UF := NOT a;\nEND_FUNCTION\n\n"
                                "PROGRAM main\n  VAR\n    x AT %IX0.0 : BOOL;\n    x_f AT %IX0.1 : BOOL;\n"
                                "    y_q AT %QX0.0 : BOOL;\n    y_and AT %QX0.1 : BOOL;\n"
                                "    MSV : ARRAY [0.." + std::to_string(body.manager->msvStackSize()) + "] OF BOOL;\n"
                                "  END_VAR\n" + text.toStdString() + "END_PROGRAM\n\n"
                                "CONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n"
                                "    TASK cyc(INTERVAL := T#10ms, PRIORITY := 1);\n"
                                "    PROGRAM instance0 WITH cyc : main;\n  END_RESOURCE\nEND_CONFIGURATION\n";
    twtest::ScratchDir build;
    const std::string B = build.path();
    twtest::writeFile(B + "/source.st", program);
    ASSERT_NO_FATAL_FAILURE(twtest::generateFromSource(A, B, B + "/source.st")) << program;
    ASSERT_NO_FATAL_FAILURE(twtest::buildSimulatorLibrary(A, B));
    flashimage::writeFlash(B, {1, 2, 3, 4});

    hosttest::HostProcess host(B);
    // x FALSE: UF(FALSE) = TRUE drives y_q; FALSE AND x_f = FALSE.
    ASSERT_TRUE(host.waitFor("DO 0 1")) << host.transcript();
    const size_t mark = host.lineCount();
    // x and x_f TRUE: UF(TRUE) = FALSE; TRUE AND TRUE = TRUE.
    host.send("di 1 1");
    host.send("di 0 1");
    ASSERT_TRUE(host.waitFor("DO 1 1", mark)) << host.transcript();
    ASSERT_TRUE(host.waitFor("DO 0 0", mark)) << host.transcript();
    host.send("quit");
    EXPECT_EQ(host.wait(), 0);
}
