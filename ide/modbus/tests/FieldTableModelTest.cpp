/*
 * Drives a field table through its item model the way a view would and checks cells, addresses,
 * undo steps, clipboard text and signals. Edits enter through setData or the row methods, pass the
 * name and address checks, and land on the table's undo stack. The fixture supplies what the table
 * asks of its surroundings: global names and bound variables go in through services, the reply to
 * a question through answer, while questions, warnings and flagged collect what came out. These
 * lists accumulate, so a test clears them before it counts again. Addresses are shared between the
 * tables of one fixture, so a second table changes where new variables land.
 */
#include "FieldModelFixture.h"
#include "modbus/FieldRootTableModel.h"
#include "modbus/FieldUndo.h"
#include "foundation/SharedTables.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDomDocument>
#include <QMimeData>
#include <QSignalSpy>

#include <algorithm>
#include <functional>

namespace {
using Model = FieldTableModel;
} // namespace

TEST_F(FieldModelTest, ColumnsRolesAndFlags)
{
    // The tests use the model handed out by the table, so both look at the same rows and either
    // one can be used to check the other.
    FieldTable *table = newTable();
    Model *model = table->model();
    FieldVariableRecord level = record("Level", 10, false);
    // Fills both address forms from one text: double word 2 starts at word 4, and word 0 is
    // 4x1001, hence 4x1005 in the Modbus column.
    ASSERT_TRUE(table->applyAddress(level, "%QD11.2", false, -1));
    level.defaultValue = "2.5";
    level.retain = true;
    level.description = "tank";
    model->appendVariable(level);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->columnCount(), 8);

    const QStringList headers = {"Name", "Data Type", "Register Type", "Init Value", "Address", "Modbus Address", "Retain",
                                 "Description"};
    const QVariantList display = {"Level", "REAL", "Holding", "2.5", "%QD11.2", "4x1005", true, "tank"};
    // Differs from the display list in columns 1 and 2 only: an editor gets the type number 10 and
    // the input flag false, where the view shows REAL and Holding. setData takes the same raw
    // values.
    const QVariantList edit = {"Level", 10, false, "2.5", "%QD11.2", "4x1005", true, "tank"};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), headers[c]);
        EXPECT_EQ(model->data(model->index(0, c)), display[c]) << c;
        EXPECT_EQ(model->data(model->index(0, c), Qt::EditRole), edit[c]) << c;
        EXPECT_FALSE(model->data(model->index(0, c), Qt::ToolTipRole).isValid());
        // Both address columns start out locked, and they also lack the drag flag; the other six
        // cells are editable and draggable from the start.
        const bool addressColumn = c == 4 || c == 5;
        EXPECT_EQ(bool(model->flags(model->index(0, c)) & Qt::ItemIsEditable), !addressColumn) << c;
        EXPECT_EQ(bool(model->flags(model->index(0, c)) & Qt::ItemIsDragEnabled), !addressColumn) << c;
    }
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toInt(), 0);
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model->index(1, 0).isValid());
    EXPECT_FALSE(model->index(0, 8).isValid());
    EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);

    // With "Edit Address" on the address cells open.
    model->setEditAddressEnabled(true);
    // The switch is set through the model but kept where the table can report it too.
    EXPECT_TRUE(table->editAddressEnabled());
    EXPECT_TRUE(model->flags(model->index(0, 4)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 5)) & Qt::ItemIsEditable);

    // The description is joined on with a dash only when there is one; the second record has none
    // and ends after the type.
    EXPECT_EQ(Model::registerTypeText(level), "holding: Level (REAL) - tank");
    EXPECT_EQ(Model::registerTypeText(record("Temp", 3, true)), "input: Temp (INT)");
}

