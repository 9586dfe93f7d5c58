/*
 * Holds an animation's size, variable and image list, paints a preview in the editor and writes
 * the item's record for the controller. The preview comes from the text in m_imageListAt0, while
 * the record uses the list's name, so the two are set separately. The record is empty unless the
 * variable resolves to an index.
 */
#include "DisplayGraphicsAnimation.h"

#include "DisplayGraphicsScene.h"
#include "DisplayImage.h"
#include "DisplayManager.h"
#include "DisplayPropertyTable.h"
#include "foundation/Utils.h"
#include "hmi_resources/StoredPicture.h"

#include <QPainter>

void DisplayGraphicsAnimation::setPictureWidth(uint w)
{
    // Qt must hear of a geometry change while contentRect still gives the old size, or the scene's
    // index goes stale.
    prepareGeometryChange();
    m_width = w;
}

void DisplayGraphicsAnimation::setPictureHeight(uint h)
{
    prepareGeometryChange();
    m_height = h;
}

void DisplayGraphicsAnimation::setImageListAt0(const QString &text)
{
    m_imageListAt0 = text;
    // Decoded once here so that painting need not decode the text each time.
    m_preview = imageFromBase64(text);
    update();
}

QList<int> DisplayGraphicsAnimation::propertyList() const
{
    return {PropItemName, PropX, PropY, PropBorderPoint, PropPictureWidth, PropPictureHeight, PropVariable, PropImageList};
}

bool DisplayGraphicsAnimation::isStoredProperty(const QString &name) const
{
    return isStoredByRule(name, {QStringLiteral("imageListAt0")});
}

void DisplayGraphicsAnimation::paintContent(QPainter *painter) const
{
    if (!m_imageListAt0.isEmpty() && !m_preview.isNull())
        painter->drawImage(0, 0, m_preview);
}

QByteArray DisplayGraphicsAnimation::toBytes() const
{
    const DisplayImage::Binding b = DisplayImage::resolveVariable(this, m_variable);
    // Without a usable variable nothing could choose the picture, so the item contributes no bytes
    // at all.
    if (!b.bound || b.index == -1)
        return QByteArray();
    const QPointF pos = this->pos();
    QByteArray out = DisplayImage::itemHead(this, 2, int(pos.x()), int(pos.y()), int(m_width), int(m_height), -1);
    DisplayImage::putU8(out, 0);
    DisplayImage::putU8(out, 0);
    if (m_imageList.isEmpty()) {
        // Ten zero bytes fill the place of the two 32-bit values and two zero bytes of the other
        // branch, so the fields after them keep their offset.
        out.append(10, '\0');
    } else {
        const DisplayManager *resources = display();
        // An unknown list is reported but does not stop the record; the index is still written, as
        // 0 when there is no display manager.
        if (!resources || !resources->imageListNames().contains(m_imageList))
            DisplayImage::reportItemError(this, QStringLiteral("unknown image list"));
        DisplayImage::putI32(out, 0x2323);
        DisplayImage::putI32(out, resources ? resources->imageListIndex(m_imageList) : 0);
        out.append(2, '\0');
    }
    DisplayImage::putU8(out, 1);
    DisplayImage::putU8(out, 1);
    DisplayImage::putU8(out, b.typeCode);
    DisplayImage::putU8(out, borderPoint());
    DisplayImage::putI32(out, b.index);
    return out;
}
