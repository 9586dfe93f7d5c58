// The library tree through the real widget: the shipped tree file, the placement
// rules of the file format, drags, user libraries, menus and clicks.
#include "project/BlockLibraries.h"
#include "ladder/LdContactDefineManager.h"
#include "tree/library/LibraryTree.h"
#include "tree/library/LibraryTreeModel.h"
#include "core/tests/ScriptedPrompts.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QDomDocument>
#include <QDrag>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {
// NOXA_DIST_DIR is a string literal set by the build and joined to the path at compile time.
const QString shippedTree = QStringLiteral(NOXA_DIST_DIR "/cfg/customLibTree/customLibTree.xml");

// Every block item below the item, depth first.
void collectBlocks(QStandardItem *parent, QList<LibTreeStandardItem *> &out)
{
    for (int row = 0; row < parent->rowCount(); ++row) {
        LibTreeStandardItem *item = libTreeItem(parent->child(row));
        // A fatal assertion may only be used in a function returning void, hence the out
        // parameter. It leaves just this level of the recursion; the caller goes on with its next
        // row.
        ASSERT_NE(item, nullptr);
        if (item->isFolder())
            collectBlocks(item, out);
        else
            out << item;
    }
}

// The order is row order with a folder's content at the folder's place, and tests compare against
// it directly.
QList<LibTreeStandardItem *> blocksOf(LibraryTree &tree)
{
    QList<LibTreeStandardItem *> out;
    collectBlocks(tree.libraryModel()->invisibleRootItem(), out);
    return out;
}

// The folder path of an item, "A/B".
QString pathOf(QStandardItem *item)
{
    // Starts at the parent, so the item's own text is not part of the path. A top-level item gives
    // an empty string, since parent() is null there.
    QStringList parts;
    for (QStandardItem *p = item->parent(); p; p = p->parent())
        parts.prepend(p->text());
    return parts.join(QLatin1Char('/'));
}

// Reads the payload back as a QDataStream string, the form that library blocks are dragged in. A
// format that is absent gives no bytes and therefore an empty text.
QString readPayload(const QMimeData *data, const QString &format)
{
    QByteArray bytes = data->data(format);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QString text;
    stream >> text;
    return text;
}

// Fills in only what placement needs, the name and the block or function kind; the other fields
// keep their defaults.
FuncBlockPara blockRecord(const QString &name, bool functionBlock = true)
{
    FuncBlockPara block;
    block.name = name;
    block.isFunctionBlock = functionBlock;
    return block;
}

// The category matters as much as the name: "Basic Type conversion" sends a function through the
// prefix rules, while others are looked up by name.
IECStandardFuncPara functionRecord(const QString &category, const QString &name)
{
    IECStandardFuncPara function;
    function.funcType = category;
    function.name = name;
    return function;
}

// A tree file in a directory of its own. The directory goes away with the object, so it has to
// live until the tree has been loaded.
class TreeFile
{
public:
    explicit TreeFile(const QByteArray &content)
    {
        QFile file(path());
        // The QFile is closed and flushed when the constructor ends, so a reader that opens the
        // path afterwards sees the whole content.
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    QString path() const { return dir.path() + QStringLiteral("/customLibTree.xml"); }
    QTemporaryDir dir;
};

// The root is spelled with three e's at the end because the reader accepts that spelling; a root
// with two loads nothing, as the format rules below check.
QByteArray treeOf(const QByteArray &folders)
{
    return "<LibraryTreee><FBDTree>" + folders + "</FBDTree></LibraryTreee>";
}
} // namespace