TEST_F(FieldModelTest, CellEditsAreCheckedAndRecorded)
{
    FieldTable *table = newTable();
    Model *model = table->model();
    services.globals = QStringList("Motor");
    // Type 3 is INT, one word wide, so the address cases below count in single words: %QW11.3 is
    // 4x1004.
    FieldVariableRecord out = record("Out", 3, false);
    ASSERT_TRUE(table->applyAddress(out, "%QW11.3", false, -1));
    model->appendVariable(out);
    model->setEditAddressEnabled(true);

    struct Case {
        int column;
        QVariant value;
        bool accepted;
        QString display; // the cell afterwards
        QString warning;
    };
    // The cases run in order on the same row, and each starts from what the one before left. A
    // refused edit must show the earlier value, so "2bad" still shows Pump. Inserting or moving a
    // case changes what the following ones expect.
    const Case cases[] = {
        {0, "Out", false, "Out", ""},
        {0, "", true, "", ""},
        {0, "Pump", true, "Pump", ""},
        {0, "2bad", false, "Pump", "warning!: The variable name you entered is invalid."},
        {0, "TON", false, "Pump", "warning!: \"TON\" is a keyword,it cannont be uesd."},
        {0, "Motor", false, "Pump", "warning!: Redefinition of \"Motor\"!"},
        {3, "1.5", true, "1.5", ""},
        {3, "-3", true, "-3", ""},
        {3, "TRUE", false, "-3", ""},
        {3, "nan", false, "-3", ""},
        {3, "", true, "", ""},
        {3, "-3", true, "-3", ""},
        {4, "%QW11.5", true, "%QW11.5", ""},
        {5, "4x3000", true, "4x3000", ""},
        {5, "4x3001", false, "4x3000", "warning!: The value you entered is incorrect or the format is invalid!"},
        {4, "%IW11.0", false, "%QW11.1999", "warning!: The value you entered is incorrect or the format is invalid!"},
        {6, true, true, "true", ""},
        {7, "north, top", true, "north, top", ""},
        // A type without register form would keep an address of another width.
        {1, 2, false, "INT", ""},
    };
    int commands = 0;
    for (const Case &c : cases) {
        warnings.clear();
        const QModelIndex index = model->index(0, c.column);
        // Entering the value the cell already holds, as in the first case with Out, returns false
        // without a warning and adds no undo step.
        EXPECT_EQ(model->setData(index, c.value), c.accepted) << c.column << " " << c.value.toString().toStdString();
        EXPECT_EQ(model->data(index).toString(), c.display) << c.column << " " << c.value.toString().toStdString();
        EXPECT_EQ(warnings, c.warning.isEmpty() ? QStringList() : QStringList(c.warning));
        // An accepted edit pushes exactly one command and a refused one none, so the count of
        // accepted cases has to match the stack after each case.
        commands += c.accepted;
        EXPECT_EQ(table->undoStack()->count(), commands) << c.column;
    }
    // The refused %IW11.0 and the refused type change left the last good address in place: 4x3000
    // is word 1999, the highest of the area.
    EXPECT_EQ(model->data(model->index(0, 4)).toString(), "%QW11.1999");
    // Only the edit role writes; a write under the display role is turned down even for a valid
    // cell, as is one to an invalid index.
    EXPECT_FALSE(model->setData(model->index(0, 0), "X", Qt::DisplayRole));
    EXPECT_FALSE(model->setData(QModelIndex(), "X"));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(FieldModelTest, TypeAndAreaChangesReallocate)
{
    // Four rows set the scene: Head holds holding word 0, Speed word 5, Flow words 8 and 9, and
    // First input word 0. The gaps are deliberate, so that a packed address differs from the one
    // typed in.
    FieldTable *table = newTable();
    Model *model = table->model();
    FieldVariableRecord head = record("Head", 3, false);
    ASSERT_TRUE(table->applyAddress(head, "%QW11.0", false, -1));
    model->appendVariable(head);
    FieldVariableRecord speed = record("Speed", 3, false);
    ASSERT_TRUE(table->applyAddress(speed, "%QW11.5", false, -1));
    model->appendVariable(speed);
    FieldVariableRecord flow = record("Flow", 10, false);
    ASSERT_TRUE(table->applyAddress(flow, "%QD11.4", false, -1));
    model->appendVariable(flow);
    FieldVariableRecord first = record("First", 3, true);
    ASSERT_TRUE(table->applyAddress(first, "%IW11.0", false, -1));
    model->appendVariable(first);

    // The same type confirmed again packs the variable from the start of its area.
    EXPECT_TRUE(model->setData(model->index(1, 1), 3));
    EXPECT_EQ(table->variableAt(1).address, "%QW11.1");
    // DINT holding where word 0 is taken.
    EXPECT_TRUE(model->setData(model->index(1, 1), 4));
    // A double word has to start at an even word. Words 0 and 1 are out because Head sits on word
    // 0, so words 2 and 3 are taken, which is %QD11.1 or 4x1003.
    EXPECT_EQ(table->variableAt(1).address, "%QD11.1");
    EXPECT_EQ(table->variableAt(1).modbusAddress, "4x1003");
    // REAL from holding to input: the first free double word of the input area.
    EXPECT_TRUE(model->setData(model->index(2, 2), true));
    // The register type decides the area, so Flow leaves its holding words. In the input area
    // First blocks word 0, and the next even start is word 2, giving 3x1003.
    EXPECT_EQ(table->variableAt(2).address, "%ID11.1");
    EXPECT_EQ(table->variableAt(2).modbusAddress, "3x1003");

    // Undo brings back the addresses of before, redo those of after.
    QUndoStack *stack = table->undoStack();
    // Three accepted edits make three steps, although each changed the address along with the type
    // or area; the address belongs to the same step.
    ASSERT_EQ(stack->count(), 3);
    stack->undo();
    EXPECT_EQ(table->variableAt(2).address, "%QD11.4");
    EXPECT_EQ(table->variableAt(2).modbusAddress, "4x1009");
    stack->undo();
    EXPECT_EQ(table->variableAt(1).address, "%QW11.1");
    stack->undo();
    EXPECT_EQ(table->variableAt(1).dataType, 3);
    // The undo restores the place typed in at the start, %QW11.5, not the first free one, which is
    // what packing would have given.
    EXPECT_EQ(table->variableAt(1).address, "%QW11.5");
    stack->redo();
    EXPECT_EQ(table->variableAt(1).address, "%QW11.1");
    stack->redo();
    EXPECT_EQ(table->variableAt(1).address, "%QD11.1");
    stack->redo();
    EXPECT_EQ(table->variableAt(2).address, "%ID11.1");
    EXPECT_EQ(stack->count(), 3);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(FieldModelTest, BoundVariablesAsk)
{
    FieldTable *table = newTable();
    Model *model = table->model();
    // Rows added with insertVariable leave no undo step, which the count of 0 further down relies
    // on. The two rows take %IW11.0 and %IW11.1.
    model->insertVariable();
    model->insertVariable();
    const FieldVariableRecord bound = table->variableAt(0);
    // The stub lists a bound variable as name@address, so a rename or a new address makes the
    // entry stale and the test has to set it again.
    services.bound = QStringList(bound.name + "@" + bound.address);
    const QString modify = "warning: This variable has already bound to Resigter.Are you sure you want to modify it?";
    const QString remove = "warning: This variable has already bound to Resigter.Are you sure delete it?";

    // No: nothing changes, nothing is flagged.
    answer = QMessageBox::No;
    for (int column : {0, 1, 2}) {
        // The value differs from the current one only so that there is something to refuse. The
        // name column needs text, the type and register columns take a number.
        EXPECT_FALSE(model->setData(model->index(0, column), column == 0 ? QVariant("Renamed") : QVariant(10)));
    }
    EXPECT_EQ(questions, QStringList({modify, modify, modify}));
    EXPECT_TRUE(services.flagged.isEmpty());
    EXPECT_EQ(table->variableAt(0).name, bound.name);
    EXPECT_EQ(table->variableAt(0).dataType, 3);
    model->deleteRow(0);
    // Both ways of removing ask here, so with the three cell edits the count reaches five. The
    // description edit after them must not raise it.
    EXPECT_FALSE(model->removeVariable(0, false));
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->undoStack()->count(), 0);
    // Init value, retain and description need no question.
    EXPECT_TRUE(model->setData(model->index(0, 7), "pump"));
    EXPECT_EQ(questions.size(), 5);

    // Yes: the registers are flagged, also when the address is then refused.
    answer = QMessageBox::Yes;
    questions.clear();
    model->setEditAddressEnabled(true);
    // The second row already holds %IW11.1. The question comes before the address check, so after
    // Yes the registers are flagged even though the edit then fails with a warning.
    EXPECT_FALSE(model->setData(model->index(0, 4), "%IW11.1"));
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(services.flagged, QStringList(bound.name + "@" + bound.address));
    EXPECT_TRUE(model->setData(model->index(0, 0), "Renamed"));
    EXPECT_EQ(questions, QStringList({modify, modify}));

    // Deleting after Yes flags and can be undone; the question is asked once, not on undo or redo.
    services.bound = QStringList("Renamed@" + bound.address);
    services.flagged.clear();
    questions.clear();
    model->deleteRow(0);
    EXPECT_EQ(questions, QStringList(remove));
    EXPECT_EQ(services.flagged, QStringList("Renamed@" + bound.address));
    ASSERT_EQ(table->rowCount(), 1);
    // The undo puts the row back at its old position with the renamed name and its old address.
    table->undoStack()->undo();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->variableAt(0).name, "Renamed");
    EXPECT_EQ(table->variableAt(0).address, bound.address);
    table->undoStack()->redo();
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(questions.size(), 1);
    // The table has one row left, so row 5 does not exist and the call ends without a question.
    model->deleteRow(5);
    EXPECT_EQ(questions.size(), 1);
}

