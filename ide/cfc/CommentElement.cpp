/*
 * Sizes and draws a comment through an inner text item that is no graphics child: the scene does
 * not draw it, so paint calls it by hand. setText feeds that item and reads its rectangle back as
 * width and height, from which boundingRect and the selection box are built. The constructor sets
 * the font before the text, because the measured size depends on it.
 */
#include "CommentElement.h"

#include "CFCgraphicsScene.h"
#include "CfcUndoCommands.h"

#include <QPainter>

CommentElement::CommentElement(const QString &text, QGraphicsItem *parent)
    : CfcElementWithLocalId(parent), m_textItem(new InternalTextItem)
{
    m_textItem->setParent(this);
    QFont font(QStringLiteral("Arial"), 10, QFont::Normal, false);
    font.setPixelSize(14);
    m_textItem->setFont(font);
    m_textItem->setDefaultTextColor(Qt::darkGreen);
    setFlags(flags() | ItemIsSelectable | ItemIsFocusable);
    setText(text);
}

void CommentElement::deleteElement()
{
    if (CFCgraphicsScene *s = cfcScene())
        s->pushUndoCommand(new CfcDeleteCommentCommand(s, this));
}

void CommentElement::setText(const QString &text)
{
    // Comes before the new size is stored, since boundingRect reads m_width and m_height.
    prepareGeometryChange();
    const QString trimmed = text.trimmed();
    m_text = trimmed.isEmpty() ? QStringLiteral("???") : trimmed;
    m_textItem->setPlainText(text);
    const QRectF r = m_textItem->boundingRect();
    m_height = int(r.height());
    m_width = int(r.width());
    update();
}

void CommentElement::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (isSelected()) {
        painter->save();
        painter->setBrush(Qt::gray);
        setCosmeticPenWidth(painter, 1);
        painter->drawRect(boundingRect());
        painter->restore();
    }
    m_textItem->paint(painter, option, widget);
}