TEST(LibraryTree, ShippedFilePlacesEveryStandardFunctionConversionAndBlockOnce)
{
    LibraryTree tree;
    tree.loadLibraryTree(shippedTree);
    QList<IECStandardFuncPara> functions = BlockLibraries::loadStandardFunctions(QStringLiteral(NOXA_DIST_DIR));
    ASSERT_GT(functions.size(), 400);
    // Loading takes the list by reference and drops the records it finds no place for. An
    // unchanged size therefore means that every function was placed.
    const int tableSize = functions.size();
    tree.loadStandardFunctions(functions);
    EXPECT_EQ(functions.size(), tableSize);
    QList<BlockLibrary> libraries = BlockLibraries::loadStandardLibraries(QStringLiteral(NOXA_DIST_DIR));
    int blockCount = 0;
    for (BlockLibrary &library : libraries) {
        const int before = library.second.size();
        // The size is taken before the call for the same reason: addBlockItems also removes what
        // it cannot place.
        blockCount += before;
        tree.addBlockItems(library.second);
        EXPECT_EQ(library.second.size(), before) << library.first.toStdString();
    }
    // the ten standard function blocks and the 31 special-function blocks
    EXPECT_EQ(blockCount, 41);

    // Counts how often each standard name appears, so both a missing and a doubled item show up as
    // a value other than 1.
    QHash<QString, int> shown;
    int conversions = 0;
    for (LibTreeStandardItem *item : blocksOf(tree)) {
        ++shown[item->standardName()];
        const QVariant record = item->data(LibTreeStandardItem::RecordRole);
        // The record role holds either a function or a block. The type is checked first because
        // value() on the wrong type would quietly give a default record.
        if (record.userType() == qMetaTypeId<IECStandardFuncPara>()
            && record.value<IECStandardFuncPara>().funcType == QLatin1String("Basic Type conversion")) {
            ++conversions;
            EXPECT_EQ(pathOf(item), QStringLiteral("Standard Functions/Type conversion"));
        }
    }
    EXPECT_GT(conversions, 300);
    for (const IECStandardFuncPara &f : functions)
        EXPECT_EQ(shown.value(f.name), 1) << f.name.toStdString();
    for (const QString name : {"SR", "RS", "R_TRIG", "F_TRIG", "CTU", "CTD", "CTUD", "TP", "TON", "TOF"})
        EXPECT_EQ(shown.value(name), 1) << name.toStdString();
    for (const QString name : {"On_Delay", "Weekly_Timer", "Hours_Counter", "Shift_Register", "Analog_MUX", "PWM"})
        EXPECT_EQ(shown.value(name), 1) << name.toStdString();
    // Distinct names add up to functions plus blocks, so no function shares its name with a block
    // and the tree shows nothing beyond the two sets.
    EXPECT_EQ(shown.size(), tableSize + 41);

    // Each conversion matches one prefix of its folder, none of them "ALL".
    const LibraryTreeFile file = LibraryTreeFile::read(shippedTree);
    // Keeps the loop below from passing without having compared anything.
    EXPECT_FALSE(file.typeConversionFolders.isEmpty());
    for (const IECStandardFuncPara &f : functions) {
        if (f.funcType != QLatin1String("Basic Type conversion"))
            continue;
        // The match is anchored at the start: a prefix such as INT_ covers INT_TO_REAL but not
        // UINT_TO_REAL. A count of 0 would leave the function without a folder, and 2 would make
        // its folder depend on the order of the entries.
        int keys = 0;
        for (const auto &entry : file.typeConversionFolders) {
            EXPECT_NE(entry.first, QStringLiteral("ALL"));
            keys += f.name.startsWith(entry.first) ? 1 : 0;
        }
        EXPECT_EQ(keys, 1) << f.name.toStdString();
    }
}