TEST_F(FieldModelTest, UndoOfCellEditsChecksAsAUserEdit)
{
    FieldTable *table = newTable();
    Model *model = table->model();
    // Not recorded, so the name edit is the first step on the stack and the init value the second;
    // the two undo calls below end exactly at the default name.
    model->insertVariable();
    QUndoStack *stack = table->undoStack();
    ASSERT_TRUE(model->setData(model->index(0, 0), "Pump"));
    ASSERT_TRUE(model->setData(model->index(0, 3), "12"));
    stack->undo();
    EXPECT_EQ(table->variableAt(0).defaultValue, "");
    stack->undo();
    EXPECT_EQ(table->variableAt(0).name, "NONAME");
    stack->redo();
    EXPECT_EQ(table->variableAt(0).name, "Pump");
    // While a command runs, the model marks itself so that the setting of the cell is not recorded
    // as a new edit. The mark has to be gone after undo and redo.
    EXPECT_FALSE(model->applyingCommand());

    // The old name became a global meanwhile: the undo step changes nothing and warns.
    services.globals = QStringList("NONAME");
    // The stack stands after the rename, so this undo would write NONAME back. It goes through the
    // same name check as typing does, and the global of that name makes it fail.
    stack->undo();
    EXPECT_EQ(table->variableAt(0).name, "Pump");
    EXPECT_EQ(warnings, QStringList("warning!: Redefinition of \"NONAME\"!"));
    // The refused undo leaves no flag behind: the next edit is recorded.
    EXPECT_FALSE(model->applyingCommand());
    EXPECT_TRUE(model->setData(model->index(0, 7), "x"));
    // A push drops the undone commands above the index, so the new edit is the last one on the
    // stack and nothing is left to redo.
    ASSERT_EQ(stack->index(), stack->count());
    // QUndoStack hands out the base class only; the cast holds as long as a cell edit pushes a
    // FieldUndoCommand.
    EXPECT_EQ(static_cast<const FieldUndoCommand *>(stack->command(stack->count() - 1))->commandType(), 1);
    stack->undo();
    EXPECT_EQ(table->variableAt(0).description, "");
}

