// CFC bodies written by the body manager go through the whole build: the
// example project opened and saved by the project manager still blinks in
// the simulator, and a body built item by item converts and compiles.
#include <gtest/gtest.h>

#include <chrono>

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

#include "project/BlockLibraries.h"
#include "cfc/CFCManager.h"
#include "cfc/CFCgraphicsScene.h"
#include "cfc/CfcBlockElement.h"
#include "cfc/CfcBodyManagerFactory.h"
#include "cfc/CfcBranchConnectPoint.h"
#include "cfc/CfcLineElement.h"
#include "cfc/CfcVarElement.h"
#include "CfcChainSupport.h"
#include "CfcProjectText.h"
#include "CfcTestSupport.h"
#include "ChainSupport.h"
#include "cfc/CommentElement.h"
#include "cfc/LogoFbElement.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "sfblocks/LogoSettingDialogCreator.h"
#include "tree/PouComponent.h"
#include "project/PouInterfaceStore.h"
#include "tree/ProjectManager.h"
#include "flashimage.h"
#include "hostprocess.h"
#include "project/plc_pou.h"

namespace {
// Root of the distribution tree: the converter is started from below it and the simulator build
// steps receive it, while B in the tests is the scratch build folder.
const std::string A = NOXA_DIST_DIR;

// Gives a test its own block catalogue, body factory and temporary folder, since gtest makes a new
// fixture object for every TEST_F. A test can therefore save projects and write plc.xml without
// meeting another test's files.
class CfcPipeline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString dist = QStringLiteral(NOXA_DIST_DIR);
        BlockLibraries::fillCatalogue(&store, BlockLibraries::loadStandardFunctions(dist),
                                      BlockLibraries::loadStandardLibraries(dist), {});
        ASSERT_TRUE(dir.isValid());
    }

    // Converts plc.xml of the folder; the converter's output, checked for validation lines.
    twtest::StepResult convert(const std::string &plcXml, const std::string &build)
    {
        twtest::StepResult r = twtest::runStep(A + "/xml2bin/pouconv/pouconv", {plcXml, build + "/plc.st"});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // Output lines that begin like "(12, " count as validation messages and fail the test even
        // when the exit code is 0. MultilineOption is needed because ^ would otherwise match only
        // at the start of the whole output.
        EXPECT_FALSE(QString::fromStdString(r.output).contains(QRegularExpression("^\\(\\d+, ", QRegularExpression::MultilineOption)))
            << r.output;
        return r;
    }

    // Must stay declared before the factory, which is initialised with its address. The catalogue
    // is still empty at that moment; SetUp fills it before the test body runs.
    PouInterfaceStore store;
    CfcBodyManagerFactory factory {&store};
    QTemporaryDir dir;
};

