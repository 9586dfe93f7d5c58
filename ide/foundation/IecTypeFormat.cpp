/*
 * Turns the raw bytes of a value into the literal text shown for its type. formatValue checks the
 * type and the byte count first, then prints into a local 126-byte area or hands over to a helper
 * for reals, durations and times of day. A printed area becomes a QString through bufferText,
 * which bounds the length that formatToBuffer returned. Failure shows only in the result: a null
 * string for a type without a format, an empty one for too few bytes.
 */
#include "IecType.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// The area must hold at least 126 bytes. The result is the length the full text needs, so it can
// exceed the area, and it is negative on an error; bufferText copes with both.
int formatToBuffer(char *area126, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(area126, 126, format, args);
    va_end(args);
    return n;
}

namespace {

// Length byte capped at 126, the first L bytes of the area as UTF-8.
QString bufferText(const char *area, int length)
{
    const int len = qBound(0, length, 126);
    return QString::fromUtf8(area, qMin(len, int(std::strlen(area))));
}

// Lowest byte first: 34 12 reads as 0x1234. The caller must have checked that width bytes are
// there.
quint64 readUnsigned(const QByteArray &value, int width)
{
    quint64 v = 0;
    for (int i = 0; i < width; ++i)
        v |= quint64(quint8(value.at(i))) << (8 * i);
    return v;
}

// Flipping the sign bit and subtracting it again extends the sign: for one byte FF, 255 ^ 128 is
// 127, and 127 - 128 is -1.
qint64 readSigned(const QByteArray &value, int width)
{
    const quint64 u = readUnsigned(value, width);
    if (width >= 8)
        return qint64(u);
    const quint64 sign = quint64(1) << (8 * width - 1);
    return qint64((u ^ sign) - sign);
}

// Entry m is the number of days up to the end of month m, so entry m - 1 is the days before it.
// The second row is for leap years.
const int monthEnds[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

bool isLeap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Takes whole years off the day count, then looks for the month. 5097600 seconds are 59 days: 59
// reaches the ends of January (31) and February (59) but not of March (90), so the result is
// 1970-03-01.
void calendarDate(quint32 seconds, int &year, int &month, int &day)
{
    quint32 n = seconds / 86400u;
    year = 1970;
    while (n >= quint32(isLeap(year) ? 366 : 365)) {
        n -= isLeap(year) ? 366 : 365;
        ++year;
    }
    const int *ends = monthEnds[isLeap(year) ? 1 : 0];
    month = 1;
    while (month < 12 && int(n) >= ends[month])
        ++month;
    day = int(n) - ends[month - 1] + 1;
}

// The fewest significant digits that read back as the value held, in fixed notation
// padded to the decimals setting; in exponent form where the setting would show a
// value other than 0 as 0, or where fixed notation would run to many digits.
QString formatReal(double value, bool single)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    const int decimals = qMax(0, IecType::floatDecimals());
    QByteArray text;
    // Zero is settled first, as it would otherwise fall below the smallest value shown and get an
    // exponent. The sign of a negative zero is kept.
    if (value == 0) {
        text = std::signbit(value) ? QByteArrayLiteral("-0") : QByteArrayLiteral("0");
    } else {
        QByteArray digits;
        // 17 significant digits identify every double, so the loop ends with digits that read back
        // exactly. Comparing as float lets a REAL of 0.1 stop at one digit instead of showing the
        // tail of its double form.
        for (int p = 1; p <= 17; ++p) {
            digits = QByteArray::number(value, 'e', p - 1);
            // Read back as an online write reads it: the decimal number, then rounded to the type.
            if (single ? float(digits.toDouble()) == float(value) : digits.toDouble() == value)
                break;
        }
        const int e = digits.indexOf('e');
        const int exponent = digits.mid(e + 1).toInt();
        const QByteArray mantissa = digits.left(e);
        const int significant = mantissa.count() - (mantissa.contains('.') ? 1 : 0) - (value < 0 ? 1 : 0);
        // Half a unit of the last decimal place: with 2 decimals it is 0.005, so 0.004 is shown as
        // 4.0E-3.
        double shown = 0.5;
        for (int i = 0; i < decimals; ++i)
            shown /= 10;
        if (std::fabs(value) < shown || exponent >= 16) {
            text = mantissa.contains('.') ? mantissa : mantissa + ".0";
            return QString::fromLatin1(text + 'E' + QByteArray::number(exponent));
        }
        // Just enough decimals for the digits found: 1.25 has 3 digits and exponent 0, which gives
        // 2. For 1200 the sum is negative and counts as 0.
        text = QByteArray::number(value, 'f', qMax(0, significant - 1 - exponent));
    }
    const int point = text.indexOf('.');
    const int have = point < 0 ? 0 : text.size() - point - 1;
    // Only pads: digits beyond the setting stay, since cutting them would change the value read
    // back.
    if (have < decimals)
        text += (point < 0 ? QByteArray(".") : QByteArray()) + QByteArray(decimals - have, '0');
    return QString::fromLatin1(text);
}

// TIME is signed: a negative duration shows as T#- and its magnitude.
QString formatTime(quint32 raw)
{
    const bool negative = qint32(raw) < 0;
    // Negating as unsigned also works for the most negative duration, whose magnitude doesn't fit
    // a qint32.
    const quint32 v = negative ? quint32(0) - raw : raw;
    const char *sign = negative ? "-" : "";
    char area[126];
    const quint32 s = v / 1000u;
    const quint32 ms = v % 1000u;
    const int d = int(s / 86400u);
    const quint32 r1 = s % 86400u;
    int n = 0;
    // Zero units are dropped from the small end only, and days are always written: 90000 ms gives
    // T#0d0h1m30s.
    if (r1 == 0 && ms == 0) {
        n = formatToBuffer(area, "T#%s%dd", sign, d);
    } else {
        const int h = int(r1 / 3600u);
        const quint32 r2 = r1 % 3600u;
        if (r2 == 0 && ms == 0) {
            n = formatToBuffer(area, "T#%s%dd%dh", sign, d, h);
        } else {
            const int m = int(r2 / 60u);
            const int sec = int(r2 % 60u);
            if (sec == 0 && ms == 0)
                n = formatToBuffer(area, "T#%s%dd%dh%dm", sign, d, h, m);
            else if (ms == 0)
                n = formatToBuffer(area, "T#%s%dd%dh%dm%ds", sign, d, h, m, sec);
            else
                n = formatToBuffer(area, "T#%s%dd%dh%dm%ds%dms", sign, d, h, m, sec, int(ms));
        }
    }
    return bufferText(area, n);
}

QString formatTod(quint32 v)
{
    char area[126];
    // The value counts milliseconds and may exceed a day, so it wraps at midnight: 86400000 shows
    // as TOD#00:00:00.
    const quint32 t = (v / 1000u) % 86400u;
    const quint32 ms = v % 1000u;
    int n = 0;
    if (ms == 0)
        n = formatToBuffer(area, "TOD#%2.2d:%2.2d:%2.2d", int(t / 3600u), int((t % 3600u) / 60u), int(t % 60u));
    else
        n = formatToBuffer(
            area, "TOD#%2.2d:%2.2d:%2.2d.%3.3d", int(t / 3600u), int((t % 3600u) / 60u), int(t % 60u), int(ms));
    return bufferText(area, n);
}

} // namespace

