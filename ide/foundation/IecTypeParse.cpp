/*
 * Turns the text of a value into the bytes stored for its type. valueToBytes sends times and dates
 * to parseLiteral, which matches the whole text against one pattern per literal form; other types
 * go through an IEC_STRING and a rule that picks out what it can read. Text that can't be read
 * isn't reported: it mostly ends as 0, and only a type out of range gives an empty array. Integer
 * arithmetic wraps modulo 2^64, so one rule serves signed and unsigned types.
 */
#include "IecType.h"

#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Reads digits from the end towards the prefix; the visit stops once the
// bit position passes 63.
quint64 readBased(const quint8 *c, int len, int start, int bitsPerDigit)
{
    quint64 result = 0;
    int pos = 0;
    // The bound keeps the shift below 64, beyond which it would be undefined. Surplus digits at
    // the front are ignored.
    for (int i = len - 1; i >= start && pos <= 63; --i) {
        const quint8 ch = c[i];
        int digit = -1;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (bitsPerDigit == 4 && ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (bitsPerDigit == 4 && ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        // Separators and digits too large for the base are skipped without moving the position, so
        // 16#FF_FF reads as 16#FFFF.
        if (digit < 0 || digit >= (1 << bitsPerDigit))
            continue;
        result |= quint64(digit) << pos;
        pos += bitsPerDigit;
    }
    return result;
}

// A base prefix decides first; anything else is read as decimal from the end. Empty text gives 0.
quint64 integerRule(const IEC_STRING &s)
{
    const int len = s.len;
    const quint8 *c = s.body;
    if (len <= 0)
        return 0;
    if (len >= 2 && c[0] == '2' && c[1] == '#')
        return readBased(c, len, 2, 1);
    if (len >= 2 && c[0] == '8' && c[1] == '#')
        return readBased(c, len, 2, 3);
    if (len >= 3 && c[0] == '1' && c[1] == '6' && c[2] == '#')
        return readBased(c, len, 3, 4);
    const quint64 sign = c[0] == '-' ? ~quint64(0) : quint64(1); // -1 or +1 modulo 2^64
    quint64 result = 0;
    quint64 factor = sign;
    int count = 0;
    for (int i = len - 1; i >= 0; --i) {
        const quint8 ch = c[i];
        if (ch >= '0' && ch <= '9') {
            result += quint64(ch - '0') * factor;
            factor *= 10;
            // No 64-bit number has more than 20 decimal digits, so the digits further left are
            // left out.
            if (++count >= 20)
                break;
        } else if (qint8(ch) > '-') {
            // A letter, point or colon discards what was read to its right: 12.5 first gives 5,
            // starts again at the point and ends as 12. Spaces and other characters up to '-' are
            // merely skipped, so "1 000" gives 1000.
            result = 0;
            count = 0;
            factor = sign;
        }
    }
    return result;
}

// The longest beginning of the text that is a decimal floating-point number.
double leadingDecimal(const IEC_STRING &s)
{
    const int len = s.len;
    const quint8 *c = s.body;
    int i = 0;
    while (i < len && (c[i] == ' ' || (c[i] >= '\t' && c[i] <= '\r')))
        ++i;
    QByteArray num;
    if (i < len && (c[i] == '+' || c[i] == '-'))
        num.append(char(c[i++]));
    int digits = 0;
    bool point = false;
    while (i < len) {
        if (c[i] >= '0' && c[i] <= '9') {
            ++digits;
        } else if (c[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
        num.append(char(c[i++]));
    }
    if (digits == 0)
        return 0.0;
    if (i < len && (c[i] == 'e' || c[i] == 'E')) {
        int j = i + 1;
        QByteArray exp("e");
        if (j < len && (c[j] == '+' || c[j] == '-'))
            exp.append(char(c[j++]));
        int expDigits = 0;
        while (j < len && c[j] >= '0' && c[j] <= '9') {
            exp.append(char(c[j++]));
            ++expDigits;
        }
        // An exponent without digits is dropped, so 1.5e reads as 1.5.
        if (expDigits > 0)
            num.append(exp);
    }
    return num.toDouble();
}

// Without a decimal point the integer rule applies, which lets a REAL take 16#10 as 16. The cast
// to qint64 turns the wrapped form of -5 back into a negative number.
double realRule(const IEC_STRING &s)
{
    bool point = false;
    for (int i = s.len - 1; i >= 1; --i) {
        if (s.body[i] == '.') {
            point = true;
            break;
        }
    }
    if (point)
        return leadingDecimal(s);
    return double(qint64(integerRule(s)));
}

// Accepts 1 and TRUE in any mix of cases; all other text is false.
quint64 booleanRule(const IEC_STRING &s)
{
    if (s.len == 1)
        return s.body[0] == '1' ? 1 : 0;
    if (s.len != 4)
        return 0;
    char up[4];
    for (int i = 0; i < 4; ++i) {
        const quint8 ch = s.body[i];
        up[i] = char(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    }
    return std::memcmp(up, "TRUE", 4) == 0 ? 1 : 0;
}

// Whole decimal number modulo 2^64 (groups may hold any number of digits).
quint64 wrappingNumber(const QString &digits)
{
    quint64 v = 0;
    for (const QChar ch : digits)
        v = v * 10 + quint64(ch.unicode() - '0');
    return v;
}

// A group that does not fit a signed 32-bit number counts 0.
quint64 int32Group(const QString &digits)
{
    // A group left out of the literal is empty and fails the conversion, so it also counts 0.
    bool ok = false;
    const qint32 v = digits.toInt(&ok);
    return ok ? quint64(v) : 0;
}

// Seconds with an optional fraction -> milliseconds, truncated.
quint64 secondsToMs(const QString &text)
{
    const int dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    QString frac = dot < 0 ? QString() : text.mid(dot + 1);
    // Padding before cutting makes the fraction exactly three digits: 3.5 gives 500 and 1.2345
    // gives 234.
    frac = (frac + QStringLiteral("000")).left(3);
    return wrappingNumber(whole) * 1000 + wrappingNumber(frac);
}

// first is the number of the hour group: 1 in a TOD literal, 4 in a DT literal, where the date
// takes the first three.
quint64 todMs(const QRegularExpressionMatch &m, int first)
{
    const quint64 h = wrappingNumber(m.captured(first));
    const quint64 min = wrappingNumber(m.captured(first + 1));
    return (h * 60 + min) * 60 * 1000 + secondsToMs(m.captured(first + 2));
}

const int monthEnds[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// C++ division rounds towards zero, but the leap day count must round down: for year 0000, -1 / 4
// has to be -1.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Seconds since 1970-01-01 modulo 2^32; 0 for a month or day out of range.
quint32 dateSeconds(const QRegularExpressionMatch &m)
{
    const qint64 y = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int d = m.captured(3).toInt();
    if (month < 1 || month > 12)
        return 0;
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    const int *ends = monthEnds[leap ? 1 : 0];
    // Day of the year, counted from 1. February 30 of a leap year gives 31 + 30 = 61, past that
    // month's end at 60, and is refused.
    const int t = ends[month - 1] + d;
    if (t > ends[month])
        return 0;
    // 477 is the number of leap days up to the end of 1969: 492 - 19 + 4. For 2024-03-01 this
    // gives 19710 + 490 - 477 + 61 - 1 = 19783 days.
    const qint64 days
        = 365 * (y - 1970) + floorDiv(y - 1, 4) - floorDiv(y - 1, 100) + floorDiv(y - 1, 400) - 477 + t - 1;
    return quint32(quint64(days * 86400));
}

// The group is non-capturing, so the capture numbers used by the callers don't shift. \z, unlike
// $, also refuses a line break at the end.
QRegularExpression wholeText(const char *pattern)
{
    return QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(QLatin1String(pattern)));
}

} // namespace

QByteArray IecType::parseLiteral(const QString &text)
{
    static const QRegularExpression timeRe
        = wholeText("[Tt]#(?:(\\d+)[Dd])?(?:(\\d+)[Hh])?(?:(\\d+)[Mm])?(?:(\\d+)[Ss])?(?:(\\d+(\\.\\d+)?)[Mm][Ss])?");
    static const QRegularExpression todRe = wholeText("TOD#([01]?\\d|2[0-3]):([0-5]?\\d+):(\\d+(\\.\\d+)?)");
    static const QRegularExpression dateRe = wholeText("D#(\\d{4})-(\\d{2})-(\\d{2})");
    static const QRegularExpression dtRe
        = wholeText("DT#(\\d{4})-(\\d{2})-(\\d{2})-([01]?\\d|2[0-3]):([0-5]?\\d+):(\\d+(\\.\\d+)?)");

    // Stays 0 when no pattern matches. The prefixes differ, so at most one of the four sets it.
    quint64 value = 0;
    QRegularExpressionMatch m = timeRe.match(text);
    if (m.hasMatch()) {
        const quint64 days = int32Group(m.captured(1));
        const quint64 hours = int32Group(m.captured(2));
        const quint64 minutes = int32Group(m.captured(3));
        const quint64 seconds = int32Group(m.captured(4));
        const QString msText = m.captured(5);
        const quint64 ms = int32Group(
            msText.left(msText.indexOf(QLatin1Char('.')) < 0 ? msText.size() : msText.indexOf(QLatin1Char('.'))));
        // Units may exceed their usual range: T#90m is 5400000 ms. Only the low 32 bits are kept
        // at the end.
        value = (((days * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000 + ms;
    }
    m = todRe.match(text);
    if (m.hasMatch())
        value = todMs(m, 1);
    m = dateRe.match(text);
    if (m.hasMatch())
        value = dateSeconds(m);
    m = dtRe.match(text);
    // The time of day comes in milliseconds but DT counts seconds, so a fraction is dropped.
    if (m.hasMatch())
        value = quint64(dateSeconds(m)) + quint32(todMs(m, 4)) / 1000u;
    return IecType::littleEndian(quint32(value), 4);
}

QByteArray IecType::valueToBytes(const QString &text, int type)
{
    if (type < REAL || type > DT)
        return QByteArray();
    switch (type) {
    case TIME:
    case DATE:
    case TOD:
    case DT:
        return parseLiteral(text);
    default:
        break;
    }
    const IEC_STRING s = toIecString(text);
    switch (type) {
    case REAL: {
        double d = realRule(s);
        // Converting a double beyond the float range is undefined in C++, so such a value is made
        // infinite first.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
            d = d > 0 ? HUGE_VAL : -HUGE_VAL;
        const float f = float(d);
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        return IecType::littleEndian(bits, 4);
    }
    case LREAL: {
        const double d = realRule(s);
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        return IecType::littleEndian(bits, 8);
    }
    case BOOL:
        return IecType::littleEndian(booleanRule(s), 1);
    case STRING:
        return iecStringToBytes(s);
    default:
        return IecType::littleEndian(integerRule(s), typeSize(type));
    }
}
