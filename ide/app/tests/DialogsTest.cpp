/*
 * Drives the IDE's dialogs without a user: entries go in through setters or simulated clicks,
 * accept() or a page step is called, and the result, the getters and the recorded messages are
 * compared with tables of cases. Warnings and questions land in static lists of ShellEnv, and
 * scripted answers are read from there, so a test that looks at the first entry needs the list
 * emptied beforehand. The rename choice and the progress window are shared in the same
 * process-wide way. Filter and chooser tests read the list view's own model, so they see just the
 * rows a user would.
 */
#include "ShellFixture.h"

#include "shell/CreateNewProjectDialog.h"
#include "shell/CreateNewProjectModels.h"
#include "config/ConfigManager.h"
#include "config/ConfigFieldTables.h"
#include "core/CustomInputDialog.h"
#include "modbus/FieldTable.h"
#include "modbus/FieldVarSelectDialog.h"
#include "foundation/SharedTables.h"
#include "shell/NewProjectDialog.h"
#include "shell/SavsAsDialog.h"
#include "shell/SecurityConfigDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QImage>
#include <QTest>
#include <QLineEdit>
#include <QPixmap>

#include <memory>

TEST(SecurityConfigDialog, StrengthScoresAndMeter)
{
    struct Case
    {
        const char *text;
        int score;
        const char *label;
        const char *colour;
    };
    // The scores agree with one point each for a lower case letter, an upper case letter, a digit,
    // a symbol and a length of at least eight. "abcdEF12" has three kinds and eight characters, so
    // 4; "aB3$xY7" has all four kinds but seven characters, so also 4.
    for (const Case &c : {Case{"abc", 1, "Weak", "orange"}, Case{"abcdEF12", 4, "Better", "yellow"},
                          Case{"abcdEF12!", 5, "Good", "green"}, Case{"aB3$xY7", 4, "Better", "yellow"},
                          Case{"", 0, "Very Weak", "red"}}) {
        EXPECT_EQ(SecurityConfigDialog::passwordStrength(QString::fromLatin1(c.text)), c.score) << c.text;
        SecurityConfigDialog dialog{*ShellEnv::prompts, QString()};
        // Going through "x" first makes the next call a real change of the field. A QLineEdit set
        // to the text it already holds emits no textChanged, so a meter updated from that signal
        // would otherwise keep its initial look.
        dialog.setEntries(true, QString(), QStringLiteral("x"), QString());
        dialog.setEntries(true, QString(), QString::fromLatin1(c.text), QString());
        EXPECT_EQ(dialog.strengthText(), QString::fromLatin1(c.label));
        EXPECT_TRUE(dialog.strengthStyle().contains(QString::fromLatin1(c.colour))) << c.text;
    }
}

TEST(SecurityConfigDialog, AcceptRules)
{
    struct Case
    {
        // The password the project already has, handed to the dialog's constructor; the other
        // texts are what the user enters.
        const char *held;
        bool encrypt;
        const char *current;
        const char *next;
        const char *confirm;
        bool accepted;
        // Compared with getPassword() only for accepted rows; for a refused row it has no effect
        // on the test.
        const char *result;
        const char *warning;
    };
    // Blanks alone are refused with the mismatch message although both fields agree, while " a "
    // is accepted and keeps its spaces: the password is not trimmed. With "old" held, a new
    // password needs the right current one.
    const Case cases[] = {
        {"", true, "", "   ", "   ", false, "", "The password and its confirmation do not match."},
        {"", true, "", "a", "b", false, "", "The password and its confirmation do not match."},
        {"", true, "", " a ", " a ", true, " a ", nullptr},
        {"old", true, "bad", "new1", "new1", false, "old", "The current password is not correct."},
        {"old", true, "old", "new1", "new1", true, "new1", nullptr},
        // Removing a protection asks for no password, whatever the field holds.
        {"old", false, "bad", "", "", true, "", nullptr},
        {"old", false, "", "", "", true, "", nullptr},
        {"", false, "", "", "", true, "", nullptr},
    };
    for (const Case &c : cases) {
        ShellEnv::warnings.clear();
        SecurityConfigDialog dialog(*ShellEnv::prompts, QString::fromLatin1(c.held));
        dialog.setEntries(c.encrypt, QString::fromLatin1(c.current), QString::fromLatin1(c.next),
                          QString::fromLatin1(c.confirm));
        dialog.accept();
        // A QDialog starts with result 0, which equals Rejected, so a refused accept() shows up as
        // a result that is still not Accepted.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.held << "/" << c.next;
        if (c.accepted) {
            EXPECT_EQ(dialog.getPassword(), QString::fromLatin1(c.result));
        }
        if (c.warning) {
            // The recorded warning carries its title in front of the text, hence endsWith.
            // value(0) gives an empty string when nothing was recorded, so a missing warning fails
            // the check instead of reading past the list.
            EXPECT_TRUE(ShellEnv::warnings.value(0).endsWith(QString::fromLatin1(c.warning))) << c.next;
        }
    }
}