TEST(LibraryTree, ShippedFilePlacesTheSpecialFunctionBlocksAndNamesEveryPicture)
{
    // Maps each folder to the blocks expected in it: 13 timers, 3 counters, 3 relays and 12 analog
    // blocks, 31 together.
    const QMap<QString, QStringList> keys{
        {"Timers",
         {"On_Delay", "Off_Delay", "Wiping_Relay", "Retentive_OnDelay", "Weekly_Timer", "Yearly_Timer", "OnOff_Delay",
          "Stopwatch", "EdgeTriggered_WipingRelay", "Asynchronous_PulseGenerator", "Random_Generator",
          "StairwayLightingSwitch", "MultipleFunctionSwitch"}},
        {"Counters", {"Hours_Counter", "Threshold_Trigger", "UpDown_Counter"}},
        {"Relays", {"Latching_Relay", "Pulse_Relay", "Shift_Register"}},
        {"Analog",
         {"Analog_Amplifier", "Analog_Comparator", "Analog_DifferentialTrigger", "Analog_Filter", "Analog_MUX",
          "Analog_Ramp", "Analog_ThresholdTrigger", "Analog_Watchdog", "AverageValue", "MathematicInstruction",
          "MaxMin", "PWM"}}};
    LibraryTree tree;
    tree.loadLibraryTree(shippedTree);
    QList<FuncBlockPara> blocks;
    for (const QStringList &names : keys)
        for (const QString &name : names)
            blocks << blockRecord(name);
    ASSERT_EQ(blocks.size(), 31);
    tree.addBlockItems(blocks);
    // None was dropped, so each of these names has an entry in the tree file.
    EXPECT_EQ(blocks.size(), 31);
    LibTreeStandardItem *special = tree.topFolder(QStringLiteral("Special Functions"));
    ASSERT_NE(special, nullptr);
    EXPECT_EQ(special->kind(), SpecialFolder);
    // Only special-function blocks were added to this tree, so each block found has to lie exactly
    // two levels below the top, in one of the mapped folders.
    for (const LibTreeStandardItem *item : blocksOf(tree)) {
        const QString folder = item->parent()->text();
        EXPECT_TRUE(keys.value(folder).contains(item->standardName())) << item->standardName().toStdString();
        EXPECT_EQ(item->parent()->parent(), special);
        EXPECT_FALSE(item->text().isEmpty());
    }

    // Every entry has a name, a description and a picture that is there.
    QFile file(shippedTree);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Parses the file directly instead of asking the tree, so entries for which no block was added
    // are checked as well.
    QDomDocument document;
    ASSERT_TRUE(document.setContent(&file));
    const QDomNodeList entries = document.elementsByTagName(QStringLiteral("Subroutine"));
    ASSERT_GT(entries.size(), 100);
    for (int i = 0; i < entries.size(); ++i) {
        const QDomElement e = entries.at(i).toElement();
        const QString name = e.attribute(QStringLiteral("LibStandardName"));
        EXPECT_FALSE(e.attribute(QStringLiteral("Name")).isEmpty()) << name.toStdString();
        EXPECT_FALSE(e.attribute(QStringLiteral("Describ")).isEmpty()) << name.toStdString();
        const QString icon = e.attribute(QStringLiteral("itemIcon"));
        // The picture may be a file in the image folder or a resource under the icon prefix;
        // QFile::exists answers for both kinds of path.
        EXPECT_TRUE(QFile::exists(tree.imageFolder() + icon) || QFile::exists(tree.iconPrefix() + icon))
            << name.toStdString();
        // An ordinary entry must resolve to a picture on disk named after its standard name.
        // Conversion entries are left out because their LibStandardName is a prefix or "ALL", not
        // the name of one block.
        if (e.attribute(QStringLiteral("isIecTypeConv")) != QLatin1String("TRUE")) {
            EXPECT_EQ(tree.blockIconPath(name, true), tree.imageFolder() + name + QStringLiteral(".png"));
        }
    }
}

