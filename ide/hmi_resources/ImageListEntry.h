// One entry of an image list: a value range and a picture (PNG in base64).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

struct ImageListEntry
{
    QString initValue;
    QString endValue;
    QString imageBase64;
    QString imageName;

    static QImage imageFromBase64(const QString &text);
    static QByteArray imageToLcdBytes(const QImage &image);
};

QByteArray imageListEntryToBytes(const ImageListEntry &entry);
