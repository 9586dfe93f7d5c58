// The undo commands of the CFC editor: inserts, renames, pins, moves and
// deletes of single elements and of lines, each one step on the scene's stack.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "cfc/CfcBodyManagerFactory.h"
#include "cfc/CfcLineCommands.h"
#include "CfcTestSupport.h"
#include "cfc/CfcUndoCommands.h"
#include "cfc/CfcVarElement.h"
#include "cfc/CommentElement.h"
#include "variables/LocalVarTableManager.h"
#include "project/plc_pou.h"

namespace {
// Checks the undo commands of the CFC editor against a real program POU: what a push does to
// elements, lines and variables, and whether undo and redo give the same state back. Program makes
// the POU, pushes commands on the scene's stack and finds the resulting element or line by its id.
// Elements taken out are deleted later, so settle runs those deletions and shows whether something
// still leans on an old object. After changes to lines, expectConsistent compares the manager's
// maps, the scene and the pins with each other. The constants name the pins that lines are
// attached to.
const PinTypeAndInex VarOut(PinTypeAndInex::VarOutputPin, 0);
const PinTypeAndInex VarIn(PinTypeAndInex::VarInputPin, 0);
const PinTypeAndInex In0(PinTypeAndInex::InputPin, 0);
// The index counts within one kind of pin, so EN does not shift the inputs: In0 is the first
// ordinary input with or without it.
const PinTypeAndInex In1(PinTypeAndInex::InputPin, 1);
const PinTypeAndInex Out0(PinTypeAndInex::OutputPin, 0);
const PinTypeAndInex En(PinTypeAndInex::EnPin, 0);
const PinTypeAndInex Eno(PinTypeAndInex::EnoPin, 0);
const PinTypeAndInex BranchIn(PinTypeAndInex::BranchInputPin, 0);
const PinTypeAndInex Branch1(PinTypeAndInex::BranchOutputPin1, 0);
const PinTypeAndInex Branch2(PinTypeAndInex::BranchOutputPin2, 0);

// A program POU with a CFC body whose manager has a variable table to declare in.
struct Program
{
    // The factory member is declared before pou and so is ready here and outlives the POU. The
    // manager and scene pointers are borrowed from the POU.
    Program()
    {
        document.setContent(QStringLiteral("<pous/>"));
        pou.reset(ProgramPou::createCfc(QStringLiteral("main"), document.documentElement(), nullptr, &factory));
        manager = static_cast<CFCManager *>(pou->bodyManager());
        scene = manager->scene();
    }
    // Deferred deletions run while the scene and the manager still exist, since the members are
    // destroyed only after this body.
    ~Program() { settle(); }
    QUndoStack *stack() { return scene->undoStack(); }
    // Runs the deferred deletions, as the event loop does between gestures.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Read from the POU and not from the diagram, so a variable can be seen here although its
    // element is gone.
    QStringList variables() const { return pou->variableNames(); }
    // Null stands both for an unknown id and for an element of another class.
    template<class T> T *item(int id) const { return dynamic_cast<T *>(manager->itemById(id)); }
    // The command lives on after the push, so callers can read the id from it. The first redo has
    // already run when this returns, so options must be set on the command before.
    int push(QUndoCommand *c)
    {
        scene->pushUndoCommand(c);
        return stack()->index();
    }
    CfcBlockElement *insertBlock(const QString &type, const QPoint &at, const QString &instance = QString())
    {
        auto *c = new CfcInsertBlockCommand(scene, shippedCatalogue()->blockDescription(type), at, instance);
        push(c);
        return item<CfcBlockElement>(c->localId());
    }
    // The kind has to be one that create knows; for others it returns null, and that is not
    // checked here.
    CfcVarElement *insertVar(int kind, const QPoint &at, const QString &name)
    {
        auto *c = CfcInsertVarCommand::create(scene, kind, at, name);
        push(c);
        return item<CfcVarElement>(c->localId());
    }
    // Gives null and leaves the stack alone when the command refuses the pins. The line may run
    // the other way than a and b were given, because create puts the output first.
    CfcLineElement *insertLine(CfcElementWithPins *a, const PinTypeAndInex &pa, CfcElementWithPins *b,
                               const PinTypeAndInex &pb, const SegmentList &segments = {})
    {
        auto *c = CfcInsertLineCommand::create(scene, a->localId(), pa, b->localId(), pb, segments);
        if (!c)
            return nullptr;
        push(c);
        return manager->lineById(c->lineId());
    }
    // Every line is in the map and held at both of its pins; every mapped item is in the scene.
    void expectConsistent() const
    {
        // An ASSERT leaves only this helper, not the test that called it. It is used where the
        // following checks would follow a null pointer.
        for (CfcLineElement *l : manager->lineMap()) {
            ASSERT_EQ(l->scene(), scene);
            ASSERT_TRUE(l->startItem() && l->endItem());
            EXPECT_EQ(manager->itemById(l->startItem()->localId()), l->startItem());
            EXPECT_EQ(manager->itemById(l->endItem()->localId()), l->endItem());
            EXPECT_TRUE(l->startItem()->allLines().contains(l));
            EXPECT_TRUE(l->endItem()->allLines().contains(l));
        }
        for (CfcElementWithLocalId *e : manager->itemMap()) {
            EXPECT_EQ(e->scene(), scene);
            if (auto *p = dynamic_cast<CfcElementWithPins *>(e)) {
                // The other direction: a line still listed at a pin after it was deleted is not in
                // the map under its id, and this finds it.
                for (CfcLineElement *l : p->allLines())
                    EXPECT_EQ(manager->lineById(l->lineId()), l);
            }
        }
        // Each mapped line was found in the scene above, so equal counts mean that no unmapped
        // line was left there. With 3 lines in the map and 4 in the scene, one was forgotten.
        int lineItems = 0;
        for (QGraphicsItem *i : scene->items()) {
            if (dynamic_cast<CfcLineElement *>(i))
                ++lineItems;
        }
        EXPECT_EQ(lineItems, manager->lineMap().size());
    }

