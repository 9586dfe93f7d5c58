/*
 * Checks the shell's dialogs by building them in code, finding their controls by object name, and
 * comparing what they show, accept and store. The plain tests construct a dialog directly and give
 * it its input as constructor arguments: a table file, an example folder, a settings store or
 * start values. The ShellTest cases instead go through the control of the one IDE the test program
 * shares, with a scripted answer in place of the user. Input files are written to a temporary
 * folder first, because the dialogs are checked as soon as they are constructed.
 */
#include "AtRest.h"
#include "ShellFixture.h"

#include "foundation/AppSettings.h"
#include "shell/DownloadFileDialog.h"
#include "foundation/EncryptedFile.h"
#include "shell/ExampleProjectDialog.h"
#include "shell/SecurityConfigDialog.h"
#include "shell/SetDataFormatDialog.h"
#include "shell/VersionInfoAbout.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>

namespace {
// Creates the missing parent folders and replaces an existing file's content. The file is closed
// when f goes out of scope, so its text is on disk before the caller builds a dialog on it. The
// path is returned so that a call can be nested in another.
QString writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// A null pointer leaves the element out, while "" writes an empty element, so a test can tell a
// missing version from a blank one. The text goes in unescaped and must not contain XML markup.
QByteArray table(const QList<QPair<const char *, const char *>> &entries)
{
    QByteArray xml = "<versionControl>";
    for (const auto &e : entries) {
        xml += "<matchingVersion>";
        if (e.first)
            xml += QByteArray("<hostVersion>") + e.first + "</hostVersion>";
        if (e.second)
            xml += QByteArray("<firmwareVersion>") + e.second + "</firmwareVersion>";
        xml += "</matchingVersion>";
    }
    return xml + "</versionControl>";
}
} // namespace

TEST(VersionInfoAbout, TableRowsExpectedFirmwareAndCompatibility)
{
    QTemporaryDir dir;
    struct Case
    {
        QByteArray file;
        int rows;
        const char *expected;
    };
    // This software is V1.14. In the first table two rows match and the earlier one wins, giving
    // V1.17. In the second, four entries give 2 rows, which fits the blank and the missing host
    // version being dropped; "v1.14" and "V1.14 " stay but do not match, so case and spaces count.
    // In the third, the first match has no firmware, and the later V1.17 is not used instead. A
    // wrong root element or text that is no XML gives an empty table.
    const QList<Case> cases = {
        {table({{"V1.13", "V1.16"}, {"V1.14", "V1.17"}, {"V1.14", "V1.18"}}), 3, "V1.17"},
        {table({{"", "V1.17"}, {nullptr, "V1.19"}, {"v1.14", "V1.20"}, {"V1.14 ", "V1.21"}}), 2, ""},
        {table({{"V1.14", nullptr}, {"V1.14", "V1.17"}}), 2, ""},
        {"<other><matchingVersion><hostVersion>V1.14</hostVersion></matchingVersion></other>", 0, ""},
        {"not xml", 0, ""}};
    for (const Case &c : cases) {
        // Each case overwrites the same file, so the dialog has to be built after the write and
        // anew for each case.
        const QString path = writeFile(dir.path() + QStringLiteral("/VersionControl.xml"), c.file);
        VersionInfoAbout about(nullptr, path);
        EXPECT_EQ(about.versionCount(), c.rows) << c.file.toStdString();
        EXPECT_EQ(about.getCompatibleFirmwareVersion(), QLatin1String(c.expected)) << c.file.toStdString();
        EXPECT_EQ(about.tableView()->model()->rowCount(), c.rows);
    }
    writeFile(dir.path() + QStringLiteral("/VersionControl.xml"), table({{"V1.14", "V1.1"}}));
    VersionInfoAbout about(nullptr, dir.path() + QStringLiteral("/VersionControl.xml"));
    // Versions match by whole parts, not by leading characters: V1.1.3 belongs to V1.1, but V1.10
    // does not, although its text also begins with "V1.1".
    const QList<QPair<QString, bool>> firmware = {
        {"V1.1", true}, {"V1.1.3", true}, {"V1.10", false}, {"V1.0", false}};
    for (const auto &f : firmware)
        EXPECT_EQ(about.isCompatibleFirmware(f.first), f.second) << f.first.toStdString();
    // The table has one row, so -1 and 1 lie just outside either end; both must give an empty
    // string.
    EXPECT_EQ(about.hostVersionAt(-1), QString());
    EXPECT_EQ(about.hostVersionAt(1), QString());
    QAbstractItemModel *model = about.tableView()->model();
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Software"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Firmware"));
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::EditRole).isValid());
    EXPECT_EQ(about.versionLabel()->text(), QStringLiteral("NorvaltPLC Studio V1.14") + VersionInfoAbout::buildStampText());
    // The comparison above would also hold for an empty build stamp; this one fails then.
    EXPECT_TRUE(about.versionLabel()->text().contains(QStringLiteral(" at:")));
}

