// A free text in a CFC diagram, laid out by a plain text item it owns.
#pragma once

#include <QGraphicsTextItem>

#include "CfcGraphicsObject.h"

class InternalTextItem : public QGraphicsTextItem
{
public:
    using QGraphicsTextItem::QGraphicsTextItem;
};

class CommentElement : public CfcElementWithLocalId
{
public:
    explicit CommentElement(const QString &text, QGraphicsItem *parent = nullptr);

    int elementType() const override { return CommentType; }
    void deleteElement() override;
    void saveToXml(const XmlOut &parent) const override;

    void setText(const QString &text);
    QString text() const { return m_text; }
    int height() const { return m_height; }
    int width() const { return m_width; }
    // In local coordinates from the item's origin; valid once the constructor has called setText.
    QRectF boundingRect() const override { return QRectF(0, 0, m_width, m_height); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    // setText cuts the text item's rectangle to whole pixels, so 23.6 is stored as 23.
    int m_height = 0;
    int m_width = 0;
    QString m_text = QStringLiteral("???");
    // Made a QObject child by setParent, so it is deleted with this item, yet it has no parent
    // item in the graphics sense.
    InternalTextItem *m_textItem;
};
