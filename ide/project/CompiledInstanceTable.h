// The instance paths of the last build, per POU type name in upper case; the
// compiled-variable table of online communication provides them, and the owner
// of that table and of the project hands it to the project.
#pragma once

#include <QStringList>

class CompiledInstanceTable
{
public:
    virtual ~CompiledInstanceTable();
    virtual QStringList instancePaths(const QString &upperTypeName) const = 0;
};
