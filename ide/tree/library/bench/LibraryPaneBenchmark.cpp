// Filling the library pane as the programming window does at start-up: the shipped
// tree file, the favourites file, every standard function and standard-library
// block, the favourites written. The floor builds the same number of plain items
// in the same folders, without file, icons or favourites.
#include "project/BlockLibraries.h"
#include "tree/library/LibraryFavoriteTree.h"
#include "tree/library/LibraryTree.h"
#include "foundation/bench/OffscreenBenchmarks.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Compares the full cost of filling the library pane with the cost of plain Qt items. Both
// benchmarks load the functions and libraries before their loops, so reading that data is not
// timed. The first then builds, connects, fills and destroys a real LibraryTree and
// LibraryFavoriteTree in each pass, reading and writing a small favourites file prepared
// beforehand; the second only appends items to a bare model. The gap between the two is what the
// pane adds. main hands both to the offscreen runner.
const QString shippedTree = QStringLiteral(NOXA_DIST_DIR "/cfg/customLibTree/customLibTree.xml");

void BM_LibraryPaneFill(benchmark::State &state)
{
    const QList<IECStandardFuncPara> functions = BlockLibraries::loadStandardFunctions(QStringLiteral(NOXA_DIST_DIR));
    const QList<BlockLibrary> libraries = BlockLibraries::loadStandardLibraries(QStringLiteral(NOXA_DIST_DIR));
    QTemporaryDir dir;
    // The directory is declared outside the loop because each pass reads and rewrites this one
    // file; it is deleted when the function returns.
    const QString favourites = dir.path() + QStringLiteral("/FavoritesTree.xml");
    {
        // Twenty favourites in two folders.
        LibraryTree tree;
        LibraryFavoriteTree favouriteTree;
        favouriteTree.setFilePath(favourites);
        favouriteTree.readFavorites(
            "<FavoriteTree><FavoritesBar name=\"Favorites Bar\"><Folder name=\"A\"><Subroutine name=\"TON\"/>"
            "<Subroutine name=\"CTU\"/><Subroutine name=\"ADD\"/><Subroutine name=\"INT_TO_REAL\"/></Folder>"
            "<Folder name=\"B\"><Subroutine name=\"SEL\"/><Subroutine name=\"MUX\"/></Folder></FavoritesBar>"
            "</FavoriteTree>");
        // Writes the file that the loop loads. The enclosing scope then destroys both trees, so no
        // widget from the preparation lives on into the timed part.
        favouriteTree.saveFavorites();
    }
    for (auto _ : state) {
        LibraryTree tree;
        // Constructed and destroyed within the pass, so both are part of the measured time.
        LibraryFavoriteTree favouriteTree;
        favouriteTree.setFilePath(favourites);
        tree.loadLibraryTree(shippedTree);
        favouriteTree.loadFavorites();
        // Connected before any block is placed, so that favourites read from the file can take
        // their places as the library fills.
        favouriteTree.followLibrary(tree.libraryModel());
        QObject::connect(&tree, &LibraryTree::loadFavoritesTree, &favouriteTree, &LibraryFavoriteTree::loadOpen);
        // A fresh copy per pass keeps whatever the call does to its list from reaching the next
        // pass.
        QList<IECStandardFuncPara> placed = functions;
        tree.loadStandardFunctions(placed);
        for (const BlockLibrary &library : libraries) {
            QList<FuncBlockPara> blocks = library.second;
            tree.addBlockItems(blocks);
        }
        favouriteTree.saveFavorites();
        benchmark::DoNotOptimize(placed.size());
    }
    state.counters["items"] = functions.size() + 10;
}
BENCHMARK(BM_LibraryPaneFill)->Unit(benchmark::kMillisecond);

void BM_LibraryPaneFillFloor(benchmark::State &state)
{
    const QList<IECStandardFuncPara> functions = BlockLibraries::loadStandardFunctions(QStringLiteral(NOXA_DIST_DIR));
    const QList<BlockLibrary> libraries = BlockLibraries::loadStandardLibraries(QStringLiteral(NOXA_DIST_DIR));
    for (auto _ : state) {
        QStandardItemModel model;
        QHash<QString, QStandardItem *> folders;
        auto folder = [&](const QString &name) {
            // operator[] inserts a null pointer for an unknown name, and the reference lets the
            // new folder be stored in that slot. Two functions with the same funcType thus share
            // one folder.
            QStandardItem *&f = folders[name];
            if (!f) {
                f = new QStandardItem(name);
                model.appendRow(f);
            }
            return f;
        };
        for (const IECStandardFuncPara &f : functions)
            folder(f.funcType)->appendRow(new QStandardItem(f.name));
        for (const BlockLibrary &library : libraries)
            for (const FuncBlockPara &b : library.second)
                folder(library.first)->appendRow(new QStandardItem(b.name));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_LibraryPaneFillFloor)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv, [] {
        // Qt's test mode redirects the writable standard locations, so a run does not touch the
        // user's own settings and data.
        QStandardPaths::setTestModeEnabled(true);
    });
}