TEST_F(FieldModelTest, UndoOfAnAddressEditNeitherAsksNorWarns)
{
    FieldTable *table = newTable();
    Model *model = table->model();
    model->setEditAddressEnabled(true);
    model->insertVariable();
    ASSERT_EQ(table->variableAt(0).address, "%IW11.0");
    // Word 9 of the input area: 1010 less 1001 is 9, so the IEC form becomes %IW11.9.
    ASSERT_TRUE(model->setData(model->index(0, 5), "3x1010"));
    EXPECT_EQ(table->variableAt(0).address, "%IW11.9");
    // Another table takes the old place; a register gets bound to the variable.
    FieldTable *other = newTable();
    // The first table has moved away from word 0, so the new row of the other table gets it. That
    // is what keeps the undo below from returning there.
    other->model()->insertVariable();
    ASSERT_EQ(other->variableAt(0).address, "%IW11.0");
    services.bound = QStringList(table->variableAt(0).name + "@%IW11.9");

    table->undoStack()->undo();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(warnings.isEmpty());
    // The undo moves a bound variable, so its registers are flagged with the address it had before
    // the move, but nobody is asked.
    EXPECT_EQ(services.flagged, QStringList(table->variableAt(0).name + "@%IW11.9"));
    // The old address %IW11.0 now belongs to the other table. Rather than refuse or create a
    // duplicate, the undo takes the first free word, which is word 1 and reads 3x1002.
    EXPECT_EQ(table->variableAt(0).address, "%IW11.1");
    EXPECT_EQ(table->variableAt(0).modbusAddress, "3x1002");
    table->undoStack()->redo();
    // Word 9 was left free in between, so the redo gets the typed address back exactly.
    EXPECT_EQ(table->variableAt(0).modbusAddress, "3x1010");
}

