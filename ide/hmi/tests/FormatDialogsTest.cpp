// The "Set Format" dialog and the visibility dialog on their own: the formats the
// controls compose, the controls a stored format gives back, and the variable grid.
#include "HmiFixture.h"

#include "hmi_resources/DisplayEnumComponent.h"
#include "hmi/DisplaySetFormatDialog.h"
#include "hmi_resources/EnumerativesRootComponent.h"
#include "foundation/SharedTables.h"
#include "shell/ConfigBranchSync.h"
#include "hmi/VisiablePropertyDialog.h"
#include "ui_DisplaySetFormatDialog.h"
#include "ui_VisiablePropertyDialog.h"

#include <QTableView>

namespace {
// The boxes a case checks, with the digit counts typed beside them.
struct Controls
{
    int integers = 0; // 0: Integers unchecked
    int decimals = 0; // 0: Decimals unchecked
    // The cases fill this struct by position: {4, 0, false, true, true} means four integer digits,
    // no decimals, no sign, zero fill and upper-case hexadecimal.
    bool sign = false, zero = false, hexUp = false, autoDecimals = false;
};

// Works a fresh dialog as a user would and returns the format it composes. The dialog starts
// without a stored format, so the result depends only on the type and the given controls.
QString compose(const QString &type, const Controls &c)
{
    DisplaySetFormatDialog dialog(QString(), type, DisplayGraphicsObject::BASE_FORMAT);
    Ui::DisplaySetFormatDialog *f = dialog.form();
    // A count of 0 leaves the box and its digit field as the dialog set them up.
    if (c.integers) {
        f->checkBox_Integers->setChecked(true);
        f->lineEdit_Integers->setText(QString::number(c.integers));
    }
    if (c.decimals) {
        f->checkBox_Decimals->setChecked(true);
        f->lineEdit_Decimals->setText(QString::number(c.decimals));
    }
    // These four are written in every case, also when false, so a default of the dialog cannot
    // slip into the result.
    f->checkBox_ViewSign->setChecked(c.sign);
    f->checkBox_FillZero->setChecked(c.zero);
    f->checkBox_HexUpCase->setChecked(c.hexUp);
    f->checkBox_AutoDecFormat->setChecked(c.autoDecimals);
    // The result is read only after accept(), which is where the choices become a format.
    dialog.accept();
    EXPECT_EQ(dialog.formatType(), int(DisplayGraphicsObject::BASE_FORMAT)) << type.toStdString();
    return dialog.format();
}
} // namespace

// Adds nothing to the base fixture. Tests that need a display create a project themselves; the
// others build the dialogs without one.
class FormatDialogsTest : public HmiTest
{
};

