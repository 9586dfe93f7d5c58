// Little-endian fields of the binary records, written in place.
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Stores values lowest byte first and reads them back, the 32-bit functions as two 16-bit halves:
// 0x12345678 becomes 78 56 34 12.
inline void putLe16(QByteArray &bytes, int offset, quint32 value)
{
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char((value >> 8) & 0xFF);
}

inline void putLe32(QByteArray &bytes, int offset, quint32 value)
{
    putLe16(bytes, offset, value & 0xFFFF);
    putLe16(bytes, offset + 2, value >> 16);
}

inline quint32 le16At(const QByteArray &bytes, int offset)
{
    // Without the quint8 casts a signed char such as 0x80 would sign-extend.
    return quint8(bytes[offset]) | (quint32(quint8(bytes[offset + 1])) << 8);
}

inline quint32 le32At(const QByteArray &bytes, int offset)
{
    return le16At(bytes, offset) | (le16At(bytes, offset + 2) << 16);
}
