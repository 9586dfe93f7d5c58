// The instance paths of the last build, per POU type name in upper case; the
// compiled-variable table of online communication provides them.
#pragma once

#include <QStringList>

class CompiledInstanceTable
{
public:
    virtual ~CompiledInstanceTable();
    virtual QStringList instancePaths(const QString &upperTypeName) const = 0;

    static CompiledInstanceTable *current();
    static void setCurrent(CompiledInstanceTable *table);
};