TEST_F(FormatDialogsTest, TheNumberControlsComposeTheFormatOfTheType)
{
    struct Case { const char *type; Controls controls; const char *format; };
    // The field width is integers plus decimals, plus one for a sign; the decimal point is not
    // counted. So 3 and 2 with a sign give 3 + 2 + 1 = 6 in "%+06.2f", 4 and 2 give "%6.2lf", and
    // 3 with a sign gives "%+4d". A type the dialog does not know is treated like a signed
    // integer.
    const Case cases[] = {
        {"INT", {5}, "%5d"},
        {"REAL", {3, 2, true, true}, "%+06.2f"},
        {"INT", {4, 0, false, true, true}, "%04X"},
        {"REAL", {0, 0, false, false, false, true}, "%.*f"},
        {"REAL", {0, 2}, "%.2f"},
        {"UINT", {5}, "%5u"},
        {"INT", {3, 0, true}, "%+4d"},
        {"LREAL", {4, 2}, "%6.2lf"},
        {"STRING", {}, "%s"},
        {"NOSUCHTYPE", {2}, "%2d"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compose(c.type, c.controls), c.format) << c.type << " " << c.format;
    // A TIME variable without its pattern box gets the number result.
    DisplaySetFormatDialog time(QString(), QStringLiteral("TIME"), DisplayGraphicsObject::NULL_FORMAT);
    time.accept();
    EXPECT_EQ(time.format(), "%d");
}

// The reverse of the composing test: a stored width has to be split up again. "%+06.2f" gives 6 -
// 2 - 1 = 3 integer digits, and "%+4d" gives 4 - 1 = 3.
TEST_F(FormatDialogsTest, AStoredFormatComesBackInTheControls)
{
    struct Case { const char *format; const char *type; bool integers; QString integerText; bool decimals;
                  QString decimalText; bool sign, zero, hexUp; };
    // A digit field whose box is unchecked still reads "1", so that text is expected wherever the
    // flag before it is false.
    const Case cases[] = {
        {"%5u", "UINT", true, "5", false, "1", false, false, false},
        {"%+4d", "INT", true, "3", false, "1", true, false, false},
        {"%+06.2f", "REAL", true, "3", true, "2", true, true, false},
        // hexadecimal: the zero fill stays, the digit count does not
        {"%04X", "INT", false, "1", false, "1", false, true, true},
        // no digit directly before the "f": the decimal count stays at its first 1
        {"%6.2lf", "LREAL", true, "4", true, "1", false, false, false},
    };
    for (const Case &c : cases) {
        DisplaySetFormatDialog dialog(c.format, c.type, DisplayGraphicsObject::BASE_FORMAT);
        Ui::DisplaySetFormatDialog *f = dialog.form();
        const std::string at = c.format;
        EXPECT_EQ(f->checkBox_Integers->isChecked(), c.integers) << at;
        EXPECT_EQ(f->lineEdit_Integers->text(), c.integerText) << at;
        EXPECT_EQ(f->checkBox_Decimals->isChecked(), c.decimals) << at;
        EXPECT_EQ(f->lineEdit_Decimals->text(), c.decimalText) << at;
        EXPECT_EQ(f->checkBox_ViewSign->isChecked(), c.sign) << at;
        EXPECT_EQ(f->checkBox_FillZero->isChecked(), c.zero) << at;
        EXPECT_EQ(f->checkBox_HexUpCase->isChecked(), c.hexUp) << at;
    }
    // A password format: only its (hidden) box, the rest disabled; confirmed unchanged in kind.
    DisplaySetFormatDialog password(QStringLiteral("%@d"), QStringLiteral("INT"), DisplayGraphicsObject::BASE_FORMAT);
    EXPECT_TRUE(password.form()->checkBox_Password->isChecked());
    EXPECT_FALSE(password.form()->checkBox_Integers->isEnabled());
    EXPECT_FALSE(password.form()->groupBox_2->isEnabled());
    password.accept();
    EXPECT_EQ(password.format(), "%@d");
}

TEST_F(FormatDialogsTest, TimeTypesOfferTheirPatterns)
{
    DisplaySetFormatDialog time(QString(), QStringLiteral("TIME"), DisplayGraphicsObject::NULL_FORMAT);
    Ui::DisplaySetFormatDialog *f = time.form();
    // Time types are edited on the second page of the stack, with controls of their own whose
    // names end in _2 or _TIME.
    EXPECT_EQ(f->stackedWidget->currentIndex(), 1);
    QStringList entries;
    for (int i = 0; i < f->comboBox_TIME->count(); ++i)
        entries << f->comboBox_TIME->itemText(i);
    EXPECT_EQ(entries, QStringList({"%D", "%h", "%m", "%s", "%t"}));
    f->checkBox_TIME->setChecked(true);
    f->comboBox_TIME->setCurrentIndex(1);
    // Changing the index from code does not emit textActivated(), so the signal is sent by hand;
    // the label is checked right after it.
    emit f->comboBox_TIME->textActivated(QStringLiteral("%h"));
    EXPECT_EQ(f->label->text(), "Hours");
    f->checkBox_Integers_2->setChecked(true);
    f->lineEdit_Integers_2->setText(QStringLiteral("2"));
    f->checkBox_FillZero_2->setChecked(true);
    time.accept();
    // Zero fill, two digits and the hour pattern are put together as "%" + "0" + "2" + "h".
    EXPECT_EQ(time.format(), "%02h");
    EXPECT_EQ(time.formatType(), int(DisplayGraphicsObject::TIME_FORMAT));

    // The stored text is taken apart again: the 0 checks the zero fill, the 2 becomes the digit
    // count and the h selects the pattern.
    DisplaySetFormatDialog again(QStringLiteral("%02h"), QStringLiteral("TIME"), DisplayGraphicsObject::TIME_FORMAT);
    EXPECT_TRUE(again.form()->checkBox_FillZero_2->isChecked());
    EXPECT_TRUE(again.form()->checkBox_Integers_2->isChecked());
    EXPECT_EQ(again.form()->lineEdit_Integers_2->text(), "2");
    EXPECT_TRUE(again.form()->checkBox_TIME->isChecked());
    EXPECT_EQ(again.form()->comboBox_TIME->currentText(), "%h");

    DisplaySetFormatDialog date(QString(), QStringLiteral("DATE"), DisplayGraphicsObject::NULL_FORMAT);
    EXPECT_EQ(date.form()->comboBox_TIME->count(), 1);
    // isHidden() is used because the dialog is never shown: isVisible() would be false for every
    // control, while isHidden() tells which ones were hidden on purpose.
    EXPECT_TRUE(date.form()->groupBox_TIME->isHidden());
    DisplaySetFormatDialog dt(QString(), QStringLiteral("DT"), DisplayGraphicsObject::NULL_FORMAT);
    EXPECT_EQ(dt.form()->comboBox_TIME->count(), 2);
    EXPECT_EQ(dt.form()->comboBox_TIME->itemText(1), "%h:m:s");
}

TEST_F(FormatDialogsTest, TheOptionsFollowTheTypeAndTheEnumerations)
{
    // The project is needed for the enumeration added further down; the first three dialogs do not
    // use it.
    ASSERT_NE(newLcdProject(QStringLiteral("Formats")), nullptr);
    DisplaySetFormatDialog none(QString(), QStringLiteral("INT"), DisplayGraphicsObject::BASE_FORMAT);
    // Without a list of enumeration names there is nothing to choose, so the group is disabled.
    // For REAL it is hidden altogether.
    EXPECT_FALSE(none.form()->groupBox_3->isEnabled());
    DisplaySetFormatDialog real(QString(), QStringLiteral("REAL"), DisplayGraphicsObject::BASE_FORMAT);
    EXPECT_TRUE(real.form()->checkBox_HexUpCase->isHidden());
    EXPECT_TRUE(real.form()->groupBox_3->isHidden());
    EXPECT_FALSE(real.form()->checkBox_AutoDecFormat->isHidden());
    DisplaySetFormatDialog unsignedType(QString(), QStringLiteral("UDINT"), DisplayGraphicsObject::BASE_FORMAT);
    EXPECT_TRUE(unsignedType.form()->checkBox_ViewSign->isHidden());

    DisplayEnumComponent *e = display()->enumRoot()->addNewEnum();
    ASSERT_NE(e, nullptr);
    // The name is read from the new enumeration rather than assumed, and serves as the expected
    // format below.
    const QString name = e->name();
    DisplaySetFormatDialog pick(QString(), QStringLiteral("INT"), DisplayGraphicsObject::BASE_FORMAT,
                                display()->enumNames());
    ASSERT_TRUE(pick.form()->groupBox_3->isEnabled());
    pick.form()->checkBox_Enumerative->setChecked(true);
    // An enumeration replaces the number format, so the number controls are locked while its box
    // is checked.
    EXPECT_FALSE(pick.form()->groupBox->isEnabled());
    pick.accept();
    // No entry was picked in the combo box; the one it stands on is taken.
    EXPECT_EQ(pick.format(), name);
    EXPECT_EQ(pick.formatType(), int(DisplayGraphicsObject::ENUM_FORMAT));
    // The stored format is just the enumeration's name, so the dialog needs the format type and
    // the list of names to find it again.
    DisplaySetFormatDialog reopened(name, QStringLiteral("INT"), DisplayGraphicsObject::ENUM_FORMAT,
                                    display()->enumNames());
    EXPECT_TRUE(reopened.form()->checkBox_Enumerative->isChecked());
    EXPECT_EQ(reopened.form()->comboBox_Enumerative->currentText(), name);
    control->closeProject();
}

// Names run down a column before the next one starts: name i sits at row i % 8, column i / 8. So
// v7 ends the first column and v8 opens the second at row 0.
TEST_F(FormatDialogsTest, TheVariableGridFillsColumnsOfEight)
{
    QStringList names;
    for (int i = 0; i < 9; ++i)
        names << QStringLiteral("v%1::INT").arg(i);
    // Exactly eight names, the most that still fit into a single column.
    VisiableTableModel model(names.mid(0, 8));
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.rowCount(), 8);
    model.setVariables(names);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.index(0, 1).data().toString(), "v8::INT");
    EXPECT_EQ(model.index(0, 1).data(Qt::ToolTipRole).toString(), "v8::INT");
    // This cell would be the tenth name of nine; it exists in the grid but holds no data.
    EXPECT_FALSE(model.index(1, 1).data().isValid());
    model.setVariables({});
    EXPECT_EQ(model.columnCount(), 0);
}

