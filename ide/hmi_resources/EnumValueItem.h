// One entry of an enumeration: a value and the text the LCD shows for it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

struct EnumValueItem
{
    qint32 value = 0;
    QString description;

    // The description as the LCD shows it at 8, 12 or 16 pixels; null when empty.
    QImage descriptionImage(int pixelSize) const;
    static QByteArray imageToLcdBytes(const QImage &image);
};

QByteArray enumItemToBytes(const EnumValueItem &entry);
