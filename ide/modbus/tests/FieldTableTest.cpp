/*
 * Checks the field table on its own, without views or undo: placing variables in the four Modbus
 * areas, typed addresses, text lines, XML, CSV and the fitting of addresses before a save. A small
 * stub answers the table's questions about the rest of the configuration, namely the addresses of
 * other tables and the names already in use. The table asks it at the time of each call, so a test
 * may change the stub after building the table. In both address forms places count from 0, with
 * Modbus number 1001 as place 0.
 */
#include "modbus/FieldTable.h"
#include "modbus/ModbusConfigServices.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A configuration with further field tables and global names, no devices.
struct Services : ModbusConfigServices
{
    // Records here occupy their places as if they stood in another table; the Modbus address is
    // enough for that.
    QList<FieldVariableRecord> others;
    QStringList globals;
    QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *) const override { return others; }
    bool isVariableBound(const QString &, const QString &) const override { return false; }
    void renameBoundVariable(const QString &, const QString &) override { }
    QStringList globalVariableNames() const override { return globals; }
    // Block names are refused as variable names, which the CSV cases use with TON.
    QStringList blockNames() const override { return {"TON"}; }
};

FieldVariableRecord var(int type, bool input)
{
    FieldVariableRecord r;
    r.dataType = type;
    r.isInput = input;
    return r;
}
} // namespace

TEST(FieldTable, AllocationPacksEachArea)
{
    // Declared before the table, so it is destroyed after it; the table keeps using the stub
    // through the pointer.
    Services services;
    FieldTable table(&services);
    EXPECT_EQ(table.insertNewVariable(), 1);
    EXPECT_EQ(table.variableAt(0).address, "%IW11.0");
    EXPECT_EQ(table.variableAt(0).modbusAddress, "3x1001");
    EXPECT_EQ(table.variableAt(0).name, "NONAME");
    struct Case {
        int type;
        bool input;
        QString address;
        QString modbus;
    };
    // Each record is appended after its check and blocks its place for the next. The INT above
    // sits on input word 0, so the four-word type 11 starts at word 4, giving 3x1005, and the DINT
    // then fills the gap at words 2 and 3, giving 3x1003. Bits and holding words are counted
    // separately and start at 0 again.
    const Case cases[] = {{11, true, "%IL11.1", "3x1005"}, {4, true, "%ID11.1", "3x1003"},
                          {1, false, "%QX10.0", "0x1001"}, {18, false, "%QW11.0", "4x1001"},
                          {4, false, "%QD11.1", "4x1003"}, {1, false, "%QX10.1", "0x1002"}};
    for (const Case &c : cases) {
        FieldVariableRecord r = var(c.type, c.input);
        ASSERT_TRUE(table.allocateAddress(r, {}, 0));
        EXPECT_EQ(r.address, c.address);
        EXPECT_EQ(r.modbusAddress, c.modbus);
        table.appendVariable(r);
    }
    // Another table's words count too.
    services.others = {var(3, false)};
    services.others[0].modbusAddress = "4x1002";
    FieldVariableRecord w = var(3, false);
    ASSERT_TRUE(table.allocateAddress(w, {}, 0));
    // Word 0 is held by type 18, word 1 by the other table and words 2 and 3 by the DINT, so word
    // 4 is the first free one.
    EXPECT_EQ(w.modbusAddress, "4x1005");
    FieldVariableRecord none = var(16, true);
    // Type 16 has no register form, so there is no place to give and the call reports failure.
    EXPECT_FALSE(table.allocateAddress(none, {}, 0));
}

TEST(FieldTable, BitAllocationIsBoundedLikeEntry)
{
    Services services;
    // Fills the whole input bit area, 1x1001 to 1x5000, the same upper bound that applies to typed
    // addresses.
    for (int b = 0; b < 4000; ++b) {
        FieldVariableRecord r = var(1, true);
        r.modbusAddress = "1x" + QString::number(1001 + b);
        services.others << r;
    }
    FieldTable table(&services);
    FieldVariableRecord r = var(1, true);
    r.address = "%IX10.7";
    EXPECT_FALSE(table.allocateAddress(r, {}, 0));
    // A failed allocation leaves the record's earlier address untouched.
    EXPECT_EQ(r.address, "%IX10.7");
    const int rows = table.insertNewVariable();
    EXPECT_EQ(rows, 1); // INT still has room
}

