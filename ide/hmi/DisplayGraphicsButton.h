// Kind 5: a text or picture that runs an action on the controller: open a
// page, invert a BOOL variable or close a pop-up page.
#pragma once

#include "DisplayGraphicsAlignedText.h"

class DisplayGraphicsButton : public DisplayGraphicsAlignedText
{
    Q_OBJECT
    Q_PROPERTY(uint pictureWidth READ pictureWidth WRITE setPictureWidth)
    Q_PROPERTY(uint pictureHeight READ pictureHeight WRITE setPictureHeight)
    Q_PROPERTY(QString imageOrText READ imageOrText WRITE setImageOrText)
    Q_PROPERTY(QString imageBase64 READ imageBase64 WRITE setImageBase64)
    Q_PROPERTY(bool isImageFlag READ isImageFlag WRITE setIsImageFlag)
    Q_PROPERTY(DISPLAY_FONT_TYPE fontType READ fontType WRITE setFontType)
    Q_PROPERTY(GUI_ACTION action READ action WRITE setAction)
    Q_PROPERTY(QString actionPar READ actionPar WRITE setActionPar)
    Q_PROPERTY(TEXT_ALIGNMENT alignment READ alignment WRITE setAlignment)
public:
    uint pictureWidth() const { return m_width; }
    void setPictureWidth(uint w);
    uint pictureHeight() const { return m_height; }
    void setPictureHeight(uint h);
    QString imageOrText() const { return m_imageOrText; }
    void setImageOrText(const QString &t) { m_imageOrText = t; }
    QString imageBase64() const { return m_imageBase64; }
    void setImageBase64(const QString &t) { m_imageBase64 = t; }
    bool isImageFlag() const { return m_isImageFlag; }
    void setIsImageFlag(bool f) { m_isImageFlag = f; }
    GUI_ACTION action() const { return m_action; }
    void setAction(GUI_ACTION a) { m_action = a; }
    QString actionPar() const { return m_actionPar; }
    void setActionPar(const QString &p) { m_actionPar = p; }
    QString buttonContent() const { return m_buttonContent; }

    void setButtonContent(const QString &content, bool isImage) override;
    QStringList actionParameterChoices() const override;
    QPoint imagePosition(const QSize &imageSize) const;

    int itemType() const override { return 5; }
    QList<int> propertyList() const override;
    bool isStoredProperty(const QString &name) const override;
    QByteArray toBytes() const override;
    // The button's face in LCD bytes; none for an empty picture.
    QByteArray renderImage() const;
    QImage facePicture() const;

protected:
    // The frame lies inside the item: X and Y are its top left corner, on the page and on the LCD.
    QRectF contentRect() const override { return QRectF(borderPoint(), borderPoint(), m_width, m_height); }
    void paintContent(QPainter *painter) const override;

private:
    uint m_width = 32;
    uint m_height = 16;
    QString m_imageOrText;
    QString m_imageBase64;
    bool m_isImageFlag = false;
    GUI_ACTION m_action = None;
    QString m_actionPar;
    QString m_buttonContent;
};
