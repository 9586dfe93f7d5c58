/*
 * Draws the wire stubs beside a contact or coil and turns the mouse and drag events on them into
 * edits of the network. A drag is tested by acceptsDrop on entering, which also selects the
 * highlight, and again on the drop, which then goes to dropInstruction or dropBlock of the side
 * concerned. Changes run through the network's undo functions, and an edit may replace the pin
 * itself, so it has to be the last step of a handler. The right pin widens acceptsDrop and
 * dropEvent for connect drags and leaves the rest to the base class.
 */
#include "ContactPinElement.h"

#include <QApplication>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include "LdGraphicsScene.h"
#include "LdNetItems.h"
#include "LdNetwork.h"
#include "LdCoilBaseBlock.h"
#include "LdContactBaseBlock.h"
#include "LdGenaricBlocks.h"
#include "LdParallelElement.h"
#include "LdRungQueries.h"
#include "LdManager.h"
#include "foundation/UserPrompts.h"

// Without this the scene would not send the pin any drag events.
ContactPinElement::ContactPinElement(LdElementItem *owner) : LdSideItem(owner) { setAcceptDrops(true); }

BlockNodeInterface *ContactPinElement::ownerBlock() const { return owner()->blockNode(); }

// Only two pins have a width of their own: the left one of a coil and the right one of a contact.
// The others stay at 20, and a negative width becomes 0.
int ContactPinElement::width() const
{
    LdElementTypeInterface *e = owner()->element();
    int w = 20;
    if (isLeftPin()) {
        if (auto *coil = dynamic_cast<LdCoilBaseBlock *>(e))
            w = coil->leftPinWidth();
    } else if (auto *contact = dynamic_cast<LdContactBaseBlock *>(e)) {
        w = contact->rightPinWidth();
    }
    return std::max(w, 0);
}

// Taller than the highlight of 10, so the highlight stays within the area that is repainted.
QRectF ContactPinElement::boundingRect() const { return QRectF(0, -8, width(), 16); }

void ContactPinElement::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const int w = width();
    const QRectF highlight(0, -5, w, 10);
    BlockNodeInterface *b = ownerBlock();
    LdNetwork *n = network();
    LdGraphicsScene *s = ldScene();
    LdElementTypeInterface *e = owner()->element();
    // A catalogue instruction keeps its colours online; a coil is never red.
    const bool catalogue = dynamic_cast<LdGenaricContactBlock *>(e) || dynamic_cast<LdGenaricCoilBlock *>(e);
    const bool coil = dynamic_cast<LdCoilBaseBlock *>(e) != nullptr;
    QPen pen(Qt::black, 2);
    // The order sets the priority: selection hides an error, and an error hides the power colour.
    if (isSelected()) {
        painter->fillRect(highlight, s ? s->selectionColor() : QColor(51, 102, 211));
        pen.setColor(Qt::white);
    } else if (b && b->structureError && !coil) {
        pen.setColor(Qt::red);
    } else if (b && n && n->isMonitoring() && !catalogue) {
        // The left stub shows the power arriving, the right one the power leaving. On a powered
        // contact that does not conduct, the left is drawn as powered and the right as not.
        pen = ldPowerPen(isLeftPin() ? b->inputPowered : b->outputPowered);
    }
    // The pin draws its part of the wire; the owner draws its symbol between the pins.
    painter->setPen(pen);
    painter->drawLine(QPointF(0, 0), QPointF(w, 0));
    drawMarkers(painter, boundingRect().center());
    drawHoverAndFrame(painter, highlight);
}

void ContactPinElement::drawMarkers(QPainter *painter, const QPointF &centre)
{
    if (isInsertHighlighted())
        ldDrawInsertMarker(painter, centre);
}

bool ContactPinElement::acceptsDrop(const QMimeData *mime) const
{
    return mime->hasFormat(QStringLiteral("Contact")) || !ldBlockFormatOf(mime).isEmpty();
}

void ContactPinElement::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    // acceptsDrop is virtual and may take more than instructions and blocks, so this separate test
    // decides between the insert and the connect highlight.
    const bool insert = mime->hasFormat(QStringLiteral("Contact")) || !ldBlockFormatOf(mime).isEmpty();
    const bool ok = acceptsDrop(mime);
    event->setAccepted(ok);
    if (!ok)
        return;
    if (insert)
        setInsertHighlighted(true);
    else if (auto *t = dynamic_cast<LdConnectTarget *>(this))
        t->setConnectHighlighted(true);
}

void ContactPinElement::dragLeaveEvent(QGraphicsSceneDragDropEvent *)
{
    // Both highlights are cleared because the event does not tell which one was set. On a left pin
    // the cast gives null, as it is no connect target.
    setInsertHighlighted(false);
    if (auto *t = dynamic_cast<LdConnectTarget *>(this))
        t->setConnectHighlighted(false);
}

void ContactPinElement::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    setInsertHighlighted(false);
    const QMimeData *mime = event->mimeData();
    if (!acceptsDrop(mime)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop may rebuild this item: nothing of it is used afterwards.
    if (mime->hasFormat(QStringLiteral("Contact"))) {
        dropInstruction(QString::fromUtf8(mime->data(QStringLiteral("Contact"))));
        return;
    }
    const QString format = ldBlockFormatOf(mime);
    // The flag counts for a standard function block only; the extra format beside another kind of
    // block is ignored.
    const bool special = format == QLatin1String("StandardFb") && mime->hasFormat(QStringLiteral("IsSupper"));
    dropBlock(ldBlockNameOf(mime, format), special);
}

