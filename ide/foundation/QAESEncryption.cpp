/*
 * Encrypts and decrypts byte arrays block by block with AES. encryptData and decryptData check the
 * key and vector through fits, expand the key once with makeKeySchedule, then run cipher or
 * invCipher on each 16-byte block and chain the results as the mode asks. The round steps take no
 * block argument: they work in place on the array m_state points to, which cipher and invCipher
 * set before the first step and clear after the last, so one object can serve only one call at a
 * time. The substitution tables are computed once and shared by all objects.
 */
#include "QAESEncryption.h"

namespace {

// The S-box and its inverse, computed from the field inverse and the affine map of FIPS-197.
struct Tables
{
    quint8 sbox[256];
    quint8 rsbox[256];
    quint8 rcon[14];

    // Fills sbox first and rsbox from it, so the order of the loops matters. In the first step p
    // becomes 3 and q becomes 0xF6, its inverse; the affine map turns that into sbox[3] = 0x7B.
    Tables()
    {
        quint8 p = 1, q = 1;
        // Walk the multiplicative group with generator 3; q tracks the inverse of p.
        do {
            p = quint8(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));
            // These three shifts and the conditional 0x09 divide q by 3, while the line above
            // multiplies p by 3, so p times q stays 1 in the field.
            q ^= quint8(q << 1);
            q ^= quint8(q << 2);
            q ^= quint8(q << 4);
            if (q & 0x80)
                q ^= 0x09;
            const quint8 x = quint8(q ^ rotl(q, 1) ^ rotl(q, 2) ^ rotl(q, 3) ^ rotl(q, 4));
            sbox[p] = quint8(x ^ 0x63);
        } while (p != 1);
        // Zero has no inverse and the walk never reaches it, so its entry is set by hand. This
        // must come before the loop below, which reads all 256 entries.
        sbox[0] = 0x63;
        for (int i = 0; i < 256; ++i)
            rsbox[sbox[i]] = quint8(i);
        rcon[0] = 0x8d; // never used
        quint8 r = 1;
        // Each constant is double the one before in the field: 1, 2, 4 up to 0x80 at index 8, then
        // 0x1B and 0x36. AES-128 reaches index 10, the highest that makeKeySchedule uses.
        for (int i = 1; i < 14; ++i) {
            rcon[i] = r;
            r = xtime(r);
        }
    }