TEST_F(FieldModelTest, RowChangesReachTheViews)
{
    FieldTable *table = newTable();
    Model *model = table->model();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    // The return value is the number of rows after the insertion, not the index of the new row.
    EXPECT_EQ(model->insertVariableWithUndo(), 1);
    EXPECT_EQ(model->insertVariableWithUndo(), 2);
    EXPECT_EQ(model->appendFromLine("Tank,10,0,1.5,1,level\n"), 3);
    // An empty line adds no row and emits nothing, which is why the count below is four: two new
    // variables, the Tank line and the Head line.
    model->insertLineAt("", 0);
    model->insertLineAt("Head,3,1,,0,\n", 0);
    EXPECT_EQ(table->variableAt(0).name, "Head");
    EXPECT_EQ(inserted.size(), 4);
    ASSERT_TRUE(model->removeVariable(0, true));
    EXPECT_EQ(removed.size(), 1);
    model->deleteRow(0);
    EXPECT_EQ(removed.size(), 2);
    // Takes back the deletion by deleteRow; the row coming back is announced as an insertion, the
    // fifth.
    table->undoStack()->undo();
    EXPECT_EQ(inserted.size(), 5);

    changed.clear();
    // The addresses have to be read before the recalculation, since the command needs both states
    // and the old one is gone afterwards.
    const QMap<int, QString> before = model->addressesOfRows({0, 1, 2});
    model->recalcAddresses({});
    model->pushRecalcCommand(before, model->addressesOfRows({0, 1, 2}));
    ASSERT_FALSE(changed.isEmpty());
    // The last signal must span all three rows but only columns 4 and 5, the two address forms, so
    // that views repaint both and nothing else.
    const QModelIndex topLeft = changed.last().at(0).toModelIndex(), bottomRight = changed.last().at(1).toModelIndex();
    EXPECT_EQ(topLeft, model->index(0, 4));
    EXPECT_EQ(bottomRight, model->index(2, 5));

    // A CSV import announces its rows at once.
    inserted.clear();
    int added = 0;
    // The first line is skipped as the header, whatever it holds. The two rows follow the three
    // present ones and so become rows 3 and 4.
    ASSERT_EQ(table->importCsvText("Name\nA,INT,Input,,%IW11.40,3x1041,No,\nB,INT,Input,,%IW11.41,3x1042,No,\n", &added),
              FieldTable::CsvImported);
    ASSERT_EQ(inserted.size(), 1);
    // The arguments of rowsInserted are the parent, the first row and the last row; one signal
    // with 3 and 4 covers the whole import.
    EXPECT_EQ(inserted.first().at(1).toInt(), 3);
    EXPECT_EQ(inserted.first().at(2).toInt(), 4);

    // A macro groups removals into one step.
    const int steps = table->undoStack()->count();
    model->beginMacro("removeFieldVar");
    // The higher row goes first, because removing row 3 would shift row 4 down and the second call
    // would miss it.
    model->deleteRow(4);
    model->deleteRow(3);
    model->endMacro();
    EXPECT_EQ(table->rowCount(), 3);
    // Both deletions count as one step, so a single undo brings the table from three rows back to
    // five.
    EXPECT_EQ(table->undoStack()->count(), steps + 1);
    table->undoStack()->undo();
    EXPECT_EQ(table->rowCount(), 5);
}

