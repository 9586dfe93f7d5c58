// The favourites through the real widgets: the file across restarts (user-library
// favourites too), the dialog, moves by drag and drop, removal and renaming.
#include "tree/library/AddToFavoritesDialog.h"
#include "tree/library/LibraryFavoriteTree.h"
#include "tree/library/LibraryTree.h"
#include "tree/library/LibraryTreeModel.h"
#include "core/tests/ScriptedPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Each test builds one or more Panes, which wire a library tree to a favourites tree over one file
// in the fixture's temporary directory; a further Pane on the same file stands for a restart.
// Results are read back in two ways: from the tree as path lines by shownFavourites, and from disk
// as bytes by readFile. ScriptedPrompts takes the user's place, with handlers that answer the add
// dialog and the context menu and collect warnings. A handler must be set before the action that
// opens its dialog or menu, since that action runs it on the spot.
const QString shippedTree = QStringLiteral(NOXA_DIST_DIR "/cfg/customLibTree/customLibTree.xml");

// Gives empty bytes for a file that cannot be opened as well as for an empty one, so tests that
// care about the difference use QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folders on the way. A failed ASSERT_TRUE leaves only this helper, not the calling
// test. The content reaches the disk when file is destroyed at the end, so callers can read it at
// once.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The favourites as "folder/.../name" lines, depth first.
void describe(QStandardItem *item, const QString &prefix, QStringList &out)
{
    for (int row = 0; row < item->rowCount(); ++row) {
        QStandardItem *child = item->child(row);
        const bool folder = libTreeItem(child)->isFolder();
        // The slash marks folders, so an empty folder A gives "A/" and cannot be mistaken for a
        // block named A; a TON inside gives the next line, "A/TON".
        out << prefix + child->text() + (folder ? QStringLiteral("/") : QString());
        if (folder)
            describe(child, prefix + child->text() + QLatin1Char('/'), out);
    }
}

// The root item itself is not listed, which is why tests check its text separately.
QStringList shownFavourites(LibraryFavoriteTree &favourites)
{
    QStringList out;
    describe(favourites.rootItem(), QString(), out);
    return out;
}

// Answers the add dialog: picks the folder (empty: cancels) and lists what was offered.
void answerAddDialog(ScriptedPrompts &prompts, const QString &folder, QStringList *offered = nullptr,
                     QString *current = nullptr)
{
    // The captures are copies, so the folder name is kept, but offered and current are copied as
    // pointers: the strings they point to must still exist when the dialog runs. The handler stays
    // in place until another replaces it.
    prompts.onExec = [=](QDialog *shown) {
        auto *dialog = qobject_cast<AddToFavoritesDialog *>(shown);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("comboBox"));
        if (offered)
            for (int i = 0; i < combo->count(); ++i)
                *offered << combo->itemText(i);
        // Read before a folder is picked below, so it reports the dialog's own preselection.
        if (current)
            *current = combo->currentText();
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (folder.isEmpty()) {
            buttons->button(QDialogButtonBox::Cancel)->click();
        } else {
            combo->setCurrentText(folder);
            buttons->button(QDialogButtonBox::Ok)->click();
        }
        // The click has already closed the dialog, so its result tells whether it was accepted or
        // cancelled.
        return dialog->result();
    };
}

FuncBlockPara blockRecord(const QString &name)
{
    FuncBlockPara block;
    block.name = name;
    return block;
}

// The library pane as the programming window builds it, on a favourites file of the test's.
struct Pane
{
    // The prompts are set first because loading the favourites can already raise a warning. The
    // favourites are loaded and connected before blocks are added, so waiting favourites can be
    // placed as their blocks arrive. With fill false the constructor stops before adding blocks
    // and before saving: the file stays as it was found and its favourites stay unplaced.
    Pane(const QString &favouritesFile, ScriptedPrompts &prompts, bool fill = true) : prompts(prompts)
    {
        library.setPrompts(&prompts);
        favourites.setPrompts(&prompts);
        favourites.setFilePath(favouritesFile);
        library.loadLibraryTree(shippedTree);
        favourites.loadFavorites();
        favourites.followLibrary(library.libraryModel());
        QObject::connect(&library, &LibraryTree::loadFavoritesTree, &favourites, &LibraryFavoriteTree::loadOpen);
        QObject::connect(&library, &LibraryTree::addToFavorites, &favourites,
                         &LibraryFavoriteTree::loadAddFavoriteItem);
        if (!fill)
            return;
        QList<FuncBlockPara> blocks{blockRecord("TON"), blockRecord("CTU"), blockRecord("On_Delay")};
        library.addBlockItems(blocks);
        favourites.saveFavorites();
    }