// A protected project's protection removed through the dialog's own buttons:
// the password fields go out of sight and OK takes the choice without asking.
TEST(SecurityConfigDialog, RemovingTheProtectionAsksForNoPassword)
{
    ShellEnv::warnings.clear();
    SecurityConfigDialog dialog(*ShellEnv::prompts, QStringLiteral("secret"));
    dialog.show();
    // isVisible() is true only when the widget and its parents are shown, so the checks on the
    // group below need the dialog on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *none = dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_NoProtection"));
    auto *group = dialog.findChild<QGroupBox *>(QStringLiteral("groupBox"));
    auto *box = dialog.findChild<QDialogButtonBox *>();
    ASSERT_TRUE(none && group && box);
    EXPECT_TRUE(group->isVisible());
    // The click goes near the left edge, on the indicator. A radio button reacts only within its
    // indicator and label, so the default click in the middle could miss when the layout stretches
    // the button wider than its text.
    QTest::mouseClick(none, Qt::LeftButton, Qt::NoModifier, QPoint(8, none->height() / 2));
    EXPECT_TRUE(none->isChecked());
    EXPECT_FALSE(group->isVisible());
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(dialog.getPassword().isEmpty());
    EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('|').toStdString();
}

TEST(CustomInputDialog, CancelGivesEmptyAndTheEyeShowsOnlyForPasswords)
{
    ScriptedPrompts prompts;
    bool sawEye = false;
    // The callback takes the place of the modal loop and its return value becomes the dialog's
    // result. The dialog is looked at in here, while getText() is still running, and the findings
    // leave through captured variables.
    prompts.onExec = [&](QDialog *dialog) {
        auto *d = qobject_cast<CustomInputDialog *>(dialog);
        EXPECT_NE(d, nullptr);
        // The explicit return stands in for an ASSERT, whose plain "return;" does not compile in a
        // lambda that returns int.
        if (!d)
            return int(QDialog::Rejected);
        sawEye = d->isEyeButtonShown();
        // The start text is selected, so the first key typed replaces it.
        EXPECT_EQ(d->lineEdit()->selectedText(), QStringLiteral("start"));
        return int(QDialog::Rejected);
    };
    // Starts as true so that the false seen after the cancel must have been written by getText().
    // The second call proves the opposite direction, starting from that false.
    bool ok = true;
    EXPECT_TRUE(CustomInputDialog::getText(prompts, nullptr, "t", "l", QLineEdit::Password, "start", &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(sawEye);
    prompts.onExec = [&](QDialog *dialog) {
        auto *d = static_cast<CustomInputDialog *>(dialog);
        sawEye = d->isEyeButtonShown();
        d->lineEdit()->setText(QStringLiteral("typed"));
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(CustomInputDialog::getText(prompts, nullptr, "t", "l", QLineEdit::Normal, "start", &ok),
              QStringLiteral("typed"));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(sawEye);
    // The log covers both calls, one entry for each dialog run.
    EXPECT_EQ(prompts.asked, (QStringList{"dialog: t: CustomInputDialog", "dialog: t: CustomInputDialog"}));
}

// Wraps the wizard's first page into one step for the tests below. They use the fixture's dir as
// an existing base folder and create subfolders in it to provoke name clashes.
class LocationDialogs : public ShellTest
{
protected:
    // The first page filled in and the first model of the series taken.
    bool takeModel(CreateNewProjectDialog &wizard, const QString &name, const char *series)
    {
        wizard.setProjectFields(name, dir.path());
        // The series comes first because row 0 is counted within the models of the chosen series;
        // when the series is not found, no model is tried.
        return wizard.chooseSeries(QLatin1String(series)) && wizard.chooseModel(0);
    }
};

TEST_F(LocationDialogs, SaveAsShowsTheFullPathAndAppliesTheNewProjectRules)
{
    SavsAsDialog dialog(*ShellEnv::prompts);
    dialog.setFields(QStringLiteral("Pump"), dir.path());
    // The project gets a folder of its own name below the base folder, and the file repeats the
    // name: "Pump" becomes /Pump/Pump.vantrelprj.
    EXPECT_EQ(dialog.fullPathText(), dir.path() + QStringLiteral("/Pump/Pump.vantrelprj"));
    dialog.setFields(QStringLiteral("bad name"), dir.path());
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(ShellEnv::warnings.value(0).startsWith(QStringLiteral("The file name entered is illegal!")));

    QDir(dir.path()).mkdir(QStringLiteral("Used"));
    dialog.setFields(QStringLiteral("Used"), dir.path());
    // An existing folder is not refused here but put to the user. "No" leaves the dialog open with
    // its fields, so the same entries can be accepted again with "Yes".
    ShellEnv::answers = {QMessageBox::No};
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // One question after two accepts: the illegal name before was turned down without asking.
    EXPECT_EQ(ShellEnv::questions.size(), 1);
    ShellEnv::answers = {QMessageBox::Yes};
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.getProjectName(), QStringLiteral("Used"));
    // The base folder comes back as entered, without the project's name appended.
    EXPECT_EQ(dialog.getBaseDirectory(), dir.path());
}

TEST_F(LocationDialogs, NewProjectDialogNameAndFolderRules)
{
    QDir(dir.path()).mkdir(QStringLiteral("Exists"));
    struct Case
    {
        QString name;
        QString folder;
        QString warning; // none: accepted
    };
    const QString badName = QStringLiteral("The file name entered is illegal!|Please enter a valid file name.");
    // The length limit lies between the first two rows: 101 letters are refused, 100 accepted. An
    // existing folder is refused outright, unlike in the Save As dialog, which asks.
    const QList<Case> cases = {
        {QString(101, QLatin1Char('a')), dir.path(), badName},
        {QString(100, QLatin1Char('a')), dir.path(), QString()},
        {QStringLiteral("a b"), dir.path(), badName},
        {QStringLiteral("a-b"), dir.path(), badName},
        {QStringLiteral("Exists"), dir.path(), QStringLiteral("Warning|The folder already exists!\nPlease choose another folder.")},
        {QStringLiteral("ok"), dir.path() + QStringLiteral("/none"),
         QStringLiteral("Warning|The destination diretory is invalid or not found.")}};
    for (const Case &c : cases) {
        NewProjectDialog dialog(*ShellEnv::prompts, ShellEnv::resource());
        ASSERT_EQ(dialog.models().size(), 4);
        dialog.setFields(c.name, c.folder, 1);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.warning.isEmpty()) << c.name.toStdString();
        // Compares the whole list, so an accepted case must raise no warning and a refused one
        // exactly one, with title and text joined by "|".
        EXPECT_EQ(takeWarnings(), c.warning.isEmpty() ? QStringList() : QStringList(c.warning)) << c.name.toStdString();
    }
    // The variant for switching the device ignores name and folder: an illegal name and no folder
    // are accepted, and just the model index counts.
    NewProjectDialog *sw = NewProjectDialog::createSwitchDeviceDialog(*ShellEnv::prompts, ShellEnv::resource());
    sw->setFields(QStringLiteral("bad name"), QString(), 2);
    sw->accept();
    EXPECT_EQ(sw->result(), QDialog::Accepted);
    EXPECT_EQ(sw->getDeviceName(), QStringLiteral("NOXA-3DE-24164"));
    // The test owns this dialog. Only EXPECT checks stand between its creation and this delete, so
    // it is reached even after one of them fails.
    delete sw;
}

TEST_F(LocationDialogs, WizardStepsAndExtensions)
{
    CreateNewProjectDialog wizard(*ShellEnv::prompts, ShellEnv::resource());
    // Neither button is usable before a model is taken and a name given; OK follows once the
    // second page is reached.
    EXPECT_FALSE(wizard.isNextEnabled());
    EXPECT_FALSE(wizard.isOkEnabled());
    ASSERT_TRUE(takeModel(wizard, QStringLiteral("Line1"), "NOXA_2"));
    EXPECT_TRUE(wizard.isExtensionGroupShown());
    ASSERT_TRUE(wizard.nextPage());
    EXPECT_TRUE(wizard.isOkEnabled());
    EXPECT_EQ(wizard.getDeviceName(), QStringLiteral("NOXA-2DE-16124"));
    for (int i = 0; i < 8; ++i)
        wizard.addExtension(0);
    // Eight modules were added, but the list stops at seven and the eighth is dropped.
    EXPECT_EQ(wizard.getExtensions().size(), 7);
    EXPECT_EQ(wizard.getProjectName(), QStringLiteral("Line1"));
    EXPECT_EQ(wizard.getProjectDir(), dir.path());

    // Back to a model without expansion bus: the picked modules are dropped.
    ASSERT_TRUE(wizard.chooseSeries(QStringLiteral("NOXA_1")));
    ASSERT_TRUE(wizard.chooseModel(0));
    EXPECT_FALSE(wizard.isExtensionGroupShown());
    // The picked modules must not survive the change of model, or the project would carry
    // extensions its controller cannot take.
    EXPECT_TRUE(wizard.getExtensions().isEmpty());
}

TEST_F(LocationDialogs, WizardSeriesButtonsShowOnlyTheirPictureOnTheirBackground)
{
    CreateNewProjectDialog wizard(*ShellEnv::prompts, ShellEnv::resource());
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    const QList<QRadioButton *> buttons = wizard.findChildren<QRadioButton *>(QRegularExpression(QStringLiteral("^radioButton_NOXA_")));
    ASSERT_EQ(buttons.size(), 3);
    // Taking one series leaves one button checked and the others not, so the loop meets both
    // backgrounds, yellow and white.
    ASSERT_TRUE(takeModel(wizard, QStringLiteral("Line1"), "NOXA_2"));
    for (QRadioButton *button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Without its picture a button shows nothing but its background inside its
        // rounded border: a pixel of another colour is the hidden radio indicator.
        const QIcon picture = button->icon();
        // The picture is taken off just for the grab and put back right after, so the wizard is
        // left as it was.
        button->setIcon(QIcon());
        const QImage image = button->grab().toImage();
        button->setIcon(picture);
        const QColor background = button->isChecked() ? QColor(Qt::yellow) : QColor(Qt::white);
        const int corner = 6;
        QStringList others;
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x) {
                // Skips the rounded corners, squares of 6 pixels; the loops already leave out a 2
                // pixel edge. On a 60 x 40 button (3,4) is skipped, while (3,20) is compared
                // because only its x is near an edge.
                const bool inCorner = (x < corner || x >= image.width() - corner) && (y < corner || y >= image.height() - corner);
                // At most five pixels are collected: one is enough to fail, and the rest keep the
                // message short.
                if (!inCorner && image.pixelColor(x, y) != background && others.size() < 5)
                    others << QStringLiteral("(%1,%2) %3").arg(x).arg(y).arg(image.pixelColor(x, y).name());
            }
        EXPECT_TRUE(others.isEmpty()) << others.join(' ').toStdString() << " in " << image.width() << "x" << image.height();
    }
}

