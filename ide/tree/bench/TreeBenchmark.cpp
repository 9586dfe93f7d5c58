// The project tree: building the tree of a project with 1000 POUs in 50 folders,
// and the configuration refresh of the generated branches with 7 expansion
// modules and 64 Modbus devices. Each beside its floor, the same items made by
// the plainest means.
#include "modbus/ModbusDevice.h"
#include "modbus/PortConfigs.h"
#include "tree/PouComponent.h"
#include "project/PouInterfaceStore.h"
#include "project/Project.h"
#include "tree/ProjectFolderComponent.h"
#include "tree/ProjectInfoComponent.h"
#include "tree/ProjectManager.h"
#include "tree/ProjectTreeWidget.h"
#include "variables/Variable.h"
#include "project/plc_pou.h"
#include "foundation/bench/OffscreenBenchmarks.h"
#include "core/tests/ScriptedPrompts.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QMdiArea>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// The surroundings a project manager needs: a temporary directory, a project document, the tree,
// the window area, the interface store and scripted answers. The manager receives pointers to
// these members, so it must be destroyed before the fixture; the benchmarks ensure this by
// declaring it after the fixture.
struct Fixture
{
    Fixture()
    {
        QDomElement top = projectFile.createElement(QStringLiteral("project"));
        projectFile.appendChild(top);
        properties = projectFile.createElement(QStringLiteral("prjProperties"));
        top.appendChild(properties);
        // Both create and open use this one path, so a project saved by the first can be opened by
        // the second.
        path = dir.path() + QStringLiteral("/Big.vantrelprj");
    }

    ProjectManager *create()
    {
        return ProjectManager::createProject(path, &tree, &area, nullptr, properties, nullptr, &store, &prompts);
    }

    ProjectManager *open()
    {
        QString password;
        return ProjectManager::openProject(path, password, &tree, &area, nullptr, properties, nullptr, &store,
                                           &prompts);
    }

    // Declared first and so destroyed last: the directory is removed only after the other members
    // are gone.
    QTemporaryDir dir;
    QString path;
    QDomDocument projectFile;
    QDomElement properties;
    ProjectTreeWidget tree;
    QMdiArea area;
    PouInterfaceStore store;
    ScriptedPrompts prompts;
};

// 1000 POUs, 20 in each of 50 folders, saved as plc.xml.
void makeFolderProject(Fixture &f)
{
    std::unique_ptr<ProjectManager> manager(f.create());
    QTreeWidgetItem *root = manager->projectInfoComponent()->treeItem();
    QList<QTreeWidgetItem *> folders;
    for (int k = 0; k < 50; ++k) {
        // Answers the name question that newFolder asks, so no dialog waits for a user. The
        // handler is replaced on each pass, with k copied in, which gives Folder0 to Folder49. The
        // result is used at once without a test, so the answer has to let newFolder succeed.
        f.prompts.onText = [k](const QString &, const QString &, const QString &, bool *accepted) {
            *accepted = true;
            return QStringLiteral("Folder%1").arg(k);
        };
        ProjectFolderComponent *folder = manager->newFolder();
        insertChildItemSorted(root, folder->treeItem());
        folders << folder->treeItem();
    }
    Project *project = manager->project();
    // Odd numbers become function blocks and even ones programs, 500 of each: Prog0, Fb1, Prog2
    // and so on.
    for (int i = 0; i < 1000; ++i)
        i % 2 ? project->addCfcFunctionBlock(QStringLiteral("Fb%1").arg(i))
              : project->addCfcProgram(QStringLiteral("Prog%1").arg(i));
    manager->saveProject();
    // Reset on its own before reopening: reset(f.open()) alone would open the second manager while
    // the first still held the same tree and store.
    manager.reset();
    // Placed into the folders by reopening and moving the items.
    manager.reset(f.open());
    root = manager->projectInfoComponent()->treeItem();
    const QList<PouComponent *> nodes = manager->pouComponents();
    // Spreads the nodes round robin: nodes 3, 53, 103 and so on go to child 3, which makes 1000 /
    // 50 = 20 per folder. This and the cast need the root's first fifty children to be the
    // folders, and to stay so while the other items move away.
    for (int i = 0; i < nodes.size(); ++i)
        moveTreeItem(static_cast<TreeItemWithComponent *>(root->child(i % 50)), nodes.at(i)->treeItem());
    // Writes the placement to disk, where the timed openings read it.
    manager->saveProject();
}

// Building and saving the project happens before the loop and is not timed. The manager lives
// inside the loop body, so each pass measures both opening and closing the project, and the tree
// is free again for the next pass.
void BM_OpenTree1000PousIn50Folders(benchmark::State &state)
{
    Fixture f;
    makeFolderProject(f);
    for (auto _ : state) {
        std::unique_ptr<ProjectManager> manager(f.open());
        benchmark::DoNotOptimize(manager->pouComponents().size());
    }
}
BENCHMARK(BM_OpenTree1000PousIn50Folders)->Unit(benchmark::kMillisecond);

