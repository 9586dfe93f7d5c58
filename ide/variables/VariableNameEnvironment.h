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
    // The function-block types among the blocks: a variable of such a type is an instance.
    virtual QStringList functionBlockNames() const { return QStringList(); }
    // The separator the CSV export writes: "," or ";".
    virtual QString csvSeparator() const { return QStringLiteral(","); }

    static VariableNameEnvironment *current();
    static void setCurrent(VariableNameEnvironment *environment);
};

// The file choosers and warnings of the CSV exchange; the table editor installs
// the real ones, tests their own.
class CsvExchangePrompts
{
public:
    virtual ~CsvExchangePrompts();
    // Empty when cancelled.
    virtual QString saveFileName(const QString &caption, const QString &filter) = 0;
    virtual QString openFileName(const QString &caption, const QString &filter) = 0;
    virtual void warning(const QString &title, const QString &text) = 0;

    static CsvExchangePrompts *current();
    static void setCurrent(CsvExchangePrompts *prompts);
};

// True for IEC 61131-3 reserved words and type names, compared without letter case.
bool isReservedIecName(const QString &name);
