// The debuggable IEC type names and the stored size of each.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tabwright {

// How a value of a debuggable type is stored by the runtime.
enum class StoredLayout { U8, S8, S16, U16, S32, U32, S64, U64, F32, F64, IecString, IecTime };

struct TypeLayoutRow
{
    std::string typeName;
    StoredLayout layout;
};

// One row per debuggable type name, in the runtime header's order.
const std::vector<TypeLayoutRow> &SameEndianessTypeTranslator();
// Size in bytes of a stored layout.
int storedLayoutSize(StoredLayout layout);
// Type name -> stored size, built once from SameEndianessTypeTranslator().
const std::map<std::string, int> &DebugTypesSize();

bool isDebugType(const std::string &typeName);

} // namespace tabwright
