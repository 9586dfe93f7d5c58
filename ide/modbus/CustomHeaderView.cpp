/*
 * Paints each horizontal header section as two equal colour bands with one left-aligned text
 * centred over both, so a two-line text puts one line on each.
 */
#include "CustomHeaderView.h"

#include <QPainter>

void CustomHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    // An odd height of 41 gives two bands of 20; the border covers the last row.
    const int band = rect.height() / 2;
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), band), QColor(154, 212, 255));
    painter->fillRect(QRect(rect.left(), rect.top() + band, rect.width(), band), QColor(255, 243, 221));
    painter->setPen(QColor(Qt::lightGray));
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->setPen(Qt::black);
    const QString text = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs, text);
    painter->restore();
}