// Reads the table in the built program folder, so it fails when the software version and the
// table's rows no longer go together.
TEST(VersionInfoAbout, ShippedTablePairsThisSoftwareWithItsFirmware)
{
    VersionInfoAbout about(nullptr, QStringLiteral(NOXA_DIST_DIR "/cfg/VersionControl.xml"));
    EXPECT_EQ(about.getCompatibleFirmwareVersion(), QStringLiteral("V1.17"));
    EXPECT_TRUE(about.isCompatibleFirmware(QStringLiteral("V1.17.2")));
    EXPECT_FALSE(about.isCompatibleFirmware(QStringLiteral("V1.16")));
}

TEST(SetDataFormatDialog, ValuesMessagesAndLimits)
{
    SetDataFormatDialog dialog(3, 500, QStringLiteral(","));
    auto *decimals = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_liveDebugFormat"));
    auto *refresh = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_refershCycleTime"));
    auto *error = dialog.findChild<QLabel *>(QStringLiteral("label_errorInfo"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preferences"));
    EXPECT_EQ(decimals->text(), QStringLiteral("3"));
    EXPECT_EQ(refresh->text(), QStringLiteral("500"));
    EXPECT_TRUE(dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_Commas"))->isChecked());
    struct Case
    {
        const char *decimals, *refresh, *message;
        bool accepted;
    };
    // The values sit on both sides of each limit: 1 to 20 decimals, and 50 ms as the shortest
    // refresh. Empty decimals count as 0. In the second case the refresh of 10 is too low as well,
    // yet the message is about the decimals, so those are checked first.
    for (const Case &c : {Case{"0", "500", "Please enter a number greater than 0.", false},
                          Case{"", "10", "Please enter a number greater than 0.", false},
                          Case{"21", "500", "Please enter a number not greater than 20.", false},
                          Case{"3", "49", "The refersh rate cannot be less than 50 ms.", false},
                          Case{"20", "100000", "", true}, Case{"1", "50", "", true}}) {
        SetDataFormatDialog d(3, 500, QStringLiteral(";"));
        EXPECT_EQ(d.getSeparator(), QStringLiteral(";"));
        d.findChild<QLineEdit *>(QStringLiteral("lineEdit_liveDebugFormat"))->setText(QLatin1String(c.decimals));
        d.findChild<QLineEdit *>(QStringLiteral("lineEdit_refershCycleTime"))->setText(QLatin1String(c.refresh));
        d.accept();
        // A QDialog's result starts as Rejected, so a refused accept() leaves it there and the
        // dialog stays open for a correction.
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.decimals << " " << c.refresh;
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("label_errorInfo"))->text(), QLatin1String(c.message));
        if (c.accepted) {
            EXPECT_EQ(d.getDecimals(), QByteArray(c.decimals).toInt());
            EXPECT_EQ(d.getRefreshTime(), QByteArray(c.refresh).toInt());
        }
    }
    // The first dialog was never accepted, so it has had no reason to show a message.
    EXPECT_EQ(error->text(), QString());
    // The same limits as in the dialog, but a value outside them is moved to the nearest one: 500
    // becomes 20 and -3 becomes 1.
    EXPECT_EQ(SetDataFormatDialog::clampDecimals(500), 20);
    EXPECT_EQ(SetDataFormatDialog::clampDecimals(-3), 1);
}

TEST_F(ShellTest, PreferencesOkWritesTheKeysAndCancelKeepsThem)
{
    // The preferences written are the test's; the user's come back after it.
    const rest::KeptSettings keptSettings;
    ShellEnv::dialogs.preferences = [](int *d, int *r, QString *s) {
        *d = 5;
        *r = 250;
        *s = QStringLiteral(";");
        return true;
    };
    control->preferences()->setLiveDebugValueFormat();
    EXPECT_EQ(control->preferences()->getFloatDecimals(), 5);
    EXPECT_EQ(AppSettings::instance()->getFloatDecimals(), 5);
    EXPECT_EQ(AppSettings::instance()->getLiveDebugRefreshTime(), 250);
    EXPECT_EQ(AppSettings::instance()->getCsvSeparator(), QStringLiteral(";"));
    // The answer changes the decimals to 9 before it returns false, so the 5 read afterwards shows
    // that a cancelled dialog's values are dropped.
    ShellEnv::dialogs.preferences = [](int *d, int *, QString *) {
        *d = 9;
        return false;
    };
    control->preferences()->setLiveDebugValueFormat();
    EXPECT_EQ(control->preferences()->getFloatDecimals(), 5);
    // The control outlives this test, so the preferences it holds are set to 3, 500 and a comma
    // through the same path instead of staying at 5, 250 and a semicolon.
    ShellEnv::dialogs.preferences = [](int *d, int *r, QString *s) {
        *d = 3;
        *r = 500;
        *s = QStringLiteral(",");
        return true;
    };
    control->preferences()->setLiveDebugValueFormat();
}

TEST(ExampleProjectDialog, KindsPathsDescriptionsAndOpenOnlyOnProjects)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // The description is HTML escaped inside XML: reading the file gives "<b>Star</b> delta", and
    // the text browser then shows "Star delta".
    writeFile(root + "/Motors/Star/Star.vantrelprj",
              "<project><prjProperties><projectDescribe>&lt;b&gt;Star&lt;/b&gt; delta</projectDescribe>"
              "</prjProperties></project>");
    writeFile(root + "/Motors/Star/Inner/Inner.vantrelprj", "<project/>");
    writeFile(root + "/Empty/Deeper/readme.txt", "x");
    writeFile(root + "/Secret/Secret.vantrelprj", "ENC1 not xml");
    writeFile(root + "/Two/a.vantrelprj", "<project/>");
    writeFile(root + "/Two/b.vantrelprj", "<project/>");
    // The link points back to the root, so a scan that followed it would go round in circles.
    ASSERT_TRUE(QFile::link(root, root + "/Motors/loop"));

    ExampleProjectDialog dialog(nullptr, root);
    // The casts here and below are unchecked; they hold only while the dialog fills a
    // QStandardItemModel with ExampleTreeStandardItem objects.
    auto *model = static_cast<QStandardItemModel *>(dialog.treeView()->model());
    ASSERT_EQ(model->rowCount(), 1);
    auto *top = static_cast<ExampleTreeStandardItem *>(model->item(0));
    EXPECT_EQ(top->text(), QStringLiteral("Appliction examples"));
    EXPECT_EQ(top->getItemType(), 1);
    EXPECT_FALSE(dialog.treeView()->isExpanded(top->index()));
    // Each entry is noted as text:type:children. Type 2 is a plain folder, shown even when no
    // project lies below it, as with Empty. Type 3 is a folder holding a project file. Motors has
    // one child, Star, so the link is left out.
    QStringList shown;
    for (int i = 0; i < top->rowCount(); ++i) {
        auto *item = static_cast<ExampleTreeStandardItem *>(top->child(i));
        shown << item->text() + ":" + QString::number(item->getItemType()) + ":" + QString::number(item->rowCount());
    }
    EXPECT_EQ(shown, QStringList({"Empty:2:1", "Motors:2:1", "Secret:3:0", "Two:3:0"}));
    auto *motors = static_cast<ExampleTreeStandardItem *>(top->child(1));
    auto *star = static_cast<ExampleTreeStandardItem *>(motors->child(0));
    EXPECT_EQ(star->text(), QStringLiteral("Star"));
    EXPECT_EQ(star->getPath(), root + "/Motors/Star/Star.vantrelprj");
    EXPECT_EQ(star->getDescription(), QStringLiteral("<b>Star</b> delta"));
    // Of two project files in one folder, the first by name is taken.
    EXPECT_EQ(static_cast<ExampleTreeStandardItem *>(top->child(3))->getPath(), root + "/Two/a.vantrelprj");
    EXPECT_TRUE(static_cast<ExampleTreeStandardItem *>(top->child(2))->getDescription().isEmpty());

    auto *open = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_Open"));
    auto *browser = dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
    EXPECT_FALSE(open->isEnabled());
    // Moves the current index through the selection model, so the dialog reacts without being
    // shown or clicked.
    auto choose = [&](QStandardItem *item) {
        dialog.treeView()->selectionModel()->setCurrentIndex(item->index(), QItemSelectionModel::ClearAndSelect);
    };
    choose(star);
    EXPECT_TRUE(open->isEnabled());
    EXPECT_EQ(browser->toPlainText(), QStringLiteral("Star delta"));
    // Going from a project back to a folder must undo both effects: the button is disabled and the
    // old description cleared.
    choose(motors);
    EXPECT_FALSE(open->isEnabled());
    EXPECT_TRUE(browser->toPlainText().isEmpty());
    // Secret's file is not XML, so it has no description, but it can still be opened.
    choose(top->child(2));
    open->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.getProjectPath(), root + "/Secret/Secret.vantrelprj");
}

