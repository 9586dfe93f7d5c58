// AES block cipher (FIPS-197) with the ECB, CBC, CFB and OFB modes and the
// ZERO, PKCS7 and ISO paddings.
#pragma once

#include <QByteArray>
#include <QObject>

class QAESEncryption : public QObject
{
    Q_OBJECT
public:
    enum Aes { AES_128 = 0, AES_192 = 1, AES_256 = 2 };
    enum Mode { ECB = 0, CBC = 1, CFB = 2, OFB = 3 };
    enum Padding { ZERO = 0, PKCS7 = 1, ISO = 2 };

    QAESEncryption(Aes level, Mode mode, Padding padding = ISO);

    // Empty when the key or the vector does not fit.
    QByteArray encryptData(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv = QByteArray());
    // The padding stays; empty when the key, the vector or the length does not fit.
    QByteArray decryptData(const QByteArray &rawText, const QByteArray &key, const QByteArray &iv = QByteArray());
    QByteArray stripPadding(const QByteArray &rawText);
    QByteArray makeKeySchedule(const QByteArray &key);

    static QByteArray Crypt(Aes level, Mode mode, const QByteArray &rawText, const QByteArray &key,
        const QByteArray &iv = QByteArray(), Padding padding = ISO);
    static QByteArray Decrypt(Aes level, Mode mode, const QByteArray &rawText, const QByteArray &key,
        const QByteArray &iv = QByteArray(), Padding padding = ISO);
    static QByteArray ExpandKey(Aes level, Mode mode, const QByteArray &key);
    static QByteArray toHexText(const quint8 *data, int length);

private:
    QByteArray padded(const QByteArray &rawText) const;
    bool fits(const QByteArray &key, const QByteArray &iv) const;
    void addRoundKey(int round, const QByteArray &expKey);
    void subBytes();
    void invSubBytes();
    void shiftRows();
    void invShiftRows();
    void mixColumns();
    void invMixColumns();
    QByteArray cipher(const QByteArray &expKey, const QByteArray &in);
    QByteArray invCipher(const QByteArray &expKey, const QByteArray &in);
    static QByteArray byteXor(const QByteArray &a, const QByteArray &b);

    int m_nb = 4;
    int m_blocklen = 16;
    Aes m_level;
    Mode m_mode;
    int m_nk;
    int m_keyLen;
    int m_nr;
    Padding m_padding;
    QByteArray *m_state = nullptr;
};
