// The firmware page of the configuration, linked through the online link: the
// simulator host is no controller a firmware file is meant for; a controller of the
// open project's model takes a matching file in as a firmware download, and a frame
// it refuses turns the page's progress bar red.
#include "ShellLink.h"

#include "config/BiosDownloadWidget.h"
#include "config/ConfigManager.h"
#include "config/ConfigTree.h"
#include "config/ConfigurationMainWindow.h"
#include "config/DeviceComponent.h"
#include "online/ModbusController.h"
#include "shell/ModbusSetting.h"
#include "online/tests/OnlineTestSlave.h"
#include "core/MdiSubWindowWithComponent.h"
#include "foundation/PublicResource.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>

namespace {
// A firmware file whose identification starts 54 bytes before its end.
QByteArray firmware(int size, const QByteArray &identification)
{
    // The length is fixed here: the tail below replaces 54 bytes by 54, so the result keeps
    // exactly the asked size, which the page's length check and the frame count depend on.
    QByteArray bytes(size, '\0');
    // Since 13 is odd, the values repeat only after 256 bytes. A frame starting at 247 begins with
    // another value (140) than the first frame (1), so frames lost or swapped show in the byte
    // comparison.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 13 + 1);
    // Below 54 bytes there is no room for an identification; the pattern then stays as it is and
    // the replace position cannot go negative.
    if (size >= 54) {
        // Cutting to 54 first keeps the padding count from going below zero. "NX2-HC32F4A0" has 12
        // characters, so 42 zero bytes follow it.
        QByteArray tail = identification.left(54);
        tail.append(QByteArray(54 - tail.size(), '\0'));
        bytes.replace(size - 54, 54, tail);
    }
    return bytes;
}

class FirmwarePageTest : public ShellTest
{
protected:
    void TearDown() override
    {
        // The answers and the window belong to the shared ShellEnv and outlive the fixture, so
        // they are reset here or the next test would start with this one's file answer.
        answerFiles(nullptr);
        ShellEnv::dialogs.linkSettings = nullptr;
        ShellEnv::window->hide();
    }

    // The controller node's double click opens the page; it is usable once the link allows a download.
    BiosDownloadWidget *openPage()
    {
        ShellEnv::window->show();
        DeviceComponent *node = control->getAppManager()->configManager()->tree()->deviceNode();
        if (!node)
            return nullptr;
        node->doubleClicked();
        // The list comes in creation order by default, so its last window is the one opened most
        // recently.
        const QList<QMdiSubWindow *> windows = ShellEnv::window->configurationWindow()->mdiArea()->subWindowList();
        auto *page = windows.isEmpty() ? nullptr : qobject_cast<BiosDownloadWidget *>(windows.last()->widget());
        // Comparing with the node's own page rules out another firmware page left in the area.
        if (!page || page != node->firmwarePage())
            return nullptr;
        auto *button = page->findChild<QPushButton *>(QStringLiteral("pushButton_download"));
        // A button that never gets enabled gives nullptr, so the caller's assertion fails before a
        // click on a disabled button could pass unnoticed.
        return waitUntil([button] { return button->isEnabled(); }, 30000) ? page : nullptr;
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file is closed as f goes out of scope, so its bytes are on disk before the page
        // reads the path.
        return path;
    }
    // Chooses the file and presses Download.
    void download(BiosDownloadWidget *page, const QString &path)
    {
        // The path is captured by value because the answer stays installed after this method
        // returns, until the next download or TearDown replaces it.
        answerFiles([path](const QString &, const QString &, const QString &, bool) { return path; });
        page->findChild<QPushButton *>(QStringLiteral("pushButton_openFile"))->click();
        page->findChild<QPushButton *>(QStringLiteral("pushButton_download"))->click();
    }
};
} // namespace