TEST_F(LocationDialogs, WizardExtensionButtonsFollowTheSelectionAndTheLimit)
{
    CreateNewProjectDialog wizard(*ShellEnv::prompts, ShellEnv::resource());
    ASSERT_TRUE(takeModel(wizard, QStringLiteral("Line2"), "NOXA_3"));
    ASSERT_TRUE(wizard.nextPage());
    EXPECT_FALSE(wizard.isAddEnabled());
    EXPECT_FALSE(wizard.isDeleteEnabled());

    // A catalogue row taken, the same module three times, then up to the limit.
    wizard.clickCatalogueRow(0);
    EXPECT_TRUE(wizard.isAddEnabled());
    for (int i = 0; i < 3; ++i)
        wizard.pressAdd();
    const QString first = wizard.getExtensions().value(0);
    // The same module may be chosen several times; adding does not use up the catalogue row, which
    // stays selected between the presses.
    EXPECT_EQ(wizard.getExtensions(), QStringList({first, first, first}));
    EXPECT_FALSE(wizard.isDeleteEnabled()); // no chosen row taken yet
    for (int i = 0; i < 5; ++i)
        wizard.pressAdd();
    // Three and five presses make eight, and the last one has no effect.
    EXPECT_EQ(wizard.getExtensions().size(), 7);
    EXPECT_FALSE(wizard.isAddEnabled());
    // Clicking a catalogue row again at the limit must not turn "Add" back on: it needs both a
    // selected row and a free place.
    wizard.clickCatalogueRow(0);
    EXPECT_FALSE(wizard.isAddEnabled());

    // Deleting one gives "Add" back while the catalogue row stays taken.
    wizard.clickChosenRow(0);
    EXPECT_TRUE(wizard.isDeleteEnabled());
    wizard.pressDelete();
    EXPECT_EQ(wizard.getExtensions().size(), 6);
    EXPECT_TRUE(wizard.isAddEnabled());

    // Switching the series clears the taken model until another row is clicked.
    ASSERT_TRUE(wizard.chooseSeries(QStringLiteral("NOXA_2")));
    EXPECT_FALSE(wizard.isNextEnabled());
    // Editing the name makes the wizard judge the "Next" button again, and a valid name alone must
    // not enable it while no model is taken.
    wizard.editName(QStringLiteral("Line3"));
    EXPECT_FALSE(wizard.isNextEnabled());
    ASSERT_TRUE(wizard.chooseModel(0));
    EXPECT_TRUE(wizard.isNextEnabled());
}

