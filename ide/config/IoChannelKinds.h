// The constant tables of IO channel kinds and signal options: kind codes and
// names, option codes, value ranges, defaults and the kind sets that decide
// which values a channel carries.
#pragma once

#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

enum IoKind {
    IO_DI = 0,
    IO_AI = 1,
    IO_DO = 2,
    IO_AO = 3,
    IO_DI_FDI = 4,
    IO_FDI_COUNTER = 5,
    IO_FDI_FREQUENCY = 6,
    IO_FDI_RESET_COUNTER = 7,
    IO_FDI_INTERVAL = 8,
    IO_DI_KEY = 9,
    IO_DO_FDO = 10,
    IO_FDO_ENABLE = 11,
    IO_FDO_RESET_FREQUENCY = 12,
    IO_FDO_RESET_DUTFACTOR = 13
};

using IoRange = QPair<qint32, qint32>; // lower, upper

extern const QMap<int, QString> ioTypeNames; // kind -> name
extern const QMap<QString, int> aiSignalCodes; // analog-input option -> code
extern const QMap<QString, int> aoSignalCodes; // analog-output option -> code
extern const QMap<int, IoRange> sensorRanges; // analog-input option code -> range
extern const QMap<int, IoRange> kindRanges; // kind -> range
extern const QMap<int, qint16> kindDefaults; // kind -> default value

// The first kind of that exact name, else DI.
int ioKindOf(const QString &name);
QString ioKindName(int kind);
// 0 for an option the tables lack.
int aiSignalCode(const QString &option);
int aoSignalCode(const QString &option);
std::optional<IoRange> sensorRange(const QString &aiOption);
std::optional<IoRange> kindRange(int kind);
std::optional<qint16> kindDefault(int kind);

bool hasValueRange(int kind);
bool hasDefaultValue(int kind);
// "0-10V", "0-20mA" or "4-20mA".
bool isPlainAnalogRange(const QString &currentOption);