    CfcBodyManagerFactory factory {shippedCatalogue()};
    QDomDocument document;
    std::unique_ptr<ProgramPou> pou;
    CFCManager *manager;
    CFCgraphicsScene *scene;
};
} // namespace

// The grid has steps of 20 and the remainder is cut off: -35 becomes -20, where rounding down or
// to the nearest step would give -40. In the same way 47 becomes 40 and -5 becomes 0.
TEST(CfcUndoCommands, PositionsSnapTowardZero)
{
    EXPECT_EQ(snapToGrid(QPoint(-35, 47)), QPoint(-20, 40));
    EXPECT_EQ(snapToGrid(QPoint(35, -5)), QPoint(20, 0));
    Program p;
    // The command snaps by itself, so the raw position is passed in.
    CfcVarElement *v = p.insertVar(CfcGraphicsObject::InputVarType, QPoint(-35, 47), QStringLiteral("x"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->pos(), QPointF(-20, 40));
}

// A function block needs a variable for its instance. The insert declares it, undo leaves it in
// the table, and redo must find it there and not add a second one.
TEST(CfcUndoCommands, FunctionBlockInsertDeclaresOnceAndKeepsIdAcrossUndo)
{
    Program p;
    CfcBlockElement *b = p.insertBlock(QStringLiteral("TON"), QPoint(100, 100), QStringLiteral("T1"));
    ASSERT_TRUE(b);
    const int id = b->localId();
    EXPECT_EQ(p.stack()->text(0), QStringLiteral("Insert FB T1(TON)."));
    EXPECT_EQ(p.variables().count(QStringLiteral("T1")), 1);
    p.stack()->undo();
    // The old element is really gone after this, so the redo has to build the block from what the
    // command keeps.
    Program::settle();
    EXPECT_FALSE(p.manager->itemById(id));
    EXPECT_TRUE(p.scene->items().isEmpty());
    EXPECT_EQ(p.variables().count(QStringLiteral("T1")), 1);
    p.stack()->redo();
    auto *again = p.item<CfcBlockElement>(id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->instanceName(), QStringLiteral("T1"));
    EXPECT_EQ(again->typeName(), QStringLiteral("TON"));
    EXPECT_EQ(p.variables().count(QStringLiteral("T1")), 1);

    auto *c = new CfcInsertBlockCommand(p.scene, shippedCatalogue()->blockDescription(QStringLiteral("TON")),
                                        QPoint(300, 100), QStringLiteral("T2"));
    // Set before the push, because the push already runs the redo that would declare the variable.
    // The table then stays without T2.
    c->setInstanceDeclared(true);
    p.push(c);
    EXPECT_FALSE(p.variables().contains(QStringLiteral("T2")));
    EXPECT_EQ(p.stack()->text(1), QStringLiteral("Insert FB T2(TON)."));
    // A function has no instance, so the text says FC and names the type alone.
    p.push(new CfcInsertBlockCommand(p.scene, shippedCatalogue()->blockDescription(QStringLiteral("ADD")),
                                     QPoint(0, 0), QString()));
    EXPECT_EQ(p.stack()->text(2), QStringLiteral("Insert FC ADD."));
}

TEST(CfcUndoCommands, DeclaredVariableTakesCleanedTypeAndAddress)
{
    Program p;
    auto *c = CfcInsertVarCommand::create(p.scene, CfcGraphicsObject::InputVarType, QPoint(0, 0),
                                          QStringLiteral("a"));
    c->setDeclareVariable(true);
    // An empty type falls back to BOOL, and an address of blanks counts as none.
    c->setTypeAndAddress(QString(), QStringLiteral("   "));
    p.push(c);
    // The dialog numbers its kinds differently from the elements: its 1 is an output variable. A
    // number it does not know, such as 9 below, becomes an input variable, while create refuses an
    // unknown kind such as 7 with null.
    auto *d = CfcInsertVarCommand::createFromDialogKind(p.scene, 1, QPoint(0, 40), QStringLiteral("b"));
    d->setDeclareVariable(true);
    // Blanks inside the type are removed as well as those around it, which leaves INT.
    d->setTypeAndAddress(QStringLiteral(" I N T "), QStringLiteral("%QX0.0"));
    p.push(d);
    EXPECT_EQ(p.item<CfcVarElement>(d->localId())->elementType(), CfcGraphicsObject::OutputVarType);
    VariableTableManager *table = p.pou->variableTableManager();
    Variable *a = nullptr;
    Variable *b = nullptr;
    for (Variable *v : table->variables()) {
        if (v->name() == QLatin1String("a"))
            a = v;
        if (v->name() == QLatin1String("b"))
            b = v;
    }
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->type(), QStringLiteral("BOOL"));
    EXPECT_TRUE(a->address().isEmpty()); // "AUTO" reads back as no address
    EXPECT_EQ(b->type(), QStringLiteral("INT"));
    EXPECT_FALSE(CfcInsertVarCommand::create(p.scene, 7, QPoint(), QStringLiteral("x")));
    // This command never reaches the stack, so the test owns it and calls redo and undo itself.
    // The undo takes the element out again before the stack is used further.
    std::unique_ptr<CfcInsertVarCommand> other(
        CfcInsertVarCommand::createFromDialogKind(p.scene, 9, QPoint(), QString()));
    other->redo();
    EXPECT_EQ(p.item<CfcVarElement>(other->localId())->elementType(), CfcGraphicsObject::InputVarType);
    other->undo();
    // A declared variable stays when its insert is undone, and is not declared twice by a redo.
    p.stack()->undo();
    // Undo and redo concern the insert of b, the last command on the stack.
    p.stack()->redo();
    EXPECT_EQ(p.variables().count(QStringLiteral("b")), 1);
}

