/*
 * Holds the fixed tables for naming, typing and converting the pins of standard functions, and
 * resolves a type group to its concrete types. The tables are built during static initialisation,
 * so global initialisers of other source files must not read them.
 */
#include "BlockLibraryConstants.h"

// The seven keys are the names that BlockDescription::fromStandardFunction accepts as named pins.
// A name added there needs an entry here too, or its pin gets an empty type.
const QMap<QString, QString> pinTypeByName = {{QStringLiteral("N"), QStringLiteral("ANY_INT")},
    {QStringLiteral("L"), QStringLiteral("ANY_INT")}, {QStringLiteral("P"), QStringLiteral("ANY_INT")},
    {QStringLiteral("G"), QStringLiteral("BOOL")}, {QStringLiteral("K"), QStringLiteral("ANY_INT")},
    {QStringLiteral("MN"), QStringLiteral("ANY")}, {QStringLiteral("MX"), QStringLiteral("ANY")}};

const QMap<QString, QString> pinDescriptionByName
    = {{QStringLiteral("N"), QStringLiteral("Number of bits to be shifted")},
        {QStringLiteral("L"), QStringLiteral("Left position within character string")},
        {QStringLiteral("P"), QStringLiteral("Position within character string")},
        {QStringLiteral("G"), QStringLiteral("Selection out of 2 inputs (gate)")},
        {QStringLiteral("K"), QStringLiteral("Selection out of n inputs")},
        {QStringLiteral("MN"), QStringLiteral("Minimum value for limitation")},
        {QStringLiteral("MX"), QStringLiteral("Maximum value for limitation")}};

const QString basicTypeConversionCategory = QStringLiteral("Basic Type conversion");

// The groups overlap: BYTE stands in both ANY_NBIT and ANY_BIT, so a type does not lead back to
// one group. TIME and BOOL are groups of one type, which lets conversionRows name them like any
// other group.
const QList<QPair<QString, QStringList>> typeGroups = {
    {QStringLiteral("ANY_UINT"), {"USINT", "UINT", "UDINT", "ULINT"}},
    {QStringLiteral("ANY_SINT"), {"SINT", "INT", "DINT", "LINT"}}, {QStringLiteral("ANY_REAL"), {"REAL", "LREAL"}},
    {QStringLiteral("ANY_DATE"), {"DATE", "TOD", "DT"}}, {QStringLiteral("ANY_STRING"), {"STRING"}},
    {QStringLiteral("ANY_NBIT"), {"BYTE", "WORD", "DWORD", "LWORD"}}, {QStringLiteral("TIME"), {"TIME"}},
    {QStringLiteral("BOOL"), {"BOOL"}}, {QStringLiteral("ANY_BIT"), {"BYTE", "WORD", "DWORD", "LWORD", "BOOL"}},
    {QStringLiteral("ANY_INT"), {"USINT", "UINT", "UDINT", "ULINT", "SINT", "INT", "DINT", "LINT"}},
    {QStringLiteral("ANY_NUM"), {"USINT", "UINT", "UDINT", "ULINT", "SINT", "INT", "DINT", "LINT", "REAL", "LREAL"}}};

// Every name here must be a key of typeGroups. The second row expands to 2 sources and 2 + 4 + 4 +
// 5 = 15 destinations, and these include REAL to REAL, so a row can pair a type with itself.
const QList<QPair<QStringList, QStringList>> conversionRows = {{{"ANY_INT", "ANY_BIT"}, {"ANY_NUM", "ANY_BIT"}},
    {{"ANY_REAL"}, {"ANY_REAL", "ANY_SINT", "ANY_UINT", "ANY_BIT"}},
    {{"ANY_INT", "ANY_BIT", "ANY_REAL", "ANY_STRING"}, {"ANY_DATE", "TIME"}},
    {{"ANY_DATE", "TIME"}, {"ANY_REAL", "ANY_INT", "ANY_NBIT", "ANY_STRING"}},
    {{"BOOL", "ANY_NBIT", "ANY_REAL", "ANY_SINT", "ANY_UINT"}, {"ANY_STRING"}},
    {{"ANY_STRING"}, {"BOOL", "ANY_NBIT", "ANY_SINT", "ANY_UINT", "ANY_REAL"}}};

// Pairs each unsigned integer with the bit string of the same width: 8, 16, 32 and 64 bits.
const QMap<QString, QString> bcdTypes
    = {{QStringLiteral("USINT"), QStringLiteral("BYTE")}, {QStringLiteral("UINT"), QStringLiteral("WORD")},
        {QStringLiteral("UDINT"), QStringLiteral("DWORD")}, {QStringLiteral("ULINT"), QStringLiteral("LWORD")}};

// The match is exact and case-sensitive. "BOOL" gives itself, but a concrete type that is no
// group, such as "INT", gives an empty list.
QStringList typesOfGroup(const QString &group)
{
    for (const auto &g : typeGroups) {
        if (g.first == group)
            return g.second;
    }
    return {};
}
