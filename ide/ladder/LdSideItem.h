// The small items at the sides of a ladder element: a contact's or coil's
// pins (the stubs where its wire meets the neighbours) and the stub of a
// wired block pin. They are child items of their owner's item, select on a
// press, show the pointer and the current-item frame, and act for their owner.
#pragma once

#include <QGraphicsObject>
#include <QPen>

class BlockNodeInterface;
class LdElementItem;
class LdGraphicsScene;
class LdNetwork;
class LdOrElement;
class QPainter;

// What an item offered during a connect drag keeps: the state (1 an input pin,
// 2 above, 3 below), the block the connection is made to, and for a junction
// drag the line that is kept.
class LdConnectTarget
{
public:
    virtual ~LdConnectTarget() = default;
    void setConnectState(int state, BlockNodeInterface *target);
    void setConnectJunction(LdOrElement *junction) { m_connectJunction = junction; }
    void setConnectHighlighted(bool on);
    int connectState() const { return m_connectState; }
    bool isConnectHighlighted() const { return m_connectHighlighted; }
    BlockNodeInterface *connectTarget() const { return m_connectTarget; }
    LdOrElement *connectJunction() const { return m_connectJunction; }

protected:
    virtual void connectStateChanged() = 0;

private:
    int m_connectState = 0;
    bool m_connectHighlighted = false;
    BlockNodeInterface *m_connectTarget = nullptr;
    LdOrElement *m_connectJunction = nullptr;
};

// The two markers of an editing target, centred on a point: the connect marker
// (grey with a pale centre, black and green while a drag is over it) and the
// insert marker (black and green).
void ldDrawConnectMarker(QPainter *painter, const QPointF &centre, bool highlighted);
void ldDrawInsertMarker(QPainter *painter, const QPointF &centre);
// The pen of a monitored wire or symbol: green where power reaches it, blue
// dashed where it does not.
QPen ldPowerPen(bool powered);

class LdSideItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit LdSideItem(LdElementItem *owner);
    virtual int elementType() const = 0;
    LdElementItem *owner() const { return m_owner; }
    LdNetwork *network() const;
    LdGraphicsScene *ldScene() const;
    void setCurrentMark(bool on);
    bool isCurrentMark() const { return m_current; }
    bool isHovered() const { return m_hovered; }
    void setInsertHighlighted(bool on);
    bool isInsertHighlighted() const { return m_insertHighlighted; }
    // Its owner was laid out again: its outline follows the owner's.
    void followOwner() { prepareGeometryChange(); }

protected:
    // The pointer fill when hovered and not selected, the black frame when current.
    void drawHoverAndFrame(QPainter *painter, const QRectF &rect) const;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    // No menu, and none of the owner's either.
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    LdElementItem *m_owner;
    bool m_current = false;
    bool m_hovered = false;
    bool m_insertHighlighted = false;
};
