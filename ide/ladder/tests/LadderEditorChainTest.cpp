// Rungs drawn in the editor of a new ladder POU, saved by the POU model, built by
// the command-line chain (pouconv, iec2c, Tabwright, gcc) and run in the simulator
// host: the start/stop rung, whose start and stop written by debug index switch
// motor, and a special-function amplifier whose gain was set in its dialog.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDoubleSpinBox>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "ChainSupport.h"
#include "project/BlockLibraries.h"
#include "LadderEditorSupport.h"
#include "ladder/InputLdPin.h"
#include "ladder/OutputLdPin.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "flashimage.h"
#include "onlineclient.h"
#include "project/plc_pou.h"
#include "simsession.h"
#include "ladder/LdFcFBElementBase.h"

using namespace ldtest;
using namespace std::chrono_literals;

namespace {

// Takes ladder rungs from the editor to a running simulator and checks them from outside.
// LadderProject holds a project document and the POU read from it; an Editor borrows that POU's
// body and edits it; buildAndStart then saves the POU back into the document, writes it out and
// runs the build steps in order, each reading what the one before left in the folder. After that
// the tests know the program by debug index alone: an OnlineClient writes inputs and polls outputs
// until the expected value appears or time runs out.
const std::string A = NOXA_DIST_DIR;

// A project whose program main declares the given local variables and has an empty ladder body.
QString projectText(const QString &variables)
{
    // The one %1 takes the variable declarations. The task runs the program every 10 ms, so the
    // waits of several seconds further down cover hundreds of cycles.
    return QStringLiteral(
        "<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\" xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">"
        "<fileHeader/><contentHeader/><types><dataTypes/><pous>"
        "<pou pouType=\"program\" name=\"main\"><interface><localVars>%1</localVars></interface>"
        "<body><LDD><blockTitle title=\"\"><comment/></blockTitle></LDD><ST/></body></pou>"
        "</pous></types><instances><configurations><configuration name=\"config\"><resource name=\"resource1\">"
        "<task name=\"t\" interval=\"T#10ms\" priority=\"0\"><pouInstance name=\"inst\" typeName=\"main\"/></task>"
        "</resource></configuration></configurations></instances></project>")
        .arg(variables);
}

QString variable(const QString &name, const QString &type)
{
    // The type becomes an element name: variable("ain", "INT") gives a variable named ain whose
    // type element holds an empty INT element.
    return QStringLiteral("<variable name=\"%1\"><type><%2/></type></variable>").arg(name, type);
}

// The project's one POU with its ladder body opened, holding one empty network.
struct LadderProject
{
    // The POU is created with this factory's address. Members are destroyed in reverse order, so
    // the factory has to stay declared before pou.
    LdBodyManagerFactory ladder;
    QDomDocument doc;
    std::unique_ptr<PlcPou> pou;
    // Not owned: it points into pou. It is null when the POU could not be created or its body is
    // no ladder body, so tests check it before use.
    LdManager *body = nullptr;

    explicit LadderProject(const QString &variables)
    {
        doc.setContent(projectText(variables));
        pou.reset(
            PlcPou::createFromXml(doc.elementsByTagName(QStringLiteral("pou")).at(0).toElement(), nullptr, &ladder));
        body = pou ? dynamic_cast<LdManager *>(pou->bodyManager()) : nullptr;
        // The editor needs a network with an empty position to drop on; a body read without one
        // gets its first here.
        if (body && body->networks().isEmpty())
            body->appendNewNetwork();
    }
};

// Saves the POU, builds the project into the folder and starts the simulator on it.
void buildAndStart(LadderProject &p, twtest::ScratchDir &build, HeadlessHost &sim, int port)
{
    // Saving has to come first: it brings the edits into p.doc, which is written to plc.xml below,
    // and it precedes the check for generation errors.
    p.pou->save();
    ASSERT_TRUE(p.body->generationErrors().isEmpty()) << p.body->generationErrors().join('\n').toStdString();
    const std::string B = build.path();
    const std::string project = B + "/plc.xml";
    twtest::writeFile(project, p.doc.toString(1).toStdString());
    // An ASSERT inside a helper leaves just that helper. The wrapper makes this function return
    // too, so a failed step is not followed by steps that need its output.
    ASSERT_NO_FATAL_FAILURE(
        twtest::expectStep(twtest::runStep(A + "/xml2bin/pouconv/pouconv", {project, B + "/plc.st"}), "pouconv"));
    ASSERT_NO_FATAL_FAILURE(twtest::generateFromSource(A, B, B + "/plc.st"));
    ASSERT_NO_FATAL_FAILURE(twtest::buildSimulatorLibrary(A, B));
    flashimage::writeFlash(B, {1, 2, 3, 4});
    ASSERT_TRUE(sim.start(A + "/simulation/noxa2", B, port));
}

// Low byte first: 258 becomes 2, 1, 0, 0.
std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// Sends the index, then 1, the value's size as 1, 0, and the value. Index 5 switched on is 5, 0,
// 0, 0, 1, 1, 0, 1. A failed command, a reply under three bytes or a third byte other than 0
// counts as failure.
bool writeBool(OnlineClient &c, int index, bool on)
{
    std::vector<uint8_t> data = le32(uint32_t(index));
    data.insert(data.end(), {1, 1, 0, uint8_t(on ? 1 : 0)});
    std::vector<uint8_t> reply;
    return c.command(15, data, reply) && reply.size() >= 3 && reply[2] == 0;
}

// The return value says whether the read worked, the state comes back in on. When the read fails
// or the value is not exactly one byte, on keeps its old state, so callers test both.
bool readBool(OnlineClient &c, int index, bool &on)
{
    std::vector<std::vector<uint8_t>> v;
    if (!readVariables(c, {uint32_t(index)}, v) || v.size() != 1 || v[0].size() != 1)
        return false;
    on = v[0][0] != 0;
    return true;
}

} // namespace