TEST_F(LocationDialogs, WizardNameRulesAndTypingEnablesTheNextStep)
{
    QDir(dir.path()).mkdir(QStringLiteral("Taken"));
    struct Case
    {
        const char *name;
        const char *warning; // empty: the second page is reached
    };
    const Case cases[] = {{"1abc", "The project Name is invalid!"},
                          {"a b", "The project Name is invalid!"},
                          {"a-b", "The project Name is invalid!"},
                          {"Taken", "The project already exists. Please choose another path or rename it!"},
                          {"_abc", ""},
                          {"abc_1", ""}};
    for (const Case &c : cases) {
        ShellEnv::warnings.clear();
        CreateNewProjectDialog wizard(*ShellEnv::prompts, ShellEnv::resource());
        // The model is taken with no name yet, so from here on "Next" depends on the name alone.
        ASSERT_TRUE(takeModel(wizard, QString(), "NOXA_1"));
        wizard.editName(QStringLiteral("   "));
        EXPECT_FALSE(wizard.isNextEnabled()) << c.name;
        wizard.editName(QString::fromLatin1(c.name));
        // "Next" needs just a name that is not blank. The rules for letters and existing folders
        // are applied when nextPage() is called, so "1abc" enables the button and is then refused.
        ASSERT_TRUE(wizard.isNextEnabled()) << c.name;
        // Looks at the first character of the warning: for "1abc" it is 'T', so nextPage() must
        // return false; a terminating zero there means the page must turn.
        EXPECT_EQ(wizard.nextPage(), !*c.warning) << c.name;
        if (*c.warning) {
            EXPECT_TRUE(ShellEnv::warnings.value(0).endsWith(QString::fromLatin1(c.warning))) << c.name;
        } else {
            EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << c.name;
        }
    }
}

