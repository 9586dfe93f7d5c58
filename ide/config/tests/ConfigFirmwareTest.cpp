/*
 * Checks the firmware download page against a fake service that reports a version and model and
 * records each path it is asked to send. A test chooses a file through a scripted file dialog and
 * presses Download; the page then checks existence, length and identification, asks for
 * confirmation and only then hands over the path. Warnings, questions and sent paths land in
 * lists, so a test can also prove that a step did not happen. The last test covers a page whose
 * services supply no prompts.
 */
#include "config/BiosDownloadWidget.h"
#include "core/tests/ScriptedPrompts.h"
#include "config/FirmwareServices.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Stands in for the controller side. Its version and type are plain fields, so a test can change
// the connected model while the page is open.
struct FakeFirmware : FirmwareServices
{
    QString version = "V2.1";
    QString type = "NX2-HC32F4A0";
    QStringList sent;
    ScriptedPrompts scripted;
    // The interface hands out a changeable pointer from a const method, hence the cast.
    UserPrompts *prompts() const override { return const_cast<ScriptedPrompts *>(&scripted); }
    QString firmwareVersion() const override { return version; }
    QString connectedFirmwareType() const override { return type; }
    // Reports success without sending anything; the list of paths is the evidence that the page
    // got this far.
    bool downloadFirmware(const QString &path) override
    {
        sent << path;
        return true;
    }
};

// A firmware file of the size whose identification starts 54 bytes before its end.
QByteArray firmware(int size, const QByteArray &identification)
{
    // The filler is not zero, so an identification read from too early an offset would start with
    // filler and fail to match. In a 108-byte file the trailer begins at offset 54; the 12
    // characters of NX2-HC32F4A0 are followed by 42 zero bytes.
    QByteArray bytes(size, '\x5A');
    if (size >= 54) {
        QByteArray tail = identification.left(54);
        tail.append(QByteArray(54 - tail.size(), '\0'));
        bytes.replace(size - 54, 54, tail);
    }
    return bytes;
}

class FirmwarePage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Warnings and information share one list as title|text, so comparing the whole list also
        // catches an unexpected message of the other kind.
        auto message = [this](const QString &title, const QString &text) { messages << title + "|" + text; };
        services.scripted.onWarning = message;
        services.scripted.onInformation = message;
        // The download question, No by default.
        services.scripted.onQuestion = [this](const QString &, const QString &text, QMessageBox::StandardButtons buttons) {
            // The handler reads the answer when the question is asked, so a test can change it
            // between two downloads. It also checks that No is the default button, so pressing
            // Return by habit does not start a download.
            questions << text;
            EXPECT_EQ(services.scripted.questionDefaults.last(), QMessageBox::No);
            EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
            return answer;
        };
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        // The file is closed when f leaves scope, so its bytes are on disk before the caller
        // passes the path to the page.
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Chooses the file and presses Download.
    void download(BiosDownloadWidget &page, const QString &path)
    {
        // The path is captured by value because the handler stays installed after this call
        // returns.
        services.scripted.onOpenFile = [path](const QString &, const QString &, const QString &) { return path; };
        page.findChild<QPushButton *>("pushButton_openFile")->click();
        page.findChild<QPushButton *>("pushButton_download")->click();
    }
    QTemporaryDir dir;
    FakeFirmware services;
    QStringList messages, questions;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};
} // namespace