// The edit is recorded for one comment element but redone on the one that the insert's redo brings
// back, so it has to find it by id. Its place is snapped as well: 50 becomes 40 in both
// directions.
TEST(CfcUndoCommands, CommentInsertAndEditRedoInOrder)
{
    Program p;
    auto *c = new CfcInsertCommentCommand(p.scene, QPoint(50, 50));
    p.push(c);
    const int id = c->localId();
    p.push(new SetCommentContentCommand(p.scene, p.item<CommentElement>(id), QStringLiteral("edited")));
    EXPECT_EQ(p.item<CommentElement>(id)->text(), QStringLiteral("edited"));
    p.stack()->undo();
    p.stack()->undo();
    // Deletes the first comment element, so a redo that held on to its pointer could not pass
    // unnoticed.
    Program::settle();
    EXPECT_FALSE(p.manager->itemById(id));
    p.stack()->redo();
    EXPECT_EQ(p.item<CommentElement>(id)->text(), QStringLiteral("Comment"));
    p.stack()->redo();
    EXPECT_EQ(p.item<CommentElement>(id)->text(), QStringLiteral("edited"));
    EXPECT_EQ(p.item<CommentElement>(id)->pos(), QPointF(40, 40));
}

// An item's own delete is one undoable step of the scene, whatever the item.
TEST(CfcUndoCommands, AnItemsOwnDeleteIsOneStepThatUndoGivesBack)
{
    Program p;
    auto *comment = new CfcInsertCommentCommand(p.scene, QPoint(50, 300));
    p.push(comment);
    // Only ids are kept, because the loop deletes each element and has it restored, after which
    // the old pointers are no longer good.
    const QList<int> ids = {p.insertBlock(QStringLiteral("ADD"), QPoint(200, 50))->localId(),
                            p.insertVar(CfcGraphicsObject::InputVarType, QPoint(0, 50), QStringLiteral("x"))->localId(),
                            p.insertVar(CfcGraphicsObject::ConstantType, QPoint(0, 200), QStringLiteral("1"))->localId(),
                            comment->localId()};
    for (int id : ids) {
        SCOPED_TRACE(id);
        auto *item = dynamic_cast<CfcGraphicsObject *>(p.manager->itemById(id));
        ASSERT_TRUE(item);
        // Read anew in each round. The undo at the end of a round takes the index back, and the
        // next delete replaces the undone one on the stack.
        const int steps = p.stack()->index();
        // Called on the common base class, so each kind of element has to push its own fitting
        // command.
        item->deleteElement();
        Program::settle();
        EXPECT_EQ(p.stack()->index(), steps + 1);
        EXPECT_FALSE(p.manager->itemById(id));
        p.stack()->undo();
        EXPECT_TRUE(p.manager->itemById(id));
    }
}

