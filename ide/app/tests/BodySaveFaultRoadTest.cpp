// An edited body saved with its editor open, on the assembled IDE, while the disk
// fails each step of the save in turn: every failure is told, the project's files
// stay as they were, the editor keeps the edit, and the first save that goes
// through writes it. The save keeps a body that would be written the same; a
// failed save must not count as one that wrote the edit.
#include "AssembledApp.h"
#include "RoadLadder.h"

#include "app/ApplicationAssembly.h"
#include "cfc/CFCgraphicsScene.h"
#include "cfc/CFCgraphicsView.h"
#include "cfc/CfcVarElement.h"
#include "foundation/AppSettings.h"
#include "foundation/tests/StepFaults.h"
#include "ladder/LdNetItems.h"
#include "ladder/LdGraphicsScene.h"
#include "ladder/LdGraphicsView.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace road;

namespace {

QByteArray plcXml(const QString &folder)
{
    QFile f(folder + QStringLiteral("/plc.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of the POU of that name in a program part.
QByteArray pouText(const QByteArray &xml, const QByteArray &name)
{
    const int from = xml.indexOf("<pou name=\"" + name + "\"");
    const int to = from < 0 ? -1 : xml.indexOf("</pou>", from);
    return to < 0 ? QByteArray() : xml.mid(from, to - from);
}

class BodySaveFaultRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        Answers::clear();
        folder = base.filePath(QStringLiteral("Blinker"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), folder));
        file = folder + QStringLiteral("/Blinker.vantrelprj");
        window()->setCurrentPage(1);
        assembly()->openFromCommandLine(file);
        ASSERT_TRUE(assembly()->control()->isProjectOpen());
    }
    void TearDown() override
    {
        if (assembly()->control()->isProjectOpen())
            closeWithoutSaving();
        AppSettings::instance()->removeRecentProject(file);
    }

    // The edit made, then the save failed at its first step, its second, ... each
    // told, until one goes through; `edited` tells the saved program part holds it.
    // A save writes only what changed: here the program part.
    void saveFailingEachStep(const std::function<bool(const QByteArray &)> &edited)
    {
        const QMap<QString, QByteArray> before = filesIn(folder);
        ASSERT_FALSE(edited(plcXml(folder)));
        int failed = 0;
        for (int step = 1; step < 400; ++step) {
            QStringList texts;
            Answers::push(QStringLiteral("the failed save's message"), clickButton(QMessageBox::Ok, &texts));
            bool hit = false;
            {
                StepFaults faults(StepFaults::Fail, step, EIO);
                press(QStringLiteral("action_save_project"));
                hit = faults.hit();
            }
            // A failed save tells it before the action returns.
            if (!texts.isEmpty()) {
                EXPECT_TRUE(Answers::isEmpty()) << "step " << step << ": " << Answers::pending().join(", ").toStdString();
                ASSERT_EQ(texts.size(), 1) << "step " << step;
                EXPECT_TRUE(texts.first().contains(QLatin1String("Input/output error")))
                    << "step " << step << ": " << texts.first().toStdString();
                ++failed;
                continue;
            }
            // Not told: the save went through, with the step failing past the journal's end or none.
            Answers::clear();
            EXPECT_TRUE(edited(plcXml(folder))) << "the save after " << failed << " failed ones lost the edit"
                                                << (hit ? " (its last step failed unseen)" : "");
            break;
        }
        EXPECT_GT(failed, 0);
        // What is on disk is what the project opens as, the journal of a save finished by the open,
        // and nothing of the failed saves is left beside the project's files.
        closeWithoutSaving();
        assembly()->openFromCommandLine(file);
        ASSERT_TRUE(assembly()->control()->isProjectOpen());
        EXPECT_TRUE(edited(plcXml(folder)));
        QMap<QString, QByteArray> now = filesIn(folder);
        for (const QString &name : before.keys())
            now.remove(name);
        EXPECT_TRUE(now.isEmpty()) << "left beside the project: " << now.keys().join(", ").toStdString();
    }

    QTemporaryDir base;
    QString folder, file;
};

} // namespace

TEST_F(BodySaveFaultRoad, AnEditedCfcBodyIsKeptWhicheverStepOfItsSaveFails)
{
    press(QStringLiteral("action_save_project"));
    doubleClick(treeItem(QStringLiteral("main")));
    ASSERT_TRUE(QTest::qWaitFor([] { return currentCfcView() != nullptr; }, 5000));
    CFCgraphicsView *view = currentCfcView();
    CfcVarElement *lamp = nullptr;
    for (QGraphicsItem *i : view->cfcScene()->items())
        if (auto *v = dynamic_cast<CfcVarElement *>(i); v && v->name() == QLatin1String("Lamp"))
            lamp = v;
    ASSERT_TRUE(lamp);
    const QString id = QString::number(lamp->localId());
    const QPoint at = view->mapFromScene(lamp->sceneBoundingRect().center());
    movePointer(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(lamp->isSelected());
    QTest::keyClick(view->viewport(), Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([view, id] {
        for (QGraphicsItem *i : view->cfcScene()->items())
            if (auto *v = dynamic_cast<CfcVarElement *>(i); v && QString::number(v->localId()) == id)
                return false;
        return true;
    }, 5000));
    // The edited body no longer holds the variable's element.
    const QByteArray element = "localId=\"" + id.toLatin1() + "\"";
    saveFailingEachStep([element](const QByteArray &xml) {
        const QByteArray main = pouText(xml, "main");
        return !main.isEmpty() && !main.contains(element);
    });
}

TEST_F(BodySaveFaultRoad, AnEditedLadderBodyIsKeptWhicheverStepOfItsSaveFails)
{
    ASSERT_TRUE(newProgram(QStringLiteral("Latch_LD"), QStringLiteral("ldRadioButton")));
    LdGraphicsView *view = activeLadderView();
    ASSERT_TRUE(view);
    drawLatch(view, QStringLiteral("DI0"), QStringLiteral("DI1"), QStringLiteral("DO1"));
    press(QStringLiteral("action_save_project"));
    ASSERT_TRUE(plcXml(folder).contains("Latch_LD"));
    // The coil's operand typed over.
    typeText(view, instruction(view, 0, QStringLiteral("-()-"), QStringLiteral("DO1")), QStringLiteral("DO2"));
    ASSERT_TRUE(instruction(view, 0, QStringLiteral("-()-"), QStringLiteral("DO2")));
    saveFailingEachStep([](const QByteArray &xml) { return pouText(xml, "Latch_LD").contains("DO2"); });
}
