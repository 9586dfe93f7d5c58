// The name entry with its assistant button, the rename dialog and the
// insert-variable dialog.
#include "AssistantFixture.h"

#include "variables/assistant/VarAssistantDialog.h"
#include "variables/assistant/VarRenameDialog.h"
#include "variables/ui/VariableDialogForms.h"
#include "variables/VariableNameEnvironment.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTreeView>

namespace {
// Gives the dialogs a project with no globals and a single block. Any name refused because of the
// project therefore comes from blockNames(). The block is in capitals here and typed as "ton"
// below, so the check must ignore letter case.
class BlockNames : public VariableNameEnvironment
{
public:
    QStringList globalVariableNames() const override { return {}; }
    QStringList blockNames() const override { return {QStringLiteral("TON")}; }
};

// Returns the entries in the order shown, so comparing with a literal list also catches a wrong
// order or a surplus entry.
QStringList items(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}
} // namespace

// The dialogs warn and run the assistant through the fixture's prompts; warnings land in errors.
class NameDialogsTest : public AssistantFixture
{
protected:
    // A fixture member, because the dialogs receive its address: they are locals of a test body
    // and are gone before the fixture is.
    BlockNames names;
};

// One dialog goes through three refusals and then an acceptance, which shows that a refused
// accept() leaves it usable.
TEST_F(NameDialogsTest, RenameDialogOpensWithTheTextAndAcceptsOneIndexOnly)
{
    VarRenameDialog dialog({"Motor", "lamp"}, QStringLiteral("Motor"), prompts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rename Variable"));
    EXPECT_EQ(dialog.variableName(), QStringLiteral("Motor"));
    // Two indexes, a space inside the name and a leading digit: each text breaks a different rule.
    for (const char *bad : {"a[1][2]", "a b", "1a"}) {
        dialog.frame()->lineEdit()->setText(QLatin1String(bad));
        dialog.accept();
        // A QDialog that was never finished also reports Rejected, so this only proves that
        // accept() did not go through. The warning count after the loop shows that every refusal
        // was reported.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << bad;
    }
    EXPECT_EQ(errors.size(), 3);
    EXPECT_EQ(errors.value(0), QStringLiteral("warning!: The variable name is not valid."));
    // One index is allowed and is part of the returned name. The name is not in the list given to
    // the dialog, so that list does not limit what can be entered.
    dialog.frame()->lineEdit()->setText(QStringLiteral("arr[12]"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.variableName(), QStringLiteral("arr[12]"));
}

TEST_F(NameDialogsTest, FrameCompletesInAnyCaseAndPicksFromTheAssistant)
{
    VarRenameFrame frame({"Motor", "lamp"}, QString(), prompts, variableAssistant.get());
    QCompleter *completer = frame.completer();
    EXPECT_EQ(completer->caseSensitivity(), Qt::CaseInsensitive);
    // The prefix is in lower case and the stored name starts with a capital, so a completion
    // appears only if letter case is ignored.
    completer->setCompletionPrefix(QStringLiteral("mo"));
    EXPECT_EQ(completer->currentCompletion(), QStringLiteral("Motor"));

    // The variable joins the program after the frame was built, and the pick below must still find
    // it.
    program()->addVariable(QStringLiteral("speed"), QStringLiteral("INT"));
    frame.lineEdit()->setText(QStringLiteral("typed"));
    // Cancelled: the typed text stays.
    frame.selectButton()->click();
    EXPECT_EQ(frame.text(), QStringLiteral("typed"));
    // last() needs a list with entries, so the test stops here if the button opened no dialog.
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_TRUE(prompts.asked.last().endsWith(QStringLiteral(": VarAssistantDialog")));
    // Picked: the bare name of the program variable.
    prompts.onExec = [](QDialog *d) {
        // The prompt passes a plain QDialog. The cast holds because the button opens a
        // VarAssistantDialog, as the recorded prompt above confirms.
        auto *dialog = static_cast<VarAssistantDialog *>(d);
        QAbstractItemModel *model = dialog->treeView()->model();
        const QModelIndex main = model->index(0, 0);
        EXPECT_EQ(main.data().toString(), QStringLiteral("main"));
        // Calls the slot directly instead of sending a mouse click. The index is the first child
        // of "main", which must be the variable added above, as the frame shows "speed"
        // afterwards.
        dialog->on_treeView_clicked(model->index(0, 0, main));
        return int(QDialog::Accepted);
    };
    frame.selectButton()->click();
    EXPECT_EQ(frame.text(), QStringLiteral("speed"));
    // Accepted with nothing chosen: unchanged.
    prompts.onExec = [](QDialog *) { return int(QDialog::Accepted); };
    frame.selectButton()->click();
    EXPECT_EQ(frame.text(), QStringLiteral("speed"));
}

TEST_F(NameDialogsTest, InsertVariableDialogOffersLocationsByTypeAndMarksKnownNames)
{
    CreateVariableDialog dialog({"Motor"}, &names, prompts);
    Ui_CreateVariableDialog *ui = dialog.form();
    EXPECT_EQ(ui->comboBox_dataType->count(), 20);
    EXPECT_EQ(ui->comboBox_dataType->currentText(), QStringLiteral("BOOL"));
    // The locations follow the data type: BOOL gets the bit forms ending in X, INT the word forms
    // ending in W, and TIME only AUTO. Each type change must replace the whole list, not add to
    // it.
    EXPECT_EQ(items(ui->comboBox_locationSize), (QStringList {"AUTO", "IX", "QX", "MX"}));
    EXPECT_FALSE(ui->lineEdit_dataBlock->isEnabled());
    ui->comboBox_dataType->setCurrentText(QStringLiteral("TIME"));
    EXPECT_EQ(items(ui->comboBox_locationSize), QStringList {"AUTO"});
    ui->comboBox_dataType->setCurrentText(QStringLiteral("INT"));
    EXPECT_EQ(items(ui->comboBox_locationSize), (QStringList {"AUTO", "IW", "QW", "MW"}));

    // "motor" counts as the known "Motor" in spite of the capital. A known name and an empty one
    // both close the type and address group; only a new name opens it.
    dialog.frame()->lineEdit()->setText(QStringLiteral("motor"));
    EXPECT_TRUE(dialog.isExistingVariable());
    EXPECT_FALSE(ui->groupBox_TypeAndAddress->isEnabled());
    dialog.frame()->lineEdit()->clear();
    EXPECT_FALSE(ui->groupBox_TypeAndAddress->isEnabled());
    dialog.frame()->lineEdit()->setText(QStringLiteral("pump"));
    EXPECT_FALSE(dialog.isExistingVariable());
    EXPECT_TRUE(ui->groupBox_TypeAndAddress->isEnabled());

    // Block and index are limited to a direct address's ranges.
    int pos = 0;
    // validate() takes its text and position by non-const reference, so both have to be variables
    // and not literals.
    QString block = QStringLiteral("256");
    EXPECT_NE(ui->lineEdit_dataBlock->validator()->validate(block, pos), QValidator::Acceptable);
    QString index = QStringLiteral("65535");
    EXPECT_EQ(ui->lineEdit_index->validator()->validate(index, pos), QValidator::Acceptable);

    // The type must be set before the location, because it decides which locations are offered; QD
    // is not among those listed for BOOL, TIME or INT above.
    ui->comboBox_dataType->setCurrentText(QStringLiteral("DINT"));
    ui->comboBox_locationSize->setCurrentText(QStringLiteral("QD"));
    EXPECT_TRUE(ui->lineEdit_dataBlock->isEnabled());
    ui->lineEdit_dataBlock->setText(QStringLiteral("2"));
    ui->lineEdit_index->setText(QStringLiteral("4"));
    ui->radioButton_output->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.variableName(), QStringLiteral("pump"));
    EXPECT_EQ(dialog.direction(), 1);
    EXPECT_EQ(dialog.dataType(), QStringLiteral("DINT"));
    // Put together from the location QD, the block 2 and the index 4: "%" + "QD" + "2" + "." +
    // "4".
    EXPECT_EQ(dialog.address(), QStringLiteral("%QD2.4"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(NameDialogsTest, InsertVariableDialogRefusesInvalidReservedAndBlockNames)
{
    CreateVariableDialog dialog({}, &names, prompts);
    // A leading digit, an index, a reserved word and a block name in other letter case. The index
    // makes the difference to the rename dialog, which accepts "arr[12]": a new variable has to be
    // a plain name.
    for (const char *bad : {"1x", "a[1]", "IF", "ton"}) {
        dialog.frame()->lineEdit()->setText(QLatin1String(bad));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << bad;
    }
    EXPECT_EQ(errors.size(), 4);
    // The fourth warning belongs to "ton", so a block name is refused with the general text for
    // invalid names.
    EXPECT_EQ(errors.value(3), QStringLiteral("warning!: The input variable name is invalid."));
    // Without the names of a project a block name is free.
    CreateVariableDialog outside({}, nullptr, prompts);
    outside.frame()->lineEdit()->setText(QStringLiteral("ton"));
    outside.accept();
    EXPECT_EQ(outside.result(), QDialog::Accepted);
    // The dialog that refused four names still accepts a good one. No location was chosen, so the
    // address comes back empty and not as the word AUTO.
    dialog.frame()->lineEdit()->setText(QStringLiteral("valve"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.address(), QString());
    EXPECT_EQ(dialog.direction(), 0);
}

// A STRING takes a length from 1 to 126; any other is refused with the reason and the
// dialog stays open. Only a STRING takes one.
TEST_F(NameDialogsTest, InsertVariableDialogTakesAStringLength)
{
    // %1 is filled in below with the typed length after trimming.
    const QString reason = QStringLiteral(
        "warning!: The type \"STRING[%1]\" is refused: the length of a STRING is a whole number from 1 to 126.");
    // Spaces around the length are dropped, so " 10 " gives STRING[10], and an empty field gives a
    // plain STRING. "1e2" is refused although it could be read as 100: only plain digits count.
    const struct
    {
        const char *length;
        const char *type; // empty: refused
    } cases[] = {{"1", "STRING[1]"}, {"126", "STRING[126]"}, {" 10 ", "STRING[10]"}, {"", "STRING"}, {"0", ""},
        {"127", ""}, {"-3", ""}, {"1e2", ""}, {"ten", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        // Each case needs its own dialog, or the Accepted result of an earlier case would still be
        // there when a refusal is checked.
        CreateVariableDialog dialog({}, &names, prompts);
        Ui_CreateVariableDialog *ui = dialog.form();
        EXPECT_FALSE(ui->lineEdit_stringLength->isEnabled());
        ui->comboBox_dataType->setCurrentText(QStringLiteral("STRING"));
        ASSERT_TRUE(ui->lineEdit_stringLength->isEnabled());
        EXPECT_EQ(items(ui->comboBox_locationSize), QStringList {"AUTO"});
        dialog.frame()->lineEdit()->setText(QStringLiteral("text"));
        ui->lineEdit_stringLength->setText(QLatin1String(c.length));
        // The warnings are collected in the fixture and outlive the dialog, so those of the
        // previous case have to go first.
        errors.clear();
        dialog.accept();
        if (*c.type) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.dataType(), QLatin1String(c.type));
            EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_EQ(errors, QStringList {reason.arg(QString::fromLatin1(c.length).trimmed())});
        }
    }
    // A length typed for a STRING goes with another type chosen after it.
    CreateVariableDialog dialog({}, &names, prompts);
    dialog.form()->comboBox_dataType->setCurrentText(QStringLiteral("STRING"));
    dialog.form()->lineEdit_stringLength->setText(QStringLiteral("5"));
    dialog.form()->comboBox_dataType->setCurrentText(QStringLiteral("INT"));
    EXPECT_FALSE(dialog.form()->lineEdit_stringLength->isEnabled());
    dialog.frame()->lineEdit()->setText(QStringLiteral("n"));
    dialog.accept();
    // The 5 typed earlier must not turn up as part of the new type.
    EXPECT_EQ(dialog.dataType(), QStringLiteral("INT"));
}