// Each case loads a small tree file, offers it some functions and compares the complete list of
// items shown. It also checks how many functions remain in the list handed in.
TEST(LibraryTree, FileFormatRules)
{
    struct Case
    {
        const char *what;
        QByteArray file;
        QStringList functions; // category:name
        // In tree order, with a subfolder's items listed at the row of that subfolder.
        QStringList expected;  // folder path|text|standard name
    };
    // When nesting passes the limit the whole document is refused, so the valid ABS entry in
    // folder A is lost too. In the prefix case BOOL_TO_INT matches no prefix, and INT_ABS is
    // dropped in spite of INT_ because its category is Numerical. Likewise "ALL" leaves out TRUNC,
    // whose category is not the basic one. The inner folder was created before the conversions
    // were added, so its item is listed first.
    const QList<Case> cases{
        {"root with one e loads nothing",
         "<LibraryTree><FBDTree><Folder Name=\"F\"><Subroutine LibStandardName=\"ABS\" Name=\"Abs\"/></Folder>"
         "</FBDTree></LibraryTree>",
         {"Numerical:ABS"},
         {}},
        {"no FBDTree loads nothing", "<LibraryTreee><Folder Name=\"F\"/></LibraryTreee>", {"Numerical:ABS"}, {}},
        {"folders nested past the XML reader's limit load nothing",
         treeOf("<Folder Name=\"A\"><Subroutine LibStandardName=\"ABS\" Name=\"Abs\"/></Folder>"
                + QByteArray("<Folder Name=\"F\">").repeated(30000) + QByteArray("</Folder>").repeated(30000)),
         {"Numerical:ABS"},
         {}},
        {"the later entry decides",
         treeOf("<Folder Name=\"A\"><Subroutine LibStandardName=\"ABS\" Name=\"First\"/></Folder>"
                "<Folder Name=\"B\"><Subroutine LibStandardName=\"ABS\" Name=\"Second\" Describ=\"d\"/></Folder>"),
         {"Numerical:ABS"},
         {"B|Second|ABS"}},
        {"an entry directly under FBDTree is ignored", treeOf("<Subroutine LibStandardName=\"ABS\" Name=\"X\"/>"),
         {"Numerical:ABS"}, {}},
        {"isIecTypeConv true in lower case is an ordinary entry",
         treeOf("<Folder Name=\"C\"><Subroutine LibStandardName=\"INT_TO_REAL\" Name=\"I2R\" "
                "isIecTypeConv=\"true\"/></Folder>"),
         {"Basic Type conversion:INT_TO_REAL"},
         {"C|I2R|INT_TO_REAL"}},
        {"conversions go by prefix, others are dropped",
         treeOf("<Folder Name=\"C\"><Subroutine LibStandardName=\"INT_\" isIecTypeConv=\"TRUE\"/>"
                "<Folder Name=\"Inner\"><Subroutine LibStandardName=\"REAL_\" isIecTypeConv=\"TRUE\"/></Folder>"
                "</Folder>"),
         {"Basic Type conversion:INT_TO_REAL", "Basic Type conversion:REAL_TO_INT",
          "Basic Type conversion:BOOL_TO_INT", "Numerical:INT_ABS"},
         {"C/Inner|REAL_TO_INT|REAL_TO_INT", "C|INT_TO_REAL|INT_TO_REAL"}},
        {"ALL takes every conversion",
         treeOf("<Folder Name=\"C\"><Subroutine LibStandardName=\"ALL\" isIecTypeConv=\"TRUE\"/></Folder>"),
         {"Basic Type conversion:BOOL_TO_INT", "Type conversion:TRUNC"},
         {"C|BOOL_TO_INT|BOOL_TO_INT"}},
        {"standard functions are sorted by text in their folder",
         treeOf("<Folder Name=\"M\"><Subroutine LibStandardName=\"SQRT\" Name=\"b\"/>"
                "<Subroutine LibStandardName=\"ABS\" Name=\"c\"/><Subroutine LibStandardName=\"LN\" Name=\"a\"/>"
                "</Folder>"),
         {"Numerical:SQRT", "Numerical:ABS", "Numerical:LN"},
         {"M|a|LN", "M|b|SQRT", "M|c|ABS"}},
    };
    for (const Case &c : cases) {
        TreeFile file(c.file);
        LibraryTree tree;
        tree.loadLibraryTree(file.path());
        QList<IECStandardFuncPara> functions;
        // Split at the first colon: "Numerical:ABS" gives the category Numerical and the name ABS.
        for (const QString &f : c.functions)
            functions << functionRecord(f.section(':', 0, 0), f.section(':', 1));
        tree.loadStandardFunctions(functions);
        QStringList shown;
        for (LibTreeStandardItem *item : blocksOf(tree))
            shown << pathOf(item) + '|' + item->text() + '|' + item->standardName();
        EXPECT_EQ(shown, c.expected) << c.what;
        // The unplaced functions have been taken out of the list: the prefix case goes in with
        // four and comes back with two.
        EXPECT_EQ(functions.size(), c.expected.size()) << c.what;
    }
}

