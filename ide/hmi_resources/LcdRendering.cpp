/*
 * Renders texts as small pictures for the LCD and reduces pictures to black and white. The text
 * functions measure or take a box, paint black text into an image and, except for renderTextBox(),
 * pass it through toBlackAndWhite(). Two lookups by data type name, for display formats and type
 * comparison, stand beside this.
 */
#include "LcdRendering.h"

#include "foundation/SharedTables.h"
#include "foundation/Utils.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

void initLcdRendering()
{
    // A static local is initialised once, so later calls cost nothing and do not load the fonts
    // again.
    static const bool done = [] {
        // Our stand-in for the Windows bitmap font of static texts.
        QFont::insertSubstitution(QStringLiteral("Small Fonts"), QStringLiteral("Liberation Sans"));
        loadLcdFontFamily(0);
        loadLcdFontFamily(1);
        loadLcdFontFamily(2);
        return true;
    }();
    Q_UNUSED(done);
}

QString lcdFamilyForPixelSize(int pixelSize)
{
    static const QString f0 = loadLcdFontFamily(0);
    static const QString f1 = loadLcdFontFamily(1);
    static const QString f2 = loadLcdFontFamily(2);
    // Sizes 12 and 16 have their own family; others, such as 8 or 14, share the first.
    if (pixelSize == 12)
        return f1;
    if (pixelSize == 16)
        return f2;
    return f0;
}

QFont lcdFont(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    // The LCD fonts are bitmap faces: grey edges would only move the threshold.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont sharedTextFont()
{
    initLcdRendering();
    QFont font;
    font.fromString(QStringLiteral("Small Fonts,9,-1,5,50,0,0,0,0,0"));
    // Points to pixels at 96 dpi: 9 * 96 / 72 = 12. The point size is read first, because
    // setPixelSize() resets it to -1.
    font.setPixelSize(font.pointSize() * 96 / 72);
    return font;
}

Qt::Alignment lcdAlignmentFlags(int alignment)
{
    // 1 centres and 2 aligns right; other values align left. Vertically the text is centred in
    // each case.
    if (alignment == 1)
        return Qt::AlignCenter;
    if (alignment == 2)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Relative to the baseline start of the text, so the top is usually negative.
QRectF textBoundingRect(const QFont &font, const QString &text) { return QFontMetricsF(font).boundingRect(text); }

QImage toBlackAndWhite(const QImage &picture)
{
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            // The weights add up to 32 and 4128 is 32 * 129, so grey 128 (4096) turns black and
            // grey 129 (4128) white. Alpha is ignored: a transparent black pixel comes out solid
            // black, which is why callers here fill with white first.
            const int g = 11 * qRed(in[x]) + 16 * qGreen(in[x]) + 5 * qBlue(in[x]);
            o[x] = g < 4128 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255);
        }
    }
    return out;
}

// Pixels with alpha below alphaLimit stay transparent; the others become solid black or white.
// Premultiplied input is not converted because that would change its channels: white at alpha 128
// is stored as 128 but would read as 255.
QImage toBlackAndWhiteKeepingTransparency(const QImage &picture, int grayLimit, int alphaLimit)
{
    // Channels as the picture stores them: premultiplied pictures keep their stored values.
    const QImage src = picture.format() == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            if (qAlpha(in[x]) < alphaLimit)
                continue;
            // Dividing by the weight sum gives a grey of 0 to 255 to hold against grayLimit. Pure
            // red gives 2805 / 32 = 87, black at a limit of 128.
            const int g = (11 * qRed(in[x]) + 16 * qGreen(in[x]) + 5 * qBlue(in[x])) / 32;
            o[x] = g < grayLimit ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255);
        }
    }
    return out;
}

QImage renderTextImage(const QString &text, int pixelSize, const QString &family)
{
    const QFont font = lcdFont(family, pixelSize);
    const QRectF r = textBoundingRect(font, text);
    const int w = int(std::floor(r.width() + 0.5));
    const int h = int(std::floor(r.height() + 0.5));
    // Text without an extent, such as an empty one, gives a null image, so callers must expect
    // that.
    if (w <= 0 || h <= 0)
        return QImage();
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    // Shifts the text so that its bounding box starts at the image corner: a box at (1, -10) is
    // drawn from (-1, 10).
    p.drawText(QPointF(int(-r.x()), int(-r.y())), text);
    p.end();
    return toBlackAndWhite(img);
}

// Keeps the background transparent and does no black-and-white conversion, unlike the other two
// renderers. A box that rounds to zero width or height gives a null image.
QImage renderTextBox(const QString &text, const QSizeF &box, const QFont &font)
{
    const int w = qRound(box.width());
    const int h = qRound(box.height());
    if (w <= 0 || h <= 0)
        return QImage();
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, text);
    p.end();
    return img;
}

QImage renderAlignedText(const QString &text, const QRectF &box, int pixelSize, const QString &family,
                         Qt::Alignment flags)
{
    const int w = qRound(box.width());
    const int h = qRound(box.height());
    if (w <= 0 || h <= 0)
        return QImage();
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(lcdFont(family, pixelSize));
    p.setPen(Qt::black);
    // The box is used with its own position while the image starts at (0, 0), so a box with
    // another origin moves the text.
    p.drawText(box, int(flags), text);
    p.end();
    return toBlackAndWhite(img);
}

QString defaultDisplayFormat(const QString &dataType)
{
    if (dataType.isEmpty())
        return QString();
    // A name missing from the table counts as type number 0. Types without a case of their own get
    // "%d".
    switch (varTypeNameIndexes.value(dataType, 0)) {
    case VAR_TYPE_USINT:
    case VAR_TYPE_UINT:
    case VAR_TYPE_UDINT:
    case VAR_TYPE_ULINT:
        return QStringLiteral("%u");
    case VAR_TYPE_REAL:
        return QStringLiteral("%f");
    case VAR_TYPE_LREAL:
        return QStringLiteral("%lf");
    case VAR_TYPE_TIME:
        return QStringLiteral("%D");
    case VAR_TYPE_DATE:
    case VAR_TYPE_DT:
        return QStringLiteral("%Y-M-D");
    case VAR_TYPE_TOD:
        return QStringLiteral("%h:m:s");
    case VAR_TYPE_STRING:
        return QStringLiteral("%s");
    default:
        return QStringLiteral("%d");
    }
}

bool sameTypeNumber(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Compares numbers, not names, so two names with one number match. Names missing from the
    // table both count as 0 and match as well.
    return varTypeNameIndexes.value(a, 0) == varTypeNameIndexes.value(b, 0);
}
