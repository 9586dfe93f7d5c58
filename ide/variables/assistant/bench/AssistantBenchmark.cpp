// The variable assistant's rebuild and full expansion of a tree of more than
// 20000 nodes: 100 global instances of a function block with 200 members, beside
// its floor measured in the same run: a plain item model of the same nodes shown
// in a tree view and expanded whole.
#include "variables/GlobalVariableTableManager.h"
#include "variables/assistant/GLVarTree.h"
#include "core/MdiSubWindowWithComponent.h"
#include "tree/PouComponent.h"
#include "project/PouInterfaceStore.h"
#include "project/Project.h"
#include "tree/ProjectManager.h"
#include "variables/assistant/VarAssistantDialog.h"
#include "project/VarBranchManagers.h"
#include "variables/Variable.h"
#include "variables/assistant/VariableAssistant.h"
#include "project/plc_pou.h"
#include "foundation/bench/BenchFloor.h"
#include "foundation/bench/OffscreenBenchmarks.h"
#include "project/ui/tests/NewPouAnswer.h"
#include "core/tests/ScriptedPrompts.h"

#include <QApplication>
#include <QDomDocument>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Counts the node itself and everything below it, so a leaf gives 1; the node must not be null.
int countNodes(const IGLNode *node)
{
    int n = 1;
    for (int i = 0; i < node->childCount(); ++i)
        n += countNodes(node->child(i));
    return n;
}

void BM_AssistantRebuildAndExpand20000Nodes(benchmark::State &state)
{
    QTemporaryDir dir;
    QDomDocument file;
    QDomElement root = file.createElement(QStringLiteral("project"));
    file.appendChild(root);
    QDomElement properties = file.createElement(QStringLiteral("prjProperties"));
    root.appendChild(properties);
    QTreeWidget tree;
    MyMdiArea area;
    PouInterfaceStore store;
    ScriptedPrompts prompts;
    // Answers the box that asks for the new block's name, so it must be set before
    // newFunctionBlock() runs below.
    prompts.onExec = newPouAnswer(QStringLiteral("Motor"));
    std::unique_ptr<ProjectManager> manager(ProjectManager::createProject(
        dir.path() + QStringLiteral("/P.vantrelprj"), &tree, &area, nullptr, properties, nullptr, &store, &prompts));
    PlcPou *motor = manager->newFunctionBlock()->plcPou();
    for (int i = 0; i < 200; ++i)
        motor->addVariable(QStringLiteral("m%1").arg(i), QStringLiteral("BOOL"));
    GlobalVariableTableManager *gvl = manager->project()->globalRootManager()->tables().first();
    // Each instance opens up into all 200 members, which gives 100 x 200 = 20000 member nodes in
    // the assistant's tree.
    for (int i = 0; i < 100; ++i) {
        Variable *v = gvl->createVariable(QStringLiteral("inst%1").arg(i));
        v->setName(QStringLiteral("inst%1").arg(i));
        v->setType(QStringLiteral("Motor"));
        gvl->insertVariable(v, -1);
    }
    auto owned = std::make_unique<VariableAssistant>();
    VariableAssistant *assistant = owned.get();
    assistant->setProject(manager->project(), nullptr); // no cycles here: nothing to tell
    BesideFloor clock;
    for (auto _ : state) {
        clock.work([&] {
            // The first pass also creates the dialog; later passes reset the same one. The tree is
            // rebuilt in each.
            VarAssistantDialog *dialog = assistant->showDialog(true);
            dialog->treeView()->expandAll();
            benchmark::DoNotOptimize(dialog);
        });
        // The same shape without project, filter or cycle check: 1 + 100 + 100 x 200 = 20101
        // items. They are built anew in each pass and freed again at the end of this block.
        clock.floor([&] {
            // Declared before the view, so the view is destroyed first and does not outlive its
            // model.
            QStandardItemModel plain;
            QStandardItem *globals = new QStandardItem(QStringLiteral("Global Variables"));
            plain.appendRow(globals);
            for (int i = 0; i < 100; ++i) {
                auto *instance = new QStandardItem(QStringLiteral("inst%1 : Motor").arg(i));
                for (int m = 0; m < 200; ++m)
                    instance->appendRow(new QStandardItem(QStringLiteral("m%1 : BOOL").arg(m)));
                globals->appendRow(instance);
            }
            QTreeView view;
            view.setModel(&plain);
            view.expandAll();
            benchmark::DoNotOptimize(plain.rowCount());
        });
    }
    clock.report(state);
    // Counted after the loop, on the tree the last pass left; it includes the root and the table
    // nodes, so it comes out above the floor's 20101.
    state.counters["nodes"] = countNodes(assistant->tree()->root());
    // Unbound while the project still lives; the assistant, declared after the manager, is then
    // destroyed before it.
    assistant->setProject(nullptr, nullptr);
}
BENCHMARK(BM_AssistantRebuildAndExpand20000Nodes)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // Test mode sends QStandardPaths to separate test locations, so files found through it are not
    // the user's own.
    return runOffscreenBenchmarks(argc, argv, [] {
        QStandardPaths::setTestModeEnabled(true);
    });
}