TEST(LibraryTree, FoldersIconsAndDescriptions)
{
    // isSpecialFolder is read without regard to case, unlike isIecTypeConv, but "yes" does not
    // count. The description attribute is Describe on a folder and Describ on an entry; both
    // spellings belong to the format.
    TreeFile file(treeOf("<Folder Name=\"a\" isSpecialFolder=\"true\" Describe=\"Alpha\">"
                         "<Subroutine LibStandardName=\"X\" Name=\"Ex\" Describ=\"the x\" itemIcon=\"  \"/>"
                         "<Subroutine LibStandardName=\"Y\" Name=\"Why\" itemIcon=\"FB_.png\"/></Folder>"
                         "<Folder Name=\"b\" isSpecialFolder=\"True\"/><Folder Name=\"c\" isSpecialFolder=\"TRUE\"/>"
                         "<Folder Name=\"d\" isSpecialFolder=\"yes\"/><Folder/>"));
    LibraryTree tree;
    tree.loadLibraryTree(file.path());
    QStandardItemModel *model = tree.libraryModel();
    // The folder without a name still gets its row, with an empty text.
    ASSERT_EQ(model->rowCount(), 5);
    QList<int> kinds;
    for (int row = 0; row < 5; ++row) {
        LibTreeStandardItem *folder = libTreeItem(model->item(row));
        kinds << folder->kind();
        EXPECT_TRUE(folder->isFolder());
        EXPECT_FALSE(folder->flags() & (Qt::ItemIsEditable | Qt::ItemIsDragEnabled));
    }
    EXPECT_EQ(kinds, (QList<int>{SpecialFolder, SpecialFolder, SpecialFolder, Folder, Folder}));
    EXPECT_EQ(libTreeItem(model->item(0))->folderDescription(), QStringLiteral("Alpha"));
    EXPECT_EQ(model->item(4)->text(), QString());

    // Z has no entry in the file, so it is dropped from the list and two blocks remain.
    QList<FuncBlockPara> blocks{blockRecord("X", false), blockRecord("Y"), blockRecord("Z")};
    tree.addBlockItems(blocks);
    ASSERT_EQ(blocks.size(), 2);
    LibTreeStandardItem *x = libTreeItem(model->item(0)->child(0));
    EXPECT_EQ(x->name(), QStringLiteral("Ex"));
    EXPECT_EQ(x->description(), QStringLiteral("the x"));
    EXPECT_TRUE(x->flags() & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(x->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(x->data(LibTreeStandardItem::RecordRole).value<FuncBlockPara>().name, QStringLiteral("X"));
    // Blanks are no icon: the generic function picture; a named resource is found below the prefix.
    EXPECT_EQ(tree.blockIconPath("X", false), QStringLiteral(":/LibraryIcon/FC_.png"));
    // The picture named by the entry wins over the flag: Y is asked for as a function but gets
    // FB_.png.
    EXPECT_EQ(tree.blockIconPath("Y", false), QStringLiteral(":/LibraryIcon/FB_.png"));
    // This name has no entry; it is found because a resource of that name exists. When that fails
    // too, as for the next one, the flag chooses the generic picture.
    EXPECT_EQ(tree.blockIconPath("TypeConversion", true), QStringLiteral(":/LibraryIcon/TypeConversion.png"));
    EXPECT_EQ(tree.blockIconPath("Nothing", true), QStringLiteral(":/LibraryIcon/FB_.png"));

    // QIcon has no comparison, so the pixels are compared. Both sides are converted to one format
    // because the images might otherwise differ in format alone, and the 16 by 16 size has to
    // match that of the resource.
    auto iconImage = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); };
    const QModelIndex a = model->item(0)->index();
    // Expanding and collapsing through the view is what swaps the folder's icon; the model item is
    // then inspected for the result.
    tree.expand(a);
    EXPECT_EQ(iconImage(model->item(0)->icon()), QImage(":/VantrelIcon/LibItemExpand_special.png").convertToFormat(QImage::Format_ARGB32));
    tree.collapse(a);
    EXPECT_EQ(iconImage(model->item(0)->icon()), QImage(":/VantrelIcon/LibItemCollapse_special.png").convertToFormat(QImage::Format_ARGB32));
}

