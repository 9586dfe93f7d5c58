// Saving on a disk that fills up, as a user meets it on the assembled IDE:
// the save button, a message that names the file and says why in the system's words,
// the project still open as edited and its files on disk as they were; once
// there is room again the save writes it, and the project opens as saved. And
// a project closed right after its save closes without asking.
#include "AssembledApp.h"
#include "CatalogueModels.h"
#include "RoadDialogs.h"
#include "RoadLadder.h"
#include "RoadTemplate.h"

#include "app/ApplicationAssembly.h"
#include "foundation/tests/StepFaults.h"
#include "foundation/AppSettings.h"
#include "project/Project.h"
#include "shell/AppManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "tree/ProjectManager.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

Project *openProject(MainProcessControl *control)
{
    AppManager *app = control->getAppManager();
    return app && app->getProjectManager() ? app->getProjectManager()->project() : nullptr;
}

} // namespace

TEST(SaveRoad, AFullDiskIsToldAndTheProjectIsKeptAsEdited)
{
    MainProcessControl *control = road::assembly()->control();
    ASSERT_FALSE(control->isProjectOpen());
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString folder = base.filePath(QStringLiteral("Blinker"));
    const QString source = QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker");
    QDir().mkpath(folder);
    for (const QString &name : QDir(source).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source + QLatin1Char('/') + name, folder + QLatin1Char('/') + name));
    const QString file = folder + QStringLiteral("/Blinker.vantrelprj");
    control->openProjectFile(file);
    ASSERT_TRUE(QTest::qWaitFor([control] { return control->isProjectOpen(); }, 30000));
    road::press(QStringLiteral("action_save_project"));
    const QMap<QString, QByteArray> before = road::filesIn(folder);
    ASSERT_TRUE(before.contains(QStringLiteral("buildx86/config.bin")));

    ASSERT_NE(openProject(control)->addCfcProgram(QStringLiteral("Second")), nullptr);
    QStringList texts;
    road::Answers::push(QStringLiteral("the full disk's message"), road::clickButton(QMessageBox::Ok, &texts));
    {
        // The disk takes half of the first write, then nothing more.
        StepFaults full(StepFaults::FillDisk, 1, ENOSPC, true);
        road::press(QStringLiteral("action_save_project"));
        ASSERT_TRUE(QTest::qWaitFor([] { return road::Answers::isEmpty(); }, 30000))
            << road::Answers::pending().join(", ").toStdString();
        EXPECT_TRUE(full.hit());
    }
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("Cannot write ") + folder)) << texts.first().toStdString();
    EXPECT_TRUE(texts.first().endsWith(QStringLiteral(": No space left on device"))) << texts.first().toStdString();
    EXPECT_TRUE(control->isProjectOpen());
    ASSERT_NE(openProject(control)->findPou(QStringLiteral("Second")), nullptr);
    EXPECT_EQ(road::filesIn(folder), before);

    // Room again: the same save writes the project as edited.
    road::press(QStringLiteral("action_save_project"));
    EXPECT_TRUE(road::Answers::isEmpty());
    EXPECT_NE(road::filesIn(folder), before);
    control->closeProject();
    control->openProjectFile(file);
    ASSERT_TRUE(QTest::qWaitFor([control] { return control->isProjectOpen(); }, 30000));
    EXPECT_NE(openProject(control)->findPou(QStringLiteral("Second")), nullptr);
    control->closeProject();
    AppSettings::instance()->removeRecentProject(file);
}

// For every model of the catalogue: right after Ctrl+S, File > "Close Project" closes
// without a question and writes nothing; after an edit it asks whether to save, and
// No closes with the files as they were saved.
TEST(SaveRoad, CloseAsksOnlyWhenSomethingChangedSinceTheSave)
{
    MainProcessControl *control = road::assembly()->control();
    ASSERT_FALSE(control->isProjectOpen());
    for (const QString &model : catalogue::models()) {
        SCOPED_TRACE(model.toStdString());
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        ASSERT_TRUE(road::copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), base.path()));
        const QString projectFile = base.filePath(QStringLiteral("Blinker.vantrelprj"));
        road::assembly()->openFromCommandLine(projectFile);
        ASSERT_NO_FATAL_FAILURE(road::switchModel(model));
        road::window()->setCurrentPage(1);

        // Saved by its keys, then closed: nothing is asked (an unscripted question fails the test).
        road::window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(road::window()));
        const int from = road::outputText().size();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : road::window(), Qt::Key_S,
                        Qt::ControlModifier);
        ASSERT_TRUE(road::outputText().mid(from).contains(QLatin1String("Project Saved!")))
            << road::outputText().mid(from).toStdString();
        const QMap<QString, QByteArray> saved = road::filesIn(base.path());
        road::press(QStringLiteral("Close Project"));
        EXPECT_FALSE(control->isProjectOpen());
        EXPECT_EQ(road::filesIn(base.path()), saved);

        // Opened again and edited: Close asks, No closes without writing.
        road::assembly()->openFromCommandLine(projectFile);
        ASSERT_TRUE(control->isProjectOpen());
        road::window()->setCurrentPage(1);
        ASSERT_TRUE(road::newProgram(QStringLiteral("Mixer"), QStringLiteral("ldRadioButton")));
        QStringList asked;
        road::Answers::push(QStringLiteral("close"), road::clickButton(QMessageBox::No, &asked));
        road::press(QStringLiteral("Close Project"));
        EXPECT_TRUE(road::waitForAnswers());
        EXPECT_EQ(asked, QStringList(QStringLiteral("Do you want to save before closing?")));
        EXPECT_FALSE(control->isProjectOpen());
        EXPECT_EQ(road::filesIn(base.path()), saved);
        AppSettings::instance()->removeRecentProject(projectFile);
    }
}