// Floor: parsing the same plc.xml and one plain item per POU and folder.
void BM_OpenTree1000PousIn50FoldersFloor(benchmark::State &state)
{
    Fixture f;
    makeFolderProject(f);
    QFile file(f.dir.path() + QStringLiteral("/plc.xml"));
    file.open(QIODevice::ReadOnly);
    // The file is read once outside the loop, so the floor times parsing and item building but no
    // disk access.
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        QDomDocument doc;
        doc.setContent(bytes);
        // The tree and its items are destroyed at the end of each pass, so their teardown counts,
        // as the manager's does in the benchmark above.
        QTreeWidget tree;
        auto *root = new QTreeWidgetItem(QStringList(QStringLiteral("Big")));
        tree.addTopLevelItem(root);
        const QDomNodeList pous = doc.elementsByTagName(QStringLiteral("pou"));
        // The POUs and then the folders all go directly under the root; the floor matches the
        // items made, not their nesting.
        for (int i = 0; i < pous.count(); ++i)
            root->addChild(new QTreeWidgetItem(QStringList(pous.at(i).toElement().attribute(QStringLiteral("name")))));
        const QDomNodeList folders = doc.elementsByTagName(QStringLiteral("folder"));
        for (int i = 0; i < folders.count(); ++i)
            root->addChild(new QTreeWidgetItem(QStringList(folders.at(i).toElement().attribute(QStringLiteral("name")))));
        tree.expandAll();
        benchmark::DoNotOptimize(root->childCount());
    }
}
BENCHMARK(BM_OpenTree1000PousIn50FoldersFloor)->Unit(benchmark::kMillisecond);

// The input of the refresh: seven modules of one kind, and 16 + 16 + 32 = 64 devices over two
// serial ports and one TCP configuration. The name prefixes keep the devices of different ports
// apart.
struct Configuration
{
    Configuration()
    {
        for (int i = 0; i < 7; ++i)
            modules << QStringLiteral("NX-E8DI");
        // The two serial ports are told apart by their index, so it is set before the devices are
        // added.
        rtu1.setIndex(0);
        rtu2.setIndex(1);
        for (int i = 0; i < 16; ++i) {
            rtu1.addGenericDevice(QStringLiteral("Rtu1_%1").arg(i));
            rtu2.addGenericDevice(QStringLiteral("Rtu2_%1").arg(i));
        }
        for (int i = 0; i < 32; ++i)
            tcp.addGenericDevice(QStringLiteral("Tcp_%1").arg(i));
    }
    QStringList modules;
    RS485Config rtu1, rtu2;
    TcpConfig tcp;
};

void BM_RefreshBranches7Modules64Devices(benchmark::State &state)
{
    Fixture f;
    // Declared before the manager, which is handed pointers to these configurations, so they
    // outlive it.
    Configuration c;
    std::unique_ptr<ProjectManager> manager(f.create());
    // One manager serves all passes with the same input, so from the second pass on this times a
    // refresh of an unchanged configuration.
    for (auto _ : state) {
        manager->updateExtendModules(c.modules);
        manager->updateModbusDevices({&c.rtu1, &c.rtu2}, {&c.tcp});
    }
}
BENCHMARK(BM_RefreshBranches7Modules64Devices)->Unit(benchmark::kMillisecond);

// Floor: the same variables and one plain item per table and variable.
void BM_RefreshBranches7Modules64DevicesFloor(benchmark::State &state)
{
    Configuration c;
    for (auto _ : state) {
        QTreeWidget tree;
        auto *root = new QTreeWidgetItem(QStringList(QStringLiteral("branches")));
        tree.addTopLevelItem(root);
        QList<Variable> all;
        // Adds one table item with a child per name, and keeps a typed Variable for each, so that
        // the floor includes the cost of the values as well as the items.
        auto add = [&](const QString &table, const QStringList &names) {
            auto *item = new QTreeWidgetItem(QStringList(table));
            root->addChild(item);
            for (const QString &name : names) {
                Variable v;
                v.setName(name);
                v.setType(QStringLiteral("BYTE"));
                all << v;
                item->addChild(new QTreeWidgetItem(QStringList(name)));
            }
        };
        // The modules share one name, so the position makes each unique: the first gives the table
        // NX-E8DI_0 with the variables NX-E8DI_0 and NX-E8DI_0_ERR.
        for (int i = 0; i < c.modules.size(); ++i) {
            const QString name = c.modules.at(i) + QLatin1Char('_') + QString::number(i);
            add(name, {name, name + QStringLiteral("_ERR")});
        }
        // Four variables per device: 64 * 4 = 256, with the modules' 7 * 2 = 14 makes 270
        // variables in 71 tables.
        for (int i = 0; i < 64; ++i) {
            const QString n = QString::number(i);
            add(QStringLiteral("Device") + n, {QStringLiteral("errcode") + n, QStringLiteral("miss") + n,
                                               QStringLiteral("missCnt") + n, QStringLiteral("switch") + n});
        }
        benchmark::DoNotOptimize(all.size());
    }
}
BENCHMARK(BM_RefreshBranches7Modules64DevicesFloor)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv, [] {
        // Test mode points the writable QStandardPaths locations at separate test directories, so
        // a run does not mix its files with the user's own.
        QStandardPaths::setTestModeEnabled(true);
    });
}
