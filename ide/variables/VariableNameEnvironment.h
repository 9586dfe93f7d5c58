// What variable lists need to know of the open project and the block catalogue:
// the names of all global variables and of every callable block. The process
// control provides it; without one, no project is open.
#pragma once

#include <QStringList>

class VariableNameEnvironment
{
public:
    virtual ~VariableNameEnvironment();
    virtual QStringList globalVariableNames() const = 0;
    virtual QStringList blockNames() const = 0;

    static VariableNameEnvironment *current();
    static void setCurrent(VariableNameEnvironment *environment);
};

// True for IEC 61131-3 reserved words and type names, compared without letter case.
bool isReservedIecName(const QString &name);