    static quint8 rotl(quint8 v, int s) { return quint8((v << s) | (v >> (8 - s))); }
    // Doubles x in the field. When the top bit is shifted out, 0x1B folds it back in: 0x80 becomes
    // 0x1B, while 0x40 simply becomes 0x80.
    static quint8 xtime(quint8 x) { return quint8((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }
};

const Tables &tables()
{
    // Built on the first call; the language guarantees a single initialization even when several
    // threads arrive together.
    static const Tables t;
    return t;
}

quint8 xtime(quint8 x) { return Tables::xtime(x); }

// Adds up the doublings of x that the set bits of y select. For x = 0x80 and y = 3, r takes 0x80,
// x doubles to 0x1B, and r ends as 0x9B.
quint8 multiply(quint8 x, quint8 y)
{
    quint8 r = 0;
    while (y) {
        if (y & 1)
            r ^= x;
        x = xtime(x);
        y >>= 1;
    }
    return r;
}

} // namespace

QAESEncryption::QAESEncryption(Aes level, Mode mode, Padding padding) : m_level(level), m_mode(mode), m_padding(padding)
{
    switch (level) {
    case AES_192:
        m_nk = 6;
        m_keyLen = 24;
        m_nr = 12;
        break;
    case AES_256:
        m_nk = 8;
        m_keyLen = 32;
        m_nr = 14;
        break;
    default:
        // An unknown level falls back to AES-128. m_level is corrected too, as makeKeySchedule
        // tests it for the extra AES-256 step.
        m_level = AES_128;
        m_nk = 4;
        m_keyLen = 16;
        m_nr = 10;
        break;
    }
}

QByteArray QAESEncryption::Crypt(
    Aes level, Mode mode, const QByteArray &rawText, const QByteArray &key, const QByteArray &iv, Padding padding)
{
    return QAESEncryption(level, mode, padding).encryptData(rawText, key, iv);
}

// The padding argument does not change the result, since decryptData leaves the padding on;
// stripPadding takes it off.
QByteArray QAESEncryption::Decrypt(
    Aes level, Mode mode, const QByteArray &rawText, const QByteArray &key, const QByteArray &iv, Padding padding)
{
    return QAESEncryption(level, mode, padding).decryptData(rawText, key, iv);
}

QByteArray QAESEncryption::ExpandKey(Aes level, Mode mode, const QByteArray &key)
{
    // The schedule depends on the level and the key alone; mode and padding are passed only
    // because the constructor wants them.
    return QAESEncryption(level, mode, ISO).makeKeySchedule(key);
}

QByteArray QAESEncryption::toHexText(const quint8 *data, int length)
{
    return QByteArray(reinterpret_cast<const char *>(data), length).toHex();
}

QByteArray QAESEncryption::makeKeySchedule(const QByteArray &key)
{
    const Tables &t = tables();
    // One round key of four words for each round and one more for the start: AES-128 gets 4 * 11 =
    // 44 words, or 176 bytes.
    const int words = m_nb * (m_nr + 1);
    QByteArray exp(4 * words, '\0');
    auto *w = reinterpret_cast<quint8 *>(exp.data());
    // The key itself forms the first m_nk words. Only whole words are copied, so the loop does not
    // read past the end of the key.
    for (int i = 0; i < m_nk && 4 * i + 3 < key.size(); ++i) {
        for (int j = 0; j < 4; ++j)
            w[4 * i + j] = quint8(key.at(4 * i + j));
    }
    for (int i = m_nk; i < words; ++i) {
        quint8 temp[4] = {w[4 * (i - 1)], w[4 * (i - 1) + 1], w[4 * (i - 1) + 2], w[4 * (i - 1) + 3]};
        if (i % m_nk == 0) {
            // Saved because the rotation overwrites temp[0] before temp[3] needs its old value.
            const quint8 first = temp[0];
            temp[0] = quint8(t.sbox[temp[1]] ^ t.rcon[i / m_nk]);
            temp[1] = t.sbox[temp[2]];
            temp[2] = t.sbox[temp[3]];
            temp[3] = t.sbox[first];
        } else if (m_level == AES_256 && i % m_nk == 4) {
            // The eight-word key gets one more substitution halfway through each group, without
            // rotation or round constant.
            for (quint8 &b : temp)
                b = t.sbox[b];
        }
        for (int j = 0; j < 4; ++j)
            w[4 * i + j] = quint8(w[4 * (i - m_nk) + j] ^ temp[j]);
    }
    return exp;
}

// XORs in the 16 schedule bytes that belong to the round, such as bytes 32 to 47 for round 2. XOR
// undoes itself, so both directions use this step.
void QAESEncryption::addRoundKey(int round, const QByteArray &expKey)
{
    auto *s = reinterpret_cast<quint8 *>(m_state->data());
    for (int i = 0; i < 16; ++i)
        s[i] ^= quint8(expKey.at(round * 16 + i));
}

void QAESEncryption::subBytes()
{
    auto *s = reinterpret_cast<quint8 *>(m_state->data());
    for (int i = 0; i < 16; ++i)
        s[i] = tables().sbox[s[i]];
}

void QAESEncryption::invSubBytes()
{
    auto *s = reinterpret_cast<quint8 *>(m_state->data());
    for (int i = 0; i < 16; ++i)
        s[i] = tables().rsbox[s[i]];
}

// Byte i is row i mod 4 of column i / 4.
void QAESEncryption::shiftRows()
{
    auto *s = reinterpret_cast<quint8 *>(m_state->data());
    // The bytes move within the same array, so they are read from a copy; otherwise some would be
    // overwritten before they are read.
    quint8 copy[16];
    std::copy(s, s + 16, copy);
    // Row r moves r columns to the left: byte 1 takes the old byte 5, and row 0 stays.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            s[4 * c + r] = copy[4 * ((c + r) % 4) + r];
}

void QAESEncryption::invShiftRows()
{
    auto *s = reinterpret_cast<quint8 *>(m_state->data());
    quint8 copy[16];
    std::copy(s, s + 16, copy);
    // The same index pairs as in shiftRows with source and target exchanged, so byte 5 takes back
    // byte 1.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            s[4 * ((c + r) % 4) + r] = copy[4 * c + r];
}

void QAESEncryption::mixColumns()
{
    auto *s = reinterpret_cast<quint8 *>(m_state->data());
    for (int c = 0; c < 4; ++c) {
        quint8 *col = s + 4 * c;
        const quint8 a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        // With the sum of the column at hand, each output needs just one doubling: a0 ^ all ^ 2(a0
        // ^ a1) equals 2*a0 ^ 3*a1 ^ a2 ^ a3. The column db 13 53 45 has the sum de, and its first
        // byte becomes 05 ^ 8b = 8e.
        const quint8 all = quint8(a0 ^ a1 ^ a2 ^ a3);
        col[0] = quint8(a0 ^ all ^ xtime(quint8(a0 ^ a1)));
        col[1] = quint8(a1 ^ all ^ xtime(quint8(a1 ^ a2)));
        col[2] = quint8(a2 ^ all ^ xtime(quint8(a2 ^ a3)));
        col[3] = quint8(a3 ^ all ^ xtime(quint8(a3 ^ a0)));
    }
}

void QAESEncryption::invMixColumns()
{
    auto *s = reinterpret_cast<quint8 *>(m_state->data());
    for (int c = 0; c < 4; ++c) {
        quint8 *col = s + 4 * c;
        const quint8 a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        // Each row holds the factors 0e, 0b, 0d, 09 turned one place further; together they form
        // the inverse of the matrix in mixColumns.
        col[0] = quint8(multiply(a0, 0x0e) ^ multiply(a1, 0x0b) ^ multiply(a2, 0x0d) ^ multiply(a3, 0x09));
        col[1] = quint8(multiply(a0, 0x09) ^ multiply(a1, 0x0e) ^ multiply(a2, 0x0b) ^ multiply(a3, 0x0d));
        col[2] = quint8(multiply(a0, 0x0d) ^ multiply(a1, 0x09) ^ multiply(a2, 0x0e) ^ multiply(a3, 0x0b));
        col[3] = quint8(multiply(a0, 0x0b) ^ multiply(a1, 0x0d) ^ multiply(a2, 0x09) ^ multiply(a3, 0x0e));
    }
}

// Expects a block of exactly 16 bytes. It works on its own copy, so in keeps its content.
QByteArray QAESEncryption::cipher(const QByteArray &expKey, const QByteArray &in)
{
    QByteArray block = in;
    m_state = &block;
    addRoundKey(0, expKey);
    for (int round = 1; round < m_nr; ++round) {
        subBytes();
        shiftRows();
        mixColumns();
        addRoundKey(round, expKey);
    }
    // The last round leaves out mixColumns, as the standard demands; invCipher relies on it.
    subBytes();
    shiftRows();
    addRoundKey(m_nr, expKey);
    m_state = nullptr;
    return block;
}

QByteArray QAESEncryption::invCipher(const QByteArray &expKey, const QByteArray &in)
{
    QByteArray block = in;
    m_state = &block;
    addRoundKey(m_nr, expKey);
    for (int round = m_nr - 1; round > 0; --round) {
        invShiftRows();
        invSubBytes();
        // The round key goes in before invMixColumns because the schedule is the one used for
        // encryption, with no transformed keys.
        addRoundKey(round, expKey);
        invMixColumns();
    }
    invShiftRows();
    invSubBytes();
    addRoundKey(0, expKey);
    m_state = nullptr;
    return block;
}

QByteArray QAESEncryption::byteXor(const QByteArray &a, const QByteArray &b)
{
    const int n = qMin(a.size(), b.size());
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i)
        out[i] = char(a.at(i) ^ b.at(i));
    return out;
}