TEST(LibraryTree, BlocksDragTheirStandardNameFoldersNothing)
{
    LibraryTree tree;
    tree.loadLibraryTree(shippedTree);
    QList<FuncBlockPara> blocks{blockRecord("On_Delay")};
    tree.addBlockItems(blocks);
    LibTreeStandardItem *block = blocksOf(tree).value(0);
    ASSERT_NE(block, nullptr);
    // The shown text must differ from the standard name, or the payload check could not tell which
    // of the two is dragged.
    EXPECT_NE(block->text(), block->standardName());
    // mimeData() hands a new object to its caller, so the test has to delete it.
    std::unique_ptr<QMimeData> data(tree.libraryModel()->mimeData({block->index()}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->formats(), QStringList{"newBlock"});
    // Decoded first, then checked byte by byte: On_Delay has 8 characters, so its count is 16
    // bytes, written 00 00 00 10, followed by 00 4F for the O.
    EXPECT_EQ(readPayload(data.get(), "newBlock"), QStringLiteral("On_Delay"));
    // The stream form: a 32-bit byte count, then UTF-16 big-endian.
    EXPECT_EQ(data->data("newBlock").left(6), QByteArray("\0\0\0\x10\0O", 6));
    // A folder yields no mime data at all, not an empty object, and neither does an empty
    // selection.
    EXPECT_EQ(tree.libraryModel()->mimeData({block->parent()->index()}), nullptr);
    EXPECT_EQ(tree.libraryModel()->mimeData({}), nullptr);
    // A null string is streamed as the length FFFFFFFF with no characters after it, which differs
    // from the zero length of an empty string.
    EXPECT_EQ(libraryDragPayload(QString()), QByteArray("\xff\xff\xff\xff"));
    EXPECT_FALSE(tree.acceptDrops());
    EXPECT_TRUE(tree.dragEnabled());
    EXPECT_TRUE(tree.isHeaderHidden());
}

// Pressed and moved with the button held, as a user drags it: the drag goes
// through the prompts with the block's payload, and the block stays in the tree.
TEST(LibraryTree, MouseDragRunsThroughThePromptsAndKeepsTheBlock)
{
    ScriptedPrompts prompts;
    QString dragged;
    // Takes the place of running the drag, which would wait for a real drop. The payload is copied
    // out here, while the drag object exists. The answer is MoveAction because an item view
    // normally removes the dragged rows after a move, and the tree must not.
    prompts.onDrag = [&dragged](QDrag *drag) {
        dragged = readPayload(drag->mimeData(), QStringLiteral("newBlock"));
        return Qt::MoveAction;
    };
    LibraryTree tree;
    tree.setPrompts(&prompts);
    tree.loadLibraryTree(shippedTree);
    QList<FuncBlockPara> blocks{blockRecord("On_Delay")};
    tree.addBlockItems(blocks);
    LibTreeStandardItem *block = blocksOf(tree).value(0);
    ASSERT_NE(block, nullptr);
    tree.resize(400, 600);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // The block lies in collapsed folders; scrolling to it also expands its parents.
    tree.scrollTo(block->index());
    // Waits until the layout has settled and the block really is under the point to be pressed,
    // since the rectangle of a hidden row is empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.indexAt(tree.visualRect(block->index()).center()) == block->index(); }, 5000));
    const QPoint at = tree.visualRect(block->index()).center();
    QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, at);
    // The first move arms the drag, the one past the drag distance starts it.
    for (const QPoint &to : {at + QPoint(1, 0), at + QPoint(QApplication::startDragDistance() + 20, 0)}) {
        // Built by hand so that the event reports the left button as held while no button changes,
        // which is the state a view needs to see before it starts a drag.
        QMouseEvent move(QEvent::MouseMove, to, tree.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
    }
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dragged, QStringLiteral("On_Delay"));
    // Compares the pointer, so a block that was removed and inserted again would fail as well.
    EXPECT_EQ(blocksOf(tree).value(0), block);
}

TEST(LibraryTree, UserLibrariesAddAskAndRemove)
{
    LibraryTree tree;
    tree.loadLibraryTree(shippedTree);
    // Counts one signal for each block placed, so the two blocks below give two.
    QSignalSpy placed(&tree, &LibraryTree::loadFavoritesTree);
    // The name is new, so the folder is made without a question; no prompts have been set at this
    // point.
    ASSERT_TRUE(tree.addImportedLibrary("Valves", {blockRecord("Open"), blockRecord("Close", false)}, true));
    LibTreeStandardItem *folder = tree.topFolder("Valves");
    ASSERT_NE(folder, nullptr);
    // A user library goes after the folders of the shipped file.
    EXPECT_EQ(folder->row(), tree.libraryModel()->rowCount() - 1);
    EXPECT_EQ(folder->kind(), UserLibrary);
    EXPECT_EQ(placed.size(), 2);
    EXPECT_EQ(libTreeItem(folder->child(1))->standardName(), QStringLiteral("Close"));

    QStringList questions;
    // Captured by reference, so changing it later changes the reply to the next question.
    QMessageBox::StandardButton answer = QMessageBox::No;
    ScriptedPrompts prompts;
    prompts.onQuestion = [&](const QString &title, const QString &text, QMessageBox::StandardButtons) {
        questions << title + '|' + text;
        return answer;
    };
    tree.setPrompts(&prompts);
    // Declining returns false and must leave the existing two blocks untouched.
    EXPECT_FALSE(tree.addImportedLibrary("Valves", {blockRecord("Half")}, true));
    EXPECT_EQ(questions, QStringList{"Warning|Valves alreadly exists,are you sure to add this imported library to "
                                     "Valves?"});
    EXPECT_EQ(folder->rowCount(), 2);
    answer = QMessageBox::Yes;
    EXPECT_TRUE(tree.addImportedLibrary("Valves", {blockRecord("Half")}, true));
    // With the last argument false the blocks are added to the existing folder without asking. The
    // count of questions stays at two, and the folder has its first two blocks plus Half and
    // Quarter.
    EXPECT_TRUE(tree.addImportedLibrary("Valves", {blockRecord("Quarter")}, false));
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(folder->rowCount(), 4);

    // Unknown is not in the folder and is passed over; two of the four blocks go.
    tree.removeLibraryItems("Valves", {"Open", "Quarter", "Unknown"});
    // The same folder item is still in place, since blocks remain in it.
    ASSERT_EQ(tree.topFolder("Valves"), folder);
    EXPECT_EQ(folder->rowCount(), 2);
    // Taking the last blocks takes the folder with them.
    tree.removeLibraryItems("Valves", {"Close", "Half"});
    EXPECT_EQ(tree.topFolder("Valves"), nullptr);
    // A library that does not exist is ignored.
    tree.removeLibraryItems("Nothing", {"Close"});
}

