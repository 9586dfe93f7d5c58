// The contact catalogue and the elements it defines.
#include <gtest/gtest.h>

#include <QMimeData>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include "ladder/LdContactDefineManager.h"
#include "ladder/LdElementFactory.h"
#include "ladder/LdGenaricBlocks.h"
#include "ladder/LdCoilBaseBlock.h"
#include "ladder/LdContactBaseBlock.h"

namespace {
// Writes the text to a file and opens a manager on it. The directory is shared by all calls, so
// each call overwrites the same c.xml; closing the file first makes sure the content is written
// out before the manager gets the path.
std::unique_ptr<LdContactDefineManager> catalogue(const QString &content)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.xml"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content.toUtf8());
    f.close();
    return std::make_unique<LdContactDefineManager>(path);
}
} // namespace

TEST(LadderCatalogue, EntriesGroupsAndFlags)
{
    auto m = catalogue(QStringLiteral(
        "<Any><Contact NameInTree=\"A\" Group=\"G\" DataTypeSelect=\"TRUE\"/>"
        "<Contact NameInTree=\"A\" Group=\"G\" CanCreatByDefine=\"1\" HasDataTypeMapping=\"True\">"
        "<DataTypeMapping Content=\"BOOL:BOOL/WORD;bad;x:y:z\"/><Param1 DataType=\"INT//REAL\" IsConst=\"yes\"/></Contact>"
        "<Coil NameInTree=\"B\"><Param2 DataType=\"DataTypeSync\"/></Coil>"
        "<contact NameInTree=\"C\"/><Nest><Contact NameInTree=\"D\"/></Nest></Any>"));
    // Both A entries and B count. The lower-case contact and the one nested in another element do
    // not, as the two null lookups further down confirm.
    EXPECT_EQ(m->count(), 3);
    const LdContactDefine *a = m->findDefine(QStringLiteral("A"));
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->dataTypeSelect); // the later entry wins
    // The entry says "1", which does not count as true; neither does the "yes" of IsConst below.
    EXPECT_FALSE(a->canCreateByDefine);
    // Of the three parts split at the semicolons, "bad" has no colon and "x:y:z" has two, so only
    // BOOL:BOOL/WORD remains.
    ASSERT_EQ(a->dataTypeMapping.size(), 1);
    EXPECT_EQ(a->dataTypeMapping.first().second, (QStringList{"BOOL", "WORD"}));
    // The empty part between the two slashes is kept, so positions in the list follow the text.
    EXPECT_EQ(a->param1.dataTypes, (QStringList{"INT", "", "REAL"}));
    EXPECT_FALSE(a->param1.isConst);
    // The group lists both duplicates although findDefine returns only one of them.
    EXPECT_EQ(m->namesInGroup(QStringLiteral("G")), (QStringList{"A", "A"}));
    // An entry without a Group attribute is found under the empty name.
    EXPECT_EQ(m->namesInGroup(QString()), QStringList{"B"});
    EXPECT_EQ(m->findDefine(QStringLiteral("C")), nullptr);
    EXPECT_EQ(m->findDefine(QStringLiteral("D")), nullptr);
    const LdContactDefine *b = m->findDefine(QStringLiteral("B"));
    EXPECT_EQ(b->param2.dataTypeMode, ParamDefine::DataTypeSync);
    // One empty string, which is not the same as an empty list.
    EXPECT_EQ(b->dataTypeSyncSelection, QStringList{QString()});
    // The caller owns the returned mime data, and likewise the tree item below. The format is the
    // element's tag and the payload its name.
    std::unique_ptr<QMimeData> data(b->mimeData());
    EXPECT_EQ(data->data(QStringLiteral("Coil")), QByteArray("B"));
    std::unique_ptr<QTreeWidgetItem> item(b->createTreeItem());
    EXPECT_EQ(item->text(0), QStringLiteral("B"));
    EXPECT_FALSE(item->icon(0).isNull());
}

TEST(LadderCatalogue, MissingOrBrokenFileIsEmpty)
{
    EXPECT_EQ(LdContactDefineManager(QStringLiteral("/nonexistent/x.xml")).count(), 0);
    // The tag is never closed, so the document does not parse and no partial entry is kept.
    EXPECT_EQ(catalogue(QStringLiteral("<Any><Contact"))->count(), 0);
}

TEST(LadderCatalogue, ShippedCatalogueMakesItsElements)
{
    const LdElementFactory factory;
    std::unique_ptr<LdBasicBlock> set(factory.create(QStringLiteral("-(S)-"), 4));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->blockKind(), BlockNodeInterface::CoilKind);
    set->setUpperText(QStringLiteral("lamp"));
    // The upper text is filled in, while %2 stays in the statement as a placeholder.
    EXPECT_EQ(static_cast<LdCoilBaseBlock *>(set.get())->stStatement(),
              QStringLiteral("IF %2 THEN\n    lamp := TRUE;\nEND_IF;"));
    std::unique_ptr<LdBasicBlock> eq(factory.create(QStringLiteral("EQ"), 5));
    ASSERT_TRUE(eq);
    EXPECT_TRUE(eq->hasDataType());
    EXPECT_EQ(eq->dataType(), QStringLiteral("INT"));
    ASSERT_TRUE(eq->upperEditor());
    ASSERT_TRUE(eq->lowerEditor());
    EXPECT_EQ(eq->upperEditor()->extraOffset(), 8);
    EXPECT_TRUE(eq->instructionSelectable());
    EXPECT_EQ(LdContactDefineManager::instance()->namesInGroup(QStringLiteral("Compare")),
              (QStringList{"EQ", "NE", "GT", "GE", "LT", "LE"}));
    // Built-in names never come from the catalogue; near misses find nothing.
    std::unique_ptr<LdBasicBlock> open(factory.create(QStringLiteral("-||-"), 6));
    EXPECT_TRUE(dynamic_cast<LdOpenContactBlock *>(open.get()));
    // One trailing blank is enough to miss: names are matched exactly, without trimming.
    EXPECT_EQ(factory.create(QStringLiteral("-||- "), 7), nullptr);
}

TEST(LadderCatalogue, CatalogueBoxWidths)
{
    LdContactDefine wide;
    wide.graphics = QStringLiteral("WWWWWWWWWWWWWW");
    wide.hasParam1 = true;
    LdGenaricContactBlock contact(1, wide);
    LdGenaricCoilBlock coil(2, wide);
    EXPECT_LT(contact.boxLeft(), 20);
    // The contact's box grows around the middle of a width of 110: a box 80 wide would start at
    // (110 - 80) / 2 = 15 and end at 95.
    EXPECT_EQ(contact.boxLeft(), (110 - (contact.boxRight() - contact.boxLeft())) / 2);
    // The same long text leaves the coil's box at 20 to 90, so only the contact adapts its width.
    EXPECT_EQ(coil.boxLeft(), 20);
    EXPECT_EQ(coil.boxRight(), 90);
    LdContactDefine none;
    LdGenaricContactBlock bare(3, none);
    // Without hasParam1 the block gets no upper editor, so callers must expect null here.
    EXPECT_EQ(bare.upperEditor(), nullptr);
    EXPECT_FALSE(bare.instructionSelectable());
}
