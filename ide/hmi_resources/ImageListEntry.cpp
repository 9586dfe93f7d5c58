/*
 * Turns one image list entry into its binary record: start and end of the range as floats, then
 * the picture's width, height and LCD bitmap.
 */
#include "ImageListEntry.h"

#include "StoredPicture.h"
#include "DisplayImageRecords.h"
#include "foundation/Utils.h"

// The leading :: picks the free function; without it the member would call itself without end.
QImage ImageListEntry::imageFromBase64(const QString &text) { return ::imageFromBase64(text); }

QByteArray ImageListEntry::imageToLcdBytes(const QImage &image) { return imageToLcdBitmap(image); }

QByteArray imageListEntryToBytes(const ImageListEntry &entry)
{
    QByteArray out;
    bool ok = false;
    float start = entry.initValue.toFloat(&ok);
    // Text that is no number, an empty one included, counts as 0.
    if (!ok)
        start = 0;
    float end = entry.endValue.toFloat(&ok);
    if (!ok)
        end = 0;
    DisplayImage::putF32(out, start);
    DisplayImage::putF32(out, end);
    const QImage image = ImageListEntry::imageFromBase64(entry.imageBase64);
    DisplayImage::putU8(out, image.width());
    DisplayImage::putU8(out, image.height());
    out.append(ImageListEntry::imageToLcdBytes(image));
    return out;
}
