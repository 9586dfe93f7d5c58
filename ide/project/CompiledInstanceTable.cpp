#include "CompiledInstanceTable.h"

namespace {
CompiledInstanceTable *installedTable = nullptr;
}

CompiledInstanceTable::~CompiledInstanceTable()
{
    if (installedTable == this)
        installedTable = nullptr;
}

CompiledInstanceTable *CompiledInstanceTable::current() { return installedTable; }

void CompiledInstanceTable::setCurrent(CompiledInstanceTable *table) { installedTable = table; }