TEST_F(FirmwarePageTest, TheSimulatorTakesNoFirmwareFile)
{
    KordaviewOnFreePort simulator;
    ASSERT_TRUE(simulator.start()) << simulator.host.readAll().toStdString();
    newProject(QStringLiteral("Simulated"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ASSERT_TRUE(openShellLink(control, simulator.port));
    EXPECT_EQ(control->link()->getConnectedModel(), "simulation");
    BiosDownloadWidget *page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("lineEdit_firmware"))->text(), control->link()->getFirmwareVersion());

    struct Case
    {
        QString name;
        QByteArray bytes;
        QString warning;
    };
    // The 107-byte file still holds a full identification, from byte 53, so its format warning
    // comes from the length. The last file carries the very name the link reports as its model and
    // is refused all the same.
    const Case cases[] = {
        {"short.bin", firmware(107, "NX2-HC32F4A0"), "warning!|The file data format is incorrect."},
        {"nx2.bin", firmware(4096, "NX2-HC32F4A0"), "warning!|Detected firmware mismatch,unable to download."},
        {"simulation.bin", firmware(4096, "simulation"), "warning!|Detected firmware mismatch,unable to download."},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the comparison with a one-entry list also fails on a second
        // warning.
        ShellEnv::warnings.clear();
        download(page, write(c.name, c.bytes));
        EXPECT_EQ(ShellEnv::warnings, QStringList(c.warning)) << c.name.toStdString();
    }
    // The refusals come before the download question, and the bar has not moved.
    EXPECT_TRUE(ShellEnv::questions.isEmpty());
    EXPECT_EQ(page->findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 0);
    EXPECT_TRUE(closeShellLink());
    // The link is closed before its host goes; waiting for the end keeps the process object from
    // being destroyed while still running.
    simulator.host.kill();
    simulator.host.waitForFinished(30000);
    control->closeProject();
}

TEST_F(FirmwarePageTest, AMatchingFileIsSentAsFirmwareAndARefusedFrameTurnsTheBarRed)
{
    OnlineTestSlave slave(OnlineTestSlave::Tcp);
    ASSERT_GT(slave.port(), 0);
    slave.actAsController("NOXA-2DE-16124", "V1.17.2");
    newProject(QStringLiteral("Firmware"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ASSERT_TRUE(openShellLink(control, quint16(slave.port())));
    EXPECT_EQ(control->link()->getConnectedModel(), "NOXA-2DE-16124");
    BiosDownloadWidget *page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("lineEdit_firmware"))->text(), "V1.17.2");
    auto *bar = page->findChild<QProgressBar *>(QStringLiteral("progressBar"));

    // Three frames: 247, 247 and 106 bytes.
    const QByteArray file = firmware(600, "NX2-HC32F4A0");
    const QString path = write(QStringLiteral("fw.bin"), file);
    ShellEnv::warnings.clear();
    ShellEnv::answers = {QMessageBox::Yes};
    download(page, path);
    EXPECT_EQ(ShellEnv::questions, QStringList("Download firmware \"fw.bin\" to the controller?"));
    // The frames go out after the click has returned, so the test waits for the slave to have the
    // whole file before it looks at the content.
    ASSERT_TRUE(waitUntil([&] { return slave.lastDownload().complete; }, 30000));
    const OnlineTestSlave::Download sent = slave.lastDownload();
    EXPECT_EQ(sent.fileType, 2);
    EXPECT_EQ(sent.announcedLength, 600u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(sent.bytes.data()), int(sent.bytes.size())), file);
    // The bar is waited for separately, as it may reach 100 later than the slave has its last
    // byte.
    EXPECT_TRUE(waitUntil([&] { return bar->value() == 100; }, 30000)) << bar->value();
    EXPECT_FALSE(bar->styleSheet().contains("red"));

    // The controller refuses the second frame: the bar stops there, red.
    slave.failFrame = 1;
    ShellEnv::answers = {QMessageBox::Yes};
    download(page, path);
    // The style held no red after the first download, so this wait cannot be met by what that run
    // left behind.
    EXPECT_TRUE(waitUntil([&] { return bar->styleSheet().contains("red"); }, 30000));
    // A fixed expectation of the page's own progress figure; the plain byte share, 247 of 600,
    // would be 41.
    EXPECT_EQ(bar->value(), 40);
    EXPECT_FALSE(slave.lastDownload().complete);
    // The count is 247 and not 847: the record starts anew with the second download.
    EXPECT_EQ(slave.lastDownload().bytes.size(), 247u);
    // The list was last cleared before the first download, so this covers both runs: the refusal
    // shows in the bar without a warning box.
    EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('\n').toStdString();
    EXPECT_TRUE(closeShellLink());
    control->closeProject();
}