TEST(LibraryTree, ClicksAndContextMenu)
{
    LibraryTree tree;
    tree.loadLibraryTree(shippedTree);
    // ABS is the only function loaded, so it is the first child of its folder.
    QList<IECStandardFuncPara> functions{functionRecord("Numerical", "ABS")};
    tree.loadStandardFunctions(functions);
    tree.resize(300, 600);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    LibTreeStandardItem *folder = tree.topFolder("Standard Functions");
    QStandardItem *numerical = nullptr;
    for (int row = 0; row < folder->rowCount(); ++row)
        if (folder->child(row)->text() == QLatin1String("Numerical"))
            numerical = folder->child(row);
    ASSERT_NE(numerical, nullptr);
    // Both levels have to be open before any click: the rectangle of an item inside a collapsed
    // folder is empty, and the click would miss it.
    tree.expand(folder->index());
    tree.expand(numerical->index());
    QStandardItem *abs = numerical->child(0);

    QSignalSpy folders(&tree, &LibraryTree::showFolderProperty);
    QSignalSpy blocks(&tree, &LibraryTree::showSelectFuncItemProperty);
    QSignalSpy favourites(&tree, &LibraryTree::addToFavorites);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(numerical->index()).center());
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders.at(0).at(0).toString(), QStringLiteral("Numerical"));
    // The second argument is the description, which comes from the tree file and not from the
    // folder's name.
    EXPECT_EQ(folders.at(0).at(1).toString(), QStringLiteral("Numerical functions"));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(abs->index()).center());
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.at(0).at(0).value<QStandardItem *>(), abs);
    // A right click must not count as a selection, so the number of signals stays at one.
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, tree.visualRect(abs->index()).center());
    EXPECT_EQ(blocks.size(), 1);

    // The menu of a block offers one entry; a folder and empty space open none.
    QStringList offered;
    ScriptedPrompts prompts;
    tree.setPrompts(&prompts);
    // Sends a context menu event to the viewport and records the entries of the menu that opens.
    // The record is cleared first, so it stays empty when no menu appears.
    auto contextMenuAt = [&](const QPoint &pos, bool choose) {
        offered.clear();
        prompts.onMenu = [&offered, choose](QMenu *menu) -> QAction * {
            for (QAction *a : menu->actions())
                offered << a->text();
            // Returning an action stands for clicking it and null for dismissing the menu.
            return choose ? menu->actions().first() : nullptr;
        };
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, tree.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(tree.viewport(), &event);
        QApplication::processEvents();
    };
    contextMenuAt(tree.visualRect(abs->index()).center(), true);
    EXPECT_EQ(offered, QStringList{"Add to favorites"});
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites.at(0).at(0).value<LibTreeStandardItem *>(), abs);
    // An entry would be chosen if a menu opened here. The record holds only the entries of the
    // latest call, so it is the unchanged favourites count below that covers both this click and
    // the next.
    contextMenuAt(tree.visualRect(numerical->index()).center(), true);
    // A point close to the lower left corner, meant to lie below the last row.
    contextMenuAt(QPoint(5, tree.viewport()->height() - 5), true);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(favourites.size(), 1);
}