QString IecType::formatValue(const QByteArray &value, int type)
{
    // The range check relies on REAL being the first and DT the last of the type numbers.
    if (type < REAL || type > DT)
        return QString();
    // A STRING needs just one byte to get past the size check, so a short one is still converted.
    const int width = type == STRING ? 1 : typeSize(type);
    if (value.size() < width)
        return QString(QLatin1String("")); // never read past the image
    char area[126];
    int n = 0;
    switch (type) {
    case REAL: {
        float f;
        std::memcpy(&f, value.constData(), 4);
        return formatReal(double(f), true);
    }
    case LREAL: {
        double d;
        std::memcpy(&d, value.constData(), 8);
        return formatReal(d, false);
    }
    case SINT:
    case INT:
    case DINT:
    case LINT:
        n = formatToBuffer(area, "%lld", static_cast<long long>(readSigned(value, width)));
        break;
    case USINT:
    case UINT:
    case UDINT:
    case ULINT:
        n = formatToBuffer(area, "%llu", static_cast<unsigned long long>(readUnsigned(value, width)));
        break;
    case BYTE:
    case WORD:
    case DWORD:
    case LWORD:
        n = formatToBuffer(area, "16#%llx", static_cast<unsigned long long>(readUnsigned(value, width)));
        break;
    case BOOL:
        return value.at(0) == 0 ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
    case STRING:
        return fromIecString(bytesToIecString(value));
    case TIME:
        return formatTime(bytesToUInt32(value));
    case TOD:
        return formatTod(bytesToUInt32(value));
    case DATE: {
        int y, m, d;
        calendarDate(bytesToUInt32(value), y, m, d);
        n = formatToBuffer(area, "D#%d-%2.2d-%2.2d", y, m, d);
        break;
    }
    case DT: {
        const quint32 v = bytesToUInt32(value);
        int y, m, d;
        calendarDate(v, y, m, d);
        // Seconds since midnight; calendarDate has used only the whole days of the same value.
        const quint32 r = v % 86400u;
        n = formatToBuffer(
            area, "DT#%d-%2.2d-%2.2d-%2.2d:%2.2d:%2.2d", y, m, d, int(r / 3600u), int((r % 3600u) / 60u), int(r % 60u));
        break;
    }
    default:
        return QString();
    }
    return bufferText(area, n);
}