// Reading and removing treat a bad row differently: deviceAt() throws for a row past the end or
// below zero, while removeDevice() leaves the list unchanged.
TEST(CreateNewProjectExtendModel, RowOutOfRangeThrows)
{
    CreateNewProjectExtendModel model;
    model.appendDevice({QStringLiteral("NX-E8DI"), QStringLiteral("8 inputs")});
    EXPECT_EQ(model.deviceAt(0).name, QStringLiteral("NX-E8DI"));
    EXPECT_THROW(model.deviceAt(1), std::out_of_range);
    EXPECT_THROW(model.deviceAt(-1), std::out_of_range);
    model.removeDevice(5);
    EXPECT_EQ(model.deviceNames(), QStringList({"NX-E8DI"}));
}

#include "shell/ProgressFrame.h"
#include "core/RefershVariableDialog.h"

// instance() returns the same window each time, so what is set here stays for later users. The
// closing successful setValue() also clears the red style left by the failed one.
TEST(ProgressFrame, TitleValueAndFailureColour)
{
    ProgressFrame *frame = ProgressFrame::instance();
    EXPECT_EQ(frame, ProgressFrame::instance());
    frame->setTitle(QStringLiteral("Download program..."));
    EXPECT_EQ(frame->caption(), QStringLiteral("Download program..."));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Download program..."));
    // The second argument tells success: false paints the bar red but still stores the value.
    frame->setValue(40, false);
    EXPECT_EQ(frame->value(), 40);
    EXPECT_TRUE(frame->barStyle().contains(QStringLiteral("red")));
    frame->setValue(100, true);
    EXPECT_TRUE(frame->barStyle().isEmpty());
}