// Returns an empty array when the file cannot be opened, so a missing plc.xml shows up in the
// caller as XML that does not parse or a body that differs.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST_F(CfcPipeline, ExampleProjectSavedByTheEditorBlinks)
{
    const QString templ = QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker");
    // The project is opened and saved in a copy, which leaves the template untouched. Only files
    // directly in the template folder are copied, no subfolders.
    for (const QString &name : QDir(templ).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(templ + "/" + name, dir.path() + "/" + name));
    const QString path = dir.path() + QStringLiteral("/Blinker.vantrelprj");
    QDomDocument projectFile;
    QDomElement properties = projectFile.createElement(QStringLiteral("prjProperties"));
    projectFile.appendChild(properties);
    QTreeWidget tree;
    QMdiArea area;
    QString password;
    QString error;
    std::unique_ptr<ProjectManager> manager(ProjectManager::openProject(
        path, password, &tree, &area, nullptr, properties, &error, &store, nullptr, &factory));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    PouComponent *main = manager->findProgramComponent(QStringLiteral("main"));
    ASSERT_TRUE(main);
    auto *body = dynamic_cast<CFCManager *>(main->plcPou()->bodyManager());
    ASSERT_TRUE(body);
    // The template's drawing fixes these numbers: 10 items joined by 8 lines. The same pair is
    // expected again after reopening, and the saved XML must hold 8 connected inputs, one per
    // line.
    EXPECT_EQ(body->itemMap().size(), 10);
    EXPECT_EQ(body->lineMap().size(), 8);
    ASSERT_TRUE(manager->saveProject(QString(), &error)) << error.toStdString();
    const QByteArray first = readAll(dir.path() + "/plc.xml");
    QDomDocument saved;
    ASSERT_TRUE(saved.setContent(first));
    const QDomNodeList points = saved.elementsByTagName("connectionPointIn");
    ASSERT_EQ(points.size(), 8);
    for (int i = 0; i < points.size(); ++i) {
        // An input must carry exactly one logical connection and one graphical one; a second entry
        // here would mean that a line was written twice.
        EXPECT_EQ(points.at(i).toElement().elementsByTagName("connection").size(), 1);
        EXPECT_EQ(points.at(i).toElement().elementsByTagName("graphicsConnection").size(), 1);
    }

    twtest::ScratchDir build;
    const std::string B = build.path();
    convert((dir.path() + "/plc.xml").toStdString(), B);
    cfctest::expectLampBlinksInSimulator(A, B);

    // Opened again, the body is the same and a second save writes the same file.
    manager.reset();
    // The first manager is already destroyed, so this body comes from the files just saved and not
    // from objects in memory. The tree and the MDI area are used a second time.
    std::unique_ptr<ProjectManager> again(ProjectManager::openProject(
        path, password, &tree, &area, nullptr, properties, &error, &store, nullptr, &factory));
    auto *reread = dynamic_cast<CFCManager *>(again->findProgramComponent("main")->plcPou()->bodyManager());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->itemMap().size(), 10);
    EXPECT_EQ(reread->lineMap().size(), 8);
    ASSERT_TRUE(again->saveProject(QString(), &error));
    const QByteArray second = readAll(dir.path() + "/plc.xml");
    // The header's edit stamp may differ; the body must not.
    auto fbdOf = [](const QByteArray &text) {
        // Cuts from the opening tag up to, but not including, the closing one. The tag is matched
        // literally, so an FBD element with attributes would not be found; with neither tag
        // present both searches give -1 and the slice is empty.
        const int from = text.indexOf("<FBD>");
        return text.mid(from, text.indexOf("</FBD>") - from);
    };
    EXPECT_EQ(fbdOf(second), fbdOf(first));
}