TEST_F(FormatDialogsTest, TheVisibilityDialogFiltersAndReturnsThePick)
{
    ASSERT_NE(newLcdProject(QStringLiteral("Visible")), nullptr);
    // Has to run before the dialogs are built, so that the globals of the IO channels are there to
    // be listed.
    control->getAppManager()->branches()->syncIoMappings();
    // From the item table: BOOL only; the IO channels' globals are listed as name::type.
    VisiablePropertyDialog boolean({VAR_TYPE_BOOL}, {QStringLiteral("Always"), QStringLiteral("Variable")}, display());
    Ui::VisiablePropertyDialog *f = boolean.form();
    ASSERT_EQ(f->comboBox_DataType->count(), 1);
    EXPECT_EQ(f->comboBox_DataType->itemText(0), "BOOL");
    EXPECT_FALSE(f->groupBox->isEnabled());
    // Entry 1 stands for a variable and unlocks the grid; entry 0 locks it again. The signal is
    // sent directly because the dialog reacts to a user's choice.
    emit f->comboBox->activated(1);
    EXPECT_TRUE(f->groupBox->isEnabled());
    emit f->comboBox->activated(0);
    EXPECT_FALSE(f->groupBox->isEnabled());
    VisiableTableModel *grid = boolean.variableModel();
    // Guards the read of the first cell below, which needs at least one variable in the grid.
    ASSERT_GT(grid->columnCount(), 0);
    const QString first = grid->index(0, 0).data().toString();
    EXPECT_TRUE(first.endsWith("::BOOL")) << first.toStdString();
    // No cell chosen: no variable.
    f->comboBox->setCurrentIndex(1);
    boolean.accept();
    EXPECT_EQ(boolean.visibleValue(), "Variable");
    EXPECT_TRUE(boolean.selectedVariable().isEmpty());

    VisiablePropertyDialog pick({VAR_TYPE_BOOL}, {QStringLiteral("Always"), QStringLiteral("Variable")}, display());
    // Making the cell current also selects it, and that alone is enough for accept() to return the
    // variable, even though the combo box is left untouched.
    pick.form()->tableView->setCurrentIndex(pick.variableModel()->index(0, 0));
    pick.accept();
    // Only the name is returned: everything from the "::" on is cut off.
    EXPECT_EQ(pick.selectedVariable(), first.split("::").first());

    // From the string-list table: "All" and the sixteen types without the time types.
    VisiablePropertyDialog any({}, {QStringLiteral("Always")}, display());
    QStringList types;
    for (int i = 0; i < any.form()->comboBox_DataType->count(); ++i)
        types << any.form()->comboBox_DataType->itemText(i);
    ASSERT_EQ(types.size(), 17);
    EXPECT_EQ(types.first(), "All");
    for (const char *time : {"TIME", "DATE", "TOD", "DT"})
        EXPECT_FALSE(types.contains(time)) << time;
    control->closeProject();
}
