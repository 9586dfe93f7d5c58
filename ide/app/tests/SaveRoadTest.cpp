// Saving on a disk that fills up, as a user meets it on the assembled IDE:
// the save button, a message that names the file and says why in the system's words,
// the project still open as edited and its files on disk as they were; once
// there is room again the save writes it, and the project opens as saved.
#include "AssembledApp.h"

#include "app/ApplicationAssembly.h"
#include "foundation/tests/StepFaults.h"
#include "foundation/AppSettings.h"
#include "project/Project.h"
#include "shell/AppManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "tree/ProjectManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

QMap<QString, QByteArray> filesIn(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(QDir(folder).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return files;
}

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
    const QMap<QString, QByteArray> before = filesIn(folder);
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
    EXPECT_EQ(filesIn(folder), before);

    // Room again: the same save writes the project as edited.
    road::press(QStringLiteral("action_save_project"));
    EXPECT_TRUE(road::Answers::isEmpty());
    EXPECT_NE(filesIn(folder), before);
    control->closeProject();
    control->openProjectFile(file);
    ASSERT_TRUE(QTest::qWaitFor([control] { return control->isProjectOpen(); }, 30000));
    EXPECT_NE(openProject(control)->findPou(QStringLiteral("Second")), nullptr);
    control->closeProject();
    AppSettings::instance()->removeRecentProject(file);
}
