// Undo and redo of a ladder body: the element-id counter follows the stack, and
// deleted networks come back where they were with the selection on a network.
#include <gtest/gtest.h>

#include <QTest>

#include "LadderEditorSupport.h"
#include "ladder/LdBasicBlock.h"

using namespace ldtest;

namespace {

QString titled(const QString &title, int firstId)
{
    return network(empty(firstId + 2), {}, firstId, out(firstId + 2), firstId + 1, {}, {})
        .replace(QStringLiteral("title=\"\""), QStringLiteral("title=\"%1\"").arg(title));
}

QString fiveNetworks()
{
    QString body;
    for (int i = 0; i < 5; ++i)
        body += titled(QStringLiteral("N%1").arg(i), 10 * (i + 1));
    return body;
}

QStringList titles(Editor &e)
{
    QStringList list;
    for (LdNetwork *n : e.manager->networks())
        list << n->title();
    return list;
}

QStringList selectedTitles(Editor &e)
{
    QStringList list;
    for (LdNetElement *h : e.scene()->headers()) {
        if (h->isSelected())
            list << h->network()->title();
    }
    return list;
}

void deleteNetworks(Editor &e, const QList<int> &indices)
{
    e.scene()->selectItem(nullptr, true);
    for (int i : indices)
        e.scene()->headers().at(i)->setSelected(true);
    ASSERT_TRUE(e.scene()->canDelete());
    QTest::keyClick(e.view->viewport(), Qt::Key_Delete);
}

} // namespace

// A contact inserted and undone: the coil inserted next gets the contact's id,
// and every undo and redo puts the counter back where the first pass had it.
TEST(LadderUndo, TheIdCounterFollowsTheStack)
{
    Editor e;
    const int start = e.manager->lastLocalId();
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    LdBasicBlock *contact = basic(e.net(), "-||-");
    ASSERT_TRUE(contact);
    const int contactId = contact->localId();
    const int afterInsert = e.manager->lastLocalId();
    EXPECT_GT(afterInsert, start);
    e.typeText(contact, QStringLiteral("start"));
    const int afterText = e.manager->lastLocalId();
    EXPECT_EQ(afterText, afterInsert);
    e.manager->undo();
    EXPECT_EQ(e.manager->lastLocalId(), afterInsert);
    e.manager->undo();
    EXPECT_EQ(e.manager->lastLocalId(), start);
    e.manager->redo();
    EXPECT_EQ(e.manager->lastLocalId(), afterInsert);
    e.manager->redo();
    EXPECT_EQ(e.manager->lastLocalId(), afterText);
    EXPECT_EQ(static_cast<LdBasicBlock *>(e.net()->findBasicElement(contactId))->upperText(), QStringLiteral("start"));
    // Back to the empty network; the coil in the empty position takes the id the contact had.
    e.manager->undo();
    e.manager->undo();
    ASSERT_FALSE(basic(e.net(), "-||-"));
    e.clickElement(firstEmpty(e.net()));
    e.manager->insertCoil();
    LdBasicBlock *coil = basic(e.net(), "-()-");
    ASSERT_TRUE(coil);
    EXPECT_EQ(coil->localId(), contactId);
}

// Networks 1 and 3 of five deleted in one step: the network now at 1 is selected;
// undo puts both back in place and selects the last of them; deleting the last
// networks selects the new last one, deleting all selects nothing.
TEST(LadderUndo, DeletedNetworksComeBackInPlace)
{
    Editor e(fiveNetworks());
    ASSERT_EQ(titles(e), QStringList({"N0", "N1", "N2", "N3", "N4"}));
    const QString before = e.lddBytes();
    const int steps = e.steps();
    deleteNetworks(e, {1, 3});
    EXPECT_EQ(e.steps(), steps + 1);
    EXPECT_EQ(titles(e), QStringList({"N0", "N2", "N4"}));
    EXPECT_EQ(selectedTitles(e), QStringList{"N2"});
    e.manager->undo();
    EXPECT_EQ(titles(e), QStringList({"N0", "N1", "N2", "N3", "N4"}));
    EXPECT_EQ(selectedTitles(e), QStringList{"N3"});
    EXPECT_EQ(e.lddBytes(), before);
    e.manager->redo();
    EXPECT_EQ(titles(e), QStringList({"N0", "N2", "N4"}));
    EXPECT_EQ(selectedTitles(e), QStringList{"N2"});
    deleteNetworks(e, {1, 2});
    EXPECT_EQ(titles(e), QStringList({"N0"}));
    EXPECT_EQ(selectedTitles(e), QStringList{"N0"});
    deleteNetworks(e, {0});
    EXPECT_TRUE(titles(e).isEmpty());
    EXPECT_TRUE(e.scene()->selectedItems().isEmpty());
    EXPECT_EQ(e.scene()->lastSelectedItem(), nullptr);
    for (int i = 0; i < 3; ++i)
        e.manager->undo();
    EXPECT_EQ(e.lddBytes(), before);
}

