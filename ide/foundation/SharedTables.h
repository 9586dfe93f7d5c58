// Fixed vocabularies of the IDE, built before main and read-only afterwards,
// plus the two small pieces of shared mutable state that live beside them.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

inline const QString projectFileSuffix = QStringLiteral(".vantrelprj");
inline const QString templatesDir = QStringLiteral("/cfg/Templates");
inline const QByteArray encryptedFileSignature = QByteArrayLiteral("ENC1");
// Shows after decryption that the password was right; 11 bytes, no zero byte.
inline const QByteArray decryptCheckMarker = QByteArrayLiteral("NOXA-PRJ-OK");
inline const QString plcStRangeErrorPattern = QStringLiteral("(plc\\.st:\\s*\\d+-\\d+\\.\\.\\d+-\\d+)\\s*: error:");
inline const QString plcStLineErrorPattern = QStringLiteral("(plc\\.st:\\s*\\d+)\\s*: error:");

// The type numbering of variable tables, Modbus records and download images.
// Unrelated to IecType::IEC_TYPE; never mix the two.
enum VarTypeIndex {
    VAR_TYPE_NONE = 0,
    VAR_TYPE_BOOL = 1,
    VAR_TYPE_SINT = 2,
    VAR_TYPE_INT = 3,
    VAR_TYPE_DINT = 4,
    VAR_TYPE_LINT = 5,
    VAR_TYPE_USINT = 6,
    VAR_TYPE_UINT = 7,
    VAR_TYPE_UDINT = 8,
    VAR_TYPE_ULINT = 9,
    VAR_TYPE_REAL = 10,
    VAR_TYPE_LREAL = 11,
    VAR_TYPE_TIME = 12,
    VAR_TYPE_DATE = 13,
    VAR_TYPE_TOD = 14,
    VAR_TYPE_DT = 15,
    VAR_TYPE_STRING = 16,
    VAR_TYPE_BYTE = 17,
    VAR_TYPE_WORD = 18,
    VAR_TYPE_DWORD = 19,
    VAR_TYPE_LWORD = 20
};

extern const QMap<int, QString> varTypeIndexNames; // index -> name
extern const QMap<QString, int> varTypeNameIndexes; // name -> index (case-sensitive)
extern const QMap<int, int> varTypeByteSizes; // no entry for TIME, DATE, TOD, DT, STRING
extern const QList<int> registerTypeIndexes;
extern const QList<int> displayableTypeIndexes;
// The types the display's variable pickers offer: every type but TIME, DATE, TOD and DT.
extern const QList<int> displayVarTypeIndexes;
extern const QMap<int, QString> addressWidthByTypeIndex;
extern const QStringList addressAreaLetters;

// 0 for a name without index, an empty text for an index without name.
int varTypeIndexOf(const QString &name);
QString varTypeNameOf(int index);

extern const QMap<int, QString> modbusFunctionCodeNames; // code -> "FC_xx"
extern const QMap<QString, int> modbusFunctionCodeByName; // "FC_xx" -> code
extern const QMap<int, QString> modbusFunctionCodeAreas; // code -> "0x", "1x", "3x", "4x"
QString modbusFunctionCodeName(int code);
int modbusFunctionCodeOf(const QString &name);
QString modbusFunctionCodeArea(int code);

extern const QStringList byteOrderNames; // display texts in index order
extern const QMap<int, QString> byteOrderKeys; // index -> key

extern const QMap<QString, int> variableSourceCodes;
// Variable group name -> group code of the display's variable queries (iterated by name).
extern const QMap<QString, int> globalVarGroupNames;
extern const QMap<int, QString> varSectionCodes;
extern const QHash<int, QString> controllerCodeTexts;

// Filled once at start-up from the simulator's expansion list.
extern QMap<QString, quint32> simulationExtendDeviceIds;

// Rename synchronisation state, GUI thread only.
// 0 cancel, 1 sync here, 2 sync here and all that follow, 3 skip here, 4 out of sync from here on.
extern int renameSyncChoice;
extern bool renameSyncStarted;
