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
        ArrayDefineDialog dialog(arrayOf({{0, 1}, {0, 1}, {0, 1}}), scope.prompts);
        Ui::ArrayDefineDialog &f = dialog.form();
        QLineEdit *edits[] = {f.lineEdit, f.lineEdit_2, f.lineEdit_3, f.lineEdit_4, f.lineEdit_5, f.lineEdit_6};
        for (int i = 0; i < 6; ++i)
            edits[i]->setText(c.fields.at(i));
        dialog.accept();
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
    EXPECT_EQ(dialog.form().label_10->text(), "(\?\?\?)");
    dialog.form().lineEdit_2->setText("7");
    EXPECT_EQ(dialog.form().label_10->text(), "3");
    dialog.form().radioButton->setChecked(true);
    EXPECT_FALSE(dialog.form().lineEdit->isEnabled());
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
    dialog.form().pushButton_CheckAll->click();
    const QStringList all = shownNames(dialog);
    EXPECT_EQ(all.size(), 23);
    EXPECT_LT(all.indexOf("CTU"), all.indexOf("DATE"));
    EXPECT_EQ(all.last(), "blink");
    dialog.form().lineEdit_NameFilter->setText("T IME");
    EXPECT_EQ(shownNames(dialog).size(), 23);
    dialog.form().pushButton_NameFilter->click();
    EXPECT_EQ(shownNames(dialog), QStringList {"TIME"});
    dialog.form().lineEdit_NameFilter->setText("time");
    dialog.form().pushButton_NameFilter->click();
    EXPECT_TRUE(shownNames(dialog).isEmpty());
    dialog.form().lineEdit_NameFilter->clear();
    dialog.form().pushButton_CheckNone->click();
    EXPECT_EQ(dialog.model()->rowCount(), 0);
    dialog.accept();
    EXPECT_TRUE(dialog.selectedType().isEmpty());
}

TEST(VarTypeAssistantDialog, AcceptTakesTheSelectedRow)
{
    UiScope scope;
    VarTypeAssistantDialog dialog(nullptr, &scope.names);
    dialog.form().tableView->selectRow(3);
    dialog.accept();
    EXPECT_EQ(dialog.selectedType(), "DINT");
    VarTypeAssistantDialog cancelled(nullptr, &scope.names);
    cancelled.form().tableView->selectRow(3);
    cancelled.reject();
    EXPECT_TRUE(cancelled.selectedType().isEmpty());
}
