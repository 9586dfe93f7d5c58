/*
 * Turns a value typed by a user into the bytes of its type, or into a sentence saying why it
 * cannot. checkValue() picks a checker by type; the checker tests the form of the text first and
 * its range after that, and stores the image as its last act. Among the checkers an empty return
 * string means success, while the small parsing helpers return bool and leave the wording to their
 * caller. Numbers, times and dates end in IecType::littleEndian(). The image pointer is written
 * without a null test, so callers must supply one.
 */
#include "IecType.h"

#include <QRegularExpression>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QRegularExpression literal(const char *pattern)
{
    return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption);
}

// A typed literal ("INT#5") without its type; the text as it was for another prefix.
QString withoutPrefix(const QString &text, const QString &typeName)
{
    // The first # decides: "INT#16#FF" becomes "16#FF", while a bare "16#FF" stays whole because
    // "16" is not the type name. Only the text is upper-cased, so typeName must already be.
    const int hash = text.indexOf(QLatin1Char('#'));
    if (hash > 0 && text.left(hash).toUpper() == typeName)
        return text.mid(hash + 1);
    return text;
}

// Whole-text integer literal: optional sign, decimal or 2#, 8#, 16# digits, underscores between digits.
bool parseInteger(const QString &text, qint64 *sign, quint64 *magnitude, bool *beyond64)
{
    // An underscore needs a digit on both sides, so "1__0" and "_1" fail. Any hexadecimal digit
    // passes here after 2# or 8#; the loop below refuses those too large for the base, as in
    // "2#12".
    static const QRegularExpression form(
        QStringLiteral("^([+-]?)(?:(2|8|16)#([0-9A-Fa-f](?:_?[0-9A-Fa-f])*)|([0-9](?:_?[0-9])*))$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    *sign = m.captured(1) == QLatin1String("-") ? -1 : 1;
    const int base = m.captured(2).isEmpty() ? 10 : m.captured(2).toInt();
    QString digits = m.captured(2).isEmpty() ? m.captured(4) : m.captured(3);
    digits.remove(QLatin1Char('_'));
    quint64 v = 0;
    bool over = false;
    for (const QChar c : digits) {
        const int digit = c.isDigit() ? c.unicode() - '0' : c.toLower().unicode() - 'a' + 10;
        if (digit >= base)
            return false;
        // Digits beyond 64 bits are out of every range, not malformed.
        if (v > (~quint64(0) - quint64(digit)) / quint64(base))
            over = true;
        // Once over is set, v may have wrapped and means nothing; the caller must look at beyond64
        // before using the magnitude.
        v = v * quint64(base) + quint64(digit);
    }
    *magnitude = v;
    *beyond64 = over;
    return true;
}

QString checkInteger(const QString &text, int type, QByteArray *image)
{
    const QString typeName = IecType::typeToString(type);
    const bool isSigned = type == IecType::SINT || type == IecType::INT || type == IecType::DINT || type == IecType::LINT;
    const bool bits = type == IecType::BYTE || type == IecType::WORD || type == IecType::DWORD || type == IecType::LWORD;
    const int width = IecType::typeSize(type);
    // Shifting a 64-bit value by 64 is undefined, so width 8 takes all ones directly. Width 1
    // gives 255.
    const quint64 top = width >= 8 ? ~quint64(0) : (quint64(1) << (8 * width)) - 1;
    // The lower bound is built as -(top / 2) - 1 because the magnitude 2^63 of the lowest LINT
    // does not fit a qint64.
    const QString range = isSigned ? QStringLiteral("%1 to %2").arg(-qint64(top / 2) - 1).arg(top / 2)
        : bits                     ? QStringLiteral("16#0 to 16#%1").arg(top, 0, 16)
                                   : QStringLiteral("0 to %1").arg(top);
    qint64 sign = 1;
    quint64 magnitude = 0;
    bool beyond64 = false;
    if (!parseInteger(withoutPrefix(text, typeName), &sign, &magnitude, &beyond64))
        return QStringLiteral("%1 is no %2 literal: digits with an optional sign, or 2#, 8# or 16# digits")
            .arg(quoted(text), typeName);
    const QString outside = QStringLiteral("%1 is outside the range of %2, %3").arg(quoted(text), typeName, range);
    if (beyond64)
        return outside;
    if (isSigned) {
        const quint64 maxPositive = top / 2;
        // The negative side reaches one further: SINT takes 127 but also -128. A negative value is
        // stored by wrapping, so -5 becomes 0 - 5 and its lowest byte is FB.
        if (sign > 0 ? magnitude > maxPositive : magnitude > maxPositive + 1)
            return outside;
        *image = IecType::littleEndian(sign > 0 ? magnitude : quint64(0) - magnitude, width);
        return QString();
    }
    // "-0" is accepted for the unsigned and bit types, since it still means 0.
    if ((sign < 0 && magnitude != 0) || magnitude > top)
        return outside;
    *image = IecType::littleEndian(magnitude, width);
    return QString();
}

QString checkReal(const QString &text, int type, QByteArray *image)
{
    const bool single = type == IecType::REAL;
    const QString typeName = IecType::typeToString(type);
    QString v = withoutPrefix(text, typeName);
    v.remove(QLatin1Char('_'));
    static const QRegularExpression form(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!form.match(v).hasMatch())
        return QStringLiteral("%1 is no %2 literal: a number such as 1.5, -2 or 1.0E-7").arg(quoted(text), typeName);
    bool ok = false;
    double d = v.toDouble(&ok);
    // A REAL takes what rounds to FLT_MAX at most: below it by half a unit of its last place.
    const double largest = single ? std::ldexp(1.0, 128) - std::ldexp(1.0, 103) : DBL_MAX;
    const QString limits = single ? QStringLiteral("3.4028235E38, the smallest 1.0E-45")
                                  : QStringLiteral("1.7976931348623157E308, the smallest 4.9E-324");
    // The mantissa's digits say whether the text means 0 at all.
    static const QRegularExpression nonZero(QStringLiteral("^[^eE]*[1-9]"));
    // Looks only before the exponent: "0E5" means 0, whereas "1E-60" does not.
    const bool meantNonZero = nonZero.match(v).hasMatch();
    // REAL uses >= because a value exactly at that bound lies halfway and would round to infinity.
    // LREAL uses > because DBL_MAX itself is a valid value.
    if ((!ok && std::isinf(d)) || (single ? std::fabs(d) >= largest : std::fabs(d) > largest))
        return QStringLiteral("%1 is too large for %2: its largest magnitude is %3").arg(quoted(text), typeName, limits);
    // "1E-50" is a fine double but becomes 0 as a float. Without this test a REAL would silently
    // take 0 for it.
    if ((!ok && d == 0.0) || (meantNonZero && (single ? float(d) == 0.0f : d == 0.0)))
        return QStringLiteral("%1 is too small for %2, it would be held as 0: its largest magnitude is %3")
            .arg(quoted(text), typeName, limits);
    if (!ok)
        return QStringLiteral("%1 is no %2 literal").arg(quoted(text), typeName);
    // The cast rounds to the nearest float, and memcpy takes over its bit pattern unchanged: 1.5
    // is 0x3FC00000, stored as 00 00 C0 3F.
    if (single) {
        const float f = float(d);
        quint32 bitsValue;
        std::memcpy(&bitsValue, &f, 4);
        *image = IecType::littleEndian(bitsValue, 4);
    } else {
        quint64 bitsValue;
        std::memcpy(&bitsValue, &d, 8);
        *image = IecType::littleEndian(bitsValue, 8);
    }
    return QString();
}

QString checkString(const QString &input, int stringBytes, QByteArray *image)
{
    QByteArray bytes;
    // Two characters are the minimum, so that a lone quote does not serve as both opening and
    // closing quote; it is stored as plain text.
    if (input.size() >= 2 && input.startsWith(QLatin1Char('\'')) && input.endsWith(QLatin1Char('\''))) {
        // A quoted literal: its $ escapes as the language reads them.
        const QString body = input.mid(1, input.size() - 2);
        for (int i = 0; i < body.size(); ++i) {
            const QChar c = body.at(i);
            if (c != QLatin1Char('$')) {
                if (c == QLatin1Char('\''))
                    return QStringLiteral("%1: a quote inside a quoted STRING is written $'").arg(quoted(input));
                bytes += QString(c).toUtf8();
                // Half of a surrogate pair cannot be encoded by itself. The bytes just added for
                // it are taken back, both halves are encoded together and the second one is
                // skipped.
                if (c.isHighSurrogate() && i + 1 < body.size()) {
                    bytes.chop(QString(c).toUtf8().size());
                    bytes += body.mid(i, 2).toUtf8();
                    ++i;
                }
                continue;
            }
            // A $ at the end of the body gives a null character here and then too few hexadecimal
            // digits, so it is refused.
            const QChar e = i + 1 < body.size() ? body.at(i + 1).toUpper() : QChar();
            const char simple = e == QLatin1Char('$')    ? '$'
                : e == QLatin1Char('\'')                  ? '\''
                : e == QLatin1Char('L') || e == QLatin1Char('N') ? '\n'
                : e == QLatin1Char('P')                   ? '\f'
                : e == QLatin1Char('R')                   ? '\r'
                : e == QLatin1Char('T')                   ? '\t'
                                                          : 0;
            // 0 can stand for "no single-letter escape" because none of those escapes yields a
            // zero byte; a zero byte is written $00.
            if (simple) {
                bytes += simple;
                ++i;
                continue;
            }
            bool ok = false;
            // The two digits give one raw byte, not a character: $41 is A, and é in UTF-8 takes
            // $C3$A9. The signs are tested for separately because toInt() would accept "+5".
            const int code = body.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok || body.mid(i + 1, 2).size() != 2 || body.mid(i + 1, 2).contains(QLatin1Char('-'))
                || body.mid(i + 1, 2).contains(QLatin1Char('+')))
                return QStringLiteral("%1: after $ comes $, ', L, N, P, R, T or two hexadecimal digits")
                    .arg(quoted(input));
            bytes += char(code);
            // Together with the loop's own step this passes the $ and both digits.
            i += 2;
        }
    } else {
        bytes = input.toUtf8();
    }
    // The cap of 126 also keeps the length inside the signed length byte of IEC_STRING; a negative
    // declared length counts as 0.
    const int most = qBound(0, stringBytes, 126);
    // Bytes are counted, not characters, so STRING[1] refuses é, which takes two.
    if (bytes.size() > most)
        return QStringLiteral("%1 takes %2 bytes in UTF-8; a %3 holds at most %4")
            .arg(quoted(input.size() > 40 ? input.left(37) + QStringLiteral("...") : input))
            .arg(bytes.size())
            .arg(most < 126 ? QStringLiteral("STRING[%1]").arg(most) : QStringLiteral("STRING"))
            .arg(most);
    // Always the full 127 bytes, with zeros behind the characters.
    QByteArray out(127, '\0');
    out[0] = char(bytes.size());
    std::memcpy(out.data() + 1, bytes.constData(), size_t(bytes.size()));
    *image = out;
    return QString();
}

// Decimal digits with underscores -> number; false above the limit.
bool wholeNumber(QString digits, quint64 limit, quint64 *value)
{
    digits.remove(QLatin1Char('_'));
    quint64 v = 0;
    for (const QChar c : digits) {
        v = v * 10 + quint64(c.unicode() - '0');
        // Testing after each digit keeps v from overflowing, provided the limit is far below 64
        // bits; TIME passes at most 2^31.
        if (v > limit)
            return false;
    }
    *value = v;
    return true;
}

// A fraction of a unit of unitMs milliseconds -> whole milliseconds; false when it has a part of one.
bool fractionMs(QString digits, quint64 unitMs, quint64 *ms)
{
    // Trailing zeros carry no value, so they must not count against the nine digits allowed below.
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.isEmpty()) {
        *ms = 0;
        return true;
    }
    // Nine digits times the 86400000 ms of a day stay below 10^17, well inside 64 bits.
    if (digits.size() > 9)
        return false;
    quint64 scale = 1;
    for (int i = 0; i < digits.size(); ++i)
        scale *= 10;
    // For 2.5s the digits are 5 and the scale 10: 1000 * 5 / 10 is 500 ms. For 1.0005s, 5000 is
    // not divisible by 10000, so it is refused.
    const quint64 numerator = unitMs * digits.toULongLong();
    if (numerator % scale != 0)
        return false;
    *ms = numerator / scale;
    return true;
}

