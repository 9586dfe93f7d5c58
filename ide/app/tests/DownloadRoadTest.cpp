// Program download and project upload on the assembled IDE, with the simulator:
// a copy of the Blinker template simulated from the toolbar, then downloaded
// again with the project stored on the controller, and uploaded into a folder
// the user types. The uploaded project is the one that was downloaded.
#include "AtRest.h"
#include "AssembledApp.h"

#include "app/ApplicationAssembly.h"
#include "compile/CompileStateLable.h"
#include "compile/OutputWidget.h"
#include "compile/Workbench.h"
#include "foundation/PublicResource.h"
#include "shell/AppManager.h"
#include "shell/BuildAndRunManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "shell/ProgressFrame.h"
#include "shell/UploadProjectDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>

using namespace road;

namespace {


QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The download options: the project stored on the controller too, run after loading; OK.
bool downloadWithProject(QWidget *w)
{
    auto *project = w->findChild<QCheckBox *>(QStringLiteral("checkBox_downloadPrjToPlc"));
    auto *run = w->findChild<QCheckBox *>(QStringLiteral("checkBox_runAfterLoading"));
    if (!project || !run)
        return false;
    if (!project->isChecked())
        QTest::mouseClick(project, Qt::LeftButton, Qt::NoModifier, QPoint(8, project->height() / 2));
    if (!run->isChecked())
        QTest::mouseClick(run, Qt::LeftButton, Qt::NoModifier, QPoint(8, run->height() / 2));
    EXPECT_TRUE(project->isChecked() && run->isChecked());
    clickOk(w);
    return true;
}

class DownloadRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Answers::clear();
        source = dir.filePath(QStringLiteral("source"));
        ASSERT_TRUE(QDir().mkpath(source));
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), source));
        const quint16 port = freePort();
        ASSERT_NE(port, 0);
        qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
        assembly()->openFromCommandLine(source + QStringLiteral("/Blinker.vantrelprj"));
        ASSERT_TRUE(assembly()->control()->isProjectOpen());
    }
    void TearDown() override
    {
        stopAndCloseWithoutSaving();
        qunsetenv("NOXA_SIM_MODBUS_PORT");
    }

    QTemporaryDir dir;
    QString source;
};

} // namespace

TEST_F(DownloadRoad, TheProjectDownloadedWithTheProgramIsUploadedIntoTheChosenFolder)
{
    // The download options answered are the user's choices, which the IDE keeps.
    const rest::KeptSettings keptSettings;
    MainWindow *w = window();
    BuildAndRunManager *manager = assembly()->control()->getAppManager()->buildAndRunManager();
    const int from = outputText().size();
    ASSERT_NO_FATAL_FAILURE(startSimulation(from));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->runStateLabel()->text() == QLatin1String("run"); }, 20000));

    // "Download code" with the project stored on the controller.
    Answers::push(QStringLiteral("download options"), downloadWithProject);
    press(QStringLiteral("action_file_download"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Answers::isEmpty() && manager->pendingTransfers() == 0
                                             && w->downloadStateLabel()->state() != LabelBusy; }, 240000))
        << Answers::pending().join(", ").toStdString();
    ASSERT_EQ(w->downloadStateLabel()->state(), LabelSucceeded) << outputText().mid(from).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->runStateLabel()->text() == QLatin1String("run"); }, 20000))
        << w->runStateLabel()->text().toStdString();

    // "Upload Project" into a folder typed in its dialog; the offer to open it declined.
    const QString target = dir.filePath(QStringLiteral("uploads"));
    ASSERT_TRUE(QDir().mkpath(target));
    QString offered;
    Answers::push(QStringLiteral("upload folder"), answer<UploadProjectDialog>([target](UploadProjectDialog *d) {
        retype(d->savePathEdit(), target);
        clickOk(d);
    }));
    QString progressCaption;
    int progressValue = -1;
    bool progressShown = true;
    Answers::push(QStringLiteral("open the upload?"), answer<UploadProjectDialog>([&](UploadProjectDialog *d) {
        // The upload's progress went through the shared window, closed before this question.
        ProgressFrame *frame = ProgressFrame::instance();
        progressCaption = frame->caption();
        progressValue = frame->value();
        progressShown = frame->isVisible();
        for (QLineEdit *line : d->findChildren<QLineEdit *>())
            if (line != d->savePathEdit() && !line->text().isEmpty())
                offered = line->text();
        QTest::keyClick(d, Qt::Key_Escape);
    }));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->uploadAction()->isEnabled(); }, 30000));
    press(QStringLiteral("action_Upload_Project"));
    ASSERT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }, 120000)) << Answers::pending().join(", ").toStdString()
                                                                           << outputText().mid(from).toStdString();
    EXPECT_EQ(progressCaption, QStringLiteral("Upload project..."));
    EXPECT_EQ(progressValue, 100);
    EXPECT_FALSE(progressShown);
    const QString uploaded = target + QStringLiteral("/Blinker/Blinker.vantrelprj");
    EXPECT_EQ(QDir::cleanPath(offered), uploaded);
    for (const char *file : {"Blinker.vantrelprj", "plc.xml"}) {
        const QByteArray original = contents(source + QLatin1Char('/') + QLatin1String(file));
        ASSERT_FALSE(original.isEmpty()) << file;
        EXPECT_EQ(contents(target + QStringLiteral("/Blinker/") + QLatin1String(file)), original) << file;
    }
    EXPECT_TRUE(QDir(target).entryList({QStringLiteral("*.zip")}, QDir::Files).isEmpty());
    // The open project stays the one downloaded.
    EXPECT_EQ(assembly()->control()->getProjectFilePath(), source + QStringLiteral("/Blinker.vantrelprj"));
}
