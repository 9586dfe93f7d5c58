/*
 * Checks the editing rules of the IO mapping table: which cells can be edited, which values are
 * refused, what one undo step covers and how a new variable name reaches the program and the
 * display pages. Edits go through the model into the mapping's records, and the tests compare
 * those records with the length of the mapping's undo stack. A fake set of services stands in for
 * the rest of the application, recording the renames and supplying the user's answers. Some tests
 * drive a real table view with keys and editors to cover the delegate as well.
 */
#include "config/IOMappingModel.h"
#include "config/IOMappingTableWidget.h"
#include "config/IoMapping.h"
#include "config/IoMappingServices.h"
#include "core/tests/ScriptedPrompts.h"
#include "foundation/SharedTables.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDomDocument>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {
// The order of the elements gives the row numbers, and the Row enumeration below names them, so
// the two must change together.
const char *const localIo = R"xml(<LocalIO>
  <IO Type="DI" Name="DI0" DataType="BOOL"/>
  <IO Type="AI" Name="AI0" DataType="INT"><SupportSignal>0-10V</SupportSignal><SupportSignal>PT100</SupportSignal></IO>
  <IO Type="DO" Name="DO0" DataType="BOOL"/>
  <IO Type="AO" Name="AO0" DataType="INT"><SupportSignal>0-10V</SupportSignal></IO>
  <IO Type="FDI_COUNTER" Name="CNT0" DataType="UDINT"/>
  <IO Type="DI(FDI)" Name="DI1(FDI0)" DataType="BOOL"><SupportSignal>DI</SupportSignal><SupportSignal>FDI</SupportSignal></IO>
</LocalIO>)xml";
enum Row { DI0, AI0, DO0, AO0, CNT0, FDI0 };

// Records the renames; the choice it leaves stands for the user's answers.
struct Services : IoMappingServices
{
    QStringList globals{"Motor"};
    QStringList blocks{"TON"};
    int choiceAfterRename = 1;
    QStringList programRenames, displayRenames;
    mutable ScriptedPrompts asked;
    UserPrompts *prompts() const override { return &asked; }
    QStringList globalVariableNames() const override { return globals; }
    QStringList blockNames() const override { return blocks; }
    // Records the call, then leaves the answer in renameSyncChoice, where the model finds it. A 2
    // already there is left alone; any other value is replaced by choiceAfterRename.
    void renameProgramReferences(const QString &oldName, const QString &newName) override
    {
        programRenames << oldName + "->" + newName;
        if (renameSyncChoice != 2)
            renameSyncChoice = choiceAfterRename;
    }
    // The parameters come new name first, the reverse of renameProgramReferences; both lists still
    // hold old->new.
    void renameDisplayReferences(const QString &newName, const QString &oldName) override
    {
        displayRenames << oldName + "->" + newName;
    }
};

class IOMappingModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QString::fromLatin1(localIo)));
        mapping.readCatalogue(document.documentElement());
        // Written straight into the record, past the model, so that no undo step exists when a
        // test starts.
        mapping.records()[DI0].defaultVariable = "Local_DI0";
        mapping.setServices(&services);
    }
    IOMappingModel *model() { return mapping.model(); }
    bool set(int row, int column, const QVariant &value) { return model()->setData(model()->index(row, column), value); }
    QVariant cell(int row, int column) { return model()->index(row, column).data(); }
    // Keeps the text of the next warning.
    void answerWarning()
    {
        services.asked.onWarning = [this](const QString &, const QString &text) { warning = text; };
    }
    IoMapping mapping;
    Services services;
    QString warning;
};
} // namespace

