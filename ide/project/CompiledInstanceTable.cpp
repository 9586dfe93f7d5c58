/*
 * Defines the interface's virtual destructor outside the header.
 */
#include "CompiledInstanceTable.h"

CompiledInstanceTable::~CompiledInstanceTable() = default;
