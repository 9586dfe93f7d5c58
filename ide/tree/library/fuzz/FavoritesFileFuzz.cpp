// Fuzz target of the favourites file reader: any bytes as the file, read into a
// tree, written and read again.
#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "foundation/fuzz/QuietPrompts.h"
#include "tree/library/LibraryFavoriteTree.h"

int favoritesFileFuzz(const uint8_t *data, size_t size)
{
    if (!qApp) {
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    QTemporaryDir dir;
    LibraryFavoriteTree tree;
    tree.setPrompts(&quietPrompts());
    tree.setFilePath(dir.path() + QStringLiteral("/FavoritesTree.xml"));
    tree.readFavorites(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    tree.saveFavorites();
    LibraryFavoriteTree again;
    again.setPrompts(&quietPrompts());
    again.setFilePath(tree.filePath());
    again.loadFavorites();
    // What it wrote it reads whole.
    if (!again.partlyRead().isWhole())
        abort();
    return 0;
}
