// Texts and buttons as the controller's LCD shows them: pictures in the LCD
// fonts, the two black-and-white conversions and the default display format
// of each data type.
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

// Registers the LCD fonts and the substitute of the static text font once.
void initLcdRendering();

// 8 (and every size but 12 and 16): the 6 x 8 LCD font; 12: the Gothic font; 16: the 8 x 16 LCD font.
QString lcdFamilyForPixelSize(int pixelSize);
// The family at the pixel size, normal weight, upright, without antialiasing.
QFont lcdFont(const QString &family, int pixelSize);
// The font of static text items: "Small Fonts" 9 points, 12 pixels.
QFont sharedTextFont();

Qt::Alignment lcdAlignmentFlags(int alignment);

QRectF textBoundingRect(const QFont &font, const QString &text);
QImage toBlackAndWhite(const QImage &picture);
QImage toBlackAndWhiteKeepingTransparency(const QImage &picture, int grayLimit, int alphaLimit);
QImage renderTextImage(const QString &text, int pixelSize, const QString &family);
QImage renderTextBox(const QString &text, const QSizeF &box, const QFont &font);
QImage renderAlignedText(const QString &text, const QRectF &box, int pixelSize, const QString &family,
                         Qt::Alignment flags);

QString defaultDisplayFormat(const QString &dataType);
bool sameTypeNumber(const QString &a, const QString &b);
