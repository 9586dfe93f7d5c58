// The firmware road of the assembled IDE: a controller linked through the link
// dialog and the toolbar, the firmware page opened from the configuration tree,
// a firmware file chosen in the open dialog and downloaded after the question.
// The controller takes the file's bytes in as firmware; a frame it refuses
// stops the page's progress bar there, red.
#include "AssembledApp.h"
#include "CommissioningTestSupport.h"
#include "RoadDialogs.h"

#include "app/ApplicationAssembly.h"
#include "compile/Workbench.h"
#include "config/BiosDownloadWidget.h"
#include "config/ConfigurationMainWindow.h"
#include "core/MdiSubWindowWithComponent.h"
#include "foundation/AppSettings.h"
#include "foundation/PublicResource.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "online/tests/OnlineTestSlave.h"
#include "shell/LinkControl.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace road;

namespace {

// A firmware file of the size whose identification starts 54 bytes before its end.
QByteArray firmware(int size, const QByteArray &identification)
{
    // Expects a size of at least 54, because the tail is placed at size - 54; for 600 bytes it
    // fills 546 to 599.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 13 + 1);
    QByteArray tail = identification.left(54);
    tail.append(QByteArray(54 - tail.size(), '\0'));
    bytes.replace(size - 54, 54, tail);
    return bytes;
}

// Holds what one run needs: a temporary copy of a template project and a slave acting as the
// controller. SetUp leaves the project open but not linked; the test makes the link, and TearDown
// takes it down again.
class FirmwareRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The answers are shared between tests, so leftovers of an earlier one must go before a
        // dialog can take them.
        Answers::clear();
        ASSERT_GT(slave.port(), 0);
        // Set before any link is made, because the model and version checked later are those the
        // slave reports. The model is also the name of the tree node looked up in
        // openFirmwarePage.
        slave.actAsController("NOXA-2DE-16124", "V1.17.2");
        const QString project = dir.filePath(QStringLiteral("project"));
        ASSERT_TRUE(QDir().mkpath(project));
        // Working on a copy keeps the installed template unchanged.
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), project));
        projectFile = project + QStringLiteral("/Blinker.vantrelprj");
        assembly()->openFromCommandLine(projectFile);
        ASSERT_TRUE(assembly()->control()->isProjectOpen());
    }
    void TearDown() override
    {
        // The link goes first, while its project is still open; closing the project follows.
        EXPECT_TRUE(unlinkController());
        closeWithoutSaving();
        // The recent list belongs to the application's settings, whereas the project's folder
        // vanishes with the fixture, so its entry is removed.
        AppSettings::instance()->removeRecentProject(projectFile);
    }

    // The configuration page by its tab, the controller's node double-clicked: its
    // firmware page, once the link lets it download.
    BiosDownloadWidget *openFirmwarePage()
    {
        QTabBar *tabs = window()->tabWidget()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
        EXPECT_EQ(window()->currentPage(), 0);
        QTreeWidgetItem *node = configItem(QStringLiteral("NOXA-2DE-16124"));
        EXPECT_TRUE(node);
        // The assertions that end a test need a void function, so a failed EXPECT is followed by a
        // plain return here.
        if (!node)
            return nullptr;
        // Item views take their mouse events on the viewport, so the click goes there and not to
        // the tree itself.
        QTest::mouseDClick(configTree()->viewport(), Qt::LeftButton, Qt::NoModifier, shownConfigItem(node));
        BiosDownloadWidget *page = nullptr;
        // The page is looked up anew at each poll, since the subwindow may appear or become
        // current only after the double click has returned.
        EXPECT_TRUE(QTest::qWaitFor([&page] {
            QMdiSubWindow *sub = window()->configurationWindow()->mdiArea()->currentSubWindow();
            page = sub ? qobject_cast<BiosDownloadWidget *>(sub->widget()) : nullptr;
            return page && page->isVisible();
        }, 5000));
        if (!page)
            return nullptr;
        auto *download = page->findChild<QPushButton *>(QStringLiteral("pushButton_download"));
        return waitUntil([download] { return download->isEnabled(); }, 30000) ? page : nullptr;
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    OnlineTestSlave slave{OnlineTestSlave::Tcp};
    // Kept as a member because TearDown needs the same path to clear the recent list.
    QString projectFile;
};

} // namespace