// The ladder's contacts and coils in a folder of their own at the top, each shown and
// dragged as its catalogue entry presents itself; favourites take none of them.
TEST(LibraryTree, InstructionsOfTheContactCatalogueDragAsTheirEntries)
{
    const LdContactDefineManager catalogue(QStringLiteral(NOXA_DIST_DIR "/cfg/LdContactsDefine.xml"));
    ASSERT_GT(catalogue.count(), 4);
    LibraryTree tree;
    tree.loadLibraryTree(shippedTree);
    QStandardItemModel *model = tree.libraryModel();
    // Taken before the call, because the instruction folder is inserted at row 0 and moves the
    // folders of the file down by one.
    const int folders = model->rowCount();
    tree.addInstructions(catalogue);
    ASSERT_EQ(model->rowCount(), folders + 1);
    LibTreeStandardItem *folder = libTreeItem(model->item(0));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->text(), QStringLiteral("Contacts and coils"));
    EXPECT_TRUE(folder->isFolder());
    EXPECT_FALSE(folder->flags() & Qt::ItemIsDragEnabled);
    EXPECT_EQ(model->mimeData({folder->index()}), nullptr);
    ASSERT_EQ(folder->rowCount(), catalogue.count());

    auto image = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); };
    // The pointers come from the catalogue, which stays alive for the whole test. Their order is
    // also the expected row order.
    const QList<const LdContactDefine *> definitions = catalogue.definitions();
    for (int row = 0; row < folder->rowCount(); ++row) {
        const LdContactDefine *define = definitions.at(row);
        // Names the entry in the message of a failure anywhere in this round.
        SCOPED_TRACE(define->nameInTree.toStdString());
        LibTreeStandardItem *item = libTreeItem(folder->child(row));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->kind(), Instruction);
        EXPECT_FALSE(item->isFolder());
        EXPECT_EQ(item->text(), define->nameInTree);
        EXPECT_EQ(item->toolTip(), define->simpleExp);
        EXPECT_TRUE(item->flags() & Qt::ItemIsDragEnabled);
        EXPECT_FALSE(item->flags() & Qt::ItemIsEditable);
        const bool coil = define->kind == LdContactDefine::CoilKind;
        EXPECT_EQ(image(item->icon()),
                  image(QIcon(coil ? QStringLiteral(":/Icons/coil_define.ico") : QStringLiteral(":/Icons/contact_define.ico"))));
        std::unique_ptr<QMimeData> dragged(model->mimeData({item->index()}));
        // The entry's own mime data serves as the reference. Its payload is the name as plain
        // UTF-8, not the streamed string that library blocks carry.
        const std::unique_ptr<QMimeData> own(define->mimeData());
        ASSERT_TRUE(dragged);
        EXPECT_EQ(dragged->formats(), own->formats());
        EXPECT_EQ(dragged->data(own->formats().value(0)), define->nameInTree.toUtf8());
    }
    // The kinds the ladder's drop targets tell apart.
    const QList<QPair<QString, QString>> formats = {{"-||-", "Contact"}, {"EQ", "Contact"}, {"-()-", "Coil"}};
    // Contacts and comparisons such as EQ share one format, while coils have another.
    for (const auto &f : formats) {
        // The search runs over the siblings of the start index, here the folder's first child, and
        // stops after one hit. A size of 1 therefore means found, not unique.
        const QModelIndexList hit = model->match(model->index(0, 0, folder->index()), Qt::DisplayRole, f.first, 1, Qt::MatchExactly);
        ASSERT_EQ(hit.size(), 1) << f.first.toStdString();
        std::unique_ptr<QMimeData> dragged(model->mimeData(hit));
        EXPECT_EQ(dragged->formats(), QStringList{f.second}) << f.first.toStdString();
    }

    // A click shows the instruction's explanation; its menu offers no favourite.
    tree.resize(300, 600);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    // The first instruction needs a visible row before it can be clicked.
    tree.expand(folder->index());
    QStandardItem *first = folder->child(0);
    // An instruction reports through the same signal as a folder, with its explanation as the
    // second argument.
    QSignalSpy shown(&tree, &LibraryTree::showFolderProperty);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(first->index()).center());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(1).toString(), definitions.first()->simpleExp);
    // No handlers are set on these prompts; any request would be noted in asked, which has to stay
    // empty.
    ScriptedPrompts prompts;
    tree.setPrompts(&prompts);
    const QPoint at = tree.visualRect(first->index()).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &event);
    QApplication::processEvents();
    EXPECT_TRUE(prompts.asked.isEmpty());

    // An empty catalogue adds nothing.
    tree.addInstructions(LdContactDefineManager(QStringLiteral(NOXA_DIST_DIR "/cfg/no such catalogue.xml")));
    EXPECT_EQ(model->rowCount(), folders + 1);
}