// A block's instance name is also the name of its variable, so the rename changes both and undo
// has to turn both back.
TEST(CfcUndoCommands, RenameInstanceUndoRenamesTheVariableBack)
{
    Program p;
    CfcBlockElement *b = p.insertBlock(QStringLiteral("TON"), QPoint(0, 0), QStringLiteral("T1"));
    const int id = b->localId();
    p.push(new RenameFBInstanceNameCommand(p.scene, b, QStringLiteral("Delay")));
    EXPECT_EQ(p.item<CfcBlockElement>(id)->instanceName(), QStringLiteral("Delay"));
    EXPECT_TRUE(p.variables().contains(QStringLiteral("Delay")));
    EXPECT_FALSE(p.variables().contains(QStringLiteral("T1")));
    p.stack()->undo();
    EXPECT_EQ(p.item<CfcBlockElement>(id)->instanceName(), QStringLiteral("T1"));
    EXPECT_TRUE(p.variables().contains(QStringLiteral("T1")));
    EXPECT_FALSE(p.variables().contains(QStringLiteral("Delay")));
    p.stack()->redo();
    EXPECT_TRUE(p.variables().contains(QStringLiteral("Delay")));

    CfcVarElement *v = p.insertVar(CfcGraphicsObject::ConstantType, QPoint(0, 200), QStringLiteral("1"));
    // A constant's name is its value, so this changes 1 to 25 on the same element.
    p.push(new RenameVarNameCommand(p.scene, v, QStringLiteral("25")));
    EXPECT_EQ(v->name(), QStringLiteral("25"));
    p.stack()->undo();
    EXPECT_EQ(v->name(), QStringLiteral("1"));
}

