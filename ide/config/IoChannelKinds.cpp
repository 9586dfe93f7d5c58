/*
 * Holds the lookup tables that give channel kinds and signal options their names, codes, ranges
 * and defaults, and the functions that query them. An option reaches its sensor range in two
 * steps, from text to code and from code to range. The maps are built during static
 * initialisation, so static objects in other source files must not depend on them.
 */
#include "IoChannelKinds.h"

// writeXml saves these names as ioType and ioKindOf reads them back, so after a name is changed,
// channels saved under the old one load as DI.
const QMap<int, QString> ioTypeNames = {
    {IO_DI, QStringLiteral("DI")},
    {IO_AI, QStringLiteral("AI")},
    {IO_DO, QStringLiteral("DO")},
    {IO_AO, QStringLiteral("AO")},
    {IO_DI_FDI, QStringLiteral("DI(FDI)")},
    {IO_FDI_COUNTER, QStringLiteral("FDI_COUNTER")},
    {IO_FDI_FREQUENCY, QStringLiteral("FDI_FREQUENCY")},
    {IO_FDI_RESET_COUNTER, QStringLiteral("FDI_RESET_COUNTER")},
    {IO_FDI_INTERVAL, QStringLiteral("FDI_INTERVAL")},
    {IO_DI_KEY, QStringLiteral("DI(KEY)")},
    {IO_DO_FDO, QStringLiteral("DO(FDO)")},
    {IO_FDO_ENABLE, QStringLiteral("FDO_ENABLE")},
    {IO_FDO_RESET_FREQUENCY, QStringLiteral("FDO_RESET_FREQUENCY")},
    {IO_FDO_RESET_DUTFACTOR, QStringLiteral("FDO_RESET_DUTFACTOR")},
};

// The codes are both the mode byte in the node data and the keys of sensorRanges, so the two
// tables must change together.
const QMap<QString, int> aiSignalCodes = {
    {QStringLiteral("0-10V"), 4},  {QStringLiteral("0-20mA"), 5},        {QStringLiteral("4-20mA"), 6},
    {QStringLiteral("PT100"), 7},  {QStringLiteral("PT1000"), 8},        {QStringLiteral("RESISTANCE"), 9},
    {QStringLiteral("NTC_10K(3950)"), 10}, {QStringLiteral("DI"), 3}, {QStringLiteral("BI"), 3},
};

const QMap<QString, int> aoSignalCodes = {
    {QStringLiteral("0-10V"), 17},
    {QStringLiteral("4-20mA"), 18},
    {QStringLiteral("0-20mA"), 19},
};

const QMap<int, IoRange> sensorRanges = {
    {7, {-1000, 8500}},
    {8, {-1000, 8500}},
    {9, {100, 32000}},
    {10, {-400, 1200}},
};

// An upper bound of -1 means 4294967295, which a qint32 cannot hold; callers get it by converting
// to quint32.
const QMap<int, IoRange> kindRanges = {
    {IO_DI, {0, 1}},
    {IO_AI, {0, 1000}},
    {IO_DO, {0, 1}},
    {IO_AO, {0, 1000}},
    {IO_DI_FDI, {0, 1}},
    {IO_FDI_COUNTER, {0, -1}},
    {IO_FDI_FREQUENCY, {0, -1}},
    {IO_FDI_RESET_COUNTER, {0, 1}},
    {IO_FDI_INTERVAL, {10, 1000}},
    {IO_DI_KEY, {0, 1}},
    {IO_DO_FDO, {0, 1}},
    {IO_FDO_ENABLE, {0, 1}},
    {IO_FDO_RESET_FREQUENCY, {30, 30000}},
    {IO_FDO_RESET_DUTFACTOR, {0, 100}},
};

// AO has no entry although it carries a default, so the one read from the catalogue stays.
const QMap<int, qint16> kindDefaults = {
    {IO_DO, 0},
    {IO_FDI_RESET_COUNTER, 0},
    {IO_FDI_INTERVAL, 1000},
    {IO_DO_FDO, 0},
    {IO_FDO_ENABLE, 0},
    {IO_FDO_RESET_FREQUENCY, 10000},
    {IO_FDO_RESET_DUTFACTOR, 50},
};

int ioKindOf(const QString &name)
{
    for (auto it = ioTypeNames.cbegin(); it != ioTypeNames.cend(); ++it)
        if (it.value() == name)
            return it.key();
    return IO_DI;
}

QString ioKindName(int kind) { return ioTypeNames.value(kind); }

int aiSignalCode(const QString &option) { return aiSignalCodes.value(option, 0); }

int aoSignalCode(const QString &option) { return aoSignalCodes.value(option, 0); }

// "PT100" gives code 7 and so -1000 to 8500. "0-10V" gives code 4, which has no entry, and callers
// then use the range of the kind.
std::optional<IoRange> sensorRange(const QString &aiOption)
{
    const auto it = sensorRanges.constFind(aiSignalCode(aiOption));
    return it == sensorRanges.cend() ? std::nullopt : std::optional<IoRange>(*it);
}

std::optional<IoRange> kindRange(int kind)
{
    const auto it = kindRanges.constFind(kind);
    return it == kindRanges.cend() ? std::nullopt : std::optional<IoRange>(*it);
}

std::optional<qint16> kindDefault(int kind)
{
    const auto it = kindDefaults.constFind(kind);
    return it == kindDefaults.cend() ? std::nullopt : std::optional<qint16>(*it);
}

bool hasValueRange(int kind)
{
    switch (kind) {
    case IO_AI:
    case IO_AO:
    case IO_FDI_COUNTER:
    case IO_FDI_FREQUENCY:
    case IO_FDI_INTERVAL:
    case IO_FDO_RESET_FREQUENCY:
    case IO_FDO_RESET_DUTFACTOR:
        return true;
    default:
        return false;
    }
}

// Not the same set as hasValueRange: DO has a default but no stored range, and AI has a range but
// no default to edit.
bool hasDefaultValue(int kind)
{
    switch (kind) {
    case IO_DO:
    case IO_AO:
    case IO_FDI_RESET_COUNTER:
    case IO_FDI_INTERVAL:
    case IO_DO_FDO:
    case IO_FDO_ENABLE:
    case IO_FDO_RESET_FREQUENCY:
    case IO_FDO_RESET_DUTFACTOR:
        return true;
    default:
        return false;
    }
}

bool isPlainAnalogRange(const QString &currentOption)
{
    const int code = aiSignalCode(currentOption);
    return code == 4 || code == 5 || code == 6;
}
