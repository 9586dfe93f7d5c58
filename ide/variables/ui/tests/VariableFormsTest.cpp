/*
 * Fills plain QDialog objects from two form classes through setupUi and compares the widgets'
 * start state with fixed values. No dialog is shown and no event loop runs, so only what setupUi
 * itself sets is seen. Each test builds its own dialog, while main creates the one QApplication
 * they share.
 */
#include "variables/ui/VariableDialogForms.h"

#include <QApplication>

#include <gtest/gtest.h>

TEST(VariableDialogForms, InsertVariableFormStartsAsItsDialogExpects)
{
    QDialog dialog;
    Ui_CreateVariableDialog ui;
    ui.setupUi(&dialog);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CreateVariableDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Insert Variable"));
    EXPECT_TRUE(ui.radioButton_input->isChecked());
    EXPECT_EQ(ui.comboBox_dataType->count(), 0);
    EXPECT_EQ(ui.comboBox_locationSize->count(), 0);
    EXPECT_EQ(ui.lineEdit_dataBlock->text(), QStringLiteral("0"));
    EXPECT_EQ(ui.lineEdit_index->text(), QStringLiteral("0"));
    EXPECT_EQ(ui.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(ui.label_4->text(), QStringLiteral("."));
    EXPECT_EQ(ui.label_4->maximumWidth(), 8);
    // The holder of the name entry: a group box with a margin-less layout of its own.
    InitGroupFram *holder = ui.groupBox_varInput;
    // An ASSERT, since the next line dereferences the layout and a null one must end the test
    // here.
    ASSERT_NE(holder->layout(), nullptr);
    EXPECT_EQ(holder->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    // Created without a parent; index 0 below shows that setWidget put it into the holder's layout
    // as the first item.
    auto *entry = new QLineEdit;
    holder->setWidget(entry);
    EXPECT_EQ(holder->layout()->indexOf(entry), 0);
}

TEST(VariableDialogForms, ArrayFormLeavesBothChoicesOpen)
{
    QDialog dialog;
    Ui_ArrayDefineDialog ui;
    ui.setupUi(&dialog);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ArrayDefineDialog"));
    EXPECT_FALSE(ui.radioButton->isChecked());
    EXPECT_FALSE(ui.radioButton_2->isChecked());
    for (QLineEdit *e : {ui.lineEdit, ui.lineEdit_2, ui.lineEdit_3, ui.lineEdit_4, ui.lineEdit_5, ui.lineEdit_6})
        EXPECT_TRUE(e->text().isEmpty());
    for (QLabel *l : {ui.label_10, ui.label_11, ui.label_12})
        EXPECT_EQ(l->text(), QStringLiteral("0"));
    EXPECT_EQ(ui.lineEdit_3->geometry(), QRect(110, 100, 61, 20));
}

int main(int argc, char **argv)
{
    // Qt needs the application object before the first widget, so it precedes RUN_ALL_TESTS.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