TEST(LadderEditorChain, RungDrawnInTheEditorSwitchesMotorInTheSimulator)
{
    LadderProject p(variable("start", "BOOL") + variable("stop", "BOOL") + variable("motor", "BOOL"));
    ASSERT_TRUE(p.body);
    {
        // The inner block ends the editor before the build. Its destructor releases the borrowed
        // body instead of deleting it, so p.body stays usable.
        Editor e(p.body);
        buildExample9(e);
        if (HasFatalFailure())
            return;
    }
    twtest::ScratchDir build;
    HeadlessHost sim;
    const int port = freePort();
    ASSERT_NO_FATAL_FAILURE(buildAndStart(p, build, sim, port));
    EXPECT_TRUE(p.body->stText().startsWith(Example9)) << p.body->stText().toStdString();
    const std::string B = build.path();
    // The names were declared in lower case but are looked up in upper case; a negative index
    // means the name was not found.
    const int start = debugIndex(B + "/VARIABLES.csv", ".START", true);
    const int stop = debugIndex(B + "/VARIABLES.csv", ".STOP", true);
    const int motor = debugIndex(B + "/VARIABLES.csv", ".MOTOR", true);
    ASSERT_TRUE(start >= 0 && stop >= 0 && motor >= 0) << twtest::readFile(B + "/VARIABLES.csv");

    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(port); }, 10000ms)) << sim.output();
    bool on = true;
    // Motor has to read off before start is written; otherwise its being on later would prove
    // nothing.
    ASSERT_TRUE(eventually([&] { return readBool(c, motor, on) && !on; }, 10000ms)) << sim.output();
    // start latches the motor, which stays on when start is released; stop releases it.
    ASSERT_TRUE(writeBool(c, start, true)) << sim.output();
    EXPECT_TRUE(eventually([&] { return readBool(c, motor, on) && on; }, 5000ms)) << sim.output();
    ASSERT_TRUE(writeBool(c, start, false));
    // The controller's clock turns over a second: many cycles have run with start released.
    ASSERT_TRUE(eventually([&] { return readBool(c, start, on) && !on; }, 5000ms)) << sim.output();
    ASSERT_TRUE(controllerClockTurns(port, 1)) << sim.output();
    // One read without waiting: the latch must be holding now. With start off and motor on, (FALSE
    // OR TRUE) AND NOT(FALSE) stays TRUE.
    EXPECT_TRUE(readBool(c, motor, on) && on);
    ASSERT_TRUE(writeBool(c, stop, true));
    EXPECT_TRUE(eventually([&] { return readBool(c, motor, on) && !on; }, 5000ms)) << sim.output();
    c.close();
    sim.stop();
}

namespace {
// Like writeBool with a size of 2. The value goes low byte first in two's complement: -300 is sent
// as 212, 254.
bool writeInt(OnlineClient &c, int index, int16_t value)
{
    std::vector<uint8_t> data = le32(uint32_t(index));
    data.insert(data.end(), {1, 2, 0, uint8_t(value), uint8_t(uint16_t(value) >> 8)});
    std::vector<uint8_t> reply;
    return c.command(15, data, reply) && reply.size() >= 3 && reply[2] == 0;
}

bool readInt(OnlineClient &c, int index, int16_t &value)
{
    std::vector<std::vector<uint8_t>> v;
    if (!readVariables(c, {uint32_t(index)}, v) || v.size() != 1 || v[0].size() != 2)
        return false;
    // Puts the two bytes together and reads them as signed: 212 and 254 give 65236, which as 16
    // bits is -300.
    value = int16_t(v[0][0] | (v[0][1] << 8));
    return true;
}
} // namespace