TEST_F(FieldModelTest, CopyPasteAndDrag)
{
    FieldTable *table = newTable();
    Model *model = table->model();
    // The fields of a line are name, type number, input flag, init value, retain flag and
    // description: here a REAL holding variable that is retained.
    ASSERT_EQ(model->appendFromLine(QString::fromUtf8("Füller,10,0,2.5,1,Behälter oben\n")), 1);
    EXPECT_EQ(table->variableAt(0).name, "NONAME"); // not an identifier
    ASSERT_TRUE(model->setData(model->index(0, 0), "Level"));

    model->copyRow(0);
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    // The row travels under the table's own format and as plain text, with the same content, so it
    // can also be pasted into an editor.
    ASSERT_TRUE(clip->hasFormat("FieldVarTable"));
    const QString line = QString::fromUtf8("Level,10,0,2.5,1,Behälter oben\n");
    EXPECT_EQ(clip->data("FieldVarTable"), line.toUtf8());
    EXPECT_EQ(clip->text(), line);

    // Pasted into another table: a fresh unique name, its own address, the description in full.
    services.globals = QStringList("Level");
    FieldTable *other = newTable();
    other->model()->pasteFromClipboard();
    ASSERT_EQ(other->rowCount(), 1);
    EXPECT_EQ(other->variableAt(0).name, "Level1");
    EXPECT_EQ(other->variableAt(0).description, QString::fromUtf8("Behälter oben"));
    // The first table still holds words 0 and 1 of the holding area with Level, so the pasted REAL
    // gets the next double word instead of the copied row's address.
    EXPECT_EQ(other->variableAt(0).address, "%QD11.1");
    other->undoStack()->undo();
    EXPECT_EQ(other->rowCount(), 0);
    other->undoStack()->redo();
    EXPECT_EQ(other->rowCount(), 1);

    // A damaged paste: bad name and type mended; an empty payload does nothing.
    auto *damaged = new QMimeData;
    damaged->setData("FieldVarTable", "1x,99,1\n");
    // The clipboard takes ownership of the data object, so it must be allocated with new and not
    // deleted here.
    QApplication::clipboard()->setMimeData(damaged);
    other->model()->pasteFromClipboard();
    ASSERT_EQ(other->rowCount(), 2);
    // A name starting with a digit becomes the default name and the unknown type 99 becomes INT;
    // the line is mended and not dropped, though its last fields are absent.
    EXPECT_EQ(other->variableAt(1).name, "NONAME");
    EXPECT_EQ(other->variableAt(1).dataType, 3);
    QApplication::clipboard()->setMimeData(new QMimeData);
    other->model()->pasteFromClipboard();
    EXPECT_EQ(other->rowCount(), 2);

    // Dragging: one cell gives name and address; two cells no drag.
    std::unique_ptr<QMimeData> drag(model->mimeData({model->index(0, 3)}));
    ASSERT_TRUE(drag);
    QString name, address;
    ASSERT_TRUE(Model::dragVariable(drag.get(), &name, &address));
    EXPECT_EQ(name, "Level");
    EXPECT_EQ(address, table->variableAt(0).address);
    EXPECT_EQ(model->mimeData({model->index(0, 0), model->index(0, 1)}), nullptr);
    EXPECT_EQ(model->mimeData({}), nullptr);
    EXPECT_EQ(model->mimeTypes(), QStringList("FieldVariableDrag"));
    QMimeData junk;
    junk.setData("FieldVariableDrag", "\x00\x00\x00\x04" "ab");
    EXPECT_FALSE(Model::dragVariable(&junk, &name, &address));
    EXPECT_FALSE(Model::dragVariable(nullptr, &name, &address));
}

TEST_F(FieldModelTest, RemoveAskingWithoutAModel)
{
    // Built directly and without asking for its model, so removal, question and flagging have to
    // work on the table alone.
    FieldTable table(&services);
    table.appendVariable(record("A", 3, true));
    // recordAt gives access to the stored record, so the address is written straight into the row
    // and matches the bound entry set next.
    ASSERT_TRUE(table.allocateAddress(*table.recordAt(0), {}, 0));
    services.bound = QStringList("A@%IW11.0");
    answer = QMessageBox::No;
    EXPECT_FALSE(table.removeVariableAsking(0));
    EXPECT_EQ(table.rowCount(), 1);
    answer = QMessageBox::Yes;
    EXPECT_TRUE(table.removeVariableAsking(0));
    EXPECT_EQ(table.rowCount(), 0);
    // One entry only: the removal answered with No flagged nothing.
    EXPECT_EQ(services.flagged, QStringList("A@%IW11.0"));
    EXPECT_FALSE(table.setCellData(0, 0, "B"));
}

