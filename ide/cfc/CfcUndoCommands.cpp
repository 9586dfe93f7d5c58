/*
 * Undoable edits of the diagram: inserting, renaming, changing pins, moving and deleting. Commands
 * hold ids and plain values instead of pointers to diagram items, since undo and redo take items
 * away and build new ones under the same id. An inserted item draws its id in the first redo and
 * keeps it for later ones, so other commands on the stack still find it. Work that must happen
 * once, such as declaring a variable or growing the scene, is also tied to the first redo. Where
 * lines and pins change together, lines go before their pins and return after them.
 */
#include "CfcUndoCommands.h"
#include "LogoFbElement.h"

#include <QCoreApplication>
#include <QSet>

#include "CFCManager.h"
#include "CFCgraphicsScene.h"
#include "CfcBranchConnectPoint.h"
#include "CfcLineCommands.h"
#include "CfcVarElement.h"
#include "CommentElement.h"
#include "project/plc_pou.h"

namespace {
QString withoutWhitespace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}
} // namespace

// Integer division drops the remainder and rounds toward zero. With a grid of 10, (47, 13) becomes
// (40, 10), and -7 becomes 0 rather than -10.
QPoint snapToGrid(const QPoint &p) { return QPoint(p.x() / GridSize * GridSize, p.y() / GridSize * GridSize); }

CfcVarElement *createVarElement(int kind, const QString &name)
{
    // May be null, which callers have to check. An element without a name shows a placeholder: 0
    // for a constant, a question mark for the other kinds.
    CfcVarElement *item = CfcVarElement::create(kind, name);
    if (item)
        item->setName(name.isEmpty() ? (kind == CfcGraphicsObject::ConstantType ? QStringLiteral("0")
                                                                                 : QStringLiteral("?"))
                                     : name);
    return item;
}

CfcUndoCommand::CfcUndoCommand(CFCgraphicsScene *scene, QUndoCommand *parent) : QUndoCommand(parent), m_scene(scene)
{ }

CFCManager *CfcUndoCommand::manager() const { return m_scene->manager(); }

// Looked up anew on each call, because a pointer kept from an earlier redo may belong to an item
// that has since been replaced.
CfcElementWithLocalId *CfcUndoCommand::element(int localId) const { return manager()->itemById(localId); }

CfcElementWithPins *CfcUndoCommand::pinElement(int localId) const
{
    // Null both for an unknown id and for an element without pins.
    return dynamic_cast<CfcElementWithPins *>(element(localId));
}

CfcBlockElement *CfcUndoCommand::block(int localId) const
{
    CfcElementWithLocalId *e = element(localId);
    // The type check makes the static cast valid; any other element gives null.
    return e && e->elementType() == CfcGraphicsObject::BlockType ? static_cast<CfcBlockElement *>(e) : nullptr;
}

CfcLineElement *CfcUndoCommand::line(int lineId) const { return manager()->lineById(lineId); }

void CfcUndoCommand::removeElement(int localId) const { m_scene->removeElement(localId); }

void CfcUndoCommand::removeLine(int lineId) const { m_scene->removeLine(lineId); }

void CfcUndoCommand::addElement(CfcElementWithLocalId *item, int localId, const QPoint &position) const
{
    // Placed before it is added, so the scene first sees it at its final position.
    item->setPos(position);
    m_scene->addElement(item, localId);
}

// The manager hands out its counter by reference: if it stands at 7, this returns 7 and leaves 8.
// Undo does not give the number back.
int CfcUndoCommand::drawLocalId() const { return manager()->nextLocalId()++; }

CfcLineElement *CfcUndoCommand::buildLine(int startId, const PinTypeAndInex &startPin, int endId,
                                          const PinTypeAndInex &endPin, const SegmentList &segments,
                                          int lineId) const
{
    // Both ends must already be on the scene. If one is missing or has no pins, nothing is created
    // and the result is null.
    CfcElementWithPins *start = pinElement(startId);
    CfcElementWithPins *end = pinElement(endId);
    if (!start || !end)
        return nullptr;
    auto *l = new CfcLineElement(start, startPin, end, endPin, segments, lineId);
    // The line is entered at both of its pins as well as in the scene; unlinkLine() has to undo
    // all three.
    start->attachLine(startPin, l);
    end->attachLine(endPin, l);
    m_scene->addLine(l, lineId);
    start->update();
    end->update();
    return l;
}

