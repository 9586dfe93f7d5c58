/*
 * Drives the undo commands of FieldTable against a stub of the configuration services and compares
 * rows, addresses and stack counts after each step. The tables ask the stub which variables the
 * other tables hold and which name@address keys registers are bound to, and the stub logs the keys
 * that the tables report as changed. Setup goes through calls that push no command, such as
 * appendVariable and applyAddress, so the undo stack holds just the operation under test.
 */
#include "modbus/FieldTable.h"
#include "modbus/FieldUndo.h"
#include "modbus/ModbusConfigServices.h"

#include <gtest/gtest.h>

namespace {
// A configuration of several field tables; registers are bound to the listed name@address keys.
struct Tables : ModbusConfigServices
{
    // The pointers are borrowed. A table needs the services in its constructor, so each test
    // builds the tables first and fills this list afterwards, before any address is given out.
    QList<FieldTable *> tables;
    QStringList bound, flagged, globals;
    // The asking table passes itself as the exception, so its own rows do not come back as rows of
    // another table.
    QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *except) const override
    {
        QList<FieldVariableRecord> all;
        for (const FieldTable *t : tables)
            if (t != except)
                all << t->variables();
        return all;
    }
    // The match is exact on both parts: a variable that keeps its name but moves to another
    // address no longer counts as bound.
    bool isVariableBound(const QString &name, const QString &address) const override
    {
        return bound.contains(name + '@' + address);
    }
    // Only logs the call and leaves the bound list as it is, so a test can tell exactly which keys
    // were reported.
    void renameBoundVariable(const QString &name, const QString &address) override { flagged << name + '@' + address; }
    QStringList globalVariableNames() const override { return globals; }
    QStringList blockNames() const override { return {}; }
};

// Address, default value, retain and description keep the defaults of the record; a test sets the
// ones it needs. Type 3 is INT, 4 is DINT and 10 is REAL.
FieldVariableRecord record(const QString &name, int type, bool input)
{
    FieldVariableRecord r;
    r.name = name;
    r.dataType = type;
    r.isInput = input;
    return r;
}

// Compares the address fields too, so a record restored with the right text but at another place
// counts as different.
bool same(const FieldVariableRecord &a, const FieldVariableRecord &b)
{
    return a.name == b.name && a.dataType == b.dataType && a.isInput == b.isInput && a.defaultValue == b.defaultValue
           && a.address == b.address && a.modbusAddress == b.modbusAddress && a.retain == b.retain
           && a.description == b.description;
}
} // namespace

// The whole record comes back (commas in the text do not cut it) at its addresses.
TEST(FieldUndo, UndoOfADeletionRestoresTheWholeRecordAtItsAddresses)
{
    Tables services;
    FieldTable table(&services);
    services.tables = {&table};
    FieldVariableRecord level = record("Level", 10, false);
    // The record is not in the table yet, hence row -1; a record already in place is passed with
    // its own row. For a 32-bit value at %QD11.3 the Modbus address is 1001 + 2 * 3 = 1007, so
    // 4x1007.
    ASSERT_TRUE(table.applyAddress(level, "%QD11.3", false, -1));
    level.defaultValue = "1.5";
    level.retain = true;
    level.description = "tank, north side, top";
    table.appendVariable(record("Head", 3, true));
    ASSERT_TRUE(table.allocateAddress(*table.recordAt(0), {}, 0));
    table.appendVariable(level);
    services.bound = QStringList("Level@%QD11.3");

    table.deleteRowWithUndo(1);
    ASSERT_EQ(table.rowCount(), 1);
    // One command although two rows were appended before: appendVariable leaves the stack alone.
    EXPECT_EQ(table.undoStack()->count(), 1);
    // No question: the registers are flagged as the answer Yes does.
    EXPECT_EQ(services.flagged, QStringList("Level@%QD11.3"));
    table.undoStack()->undo();
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_TRUE(same(table.variableAt(1), level)) << table.variableAt(1).description.toStdString();
    EXPECT_EQ(table.variableAt(1).modbusAddress, "4x1007");
    table.undoStack()->redo();
    EXPECT_EQ(table.rowCount(), 1);

    // Its place taken meanwhile, the variable gets the first free one.
    FieldVariableRecord taker = record("Taker", 4, false);
    // Taker occupies %QD11.3 while Level is deleted. The undo puts Level back at row 1, ahead of
    // Taker, and since the old address is in use it falls to %QD11.0; the other fields stay as
    // they were.
    ASSERT_TRUE(table.applyAddress(taker, "%QD11.3", false, -1));
    table.appendVariable(taker);
    table.undoStack()->undo();
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.variableAt(1).name, "Level");
    EXPECT_EQ(table.variableAt(1).address, "%QD11.0");
    EXPECT_EQ(table.variableAt(1).description, level.description);
}