    // Asks the tree for the block's folder first, then searches the direct children of the
    // top-level items, which also reaches blocks of imported libraries such as ValveOpen. Returns
    // null when neither finds it; deeper levels are not searched in the second step.
    LibTreeStandardItem *libraryBlock(const QString &standardName)
    {
        LibTreeStandardItem *folder = library.folderOf(standardName);
        for (int row = 0; folder && row < folder->rowCount(); ++row)
            if (libTreeItem(folder->child(row))->standardName() == standardName)
                return libTreeItem(folder->child(row));
        for (int row = 0; row < library.libraryModel()->rowCount(); ++row) {
            QStandardItem *top = library.libraryModel()->item(row);
            for (int r = 0; r < top->rowCount(); ++r)
                if (libTreeItem(top->child(r))->standardName() == standardName)
                    return libTreeItem(top->child(r));
        }
        return nullptr;
    }

    // Follows the path by shown text, one level per part: "A/A1/TON" goes from the root to A, then
    // A1, then TON. Among children of the same name the first wins. Once a part is missing, item
    // stays null through the remaining parts, and tests rely on a null result for something that
    // is gone.
    LibTreeStandardItem *favourite(const QString &path)
    {
        QStandardItem *item = favourites.rootItem();
        for (const QString &part : path.split(QLatin1Char('/'))) {
            QStandardItem *next = nullptr;
            for (int row = 0; item && row < item->rowCount() && !next; ++row)
                if (item->child(row)->text() == part)
                    next = item->child(row);
            item = next;
        }
        return libTreeItem(item);
    }

    // Scripts the dialog's answer, then emits the signal the library pane would send. The
    // connection is direct, so the dialog has been answered and the favourite handled when this
    // returns.
    void addFavourite(const QString &standardName, const QString &folder)
    {
        answerAddDialog(prompts, folder);
        emit library.addToFavorites(libraryBlock(standardName));
    }

    ScriptedPrompts &prompts;
    LibraryTree library;
    // Declared after library and therefore destroyed before it, so the library model it follows
    // outlives it.
    LibraryFavoriteTree favourites;
};

// Types a new name into the open name editor and confirms it.
void renameInEditor(LibraryFavoriteTree &tree, const QString &name)
{
    // The editor is found as the widget at the current index, so this works only while that item
    // is being edited, as it is right after newFolder.
    auto *editor = qobject_cast<QLineEdit *>(tree.indexWidget(tree.currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegate commits the text of a line editor through a queued call after Return;
    // without handling the pending events the old name would still be there.
    QApplication::processEvents();
}

// GoogleTest makes a new fixture for every test, so no file, handler or warning carries over from
// one test to another.
class FavouritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Title and text are joined by a bar, so one string comparison covers both.
        prompts.onWarning = [this](const QString &title, const QString &text) { warnings << title + '|' + text; };
    }
    // The folders below the temporary directory do not exist at first. A test that does not call
    // writeFile therefore also checks that saving creates them.
    QString file() const { return dir.path() + QStringLiteral("/cfg/customLibTree/FavoritesTree.xml"); }
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    QStringList warnings;
};
} // namespace