TEST(ExampleProjectDialog, WithoutTheFolderOnlyTheRoot)
{
    ExampleProjectDialog dialog(nullptr, QStringLiteral("/nonexistent/examples"));
    auto *model = static_cast<QStandardItemModel *>(dialog.treeView()->model());
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->item(0)->rowCount(), 0);
}

// Nothing here saves the project after the password is set, so setSecurityInfo() itself has to
// rewrite the files. A missing file fails too, since readAll() then returns an empty array.
TEST_F(ShellTest, SecurityEntryOnTheRealDialogEncryptsTheProjectFiles)
{
    const QString path = newProject(QStringLiteral("Guarded"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ShellEnv::dialogs.security = [](const QString &, QString *password) {
        *password = QStringLiteral("Pa55word!x");
        return true;
    };
    control->setSecurityInfo();
    const QString folder = QFileInfo(path).absolutePath();
    for (const char *name : {"/Guarded.vantrelprj", "/plc.xml", "/display.xml"})
        EXPECT_TRUE(readAll(folder + QLatin1String(name)).startsWith("ENC1")) << name;
    control->closeProject();
}

TEST(DownloadFileDialog, DefaultsOkStoresAndCancelKeeps)
{
    QTemporaryDir dir;
    // A settings file in the temporary folder keeps the user's own download options out of the
    // test.
    AppSettings store(dir.filePath(QStringLiteral("config.ini")));
    {
        DownloadFileDialog dialog(nullptr, &store);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Download Options"));
        EXPECT_TRUE(dialog.isDownloadProject());
        EXPECT_TRUE(dialog.isTimeSync());
        EXPECT_FALSE(dialog.isRunAfterLoading());
        dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_runAfterLoading"))->setChecked(true);
        dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_TimeSyn"))->setChecked(false);
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    }
    {
        // The first dialog is gone by now, so these choices can only have come from the store.
        DownloadFileDialog dialog(nullptr, &store);
        EXPECT_TRUE(dialog.isRunAfterLoading());
        EXPECT_FALSE(dialog.isTimeSync());
        dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_downloadPrjToPlc"))->setChecked(false);
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    }
    // The project box unticked before Cancel is ticked again, while the choice stored by the
    // earlier OK is still there.
    DownloadFileDialog again(nullptr, &store);
    EXPECT_TRUE(again.isDownloadProject());
    EXPECT_TRUE(again.isRunAfterLoading());
}