QString checkTime(const QString &text, QByteArray *image)
{
    const QString form = QStringLiteral("%1 is no TIME literal: T# or TIME#, an optional -, then d, h, m, s and ms "
                                        "in that order, such as T#1h30m, T#2.5s or T#-5s")
                             .arg(quoted(text));
    static const QRegularExpression head = literal("^(?:T|TIME)#(-?)(.+)$");
    const QRegularExpressionMatch m = head.match(text);
    if (!m.hasMatch())
        return form;
    // \G ties the match to the offset, so nothing between two units is skipped. "ms" stands before
    // "m" in the alternation; otherwise 5ms would be read as 5m with an s left over.
    static const QRegularExpression unitRe = literal("\\G_?([0-9](?:_?[0-9])*)(?:\\.([0-9]+))?(ms|d|h|m|s)");
    static const char *const units[] = {"d", "h", "m", "s", "ms"};
    static const quint64 unitMs[] = {86400000, 3600000, 60000, 1000, 1};
    // The 0 for days is not consulted: d can only come first, and the first unit is exempt from
    // this table.
    static const quint64 unitMax[] = {0, 23, 59, 59, 999};
    const QString body = m.captured(2);
    const bool negative = !m.captured(1).isEmpty();
    // As in any two's complement number, the negative side reaches one millisecond further.
    const quint64 limit = negative ? 2147483648u : 2147483647u;
    const QString outside = QStringLiteral("%1 is outside the range of TIME, T#-24d20h31m23s648ms to "
                                           "T#24d20h31m23s647ms")
                                .arg(quoted(text));
    int pos = 0;
    int lastUnit = -1;
    bool fractionSeen = false;
    quint64 total = 0;
    while (pos < body.size()) {
        const QRegularExpressionMatch u = unitRe.match(body, pos);
        // A fraction is allowed in the last unit only: T#1.5h30m fails when its second unit is
        // met.
        if (!u.hasMatch() || u.capturedStart() != pos || fractionSeen)
            return form;
        // The pattern permits an underscore before a unit for T#1h_30m; before the first one it is
        // refused.
        if (pos == 0 && body.startsWith(QLatin1Char('_')))
            return form;
        int unit = 0;
        // Ends without a bound check because the pattern admits just these five units. The capture
        // is lower-cased since matching ignores case.
        while (u.captured(3).toLower() != QLatin1String(units[unit]))
            ++unit;
        // The index must rise, which enforces the order and also refuses a repeated unit.
        if (unit <= lastUnit)
            return form;
        quint64 whole = 0;
        if (!wholeNumber(u.captured(1), limit, &whole))
            return outside;
        // T#90m is accepted, T#1h90m is not.
        if (lastUnit >= 0 && whole > unitMax[unit])
            return QStringLiteral("%1: %2%3 is more than %4%3; only the first unit may exceed its range")
                .arg(quoted(text), u.captured(1), u.captured(3))
                .arg(unitMax[unit]);
        quint64 part = 0;
        if (!u.captured(2).isEmpty()) {
            fractionSeen = true;
            if (!fractionMs(u.captured(2), unitMs[unit], &part))
                return QStringLiteral("%1: TIME holds whole milliseconds").arg(quoted(text));
        }
        // For T#25d, 2147483647 / 86400000 is 24, so 25 days are refused before the product is
        // formed.
        if (whole > limit / unitMs[unit])
            return outside;
        total += whole * unitMs[unit] + part;
        if (total > limit)
            return outside;
        lastUnit = unit;
        pos = u.capturedEnd();
    }
    // Wrapping forms the two's complement: T#-5s has a total of 5000 and becomes 0xFFFFEC78.
    const quint32 raw = negative ? quint32(0) - quint32(total) : quint32(total);
    *image = IecType::littleEndian(raw, 4);
    return QString();
}