TEST_F(FavouritesTest, FavouritesOfStandardAndUserLibrariesSurviveRestarts)
{
    {
        Pane pane(file(), prompts);
        EXPECT_EQ(pane.favourites.filePath(), file());
        pane.favourites.show();
        pane.favourites.newFolder();
        ASSERT_NE(pane.favourite("New Folder"), nullptr);
        // A new folder is saved at once under its provisional name, before the user has typed one.
        EXPECT_TRUE(readFile(file()).contains("New Folder"));
        // Letters outside ASCII check that names survive both the editor and the file.
        renameInEditor(pane.favourites, QStringLiteral("Zähler ü"));
        ASSERT_NE(pane.favourite("Zähler ü"), nullptr);
        pane.addFavourite("CTU", "Zähler ü");
        pane.addFavourite("On_Delay", "Favorites Bar");
        // ValveOpen comes from a user library, which a Pane does not add by itself; later starts
        // must link it again before the favourite can be shown.
        ASSERT_TRUE(pane.library.addImportedLibrary("Valves", {blockRecord("ValveOpen")}, false));
        pane.addFavourite("ValveOpen", "Zähler ü");
        // On_Delay is the standard name used to find the block, while "On-delay" is the text its
        // item shows.
        EXPECT_EQ(shownFavourites(pane.favourites), QStringList({"Zähler ü/", "Zähler ü/CTU", "Zähler ü/ValveOpen",
                                                                 "On-delay"}));
    }
    const QByteArray written = readFile(file());
    // The file carries no XML declaration; XML without one is read as UTF-8, which is the encoding
    // the next check expects.
    EXPECT_FALSE(written.startsWith("<?xml"));
    EXPECT_TRUE(written.contains(QStringLiteral("Zähler ü").toUtf8()));

    // Next start: the file is written before the user libraries are linked again.
    {
        Pane pane(file(), prompts);
        EXPECT_EQ(shownFavourites(pane.favourites), QStringList({"Zähler ü/", "Zähler ü/CTU", "On-delay"}));
        // The library is not linked yet, so the favourite is missing from the tree but remembered
        // with its folder. The constructor's save must write it too, or this start would lose it.
        EXPECT_NE(pane.favourites.pendingFolderOf("ValveOpen"), nullptr);
        EXPECT_TRUE(readFile(file()).contains("ValveOpen"));
        ASSERT_TRUE(pane.library.addImportedLibrary("Valves", {blockRecord("ValveOpen")}, false));
        EXPECT_EQ(shownFavourites(pane.favourites),
                  QStringList({"Zähler ü/", "Zähler ü/CTU", "Zähler ü/ValveOpen", "On-delay"}));
        LibTreeStandardItem *copy = pane.favourite("Zähler ü/ValveOpen");
        // The copy in the favourites must be tied to the library's present item, not merely carry
        // the same name.
        EXPECT_EQ(pane.favourites.libraryItemOf(copy), pane.libraryBlock("ValveOpen"));

        // Unlinked and linked again (a refresh): the favourite waits and comes back once.
        pane.library.removeLibraryItems("Valves", {"ValveOpen"});
        EXPECT_EQ(shownFavourites(pane.favourites), QStringList({"Zähler ü/", "Zähler ü/CTU", "On-delay"}));
        // Saving while ValveOpen is waiting is the case that could drop it from the file; the
        // third start below depends on its still being there.
        ASSERT_TRUE(pane.favourites.saveFavorites());
        ASSERT_TRUE(pane.library.addImportedLibrary("Valves", {blockRecord("ValveOpen")}, false));
        ASSERT_TRUE(pane.library.addImportedLibrary("Valves", {blockRecord("ValveOpen")}, false));
        // Linking twice must leave CTU and one ValveOpen, two rows; a second copy would make it
        // three.
        EXPECT_EQ(pane.favourite("Zähler ü")->rowCount(), 2);
        EXPECT_EQ(pane.favourites.libraryItemOf(pane.favourite("Zähler ü/ValveOpen")),
                  pane.libraryBlock("ValveOpen"));
    }
    {
        Pane pane(file(), prompts);
        ASSERT_TRUE(pane.library.addImportedLibrary("Valves", {blockRecord("ValveOpen")}, false));
        EXPECT_EQ(shownFavourites(pane.favourites),
                  QStringList({"Zähler ü/", "Zähler ü/CTU", "Zähler ü/ValveOpen", "On-delay"}));
    }
}