TEST(RefershVariableDialog, StoresTheChoiceAndLocksCancelOnceStarted)
{
    // Both are globals that outlive the dialogs, so the test gives them a known start and puts the
    // same values back at its end.
    renameSyncChoice = 1;
    renameSyncStarted = false;
    {
        RefershVariableDialog dialog(QStringLiteral("Main: DI0"));
        EXPECT_TRUE(dialog.isCancelEnabled());
        dialog.selectChoice(2);
        dialog.accept();
    }
    // accept() writes the choice to the global and marks the renaming as started. The next dialog
    // reads that mark and locks Cancel.
    EXPECT_EQ(renameSyncChoice, 2);
    EXPECT_TRUE(renameSyncStarted);
    {
        RefershVariableDialog dialog(QStringLiteral("Page1: DI0"));
        EXPECT_FALSE(dialog.isCancelEnabled());
        dialog.selectChoice(3);
        dialog.reject();
    }
    // reject() throws away the choice 3 made in the dialog, so the 2 accepted earlier remains.
    EXPECT_EQ(renameSyncChoice, 2);
    {
        RefershVariableDialog dialog(QStringLiteral("x"));
        dialog.selectChoice(4);
        dialog.accept();
    }
    EXPECT_EQ(renameSyncChoice, 4);
    renameSyncChoice = 1;
    renameSyncStarted = false;
}

// A wrong resource path gives no error in Qt, just a null pixmap and so an empty icon on the form.
// The .ico entry also needs Qt's ICO image plugin to be found.
TEST(ShellIcons, ThePicturesTheFormsNameAreBuiltIn)
{
    for (const char *name : {"NOXA_1.png", "NOXA_2.png", "NOXA_3.png", "help.png", "next_step.png",
                             "previous_step.png", "password_hid.png", "password_show.png", "plc_run.png",
                             "plc_stop.png", "drag_drop_line.png", "open_project.png", "new_project.png",
                             "save_project.png", "compile_project.png", "modbus_connect.png", "download_plc_code.png",
                             "live_debug_mode.png", "simulation.png", "template_root.png", "prjPLC_to_PC.png",
                             "up_live_debug.png", "safety.png", "temp.png", "Norvalt.ico"})
        EXPECT_FALSE(QPixmap(QStringLiteral(":/VantrelIcon/") + QLatin1String(name)).isNull()) << name;
}

