// Kind 4: one picture of an image list, chosen on the controller by a
// variable's value; the editor shows the list's first picture.
#pragma once

#include "DisplayGraphicsObject.h"

// The size feeds contentRect, so its setters are out of line and announce the geometry change. The
// variable and list name affect only toBytes, so their setters just store the value and ask for no
// repaint.
class DisplayGraphicsAnimation : public DisplayGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(uint pictureWidth READ pictureWidth WRITE setPictureWidth)
    Q_PROPERTY(uint pictureHeight READ pictureHeight WRITE setPictureHeight)
    Q_PROPERTY(QString variable READ variable WRITE setVariable)
    Q_PROPERTY(QString imageList READ imageList WRITE setImageList)
    Q_PROPERTY(QString imageListAt0 READ imageListAt0 WRITE setImageListAt0)
public:
    uint pictureWidth() const { return m_width; }
    void setPictureWidth(uint w);
    uint pictureHeight() const { return m_height; }
    void setPictureHeight(uint h);
    QString variable() const { return m_variable; }
    void setVariable(const QString &v) { m_variable = v; }
    QString imageList() const { return m_imageList; }
    void setImageList(const QString &name) { m_imageList = name; }
    QString imageListAt0() const { return m_imageListAt0; }
    // Use this setter rather than assigning the text directly, because it also rebuilds the
    // preview and requests a repaint.
    void setImageListAt0(const QString &text) override;

    int itemType() const override { return 4; }
    QList<int> propertyList() const override;
    bool isStoredProperty(const QString &name) const override;
    QByteArray toBytes() const override;

protected:
    // Bounds the item, not the preview: paintContent draws the picture at its own size from the
    // top left corner without scaling it to this rectangle.
    QRectF contentRect() const override { return QRectF(0, 0, m_width, m_height); }
    void paintContent(QPainter *painter) const override;
    StaticPart staticPart() const override { return StaticFrameOnly; }

private:
    uint m_width = 32;
    uint m_height = 32;
    QString m_variable;
    QString m_imageList;
    QString m_imageListAt0;
    // Decoded form of m_imageListAt0. It is null when the text gives no picture, and then nothing
    // is painted.
    QImage m_preview;
};