TEST_F(CfcPipeline, HeadlessBodyRoundTripsConvertsAndCompiles)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(cfctest::programProject(QString::fromUtf8(cfctest::BlinkerVariables), "<FBD/>")));
    // A QDomElement is a handle to a node of the document, not a copy. What saveBody writes into
    // it is therefore part of the document when that is written to plc.xml further down.
    QDomElement fbd = document.elementsByTagName("FBD").at(0).toElement();
    std::unique_ptr<CFCManager> m(CFCManager::createNew(fbd, nullptr, &store));
    CFCgraphicsScene *scene = m->scene();
    auto place = [&](CfcElementWithLocalId *item, int x, int y) {
        scene->addElement(item, -1);
        item->setPos(x, y);
        return item;
    };
    const PinTypeAndInex varOut(PinTypeAndInex::VarOutputPin, 0);
    const PinTypeAndInex varIn(PinTypeAndInex::VarInputPin, 0);
    // Items made with 3 and 6 start lines at varOut in this test, and those made with 4 end lines
    // at varIn.
    auto *q = static_cast<CfcVarElement *>(place(CfcVarElement::create(3, "Timer.Q"), 40, 40));
    auto *pt = static_cast<CfcVarElement *>(place(CfcVarElement::create(6, "T#500ms"), 40, 80));
    // The far position tests how coordinates are written: with six significant digits 1000000
    // would become 1e+06, which the check on the saved text rules out.
    auto *on = static_cast<CfcVarElement *>(place(CfcVarElement::create(6, "TRUE"), 1000000, 0));
    auto *timer = CfcBlockElement::create(store.blockDescription("TON"), "Timer");
    place(timer, 200, 40);
    timer->setHasEnEno(true);
    // With IN negated, the timer's own Q restarts it: while Q is FALSE the input is TRUE and 500
    // ms elapse, then Q turns TRUE, which takes the input away and resets the timer. Q is thus a
    // short pulse.
    timer->togglePinNegation(timer->inputPinByName("IN"));
    auto *bp = new CfcBranchConnectPoint;
    place(bp, 360, 50);
    auto *connector = new CfcBreakOutBlock;
    auto *continuation = new CfcBreakInBlock;
    place(connector, 420, 40);
    place(continuation, 40, 200);
    connector->setMyIndex(m->nextPairIndex());
    // nextPairIndex() returns a reference, and only this second call increments it, after the
    // value was read. Both halves get the same number, for example 1 and 1, and the counter then
    // stands at 2 for the next pair.
    continuation->setMyIndex(m->nextPairIndex()++);
    // No line joins the two halves, so they have to know each other in both directions.
    connector->setPartner(continuation);
    continuation->setPartner(connector);
    auto *pulse = static_cast<CfcVarElement *>(place(CfcVarElement::create(4, "Pulse"), 420, 120));
    auto *lamp = static_cast<CfcVarElement *>(place(CfcVarElement::create(3, "Lamp"), 40, 240));
    BlockDescription xorDescription = store.blockDescription("XOR");
    // XOR is a function and has no instance, hence no name, unlike the TON above.
    auto *xorBlock = CfcBlockElement::create(xorDescription, QString());
    place(xorBlock, 200, 200);
    // Lamp is both an input and the result of the XOR, so a pulse arriving through the
    // continuation inverts it.
    auto *lampOut = static_cast<CfcVarElement *>(place(CfcVarElement::create(4, "Lamp"), 360, 200));
    // The characters ]]> would end a CDATA section early, and the line break must survive too; the
    // comparison of the two saved texts covers both.
    place(new CommentElement("Blinks ]]> the lamp\nsecond line"), 40, 320);

    linkItems(scene, q, varOut, timer, timer->inputPinByName("IN"));
    linkItems(scene, pt, varOut, timer, timer->inputPinByName("PT"));
    linkItems(scene, on, varOut, timer, timer->inputPinByName("EN"));
    linkItems(scene, timer, timer->outputPinByName("Q"), bp, PinTypeAndInex(PinTypeAndInex::BranchInputPin, 0));
    linkItems(scene, bp, PinTypeAndInex(PinTypeAndInex::BranchOutputPin1, 0), connector,
         PinTypeAndInex(PinTypeAndInex::ConnectorPin, 0));
    linkItems(scene, bp, PinTypeAndInex(PinTypeAndInex::BranchOutputPin2, 0), pulse, varIn);
    // The XOR's pins are addressed by type and index instead of by name: input 0 takes the pulse,
    // input 1 the old value of Lamp.
    linkItems(scene, continuation, PinTypeAndInex(PinTypeAndInex::ConnectorPin, 0), xorBlock, PinTypeAndInex(1, 0));
    linkItems(scene, lamp, varOut, xorBlock, PinTypeAndInex(1, 1));
    linkItems(scene, xorBlock, PinTypeAndInex(3, 0), lampOut, varIn);

    m->saveBody();
    QString first;
    {
        QTextStream out(&first);
        fbd.save(out, 1);
    }
    EXPECT_FALSE(first.contains("e+06"));

    // Read back: the same items, lines and text.
    std::unique_ptr<CFCManager> reread(CFCManager::createFromXml(fbd, nullptr, &store));
    EXPECT_EQ(reread->itemMap().size(), m->itemMap().size());
    // One for each linkItems call above; the connector and its continuation add no line of their
    // own.
    EXPECT_EQ(reread->lineMap().size(), 9);
    // Finding the block under the first body's id also shows that local ids survive saving and
    // reading.
    auto *timerAgain = dynamic_cast<CfcBlockElement *>(reread->itemById(timer->localId()));
    ASSERT_TRUE(timerAgain);
    EXPECT_TRUE(timerAgain->hasEnEno());
    EXPECT_TRUE(timerAgain->isPinNegated(timerAgain->inputPinByName("IN")));
    EXPECT_EQ(reread->itemById(on->localId())->pos(), QPointF(1000000, 0));
    // Writes into the same fbd element as the first save, whose text was captured beforehand.
    // Equal texts show that saving again neither doubles nor loses anything.
    reread->saveBody();
    QString second;
    {
        QTextStream out(&second);
        fbd.save(out, 1);
    }
    EXPECT_EQ(second, first);

    const QString file = dir.path() + "/plc.xml";
    {
        // The inner scope closes the file, so its content is flushed before the converter process
        // reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(document.toByteArray(1));
    }
    twtest::ScratchDir build;
    const std::string B = build.path();
    convert(file.toStdString(), B);
    twtest::generateFromSource(A, B, B + "/plc.st");
    twtest::buildSimulatorLibrary(A, B);
}

namespace {
const char OnDelayVariables[] = R"(
   <variable name="sw" address="%IX0.0"><type><BOOL/></type></variable>
   <variable name="lamp" address="%QX0.0"><type><BOOL/></type></variable>
   <variable name="Delay1"><type><derived name="On_Delay"/></type></variable>
  )";
} // namespace