// Folders are created as b, then a, so the tree's order of creation can be told from the dialog's
// order by name. The dialog also offers the root, which is its preselection.
TEST_F(FavouritesTest, DialogOffersFoldersByNameAndAddsABlockOnce)
{
    Pane pane(file(), prompts);
    pane.favourites.show();
    pane.favourites.newFolder();
    renameInEditor(pane.favourites, "b");
    pane.favourites.newFolder();
    renameInEditor(pane.favourites, "a");
    QStringList offered;
    QString current;
    // The empty folder name makes the handler press Cancel, so this round only records what was
    // offered and must add nothing.
    answerAddDialog(prompts, QString(), &offered, &current);
    emit pane.library.addToFavorites(pane.libraryBlock("TON"));
    EXPECT_EQ(offered, QStringList({"Favorites Bar", "a", "b"}));
    EXPECT_EQ(current, QStringLiteral("Favorites Bar"));
    EXPECT_EQ(shownFavourites(pane.favourites), QStringList({"b/", "a/"}));

    pane.addFavourite("TON", "b");
    // With the file gone, its reappearance proves that the second add saves even though TON is
    // already a favourite and stays in b.
    QFile::remove(file());
    pane.addFavourite("TON", "a");
    EXPECT_EQ(shownFavourites(pane.favourites), QStringList({"b/", "b/TON", "a/"}));
    EXPECT_TRUE(QFile::exists(file())); // saved again, nothing added
    LibTreeStandardItem *copy = pane.favourite("b/TON");
    // A block can be dragged but takes no drops, unlike a folder.
    EXPECT_FALSE(copy->flags() & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(copy->flags() & Qt::ItemIsDragEnabled);
    EXPECT_EQ(copy->standardName(), QStringLiteral("TON"));
    // The copy carries the whole block record, not just the displayed name.
    EXPECT_EQ(copy->data(LibTreeStandardItem::RecordRole).value<FuncBlockPara>().name, QStringLiteral("TON"));

    // Blocks drag "newBlock", folders "FavoriteItemMove", the root nothing.
    std::unique_ptr<QMimeData> block(pane.favourites.favoritesModel()->mimeData({copy->index()}));
    EXPECT_EQ(block->formats(), QStringList{"newBlock"});
    EXPECT_EQ(block->data("newBlock"), libraryDragPayload("TON"));
    std::unique_ptr<QMimeData> folder(pane.favourites.favoritesModel()->mimeData({pane.favourite("a")->index()}));
    EXPECT_EQ(folder->formats(), QStringList{"FavoriteItemMove"});
    // The root yields no drag data at all, so a drag cannot start from it.
    EXPECT_EQ(pane.favourites.favoritesModel()->mimeData({pane.favourites.rootItem()->index()}), nullptr);
    EXPECT_FALSE(pane.favourites.rootItem()->flags() & (Qt::ItemIsEditable | Qt::ItemIsDragEnabled));
}

TEST_F(FavouritesTest, FileReadingRules)
{
    struct Case
    {
        const char *what;
        QByteArray file;
        QString root;
        QStringList shown; // after the library placed TON, CTU and On_Delay
        QStringList offered;
    };
    // The first two cases fall back to an empty "Favorites Bar"; in the second a mere comment
    // stands before the bar. In the third a blank folder name becomes "Favorites Folder", the
    // element Unknown is passed over together with its CTU, and both folders named Twice are shown
    // while the dialog names Twice once. A bar without a name gives an empty root text. In the
    // last, TON is met first in A and then in B, so it ends in B.
    const QList<Case> cases{
        {"malformed", "<FavoriteTree><FavoritesBar", "Favorites Bar", {}, {"Favorites Bar"}},
        {"first child is no FavoritesBar", "<FavoriteTree><!-- x --><FavoritesBar><Subroutine name=\"TON\"/>"
                                           "</FavoritesBar></FavoriteTree>",
         "Favorites Bar", {}, {"Favorites Bar"}},
        {"any root, blank names, empty folders, same names",
         "<Other><FavoritesBar name=\"Mine\"><Folder name=\" \"><Subroutine name=\"TON\"/></Folder>"
         "<Folder name=\"Twice\"/><Folder name=\"Twice\"><Subroutine name=\"On-delay\"/><Unknown name=\"CTU\"/>"
         "</Folder></FavoritesBar></Other>",
         "Mine", {"Favorites Folder/", "Favorites Folder/TON", "Twice/", "Twice/", "Twice/On-delay"},
         {"Favorites Folder", "Mine", "Twice"}},
        {"a FavoritesBar without name", "<FavoriteTree><FavoritesBar><Subroutine name=\"CTU\"/></FavoritesBar>"
                                        "</FavoriteTree>",
         "", {"CTU"}, {""}},
        {"a name listed twice keeps the last folder",
         "<FavoriteTree><FavoritesBar name=\"Favorites Bar\"><Folder name=\"A\"><Subroutine name=\"TON\"/></Folder>"
         "<Folder name=\"B\">"
         "<Subroutine name=\"TON\"/></Folder></FavoritesBar></FavoriteTree>",
         "Favorites Bar", {"A/", "B/", "B/TON"}, {"A", "B", "Favorites Bar"}},
    };
    for (const Case &c : cases) {
        writeFile(file(), c.file);
        // The constructor also saves, so the second Pane below reads the tree's own output rather
        // than the bytes written above.
        Pane pane(file(), prompts);
        EXPECT_EQ(pane.favourites.rootItem()->text(), c.root) << c.what;
        EXPECT_EQ(shownFavourites(pane.favourites), c.shown) << c.what;
        EXPECT_EQ(pane.favourites.folderNames(), c.offered) << c.what;
        // What was read is written back and read again alike.
        Pane again(file(), prompts);
        EXPECT_EQ(shownFavourites(again.favourites), c.shown) << c.what;
    }
}

// A file the tree cannot take is not replaced silently: it is kept beside when it is
// read, before the first save writes the new one, and the user told why, once.
TEST_F(FavouritesTest, AFileThatCannotBeReadIsKeptWhenRead)
{
    struct Case
    {
        const char *what;
        QByteArray file;
        // A fragment the warning must contain, not its full text.
        const char *reason;
    };
    // Each case fails for a different reason: 300 nested folders exceed the limit of 256 elements,
    // and a name of 100000 characters exceeds 1024. The empty file counts as unreadable as well,
    // unlike a file that does not exist.
    const QList<Case> cases{
        {"malformed", "<FavoriteTree><FavoritesBar name=\"Mine\"><Folder", "Line 1"},
        {"too deep", "<FavoriteTree><FavoritesBar name=\"Mine\">" + QByteArray("<Folder name=\"f\">").repeated(300)
                         + QByteArray("</Folder>").repeated(300) + "</FavoritesBar></FavoriteTree>",
         "too many nested elements (limit is 256)"},
        {"no FavoritesBar first", "<FavoriteTree><!-- x --><FavoritesBar name=\"Mine\"/></FavoriteTree>",
         "it holds no \"FavoritesBar\" first"},
        {"a huge folder name", "<FavoriteTree><FavoritesBar name=\"Mine\"><Folder name=\"" + QByteArray(100000, 'f')
                                   + "\"/></FavoritesBar></FavoriteTree>",
         "has 100000 characters (limit is 1024)"},
        {"empty", "", "Line 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        writeFile(file(), c.file);
        Pane pane(file(), prompts);
        // Even the cases whose bar is named "Mine" give the default root, so nothing of a rejected
        // file is taken over.
        EXPECT_EQ(pane.favourites.rootItem()->text(), QStringLiteral("Favorites Bar"));
        // The kept file must match the original byte for byte, although the constructor has
        // already saved a new one in its place.
        EXPECT_EQ(readFile(file() + QStringLiteral(".unread")), c.file);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains(QLatin1String("\"FavoritesTree.xml.unread\""))) << warnings.first().toStdString();
        EXPECT_TRUE(warnings.first().contains(QLatin1String(c.reason))) << warnings.first().toStdString();
        // The text stays short even when the offending name is 100000 characters long, so the name
        // cannot be quoted in full.
        EXPECT_LT(warnings.first().size(), 300);
        // The new file is the tree's; later saves keep nothing more.
        EXPECT_TRUE(readFile(file()).contains("<FavoritesBar name=\"Favorites Bar\"/>"));
        ASSERT_TRUE(pane.favourites.saveFavorites());
        // A second kept file would take the suffix ".unread.1"; its absence shows that the later
        // save did not treat the tree's own file as unread.
        EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".unread.1")));
        EXPECT_EQ(warnings.size(), 1);
        // Removed so that the next case again starts without a kept file and gets the plain
        // ".unread" name.
        ASSERT_TRUE(QFile::remove(file() + QStringLiteral(".unread")));
    }
    // No file at all is no loss: nothing kept, nothing said.
    QFile::remove(file());
    // The loop's last warning is cleared first, so an empty list here speaks for the missing file
    // alone.
    warnings.clear();
    Pane pane(file(), prompts);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".unread")));
}

