/*
 * Holds lookup tables for variable types, Modbus function codes, byte orders, variable groups and
 * controller messages, with small functions that look things up in them. The tables are filled
 * during static initialization, in the order they stand here, and two are derived from earlier
 * ones through invert. Code that runs in the static initialization of another source file cannot
 * count on them being filled. A few writable variables at the end hold shared state instead of
 * constants.
 */
#include "SharedTables.h"

// The source for both directions: varTypeNameIndexes is computed from it, so a type added here can
// be found by name as well.
const QMap<int, QString> varTypeIndexNames = {
    {VAR_TYPE_BOOL, QStringLiteral("BOOL")},
    {VAR_TYPE_SINT, QStringLiteral("SINT")},
    {VAR_TYPE_INT, QStringLiteral("INT")},
    {VAR_TYPE_DINT, QStringLiteral("DINT")},
    {VAR_TYPE_LINT, QStringLiteral("LINT")},
    {VAR_TYPE_USINT, QStringLiteral("USINT")},
    {VAR_TYPE_UINT, QStringLiteral("UINT")},
    {VAR_TYPE_UDINT, QStringLiteral("UDINT")},
    {VAR_TYPE_ULINT, QStringLiteral("ULINT")},
    {VAR_TYPE_REAL, QStringLiteral("REAL")},
    {VAR_TYPE_LREAL, QStringLiteral("LREAL")},
    {VAR_TYPE_TIME, QStringLiteral("TIME")},
    {VAR_TYPE_DATE, QStringLiteral("DATE")},
    {VAR_TYPE_TOD, QStringLiteral("TOD")},
    {VAR_TYPE_DT, QStringLiteral("DT")},
    {VAR_TYPE_STRING, QStringLiteral("STRING")},
    {VAR_TYPE_BYTE, QStringLiteral("BYTE")},
    {VAR_TYPE_WORD, QStringLiteral("WORD")},
    {VAR_TYPE_DWORD, QStringLiteral("DWORD")},
    {VAR_TYPE_LWORD, QStringLiteral("LWORD")},
};

// Swaps keys and values, so the values should be unique. If two keys shared a text, the larger key
// would win, since the map is walked in ascending order and insert replaces.
static QMap<QString, int> invert(const QMap<int, QString> &map)
{
    QMap<QString, int> result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(it.value(), it.key());
    return result;
}

// Must stay below varTypeIndexNames, because objects in one source file are initialized from top
// to bottom; placed above it, this map would be built from a table not yet constructed.
const QMap<QString, int> varTypeNameIndexes = invert(varTypeIndexNames);

// Sizes in bytes; BOOL counts as a whole byte. TIME, DATE, TOD, DT and STRING have no entry, so a
// plain value() lookup gives 0 for them.
const QMap<int, int> varTypeByteSizes = {
    {VAR_TYPE_BOOL, 1},
    {VAR_TYPE_SINT, 1},
    {VAR_TYPE_INT, 2},
    {VAR_TYPE_DINT, 4},
    {VAR_TYPE_LINT, 8},
    {VAR_TYPE_USINT, 1},
    {VAR_TYPE_UINT, 2},
    {VAR_TYPE_UDINT, 4},
    {VAR_TYPE_ULINT, 8},
    {VAR_TYPE_REAL, 4},
    {VAR_TYPE_LREAL, 8},
    {VAR_TYPE_BYTE, 1},
    {VAR_TYPE_WORD, 2},
    {VAR_TYPE_DWORD, 4},
    {VAR_TYPE_LWORD, 8},
};

// Exactly the types that take two bytes or more in varTypeByteSizes; BOOL, SINT, USINT and BYTE
// are left out. A new type of that size needs an entry in both tables.
const QList<int> registerTypeIndexes = {VAR_TYPE_INT, VAR_TYPE_DINT, VAR_TYPE_LINT, VAR_TYPE_UINT, VAR_TYPE_UDINT,
    VAR_TYPE_ULINT, VAR_TYPE_REAL, VAR_TYPE_LREAL, VAR_TYPE_WORD, VAR_TYPE_DWORD, VAR_TYPE_LWORD};

// Written as plain numbers, with 12 to 15 left out, so a change to the values of the VAR_TYPE
// constants does not carry over to this list.
const QList<int> displayableTypeIndexes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20};

// Equal to displayableTypeIndexes but a separate list; a change to one does not reach the other.
const QList<int> displayVarTypeIndexes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20};

