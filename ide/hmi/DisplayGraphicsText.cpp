#include "DisplayGraphicsText.h"

#include "DisplayGraphicsScene.h"
#include "DisplayImage.h"
#include "DisplayPropertyTable.h"
#include "hmi_resources/LcdRendering.h"
#include "foundation/Utils.h"

#include <QFontMetrics>
#include <QPainter>

DisplayGraphicsText::DisplayGraphicsText() : m_font(sharedTextFont()) { }

void DisplayGraphicsText::setFont(const QFont &font)
{
    prepareGeometryChange();
    m_font = font;
    if (m_font.pointSize() > 0)
        m_font.setPixelSize(m_font.pointSize() * 96 / 72);
}

void DisplayGraphicsText::setText(const QString &text)
{
    prepareGeometryChange();
    m_text = text;
}

QList<int> DisplayGraphicsText::propertyList() const
{
    return {PropItemName, PropX, PropY, PropBorderPoint, PropText, PropFont, PropVisibleItem};
}

bool DisplayGraphicsText::isStoredProperty(const QString &name) const
{
    return isStoredByRule(name, {QStringLiteral("isVisibleItemFalg")});
}

// The size the font's metrics give the text; where it sits is the item's place, not the baseline's.
// A font or text of a damaged file can ask for a box of any size; the LCD (128 x 64)
// shows nothing of what lies a thousand pixels beyond it.
static constexpr int kLargestTextBox = 1024;

QRect DisplayGraphicsText::textBox() const
{
    const QSize size = QFontMetrics(m_font).boundingRect(m_text).size();
    return QRect(QPoint(0, 0), size.boundedTo(QSize(kLargestTextBox, kLargestTextBox)));
}

// The frame lies inside the item: X and Y are its top left corner, in the editor, the image and on the LCD.
QRectF DisplayGraphicsText::contentRect() const
{
    const int b = borderPoint();
    return QRectF(textBox()).translated(b, b);
}

void DisplayGraphicsText::paintContent(QPainter *painter) const
{
    const QRect box = textBox();
    const QImage t = toBlackAndWhiteKeepingTransparency(renderTextBox(m_text, box.size(), m_font), 128, 128);
    if (!t.isNull())
        painter->drawImage(0, 0, t);
}

QImage DisplayGraphicsText::renderImage() const
{
    const QRect box = textBox();
    const int b = borderPoint();
    const int w = box.width() + 2 * b;
    const int h = box.height() + 2 * b;
    if (w <= 0 || h <= 0)
        return QImage();
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < b; ++i)
        p.drawRect(QRect(i, i, w - 1 - 2 * i, h - 1 - 2 * i));
    if (isSelected()) {
        p.setPen(QPen(Qt::blue, 1));
        p.drawRect(QRect(0, 0, w - 1, h - 1));
    }
    const QImage t = toBlackAndWhiteKeepingTransparency(renderTextBox(m_text, box.size(), m_font), 128, 128);
    if (!t.isNull())
        p.drawImage(b, b, t);
    p.end();
    return picture;
}

QByteArray DisplayGraphicsText::toBytes() const
{
    const QRectF r = boundingRect();
    const QPointF pos = this->pos();
    QByteArray out = DisplayImage::itemHead(this, 0, int(pos.x()) + int(r.left()), int(pos.y()) + int(r.top()),
                                            int(r.width()), int(r.height()),
                                            DisplayImage::visibilityIndex(this, false));
    out.append(imageToLcdBitmap(renderImage()));
    return out;
}