TEST_F(IOMappingModelTest, EditableAndGreyCellsFollowTheKind)
{
    struct Case { int row; int column; bool editable; bool grey; };
    // Grey marks a column that does not apply to the channel's kind. The name and address cells
    // listed here are read only too, yet keep their normal background.
    const Case cases[] = {
        {DI0, IOMappingModel::VariableColumn, true, false},
        {DI0, IOMappingModel::OptionColumn, false, true},
        {DI0, IOMappingModel::DefaultColumn, false, true},
        {AI0, IOMappingModel::OptionColumn, true, false},
        {AI0, IOMappingModel::MinColumn, true, false},
        {AI0, IOMappingModel::MaxColumn, true, false},
        {DO0, IOMappingModel::DefaultColumn, true, false},
        {DO0, IOMappingModel::MinColumn, false, true},
        {AO0, IOMappingModel::MaxColumn, true, false},
        {CNT0, IOMappingModel::MaxColumn, false, true},
        {FDI0, IOMappingModel::OptionColumn, true, false},
        {FDI0, IOMappingModel::NameColumn, false, false},
        {AO0, IOMappingModel::AddressColumn, false, false},
    };
    for (const Case &c : cases) {
        const QModelIndex index = model()->index(c.row, c.column);
        EXPECT_EQ(bool(model()->flags(index) & Qt::ItemIsEditable), c.editable) << c.row << "," << c.column;
        // An absent background converts to a default brush, so isValid() keeps that brush from
        // being judged by its colour.
        EXPECT_EQ(index.data(Qt::BackgroundRole).value<QBrush>().color() == Qt::darkGray
                      && index.data(Qt::BackgroundRole).isValid(), c.grey) << c.row << "," << c.column;
    }
    EXPECT_EQ(model()->columnCount(), 10);
    EXPECT_EQ(model()->headerData(8, Qt::Horizontal).toString(), "Modbus Address");
    EXPECT_FALSE(cell(DI0, IOMappingModel::DefaultColumn).isValid());
    // The counter's limit is shown although its cell is grey; 4294967295 does not fit an int,
    // hence the 64 bit read.
    EXPECT_EQ(cell(CNT0, IOMappingModel::MaxColumn).toLongLong(), 4294967295LL);
    EXPECT_EQ(model()->index(AI0, IOMappingModel::OptionColumn).data(Qt::EditRole).toStringList(),
              QStringList({"0-10V", "PT100"}));
}

TEST_F(IOMappingModelTest, BindingANameRenamesTheReferencesOfTheDefaultVariable)
{
    // Blanks go, inside the name as well as around it, so " St art " is stored as Start. The row
    // had no variable yet, so the references are looked up under its default name Local_DI0.
    EXPECT_TRUE(set(DI0, IOMappingModel::VariableColumn, " St art "));
    EXPECT_EQ(mapping.records()[DI0].variable, "Start");
    EXPECT_EQ(services.programRenames, QStringList{"Local_DI0->Start"});
    EXPECT_EQ(services.displayRenames, QStringList{"Local_DI0->Start"});
    EXPECT_EQ(mapping.undoStack()->count(), 1);
    // The same name again: nothing changes, nothing is recorded.
    EXPECT_FALSE(set(DI0, IOMappingModel::VariableColumn, "Start"));
    EXPECT_EQ(mapping.undoStack()->count(), 1);
    // Undo renames the references back.
    mapping.undo();
    EXPECT_EQ(mapping.records()[DI0].variable, "");
    EXPECT_EQ(services.programRenames.last(), "Start->");
    mapping.redo();
    EXPECT_EQ(mapping.records()[DI0].variable, "Start");
    // Still 1, so neither the undo nor the redo pushed a step of its own.
    EXPECT_EQ(mapping.undoStack()->count(), 1);
}

TEST_F(IOMappingModelTest, RefusedNamesShowTheirWarning)
{
    struct Case { QString name; QString text; };
    // 1abc starts with a digit, TON is in the fake's block list and Motor in its list of global
    // variables. The messages are compared character by character.
    const Case cases[] = {
        {"1abc", "The variable name you entered is invalid."},
        {"TON", "\"TON\" is a keyword,it cannont be uesd."},
        {"Motor", "Redefinition of \"Motor\"!"},
    };
    for (const Case &c : cases) {
        // Cleared and armed again for each name, so that a text left by the previous case cannot
        // pass for this one.
        warning.clear();
        answerWarning();
        EXPECT_FALSE(set(DI0, IOMappingModel::VariableColumn, c.name));
        EXPECT_EQ(warning, c.text);
    }
    EXPECT_EQ(mapping.records()[DI0].variable, "");
    EXPECT_TRUE(services.programRenames.isEmpty());
    EXPECT_EQ(mapping.undoStack()->count(), 0);
}

