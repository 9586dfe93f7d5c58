/*
 * Computes CRC-16/XMODEM and a CRC-8 with polynomial 0x31 and start 0xFF, one byte at a time
 * through tables built at compile time. Both take the highest bit first and apply no final XOR.
 */
#include "Checksum.h"

#include <array>

namespace {

constexpr std::array<quint16, 256> makeCrc16Table()
{
    std::array<quint16, 256> table {};
    for (int i = 0; i < 256; ++i) {
        // The byte enters at the top: for 1, seven shifts turn 0x0100 into 0x8000, and the eighth
        // drops that bit and leaves 0x1021.
        quint16 r = quint16(i << 8);
        for (int k = 0; k < 8; ++k)
            r = quint16((r & 0x8000) ? (r << 1) ^ 0x1021 : (r << 1));
        table[size_t(i)] = r;
    }
    return table;
}

constexpr std::array<quint8, 256> makeCrc8Table()
{
    std::array<quint8, 256> table {};
    for (int i = 0; i < 256; ++i) {
        quint8 r = quint8(i);
        for (int k = 0; k < 8; ++k)
            r = quint8((r & 0x80) ? (r << 1) ^ 0x31 : (r << 1));
        table[size_t(i)] = r;
    }
    return table;
}

constexpr std::array<quint16, 256> crc16Table = makeCrc16Table();
constexpr std::array<quint8, 256> crc8Table = makeCrc8Table();
static_assert(crc16Table[1] == 0x1021, "CRC-16 table");
static_assert(crc8Table[1] == 0x31, "CRC-8 table");

} // namespace

// Passing one block's result as start for the next gives the checksum of both joined; length 0
// returns start.
quint16 crc16XmodemContinue(quint16 start, const void *data, quint32 length)
{
    const auto *p = static_cast<const quint8 *>(data);
    quint16 crc = start;
    for (quint32 i = 0; i < length; ++i)
        crc = quint16((crc << 8) ^ crc16Table[quint8((crc >> 8) ^ p[i])]);
    return crc;
}

quint16 crc16Xmodem(const void *data, quint32 length) { return crc16XmodemContinue(0, data, length); }

quint16 crc16OfByteArray(const QByteArray &bytes) { return crc16Xmodem(bytes.constData(), quint32(bytes.size())); }

quint8 crc8(const void *data, quint32 length)
{
    const auto *p = static_cast<const quint8 *>(data);
    quint8 crc = 0xFF;
    for (quint32 i = 0; i < length; ++i)
        crc = crc8Table[quint8(crc ^ p[i])];
    return crc;
}