// The letter follows the size: X for a bit, B for one byte, W for two, D for four and L for eight,
// so UDINT with 4 bytes gets D. SINT and USINT have a size but no letter here.
const QMap<int, QString> addressWidthByTypeIndex = {
    {VAR_TYPE_BOOL, QStringLiteral("X")},
    {VAR_TYPE_INT, QStringLiteral("W")},
    {VAR_TYPE_DINT, QStringLiteral("D")},
    {VAR_TYPE_LINT, QStringLiteral("L")},
    {VAR_TYPE_UINT, QStringLiteral("W")},
    {VAR_TYPE_UDINT, QStringLiteral("D")},
    {VAR_TYPE_ULINT, QStringLiteral("L")},
    {VAR_TYPE_REAL, QStringLiteral("D")},
    {VAR_TYPE_LREAL, QStringLiteral("L")},
    {VAR_TYPE_BYTE, QStringLiteral("B")},
    {VAR_TYPE_WORD, QStringLiteral("W")},
    {VAR_TYPE_DWORD, QStringLiteral("D")},
    {VAR_TYPE_LWORD, QStringLiteral("L")},
};

// The IEC 61131-3 areas for inputs, outputs and memory; in that notation an area and a width
// letter begin an address such as %MW10.
const QStringList addressAreaLetters = {QStringLiteral("I"), QStringLiteral("Q"), QStringLiteral("M")};

// Gives 0 for a name not in the table. The comparison is case-sensitive, so 'int' is not found
// while 'INT' is.
int varTypeIndexOf(const QString &name) { return varTypeNameIndexes.value(name, 0); }

// An index without an entry gives an empty text.
QString varTypeNameOf(int index) { return varTypeIndexNames.value(index); }

const QMap<int, QString> modbusFunctionCodeNames = {
    {1, QStringLiteral("FC_01")},
    {2, QStringLiteral("FC_02")},
    {3, QStringLiteral("FC_03")},
    {4, QStringLiteral("FC_04")},
    {5, QStringLiteral("FC_05")},
    {6, QStringLiteral("FC_06")},
    {15, QStringLiteral("FC_15")},
    {16, QStringLiteral("FC_16")},
};

// Derived from the table above and so has to stay below it.
const QMap<QString, int> modbusFunctionCodeByName = invert(modbusFunctionCodeNames);

// The Modbus area each function works on: 0x coils, 1x discrete inputs, 3x input registers, 4x
// holding registers. Codes 3 and 4 only look swapped: function 3 reads holding registers (4x) and
// function 4 reads input registers (3x).
const QMap<int, QString> modbusFunctionCodeAreas = {
    {1, QStringLiteral("0x")},
    {2, QStringLiteral("1x")},
    {3, QStringLiteral("4x")},
    {4, QStringLiteral("3x")},
    {5, QStringLiteral("0x")},
    {6, QStringLiteral("4x")},
    {15, QStringLiteral("0x")},
    {16, QStringLiteral("4x")},
};

QString modbusFunctionCodeName(int code) { return modbusFunctionCodeNames.value(code); }

// The reverse of modbusFunctionCodeName: 'FC_16' gives 16, and an unknown name gives 0, which is
// no code in the table.
int modbusFunctionCodeOf(const QString &name) { return modbusFunctionCodeByName.value(name, 0); }

QString modbusFunctionCodeArea(int code) { return modbusFunctionCodeAreas.value(code); }

// The position in this list is the number used as key in byteOrderKeys: 2 is 'Big endian with
// words swapped' here and 'bigEndianWithWordSwapped' there. Reordering one without the other would
// pair the wrong texts.
const QStringList byteOrderNames = {
    QStringLiteral("Small endian with words swapped"),
    QStringLiteral("Small endian NOT words swapped"),
    QStringLiteral("Big endian with words swapped"),
    QStringLiteral("Big endian NOT words swapped"),
};

const QMap<int, QString> byteOrderKeys = {
    {0, QStringLiteral("smallEndianWithWordSwapped")},
    {1, QStringLiteral("smallEndianNotWordSwapped")},
    {2, QStringLiteral("bigEndianWithWordSwapped")},
    {3, QStringLiteral("bigEndianNotWordSwapped")},
};

// Lookups compare the text exactly, so the unusual capitals in 'EXpansion Module Status' are part
// of the key.
const QMap<QString, int> variableSourceCodes = {
    {QStringLiteral("IoMapping"), 1},
    {QStringLiteral("Global_vars"), 2},
    {QStringLiteral("Modbus Diagnosis"), 3},
    {QStringLiteral("EXpansion Module Status"), 4},
    {QStringLiteral("Field"), 5},
};

// Maps a name to its number, with the same five pairs as variableSourceCodes; the two have to be
// changed together to stay alike.
const QMap<QString, int> globalVarGroupNames = {
    {QStringLiteral("IoMapping"), 1},
    {QStringLiteral("Global_vars"), 2},
    {QStringLiteral("Modbus Diagnosis"), 3},
    {QStringLiteral("EXpansion Module Status"), 4},
    {QStringLiteral("Field"), 5},
};