TEST_F(IOMappingModelTest, CancelRenameGivesTheRenamedReferencesTheirNameBack)
{
    // The program references are renamed before the answer is known. With 0 the model renames them
    // back, refuses the edit and records nothing, and the display pages are not reached.
    services.choiceAfterRename = 0;
    EXPECT_FALSE(set(DI0, IOMappingModel::VariableColumn, "Start"));
    EXPECT_EQ(mapping.records()[DI0].variable, "");
    EXPECT_EQ(services.programRenames, QStringList({"Local_DI0->Start", "Start->Local_DI0"}));
    EXPECT_TRUE(services.displayRenames.isEmpty());
    EXPECT_EQ(mapping.undoStack()->count(), 0);
    // "Out of Sync here and all that follow" keeps the edit, the HMI pages untouched.
    services.choiceAfterRename = 4;
    EXPECT_TRUE(set(DI0, IOMappingModel::VariableColumn, "Start"));
    EXPECT_TRUE(services.displayRenames.isEmpty());
}

TEST_F(IOMappingModelTest, AnOptionAndItsRangeAreOneStep)
{
    EXPECT_TRUE(set(AI0, IOMappingModel::OptionColumn, "PT100"));
    // Refers to the record inside the list, so the checks after undo and redo see the values that
    // were replayed in place.
    const IoMappingRecord &r = mapping.records()[AI0];
    EXPECT_EQ(r.minValue, -1000);
    EXPECT_EQ(r.maxValue, 8500);
    // One step holds the option together with both bounds; as separate steps, a single undo would
    // leave 0-10V with a range of PT100.
    ASSERT_EQ(mapping.undoStack()->count(), 1);
    EXPECT_EQ(mapping.undoStack()->text(0), "setIoMappingOption");
    mapping.undo();
    EXPECT_EQ(r.currentOption, "0-10V");
    EXPECT_EQ(r.minValue, 0);
    EXPECT_EQ(r.maxValue, 1000);
    mapping.redo();
    EXPECT_EQ(r.currentOption, "PT100");
    EXPECT_EQ(r.minValue, -1000);
    EXPECT_EQ(r.maxValue, 8500);
    // Undo and redo record nothing of their own.
    EXPECT_EQ(mapping.undoStack()->count(), 1);
}

TEST_F(IOMappingModelTest, NumbersAreSigned16BitAndChecked)
{
    struct Case { int row; int column; QVariant value; bool accepted; };
    // The cases run in order and build on each other: once the maximum is 900, a default of 901 is
    // refused and 900 accepted. -32001 is refused although it fits 16 bits, so the lower limit is
    // tighter than the type.
    const Case cases[] = {
        {AI0, IOMappingModel::MaxColumn, 40000, false}, // wraps to -25536, below the minimum
        {AI0, IOMappingModel::MinColumn, 33000, false}, // wraps to -32536
        {AI0, IOMappingModel::MinColumn, -32001, false},
        {AI0, IOMappingModel::MaxColumn, 900, true},
        {AI0, IOMappingModel::DefaultColumn, 901, false},
        {AI0, IOMappingModel::DefaultColumn, 900, true},
        {AO0, IOMappingModel::MaxColumn, "text", true}, // counts as 0, not below the minimum 0
        {DO0, IOMappingModel::DefaultColumn, 2, false},
        {DO0, IOMappingModel::DefaultColumn, 1, true},
        {DI0, IOMappingModel::NameColumn, "X", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(set(c.row, c.column, c.value), c.accepted) << c.row << "," << c.column;
    EXPECT_EQ(mapping.records()[AI0].maxValue, 900);
    EXPECT_EQ(mapping.records()[DO0].defaultValue, 1);
    // Four accepted edits, four steps: the maximum 900, the default 900, the text taken as 0 and
    // the output's 1.
    EXPECT_EQ(mapping.undoStack()->count(), 4);
}

TEST_F(IOMappingModelTest, ARefusedReplayLeavesTheNextEditRecorded)
{
    ASSERT_TRUE(set(DI0, IOMappingModel::VariableColumn, "Start"));
    // The value it has already: refused.
    mapping.replayCellValue(DI0, IOMappingModel::VariableColumn, "Start");
    // Row 99 does not exist. If either refused replay left recording switched off, the DO0 edit
    // would succeed without a step and the count would stay 1.
    mapping.replayCellValue(99, IOMappingModel::VariableColumn, "X");
    EXPECT_TRUE(set(DO0, IOMappingModel::DefaultColumn, 1));
    EXPECT_EQ(mapping.undoStack()->count(), 2);
}

TEST_F(IOMappingModelTest, ZAndYInTheTableUndoAndRedoThatMappingOnly)
{
    // A second mapping with the same channels and an edit of its own. Its 600 must outlast the
    // undo below, which it would not if the two shared a stack.
    IoMapping other;
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QString::fromLatin1(localIo)));
    other.readCatalogue(document.documentElement());
    ASSERT_TRUE(other.model()->setData(other.model()->index(AO0, IOMappingModel::MaxColumn), 600));
    std::unique_ptr<IOMappingTableWidget> view(mapping.createTableView());
    EXPECT_EQ(view->columnWidth(0), 150);
    EXPECT_EQ(view->columnWidth(9), 400);
    ASSERT_TRUE(set(AO0, IOMappingModel::MaxColumn, 500));
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mapping.records()[AO0].maxValue, 1000);
    EXPECT_EQ(other.records()[AO0].maxValue, 600);
    QTest::keyClick(view.get(), Qt::Key_Y);
    EXPECT_EQ(mapping.records()[AO0].maxValue, 500);
    EXPECT_EQ(view->model()->index(AO0, IOMappingModel::MaxColumn).data().toLongLong(), 500);
}

