// 1000 random edits of every kind through the editor's operations and items:
// 1000 undos give back the first body byte for byte, 1000 redos the last one.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "ladder/ContactPinElement.h"
#include "LadderEditorSupport.h"
#include "ladder/LdNetworkChecks.h"
#include "ladder/InputLdPin.h"
#include "ladder/LdBasicBlock.h"
#include "ladder/LdEmptyBlock.h"
#include "ladder/LdFcFBElementBase.h"
#include "ladder/OutputLdPin.h"
#include "ladder/InputLdPin.h"
#include "ladder/LdParallelElement.h"
#include "ladder/LdRungQueries.h"

using namespace ldtest;

namespace {
// Counts edits that reached the undo stack, not passes of the loop, which usually runs more often
// than this.
constexpr int RandomEdits = 1000;
} // namespace

// Each pass picks a network, a block and an operation at random and applies it where the kinds
// fit. The body is saved as bytes before the first edit and after the last, and the undo index at
// both points tells the closing loops how far to go.
TEST(LadderEditor, RandomEditsUndoAndRedoExactly)
{
    Editor e;
    Catalogue catalogue;
    e.manager->setBlockCatalogue(&catalogue.store);
    Prompt prompt(e.prompts);
    e.manager->appendNewNetwork();
    // The loop picks network index 0 to 2, so the editor must hold at least three networks from
    // here on.
    e.manager->appendNewNetwork();
    const QString initial = e.lddBytes();
    // Taken after the networks are appended, so the undo loop stops here and leaves them in place,
    // matching the bytes in initial.
    const int base = e.manager->undoStack()->index();
    // The fixed seed gives the same run of edits each time, so a failure can be repeated. Adding
    // or removing a draw anywhere in the loop changes all the edits that follow it.
    QRandomGenerator rng(23);
    const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x.y"), QStringLiteral("TRUE")};
    int edits = 0;
    while (edits < RandomEdits) {
        LdNetwork *n = e.net(int(rng.bounded(3)));
        const QList<LdBlockElement *> blocks = n->basicBlocks();
        // Relies on each network keeping at least one basic block, whatever was deleted before,
        // since at() must not be called on an empty list.
        LdBlockElement *b = blocks.at(int(rng.bounded(blocks.size())));
        const int before = e.manager->undoStack()->index();
        // A grown network is thinned out again, as a user tidies up.
        const int deletes[] = {4, 10, 11};
        // With 25 blocks or more only operations 4, 10 and 11 are drawn, so the network shrinks;
        // at 24 or fewer the draw is 0 to 14.
        const int op = blocks.size() > 24 ? deletes[rng.bounded(3)] : int(rng.bounded(15));
        const QList<LdFcFBElementBase *> calls = n->blockCalls();
        LdFcFBElementBase *call = calls.isEmpty() ? nullptr : calls.at(int(rng.bounded(calls.size())));
        const QList<LdOrElement *> lines = n->verticalLines();
        LdOrElement *line = lines.isEmpty() ? nullptr : lines.at(int(rng.bounded(lines.size())));
        const bool contact = b->blockKind() == BlockNodeInterface::ContactKind;
        switch (op) {
        case 0:
            if (contact || b->blockKind() == BlockNodeInterface::EmptyKind)
                n->editWithUndo(&LdNetwork::insertContactBefore, b, rng.bounded(2) ? "-||-" : "-|/|-");
            break;
        case 1:
            if (contact)
                n->editWithUndo(&LdNetwork::insertContactAfter, b, "-||-");
            break;
        case 2:
            if (contact)
                n->editWithUndo(&LdNetwork::insertBranchBelow, b);
            break;
        case 3: n->editWithUndo(&LdNetwork::insertCoil, b, "-()-"); break;
        case 4:
            // The last branch casts without a check, so basicBlocks() may return only contacts,
            // coils and empty blocks.
            if (contact)
                n->editWithUndo(&LdNetwork::deleteContact, static_cast<LdBasicBlock *>(b));
            else if (b->blockKind() == BlockNodeInterface::CoilKind)
                n->editWithUndo(&LdNetwork::deleteCoil, static_cast<LdBasicBlock *>(b));
            else
                n->editWithUndo(&LdNetwork::deleteEmptyBlock, static_cast<LdEmptyBlock *>(b));
            break;
        case 5:
            // The dynamic cast filters out blocks that carry no text, so an empty block leaves the
            // body as it is.
            if (auto *bb = dynamic_cast<LdBasicBlock *>(b))
                n->setElementTextWithUndo(bb, LdBasicBlock::UpperText, names.at(int(rng.bounded(names.size()))));
            break;
        case 6: {
            // The end of a branch dragged onto the contact above where the branch starts.
            if (b->blockKind() != BlockNodeInterface::EmptyKind || !b->leftNode())
                break;
            // Walks left across simple junctions until first is the block where the branch leaves
            // its parallel node.
            BlockNodeInterface *first = b;
            while (isSimpleJunction(first->leftNode()))
                first = first->leftNode()->inputs.first();
            ParallelNodeInterface *start = first->leftNode();
            // The target is the output just above the branch. With outputs [c, first] the index is
            // 1 and the target is c; at index 0 nothing lies above and there is no target.
            const int i = start ? start->outputs.indexOf(first) : -1;
            BlockNodeInterface *target = i > 0 ? start->outputs.at(i - 1) : nullptr;
            // When first is still b, the open end itself starts the branch, and nothing is
            // connected.
            if (first != b && target && target->blockKind() == BlockNodeInterface::ContactKind
                && LdNetworkChecks(*n).canConnectAbove(static_cast<LdEmptyBlock *>(b), target))
                n->editWithUndo(&LdNetwork::connectEmptyAbove, static_cast<LdEmptyBlock *>(b), target);
            break;
        }
        case 7:
            if (auto *item = e.item(b))
                item->dropInstruction(QStringLiteral("Contact"), "-||-");
            break;
        case 8: {
            // One to three items of the network, a contact sometimes by its right pin, deleted as the Delete key does.
            const QList<LdElementItem *> items = e.scene()->headerOf(n)->canvas()->elementItems();
            const int count = 1 + int(rng.bounded(3));
            // Items are drawn with repetition, so the same one can come up twice and fewer than
            // count may end up selected. The empty check protects at().
            for (int k = 0; k < count && !items.isEmpty(); ++k) {
                LdElementItem *item = items.at(int(rng.bounded(items.size())));
                QGraphicsItem *chosen = item;
                if (item->rightPinItem() && rng.bounded(2))
                    chosen = item->rightPinItem();
                e.scene()->selectItem(chosen, k == 0);
            }
            if (e.scene()->canDelete())
                e.scene()->deleteSelection();
            break;
        }
        case 9:
            // A function or a function block, before a contact or an open end.
            if (contact || b->blockKind() == BlockNodeInterface::EmptyKind) {
                // Set before the insert, which may ask for an instance name. Assigning the list
                // drops an answer left unused by an earlier pass, and the edit count gives a new
                // name after each successful edit.
                prompt.answers = QStringList{QStringLiteral("T%1").arg(edits)};
                n->editWithUndo(&LdNetwork::insertBlockBefore, rng.bounded(2) ? QStringLiteral("AND3") : QStringLiteral("TON"), b, false);
            }
            break;
        case 10:
            // Deletes in one draw out of three, which leaves calls standing for operations 12 and
            // 13 to work on.
            if (call && rng.bounded(3) == 0)
                e.item(call)->deleteWithUndo();
            break;
        case 11:
            if (line && e.item(line)->canDelete())
                e.item(line)->deleteWithUndo();
            break;
        case 12:
            // For an empty block the operation turns to the chosen call instead and cuts its first
            // output, if that pin has a block in the rung.
            if (contact || b->blockKind() == BlockNodeInterface::CoilKind)
                n->editWithUndo(&LdNetwork::detachBlockOutput, b);
            else if (call && call->outputPins().first()->pinBlock())
                n->editWithUndo(&LdNetwork::detachOutputPin, call->outputPins().first()->pinBlock());
            break;
        case 13:
            // An open end wired to a free BOOL input it may reach.
            if (call && b->blockKind() == BlockNodeInterface::EmptyKind) {
                for (InputLdPin *p : call->inputPins()) {
                    if (p->pinBlock() && !p->pinBlock()->leftNode()
                        && LdNetworkChecks(*n).canConnectToPin(p->pinBlock(), static_cast<LdEmptyBlock *>(b))) {
                        n->editWithUndo(&LdNetwork::connectEmptyToPin, static_cast<LdEmptyBlock *>(b), p->pinBlock());
                        // One connection per pass: the edit changes the wiring that the conditions
                        // above were read from.
                        break;
                    }
                }
            }
            break;
        case 14:
            // A cut output (a simple junction before an open end) joined to a line above that the network allows.
            if (line && isSimpleJunction(line) && line->outputs.first()->blockKind() == BlockNodeInterface::EmptyKind) {
                QList<BlockNodeInterface *> targets;
                QList<InputLdPinBlock *> pins;
                QList<LdFcFBElementBase *> found;
                // Fills all three lists, but only the block targets are used; the junction to
                // merge into is the one to the right of a target.
                n->collectJunctionTargetsAbove(line, targets, pins, found);
                for (BlockNodeInterface *t : targets) {
                    auto *kept = dynamic_cast<LdOrElement *>(t->rightNode());
                    if (kept && kept != line && LdNetworkChecks(*n).canMergeJunctions(kept, line)) {
                        n->editWithUndo(&LdNetwork::mergeJunctions, kept, line);
                        break;
                    }
                }
            }
            break;
        default:
            if (contact)
                n->editWithUndo(&LdNetwork::insertBranchAbove, b);
            break;
        }
        // An operation that did not fit, or was refused, leaves the index unchanged and is not
        // counted.
        if (e.manager->undoStack()->index() > before)
            ++edits;
        // No event loop runs in this test, so objects handed to deleteLater() would pile up
        // without this.
        if (edits % 100 == 0)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const QString final = e.lddBytes();
    const int top = e.manager->undoStack()->index();
    // Steps by the stack index rather than by RandomEdits, so it also holds if one edit pushes
    // several commands.
    for (int i = top; i > base; --i)
        e.manager->undo();
    EXPECT_EQ(e.lddBytes(), initial);
    // Redo works only while nothing new is pushed, so no edit may come between the two loops.
    for (int i = base; i < top; ++i)
        e.manager->redo();
    EXPECT_EQ(e.lddBytes(), final);
}