// Milliseconds of hh:mm:ss[.f]; a reason when it is no time of a day or has a part of a millisecond.
QString dayMs(const QString &text, const QString &h, const QString &m, const QString &s, const QString &fraction,
              quint64 *ms, const char *typeName)
{
    const int hours = h.toInt(), minutes = m.toInt(), seconds = s.toInt();
    // Neither 24:00:00 nor a leap second with :60 is accepted.
    if (hours > 23 || minutes > 59 || seconds > 59)
        return QStringLiteral("%1: a time of day runs from 00:00:00 to 23:59:59.999").arg(quoted(text));
    // 12:30:15.5 has 500 ms here and comes to 45015 * 1000 + 500 = 45015500.
    quint64 part = 0;
    if (!fractionMs(fraction, 1000, &part))
        return QStringLiteral("%1: %2 holds whole milliseconds").arg(quoted(text), QLatin1String(typeName));
    *ms = ((quint64(hours) * 60 + quint64(minutes)) * 60 + quint64(seconds)) * 1000 + part;
    return QString();
}

bool isLeap(qint64 year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Days since 1970-01-01; false for a day the calendar does not have.
bool civilDays(const QString &y, const QString &m, const QString &d, qint64 *days)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Six digits at most keep the year loops below about a million rounds and the conversion from
    // failing.
    if (y.size() > 6)
        return false;
    const qint64 year = y.toLongLong();
    const int month = m.toInt(), day = d.toInt();
    // The month must be tested first, because it indexes lengths in the last condition.
    if (month < 1 || month > 12 || day < 1 || day > lengths[month - 1] + (month == 2 && isLeap(year) ? 1 : 0))
        return false;
    qint64 n = 0;
    // At most one of the two year loops runs; a year before 1970 gives a negative count. For
    // 2024-03-01 the years give 19723 days and January and February 31 + 29, so 19783 in all.
    for (qint64 yy = 1970; yy < year; ++yy)
        n += isLeap(yy) ? 366 : 365;
    for (qint64 yy = year; yy < 1970; ++yy)
        n -= isLeap(yy) ? 366 : 365;
    for (int mm = 1; mm < month; ++mm)
        n += lengths[mm - 1] + (mm == 2 && isLeap(year) ? 1 : 0);
    *days = n + day - 1;
    return true;
}

