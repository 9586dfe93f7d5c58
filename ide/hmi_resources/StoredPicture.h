// Pictures as "display.xml" stores them: a PNG (or any readable file) in base64.
#pragma once

#include <QImage>
#include <QString>

// The picture; null for a damaged text or one larger than 4096 x 4096 pixels.
QImage imageFromBase64(const QString &text);
// The file as a PNG in base64; empty when it is no picture.
QString imageFileToBase64Png(const QString &path);
