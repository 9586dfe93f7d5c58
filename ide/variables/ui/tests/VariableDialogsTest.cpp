/*
 * Checks the array dialog and the type assistant by filling in their form fields and calling
 * accept() or reject() directly, without showing them. Results are read back from the dialog, and
 * the text of a refusal from the warnings that UiScope collects. A refused or cancelled dialog
 * must keep the definition it was opened with, or an empty type. The dialogs are given the scope's
 * prompts or names by reference, so the scope is created first and outlives them.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "variables/ui/ArrayDefineDialog.h"
#include "variables/ui/VarTypeAssistantDialog.h"
#include "VariableUiFixture.h"

namespace {
ArrayDefine arrayOf(const QList<QPair<qint32, qint32>> &ranges)
{
    ArrayDefine define;
    define.fromRanges(ranges);
    return define;
}

// Reads the names in the order the model holds them after filtering, so a position in this list is
// also the row to select in the table.
QStringList shownNames(VarTypeAssistantDialog &dialog)
{
    QStringList names;
    for (int r = 0; r < dialog.model()->rowCount(); ++r)
        names << dialog.model()->index(r, 0).data().toString();
    return names;
}
} // namespace

TEST(ArrayDefineDialog, OpensWithTheDefinition)
{
    // Fields come in pairs of lower and upper bound, two for each dimension. The labels show the
    // sizes, upper minus lower plus one: 0..9 gives 10, 1..3 gives 3, and the unused third
    // dimension shows 0.
    UiScope scope;
    ArrayDefineDialog dialog(arrayOf({{0, 9}, {1, 3}}), scope.prompts);
    Ui::ArrayDefineDialog &f = dialog.form();
    EXPECT_TRUE(f.radioButton_2->isChecked());
    EXPECT_EQ(f.lineEdit->text(), "0");
    EXPECT_EQ(f.lineEdit_4->text(), "3");
    EXPECT_TRUE(f.lineEdit_5->text().isEmpty());
    EXPECT_EQ(f.label_10->text(), "10");
    EXPECT_EQ(f.label_11->text(), "3");
    EXPECT_EQ(f.label_12->text(), "0");
    EXPECT_TRUE(f.lineEdit->isEnabled());
    // A default ArrayDefine is a scalar, so the bound fields start disabled and come alive with
    // the array choice.
    ArrayDefineDialog scalar {ArrayDefine(), scope.prompts};
    EXPECT_TRUE(scalar.form().radioButton->isChecked());
    EXPECT_FALSE(scalar.form().lineEdit_3->isEnabled());
    scalar.form().radioButton_2->setChecked(true);
    EXPECT_TRUE(scalar.form().lineEdit_3->isEnabled());
}

TEST(ArrayDefineDialog, AcceptsOrRefusesTheBounds)
{
    struct Case
    {
        QStringList fields; // six bound fields
        bool accepted;
        QString text; // the definition's text after an accepted Ok
    };
    // Dimensions must be filled from the first without a gap, each with both bounds and the lower
    // one not above the upper. All six fields empty is accepted and means no array. In the last
    // case each range has 65536 elements, and their product, 4294967296, is what gets refused.
    const Case cases[] = {
        {{"1", "2", "", "", "", ""}, true, "[1..2]"},
        {{"1", "2", "", "", "0", "1"}, false, ""},
        {{"5", "2", "", "", "", ""}, false, ""},
        {{"1", "2", "4", "", "", ""}, false, ""},
        {{"", "", "", "", "", ""}, true, "No"},
        {{"0", "9", "-1", "1", "", ""}, true, "[0..9 ,-1..1]"},
        {{"x", "2", "", "", "", ""}, false, ""},
        // Sizes beyond 32 bits, for one dimension or for all of them together.
        {{"-2147483648", "2147483647", "", "", "", ""}, false, ""},
        {{"0", "65535", "0", "65535", "", ""}, false, ""},
    };
    for (const Case &c : cases) {
        UiScope scope;
        // Starts with three dimensions so that all six fields are filled: every case overwrites
        // them all, and a refusal can be told by the old "[0..1 ,0..1 ,0..1]" still being there.
        ArrayDefineDialog dialog(arrayOf({{0, 1}, {0, 1}, {0, 1}}), scope.prompts);
        Ui::ArrayDefineDialog &f = dialog.form();
        QLineEdit *edits[] = {f.lineEdit, f.lineEdit_2, f.lineEdit_3, f.lineEdit_4, f.lineEdit_5, f.lineEdit_6};
        for (int i = 0; i < 6; ++i)
            edits[i]->setText(c.fields.at(i));
        dialog.accept();
        // result() is Rejected before a dialog is finished, so a refused accept() that leaves it
        // open compares as not accepted.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << qPrintable(c.fields.join(','));
        if (c.accepted) {
            EXPECT_EQ(dialog.arrayDefine().toText(), c.text);
            EXPECT_TRUE(scope.warnings.isEmpty());
        } else {
            EXPECT_EQ(scope.warnings, QStringList {"The size entered is illegal!"});
            EXPECT_EQ(dialog.arrayDefine().toText(), "[0..1 ,0..1 ,0..1]");
        }
    }
}

TEST(ArrayDefineDialog, SizeLabelsAndScalarChoice)
{
    UiScope scope;
    ArrayDefineDialog dialog(arrayOf({{0, 1}}), scope.prompts);
    dialog.form().lineEdit->setText("5");
    // The lower bound 5 now lies above the upper bound 1, so there is no size to show. The
    // backslashes keep the question marks before the bracket from being read as a trigraph. With 7
    // as the upper bound the size is 3.
    EXPECT_EQ(dialog.form().label_10->text(), "(\?\?\?)");
    dialog.form().lineEdit_2->setText("7");
    EXPECT_EQ(dialog.form().label_10->text(), "3");
    dialog.form().radioButton->setChecked(true);
    EXPECT_FALSE(dialog.form().lineEdit->isEnabled());
    // The bounds 9 and 7 would be refused for an array. With the scalar choice set they are not
    // looked at, and accept() succeeds.
    dialog.form().lineEdit->setText("9");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.arrayDefine().isArray);
    ArrayDefineDialog cancelled(arrayOf({{0, 1}}), scope.prompts);
    cancelled.form().lineEdit_2->setText("4");
    cancelled.reject();
    EXPECT_EQ(cancelled.arrayDefine().toText(), "[0..1]");
}

TEST(VarTypeAssistantDialog, ListsAndFilters)
{
    UiScope scope;
    scope.names.functionBlocks = QStringList {"TON", "CTU", "blink"};
    VarTypeAssistantDialog dialog(nullptr, &scope.names);
    EXPECT_EQ(dialog.windowTitle(), "Type Input Assistant");
    EXPECT_EQ(dialog.model()->rowCount(), 20);
    EXPECT_EQ(dialog.model()->headerData(1, Qt::Horizontal).toString(), "Type");
    EXPECT_EQ(dialog.model()->index(0, 1).data().toString(), "Basic types");
    EXPECT_EQ(dialog.model()->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // Adds the 3 function blocks to the 20 basic types. The order is by character code, so CTU
    // comes before DATE and the lower-case blink stands last.
    dialog.form().pushButton_CheckAll->click();
    const QStringList all = shownNames(dialog);
    EXPECT_EQ(all.size(), 23);
    EXPECT_LT(all.indexOf("CTU"), all.indexOf("DATE"));
    EXPECT_EQ(all.last(), "blink");
    // Typing alone changes nothing, as the 23 names below show; the filter is applied by its
    // button. The blank in the text is ignored, so it finds TIME.
    dialog.form().lineEdit_NameFilter->setText("T IME");
    EXPECT_EQ(shownNames(dialog).size(), 23);
    dialog.form().pushButton_NameFilter->click();
    EXPECT_EQ(shownNames(dialog), QStringList {"TIME"});
    // The filter respects case, so the lower-case text matches no name.
    dialog.form().lineEdit_NameFilter->setText("time");
    dialog.form().pushButton_NameFilter->click();
    EXPECT_TRUE(shownNames(dialog).isEmpty());
    dialog.form().lineEdit_NameFilter->clear();
    dialog.form().pushButton_CheckNone->click();
    EXPECT_EQ(dialog.model()->rowCount(), 0);
    // With no rows there is no selection, and accept() has to cope with that and leave the type
    // empty.
    dialog.accept();
    EXPECT_TRUE(dialog.selectedType().isEmpty());
}

TEST(VarTypeAssistantDialog, AcceptTakesTheSelectedRow)
{
    UiScope scope;
    VarTypeAssistantDialog dialog(nullptr, &scope.names);
    // Rows count from 0, so this is the fourth name, DINT.
    dialog.form().tableView->selectRow(3);
    dialog.accept();
    EXPECT_EQ(dialog.selectedType(), "DINT");
    VarTypeAssistantDialog cancelled(nullptr, &scope.names);
    cancelled.form().tableView->selectRow(3);
    cancelled.reject();
    EXPECT_TRUE(cancelled.selectedType().isEmpty());
}

// The assistant's STRING takes a length from 1 to 126; any other, or a length given to
// another type, is refused with the reason and the dialog stays open.
TEST(VarTypeAssistantDialog, AStringTakesTheLengthGiven)
{
    const QString refused =
        QStringLiteral("The type \"STRING[%1]\" is refused: the length of a STRING is a whole number from 1 to 126.");
    // An empty type marks a case that must be refused. The lengths cover the upper limit 126, its
    // neighbour 127, zero, a text that is no number, and an empty field, which gives a plain
    // STRING without brackets.
    const struct
    {
        const char *row;
        const char *length;
        QString type; // empty: refused with warning
        QString warning;
    } cases[] = {
        {"STRING", "10", "STRING[10]", QString()},
        {"STRING", "126", "STRING[126]", QString()},
        {"STRING", "", "STRING", QString()},
        {"STRING", "127", QString(), refused.arg("127")},
        {"STRING", "0", QString(), refused.arg("0")},
        {"STRING", "x", QString(), refused.arg("x")},
        {"INT", "10", QString(), "A length is given to a STRING only: choose STRING or clear the length."},
    };
    for (const auto &c : cases) {
        // Adds the type and length to any failure message, since all cases share the same checks.
        SCOPED_TRACE(std::string(c.row) + " " + c.length);
        UiScope scope;
        // The prompts are passed in here so that refusals end up in scope.warnings, where the text
        // can be compared.
        VarTypeAssistantDialog dialog(nullptr, &scope.names, &scope.prompts);
        const int row = shownNames(dialog).indexOf(QLatin1String(c.row));
        ASSERT_GE(row, 0);
        dialog.form().tableView->selectRow(row);
        dialog.form().lineEdit_StringLength->setText(QLatin1String(c.length));
        dialog.accept();
        EXPECT_EQ(dialog.result(), c.type.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(dialog.selectedType(), c.type);
        EXPECT_EQ(scope.warnings, c.warning.isEmpty() ? QStringList() : QStringList {c.warning});
    }
}
