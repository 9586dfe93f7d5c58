// What variable lists need to know of the open project and the block catalogue:
// the names of all global variables and of every callable block. The project
// hands its own to the lists it makes; a list without one belongs to no project.
#pragma once

#include <QStringList>

class VariableNameEnvironment
{
public:
    virtual ~VariableNameEnvironment();
    virtual QStringList globalVariableNames() const = 0;
    virtual QStringList blockNames() const = 0;
    // The function-block types among the blocks: a variable of such a type is an instance.
    virtual QStringList functionBlockNames() const { return QStringList(); }
    // The separator the CSV export writes: "," or ";".
    virtual QString csvSeparator() const { return QStringLiteral(","); }
};

// True for IEC 61131-3 reserved words and type names, compared without letter case.
bool isReservedIecName(const QString &name);