TEST(FieldRootTableModel, ListsEveryVariableReadOnly)
{
    FieldRootTableModel model;
    // Watches the model from here on and aborts the run as soon as the model breaks the item model
    // contract, for example with a wrong reset.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    FieldVariableRecord a;
    a.name = "A";
    a.address = "%IW11.0";
    a.modbusAddress = "3x1001";
    FieldVariableRecord b;
    b.name = "B";
    b.dataType = 1;
    b.isInput = false;
    b.retain = true;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setVariables({a, b});
    // The list is replaced as a whole under a single reset, so views must not expect row signals
    // from this model.
    EXPECT_EQ(reset.size(), 1);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.data(model.index(0, 4)).toString(), "%IW11.0");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "BOOL");
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "Holding");
    EXPECT_EQ(model.data(model.index(1, 6)), QVariant(true));
    // No edit data, no editable flag and a refusing setData together keep the list read-only.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::EditRole).isValid());
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), "Modbus Address");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), "X"));
    EXPECT_FALSE(model.index(2, 0).isValid());
}

// A new name is free among the rows as renames in the cells, their undos and removals leave them.
TEST_F(FieldModelTest, NewNamesFollowRenamesUndosAndRemovals)
{
    FieldTable *table = newTable();
    Model *model = table->model();
    for (int i = 0; i < 3; ++i)
        table->insertNewVariable();
    // The steps build on each other. The rows start as NONAME, NONAME1 and NONAME2, so NONAME3 is
    // next; renaming row 1 frees NONAME1, undoing that takes it again, and removing row 0 frees
    // the plain name.
    const struct
    {
        const char *change;
        std::function<void()> apply;
        const char *expected;
    } steps[] = {
        {"added", [] {}, "NONAME3"},
        {"renamed in its cell", [&] { ASSERT_TRUE(model->setData(model->index(1, 0), "Pump")); }, "NONAME1"},
        {"rename undone", [&] { table->undoStack()->undo(); }, "NONAME3"},
        {"first removed", [&] { table->removeVariable(0); }, "NONAME"},
    };
    for (const auto &step : steps) {
        // An ASSERT inside a step leaves only that lambda, not the test, so the check after a
        // failed step still runs.
        step.apply();
        EXPECT_EQ(table->uniqueVariableName(QString()).toStdString(), step.expected) << step.change;
    }
}