void CfcUndoCommand::unlinkLine(int lineId) const
{
    CfcLineElement *l = line(lineId);
    if (!l)
        return;
    // Every occurrence at both ends, so that no pin keeps a deleted line.
    if (CfcElementWithPins *s = l->startItem()) {
        s->detachLine(l->startPin(), l);
        s->update();
    }
    if (CfcElementWithPins *e = l->endItem()) {
        e->detachLine(l->endPin(), l);
        e->update();
    }
    // Comes last, because the detach calls above still use the line object.
    removeLine(lineId);
}

void CfcUndoCommand::addConnectorPair(int pairIndex, int connectorId, const QPoint &connectorPos,
                                      int continuationId, const QPoint &continuationPos) const
{
    // A negative id means that this half of the pair is not wanted. With ids 12 and -1 only the
    // connector is built, and it gets no partner here.
    CfcBreakOutBlock *connector = nullptr;
    if (connectorId >= 0) {
        connector = new CfcBreakOutBlock;
        connector->setMyIndex(pairIndex);
        addElement(connector, connectorId, connectorPos);
    }
    if (continuationId < 0)
        return;
    auto *continuation = new CfcBreakInBlock;
    continuation->setMyIndex(pairIndex);
    // Each half points to the other, so the link is made only when both were created in this call.
    if (connector) {
        connector->setPartner(continuation);
        continuation->setPartner(connector);
    }
    addElement(continuation, continuationId, continuationPos);
}

// ---------------------------------------------------------------- inserts

