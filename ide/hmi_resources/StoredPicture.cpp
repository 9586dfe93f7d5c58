/*
 * Converts pictures to and from base64 text: writing re-encodes a readable image file as PNG,
 * while reading lets QImageReader find the format from the bytes.
 */
#include "StoredPicture.h"

#include <QBuffer>
#include <QImageReader>

QImage imageFromBase64(const QString &text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A damaged file must not make the reader allocate without bound.
    const QSize size = reader.size();
    // The product is taken in 64 bits because two int sides can overflow 32; exactly 4096 x 4096
    // still passes.
    if (size.isValid() && qint64(size.width()) * size.height() > 4096 * 4096)
        return QImage();
    return reader.read();
}

QString imageFileToBase64Png(const QString &path)
{
    const QImage image(path);
    if (image.isNull())
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}
