/*
 * Checks the AES class against published example vectors and then its own edge rules. The vector
 * tests go through the static calls and compare cipher text as hex before decrypting it again, so
 * an error that encryption and decryption share still shows. The later tests build objects with a
 * chosen padding, because padding, stripping and refusal depend on it. A refusal shows as an empty
 * result.
 */
#include "foundation/QAESEncryption.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *h) { return QByteArray::fromHex(QByteArray(h)); }

// Adjacent literals join into one string of 128 hex digits: 64 bytes, or four blocks, so chaining
// between blocks is tested as well.
const char *const kSp800Plain = "6bc1bee22e409f96e93d7e117393172a"
                                "ae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52ef"
                                "f69f2445df4f9b17ad2b417be66c3710";
const char *const kIv = "000102030405060708090a0b0c0d0e0f";

} // namespace

// One block per key size in ECB, which needs no vector. The exact match also shows that the
// default padding adds nothing to a full block.
TEST(Aes, Fips197Examples)
{
    struct Case
    {
        QAESEncryption::Aes level;
        const char *key;
        const char *cipher;
    };
    const Case cases[] = {
        {QAESEncryption::AES_128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {QAESEncryption::AES_192, "000102030405060708090a0b0c0d0e0f1011121314151617",
            "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {QAESEncryption::AES_256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
            "8ea2b7ca516745bfeafc49904b496089"},
    };
    const QByteArray plain = hex("00112233445566778899aabbccddeeff");
    for (const Case &c : cases) {
        const QByteArray out = QAESEncryption::Crypt(c.level, QAESEncryption::ECB, plain, hex(c.key));
        EXPECT_EQ(out.toHex(), QByteArray(c.cipher));
        EXPECT_EQ(QAESEncryption::Decrypt(c.level, QAESEncryption::ECB, out, hex(c.key)), plain);
    }
}

// The expanded key holds one 16-byte round key more than there are rounds: 16 * 11 = 176 bytes for
// 10 rounds, 16 * 15 = 240 for 14. The last word derives from the words before it, so a slip
// earlier in the schedule normally shows there. The size is asserted first, since the check of the
// last bytes means little on a wrong length.
TEST(Aes, KeySchedules)
{
    const QByteArray k128 = QAESEncryption::ExpandKey(
        QAESEncryption::AES_128, QAESEncryption::ECB, hex("2b7e151628aed2a6abf7158809cf4f3c"));
    ASSERT_EQ(k128.size(), 176);
    EXPECT_EQ(k128.right(4).toHex(), QByteArray("b6630ca6"));
    const QByteArray k256 = QAESEncryption::ExpandKey(QAESEncryption::AES_256, QAESEncryption::ECB,
        hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"));
    ASSERT_EQ(k256.size(), 240);
    EXPECT_EQ(k256.right(4).toHex(), QByteArray("706c631e"));
}

// The CFB and OFB answers share their first block, 3b3fd92e..., because both XOR the plaintext
// with the encrypted vector. They part from the second block on, where CFB feeds back cipher text
// and OFB the key stream.
TEST(Aes, Sp80038aVectors)
{
    struct Case
    {
        QAESEncryption::Aes level;
        QAESEncryption::Mode mode;
        const char *key;
        const char *cipher;
    };
    const Case cases[] = {
        {QAESEncryption::AES_128, QAESEncryption::ECB, "2b7e151628aed2a6abf7158809cf4f3c",
            "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
            "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
        {QAESEncryption::AES_128, QAESEncryption::CBC, "2b7e151628aed2a6abf7158809cf4f3c",
            "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
            "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {QAESEncryption::AES_256, QAESEncryption::CBC,
            "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
            "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
            "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
        {QAESEncryption::AES_128, QAESEncryption::CFB, "2b7e151628aed2a6abf7158809cf4f3c",
            "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
            "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
        {QAESEncryption::AES_128, QAESEncryption::OFB, "2b7e151628aed2a6abf7158809cf4f3c",
            "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"
            "9740051e9c5fecf64344f7a82260edcc304c6528f659c77866a510d9c1d6ae5e"},
    };
    const QByteArray plain = hex(kSp800Plain);
    for (const Case &c : cases) {
        const QByteArray out = QAESEncryption::Crypt(c.level, c.mode, plain, hex(c.key), hex(kIv));
        // The mode is printed on failure, since the cases share this one line.
        EXPECT_EQ(out.toHex(), QByteArray(c.cipher)) << c.mode;
        EXPECT_EQ(QAESEncryption::Decrypt(c.level, c.mode, out, hex(c.key), hex(kIv)), plain) << c.mode;
    }
}

// ISO and ZERO add nothing to whole blocks or empty input, while PKCS7 always adds at least one
// byte.
TEST(Aes, PaddingLengths)
{
    const QByteArray key(32, 'k');
    const QByteArray iv(16, 'v');
    QAESEncryption iso(QAESEncryption::AES_256, QAESEncryption::CBC, QAESEncryption::ISO);
    EXPECT_EQ(iso.encryptData(QByteArray(16, 'a'), key, iv).size(), 16);
    const QByteArray c17 = iso.encryptData(QByteArray(17, 'a'), key, iv);
    // 17 bytes need a second block: 17 + 15 of padding = 32.
    ASSERT_EQ(c17.size(), 32);
    const QByteArray p17 = iso.decryptData(c17, key, iv);
    // decryptData leaves the padding on: the second block is the last 'a', the marker 0x80 and 14
    // zeros. Removing them is the separate step stripPadding.
    EXPECT_EQ(p17.mid(16), QByteArray("a\x80", 2) + QByteArray(14, '\0'));
    EXPECT_EQ(iso.stripPadding(p17), QByteArray(17, 'a'));
    EXPECT_TRUE(iso.encryptData(QByteArray(), key, iv).isEmpty());

    QAESEncryption pkcs(QAESEncryption::AES_256, QAESEncryption::ECB, QAESEncryption::PKCS7);
    const QByteArray p16 = pkcs.decryptData(pkcs.encryptData(QByteArray(16, 'a'), key), key);
    // A full block gains a whole block of padding, 16 bytes of value 16, so the last byte can
    // always be read as a count; empty input likewise becomes 16 bytes.
    EXPECT_EQ(p16.mid(16), QByteArray(16, char(16)));
    EXPECT_EQ(pkcs.encryptData(QByteArray(), key).size(), 16);
    EXPECT_EQ(pkcs.stripPadding(p16), QByteArray(16, 'a'));

    QAESEncryption zero(QAESEncryption::AES_256, QAESEncryption::ECB, QAESEncryption::ZERO);
    EXPECT_TRUE(zero.encryptData(QByteArray(), key).isEmpty());
    // The length is given because the constructor would otherwise stop at the first zero byte.
    EXPECT_EQ(zero.stripPadding(QByteArray("ab\0\0", 4)), QByteArray("ab"));
}

// CBC refuses a key one byte short, a short or absent vector, and cipher text that is no multiple
// of 16.
TEST(Aes, RefusesBadKeysVectorsAndLengths)
{
    const QByteArray iv(16, 'v');
    QAESEncryption cbc(QAESEncryption::AES_256, QAESEncryption::CBC);
    EXPECT_TRUE(cbc.encryptData("x", QByteArray(31, 'k'), iv).isEmpty());
    EXPECT_TRUE(cbc.encryptData("x", QByteArray(32, 'k'), QByteArray(15, 'v')).isEmpty());
    EXPECT_TRUE(cbc.encryptData("x", QByteArray(32, 'k'), QByteArray()).isEmpty());
    EXPECT_TRUE(cbc.decryptData(QByteArray(33, 'c'), QByteArray(32, 'k'), iv).isEmpty());
    QAESEncryption ecb(QAESEncryption::AES_256, QAESEncryption::ECB);
    // ECB uses no vector, so one of the wrong length is no reason to refuse; the single byte is
    // padded to a block.
    EXPECT_EQ(ecb.encryptData("x", QByteArray(32, 'k'), QByteArray(3, 'v')).size(), 16);
}

// Stripping removes only padding that is well formed and otherwise returns the data unchanged.
TEST(Aes, IsoStripping)
{
    QAESEncryption iso(QAESEncryption::AES_128, QAESEncryption::ECB, QAESEncryption::ISO);
    EXPECT_EQ(iso.stripPadding(hex("41800000")), hex("41"));
    EXPECT_EQ(iso.stripPadding(hex("4142")), hex("4142"));
    // Zeros with no 0x80 before them are data, not padding.
    EXPECT_EQ(iso.stripPadding(hex("0000")), hex("0000"));
    EXPECT_TRUE(iso.stripPadding(QByteArray()).isEmpty());
    QAESEncryption pkcs(QAESEncryption::AES_128, QAESEncryption::ECB, QAESEncryption::PKCS7);
    // The last byte claims 5 bytes of padding where only 2 exist, so nothing is cut.
    EXPECT_EQ(pkcs.stripPadding(hex("4105")), hex("4105"));
    // A count of 1 removes one byte, although the byte before it is also 01.
    EXPECT_EQ(pkcs.stripPadding(hex("410101")), hex("4101"));
}

// Each byte gives two lower-case digits, so 0x00 must keep both of its zeros.
TEST(Aes, HexText)
{
    const quint8 bytes[] = {0x00, 0xAB, 0x1F};
    EXPECT_EQ(QAESEncryption::toHexText(bytes, 3), QByteArray("00ab1f"));
}
