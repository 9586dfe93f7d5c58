#pragma once
// 1000 DINT variables published in the firmware's debug table as a loaded
// program would publish them; withdrawn again on destruction.
extern "C" {
#include "progiface.h"
#include "userprog.h"
}

#include <cstdint>
#include <vector>

struct PublishedVariables
{
    std::vector<int32_t> values = std::vector<int32_t>(1000, 7);
    std::vector<DebugVarDescriptor> table;
    PublishedVariables()
    {
        for (auto &v : values)
            table.push_back(DebugVarDescriptor{&v, 4});
        ProgramTablesLock();
        g_varTable = table.data();
        g_varCount = uint32_t(table.size());
        ProgramTablesUnlock();
    }
    ~PublishedVariables()
    {
        ProgramTablesLock();
        g_varTable = nullptr;
        g_varCount = 0;
        ProgramTablesUnlock();
    }
};