CfcInsertBlockCommand::CfcInsertBlockCommand(CFCgraphicsScene *scene, const BlockDescription &description,
                                             const QPoint &position, const QString &instanceName,
                                             QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_description(description), m_position(snapToGrid(position)),
      m_instanceName(instanceName)
{
    if (description.isFunctionBlock)
        setText(QStringLiteral("Insert FB %1(%2).").arg(instanceName, description.name));
    else
        setText(QStringLiteral("Insert FC %1.").arg(description.name));
}

void CfcInsertBlockCommand::redo()
{
    CfcBlockElement *item = CfcBlockElement::create(m_description, m_instanceName);
    // Values saved by undo() go back into the rebuilt block. On the first redo nothing has been
    // saved yet, so the new block keeps its own.
    if (auto *logo = dynamic_cast<LogoFbElement *>(item); logo && m_undone)
        logo->initValues() = m_initValues;
    if (m_firstRedo)
        m_id = drawLocalId();
    addElement(item, m_id, m_position);
    if (m_firstRedo) {
        m_scene->growSceneRect();
        // Declared once and only for function blocks. undo() removes the block but leaves the
        // declaration, so a later redo must not add it again. The flag skips this when the
        // instance is already declared.
        if (m_description.isFunctionBlock && !m_instanceDeclared) {
            if (PlcPou *pou = m_scene->pou())
                pou->addVariable(m_instanceName, m_description.name);
        }
        m_firstRedo = false;
    }
}

void CfcInsertBlockCommand::undo()
{
    // Read before the removal, since the values are held by the item itself.
    if (auto *logo = dynamic_cast<LogoFbElement *>(m_scene->manager()->itemById(m_id))) {
        m_initValues = logo->initValues();
        m_undone = true;
    }
    removeElement(m_id);
}

CfcInsertVarCommand::CfcInsertVarCommand(CFCgraphicsScene *scene, int kind, const QPoint &position,
                                         const QString &name, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_kind(kind), m_position(snapToGrid(position)), m_name(name)
{ }

CfcInsertVarCommand *CfcInsertVarCommand::create(CFCgraphicsScene *scene, int kind, const QPoint &position,
                                                 const QString &name, QUndoCommand *parent)
{
    // The range test relies on the variable kinds lying together in the enumeration, from
    // InputVarType to ConstantType. Outside it the result is null and there is nothing to push.
    if (kind < CfcGraphicsObject::InputVarType || kind > CfcGraphicsObject::ConstantType)
        return nullptr;
    return new CfcInsertVarCommand(scene, kind, position, name, parent);
}

CfcInsertVarCommand *CfcInsertVarCommand::createFromDialogKind(CFCgraphicsScene *scene, int dialogKind,
                                                               const QPoint &position, const QString &name,
                                                               QUndoCommand *parent)
{
    // Maps the dialog's numbering to element types: 1 gives an output, 2 an in-out variable, and 0
    // or any other number an input. The result is therefore never null.
    int kind = CfcGraphicsObject::InputVarType;
    if (dialogKind == 1)
        kind = CfcGraphicsObject::OutputVarType;
    else if (dialogKind == 2)
        kind = CfcGraphicsObject::InOutVarType;
    return new CfcInsertVarCommand(scene, kind, position, name, parent);
}

CfcInsertVarCommand *CfcInsertVarCommand::createConstant(CFCgraphicsScene *scene, const QPoint &position,
                                                         const QString &value, QUndoCommand *parent)
{
    return new CfcInsertVarCommand(scene, CfcGraphicsObject::ConstantType, position, value, parent);
}

void CfcInsertVarCommand::redo()
{
    CfcVarElement *item = createVarElement(m_kind, m_name);
    // Without an item no id is drawn, and the first redo still counts as not done.
    if (!item)
        return;
    if (m_firstRedo)
        m_id = drawLocalId();
    addElement(item, m_id, m_position);
    if (!m_firstRedo)
        return;
    // Everything below happens once. undo() removes only the element, so a declared variable stays
    // in the POU and is not declared again by a later redo.
    m_firstRedo = false;
    m_scene->growSceneRect();
    if (m_declareVariable) {
        // Whitespace goes before the empty test, so a field of blanks also gets the default. An
        // address typed as "%QX0.0 " becomes "%QX0.0", and a blank type becomes BOOL.
        m_address = withoutWhitespace(m_address);
        if (m_address.isEmpty())
            m_address = QStringLiteral("AUTO");
        m_type = withoutWhitespace(m_type);
        if (m_type.isEmpty())
            m_type = QStringLiteral("BOOL");
        if (PlcPou *pou = m_scene->pou())
            pou->addVariableWithAddress(m_name, m_type, m_address);
    }
}

void CfcInsertVarCommand::undo() { removeElement(m_id); }

CfcInsertCommentCommand::CfcInsertCommentCommand(CFCgraphicsScene *scene, const QPoint &position,
                                                 QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_position(snapToGrid(position))
{ }

void CfcInsertCommentCommand::redo()
{
    // Each redo starts from the default text. Later edits are commands of their own, and redoing
    // them brings the edited text back.
    auto *item = new CommentElement(QCoreApplication::translate("CfcUndoCommand", "Comment"));
    if (m_firstRedo)
        m_id = drawLocalId();
    addElement(item, m_id, m_position);
    if (m_firstRedo) {
        m_scene->growSceneRect();
        m_firstRedo = false;
    }
}

void CfcInsertCommentCommand::undo() { removeElement(m_id); }

// ---------------------------------------------------------------- renames and texts

CfcTextChangeCommand::CfcTextChangeCommand(CFCgraphicsScene *scene, int localId, const QString &oldText,
                                           const QString &newText, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_id(localId), m_oldText(oldText), m_newText(newText)
{ }

// The old name is read from the block here, so the command has to be built before the block is
// renamed.
RenameFBInstanceNameCommand::RenameFBInstanceNameCommand(CFCgraphicsScene *scene, CfcBlockElement *block,
                                                         const QString &newName, QUndoCommand *parent)
    : CfcTextChangeCommand(scene, block->localId(), block->instanceName(), newName, parent)
{ }

void RenameFBInstanceNameCommand::apply(const QString &from, const QString &to)
{
    if (CfcBlockElement *b = block(m_id))
        b->setInstanceNameIfFunctionBlock(to);
    // The variable follows the instance both ways, so that no instance is left undeclared.
    m_scene->renamePouVariable(from, to);
}

RenameVarNameCommand::RenameVarNameCommand(CFCgraphicsScene *scene, CfcVarElement *element, const QString &newName,
                                           QUndoCommand *parent)
    : CfcTextChangeCommand(scene, element->localId(), element->name(), newName, parent)
{ }

// Only the element's text changes; unlike an instance rename, this leaves the POU's variables
// alone.
void RenameVarNameCommand::apply(const QString &, const QString &to)
{
    if (auto *v = dynamic_cast<CfcVarElement *>(element(m_id)))
        v->setName(to);
}

SetCommentContentCommand::SetCommentContentCommand(CFCgraphicsScene *scene, CommentElement *comment,
                                                   const QString &newText, QUndoCommand *parent)
    : CfcTextChangeCommand(scene, comment->localId(), comment->text(), newText, parent)
{ }

void SetCommentContentCommand::apply(const QString &, const QString &to)
{
    // A comment that cannot be found by its id is skipped silently.
    if (auto *c = dynamic_cast<CommentElement *>(element(m_id)))
        c->setText(to);
}

// ---------------------------------------------------------------- pins

CfcAddPinCommand::CfcAddPinCommand(CFCgraphicsScene *scene, CfcBlockElement *block, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_id(block->localId())
{ }

CfcAddPinCommand *CfcAddPinCommand::create(CFCgraphicsScene *scene, CfcBlockElement *block, QUndoCommand *parent)
{
    // Null when there is no block or it cannot be extended, so the caller checks before pushing.
    return block && block->isExtensible() ? new CfcAddPinCommand(scene, block, parent) : nullptr;
}

void CfcAddPinCommand::redo()
{
    if (CfcBlockElement *b = block(m_id))
        b->addInputPin();
}

void CfcAddPinCommand::undo()
{
    if (CfcBlockElement *b = block(m_id))
        b->removeInputPin();
}

CfcDeletePinCommand::CfcDeletePinCommand(CFCgraphicsScene *scene, CfcBlockElement *block, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_id(block->localId())
{
    // Input pins are removed from the end: with three inputs the last one has index 2. The lines
    // at that pin are recorded now, while they still exist.
    const PinTypeAndInex last(PinTypeAndInex::InputPin, block->inputPinCount() - 1);
    // The parent argument gives ownership to this command. The list is kept as well because redo()
    // and undo() are overridden here and run the children themselves.
    for (CfcLineElement *l : block->linesAt(last))
        m_children.append(new CfcDeleteLineCommand(scene, l, this));
}

CfcDeletePinCommand *CfcDeletePinCommand::create(CFCgraphicsScene *scene, CfcBlockElement *block,
                                                 QUndoCommand *parent)
{
    // Checked before construction, because the constructor takes for granted that there is a last
    // input pin to remove.
    return block && block->canRemoveInputPin() ? new CfcDeletePinCommand(scene, block, parent) : nullptr;
}

void CfcDeletePinCommand::redo()
{
    // Lines go before the pin, so none is left attached to a pin that no longer exists.
    for (CfcDeleteLineCommand *c : qAsConst(m_children))
        c->redo();
    if (CfcBlockElement *b = block(m_id))
        b->removeInputPin();
}

void CfcDeletePinCommand::undo()
{
    // The pin has to be back before its lines, which attach to it. The lines then return in the
    // reverse order of their removal.
    if (CfcBlockElement *b = block(m_id))
        b->addInputPin();
    for (int i = m_children.size() - 1; i >= 0; --i)
        m_children[i]->undo();
}

CfcReverseBlockPinNegateCommand::CfcReverseBlockPinNegateCommand(CFCgraphicsScene *scene, CfcBlockElement *block,
                                                                 const PinTypeAndInex &pin, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_id(block->localId()), m_pin(pin)
{ }

void CfcReverseBlockPinNegateCommand::redo()
{
    // Flips the current state instead of setting a given one, so the result depends on the strict
    // order of the undo stack.
    if (CfcBlockElement *b = block(m_id))
        b->togglePinNegation(m_pin);
}

CfcToggleEnEnoCommand::CfcToggleEnEnoCommand(CFCgraphicsScene *scene, CfcBlockElement *block, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_id(block->localId())
{ }

void CfcToggleEnEnoCommand::redo()
{
    // One flip serves both directions: it adds the pins when the block has none and removes them
    // when it has.
    if (CfcBlockElement *b = block(m_id))
        b->toggleEnEno();
}

// The caller receives an unpushed macro and owns it. Its children run in the order they were built
// and are undone in reverse.
QUndoCommand *createEnableEnEnoMacro(CFCgraphicsScene *scene, CfcBlockElement *block)
{
    auto *macro = new QUndoCommand(QCoreApplication::translate("CfcUndoCommand", "Enable EN/ENO pins"));
    // Lines need deleting only if the pins exist now and the toggle is about to remove them.
    // Otherwise the macro holds the toggle alone.
    if (block->hasEnEno()) {
        // Every line at EN, then at ENO; a line is built into the macro once.
        QSet<CfcLineElement *> taken;
        for (const PinTypeAndInex &pin :
             {PinTypeAndInex(PinTypeAndInex::EnPin, 0), PinTypeAndInex(PinTypeAndInex::EnoPin, 0)}) {
            for (CfcLineElement *l : block->linesAt(pin)) {
                // A line from the block's ENO back to its own EN is found at both pins and would
                // otherwise be deleted twice.
                if (!taken.contains(l)) {
                    taken.insert(l);
                    new CfcDeleteLineCommand(scene, l, macro);
                }
            }
        }
    }
    // Built last, so the lines are gone before the pins are. On undo the pins return first and the
    // lines find them again.
    new CfcToggleEnEnoCommand(scene, block, macro);
    return macro;
}

// ---------------------------------------------------------------- moves

CfcMoveItemsCommand::CfcMoveItemsCommand(CFCgraphicsScene *scene, const QList<QGraphicsItem *> &items,
                                         const QPoint &offset, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_offset(offset)
{
    // Lines are sorted by which end sits on a moved item. Ids are collected in sets, so a line met
    // more than once counts once.
    QSet<int> starts;
    QSet<int> ends;
    // A connector or branch point may have no line at a pin; such null entries are dropped here.
    auto addLine = [](QSet<int> &set, CfcLineElement *l) {
        if (l)
            set.insert(l->lineId());
    };
    for (QGraphicsItem *gi : items) {
        auto *item = dynamic_cast<CfcElementWithLocalId *>(gi);
        if (!item)
            continue;
        switch (item->elementType()) {
        case CfcGraphicsObject::CommentType:
            m_elements.append(item->localId());
            break;
        case CfcGraphicsObject::BlockType:
        case CfcGraphicsObject::InputVarType:
        case CfcGraphicsObject::OutputVarType:
        case CfcGraphicsObject::InOutVarType:
        case CfcGraphicsObject::ConstantType: {
            m_elements.append(item->localId());
            const auto &pins = static_cast<CfcElementVarAndBlockBase *>(item)->pins();
            // A line starts at an output-side pin and ends at an input-side pin, so the side tells
            // which end moves with this item.
            for (auto it = pins.constBegin(); it != pins.constEnd(); ++it) {
                if (it.key().isNull())
                    continue;
                for (CfcLineElement *l : it->lines) {
                    if (it.key().isOutputSide())
                        addLine(starts, l);
                    else if (it.key().isInputSide())
                        addLine(ends, l);
                }
            }
            break;
        }
        case CfcGraphicsObject::BranchPointType: {
            // A branch point has one incoming line and two outgoing ones.
            auto *bp = static_cast<CfcBranchConnectPoint *>(item);
            m_elements.append(item->localId());
            addLine(starts, bp->output1Line());
            addLine(starts, bp->output2Line());
            addLine(ends, bp->inputLine());
            break;
        }
        case CfcGraphicsObject::ConnectorType:
            m_elements.append(item->localId());
            // A connector closes the line that reaches it, while a continuation opens a new one,
            // hence the different sets.
            addLine(ends, static_cast<CfcConnectorPairEnd *>(item)->line());
            break;
        case CfcGraphicsObject::ContinuationType:
            m_elements.append(item->localId());
            addLine(starts, static_cast<CfcConnectorPairEnd *>(item)->line());
            break;
        default:
            break;
        }
    }
    const QSet<int> whole = QSet<int>(starts).intersect(ends);
    starts.subtract(whole);
    ends.subtract(whole);
    m_startMoved = starts.values();
    m_endMoved = ends.values();
    m_wholeMoved = whole.values();
}

void CfcMoveItemsCommand::apply(const QPoint &offset)
{
    // Elements move first, because the line ends below are computed from the new positions of
    // their items.
    for (int id : qAsConst(m_elements)) {
        if (CfcElementWithLocalId *e = element(id))
            e->setPos(roundedPoint(e->pos()) + offset);
    }
    for (int id : qAsConst(m_startMoved)) {
        CfcLineElement *l = line(id);
        // The end is set from the item's position plus the pin's offset in it, not shifted by the
        // move, so it meets the pin exactly. The other end stays where it is.
        if (l && l->startItem())
            l->moveStartTo(roundedPoint(l->startItem()->pos()) + l->startItem()->pinConnectPoint(l->startPin()));
    }
    for (int id : qAsConst(m_endMoved)) {
        CfcLineElement *l = line(id);
        if (l && l->endItem())
            l->moveEndTo(roundedPoint(l->endItem()->pos()) + l->endItem()->pinConnectPoint(l->endPin()));
    }
    for (int id : qAsConst(m_wholeMoved)) {
        // Both ends moved by the same amount, so the line keeps its shape and is only shifted.
        if (CfcLineElement *l = line(id))
            l->translateTo(roundedPoint(l->pos()) + offset);
    }
}

void CfcMoveItemsCommand::redo()
{
    apply(m_offset);
    // The scene is grown for the new positions once; undo does not shrink it here.
    if (m_firstRedo) {
        m_scene->growSceneRect();
        m_firstRedo = false;
    }
}

// The same steps with the opposite offset; the sorting of lines done in the constructor holds for
// both directions.
void CfcMoveItemsCommand::undo() { apply(-m_offset); }

// ---------------------------------------------------------------- simple deletes

CfcDeleteCommentCommand::CfcDeleteCommentCommand(CFCgraphicsScene *scene, CommentElement *comment,
                                                 QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_position(roundedPoint(comment->pos())), m_id(comment->localId()),
      m_text(comment->text())
{ }

void CfcDeleteCommentCommand::redo() { removeElement(m_id); }

// The rebuilt comment gets its old id, so earlier commands on the stack that name this id still
// reach it.
void CfcDeleteCommentCommand::undo() { addElement(new CommentElement(m_text), m_id, m_position); }

// Records the element alone. Lines at its pins are neither saved nor removed here.
CfcDeleteVarSimpleCommand::CfcDeleteVarSimpleCommand(CFCgraphicsScene *scene, CfcVarElement *element,
                                                     QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_kind(element->elementType()), m_name(element->name()),
      m_position(roundedPoint(element->pos())), m_id(element->localId())
{ }

void CfcDeleteVarSimpleCommand::redo() { removeElement(m_id); }

void CfcDeleteVarSimpleCommand::undo()
{
    // The name goes through the same placeholder rule as on insertion, so an empty constant
    // returns as 0.
    if (CfcVarElement *item = createVarElement(m_kind, m_name))
        addElement(item, m_id, m_position);
}

CfcDeleteBlockSimpleCommand::CfcDeleteBlockSimpleCommand(CFCgraphicsScene *scene, CfcBlockElement *block,
                                                         QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_position(roundedPoint(block->pos())), m_id(block->localId()),
      m_state(block->state())
{
    // Negation is saved apart from the state and only for negated pins. If inputs 0 and 2 are
    // negated, just these two keys are stored.
    const auto &pins = block->pins();
    for (auto it = pins.constBegin(); it != pins.constEnd(); ++it) {
        if (it->negated)
            m_negated.insert(it.key(), true);
    }
    // The initial values exist only in this kind of block, and the flag tells undo() which class
    // to build again.
    if (auto *logo = dynamic_cast<LogoFbElement *>(block)) {
        m_specialFunction = true;
        m_initValues = logo->initValues();
    }
}

void CfcDeleteBlockSimpleCommand::redo() { removeElement(m_id); }

void CfcDeleteBlockSimpleCommand::undo()
{
    CfcBlockElement *item = nullptr;
    if (m_specialFunction) {
        auto *logo = new LogoFbElement;
        // initValues() gives access to the block's own storage, so the assignment restores the
        // values in place.
        logo->initValues() = m_initValues;
        item = logo;
    } else {
        item = new CfcBlockElement;
    }
    // The state comes before the flips, which act on the pins of the restored block. Each stored
    // pin is flipped once, from plain to negated.
    item->setState(m_state);
    for (auto it = m_negated.constBegin(); it != m_negated.constEnd(); ++it)
        item->togglePinNegation(it.key());
    addElement(item, m_id, m_position);
}

CfcDeleteBranchPointSimpleCommand::CfcDeleteBranchPointSimpleCommand(CFCgraphicsScene *scene,
                                                                     CfcBranchConnectPoint *point,
                                                                     QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_id(point->localId()), m_position(roundedPoint(point->pos()))
{ }

void CfcDeleteBranchPointSimpleCommand::redo() { removeElement(m_id); }

// The point returns without lines; only its id and position are recorded here.
void CfcDeleteBranchPointSimpleCommand::undo() { addElement(new CfcBranchConnectPoint, m_id, m_position); }