// The numbers are not continuous: 3 has no entry and looks up as an empty text.
const QMap<int, QString> varSectionCodes = {
    {0, QStringLiteral("VAR_INPUT")},
    {1, QStringLiteral("VAR_OUTPUT")},
    {2, QStringLiteral("VAR_IN_OUT")},
    {4, QStringLiteral("VAR")},
};

// Starts with the fixed texts and then adds four runs of eight codes, one code per expansion
// module. Code 128, for example, is 126 + 2 and so reports a configuration mismatch for module 3.
static QHash<int, QString> buildControllerCodeTexts()
{
    QHash<int, QString> t = {
        {0, QStringLiteral("No alarm")},
        {1, QStringLiteral("ERROR_COMMON")},
        {10, QStringLiteral("ERROR_CONF_PARSE")},
        {11, QStringLiteral("ERROR_CONF_SAVE")},
        {21, QStringLiteral("ERROR_FILE_NOT_EXIST")},
        {22, QStringLiteral("ERROR_FILE_NO_SPACE")},
        {23, QStringLiteral("ERROR_FILE_CHECKSUM")},
        {24, QStringLiteral("ERROR_FILE_NAME")},
        {25, QStringLiteral("ERROR_FILE_SIZE")},
        {26, QStringLiteral("ERROR_FILE_FORMAT")},
        {27, QStringLiteral("ERROR_FILE_CONNECT")},
        {28, QStringLiteral("ERROR_FILE_TRANS")},
        {50, QStringLiteral("ERROR_MB")},
        {51, QStringLiteral("ERROR_MB_VAR")},
        {52, QStringLiteral("ERROR_MB_NUM")},
        {-1, QStringLiteral("ERROR_UNKNOWN")},
        {60, QStringLiteral("ERROR_EXT_CHK")},
        {61, QStringLiteral("ERROR_EXT_NO_RSP")},
        {62, QStringLiteral("ERROR_EXT_DATA")},
        {63, QStringLiteral("ERROR_EXT_BUSY")},
        {64, QStringLiteral("ERROR_EXT_OS_FAILED")},
        {65, QStringLiteral("ERROR_EXT_MEM_RANGE")},
        {66, QStringLiteral("ERROR_EXT_CONFIG")},
        {32767, QStringLiteral("ERROR_VAR_TYPE")},
        {5, QStringLiteral("Firmware version incompatible with hardware")},
        {6, QStringLiteral("Main controller analog input hardware fault")},
        {7, QStringLiteral("Main controller missing primary power supply")},
        {8, QStringLiteral("Restart alarm triggered by watchdog timeout")},
        {18, QStringLiteral("Manual operation stop alarm")},
        {30, QStringLiteral("User program type error")},
        {31, QStringLiteral("User program entry initialization failure")},
        {32, QStringLiteral("User program memory usage exceeds limit")},
        {33, QStringLiteral("User program address invalid")},
        {34, QStringLiteral("Retain variable usage exceeds limit")},
        {35, QStringLiteral("Read/write variable type index out of range")},
        {36, QStringLiteral("Read/write variable type error")},
        {37, QStringLiteral("User program FLASH area error")},
        {38, QStringLiteral("Division-by-zero error in program")},
        {118, QStringLiteral("Configured expansion module not connected to expansion bus")},
        {232, QStringLiteral("User test warning indicator")},
    };
    // Per-module codes follow the module number 1 to 8.
    for (int i = 0; i < 8; ++i) {
        // The loop counts from 0 and the modules from 1, so the number in the text is one higher
        // than the offset in the code.
        const QString n = QString::number(i + 1);
        // The runs leave no room for a ninth module: 110 + 8 would replace the fixed text of 118,
        // and 126 + 8 would meet 134, where the next run begins.
        t.insert(110 + i, QStringLiteral("Expansion module %1 communication fault").arg(n));
        t.insert(126 + i, QStringLiteral("Expansion module %1 configuration mismatch with hardware").arg(n));
        t.insert(134 + i, QStringLiteral("Expansion module %1 primary power supply abnormal").arg(n));
        t.insert(210 + i, QStringLiteral("Expansion module %1 AI channel out of range").arg(n));
    }
    return t;
}

// A hash has no order, so a list shown to the user must sort the codes itself. An unknown code
// looks up as an empty text.
const QHash<int, QString> controllerCodeTexts = buildControllerCodeTexts();

// Unlike the tables above, this map and the two variables below are not const: they start as
// empty, 1 and false, and keep whatever was last written for the rest of the run.
QMap<QString, quint32> simulationExtendDeviceIds;
int renameSyncChoice = 1;
bool renameSyncStarted = false;