// Pins can be added and removed only on blocks that allow it. Create returns null for the others,
// so that nothing gets onto the stack.
TEST(CfcUndoCommands, PinCountAndNegation)
{
    Program p;
    CfcBlockElement *add = p.insertBlock(QStringLiteral("ADD"), QPoint(200, 0));
    ASSERT_TRUE(add->isExtensible());
    const int id = add->localId();
    EXPECT_FALSE(CfcAddPinCommand::create(p.scene, p.insertBlock(QStringLiteral("TON"), QPoint(0, 300), "T")));
    // The TON was inserted right after the ADD and is fetched as id + 1, which counts on ids being
    // given out one after the other.
    EXPECT_FALSE(CfcDeletePinCommand::create(p.scene, p.item<CfcBlockElement>(id + 1)));
    const int n = add->inputPinCount();
    p.push(CfcAddPinCommand::create(p.scene, add));
    EXPECT_EQ(add->inputPinCount(), n + 1);
    // Pin indexes start at 0 and names at 1: with n = 2 the new pin has index 2 and the name IN3.
    EXPECT_EQ(add->inputPinName(n), QStringLiteral("IN%1").arg(n + 1));
    // A line on the last input goes first; undo brings back the pin, then the line.
    CfcVarElement *v = p.insertVar(CfcGraphicsObject::InputVarType, QPoint(0, 0), QStringLiteral("x"));
    // Attached to the pin just added, the last one, as this is the pin that the delete command
    // removes.
    CfcLineElement *l = p.insertLine(v, VarOut, add, PinTypeAndInex(PinTypeAndInex::InputPin, n));
    ASSERT_TRUE(l);
    const int lineId = l->lineId();
    p.push(CfcDeletePinCommand::create(p.scene, add));
    Program::settle();
    EXPECT_EQ(add->inputPinCount(), n);
    EXPECT_TRUE(p.manager->lineMap().isEmpty());
    // The line must also be gone from the variable at its far end, not just from the block.
    EXPECT_TRUE(v->allLines().isEmpty());
    p.expectConsistent();
    p.stack()->undo();
    EXPECT_EQ(add->inputPinCount(), n + 1);
    // Looked up by id, because l pointed to the line that was deleted; add is still good, as the
    // block itself was never taken out.
    ASSERT_TRUE(p.manager->lineById(lineId));
    EXPECT_EQ(add->linesAt(PinTypeAndInex(PinTypeAndInex::InputPin, n)).size(), 1);
    p.expectConsistent();

    // The command turns the state of the pin over, and undo turns it back.
    p.push(new CfcReverseBlockPinNegateCommand(p.scene, add, In0));
    EXPECT_TRUE(add->isPinNegated(In0));
    p.stack()->undo();
    EXPECT_FALSE(add->isPinNegated(In0));
    p.stack()->redo();
    EXPECT_TRUE(add->isPinNegated(In0));
}

// One function makes the step for both directions, depending on whether the block has the pins.
// Switching them off also takes their lines and the negation of EN, all in a single step.
TEST(CfcUndoCommands, EnEnoIsOneStepWithItsLines)
{
    Program p;
    CfcBlockElement *b = p.insertBlock(QStringLiteral("ADD"), QPoint(200, 100));
    CfcVarElement *in = p.insertVar(CfcGraphicsObject::InputVarType, QPoint(0, 60), QStringLiteral("go"));
    CfcVarElement *out = p.insertVar(CfcGraphicsObject::OutputVarType, QPoint(400, 60), QStringLiteral("done"));
    // The state without EN/ENO, to which the last check returns.
    const int before = p.stack()->index();
    p.push(createEnableEnEnoMacro(p.scene, b));
    EXPECT_TRUE(b->hasEnEno());
    EXPECT_EQ(p.stack()->text(p.stack()->index() - 1), QStringLiteral("Enable EN/ENO pins"));
    ASSERT_TRUE(p.insertLine(in, VarOut, b, En));
    ASSERT_TRUE(p.insertLine(b, Eno, out, VarIn));
    p.push(new CfcReverseBlockPinNegateCommand(p.scene, b, En));
    const int withLines = p.stack()->index();
    // The block has the pins by now, so this call builds the step that removes them.
    p.push(createEnableEnEnoMacro(p.scene, b));
    Program::settle();
    EXPECT_EQ(p.stack()->index(), withLines + 1);
    EXPECT_FALSE(b->hasEnEno());
    EXPECT_FALSE(b->isPinNegated(En));
    EXPECT_TRUE(p.manager->lineMap().isEmpty());
    EXPECT_TRUE(in->allLines().isEmpty() && out->allLines().isEmpty());
    p.expectConsistent();
    p.stack()->undo();
    // The pins have to be back before the lines, which need them to attach to.
    EXPECT_TRUE(b->hasEnEno());
    EXPECT_EQ(b->linesAt(En).size(), 1);
    EXPECT_EQ(b->linesAt(Eno).size(), 1);
    p.expectConsistent();
    // Goes back four steps at once: the negation, the two lines and the first enabling of the
    // pins.
    p.stack()->setIndex(before);
    EXPECT_FALSE(b->hasEnEno());
}