TEST_F(IOMappingModelTest, TheOptionEditorListsTheChannelsOptions)
{
    std::unique_ptr<IOMappingTableWidget> view(mapping.createTableView());
    view->show();
    const QModelIndex option = model()->index(AI0, IOMappingModel::OptionColumn);
    view->edit(option);
    auto *box = view->findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    // The two SupportSignal entries of AI0, with no empty item in front.
    EXPECT_EQ(box->count(), 2);
    box->setCurrentIndex(1);
    view->itemDelegate()->setModelData(box, model(), option);
    EXPECT_EQ(mapping.records()[AI0].currentOption, "PT100");
}

TEST_F(IOMappingModelTest, AnEditThatEmptiesTheRangeIsRefused)
{
    // Typed in the table, as a user edits it: Min Value 5000 above Max Value 1000.
    std::unique_ptr<IOMappingTableWidget> view(mapping.createTableView());
    view->show();
    const QModelIndex min = model()->index(AI0, IOMappingModel::MinColumn);
    view->setCurrentIndex(min);
    view->edit(min);
    auto *editor = view->findChild<QSpinBox *>();
    ASSERT_NE(editor, nullptr);
    // Selects the shown number first so that the typed 5000 replaces it; Return then commits the
    // editor, and the model refuses the value.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "5000");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(mapping.records()[AI0].minValue, 0);
    EXPECT_EQ(min.data().toInt(), 0);
    EXPECT_EQ(mapping.undoStack()->count(), 0);

    struct Case { int row; int column; QVariant value; bool accepted; };
    // The bounds may meet but not cross, and order matters: 1000 becomes the minimum, which is why
    // 999 fails as a maximum. PT100 then sets -1000 to 8500, so -1001 fails and -500 passes.
    const Case cases[] = {
        {AI0, IOMappingModel::MinColumn, 1001, false},
        {AI0, IOMappingModel::MinColumn, 1000, true},   // one value is a range
        {AI0, IOMappingModel::MaxColumn, 999, false},
        {AO0, IOMappingModel::MinColumn, 1001, false},
        {AI0, IOMappingModel::OptionColumn, "PT100", true},
        {AI0, IOMappingModel::MaxColumn, -1001, false}, // a sensor's range too
        {AI0, IOMappingModel::MaxColumn, -500, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(set(c.row, c.column, c.value), c.accepted) << c.row << "," << c.column << "," << c.value.toString().toStdString();
    const IoMappingRecord &r = mapping.records()[AI0];
    EXPECT_EQ(r.minValue, -1000);
    EXPECT_EQ(r.maxValue, -500);
    // An option whose minimum lies above the present maximum takes both ends, in one step.
    EXPECT_TRUE(set(AI0, IOMappingModel::OptionColumn, "0-10V"));
    EXPECT_EQ(r.minValue, 0);
    EXPECT_EQ(r.maxValue, 1000);
    // The maximum returns as the edited -500, not as the 8500 that PT100 brings, so the step has
    // to store the former bounds instead of deriving them from the option.
    mapping.undo();
    EXPECT_EQ(r.currentOption, "PT100");
    EXPECT_EQ(r.minValue, -1000);
    EXPECT_EQ(r.maxValue, -500);
}
