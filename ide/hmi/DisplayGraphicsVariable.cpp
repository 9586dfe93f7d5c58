/*
 * Places a fixed-width field for a variable on the page and writes its record for the display
 * image. The character count and the font give its size, both in the editor and in the record. The
 * format is either a text or, with ENUM_FORMAT, the name of an enumeration whose first description
 * is drawn in the editor as a sample. The format type therefore has to be set before setFormat(),
 * which reads it to choose between the two.
 */
#include "DisplayGraphicsVariable.h"

#include "DisplayGraphicsScene.h"
#include "DisplayImage.h"
#include "DisplayManager.h"
#include "DisplayPropertyTable.h"
#include "hmi_resources/LcdRendering.h"

#include <QPainter>

DisplayGraphicsVariable::DisplayGraphicsVariable() = default;

void DisplayGraphicsVariable::setCharCount(uint n)
{
    prepareGeometryChange();
    m_charCount = n;
}

void DisplayGraphicsVariable::setFormat(const QString &format)
{
    m_format = format;
    if (m_formatType != ENUM_FORMAT) {
        m_enumValue.clear();
        return;
    }
    const DisplayManager *resources = display();
    m_enumValue = resources ? resources->enumFirstDescription(format) : QString();
}

// Searches the map backwards, from type to index; a type that is not in it gives index 0.
int DisplayGraphicsVariable::formatTypeIndex() const { return formatTypeMap.key(int(m_formatType), 0); }

void DisplayGraphicsVariable::setFormatTypeByIndex(int index)
{
    m_formatType = T_FORMAT_TYPE(formatTypeMap.value(index, 0));
}

void DisplayGraphicsVariable::setFormatTypeUndoable(int index)
{
    // The change is handed to the page as a command, so an item without a page stays as it is.
    if (DisplayGraphicsScene *p = page())
        p->pushFormatTypeChange(this, index);
}

QList<int> DisplayGraphicsVariable::propertyList() const
{
    return {PropItemName, PropX,      PropY,      PropBorderPoint, PropFontType,    PropCharCount,
            PropVariable, PropDataType, PropFormat, PropAlignment,   PropVisibleItem, PropWrAccess};
}

bool DisplayGraphicsVariable::isStoredProperty(const QString &name) const
{
    return isStoredByRule(
        name, {QStringLiteral("enumValue"), QStringLiteral("formatType"), QStringLiteral("isVisibleItemFalg")});
}

QRectF DisplayGraphicsVariable::contentRect() const
{
    // Five characters take 30 x 8 pixels in the 6x8 font and 40 x 16 in the 8x16 one. toBytes()
    // repeats this arithmetic, so the two must stay in step.
    if (fontType() == EWP2_6x8)
        return QRectF(0, 0, m_charCount * 6.0, 8);
    if (fontType() == EWP2_8x16)
        return QRectF(0, 0, m_charCount * 8.0, 16);
    return QRectF();
}

void DisplayGraphicsVariable::paintContent(QPainter *painter) const
{
    // For formats other than enumerations setFormat() leaves this empty, and no sample is drawn.
    if (m_enumValue.isEmpty())
        return;
    const QRectF r = contentRect();
    const int size = fontPixelSize();
    const QImage t
        = renderAlignedText(m_enumValue, r, size, lcdFamilyForPixelSize(size), alignmentFlags(alignment()));
    if (!t.isNull())
        painter->drawImage(0, 0, t);
}

QByteArray DisplayGraphicsVariable::toBytes() const
{
    const QPointF pos = this->pos();
    int w = 0, h = 0;
    if (fontType() == EWP2_6x8) {
        w = 6 * int(m_charCount);
        h = 8;
    } else if (fontType() == EWP2_8x16) {
        w = 8 * int(m_charCount);
        h = 16;
    }
    QByteArray out = DisplayImage::itemHead(this, 2, int(pos.x()), int(pos.y()), w, h,
                                            DisplayImage::visibilityIndex(this, true));
    const DisplayImage::Binding b = DisplayImage::resolveVariable(this, m_variable);
    // An unbound variable is reported, but the record is still completed, with type code 0 and
    // index -1.
    if (!b.bound)
        DisplayImage::reportItemError(this, QStringLiteral("unbound variable"));
    DisplayImage::putU8(out, fontType());
    DisplayImage::putU8(out, int(m_charCount));
    // Both branches below fill ten bytes, so the fields after the format keep their offsets.
    QByteArray format;
    const DisplayManager *resources = display();
    if (!m_format.isEmpty() && m_formatType == ENUM_FORMAT) {
        if (!resources || !resources->enumNames().contains(m_format))
            DisplayImage::reportItemError(this, QStringLiteral("unknown enumeration"));
        DisplayImage::putI32(format, 0x2424);
        DisplayImage::putI32(format, resources ? resources->enumIndex(m_format) : 0);
        format.append(2, '\0');
    } else {
        format = m_format.toUtf8();
        if (format.size() > 9 || !DisplayImage::isValidFormat(m_format, m_dataType))
            DisplayImage::reportItemError(this, QStringLiteral("invalid format"));
        // Keeps at most nine UTF-8 bytes and pads with zeros to ten, so the field always ends in a
        // zero: a two-byte format is followed by eight zeros.
        format = format.left(9);
        format.append(10 - format.size(), '\0');
    }
    out.append(format);
    DisplayImage::putU8(out, alignment());
    DisplayImage::putU8(out, m_wrAccess);
    DisplayImage::putU8(out, b.bound ? b.typeCode : 0);
    DisplayImage::putU8(out, borderPoint());
    DisplayImage::putI32(out, b.bound ? b.index : -1);
    return out;
}