// A line with both ends on moved elements is shifted as a whole and keeps its shape. With only one
// end moved it gets a new route that still meets both pins.
TEST(CfcUndoCommands, MoveRecomputesLineEndsOrMovesLinesWhole)
{
    Program p;
    CfcBlockElement *b = p.insertBlock(QStringLiteral("ADD"), QPoint(200, 0));
    CfcVarElement *v = p.insertVar(CfcGraphicsObject::OutputVarType, QPoint(400, 0), QStringLiteral("y"));
    CfcLineElement *l = p.insertLine(b, Out0, v, VarIn);
    const int lineId = l->lineId();
    const QPoint start0 = roundedPoint(l->pos());
    auto *both = new CfcMoveItemsCommand(p.scene, {b, v}, QPoint(40, 20));
    // The lines are sorted when the command is made, so the lists can be read before the push.
    EXPECT_EQ(both->wholeMovedLines(), QList<int> {lineId});
    EXPECT_TRUE(both->startMovedLines().isEmpty() && both->endMovedLines().isEmpty());
    p.push(both);
    EXPECT_EQ(roundedPoint(l->pos()), start0 + QPoint(40, 20));
    EXPECT_EQ(l->route().end(), roundedPoint(v->pos()) + v->pinConnectPoint(VarIn));
    // The line starts at the block's output and ends at the variable, which now stays put, so only
    // its start moves.
    auto *alone = new CfcMoveItemsCommand(p.scene, {b}, QPoint(0, 40));
    EXPECT_EQ(alone->startMovedLines(), QList<int> {lineId});
    EXPECT_TRUE(alone->wholeMovedLines().isEmpty());
    p.push(alone);
    // The block has gone from (200, 0) by (40, 20) and (0, 40) to (240, 60). The line's own
    // position is its start, so it must be at the output pin there.
    EXPECT_EQ(roundedPoint(l->pos()), roundedPoint(b->pos()) + b->pinConnectPoint(Out0));
    EXPECT_EQ(l->route().end(), roundedPoint(v->pos()) + v->pinConnectPoint(VarIn));
    p.stack()->undo();
    p.stack()->undo();
    EXPECT_EQ(b->pos(), QPointF(200, 0));
    EXPECT_EQ(roundedPoint(l->pos()), start0);
}