namespace {
// The first free place of a new variable found by visiting every record, as the table did
// before it counted its places: the Modbus address, empty when the area is full.
QString firstFreeByVisit(const QList<FieldVariableRecord> &records, int type, bool input)
{
    const bool bit = type == VAR_TYPE_BOOL;
    const QString prefix = bit ? (input ? "1x" : "0x") : (input ? "3x" : "4x");
    // Words per variable, from its size in bytes: 8 bytes make 4 words. The lower bound of 1 also
    // keeps the search loop below moving for a type without a size.
    const int width = bit ? 1 : qMax(1, varTypeByteSizes.value(type) / 2);
    // The bounds of the areas: 4000 bits, 1001 to 5000, or 2000 words, 1001 to 3000.
    QVector<bool> used(bit ? 4000 : 2000, false);
    for (const FieldVariableRecord &r : records) {
        // Records of the other areas do not compete for the place. Case is ignored because an
        // address such as 4X1005 is valid too.
        if (!r.modbusAddress.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // Turns the number into a place counted from 0, so 3x1005 is 4. Text without a number
        // gives -1001, which the loop below skips.
        const int n = r.modbusAddress.mid(2).toInt() - 1001;
        // In a bit area a record covers one place; in a word area it covers its size in words, and
        // a BOOL there covers none.
        const int words = r.dataType == VAR_TYPE_BOOL ? (bit ? 1 : 0) : (bit ? 1 : varTypeByteSizes.value(r.dataType) / 2);
        for (int w = n; w >= 0 && w < n + words && w < used.size(); ++w)
            used[w] = true;
    }
    // Steps by the width, so only aligned places are tried: with word 0 used, a DINT tries word 0,
    // then word 2, and gets 1003.
    for (int w = 0; w + width <= used.size(); w += width)
        if (std::none_of(used.begin() + w, used.begin() + w + width, [](bool u) { return u; }))
            return prefix + QString::number(1001 + w);
    return QString();
}
} // namespace

TEST_F(FieldModelTest, NewAddressesFollowEveryChangeOfTheRows)
{
    FieldTable *table = newTable();
    FieldTable *other = newTable();
    Model *model = table->model();
    const int types[] = {VAR_TYPE_BOOL, VAR_TYPE_INT, VAR_TYPE_DINT, VAR_TYPE_LREAL};
    // The record has to be appended before the next one is allocated, since an allocation alone
    // reserves nothing and the next call would return the same place.
    auto addTyped = [&](int type, bool input) {
        FieldVariableRecord r = record(table->uniqueVariableName("V"), type, input);
        ASSERT_TRUE(table->allocateAddress(r, {}, 0));
        model->appendVariable(r);
    };
    // The steps run in order on the same two tables, and row numbers and undo calls depend on the
    // ones before: undoing the retype takes two undo calls, for the area and for the type. The
    // direct write through recordAt bypasses the model and undo stack, and the next allocation
    // still has to see it.
    const struct
    {
        const char *change;
        std::function<void()> apply;
    } steps[] = {
        {"rows added", [&] { for (int i = 0; i < 6; ++i) table->insertVariableWithUndo(); }},
        {"typed rows added", [&] { for (int t : types) { addTyped(t, true); addTyped(t, false); } }},
        {"a middle row removed", [&] { table->deleteRowWithUndo(2); }},
        {"removal undone", [&] { table->undoStack()->undo(); }},
        {"first removed", [&] { table->removeVariable(0); }},
        {"INT made DINT", [&] { ASSERT_TRUE(model->setData(model->index(1, 1), VAR_TYPE_DINT)); }},
        {"made holding", [&] { ASSERT_TRUE(model->setData(model->index(1, 2), false)); }},
        {"retype undone", [&] { table->undoStack()->undo(); table->undoStack()->undo(); }},
        {"retype redone", [&] { table->undoStack()->redo(); }},
        {"address typed", [&] { ASSERT_TRUE(model->setData(model->index(3, 4), "%IW11.40")); }},
        {"address edit undone", [&] { table->undoStack()->undo(); }},
        {"row written in place", [&] { table->recordAt(2)->modbusAddress = "3x1003"; }},
        {"row added after it", [&] { table->insertNewVariable(); }},
        {"recalculated", [&] { table->recalcAddressesWithUndo({}); }},
        {"recalculation undone", [&] { table->undoStack()->undo(); }},
        {"pasted line", [&] { ASSERT_GE(table->pasteLineWithUndo("P,10,0,,0,pasted"), 0); }},
        {"other table holds places", [&] { other->insertNewVariable(); other->insertNewVariable(); }},
        {"read again", [&] {
             QDomDocument doc;
             QDomElement e = doc.createElement("fieldTable");
             table->writeXml(e);
             // The rows are saved first and then removed, so the places must be released row by
             // row and taken again by the reading.
             while (table->rowCount())
                 table->removeAt(0);
             table->readXml(e);
         }},
        {"csv imported", [&] {
             ASSERT_EQ(table->importCsvText("h\nC1,INT,Input,,%IW11.90,3x1091,No,\n"), FieldTable::CsvImported);
         }},
        {"all removed but one", [&] { while (table->rowCount() > 1) table->removeAt(table->rowCount() - 1); }},
    };
    for (const auto &step : steps) {
        step.apply();
        // Both tables count, as places are handed out across all of them; leaving out the other
        // table would make the reference return places already taken.
        QList<FieldVariableRecord> all = table->variables() + other->variables();
        for (int type : types)
            for (bool input : {true, false}) {
                // The probe is never appended, so the eight combinations of type and area do not
                // influence each other.
                FieldVariableRecord probe = record("Probe", type, input);
                const bool placed = table->allocateAddress(probe, {}, 0);
                // A full area shows as an empty string on both sides: the reference returns none,
                // and a failed allocation is mapped to one.
                EXPECT_EQ(placed ? probe.modbusAddress.toStdString() : std::string(),
                          firstFreeByVisit(all, type, input).toStdString())
                    << step.change << ", type " << type << (input ? " input" : " holding");
            }
    }
}