bool QAESEncryption::fits(const QByteArray &key, const QByteArray &iv) const
{
    // The key length must match the level exactly. ECB chains nothing, so there the vector may
    // have any length.
    if (key.size() != m_keyLen)
        return false;
    return m_mode == ECB || iv.size() == m_blocklen;
}

QByteArray QAESEncryption::padded(const QByteArray &rawText) const
{
    // Bytes missing to a full block: 20 bytes give (16 - 4) % 16 = 12. The outer remainder turns
    // 16 into 0 for a text that already fills its blocks.
    const int r = (m_blocklen - rawText.size() % m_blocklen) % m_blocklen;
    switch (m_padding) {
    case ZERO:
        return rawText + QByteArray(r, '\0');
    case PKCS7: {
        // PKCS7 adds at least one byte, so the last byte is always a count: a text of 32 bytes
        // gets 16 more, each with the value 16.
        const int n = r == 0 ? m_blocklen : r;
        return rawText + QByteArray(n, char(n));
    }
    case ISO:
    default:
        if (r == 0)
            return rawText;
        // The marker is one of the r missing bytes: with 20 bytes of text, 0x80 is followed by 11
        // zeros.
        return rawText + char(0x80) + QByteArray(r - 1, '\0');
    }
}

// Empty text gives no block at all under ZERO and ISO, and one full block of padding under PKCS7.
QByteArray QAESEncryption::encryptData(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv)
{
    if (!fits(key, iv))
        return QByteArray();
    const QByteArray expKey = makeKeySchedule(key);
    const QByteArray text = padded(rawText);
    QByteArray out;
    out.reserve(text.size());
    // What the next block is mixed with: the previous ciphertext block in CBC and CFB, the
    // previous key stream block in OFB. It starts as the vector.
    QByteArray chain = iv;
    for (int i = 0; i < text.size(); i += m_blocklen) {
        const QByteArray block = text.mid(i, m_blocklen);
        switch (m_mode) {
        case ECB:
            out.append(cipher(expKey, block));
            break;
        case CBC:
            chain = cipher(expKey, byteXor(block, chain));
            out.append(chain);
            break;
        case CFB:
            chain = byteXor(block, cipher(expKey, chain));
            out.append(chain);
            break;
        case OFB:
            chain = cipher(expKey, chain);
            out.append(byteXor(block, chain));
            break;
        }
    }
    return out;
}

