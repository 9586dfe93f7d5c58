/*
 * Edits a button, paints it on the page and turns its face into LCD bytes for the controller. The
 * face is either text or a picture, chosen by m_isImageFlag. It is drawn twice by separate code,
 * in paintContent for the editor and in facePicture for the LCD, and both take picture placement
 * from imagePosition. The saved record is the item head, the action, its parameter and then the
 * rendered face.
 */
#include "DisplayGraphicsButton.h"

#include "DisplayGraphicsScene.h"
#include "DisplayImage.h"
#include "DisplayManager.h"
#include "DisplayPropertyTable.h"
#include "hmi_resources/LcdRendering.h"
#include "foundation/Utils.h"
#include "hmi_resources/StoredPicture.h"

#include <QPainter>

void DisplayGraphicsButton::setPictureWidth(uint w)
{
    // Must come before the assignment, because contentRect is computed from the member.
    prepareGeometryChange();
    m_width = w;
}

void DisplayGraphicsButton::setPictureHeight(uint h)
{
    prepareGeometryChange();
    m_height = h;
}

void DisplayGraphicsButton::setButtonContent(const QString &content, bool isImage)
{
    m_isImageFlag = isImage;
    m_buttonContent = content;
    // Empty content clears the stored picture instead of trying to read a file.
    m_imageBase64 = content.isEmpty() ? QString() : imageFileToBase64Png(content);
    update();
}

// Lists what the current action can act on: page names for OpenPage, BOOL globals for InvertBooL,
// nothing for other actions or without a display manager. The type is compared without regard to
// case, and the names come out sorted, as the map iterates by key.
QStringList DisplayGraphicsButton::actionParameterChoices() const
{
    const DisplayManager *resources = display();
    if (!resources)
        return {};
    if (m_action == OpenPage)
        return resources->pageNames();
    if (m_action == InvertBooL) {
        QStringList names;
        const QMultiMap<QString, QString> vars = resources->globalVariables({1, 2, 3, 4, 5, 6}, varTypeIndexNames.keys());
        for (auto it = vars.cbegin(); it != vars.cend(); ++it)
            if (it.value().compare(QLatin1String("BOOL"), Qt::CaseInsensitive) == 0)
                names << it.key();
        return names;
    }
    return {};
}

// Places a picture within the whole face, frame included. With width 32 and border 2 the face is
// 36 wide, so a 10 pixel picture starts at 2 when left aligned, 24 when right aligned and 13 when
// centred. Vertically it is centred in every case. A picture larger than the face gets a negative
// offset when centred and is cut on both sides.
QPoint DisplayGraphicsButton::imagePosition(const QSize &imageSize) const
{
    const int b = borderPoint();
    const int w = int(m_width) + 2 * b;
    const int h = int(m_height) + 2 * b;
    int x;
    if (alignment() == AlignLeft)
        x = b;
    else if (alignment() == AlignRight)
        x = w - b - imageSize.width();
    else
        x = (w - imageSize.width()) / 2;
    return QPoint(x, (h - imageSize.height()) / 2);
}

QList<int> DisplayGraphicsButton::propertyList() const
{
    return {PropItemName,    PropX,         PropY,         PropBorderPoint, PropPictureWidth, PropPictureHeight,
            PropImageOrText, PropFontType,  PropVisibleItem, PropAction,    PropAlignment,    PropActionPar};
}

bool DisplayGraphicsButton::isStoredProperty(const QString &name) const
{
    return isStoredByRule(name, {QStringLiteral("imageBase64"), QStringLiteral("isImageFlag"),
                                 QStringLiteral("isVisibleItemFalg")});
}

void DisplayGraphicsButton::paintContent(QPainter *painter) const
{
    const int b = borderPoint();
    if (m_isImageFlag) {
        const QImage image = imageFromBase64(m_imageBase64);
        // imagePosition counts from the outer corner, but drawing here starts inside the frame, as
        // the text at 0, 0 does, so the border is taken off again.
        if (!image.isNull())
            painter->drawImage(imagePosition(image.size()) - QPoint(b, b), image);
        return;
    }
    if (m_imageOrText.isEmpty())
        return;
    const int size = fontPixelSize();
    const QImage t = renderAlignedText(m_imageOrText, QRectF(0, 0, m_width, m_height), size,
                                       lcdFamilyForPixelSize(size), alignmentFlags(alignment()));
    if (!t.isNull())
        painter->drawImage(0, 0, t);
}

// Draws the complete face on white: frame, then text or picture. Alignment flags for text come
// from lcdAlignmentFlags here and from alignmentFlags in paintContent, so a change to text
// alignment has to consider both.
QImage DisplayGraphicsButton::facePicture() const
{
    const int b = borderPoint();
    const int w = int(m_width) + 2 * b;
    const int h = int(m_height) + 2 * b;
    if (w <= 0 || h <= 0)
        return QImage();
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 1));
    // One nested one-pixel rectangle per border pixel. drawRect covers one pixel more than the
    // given width, hence the extra 1: at w = 36 the first spans 0 to 35 and the second 1 to 34.
    for (int i = 0; i < b; ++i)
        p.drawRect(QRect(i, i, w - 1 - 2 * i, h - 1 - 2 * i));
    if (!m_isImageFlag) {
        const int size = fontPixelSize();
        const QImage t = renderAlignedText(m_imageOrText, QRectF(0, 0, m_width, m_height), size,
                                           lcdFamilyForPixelSize(size), lcdAlignmentFlags(alignment()));
        if (!t.isNull())
            p.drawImage(b, b, t);
    } else {
        const QImage image = imageFromBase64(m_imageBase64);
        if (!image.isNull())
            p.drawImage(imagePosition(image.size()), image);
    }
    p.end();
    return picture;
}

QByteArray DisplayGraphicsButton::renderImage() const { return imageToLcdBitmap(facePicture()); }

QByteArray DisplayGraphicsButton::toBytes() const
{
    const QPointF pos = this->pos();
    const int b = borderPoint();
    // The size includes the frame on both sides, matching facePicture: 32 by 16 with border 2 is
    // written as 36 by 20.
    QByteArray out = DisplayImage::itemHead(this, 3, int(pos.x()), int(pos.y()), int(m_width) + 2 * b,
                                            int(m_height) + 2 * b, DisplayImage::visibilityIndex(this, true));
    DisplayImage::putU8(out, m_action);
    // Stays -1 for an action without a parameter, and also when there is no display manager or the
    // variable is not bound. The button is still written then, unlike an animation without a
    // variable.
    qint32 parameter = -1;
    if (m_action == OpenPage) {
        const DisplayManager *resources = display();
        parameter = resources ? resources->pageIndex(m_actionPar) : -1;
    } else if (m_action == InvertBooL) {
        const DisplayImage::Binding binding = DisplayImage::resolveVariable(this, m_actionPar);
        parameter = binding.bound ? binding.index : -1;
    }
    DisplayImage::putI32(out, parameter);
    out.append(renderImage());
    return out;
}