QString checkTod(const QString &text, QByteArray *image)
{
    static const QRegularExpression re = literal("^(?:TOD|TIME_OF_DAY)#([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})(?:\\.([0-9]+))?$");
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return QStringLiteral("%1 is no TIME_OF_DAY literal: TOD# or TIME_OF_DAY# and hh:mm:ss, such as "
                              "TOD#12:30:15.5")
            .arg(quoted(text));
    quint64 ms = 0;
    const QString reason = dayMs(text, m.captured(1), m.captured(2), m.captured(3), m.captured(4), &ms, "TIME_OF_DAY");
    if (!reason.isEmpty())
        return reason;
    *image = IecType::littleEndian(ms, 4);
    return QString();
}

QString checkDate(const QString &text, int type, QByteArray *image)
{
    const bool dt = type == IecType::DT;
    static const QRegularExpression dateRe = literal("^(?:D|DATE)#([0-9]+)-([0-9]{1,2})-([0-9]{1,2})$");
    static const QRegularExpression dtRe = literal("^(?:DT|DATE_AND_TIME)#([0-9]+)-([0-9]{1,2})-([0-9]{1,2})-"
                                                   "([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})(?:\\.([0-9]+))?$");
    const QRegularExpressionMatch m = (dt ? dtRe : dateRe).match(text);
    if (!m.hasMatch())
        return dt ? QStringLiteral("%1 is no DATE_AND_TIME literal: DT# or DATE_AND_TIME# and yyyy-mm-dd-hh:mm:ss, "
                                   "such as DT#2024-01-01-12:00:00")
                        .arg(quoted(text))
                  : QStringLiteral("%1 is no DATE literal: D# or DATE# and yyyy-mm-dd, such as D#2024-01-01")
                        .arg(quoted(text));
    qint64 days = 0;
    if (!civilDays(m.captured(1), m.captured(2), m.captured(3), &days))
        return QStringLiteral("%1 names no day of the calendar").arg(quoted(text));
    // DATE and DT are both counted in seconds since 1970, unlike TOD, which is in milliseconds.
    qint64 seconds = days * 86400;
    if (dt) {
        quint64 ms = 0;
        // The fraction is withheld from dayMs() and tested below, where DT permits zeros only:
        // .000 passes and .5 is refused.
        const QString reason
            = dayMs(text, m.captured(4), m.captured(5), m.captured(6), QString(), &ms, "DATE_AND_TIME");
        if (!reason.isEmpty())
            return reason;
        if (!m.captured(7).isEmpty() && m.captured(7).count(QLatin1Char('0')) != m.captured(7).size())
            return QStringLiteral("%1: DATE_AND_TIME holds whole seconds").arg(quoted(text));
        seconds += qint64(ms / 1000);
    }
    // Signed 64-bit seconds let a day before 1970 show up as negative instead of wrapping.
    // D#2106-02-07 starts at 4294944000, still below the limit of 4294967295.
    if (seconds < 0 || seconds > qint64(0xFFFFFFFFu))
        return dt ? QStringLiteral("%1 is outside the range of DATE_AND_TIME, DT#1970-01-01-00:00:00 to "
                                   "DT#2106-02-07-06:28:15")
                        .arg(quoted(text))
                  : QStringLiteral("%1 is outside the range of DATE, D#1970-01-01 to D#2106-02-07").arg(quoted(text));
    *image = IecType::littleEndian(quint64(seconds), 4);
    return QString();
}

} // namespace

