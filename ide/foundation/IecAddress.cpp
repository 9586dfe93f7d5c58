/*
 * Reads an address text from left to right into locals and fills the record only once the last
 * character has fitted. The constructor leans on this: after a text that does not parse, the
 * member defaults remain and isValid() is false.
 */
#include "IecAddress.h"

IecAddress::IecAddress(const QString &text) { parseIecAddress(*this, text); }

static ushort asciiUpper(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') ? ushort(u - 32) : u;
}

// A decimal number without leading zeros starting at pos; limit caps its value.
static bool readNumber(const QString &text, int &pos, quint32 limit, quint32 &value)
{
    const int start = pos;
    quint64 v = 0;
    while (pos < text.size() && text.at(pos) >= QLatin1Char('0') && text.at(pos) <= QLatin1Char('9')) {
        v = v * 10 + quint64(text.at(pos).unicode() - '0');
        // For limit 255, "300" runs 3, 30, 300 and is held at 256, which stays above the limit
        // whatever digits follow.
        if (v > limit)
            v = quint64(limit) + 1; // keep going over the digits, never overflow
        ++pos;
    }
    const int len = pos - start;
    if (len == 0 || (len > 1 && text.at(start) == QLatin1Char('0')) || v > limit)
        return false;
    value = quint32(v);
    return true;
}

void parseIecAddress(IecAddress &address, const QString &text)
{
    // The shortest form, %IX0.0, has six characters, so the fixed positions 1 and 2 exist below.
    if (text.size() < 6 || text.at(0) != QLatin1Char('%'))
        return;
    qint32 area = 0;
    switch (asciiUpper(text.at(1))) {
    case 'I':
        area = 1;
        break;
    case 'Q':
        area = 2;
        break;
    case 'M':
        area = 3;
        break;
    default:
        return;
    }
    qint32 width = -1;
    switch (asciiUpper(text.at(2))) {
    case 'X':
        width = 0;
        break;
    case 'B':
        width = 1;
        break;
    case 'W':
        width = 2;
        break;
    case 'D':
        width = 4;
        break;
    case 'L':
        width = 8;
        break;
    default:
        return;
    }
    int pos = 3;
    quint32 first = 0;
    quint32 second = 0;
    if (!readNumber(text, pos, 255, first))
        return;
    if (pos >= text.size() || text.at(pos) != QLatin1Char('.'))
        return;
    ++pos;
    // Text left over after the second number, as in %IX1.2x, is refused. The limits 255 and 65535
    // make the narrowing casts below lossless.
    if (!readNumber(text, pos, 65535, second) || pos != text.size())
        return;
    address.area = area;
    address.width = width;
    address.n = quint8(first);
    address.m = quint16(second);
}

void setBit(bool value, int index, unsigned char *bytes)
{
    // Index 10 gives byte 1 and mask 0x04. The index must not be negative.
    const unsigned char mask = static_cast<unsigned char>(1u << (index % 8));
    if (value)
        bytes[index / 8] |= mask;
    else
        bytes[index / 8] &= static_cast<unsigned char>(~mask);
}
