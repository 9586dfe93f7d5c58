// What the managers of a project's parts ask of the open project they belong
// to; the project's own object implements it and hands itself to them.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class ProjectContext
{
public:
    virtual ~ProjectContext() = default;

    virtual QString projectFilePath() const = 0;
    // Name and type of the global variables of these types (all when empty) in these lists.
    virtual QMap<QString, QString> getGlobalVariables(const QStringList &types, const QStringList &lists) = 0;
};