// A new network goes behind the last selected network header, first when only
// the block title is selected, behind the network clicked into, else last; it
// is selected, and its undo puts the body back.
TEST(LadderUndo, ANewNetworkGoesBehindTheSelection)
{
    struct Case
    {
        const char *name;
        std::function<void(Editor &)> select;
        int at;
    };
    const QList<Case> cases = {
        {"block title and networks 1 and 3",
         [](Editor &e) {
             e.scene()->blockTitleItem()->setSelected(true);
             e.scene()->headers().at(1)->setSelected(true);
             e.scene()->headers().at(3)->setSelected(true);
         },
         4},
        {"block title", [](Editor &e) { e.scene()->blockTitleItem()->setSelected(true); }, 0},
        {"a click into network 2", [](Editor &e) { e.click(e.scene()->headers().at(2)->canvas()); }, 3},
        {"nothing", [](Editor &) {}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Editor e(fiveNetworks());
        const QString before = e.lddBytes();
        e.scene()->setCurrentCanvas(nullptr);
        e.scene()->selectItem(nullptr, true);
        c.select(e);
        e.manager->appendNewNetwork();
        ASSERT_EQ(e.manager->networks().size(), 6);
        EXPECT_EQ(e.net(c.at)->title(), QString());
        EXPECT_EQ(selectedTitles(e), QStringList{QString()});
        EXPECT_TRUE(e.scene()->headers().at(c.at)->isSelected());
        e.manager->undo();
        EXPECT_EQ(e.lddBytes(), before);
    }
}

// The title and comment of the block title undo like a network's: the
// placeholder comes back, and the block title is selected.
TEST(LadderUndo, BlockTitleTextsUndoToTheirPlaceholders)
{
    Editor e;
    LdBlockTitleElement *b = e.scene()->blockTitleItem();
    e.click(b->titleItem());
    QTest::keyClicks(e.view->viewport(), QStringLiteral("Body"));
    QTest::keyClick(e.view->viewport(), Qt::Key_Return);
    e.click(b->commentItem());
    QTest::keyClicks(e.view->viewport(), QStringLiteral("why"));
    QTest::keyClick(e.view->viewport(), Qt::Key_Escape);
    ASSERT_EQ(e.steps(), 3);
    EXPECT_EQ(e.manager->blockTitle(), QStringLiteral("Body"));
    EXPECT_EQ(e.manager->blockComment(), QStringLiteral("why"));
    const QString written = e.lddBytes();
    e.scene()->selectItem(nullptr, true);
    e.manager->undo();
    EXPECT_EQ(e.manager->blockComment(), QString());
    EXPECT_EQ(b->commentItem()->toPlainText(), QStringLiteral("comment"));
    EXPECT_TRUE(b->isSelected());
    e.manager->undo();
    EXPECT_EQ(e.manager->blockTitle(), QString());
    EXPECT_EQ(b->titleItem()->toPlainText(), QStringLiteral("....."));
    // The network is untouched.
    EXPECT_EQ(e.manager->networks().size(), 1);
    EXPECT_EQ(e.net()->title(), QString());
    e.manager->redo();
    e.manager->redo();
    EXPECT_EQ(b->titleItem()->toPlainText(), QStringLiteral("Body"));
    EXPECT_EQ(e.lddBytes(), written);
}
