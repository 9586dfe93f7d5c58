/*
 * Holds the shared lookup tables to their expected content and checks the helpers that read them,
 * the parser for compile error lines and the global stores for compile errors and warnings. The
 * table sizes are compared exactly, so adding an entry means changing the number here. The error
 * map and the warning lists are shared by the whole process, and the test that fills them also
 * empties them.
 */
#include "foundation/Utils.h"

#include <QThread>

#include <gtest/gtest.h>

TEST(SharedTables, TypeIndexes)
{
    EXPECT_EQ(varTypeIndexOf("TOD"), 14);
    // Names are matched with their case, and an unknown name gives 0. Valid indexes therefore
    // start at 1, and with 20 names the last one is 20, LWORD.
    EXPECT_EQ(varTypeIndexOf("tod"), 0);
    EXPECT_EQ(varTypeNameOf(20), "LWORD");
    EXPECT_EQ(varTypeIndexNames.size(), 20);
    EXPECT_EQ(varTypeByteSizes.size(), 15);
    EXPECT_FALSE(varTypeByteSizes.contains(VAR_TYPE_TIME));
    EXPECT_EQ(varTypeByteSizes.value(VAR_TYPE_LREAL), 8);
    // SINT and USINT have no address width, so code that looks one up has to handle a missing
    // entry.
    EXPECT_FALSE(addressWidthByTypeIndex.contains(VAR_TYPE_SINT));
    EXPECT_FALSE(addressWidthByTypeIndex.contains(VAR_TYPE_USINT));
    EXPECT_EQ(addressWidthByTypeIndex.size(), 13);
    EXPECT_EQ(addressWidthByTypeIndex.value(VAR_TYPE_BYTE), "B");
    EXPECT_EQ(addressAreaLetters, QStringList({"I", "Q", "M"}));
    EXPECT_EQ(registerTypeIndexes.size(), 11);
    EXPECT_EQ(displayableTypeIndexes.size(), 16);
    EXPECT_FALSE(displayableTypeIndexes.contains(VAR_TYPE_DT));
}

TEST(SharedTables, ModbusAndTexts)
{
    // The digits cross over: function 4 reads input registers, area 3x, and function 3 reads
    // holding registers, area 4x.
    EXPECT_EQ(modbusFunctionCodeArea(4), "3x");
    EXPECT_EQ(modbusFunctionCodeArea(3), "4x");
    EXPECT_EQ(modbusFunctionCodeName(15), "FC_15");
    EXPECT_EQ(modbusFunctionCodeOf("FC_16"), 16);
    // Unknown codes give an empty text, and an unknown name gives 0.
    EXPECT_TRUE(modbusFunctionCodeName(7).isEmpty());
    EXPECT_TRUE(modbusFunctionCodeArea(7).isEmpty());
    EXPECT_EQ(modbusFunctionCodeOf("FC_07"), 0);
    EXPECT_EQ(byteOrderNames.size(), 4);
    EXPECT_EQ(byteOrderKeys.value(3), "bigEndianNotWordSwapped");
    EXPECT_EQ(variableSourceCodes.value("EXpansion Module Status"), 4);
    // The section codes have a gap at 3, so they cannot be walked as a plain range.
    EXPECT_FALSE(varSectionCodes.contains(3));
    EXPECT_EQ(varSectionCodes.value(4), "VAR");
    EXPECT_EQ(controllerCodeTexts.size(), 72);
    EXPECT_EQ(controllerCodeTexts.value(212), "Expansion module 3 AI channel out of range");
    EXPECT_EQ(controllerCodeTexts.value(-1), "ERROR_UNKNOWN");
    EXPECT_EQ(controllerCodeTexts.value(0x7FFF), "ERROR_VAR_TYPE");
    EXPECT_FALSE(controllerCodeTexts.contains(9));
    EXPECT_EQ(encryptedFileSignature, QByteArray("ENC1"));
    EXPECT_EQ(projectFileSuffix, ".vantrelprj");
    EXPECT_EQ(renameSyncChoice, 1);
    EXPECT_FALSE(renameSyncStarted);
}

TEST(CompileErrors, ParseLocations)
{
    // Each pair is a line and the location expected from it, empty where none is found. The
    // location stops before the message, a line with two locations yields the later one, and
    // "PLC.ST" in capitals is not recognised.
    const std::pair<const char *, const char *> cases[] = {
        {"plc.st: 12-3..12-9 : error: unexpected token", "plc.st: 12-3..12-9"},
        {"plc.st:12: error: x", "plc.st:12"},
        {"plc.st: 12: warning: x", ""},
        {"in plc.st:4: error: a, later plc.st:1-2..3-4: error: b", "plc.st:1-2..3-4"},
        {"PLC.ST:1: error: x", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseCompileErrorLine(c.first), QString(c.second)) << c.first;
}

TEST(CompileErrors, MapAndWarnings)
{
    clearCompileErrorMap();
    compileErrorMap.insert("plc.st:1", "error: pou[a] first");
    // One message is kept per location: the second insert replaces the first.
    compileErrorMap.insert("plc.st:1", "error: pou[a] second");
    EXPECT_EQ(compileErrorMap.size(), 1);
    EXPECT_EQ(compileErrorMap.value("plc.st:1"), "error: pou[a] second");

    // The worker fills the map while the GUI thread reads it.
    QThread *worker = QThread::create([] {
        // The remainder runs from 0 to 49, so 2000 inserts leave 50 keys.
        for (int i = 0; i < 2000; ++i)
            compileErrorMap.insert(QString("plc.st:%1").arg(i % 50), "m");
    });
    worker->start();
    for (int i = 0; i < 2000; ++i)
        (void)compileErrorMap.contains("plc.st:3");
    // The worker must have finished before it is deleted and the entries are counted.
    worker->wait();
    delete worker;
    EXPECT_EQ(compileErrorMap.size(), 50);
    clearCompileErrorMap();
    EXPECT_TRUE(compileErrorMap.isEmpty());

    compileWarningLists.addDisplayWarning("var x missing");
    // The repeated text is dropped, so one message remains.
    compileWarningLists.addDisplayWarning("var x missing");
    compileWarningLists.addModbusWarning("register 1 unbound");
    EXPECT_TRUE(compileWarningLists.displayFlag);
    EXPECT_EQ(compileWarningLists.displayMessages.size(), 1);
    EXPECT_TRUE(compileWarningLists.modbusFlag);
    clearCompileWarnings();
    EXPECT_FALSE(compileWarningLists.displayFlag);
    EXPECT_FALSE(compileWarningLists.modbusFlag);
    EXPECT_TRUE(compileWarningLists.displayMessages.isEmpty());
    EXPECT_TRUE(compileWarningLists.modbusMessages.isEmpty());
}