// Each table has its own stack, so the halves of a move can be undone in either order, and for a
// while both tables or neither may hold the variable.
TEST(FieldUndo, AMoveLeavesOneCommandOnEachTableAndEachUndoesAlone)
{
    Tables services;
    FieldTable source(&services), target(&services);
    services.tables = {&source, &target};
    FieldVariableRecord temp = record("Temp", 3, true);
    ASSERT_TRUE(source.applyAddress(temp, "%IW11.4", false, -1));
    temp.description = "a,b";
    source.appendVariable(temp);
    services.bound = QStringList("Temp@%IW11.4");

    // ConfigFieldTables::moveVariables, step by step.
    target.appendVariable(source.variableAt(0));
    target.dropVariables();
    // Called while row 0 still exists, and after the target has its copy, so at no point of the
    // move is the variable missing from both tables.
    source.dragVariables(0);
    source.removeVariable(0);
    EXPECT_EQ(source.rowCount(), 0);
    ASSERT_EQ(target.rowCount(), 1);
    EXPECT_EQ(source.undoStack()->count(), 1);
    EXPECT_EQ(target.undoStack()->count(), 1);
    // The variable still stands in the target: its registers keep their binding.
    EXPECT_TRUE(services.flagged.isEmpty());

    target.undoStack()->undo();
    EXPECT_EQ(target.rowCount(), 0);
    // The source is empty by now, so this undo removes the last copy and the binding is reported.
    EXPECT_EQ(services.flagged, QStringList("Temp@%IW11.4"));
    source.undoStack()->undo();
    ASSERT_EQ(source.rowCount(), 1);
    EXPECT_TRUE(same(source.variableAt(0), temp));
    target.undoStack()->redo();
    ASSERT_EQ(target.rowCount(), 1);
    // The source holds %IW11.4 again, so the target's copy is placed afresh.
    EXPECT_EQ(target.variableAt(0).address, "%IW11.0");
    source.undoStack()->redo();
    EXPECT_EQ(source.rowCount(), 0);
}

TEST(FieldUndo, InsertPasteAndRecalcAreUndone)
{
    Tables services;
    FieldTable table(&services);
    services.tables = {&table};
    EXPECT_EQ(table.insertVariableWithUndo(), 1);
    EXPECT_EQ(table.pasteLineWithUndo("Speed,4,0,5,1,fast, faster\n"), 1);
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.variableAt(1).name, "Speed");
    EXPECT_EQ(table.variableAt(1).address, "%QD11.0");
    EXPECT_EQ(table.undoStack()->count(), 2);

    // Recalc of every row: the holding DINT placed by hand at %QD11.5 moves to %QD11.0 and back.
    ASSERT_TRUE(table.applyAddress(*table.recordAt(1), "%QD11.5", false, 1));
    // The stack now holds insert, paste and recalc. The applyAddress call above added no command:
    // after the redo below, two undos are enough to take back the recalc and the paste, leaving
    // one row.
    table.recalcAddressesWithUndo({});
    EXPECT_EQ(table.variableAt(1).address, "%QD11.0");
    table.undoStack()->undo();
    EXPECT_EQ(table.variableAt(1).address, "%QD11.5");
    EXPECT_EQ(table.variableAt(1).modbusAddress, "4x1011");
    table.undoStack()->redo();
    EXPECT_EQ(table.variableAt(1).address, "%QD11.0");

    table.undoStack()->undo();
    table.undoStack()->undo();
    EXPECT_EQ(table.rowCount(), 1);
    table.undoStack()->undo();
    EXPECT_EQ(table.rowCount(), 0);
    table.undoStack()->redo();
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.variableAt(0).address, "%IW11.0");
}

// An insertion refused for want of a free place leaves nothing for its undo to remove.
TEST(FieldUndo, ARefusedInsertionUndoesNothing)
{
    Tables services;
    FieldTable table(&services);
    services.tables = {&table};
    // Fills %IW11.0 to %IW11.1999, that is 3x1001 to 3x3000, so an inserted input variable finds
    // no free place.
    for (int w = 0; w < 2000; ++w) {
        FieldVariableRecord r = record(QString("V%1").arg(w), 3, true);
        r.address = QString("%IW11.%1").arg(w);
        r.modbusAddress = QString("3x%1").arg(1001 + w);
        table.appendVariable(r);
    }
    // The result equals the row count: 1 for the insertion into an empty table in the test above,
    // 2000 here, where no row was added. The undo must then not take the last existing row for the
    // inserted one.
    EXPECT_EQ(table.insertVariableWithUndo(), 2000);
    table.undoStack()->undo();
    EXPECT_EQ(table.rowCount(), 2000);
}
