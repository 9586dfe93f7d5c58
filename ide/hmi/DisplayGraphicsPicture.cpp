/*
 * Keeps a picture both as base64 text, which is stored, and as the decoded image, which is drawn;
 * setPicture is the place where the two are brought in step.
 */
#include "DisplayGraphicsPicture.h"

#include "DisplayPropertyTable.h"
#include "hmi_resources/StoredPicture.h"

#include <QPainter>

void DisplayGraphicsPicture::setPicture(const QString &text)
{
    m_picture = text;
    m_image = imageFromBase64(text);
    update();
}

void DisplayGraphicsPicture::setPictureWidth(uint w)
{
    prepareGeometryChange();
    m_width = w;
}

void DisplayGraphicsPicture::setPictureHeight(uint h)
{
    prepareGeometryChange();
    m_height = h;
}

void DisplayGraphicsPicture::setPictureFromFile(const QString &path)
{
    // Read here for the size and to refuse a file that is no image before anything changes.
    const QImage image(path);
    if (image.isNull())
        return;
    setPictureWidth(uint(image.width()));
    setPictureHeight(uint(image.height()));
    setPicture(imageFileToBase64Png(path));
}

QList<int> DisplayGraphicsPicture::propertyList() const
{
    return {PropItemName, PropX, PropY, PropBorderPoint, PropPictureWidth, PropPictureHeight};
}

bool DisplayGraphicsPicture::isStoredProperty(const QString &name) const
{
    // The picture text has no row in propertyList, so it must be named here to be stored.
    return isStoredByRule(name, {QStringLiteral("picture")});
}

void DisplayGraphicsPicture::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // Without a decoded image not even the border is drawn.
    if (m_picture.isEmpty() || m_image.isNull())
        return;
    DisplayGraphicsObject::paint(painter, option, widget);
}

void DisplayGraphicsPicture::paintContent(QPainter *painter) const { painter->drawImage(0, 0, m_image); }