// A delete command has to keep all that makes up its element, because undo builds it again from
// that: id, names, pins, negation, width, text and place.
TEST(CfcUndoCommands, SimpleDeletesRestoreTheirElements)
{
    Program p;
    CfcBlockElement *b = p.insertBlock(QStringLiteral("TON"), QPoint(200, 100), QStringLiteral("T7"));
    const int blockId = b->localId();
    p.push(createEnableEnEnoMacro(p.scene, b));
    p.push(new CfcReverseBlockPinNegateCommand(p.scene, b, In0));
    // Measured after EN/ENO was switched on, so the restored block must match its changed form and
    // not a fresh one.
    const int width = b->width();
    CfcVarElement *v = p.insertVar(CfcGraphicsObject::InOutVarType, QPoint(0, 0), QStringLiteral("q"));
    const int varId = v->localId();
    auto *c = new CfcInsertCommentCommand(p.scene, QPoint(0, 300));
    p.push(c);
    const int commentId = c->localId();
    p.push(new SetCommentContentCommand(p.scene, p.item<CommentElement>(commentId), QStringLiteral("note")));
    auto *bp = new CfcBranchConnectPoint;
    // Added without a command, so no undo step removes the point. The -1 leaves the choice of an
    // id to the scene, which is why the id is read afterwards.
    p.scene->addElement(bp, -1);
    bp->setPos(100, 100);
    const int bpId = bp->localId();

    p.push(new CfcDeleteBlockSimpleCommand(p.scene, b));
    p.push(new CfcDeleteVarSimpleCommand(p.scene, v));
    p.push(new CfcDeleteCommentCommand(p.scene, p.item<CommentElement>(commentId)));
    p.push(new CfcDeleteBranchPointSimpleCommand(p.scene, bp));
    // Out of the scene at once, before the deferred deletion runs.
    EXPECT_TRUE(p.scene->items().isEmpty());
    EXPECT_TRUE(p.manager->itemMap().isEmpty());
    Program::settle();
    // Four deletes were pushed last, so four undos bring back the elements and leave the earlier
    // steps alone.
    for (int i = 0; i < 4; ++i)
        p.stack()->undo();
    auto *rb = p.item<CfcBlockElement>(blockId);
    ASSERT_TRUE(rb);
    EXPECT_EQ(rb->instanceName(), QStringLiteral("T7"));
    EXPECT_TRUE(rb->hasEnEno());
    EXPECT_TRUE(rb->isPinNegated(In0));
    EXPECT_EQ(rb->width(), width);
    EXPECT_EQ(rb->pos(), QPointF(200, 100));
    ASSERT_TRUE(p.item<CfcVarElement>(varId));
    EXPECT_EQ(p.item<CfcVarElement>(varId)->elementType(), CfcGraphicsObject::InOutVarType);
    EXPECT_EQ(p.item<CfcVarElement>(varId)->name(), QStringLiteral("q"));
    EXPECT_EQ(p.item<CommentElement>(commentId)->text(), QStringLiteral("note"));
    ASSERT_TRUE(p.item<CfcBranchConnectPoint>(bpId));
    EXPECT_EQ(p.item<CfcBranchConnectPoint>(bpId)->pos(), QPointF(100, 100));
    // One item for each of the four elements, and nothing left over from the deleted ones.
    EXPECT_EQ(p.scene->items().size(), 4 + 0);
}

// A line is stored from output to input, whichever end it was drawn from, and a pin that cannot
// take another line makes create return null.
TEST(CfcLineCommands, DrawnLineRunsFromOutputToInputAndRefusesTakenPins)
{
    Program p;
    CfcBlockElement *b = p.insertBlock(QStringLiteral("ADD"), QPoint(200, 0));
    CfcVarElement *v = p.insertVar(CfcGraphicsObject::InputVarType, QPoint(0, 100), QStringLiteral("x"));
    CfcVarElement *w = p.insertVar(CfcGraphicsObject::InputVarType, QPoint(0, 200), QStringLiteral("w"));
    const SegmentList drawn {{Segment::Horizontal, -60}, {Segment::Vertical, 90}, {Segment::Horizontal, -40}};
    // Drawn backwards, from the block's input to the variable. The command swaps the ends and with
    // them the path, so the segments are expected reversed.
    CfcLineElement *l = p.insertLine(b, In0, v, VarOut, drawn);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->startItem(), v);
    EXPECT_EQ(l->startPin(), VarOut);
    EXPECT_EQ(l->endItem(), b);
    EXPECT_EQ(l->endPin(), In0);
    EXPECT_EQ(l->segments(), reverseSegments(drawn));
    EXPECT_EQ(p.stack()->text(p.stack()->index() - 1), QStringLiteral("insert line"));
    // The pin of w is free, so it is the input already held by the first line that causes the
    // refusal.
    EXPECT_FALSE(CfcInsertLineCommand::create(p.scene, w->localId(), VarOut, b->localId(), In0, {}));
    // Two outputs cannot be joined, and the one of v is in use anyway.
    EXPECT_FALSE(CfcInsertLineCommand::create(p.scene, w->localId(), VarOut, v->localId(), VarOut, {}));
    const int id = l->lineId();
    p.stack()->undo();
    Program::settle();
    EXPECT_TRUE(b->isPinFree(In0) && v->isPinFree(VarOut));
    p.stack()->redo();
    EXPECT_EQ(p.manager->lineById(id)->segments(), reverseSegments(drawn));
    p.expectConsistent();
}