// An on-delay made in the editor and set to 2 s in its dialog runs in the simulator.
TEST_F(CfcPipeline, SpecialFunctionBlockSettingsRunInTheSimulator)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(cfctest::programProject(QString::fromUtf8(OnDelayVariables), "<FBD/>")));
    QDomElement fbd = document.elementsByTagName("FBD").at(0).toElement();
    std::unique_ptr<CFCManager> m(CFCManager::createNew(fbd, nullptr, &store));
    CFCgraphicsScene *scene = m->scene();
    auto *delay = dynamic_cast<LogoFbElement *>(CfcBlockElement::create(store.blockDescription("On_Delay"), "Delay1"));
    ASSERT_TRUE(delay);
    scene->addElement(delay, -1);
    delay->setPos(200, 40);
    auto *sw = CfcVarElement::create(3, "sw");
    scene->addElement(sw, -1);
    sw->setPos(40, 40);
    auto *lamp = CfcVarElement::create(4, "lamp");
    scene->addElement(lamp, -1);
    lamp->setPos(400, 40);
    linkItems(scene, sw, PinTypeAndInex(PinTypeAndInex::VarOutputPin, 0), delay, delay->inputPinByName("Trg"));
    linkItems(scene, delay, delay->outputPinByName("Q"), lamp, PinTypeAndInex(PinTypeAndInex::VarInputPin, 0));

    LogoParamSettingDialog *dialog = LogoSettingDialogCreator::instance()->createDialog(delay);
    ASSERT_TRUE(dialog);
    // exec() blocks, so the input is queued beforehand: the zero timer fires once the dialog's
    // event loop runs, sets the seconds and accepts, which lets exec() return.
    QTimer::singleShot(0, [dialog] {
        dialog->settingFrame()->findChild<QSpinBox *>("spinBox_s")->setValue(2);
        dialog->accept();
    });
    ASSERT_EQ(dialog->exec(), QDialog::Accepted);
    // Carries the accepted settings over to the block; this has to happen before saveBody writes
    // the block out.
    dialog->saveTo(delay, false);

    m->saveBody();
    const QDomElement block = fbd.firstChildElement("block");
    EXPECT_EQ(block.attribute("isLogoFB"), "true");
    EXPECT_EQ(block.lastChildElement().tagName(), "initValues");
    // The 2 from the seconds box, with the other units at zero.
    EXPECT_EQ(block.lastChildElement().firstChildElement().attribute("value"), "T#0h0m2s0ms");

    const QString file = dir.path() + "/plc.xml";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(document.toByteArray(1));
    }
    twtest::ScratchDir build;
    const std::string B = build.path();
    convert(file.toStdString(), B);
    const std::string st = twtest::readFile(B + "/plc.st");
    // The setting must reach the generated code as the argument T of the call, next to the wired
    // input Trg.
    EXPECT_NE(st.find("Delay1(Trg := sw, T := T#0h0m2s0ms);"), std::string::npos) << st;
    twtest::generateFromSource(A, B, B + "/plc.st");
    twtest::buildSimulatorLibrary(A, B);
    // A fatal assertion inside a helper only leaves that helper, so the test has to stop here
    // itself before it starts a simulator that was not built.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    flashimage::writeFlash(B, {1, 2, 3, 4});
    hosttest::HostProcess host(B);
    ASSERT_TRUE(host.waitFor("DO 0 0")) << host.transcript();
    // Taken before the input is sent, so only output after this point can answer the wait and a
    // quick reply is not missed.
    const size_t mark = host.lineCount();
    const auto pressed = std::chrono::steady_clock::now();
    host.send("di 0 1");
    ASSERT_TRUE(host.waitFor("DO 0 1", mark)) << host.transcript();
    const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
    // Only the lower bound is checked, because process delays can only lengthen the measured time.
    // The 100 ms below the set 2 s leave room for five cycles of the 20 ms task.
    EXPECT_GE(late.count(), 1900) << host.transcript();
    // A fresh mark is essential here: "DO 0 0" was already printed at the start, and that old line
    // would otherwise satisfy the wait.
    const size_t released = host.lineCount();
    host.send("di 0 0");
    ASSERT_TRUE(host.waitFor("DO 0 0", released)) << host.transcript();
    host.send("quit");
    EXPECT_EQ(host.wait(), 0);
}