TEST_F(FirmwareRoad, AChosenFileReachesTheControllerAndARefusedFrameTurnsTheBarRed)
{
    ASSERT_TRUE(linkControllerAt(quint16(slave.port())));
    EXPECT_EQ(assembly()->control()->link()->getConnectedModel(), QStringLiteral("NOXA-2DE-16124"));
    BiosDownloadWidget *page = openFirmwarePage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("lineEdit_firmware"))->text(), QStringLiteral("V1.17.2"));
    auto *bar = page->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    auto *choose = page->findChild<QPushButton *>(QStringLiteral("pushButton_openFile"));
    auto *download = page->findChild<QPushButton *>(QStringLiteral("pushButton_download"));
    // Checked together before the loop, which uses all three without a further test.
    ASSERT_TRUE(bar && choose && download);

    // Three frames of 247, 247 and 106 bytes; the controller refuses none, or the second.
    const QByteArray file = firmware(600, "NX2-HC32F4A0");
    const QString path = write(QStringLiteral("fw.bin"), file);
    struct Case
    {
        // Counted from 0; -1 matches no frame, so the whole file goes through.
        int refusedFrame;
        int barAtEnd;
        bool red;
        bool complete;
        int bytesTaken;
    };
    // The order matters to the wait in the loop: the first case ends at 100 without red, which
    // cannot satisfy the second case's 40 with red. Two neighbouring cases with the same end state
    // would let that wait pass before the new download had run.
    const Case cases[] = {{-1, 100, false, true, 600}, {1, 40, true, false, 247}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusedFrame);
        slave.failFrame = c.refusedFrame;
        // Declared inside the loop, so the comparison below sees the question of this round alone.
        QStringList asked;
        // Queued before the click, so that the answer is ready when the dialog opens, even if the
        // dialog holds up the click until it is closed.
        Answers::push(QStringLiteral("open dialog"), chooseFile(path));
        QTest::mouseClick(choose, Qt::LeftButton);
        ASSERT_TRUE(waitForAnswers());
        EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("lineEdit_BiosDownloadFile"))->text(), path);
        // A mouse click on a disabled button has no effect, so the button must be usable again, in
        // the second round after the first download.
        ASSERT_TRUE(waitUntil([download] { return download->isEnabled(); }, 30000));
        Answers::push(QStringLiteral("download question"), clickButton(QMessageBox::Yes, &asked));
        QTest::mouseClick(download, Qt::LeftButton);
        ASSERT_TRUE(waitForAnswers());
        EXPECT_EQ(asked, QStringList(QStringLiteral("Download firmware \"fw.bin\" to the controller?")));
        // Value and colour are awaited as one condition, because either may be reached before the
        // other; on a timeout both are printed.
        ASSERT_TRUE(waitUntil([&] { return bar->value() == c.barAtEnd && bar->styleSheet().contains("red") == c.red; },
                              30000))
            << bar->value() << " " << bar->styleSheet().toStdString();
        // A copy taken once the bar has settled, so the checks below look at one state of the
        // slave.
        const OnlineTestSlave::Download sent = slave.lastDownload();
        EXPECT_EQ(sent.fileType, 2);
        EXPECT_EQ(sent.announcedLength, 600u);
        EXPECT_EQ(sent.complete, c.complete);
        // The expected prefix is the whole file in the first round and its first frame, 247 bytes,
        // in the second.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(sent.bytes.data()), int(sent.bytes.size())),
                  file.left(c.bytesTaken));
    }
    // No message box may be left open, for example one raised by the refused frame; the bar alone
    // reports it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