QByteArray QAESEncryption::decryptData(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv)
{
    if (!fits(key, iv) || rawText.size() % m_blocklen != 0)
        return QByteArray();
    const QByteArray expKey = makeKeySchedule(key);
    QByteArray out;
    out.reserve(rawText.size());
    QByteArray chain = iv;
    for (int i = 0; i < rawText.size(); i += m_blocklen) {
        const QByteArray block = rawText.mid(i, m_blocklen);
        switch (m_mode) {
        case ECB:
            out.append(invCipher(expKey, block));
            break;
        case CBC:
            out.append(byteXor(invCipher(expKey, block), chain));
            // The chain continues with the ciphertext read, not with the text recovered from it,
            // to mirror encryptData.
            chain = block;
            break;
        case CFB:
            // CFB and OFB only XOR with a key stream, so decryption runs cipher here as well and
            // never invCipher.
            out.append(byteXor(block, cipher(expKey, chain)));
            chain = block;
            break;
        case OFB:
            chain = cipher(expKey, chain);
            out.append(byteXor(block, chain));
            break;
        }
    }
    return out;
}

QByteArray QAESEncryption::stripPadding(const QByteArray &rawText)
{
    if (rawText.isEmpty())
        return rawText;
    switch (m_padding) {
    case ZERO: {
        int end = rawText.size();
        while (end > 0 && rawText.at(end - 1) == '\0')
            --end;
        return rawText.left(end);
    }
    case PKCS7: {
        const int n = quint8(rawText.at(rawText.size() - 1));
        // A count that cannot be a padding length leaves the data as it is; this check also keeps
        // the length passed to left from going negative.
        if (n >= 1 && n <= rawText.size() && n < 128)
            return rawText.left(rawText.size() - n);
        return rawText;
    }
    case ISO:
    default: {
        // Steps back over the zeros to the marker: for 41 80 00 00, last stops at 1 and left(1)
        // keeps 41. Without a marker the data comes back whole.
        int last = rawText.size() - 1;
        while (last >= 0 && rawText.at(last) == '\0')
            --last;
        if (last >= 0 && quint8(rawText.at(last)) == 0x80)
            return rawText.left(last);
        return rawText;
    }
    }
}