// What the tree does not read, at any depth, keeps the file beside it when it is read,
// before anything is written over it; what it reads is there.
TEST_F(FavouritesTest, AFileReadInPartIsKeptWhenRead)
{
    const struct
    {
        const char *what;
        QByteArray file;
        const char *reason;
    } cases[] = {
        {"an element beside the bar",
         "<FavoriteTree><FavoritesBar name=\"Mine\"><Subroutine name=\"TON\"/></FavoritesBar><Recent/></FavoriteTree>",
         "it holds the element \"Recent\" in \"FavoriteTree\", which is not read"},
        {"an element in the bar",
         "<FavoriteTree><FavoritesBar name=\"Mine\"><Subroutine name=\"TON\"/><Separator/></FavoritesBar></FavoriteTree>",
         "it holds the element \"Separator\" in \"FavoritesBar\", which is not read"},
        {"an element in a folder",
         "<FavoriteTree><FavoritesBar name=\"Mine\"><Folder name=\"A\"><Subroutine name=\"TON\"/><Link to=\"B\"/>"
         "</Folder></FavoritesBar></FavoriteTree>",
         "it holds the element \"Link\" in \"Folder\", which is not read"},
        {"an attribute of a favourite",
         "<FavoriteTree><FavoritesBar name=\"Mine\"><Folder name=\"A\"><Subroutine name=\"TON\" colour=\"red\"/>"
         "</Folder></FavoritesBar></FavoriteTree>",
         "it holds the attribute \"colour\" on \"Subroutine\", which is not read"},
        {"a favourite in two folders",
         "<FavoriteTree><FavoritesBar name=\"Mine\"><Folder name=\"A\"><Subroutine name=\"TON\"/></Folder>"
         "<Folder name=\"B\"><Subroutine name=\"TON\"/></Folder></FavoritesBar></FavoriteTree>",
         "it holds the element \"Subroutine\" in \"Folder\", which is not read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        writeFile(file(), c.file);
        // With fill false nothing is saved, so the checks below see the state after reading only:
        // the copy is there and the original still has its old bytes.
        Pane pane(file(), prompts, false);
        // Unlike a file that cannot be read at all, one read in part keeps what was understood,
        // here the name of the bar.
        EXPECT_EQ(pane.favourites.rootItem()->text(), QStringLiteral("Mine"));
        // Compared as a whole list, so this fixes the exact wording and also that there is just
        // one warning.
        EXPECT_EQ(warnings, QStringList{QStringLiteral("warning|The file \"FavoritesTree.xml\" could not be read whole "
                                                       "(%1); it is kept as \"FavoritesTree.xml.unread\", and a save "
                                                       "writes only what was read.")
                                            .arg(QLatin1String(c.reason))});
        EXPECT_EQ(readFile(file() + QStringLiteral(".unread")), c.file);
        EXPECT_EQ(readFile(file()), c.file);
        // Written as the tree writes it, the file reads whole: nothing more is kept.
        ASSERT_TRUE(pane.favourites.saveFavorites());
        Pane again(file(), prompts, false);
        EXPECT_TRUE(again.favourites.partlyRead().isWhole()) << again.favourites.partlyRead().reason().toStdString();
        // The warnings were not cleared after the first Pane, so one in total means that reading
        // the rewritten file added none.
        EXPECT_EQ(warnings.size(), 1);
        EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".unread.1")));
        ASSERT_TRUE(QFile::remove(file() + QStringLiteral(".unread")));
    }
}

