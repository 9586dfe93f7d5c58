// What the resource roots, their nodes and tables use of the display that owns
// them: the area their tables open in, the prompts to the user, the choice
// of a string-list entry's visibility among the project's variables, and the
// variables of the project's last build.
#pragma once

#include "foundation/UserPrompts.h"

#include <QList>
#include <QString>
#include <QStringList>

class QMdiArea;
class VarCsvToMap;

class DisplayResourceHost
{
public:
    virtual ~DisplayResourceHost() = default;

    virtual QMdiArea *resourceArea() const = 0;
    virtual UserPrompts *prompts() const = 0;
    // What the pages, resources and their tables ask through: the prompts the display was handed.
    UserPrompts &userPrompts() const { return handedPrompts(prompts(), "The display"); }
    // Asks for one of the choices and, for a variable, one of the project's variables of
    // the data types (every type when empty). False when the user cancelled.
    virtual bool chooseVisibility(const QList<int> &dataTypes, const QStringList &choices, QString *choice,
                                  QString *variable) = 0;
    virtual const VarCsvToMap *compiledVariables() const = 0;
};