TEST(FieldTable, ManualEntry)
{
    Services services;
    FieldTable table(&services);
    struct Case {
        int type;
        bool input;
        QString text;
        bool modbus;
        bool ok;
        QString other;
    };
    // Nothing is appended, so the cases are independent and fail for their form alone. 4x1002 is
    // word 1, where a DINT cannot start; 4x3000 and 0x5000 are the last places of their areas;
    // %QW11.0 belongs to the holding area and not to an input; type 2 has no register form. The
    // prefix may be in capitals.
    const Case cases[] = {
        {3, false, "%QW11.5", false, true, "4x1006"}, {4, false, "4x1002", true, false, ""},
        {18, false, "4x3000", true, true, "%QW11.1999"}, {18, false, "4x3001", true, false, ""},
        {1, false, "0x1000", true, false, ""}, {1, false, "0x5000", true, true, "%QX10.3999"},
        {1, false, "%QX10.4000", false, false, ""}, {3, true, "%QW11.0", false, false, ""},
        {2, true, "%IW11.0", false, false, ""}, {10, true, "3X1003", true, true, "%ID11.1"},
    };
    for (const Case &c : cases) {
        FieldVariableRecord r = var(c.type, c.input);
        EXPECT_EQ(table.applyAddress(r, c.text, c.modbus, -1), c.ok) << c.text.toStdString();
        if (c.ok) {
            // Whichever form was typed, the other one is derived from it: %QW11.5 gives 4x1006,
            // and 3X1003 is word 2, hence double word 1.
            EXPECT_EQ(c.modbus ? r.address : r.modbusAddress, c.other) << c.text.toStdString();
        }
    }
}

TEST(FieldTable, LinesNamesAndXml)
{
    Services services;
    services.globals = QStringList({"Pump3", "Pump1", "NONAME"});
    FieldTable table(&services);
    // Pump3 is taken, so the result is the lowest free number on the stem Pump: Pump1 is taken as
    // well, which leaves Pump2.
    EXPECT_EQ(table.uniqueVariableName("Pump3"), "Pump2");
    // A blank name falls back to the default NONAME, which is a global here and gets a number.
    EXPECT_EQ(table.uniqueVariableName(" "), "NONAME1");
    // With -1 the line goes to the end, and the row index is returned. The seventh field is
    // dropped and does not come back in rowText.
    EXPECT_EQ(table.insertFromLine("Speed,4,0,1.5,1,fast motor,cut\n", -1), 0);
    FieldVariableRecord r = table.variableAt(0);
    EXPECT_EQ(r.name, "Speed");
    EXPECT_EQ(r.dataType, 4);
    EXPECT_FALSE(r.isInput);
    EXPECT_TRUE(r.retain);
    EXPECT_EQ(r.description, "fast motor");
    EXPECT_EQ(r.address, "%QD11.0");
    EXPECT_EQ(table.rowText(0), "Speed,4,0,1.5,1,fast motor\n");
    // Pasted lines with a bad name or type are mended.
    EXPECT_EQ(table.insertFromLine("1bad,99,1,,0,", 0), 0);
    EXPECT_EQ(table.variableAt(0).name, "NONAME1");
    EXPECT_EQ(table.variableAt(0).dataType, 3);

    table.setName("Field2");
    QDomDocument doc;
    QDomElement e = doc.createElement("fieldIoMapping");
    doc.appendChild(e);
    table.writeXml(e);
    FieldTable back(&services);
    back.readXml(e);
    ASSERT_EQ(back.rowCount(), 2);
    EXPECT_EQ(back.variableAt(1).modbusAddress, "4x1001");
    EXPECT_EQ(e.attribute("name"), "Field2");
}