TEST_F(FavouritesTest, MovesByDragAndDropInsideTheTreeOnly)
{
    writeFile(file(), "<FavoriteTree><FavoritesBar name=\"Favorites Bar\"><Folder name=\"A\"><Folder name=\"A1\">"
                      "<Subroutine name=\"TON\"/></Folder></Folder><Folder name=\"B\"><Subroutine name=\"CTU\"/>"
                      "</Folder></FavoritesBar></FavoriteTree>");
    Pane pane(file(), prompts);
    LibraryFavoriteTree &tree = pane.favourites;
    tree.resize(300, 400);
    tree.show();
    // Drops are aimed at row positions, which need a shown and laid-out tree.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // Qt gives an empty rectangle for an item inside a collapsed folder, so the rows must be open
    // before their centres are used.
    tree.expandAll();
    const QStringList start{"A/", "A/A1/", "A/A1/TON", "B/", "B/CTU"};
    ASSERT_EQ(shownFavourites(tree), start);

    // Returns whether the move was offered at the drag stage and what the tree shows after the drop.
    auto drag = [&](const QString &from, const QString &onto, bool sameView = true, bool wrongKind = false) {
        LibTreeStandardItem *item = pane.favourite(from);
        LibTreeStandardItem *target = onto == "Favorites Bar" ? tree.rootItem() : pane.favourite(onto);
        // The dragged item has to be the current one, because the payload's kind is checked
        // against the selection.
        tree.setCurrentIndex(item->index());
        std::unique_ptr<QMimeData> own(tree.favoritesModel()->mimeData({item->index()}));
        std::unique_ptr<QMimeData> other(new QMimeData);
        // The comparison swaps the format when wrongKind is set: TON, not a folder, normally gets
        // "newBlock" but "FavoriteItemMove" when the kind is to be wrong, and a folder the
        // reverse.
        const QString format = item->isFolder() != wrongKind ? "FavoriteItemMove" : "newBlock";
        other->setData(format, own->data(own->formats().first()));
        // other holds the same format and bytes but is not the object the tree's model made, which
        // is how a drag from elsewhere is imitated.
        QMimeData *data = sameView && !wrongKind ? own.get() : other.get();
        if (wrongKind && sameView) {
            // The view's own drag data carrying the other kind's format.
            own->setData(format, own->data(own->formats().first()));
            own->removeFormat(item->isFolder() ? "FavoriteItemMove" : "newBlock");
            data = own.get();
        }
        const QPoint pos = tree.visualRect(target->index()).center();
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree.viewport(), &move);
        // A refusal at either stage counts as not offered. The drop is sent regardless, so a
        // refused drag must also leave the tree alone when a drop still arrives.
        const bool offered = enter.isAccepted() && move.isAccepted();
        QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(tree.viewport(), &drop);
        // The drop event stays unaccepted even when the item was moved, so success can be judged
        // only by what the tree shows.
        EXPECT_FALSE(drop.isAccepted());
        // A moved folder may arrive collapsed, and the next drag needs visible rows again.
        tree.expandAll();
        return offered;
    };

    EXPECT_FALSE(drag("A/A1/TON", "B/CTU"));
    // A folder dropped on itself, on its own subfolder or on the parent it already has is offered
    // during the drag, yet the drop must change nothing. Moving A into A1 would otherwise cut both
    // off from the root.
    EXPECT_TRUE(drag("A", "A"));
    EXPECT_TRUE(drag("A", "A/A1"));
    EXPECT_TRUE(drag("A/A1", "A"));
    EXPECT_EQ(shownFavourites(tree), start);
    // Drags from elsewhere, or whose payload is not the selected item's kind, move nothing.
    EXPECT_FALSE(drag("A/A1/TON", "B", false));
    EXPECT_FALSE(drag("A/A1", "B", false));
    EXPECT_FALSE(drag("A/A1/TON", "B", true, true));
    EXPECT_FALSE(drag("A/A1", "B", true, true));
    EXPECT_EQ(shownFavourites(tree), start);
    // Taken after the refused moves, so the later difference comes from the real moves.
    const QByteArray before = readFile(file());

    EXPECT_TRUE(drag("A/A1/TON", "B"));
    EXPECT_TRUE(drag("A/A1", "B"));
    EXPECT_TRUE(drag("B/CTU", "Favorites Bar"));
    // Items join at the end of their new folder. B holds CTU, then CTU and TON, then CTU, TON and
    // A1; once CTU leaves for the root, B keeps TON and A1, and CTU stands last after the folders
    // A and B.
    const QStringList after{"A/", "B/", "B/TON", "B/A1/", "CTU"};
    EXPECT_EQ(shownFavourites(tree), after);
    EXPECT_NE(readFile(file()), before);
    // The tables follow the copies: the moved folder is offered, the moved blocks still know their library items.
    EXPECT_EQ(tree.folderNames(), QStringList({"A", "A1", "B", "Favorites Bar"}));
    EXPECT_EQ(tree.libraryItemOf(pane.favourite("B/TON")), pane.libraryBlock("TON"));
    // pendingFolderOf also answers for a favourite that is already placed, and must name the new
    // folder so that the block would return there after being linked again.
    EXPECT_EQ(tree.pendingFolderOf("TON"), pane.favourite("B"));
    // Blocks join their folders as the library places them, after the folders read.
    Pane again(file(), prompts);
    EXPECT_EQ(shownFavourites(again.favourites), QStringList({"A/", "B/", "B/A1/", "B/TON", "CTU"}));
}

