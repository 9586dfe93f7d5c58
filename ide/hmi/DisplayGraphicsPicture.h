// Kind 3: a static picture, kept as PNG bytes in base64.
#pragma once

#include "DisplayGraphicsObject.h"

// The base class asks it for a rectangle and the content. Width and height are properties of their
// own, so they may differ from the image's size.
class DisplayGraphicsPicture : public DisplayGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(QString picture READ picture WRITE setPicture)
    Q_PROPERTY(uint pictureWidth READ pictureWidth WRITE setPictureWidth)
    Q_PROPERTY(uint pictureHeight READ pictureHeight WRITE setPictureHeight)
public:
    QString picture() const { return m_picture; }
    void setPicture(const QString &text);
    uint pictureWidth() const { return m_width; }
    void setPictureWidth(uint w);
    uint pictureHeight() const { return m_height; }
    void setPictureHeight(uint h);

    void setPictureFromFile(const QString &path) override;
    int itemType() const override { return 3; }
    QList<int> propertyList() const override;
    bool isStoredProperty(const QString &name) const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    // Follows the stored size, not the image. The image is drawn unscaled from the top-left
    // corner, so a larger one is cut at the right and bottom.
    QRectF contentRect() const override { return QRectF(0, 0, m_width, m_height); }
    void paintContent(QPainter *painter) const override;

private:
    QString m_picture;
    // Decoded from m_picture; null when the text gives no image.
    QImage m_image;
    uint m_width = 0;
    uint m_height = 0;
};
