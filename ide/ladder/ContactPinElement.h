// The pins of a contact or coil: the stub of its wire on each side. A pin
// takes drops of new elements (inserted before or after its owner), starts the
// connect drag of the line on its side, and the right pin of a contact is
// offered as the target of connect drags and cuts the output from a shared line.
#pragma once

#include "LdSideItem.h"

class BlockNodeInterface;
class QMimeData;

class ContactPinElement : public LdSideItem
{
    Q_OBJECT

public:
    explicit ContactPinElement(LdElementItem *owner);
    virtual bool isLeftPin() const = 0;
    // The owner's block node.
    BlockNodeInterface *ownerBlock() const;
    int width() const;
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // The drop of a "Contact" instruction or of a block, as the drop event does it.
    virtual bool dropInstruction(const QString &instruction) = 0;
    virtual bool dropBlock(const QString &blockName, bool special) = 0;

protected:
    virtual bool acceptsDrop(const QMimeData *mime) const;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    virtual void drawMarkers(QPainter *painter, const QPointF &centre);
};

class LeftContactPinElement : public ContactPinElement
{
    Q_OBJECT

public:
    explicit LeftContactPinElement(LdElementItem *owner);
    bool isLeftPin() const override { return true; }
    int elementType() const override { return 20; }
    bool dropInstruction(const QString &instruction) override;
    bool dropBlock(const QString &blockName, bool special) override;
};

class RightContactPinElement : public ContactPinElement, public LdConnectTarget
{
    Q_OBJECT

public:
    explicit RightContactPinElement(LdElementItem *owner);
    bool isLeftPin() const override { return false; }
    int elementType() const override { return 21; }
    bool dropInstruction(const QString &instruction) override;
    bool dropBlock(const QString &blockName, bool special) override;
    // "Delete": enabled unless the owner is the only input of its right node.
    bool canDelete() const;
    bool deleteWithUndo();

protected:
    bool acceptsDrop(const QMimeData *mime) const override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void drawMarkers(QPainter *painter, const QPointF &centre) override;
    void connectStateChanged() override { update(); }
};
