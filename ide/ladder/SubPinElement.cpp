/*
 * Places and paints the short wire stub beside a block pin, working from the owner item's
 * rectangle and the state of the pin's block, and decides from the wiring whether the stub is
 * shown.
 */
#include "SubPinElement.h"

#include <QPainter>

#include "LdGraphicsScene.h"
#include "LdNetItems.h"
#include "LdNetwork.h"
#include "LdPinBase.h"
#include "LdRungQueries.h"

SubPinElement::SubPinElement(LdElementItem *owner) : LdSideItem(owner)
{
    setZValue(10);
    setVisible(isShownFor(pin()));
}

LdPinBase *SubPinElement::pin() const { return owner()->pin(); }

bool SubPinElement::isShownFor(const LdPinBase *pin)
{
    if (!pin || !pin->isBool() || !pin->isRungConnected())
        return false;
    BlockNodeInterface *b = pin->pinBlock();
    const bool input = pin->elementType() == LdElementTypeInterface::InputPin;
    // The outer side is the left node for an input and the right node for an output.
    return !isSimpleJunction(input ? b->leftNode() : b->rightNode());
}

QRectF SubPinElement::boundingRect() const
{
    const QRectF r = owner()->boundingRect();
    // For an owner from x 0 with width 100, the input stub spans -20 to 0 and the output stub 100
    // to 120.
    return isInputStub() ? QRectF(r.x() - 20, r.y(), 20, r.height()) : QRectF(r.x() + r.width(), r.y(), 20, r.height());
}

void SubPinElement::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = boundingRect();
    const QRectF frame = r.adjusted(0, 3, 0, -3);
    LdNetwork *n = network();
    LdGraphicsScene *s = ldScene();
    BlockNodeInterface *b = pin() ? pin()->pinBlock() : nullptr;
    QPen pen(Qt::black, 2);
    // Selection wins over monitoring: a selected stub has a white line even while its power state
    // is known.
    if (isSelected()) {
        painter->fillRect(frame, s ? s->selectionColor() : QColor(51, 102, 211));
        pen.setColor(Qt::white);
    } else if (b && n && n->isMonitoring()) {
        pen = ldPowerPen(b->isPowered());
    }
    painter->setPen(pen);
    painter->drawLine(QPointF(int(r.x()), 0), QPointF(int(r.x() + r.width()), 0));
    drawHoverAndFrame(painter, frame);
}