TEST_F(FirmwarePage, TheFileMustCarryTheConnectedModelsIdentification)
{
    BiosDownloadWidget page(&services, true);
    EXPECT_EQ(page.findChild<QLineEdit *>("lineEdit_firmware")->text(), "V2.1");
    struct Case { QString name; QByteArray bytes; QString message; };
    // The 107-byte file carries the right identification and still fails, so length is checked
    // first. At 108 bytes the page gets as far as the comparison, which is case-sensitive.
    const Case cases[] = {
        {"short.bin", firmware(107, "NX2-HC32F4A0"), "warning!|The file data format is incorrect."},
        {"case.bin", firmware(108, "nx2-hc32f4a0"), "warning!|Detected firmware mismatch,unable to download."},
        {"empty.bin", firmware(200, ""), "warning!|Detected firmware mismatch,unable to download."},
    };
    for (const Case &c : cases) {
        messages.clear();
        download(page, write(c.name, c.bytes));
        EXPECT_EQ(messages, QStringList(c.message)) << c.name.toStdString();
    }
    messages.clear();
    download(page, dir.path() + "/gone.bin");
    EXPECT_EQ(messages, QStringList("warning!|The file does not exist."));
    // Neither list is cleared between the cases, so this covers all four refused files: a bad file
    // is turned away before the question is asked.
    EXPECT_TRUE(services.sent.isEmpty());
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(FirmwarePage, AMatchingFileIsSentAfterTheQuestion)
{
    BiosDownloadWidget page(&services, true);
    const QString path = write("fw.bin", firmware(4096, "NX2-HC32F4A0"));
    answer = QMessageBox::No;
    download(page, path);
    // The question shows only the file name, while the service below receives the full path.
    EXPECT_EQ(questions, QStringList("Download firmware \"fw.bin\" to the controller?"));
    EXPECT_TRUE(services.scripted.asked.contains("open file: Select the download file: Bin files(*.bin)"));
    EXPECT_TRUE(services.sent.isEmpty());
    answer = QMessageBox::Yes;
    download(page, path);
    EXPECT_EQ(services.sent, QStringList(path));
    // A whole trailer of text: all 54 bytes are the identification.
    EXPECT_EQ(BiosDownloadWidget::identification(firmware(108, QByteArray(54, 'A'))), QString(54, 'A'));
    // A model without identification matches nothing, an empty file text neither.
    services.type.clear();
    // The model and the file's identification are now both empty and would compare equal, so the
    // page has to refuse an empty one explicitly.
    messages.clear();
    download(page, write("none.bin", firmware(200, "")));
    EXPECT_EQ(messages, QStringList("warning!|Detected firmware mismatch,unable to download."));
}

TEST_F(FirmwarePage, ProgressTurnsRedOnFailureAndTheButtonFollowsTheLink)
{
    BiosDownloadWidget page(&services, false);
    auto *button = page.findChild<QPushButton *>("pushButton_download");
    EXPECT_FALSE(button->isEnabled());
    page.setDownloadEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    auto *bar = page.findChild<QProgressBar *>("progressBar");
    page.setProgress(42.7f, false);
    // The fraction is cut off and not rounded: 42.7 gives 42.
    EXPECT_EQ(bar->value(), 42);
    EXPECT_TRUE(bar->styleSheet().contains("red"));
    page.setProgress(50.f, true);
    EXPECT_TRUE(bar->styleSheet().isEmpty());
    // A cancelled choice leaves no path: Download does nothing.
    services.scripted.onOpenFile = [](const QString &, const QString &, const QString &) { return QString(); };
    page.findChild<QPushButton *>("pushButton_openFile")->click();
    button->click();
    // The button is enabled, yet not even the missing-file warning appears, so an empty path ends
    // the download before the file checks.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(services.sent.isEmpty());
}

// A page whose owner handed it no prompts stops, naming itself, rather than skip the file dialog.
TEST(FirmwarePageWithoutPrompts, ChoosingAFileStopsWithThePagesName)
{
    // Overrides everything except prompts(), so the page gets what the base class returns.
    struct NoPrompts : FirmwareServices
    {
        QString firmwareVersion() const override { return "V2.1"; }
        QString connectedFirmwareType() const override { return "NX2-HC32F4A0"; }
        bool downloadFirmware(const QString &) override { return true; }
    } services;
    BiosDownloadWidget page(&services, true);
    // The click runs in a child process that is expected to die, so the test program itself
    // carries on. The text is matched against that process's error output.
    EXPECT_DEATH(page.findChild<QPushButton *>("pushButton_openFile")->click(),
        "The firmware download page asks its user, but its owner handed it no prompts");
}