TEST_F(FavouritesTest, RemovingAndRenamingSaveAndForget)
{
    // Later is a name the library never places, so it stays a waiting favourite without an item in
    // the tree.
    writeFile(file(), "<FavoriteTree><FavoritesBar name=\"Favorites Bar\"><Folder name=\"A\"><Folder name=\"A1\">"
                      "<Subroutine name=\"TON\"/><Subroutine name=\"Later\"/></Folder></Folder>"
                      "<Subroutine name=\"CTU\"/></FavoritesBar></FavoriteTree>");
    Pane pane(file(), prompts);
    LibraryFavoriteTree &tree = pane.favourites;
    tree.resize(300, 400);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.expandAll();

    QStringList offered;
    auto contextMenuOn = [&](QStandardItem *item) {
        offered.clear();
        // Records the entries and then chooses the first, so opening the menu on a favourite or
        // folder also carries out that action.
        prompts.onMenu = [&offered](QMenu *menu) {
            for (QAction *a : menu->actions())
                offered << a->text();
            return menu->actions().first();
        };
        const QPoint pos = tree.visualRect(item->index()).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, tree.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(tree.viewport(), &event);
        QApplication::processEvents();
    };
    contextMenuOn(tree.rootItem());
    // An empty list means that no menu was opened for the root.
    EXPECT_TRUE(offered.isEmpty());

    // A renamed folder is saved and offered under its new name; a blank name is refused.
    pane.favourite("A")->setText(QStringLiteral("Renamed"));
    EXPECT_TRUE(readFile(file()).contains("Renamed"));
    EXPECT_EQ(tree.folderNames(), QStringList({"A1", "Favorites Bar", "Renamed"}));
    pane.favourite("Renamed")->setText(QStringLiteral("  "));
    // The blank name is undone in the tree itself, so the item shows its former name again.
    EXPECT_EQ(pane.favourite("Renamed")->text(), QStringLiteral("Renamed"));

    contextMenuOn(pane.favourite("CTU"));
    EXPECT_EQ(offered, QStringList{"Remove from favorites"});
    EXPECT_EQ(pane.favourite("CTU"), nullptr);
    EXPECT_FALSE(readFile(file()).contains("CTU"));
    // The entry must go along with the item, or the block would come back the next time the
    // library adds it.
    EXPECT_EQ(tree.pendingFolderOf("CTU"), nullptr);

    // Removing a folder forgets everything inside, the waiting favourites too.
    LibTreeStandardItem *ton = pane.favourite("Renamed/A1/TON");
    // Checked before the removal, so that the null results afterwards show something was forgotten
    // rather than never known.
    ASSERT_NE(tree.libraryItemOf(ton), nullptr);
    EXPECT_NE(tree.pendingFolderOf("Later"), nullptr);
    // A1 holds both a placed favourite and a waiting one, so a single removal has to clear both
    // kinds.
    contextMenuOn(pane.favourite("Renamed/A1"));
    EXPECT_EQ(tree.pendingFolderOf("Later"), nullptr);
    EXPECT_EQ(tree.pendingFolderOf("TON"), nullptr);
    EXPECT_EQ(tree.folderNames(), QStringList({"Favorites Bar", "Renamed"}));
    const QByteArray written = readFile(file());
    EXPECT_FALSE(written.contains("Later"));
    EXPECT_FALSE(written.contains("TON"));
    // A block added again by the library is not put back anywhere.
    QList<FuncBlockPara> blocks{blockRecord("TON")};
    pane.library.addBlockItems(blocks);
    EXPECT_EQ(shownFavourites(tree), QStringList{"Renamed/"});
}