void ContactPinElement::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Until the left button has moved the start distance of the platform, the event belongs to the
    // base class, so a slightly shaky click does not start a drag.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton)).manhattanLength()
            < QApplication::startDragDistance()) {
        QGraphicsObject::mouseMoveEvent(event);
        return;
    }
    // The line on the pin's side is dragged, up and down as far as the owner is its end.
    BlockNodeInterface *b = ownerBlock();
    LdGraphicsScene *s = ldScene();
    LdNetwork *n = network();
    if (!b || !s || !n)
        return;
    ParallelNodeInterface *line = isLeftPin() ? b->leftNode() : b->rightNode();
    // Only a line of this kind can be dragged, and the check is what makes the static_cast below
    // valid.
    if (!line || line->parallelKind() != ParallelNodeInterface::OrKind)
        return;
    // A block that is the first on the line lets it move up, the last one down, and the only one
    // both ways. With three blocks on the line, the middle one starts no drag.
    const bool up = isLeftPin() ? isFirstOutputOfLeftNode(b) : isFirstInputOfRightNode(b);
    const bool down = isLeftPin() ? isLastOutputOfLeftNode(b) : isLastInputOfRightNode(b);
    if (up || down)
        s->runLineConnectDrag(n, static_cast<LdOrElement *>(line), up, down, event->widget());
}

LeftContactPinElement::LeftContactPinElement(LdElementItem *owner) : ContactPinElement(owner) { setPos(0, 0); }

bool LeftContactPinElement::dropInstruction(const QString &instruction)
{
    LdNetwork *n = network();
    // False without a network, otherwise the result of the edit.
    return n && n->editWithUndo(&LdNetwork::insertContactBefore, ownerBlock(), instruction);
}

bool LeftContactPinElement::dropBlock(const QString &blockName, bool special)
{
    LdNetwork *n = network();
    return n && n->editWithUndo(&LdNetwork::insertBlockBefore, blockName, ownerBlock(), special);
}

RightContactPinElement::RightContactPinElement(LdElementItem *owner) : ContactPinElement(owner) { setPos(90, 0); }

bool RightContactPinElement::dropInstruction(const QString &instruction)
{
    LdNetwork *n = network();
    return n && n->editWithUndo(&LdNetwork::insertContactAfter, ownerBlock(), instruction);
}

bool RightContactPinElement::dropBlock(const QString &, bool)
{
    // What a block after the owner would be is open: the drop is an unchanged step.
    LdNetwork *n = network();
    return n && n->recordUnchangedEdit();
}

// A connect drag is taken only while the pin is offered as a target, that is, while its connect
// state is not 0.
bool RightContactPinElement::acceptsDrop(const QMimeData *mime) const
{
    if (ContactPinElement::acceptsDrop(mime))
        return true;
    if (mime->hasFormat(QStringLiteral("LdOrElementConnect")) || mime->hasFormat(QStringLiteral("LdEmptyElementConnect")))
        return connectState() != 0;
    return false;
}

void RightContactPinElement::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    // Asks the base version on purpose: the override also accepts connect drags, which the base
    // dropEvent cannot handle.
    if (ContactPinElement::acceptsDrop(mime)) {
        ContactPinElement::dropEvent(event);
        return;
    }
    // Cleared before the test below, so a refused drop leaves no highlight behind.
    setConnectHighlighted(false);
    setInsertHighlighted(false);
    if (!acceptsDrop(mime)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (LdGraphicsScene *s = ldScene())
        ldRecordConnectDrop(s, this, mime, nullptr);
}

// Cutting the only input would leave the right node without a source. With two inputs, one can go.
bool RightContactPinElement::canDelete() const
{
    BlockNodeInterface *b = ownerBlock();
    return b && b->rightNode() && b->rightNode()->inputs.size() != 1;
}

// Does not test canDelete itself; the menu enforces that by disabling its action.
bool RightContactPinElement::deleteWithUndo()
{
    LdNetwork *n = network();
    return n && n->editWithUndo(&LdNetwork::detachBlockOutput, ownerBlock());
}

void RightContactPinElement::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    LdGraphicsScene *s = ldScene();
    // A pin that is already selected is left alone, so the present selection is kept.
    if (s && !isSelected())
        s->selectItem(this, true);
    QMenu menu;
    QAction *del = menu.addAction(QStringLiteral("Delete"));
    del->setEnabled(canDelete());
    LdNetwork *n = network();
    // The menu is shown through the manager's prompts, which return the chosen action. Without a
    // network or manager no menu appears.
    if (n && n->manager() && n->manager()->prompts().menu(&menu, event->screenPos()) == del)
        deleteWithUndo();
}

// The connect marker is drawn first, so the insert marker lies on top of it.
void RightContactPinElement::drawMarkers(QPainter *painter, const QPointF &centre)
{
    if (connectState() != 0)
        ldDrawConnectMarker(painter, centre, isConnectHighlighted());
    ContactPinElement::drawMarkers(painter, centre);
}
