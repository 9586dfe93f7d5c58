// What the IO mapping table needs of the open project: the names a bound variable must
// not take, and the renames of its references in the program and on the HMI pages. The
// configuration manager implements it; without one the table checks identifiers only.
#pragma once

#include <QStringList>

class UserPrompts;

class IoMappingServices
{
public:
    virtual ~IoMappingServices();
    // What the table asks of the user goes there; its owner hands them.
    virtual UserPrompts *prompts() const { return nullptr; }
    virtual QStringList globalVariableNames() const = 0;
    virtual QStringList blockNames() const = 0;
    // Asks per reference under the shared rename choice.
    virtual void renameProgramReferences(const QString &oldName, const QString &newName) = 0;
    virtual void renameDisplayReferences(const QString &newName, const QString &oldName) = 0;
};