// Analog_Amplifier dropped from the library, Gain set to 1.50 by a double click on the
// block, its pins wired to ain and aout: aout follows ain times 1.5 in the simulator.
TEST(LadderEditorChain, AmplifierSetInItsDialogScalesInTheSimulator)
{
    // Declared before p, so it outlives the body that is given its address.
    PouInterfaceStore store;
    const QString dist = QStringLiteral(NOXA_DIST_DIR);
    BlockLibraries::fillCatalogue(&store, BlockLibraries::loadStandardFunctions(dist),
                                  BlockLibraries::loadStandardLibraries(dist), {});
    LadderProject p(variable("ain", "INT") + variable("aout", "INT"));
    ASSERT_TRUE(p.body);
    p.body->setBlockCatalogue(&store);
    {
        Editor e(p.body);
        Prompt prompt(e.prompts);
        // The drop asks for an instance name; this answer is the name that starts the call in the
        // generated text.
        prompt.answers = QStringList{QStringLiteral("amp")};
        QMimeData mime;
        mime.setData(QStringLiteral("StandardFb"), QByteArrayLiteral("Analog_Amplifier"));
        const QPoint at = e.at(e.item(firstEmpty(e.net())));
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.view->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.view->viewport(), &drop);
        ASSERT_EQ(e.net()->blockCalls().size(), 1);
        LdFcFBElementBase *call = e.net()->blockCalls().first();
        ASSERT_TRUE(call->isLogoFb());
        // Runs in place of the dialog's own event loop. Both returns must be int, because the
        // lambda's return type is deduced from them.
        e.prompts.onExec = [](QDialog *dialog) {
            auto *d = qobject_cast<LogoParamSettingDialog *>(dialog);
            EXPECT_TRUE(d);
            if (!d)
                return int(QDialog::Rejected);
            d->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBox_Gain"))->setValue(1.5);
            d->accept();
            return d->result();
        };
        QTest::mouseDClick(e.view->viewport(), Qt::LeftButton, Qt::NoModifier, e.at(e.item(call), QPointF(10, -20)));
        // The call is looked up afresh after the dialog and after the first pin edit, so no
        // pointer taken before an edit is used after it.
        call = e.net()->blockCalls().first();
        const int ax = call->inputPins().indexOf(call->findInputPin(QStringLiteral("Ax")));
        const int aq = call->outputPins().indexOf(call->findOutputPin(QStringLiteral("AQ")));
        ASSERT_TRUE(ax >= 0 && aq >= 0);
        // The flag picks the side, true for inputs and false for outputs, and the index counts
        // within that side's pins.
        ASSERT_TRUE(e.net()->setPinTextWithUndo(call, true, ax, QStringLiteral("ain")));
        call = e.net()->blockCalls().first();
        ASSERT_TRUE(e.net()->setPinTextWithUndo(call, false, aq, QStringLiteral("aout")));
    }
    twtest::ScratchDir build;
    HeadlessHost sim;
    const int port = freePort();
    ASSERT_NO_FATAL_FAILURE(buildAndStart(p, build, sim, port));
    EXPECT_TRUE(p.body->stText().contains(QStringLiteral("amp(EN:=true, Ax:=ain, Gain:=1.50, Offset:=0")))
        << p.body->stText().toStdString();
    const std::string B = build.path();
    const int ain = debugIndex(B + "/VARIABLES.csv", ".AIN", true);
    const int aout = debugIndex(B + "/VARIABLES.csv", ".AOUT", true);
    ASSERT_TRUE(ain >= 0 && aout >= 0) << twtest::readFile(B + "/VARIABLES.csv");

    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(port); }, 10000ms)) << sim.output();
    int16_t value = -1;
    // The program is running once its variables can be read.
    ASSERT_TRUE(eventually([&] { return readInt(c, aout, value) && value == 0; }, 10000ms)) << sim.output();
    ASSERT_TRUE(writeInt(c, ain, 100)) << sim.output();
    // 100 times 1.5 is 150; the negative value after it, -300 to -450, shows that the sign
    // survives in both directions.
    EXPECT_TRUE(eventually([&] { return readInt(c, aout, value) && value == 150; }, 5000ms)) << value;
    ASSERT_TRUE(writeInt(c, ain, -300));
    EXPECT_TRUE(eventually([&] { return readInt(c, aout, value) && value == -450; }, 5000ms)) << value;
    c.close();
    sim.stop();
}