QString IecType::checkValue(const QString &input, int type, int stringBytes, QByteArray *image)
{
    // STRING is handed the untrimmed input instead, as leading and trailing spaces belong to its
    // value.
    const QString text = input.trimmed();
    switch (type) {
    case BOOL: {
        // The prefix goes first, so BOOL#1 and bool#true are accepted as well.
        const QString v = withoutPrefix(text, QStringLiteral("BOOL")).toUpper();
        if (v != QLatin1String("TRUE") && v != QLatin1String("FALSE") && v != QLatin1String("1") && v != QLatin1String("0"))
            return QStringLiteral("%1 is no BOOL value: TRUE, FALSE, 1 or 0").arg(quoted(text));
        *image = QByteArray(1, char(v == QLatin1String("TRUE") || v == QLatin1String("1") ? 1 : 0));
        return QString();
    }
    case SINT:
    case INT:
    case DINT:
    case LINT:
    case USINT:
    case UINT:
    case UDINT:
    case ULINT:
    case BYTE:
    case WORD:
    case DWORD:
    case LWORD:
        return checkInteger(text, type, image);
    case REAL:
    case LREAL:
        return checkReal(text, type, image);
    case STRING:
        return checkString(input, stringBytes, image);
    case TIME:
        return checkTime(text, image);
    case TOD:
        return checkTod(text, image);
    case DATE:
    case DT:
        return checkDate(text, type, image);
    default:
        return QStringLiteral("the variable's type takes no value written online");
    }
}

int IecType::declaredStringBytes(const QString &typeText)
{
    static const QRegularExpression re = literal("^\\s*STRING\\s*(?:[\\[(]\\s*([0-9]+)\\s*[\\])])?\\s*$");
    const QRegularExpressionMatch m = re.match(typeText);
    if (!m.hasMatch())
        return -1;
    if (m.captured(1).isEmpty())
        return 126;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    // STRING[200] is cut to 126, and a number too large for int counts as 126 too; STRING[0] gives
    // 0.
    return ok ? qMin(n, 126) : 126;
}