TEST(FieldTable, CsvImportIsAllOrNothing)
{
    Services services;
    services.globals = QStringList("Used");
    FieldTable table(&services);
    const QString header = "Name,Data Type,Register Type,Init Value,Address,Modbus Address,Retain,Description\n";
    int added = 0;
    // The quoted description holds a comma and must arrive as one field. The second row needs an
    // even word: %QD11.1 covers words 2 and 3, so 4x1003 fits it.
    EXPECT_EQ(table.importCsvText(header + "A,INT,Input,,%IW11.0,3x1001,No,\"x, y\"\nB,REAL,Holding,,%QD11.1,4x1003,Yes,\n",
                                  &added),
              FieldTable::CsvImported);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(table.variableAt(0).description, "x, y");
    EXPECT_EQ(table.csvText(";").split('\n').value(1), "A;INT;Input;;%IW11.0;3x1001;No;x, y");
    // The first four fail on their fields: a register type in capitals, a global name, a block
    // name and a name already in the table. The next two fail on an address held by the table or
    // used twice within the file, and a file with no usable row also counts as a bad address.
    const struct {
        QString rows;
        FieldTable::CsvResult result;
    } cases[] = {
        {"C,INT,INPUT,,%IW11.1,3x1002,No,\n", FieldTable::CsvBadFields},
        {"Used,INT,Input,,%IW11.1,3x1002,No,\n", FieldTable::CsvBadFields},
        {"TON,INT,Input,,%IW11.1,3x1002,No,\n", FieldTable::CsvBadFields},
        {"A,INT,Input,,%IW11.1,3x1002,No,\n", FieldTable::CsvBadFields},
        {"C,INT,Input,,%IW11.0,3x1001,No,\n", FieldTable::CsvBadAddress},
        {"C,INT,Input,,%IW11.5,3x1006,No,\nD,INT,Input,,%IW11.5,3x1006,No,\n", FieldTable::CsvBadAddress},
        {"\n", FieldTable::CsvBadAddress},
    };
    for (const auto &c : cases)
        EXPECT_EQ(table.importCsvText(header + c.rows), c.result) << c.rows.toStdString();
    // Row C of the file with the duplicate address was fine by itself, yet it was not added
    // either.
    EXPECT_EQ(table.rowCount(), 2);
}

TEST(FieldTable, RecalcPacksAndRestores)
{
    Services services;
    FieldTable table(&services);
    for (const QString address : {"%IW11.4", "%IW11.9"}) {
        FieldVariableRecord r = var(3, true);
        ASSERT_TRUE(table.applyAddress(r, address, false, -1));
        table.appendVariable(r);
    }
    // Keyed by row number, so the snapshot only fits while no rows are inserted or removed before
    // it is restored.
    const QMap<int, QString> before = table.addressesOfRows({0, 1});
    table.recalcAddresses({});
    // The rows are placed afresh in row order, so the typed gaps at words 4 and 9 close up to
    // words 0 and 1.
    EXPECT_EQ(table.variableAt(0).address, "%IW11.0");
    EXPECT_EQ(table.variableAt(1).address, "%IW11.1");
    table.restoreAddresses(before);
    EXPECT_EQ(table.variableAt(0).address, "%IW11.4");
    EXPECT_EQ(table.variableAt(1).modbusAddress, "3x1010");
}

