// What the table editor's tests share: a stand-in for the open project's names,
// and scripted prompts that record every warning.
#pragma once

#include <QStringList>

#include "core/tests/ScriptedPrompts.h"
#include "variables/Variable.h"
#include "variables/VariableNameEnvironment.h"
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

// The names and prompts a test hands to its lists; the warnings' texts are kept.
class UiScope
{
public:
    UiScope()
    {
        prompts.onWarning = [this](const QString &, const QString &text) { warnings << text; };
    }
    // The list checks these names and its model warns through these prompts.
    VarTableModel *attach(VariableTableManager &list)
    {
        list.setNameEnvironment(&names);
        return list.createModel(prompts);
    }
    // The action of the menu with this text, as the user would pick it.
    static QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    FakeNames names;
    ScriptedPrompts prompts;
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
