// The library pane's file readers over damaged files: nothing crashes or leaks.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

// Both targets take raw bytes with an explicit length, so an input needs no terminator and may
// have size zero.
int libraryTreeFileFuzz(const uint8_t *data, size_t size);
int favoritesFileFuzz(const uint8_t *data, size_t size);

namespace {
// Runs the inputs one after another through a single target and expects 0 for each. EXPECT rather
// than ASSERT lets the remaining inputs run after a failure, which prints the offending bytes up
// to their first NUL.
void feed(int (*target)(const uint8_t *, size_t), const QList<QByteArray> &inputs)
{
    for (const QByteArray &bytes : inputs)
        EXPECT_EQ(target(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), 0)
            << bytes.constData();
}
} // namespace

TEST(LibraryFuzzInputs, DamagedTreeFilesRead)
{
    // The inputs go from empty, through an entry outside a folder, to invalid UTF-8 in a document
    // whose outer elements stay open.
    feed(libraryTreeFileFuzz,
         {"", "<LibraryTreee/>", "<LibraryTreee><FBDTree><Subroutine LibStandardName=\"X\"/></FBDTree></LibraryTreee>",
          "<LibraryTreee><FBDTree><Folder><Folder><Folder><Subroutine isIecTypeConv=\"TRUE\"/></Folder></Folder>"
          "</Folder></FBDTree></LibraryTreee>",
          "<LibraryTreee><FBDTree><Folder Name=\"\xff\xfe\"><Subroutine LibStandardName=\"A\" itemIcon=\" \t\"/>"
          "<Subroutine LibStandardName=\"A\" isIecTypeConv=\"TRUE\"/></Folder>",
          "<LibraryTreee><FBDTree><Folder Name=\"a\"><Subroutine LibStandardName=\"ALL\" isIecTypeConv=\"TRUE\"/>"
          "</Folder><Folder/></FBDTree><FBDTree/></LibraryTreee>"});
}

TEST(LibraryFuzzInputs, DamagedFavouritesFilesReadAndWrite)
{
    // These cover repeated names, elements left open and a Latin-1 document whose byte E4 is valid
    // only under its declared encoding.
    feed(favoritesFileFuzz,
         {"", "<a/>", "<FavoriteTree><FavoritesBar name=\"\"/></FavoriteTree>",
          "<FavoriteTree><FavoritesBar><Folder><Folder name=\"x\"><Subroutine/><Subroutine name=\"x\"/></Folder>"
          "</Folder><Subroutine name=\"\xc3\xa4\"/></FavoritesBar></FavoriteTree>",
          "<FavoriteTree><FavoritesBar><Folder name=\"a\"><Folder name=\"a\"/></Folder><Folder name=\"a\">",
          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><FavoritesBar name=\"\xe4\"><Subroutine name=\"\xe4\"/>"
          "</FavoritesBar></R>"});
}
