/*
 * Lists the type names that can be debugged and derives their stored sizes. The row table is the
 * single source: the size map is computed from it on first use, and the membership test asks that
 * map, so a new type needs just a new row, plus a size case if its layout is new.
 */
#include "IecTypeTables.h"

namespace tabwright {

const std::vector<TypeLayoutRow> &SameEndianessTypeTranslator()
{
    static const std::vector<TypeLayoutRow> rows = {
        {"BOOL", StoredLayout::U8},
        {"STEP", StoredLayout::U8},
        {"TRANSITION", StoredLayout::U8},
        {"ACTION", StoredLayout::U8},
        {"SINT", StoredLayout::S8},
        {"USINT", StoredLayout::U8},
        {"BYTE", StoredLayout::U8},
        {"STRING", StoredLayout::IecString},
        {"INT", StoredLayout::S16},
        {"UINT", StoredLayout::U16},
        {"WORD", StoredLayout::U16},
        {"DINT", StoredLayout::S32},
        {"UDINT", StoredLayout::U32},
        {"DWORD", StoredLayout::U32},
        {"LINT", StoredLayout::S64},
        {"ULINT", StoredLayout::U64},
        {"LWORD", StoredLayout::U64},
        {"REAL", StoredLayout::F32},
        {"LREAL", StoredLayout::F64},
        {"TIME", StoredLayout::IecTime},
        {"TOD", StoredLayout::IecTime},
        {"DATE", StoredLayout::IecTime},
        {"DT", StoredLayout::IecTime},
    };
    return rows;
}

// Each enumerator has its case; the 0 after the switch is reached only by a value outside the
// enumeration.
int storedLayoutSize(StoredLayout layout)
{
    switch (layout) {
    case StoredLayout::U8:
    case StoredLayout::S8:
        return 1;
    case StoredLayout::S16:
    case StoredLayout::U16:
        return 2;
    case StoredLayout::S32:
    case StoredLayout::U32:
    case StoredLayout::F32:
        return 4;
    case StoredLayout::S64:
    case StoredLayout::U64:
    case StoredLayout::F64:
        return 8;
    case StoredLayout::IecString:
        // 127 bytes in all, whatever the length of the text held.
        return 1 + 126; // length byte and the characters
    case StoredLayout::IecTime:
        return 4; // the runtime keeps times and dates as one 32-bit count
    }
    return 0;
}

const std::map<std::string, int> &DebugTypesSize()
{
    // Built once by the lambda and then shared. emplace keeps the first row if a name came twice.
    static const std::map<std::string, int> sizes = [] {
        std::map<std::string, int> m;
        for (const TypeLayoutRow &row : SameEndianessTypeTranslator())
            m.emplace(row.typeName, storedLayoutSize(row.layout));
        return m;
    }();
    return sizes;
}

// Test a name here before calling DebugTypesSize().at(), which throws for an unknown one.
bool isDebugType(const std::string &typeName) { return DebugTypesSize().count(typeName) != 0; }

} // namespace tabwright
