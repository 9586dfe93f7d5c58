// What the table editor's tests share: a stand-in for the open project's names,
// and recorders for the warning boxes.
#pragma once

#include <QStringList>

#include "variables/Variable.h"
#include "variables/VariableNameEnvironment.h"
#include "VariablePrompts.h"
#include "variables/VariableTableManager.h"

class FakeNames : public VariableNameEnvironment
{
public:
    QStringList globals;
    QStringList blocks {QStringLiteral("TON")};
    QStringList functionBlocks {QStringLiteral("TON")};
    QStringList globalVariableNames() const override { return globals; }
    QStringList blockNames() const override { return blocks; }
    QStringList functionBlockNames() const override { return functionBlocks; }
};

// Installs the names and records every warning while it lives.
class UiScope
{
public:
    UiScope()
    {
        VariableNameEnvironment::setCurrent(&names);
        setVariableWarningHandler([this](const QString &, const QString &text) { warnings << text; });
    }
    ~UiScope()
    {
        VariableNameEnvironment::setCurrent(nullptr);
        setVariableWarningHandler(nullptr);
        setVariableDialogRunner(nullptr);
        setVariableMenuRunner(nullptr);
    }
    FakeNames names;
    QStringList warnings;
};

inline Variable *addVariable(VariableTableManager &list, const QString &name, const QString &type = "BOOL")
{
    Variable *v = list.createVariable(name);
    v->setName(name);
    v->setType(type);
    list.insertVariable(v, -1);
    return v;
}
