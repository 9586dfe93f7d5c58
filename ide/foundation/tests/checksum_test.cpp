/*
 * Holds the 16-bit and 8-bit checksums to known values and checks that a 16-bit sum can be carried
 * on over a second range with the result of one pass.
 */
#include "foundation/Checksum.h"

#include <gtest/gtest.h>

TEST(Checksum, CheckValues)
{
    const QByteArray check("123456789");
    EXPECT_EQ(crc16Xmodem(check.constData(), 9), 0x31C3);
    EXPECT_EQ(crc8(check.constData(), 9), 0xF7);
    EXPECT_EQ(crc16OfByteArray(check), 0x31C3);
    EXPECT_EQ(crc16XmodemContinue(crc16Xmodem("1234", 4), "56789", 5), 0x31C3);
}

TEST(Checksum, EmptyRanges)
{
    EXPECT_EQ(crc16Xmodem("", 0), 0);
    // With nothing to add, the running value comes back as it was.
    EXPECT_EQ(crc16XmodemContinue(0xBEEF, "", 0), 0xBEEF);
    EXPECT_EQ(crc8("", 0), 0xFF);
    EXPECT_EQ(crc16OfByteArray(QByteArray()), 0);
}

TEST(Checksum, ContinueSplitsAnywhere)
{
    QByteArray data;
    // From i = 37 the product passes 255 (259 becomes 3), so the bytes wrap.
    for (int i = 0; i < 300; ++i)
        data.append(char(i * 7));
    const quint16 whole = crc16OfByteArray(data);
    for (int cut : {0, 1, 17, 150, 299, 300}) {
        const quint16 first = crc16Xmodem(data.constData(), quint32(cut));
        EXPECT_EQ(crc16XmodemContinue(first, data.constData() + cut, quint32(data.size() - cut)), whole) << cut;
    }
}
