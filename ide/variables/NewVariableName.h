// The check of a name the user gives a new variable outside the variable lists
// (an I/O channel's, a field register's): the refusal shown, empty when the name may be used.
#pragma once

#include <QString>
#include <QStringList>

// An empty name passes: the channel or register then stays without a variable.
QString newVariableNameRefusal(const QString &name, const QStringList &blockNames, const QStringList &globalNames);
// The refusal of a name that a block or the language already takes.
QString keywordNameRefusal(const QString &name);
