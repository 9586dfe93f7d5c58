// The toolbar's insertions and a deletion at the places the selection names:
// a closed contact before an empty position, branches below and above a
// contact in the middle of a rung, and a contact that is a branch of its own.
#include <gtest/gtest.h>

#include <QTest>

#include "LadderEditorSupport.h"
#include "ladder/LdNetworkChecks.h"
#include "ladder/LdBasicBlock.h"
#include "ladder/LdRungQueries.h"

using namespace ldtest;

namespace {

// a, b and c in series, then the coil q.
QString threeInSeries()
{
    // Ids 1 and 2 are the rails, 3 to 5 the contacts, 6 the coil and 7 to 9 the lines, so power
    // runs 1, 3, 7, 4, 8, 5, 9, 6, 2. Each link appears at the line or rail it belongs to.
    return network(contact(3, QStringLiteral("a")) + contact(4, QStringLiteral("b")) + contact(5, QStringLiteral("c"))
                       + coil(6, QStringLiteral("q")),
                   {}, 1, out(3), 2, in(6),
                   line(7, in(3), out(4)) + line(8, in(4), out(5)) + line(9, in(5), out(6)));
}

// a, then b or c between lines 7 and 8, then the coil q.
QString twoBranches()
{
    return network(contact(3, QStringLiteral("a")) + contact(4, QStringLiteral("b")) + contact(5, QStringLiteral("c"))
                       + coil(6, QStringLiteral("q")),
                   {}, 1, out(3), 2, in(6),
                   line(7, in(3), out(4) + out(5)) + line(8, in(4) + in(5), out(6)));
}

// Finds only open contacts, by their variable, and gives null when there is none; the deletion
// test relies on that null.
LdBasicBlock *named(Editor &e, const char *text) { return basic(e.net(), "-||-", QString::fromLatin1(text)); }

} // namespace

TEST(LadderToolbar, InsertionsGoWhereTheSelectionSays)
{
    struct Case
    {
        const char *name;
        // An empty body stands for the editor's default one.
        QString body;
        // The functions run in the order select, slot, check: the first names the element to
        // click, the second edits, the third inspects the result before it is undone.
        std::function<LdElementTypeInterface *(Editor &)> select;
        std::function<void(LdManager *)> slot;
        std::function<void(Editor &)> check;
    };
    const QList<Case> cases = {
        {"a closed contact before an empty position, joined by a new simple junction", QString(),
         [](Editor &e) -> LdElementTypeInterface * { return firstEmpty(e.net()); },
         [](LdManager *m) { m->insertContact(QStringLiteral("-|/|-")); },
         [](Editor &e) {
             LdBasicBlock *c = basic(e.net(), "-|/|-");
             ASSERT_TRUE(c);
             // The junction must be there before its first output is read on the next line.
             ASSERT_TRUE(isSimpleJunction(c->rightNode()));
             // The casts bring both sides to the same interface type, so the pointers can be
             // compared.
             EXPECT_EQ(c->rightNode()->outputs.first(), static_cast<BlockNodeInterface *>(firstEmpty(e.net())));
             EXPECT_EQ(c->leftNode(), static_cast<ParallelNodeInterface *>(e.net()->leftRail()));
             EXPECT_TRUE(e.item(c)->isSelected());
         }},
        {"a branch below the middle contact starts at its left line", threeInSeries(),
         [](Editor &e) -> LdElementTypeInterface * { return named(e, "b"); },
         [](LdManager *m) { m->insertBranch(); },
         [](Editor &e) {
             LdBasicBlock *b = named(e, "b");
             // The loaded body has no empty position, so the one found here can only be the new
             // branch.
             ASSERT_TRUE(firstEmpty(e.net()));
             const QList<BlockNodeInterface *> outs = b->leftNode()->outputs;
             ASSERT_EQ(outs.size(), 2);
             EXPECT_EQ(outs.at(0), static_cast<BlockNodeInterface *>(b));
             EXPECT_EQ(outs.at(1), static_cast<BlockNodeInterface *>(firstEmpty(e.net())));
         }},
        {"a branch above the middle contact starts at its left line", threeInSeries(),
         [](Editor &e) -> LdElementTypeInterface * { return named(e, "b"); },
         [](LdManager *m) { m->insertBranchAbove(); },
         [](Editor &e) {
             LdBasicBlock *b = named(e, "b");
             ASSERT_TRUE(firstEmpty(e.net()));
             const QList<BlockNodeInterface *> outs = b->leftNode()->outputs;
             ASSERT_EQ(outs.size(), 2);
             // The reverse of the case before: the new position comes first, so the branch lies
             // above b.
             EXPECT_EQ(outs.at(0), static_cast<BlockNodeInterface *>(firstEmpty(e.net())));
             EXPECT_EQ(outs.at(1), static_cast<BlockNodeInterface *>(b));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Editor> e(c.body.isEmpty() ? new Editor : new Editor(c.body));
        // Taken before the click and the insertion, as the state that undo must restore byte for
        // byte.
        const QString before = e->lddBytes();
        const int steps = e->manager->undoStack()->index();
        // The slots are given no element, so the click has to set the selection they work from.
        e->clickElement(c.select(*e));
        c.slot(e->manager.get());
        // However many elements and lines an insertion touches, it must be a single step, or the
        // one undo below would not bring the body back.
        EXPECT_EQ(e->manager->undoStack()->index(), steps + 1);
        c.check(*e);
        e->manager->undo();
        EXPECT_EQ(e->lddBytes(), before);
    }
}

// A contact that is a branch of its own goes alone: both lines stay, the other branch with them.
TEST(LadderToolbar, DeletingABranchOfItsOwnKeepsBothLines)
{
    Editor e(twoBranches());
    e.clickElement(named(e, "c"));
    // The key goes to the viewport, so the deletion runs through the view's own key handling and
    // not through a direct call to the manager.
    QTest::keyClick(e.view->viewport(), Qt::Key_Delete);
    EXPECT_FALSE(named(e, "c"));
    // Each line now has just one contact on its branch side, yet neither may be merged away.
    EXPECT_EQ(e.net()->verticalLines().size(), 2);
    LdBasicBlock *b = named(e, "b");
    ASSERT_TRUE(b);
    // b must still hang between the same two lines, found by their ids 7 and 8, and not between
    // new ones.
    EXPECT_EQ(b->leftNode(), static_cast<ParallelNodeInterface *>(e.net()->findVerticalLine(7)));
    EXPECT_EQ(b->rightNode(), static_cast<ParallelNodeInterface *>(e.net()->findVerticalLine(8)));
    EXPECT_TRUE(LdNetworkChecks(*e.net()).checkStructure());
}
