// A new project with a program, function blocks and a global list, and the
// variable assistant bound to it; the assistant's boxes are recorded.
#pragma once

#include "variables/GlobalVariableTableManager.h"
#include "variables/LocalVarTableManager.h"
#include "core/MdiSubWindowWithComponent.h"
#include "tree/PouComponent.h"
#include "project/PouInterfaceStore.h"
#include "project/Project.h"
#include "tree/ProjectManager.h"
#include "project/VarBranchManagers.h"
#include "variables/Variable.h"
#include "variables/assistant/VariableAssistant.h"
#include "project/plc_pou.h"
#include "project/ui/tests/NewPouAnswer.h"
#include "core/tests/ScriptedPrompts.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

#include <gtest/gtest.h>

class AssistantFixture : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so tests can use project and
    // assistant without checking them.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDomElement root = projectFile.createElement(QStringLiteral("project"));
        projectFile.appendChild(root);
        properties = projectFile.createElement(QStringLiteral("prjProperties"));
        root.appendChild(properties);
        // Warnings are recorded as "title: text" instead of shown; a test compares errors with
        // such strings.
        prompts.onWarning = [this](const QString &title, const QString &text) {
            errors << title + QStringLiteral(": ") + text;
        };
        manager.reset(ProjectManager::createProject(dir.path() + QStringLiteral("/P.vantrelprj"), &tree, &area,
                                                    nullptr, properties, nullptr, &store, &prompts));
        ASSERT_NE(manager, nullptr);
        project = manager->project();
        variableAssistant = std::make_unique<VariableAssistant>();
        variableAssistant->setProject(project, &prompts);
    }

    // The assistant goes before the project it is bound to. A test may already have reset the
    // manager; resetting it again does nothing.
    void TearDown() override
    {
        variableAssistant.reset();
        manager.reset();
    }

    // The answer must be in place before the call, as the manager asks for the name through the
    // prompts. Gives null when no block was made.
    PlcPou *newFunctionBlock(const QString &name)
    {
        prompts.onExec = newPouAnswer(name);
        PouComponent *component = manager->newFunctionBlock();
        return component ? component->plcPou() : nullptr;
    }

    PlcPou *program() const { return project->findPou(QStringLiteral("main")); }

    // first() needs a non-empty list, so the project must have its global table by now.
    GlobalVariableTableManager *globalList() const { return project->globalRootManager()->tables().first(); }

    static void addGlobal(VariableTableManager *list, const QString &name, const QString &type)
    {
        Variable *v = list->createVariable(name);
        v->setName(name);
        v->setType(type);
        list->insertVariable(v, -1);
    }

    // The manager is given pointers to the tree, area, store and prompts; declared before it, they
    // are destroyed after it.
    QTemporaryDir dir;
    QDomDocument projectFile;
    QDomElement properties;
    QTreeWidget tree;
    MyMdiArea area;
    PouInterfaceStore store;
    ScriptedPrompts prompts;
    std::unique_ptr<ProjectManager> manager;
    // The project's assistant, as the project's owner makes it.
    std::unique_ptr<VariableAssistant> variableAssistant;
    // Belongs to the manager and must not be used once that is reset.
    Project *project = nullptr;
    QStringList errors;
};