// Addresses fit when they are a place of the register type and width, the Modbus
// address the one of the IEC address; before a save the others are placed afresh.
TEST(FieldTable, SaveFitsAddressesToTheirRegisterType)
{
    struct Case
    {
        int type;
        bool input;
        const char *address, *modbus;
        bool fits;
        const char *placed, *placedModbus; // after fitting
    };
    // An address fits only if area, width and range suit the variable and both forms name the same
    // place. %QW11.2 with 4x1004 fails, since word 2 is 4x1003, and a DINT on %QW11.3 fails for
    // its width. Fitting addresses stay as written, capitals included. The replacement is the
    // first free place: word 1 for one-word types, words 2 and 3 for the DINT.
    const Case cases[] = {
        {3, true, "%IW11.2", "3x1003", true, "%IW11.2", "3x1003"},
        // An input's address on a holding register: the row.
        {3, false, "%IW11.2", "3x1003", false, "%QW11.0", "4x1001"},
        {3, false, "%QW11.2", "3x1003", false, "%QW11.1", "4x1002"},
        {3, false, "%QW11.2", "4x1004", false, "%QW11.1", "4x1002"},
        {4, false, "%QW11.3", "4x1004", false, "%QD11.1", "4x1003"},
        {4, false, "%QD11.2", "4X1005", true, "%QD11.2", "4X1005"},
        {18, false, "%QW11.2000", "4x3001", false, "%QW11.1", "4x1002"},
        {1, true, "%QX10.0", "0x1001", false, "%IX10.0", "1x1001"},
        {1, false, "%QX10.3999", "0x5000", true, "%QX10.3999", "0x5000"},
        {3, true, "", "", false, "%IW11.0", "3x1001"},
        {3, true, "%IW11.-1", "3x1000", false, "%IW11.0", "3x1001"},
        // No register form: no address at all rather than a wrong one.
        {16, true, "%IW11.7", "3x1008", false, "", ""},
    };
    for (const Case &c : cases) {
        FieldVariableRecord r = var(c.type, c.input);
        r.address = QLatin1String(c.address);
        r.modbusAddress = QLatin1String(c.modbus);
        EXPECT_EQ(FieldTable::addressFits(r), c.fits) << c.address << " " << c.modbus;
        Services services;
        FieldTable table(&services);
        // Word 0 of the holding registers and bit 0 of the coils are another table's.
        FieldVariableRecord taken = var(3, false);
        taken.address = "%QW11.0";
        taken.modbusAddress = "4x1001";
        // One case expects the variable to move to holding word 0, so there the word must stay
        // free; in the others the taken word pushes the new address on.
        if (!(c.type == 3 && !c.input && QLatin1String(c.placed) == QLatin1String("%QW11.0")))
            services.others << taken;
        r.name = "v";
        table.appendVariable(r);
        // Returns the names of the variables whose address was changed, so a fitting one gives an
        // empty list. A type without register form is listed too, since its address was cleared.
        EXPECT_EQ(table.fitAddresses(), c.fits ? QStringList() : QStringList{"v"}) << c.address;
        EXPECT_EQ(table.variableAt(0).address, QLatin1String(c.placed)) << c.address;
        EXPECT_EQ(table.variableAt(0).modbusAddress, QLatin1String(c.placedModbus)) << c.address;
    }
}

// Files: UTF-8 both ways, ".csv" appended, an empty table writes nothing, an unreadable file imports nothing.
TEST(FieldTable, CsvFilesAreUtf8AndWrittenWhole)
{
    Services services;
    FieldTable empty(&services);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The returned path is the sign of success; an empty one means that no file was written.
    EXPECT_TRUE(empty.exportCsvFile(dir.path() + "/none", ",").isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + "/none.csv"));

    FieldTable table(&services);
    FieldVariableRecord r = var(3, true);
    r.name = "Temp";
    r.description = QString::fromUtf8("Temperatur °C, Kühlung");
    ASSERT_TRUE(table.allocateAddress(r, {}, 0));
    table.appendVariable(r);
    EXPECT_EQ(table.exportCsvFile(dir.path() + "/vars", ";"), dir.path() + "/vars.csv");
    // An ending that is already there in another case is kept, not doubled. Both exports have the
    // same content, so it does not matter if the file system treats the two names as one file.
    EXPECT_EQ(table.exportCsvFile(dir.path() + "/vars.CSV", ";"), dir.path() + "/vars.CSV");
    QFile written(dir.path() + "/vars.csv");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Temperatur °C, Kühlung"));
    // A file that cannot be written: nothing is written, nothing is reported.
    EXPECT_TRUE(table.exportCsvFile(dir.path() + "/no/such/folder/vars", ",").isEmpty());

    FieldTable other(&services);
    int added = 0;
    // The separator is not passed in, although the file was written with semicolons; the import
    // has to cope with it by itself. The other table's Temp is no clash, because the stub reports
    // no further tables.
    EXPECT_EQ(other.importCsvFile(dir.path() + "/vars.csv", &added), FieldTable::CsvImported);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(other.variableAt(0).description, r.description);
    EXPECT_EQ(other.importCsvFile(dir.path() + "/missing.csv"), FieldTable::CsvUnreadable);
    // The unreadable file left the row of the earlier import alone.
    EXPECT_EQ(other.rowCount(), 1);
}