// A branch point makes sense only with a feed and two branches. When one branch goes, the feed and
// the other become one line; without a feed nothing can be joined, and the rest goes too.
TEST(CfcLineCommands, DeletingABranchJoinsTheOtherOrTakesBoth)
{
    Program p;
    CfcVarElement *src = p.insertVar(CfcGraphicsObject::InputVarType, QPoint(0, 0), QStringLiteral("s"));
    CfcVarElement *a = p.insertVar(CfcGraphicsObject::OutputVarType, QPoint(300, 0), QStringLiteral("a"));
    CfcVarElement *c = p.insertVar(CfcGraphicsObject::OutputVarType, QPoint(300, 100), QStringLiteral("c"));
    auto *bp = new CfcBranchConnectPoint;
    p.scene->addElement(bp, -1);
    // Placed before the lines are made, since their ends are worked out from the position of the
    // point.
    bp->setPos(200, 10);
    const int bpId = bp->localId();
    CfcLineElement *feed = p.insertLine(src, VarOut, bp, BranchIn);
    CfcLineElement *toA = p.insertLine(bp, Branch1, a, VarIn);
    CfcLineElement *toC = p.insertLine(bp, Branch2, c, VarIn,
                                       {{Segment::Vertical, 100}, {Segment::Horizontal, 100}});
    ASSERT_TRUE(feed && toA && toC);
    // The ids outlive the line objects, which the deletes below take away.
    const int feedId = feed->lineId();
    const int toAId = toA->lineId();
    const int toCId = toC->lineId();
    const SegmentList feedSegments = feed->segments();
    p.expectConsistent();

    p.push(new CfcDeleteLineCommand(p.scene, toA));
    Program::settle();
    EXPECT_FALSE(p.manager->itemById(bpId));
    ASSERT_EQ(p.manager->lineMap().size(), 1);
    // The joined line goes on under the id of the feed, now running from src to c; the ids of both
    // branches are free until the undo.
    CfcLineElement *joined = p.manager->lineById(feedId);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->startItem(), src);
    EXPECT_EQ(joined->endItem(), c);
    EXPECT_EQ(joined->route().end(), roundedPoint(c->pos()) + c->pinConnectPoint(VarIn));
    // The pin holds exactly the joined line, so the old branch to c was taken off it.
    EXPECT_EQ(c->linesAt(VarIn), QList<CfcLineElement *> {joined});
    p.expectConsistent();
    p.stack()->undo();
    ASSERT_TRUE(p.item<CfcBranchConnectPoint>(bpId));
    EXPECT_EQ(p.item<CfcBranchConnectPoint>(bpId)->pos(), QPointF(200, 10));
    EXPECT_EQ(p.manager->lineMap().size(), 3);
    // Undo must give back the paths as they were, not routes worked out afresh; the one to c was
    // set by hand to make a difference visible.
    EXPECT_EQ(p.manager->lineById(feedId)->segments(), feedSegments);
    EXPECT_EQ(p.manager->lineById(toCId)->segments(),
              (SegmentList {{Segment::Vertical, 100}, {Segment::Horizontal, 100}}));
    EXPECT_EQ(p.manager->lineById(toAId)->endItem(), a);
    p.expectConsistent();

    // Without a feed the branch point takes both branches.
    p.push(new CfcDeleteLineCommand(p.scene, p.manager->lineById(feedId)));
    // After the first delete the point has two branches and no feed. Deleting the one to c then
    // takes the point and the line to a along, so two steps clear all three lines.
    p.push(new CfcDeleteLineCommand(p.scene, p.manager->lineById(toCId)));
    Program::settle();
    EXPECT_TRUE(p.manager->lineMap().isEmpty());
    EXPECT_FALSE(p.manager->itemById(bpId));
    p.expectConsistent();
    p.stack()->undo();
    p.stack()->undo();
    // The first undo restores the point with both branches and the second the feed, in the reverse
    // order of the deletes.
    EXPECT_EQ(p.manager->lineMap().size(), 3);
    p.expectConsistent();
}