namespace {
// Reads the model attached to the view rather than the records given to the dialog, so rows hidden
// by the filter are missing from the result.
QStringList visibleTexts(FieldVarSelectDialog &dialog)
{
    QStringList texts;
    QAbstractItemModel *model = dialog.listView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

FieldVariableRecord fieldRecord(const char *name, bool input, int type, const char *description)
{
    FieldVariableRecord r;
    r.name = QLatin1String(name);
    r.isInput = input;
    r.dataType = type;
    r.description = QLatin1String(description);
    return r;
}
} // namespace

TEST_F(ShellTest, FieldVariableChooserFiltersByListTextAndClearGivesTheBlankRecord)
{
    // The dialog works with pointers to these records and hands the same pointers back, so they
    // are declared before it and outlive it.
    FieldVariableRecord level = fieldRecord("Level", true, VAR_TYPE_INT, "");
    FieldVariableRecord speed = fieldRecord("Speed", false, VAR_TYPE_INT, "motor holding*");
    FieldVariableRecord pump = fieldRecord("Pump", false, VAR_TYPE_BOOL, "Holding pump");
    {
        // Without a project there is no blank record to offer, and nothing fails.
        FieldVarSelectDialog closed;
        closed.setVariables({&level});
        EXPECT_EQ(visibleTexts(closed), QStringList {"input: Level (INT)"});
    }
    newProject(QStringLiteral("Field"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    FieldVarSelectDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose PLC variable"));
    // The blank record comes from the open project's field table, so it can be fetched only after
    // newProject().
    FieldVariableRecord *blank = control->getAppManager()->configManager()->fields()->blankVariable();
    dialog.setVariables({&level, &speed, &pump}, blank);
    // The list text is the direction, the name, the type in brackets and, after " - ", the
    // description. The filter searches this whole text, not just the name.
    const QStringList all {"input: Level (INT)", "holding: Speed (INT) - motor holding*", "holding: Pump (BOOL) - Holding pump",
                           "CLEAR"};
    EXPECT_EQ(visibleTexts(dialog), all);
    dialog.filterEdit()->setText(QStringLiteral("holding"));
    EXPECT_EQ(visibleTexts(dialog), (QStringList {all.at(1), all.at(2)}));
    // Case counts: "holding" matched the prefix of two rows, "Holding" matches only the
    // description of Pump.
    dialog.filterEdit()->setText(QStringLiteral("Holding"));
    EXPECT_EQ(visibleTexts(dialog), QStringList {all.at(2)});
    dialog.filterEdit()->setText(QStringLiteral("clear"));
    EXPECT_TRUE(visibleTexts(dialog).isEmpty());
    // The filter text is taken literally. As a wildcard the asterisk would match all rows, but
    // only the description of Speed contains one.
    dialog.filterEdit()->setText(QStringLiteral("*"));
    EXPECT_EQ(visibleTexts(dialog), QStringList {all.at(1)});
    // An open bracket would be an invalid regular expression; taken literally it matches the type
    // part of the three variables, but not CLEAR.
    dialog.filterEdit()->setText(QStringLiteral("("));
    EXPECT_EQ(visibleTexts(dialog), all.mid(0, 3));
    dialog.filterEdit()->clear();
    EXPECT_EQ(visibleTexts(dialog), all);

    // OK with nothing current: no record.
    dialog.accept();
    EXPECT_EQ(dialog.selectedRecord(), nullptr);
    // The filter is cleared again, so row 1 of the view is speed and row 3 is CLEAR.
    dialog.listView()->setCurrentIndex(dialog.listView()->model()->index(1, 0));
    dialog.accept();
    EXPECT_EQ(dialog.selectedRecord(), &speed);
    dialog.listView()->setCurrentIndex(dialog.listView()->model()->index(3, 0));
    dialog.accept();
    ASSERT_NE(dialog.selectedRecord(), nullptr);
    // CLEAR returns the blank record itself and not null, which lets a caller tell "remove the
    // variable" from "nothing chosen".
    EXPECT_EQ(dialog.selectedRecord(), blank);
    EXPECT_TRUE(dialog.selectedRecord()->name.isEmpty());

    FieldVarSelectDialog empty;
    empty.setVariables({}, blank);
    EXPECT_EQ(visibleTexts(empty), QStringList {"CLEAR"});
    // The caller owns the dialog made by the field table, so the unique_ptr takes it over. CLEAR
    // comes last here too, without a blank record being passed in by the test.
    std::unique_ptr<FieldVarSelectDialog> made(
        control->getAppManager()->configManager()->fields()->createSelectDialog(true, VAR_TYPE_INT));
    EXPECT_EQ(visibleTexts(*made).last(), QStringLiteral("CLEAR"));
    control->closeProject();
}
