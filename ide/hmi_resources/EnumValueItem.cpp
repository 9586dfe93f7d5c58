/*
 * Draws an enumeration entry's text at a given pixel size and packs the entry, with its text in
 * three sizes, into bytes for the display image.
 */
#include "EnumValueItem.h"

#include "DisplayImageRecords.h"
#include "LcdRendering.h"
#include "foundation/Utils.h"

QImage EnumValueItem::descriptionImage(int pixelSize) const
{
    if (description.isEmpty())
        return QImage();
    return renderTextImage(description, pixelSize, lcdFamilyForPixelSize(pixelSize));
}

QByteArray EnumValueItem::imageToLcdBytes(const QImage &image) { return imageToLcdBitmap(image); }

QByteArray enumItemToBytes(const EnumValueItem &entry)
{
    QByteArray out;
    DisplayImage::putI32(out, entry.value);
    // The order 8, 12, 16 is part of the record: the value, then three width bytes, then the three
    // bitmaps in the same order. An empty description gives three widths of 0.
    const QImage images[] = {entry.descriptionImage(8), entry.descriptionImage(12), entry.descriptionImage(16)};
    for (const QImage &image : images)
        DisplayImage::putU8(out, image.isNull() ? 0 : image.width());
    for (const QImage &image : images)
        out.append(EnumValueItem::imageToLcdBytes(image));
    return out;
}