// Points the tree at a path where no file can be created, because a parent of that path is a
// regular file, and expects the save to report failure without changing the tree or any file.
TEST_F(FavouritesTest, AFailedWriteKeepsTheFileAndTheTree)
{
    writeFile(file(), "<FavoriteTree><FavoritesBar name=\"Favorites Bar\"><Subroutine name=\"TON\"/>"
                      "</FavoritesBar></FavoriteTree>");
    Pane pane(file(), prompts);
    const QByteArray before = readFile(file());
    // The folder's place is taken by a file: nothing can be written there.
    const QString blocked = dir.path() + QStringLiteral("/blocked");
    writeFile(blocked, "x");
    pane.favourites.setFilePath(blocked + QStringLiteral("/FavoritesTree.xml"));
    EXPECT_FALSE(pane.favourites.saveFavorites());
    EXPECT_EQ(shownFavourites(pane.favourites), QStringList{"TON"});
    EXPECT_EQ(readFile(file()), before);
    // The file in the way must not be removed or overwritten to make room for the folder.
    EXPECT_EQ(readFile(blocked), QByteArray("x"));
}

TEST_F(FavouritesTest, ClickOnABlockShowsIt)
{
    writeFile(file(), "<FavoriteTree><FavoritesBar name=\"Favorites Bar\"><Folder name=\"A\"/>"
                      "<Subroutine name=\"TON\"/></FavoritesBar></FavoriteTree>");
    Pane pane(file(), prompts);
    LibraryFavoriteTree &tree = pane.favourites;
    tree.resize(300, 400);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.expandAll();
    // Counts the signal from here on. Clicks on a folder and on the root must not raise it; only
    // the click on a block does.
    QSignalSpy shown(&tree, &LibraryFavoriteTree::selectedTreeItem);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(pane.favourite("A")->index()).center());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      tree.visualRect(tree.rootItem()->index()).center());
    EXPECT_EQ(shown.size(), 0);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(pane.favourite("TON")->index()).center());
    // An assertion rather than an expectation, because the next line reads the first entry and
    // would be out of range if there were none.
    ASSERT_EQ(shown.size(), 1);
    // The signal carries the favourite's own item, not the library item it was copied from.
    EXPECT_EQ(shown.at(0).at(0).value<QStandardItem *>(), pane.favourite("TON"));
}
