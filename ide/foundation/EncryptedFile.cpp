/*
 * Turns a project file into its password-protected form and back. encryptFile() pads the content,
 * encrypts it under the SHA-256 of the password and replaces the file; the way back reads
 * signature, vector and cipher with readEncrypted() and strips the padding in decryptWithKey(). No
 * step of the decryption reports a wrong key here, so the check marker at the start of the
 * plaintext is what tells the right password from a wrong one. openProtectedProject() also takes
 * files that are not encrypted.
 */
#include "EncryptedFile.h"
#include "MessageText.h"

#include "FileWrite.h"
#include "QAESEncryption.h"
#include "SharedTables.h"
#include "UserPrompts.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator64>
#include <QTextStream>

namespace {

// Trailing zeros are passed over; a final 0x80 and what follows go.
QByteArray removePadding(const QByteArray &plain)
{
    int last = plain.size() - 1;
    while (last >= 0 && plain.at(last) == '\0')
        --last;
    // The bytes 61 62 80 00 00 stop the loop at index 2 and give 61 62. Without a 0x80 at that
    // place the bytes come back unchanged, zeros included.
    if (last >= 0 && quint8(plain.at(last)) == 0x80)
        return plain.left(last);
    return plain;
}

struct Parsed
{
    bool ok = false;
    QByteArray iv;
    QByteArray cipher;
};

Parsed readEncrypted(const QString &path, bool log)
{
    Parsed p;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (log)
            qWarning() << "Cannot open encrypted file:" << path;
        return p;
    }
    // The order of the reads is the layout of the file: 4 bytes of signature, 16 of vector, and
    // the rest is cipher.
    if (file.read(4) != encryptedFileSignature) {
        if (log)
            qWarning() << "Invalid encrypted file format!";
        return p;
    }
    p.iv = file.read(16);
    if (p.iv.size() != 16) {
        if (log)
            qWarning() << "IV read failed!";
        return p;
    }
    p.cipher = file.readAll();
    p.ok = true;
    return p;
}

QByteArray decryptWithKey(const Parsed &p, const QByteArray &key)
{
    QAESEncryption aes(QAESEncryption::AES_256, QAESEncryption::CBC, QAESEncryption::ISO);
    return removePadding(aes.decryptData(p.cipher, key, p.iv));
}

// Written beside the file and renamed, so a failed write leaves the old file.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (writeFileWhole(path, bytes, &error))
        return true;
    qWarning() << error;
    return false;
}

} // namespace

QByteArray sha256OfString(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

QByteArray randomIv16()
{
    QByteArray iv(16, '\0');
    // fillRange() counts 32-bit numbers, so 4 of them fill the 16 bytes.
    QRandomGenerator64::global()->fillRange(reinterpret_cast<quint32 *>(iv.data()), 4);
    return iv;
}

bool isEncryptedFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(4) == encryptedFileSignature;
}

QByteArray encryptedFilePlaintext(const QByteArray &content)
{
    // Always one padding block or part of one, so content ending in 0x80 00.. survives.
    QByteArray plain = decryptCheckMarker + content;
    plain.append(char(0x80));
    // 20 bytes become 21 with the 0x80, so rest is 11 and the total 32; 15 bytes become 16, and
    // the outer modulo turns a rest of 16 into 0.
    const int rest = (16 - plain.size() % 16) % 16;
    plain.append(QByteArray(rest, '\0'));
    return plain;
}

bool encryptFile(const QString &path, const QString &password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Cannot open input file:" << path;
        return false;
    }
    const QByteArray key = sha256OfString(password);
    const QByteArray content = file.readAll();
    file.close();

    if (content.startsWith(encryptedFileSignature)) {
        // Never wrapped twice: fine when it already opens with this password.
        Parsed p = readEncrypted(path, false);
        const bool ours = p.ok && decryptWithKey(p, key).startsWith(decryptCheckMarker);
        if (!ours)
            qWarning() << "Already encrypted with another password:" << path;
        return ours;
    }

    const QByteArray iv = randomIv16();
    if (iv.size() != 16) {
        qCritical() << "IV generation failed!";
        return false;
    }
    QAESEncryption aes(QAESEncryption::AES_256, QAESEncryption::CBC, QAESEncryption::ISO);
    const QByteArray cipher = aes.encryptData(encryptedFilePlaintext(content), key, iv);
    if (!writeWhole(path, encryptedFileSignature + iv + cipher)) {
        qWarning() << "Cannot open output file:" << path;
        return false;
    }
    return true;
}

// A wrong password can give garbage instead of an empty string, so the caller has to look for the
// marker before using the text.
QString decryptFileToBytes(const QString &path, const QString &password)
{
    const Parsed p = readEncrypted(path, false);
    if (!p.ok || p.cipher.isEmpty())
        return QString();
    const QByteArray plain = decryptWithKey(p, sha256OfString(password));
    // The text ends at the first zero byte of the plaintext.
    const int zero = plain.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? plain : plain.left(zero));
}

bool decryptFile(const QString &path, const QByteArray &key)
{
    const Parsed p = readEncrypted(path, true);
    if (!p.ok)
        return false;
    const QByteArray plain = decryptWithKey(p, key);
    // Checked before anything is written: with a wrong key the file stays as it was, still
    // encrypted.
    if (!plain.startsWith(decryptCheckMarker))
        return false;
    const QByteArray content = plain.mid(decryptCheckMarker.size());
    if (content.isEmpty())
        return false;
    return writeWhole(path, content);
}

// An empty password is filled with what the user types, so the caller has it afterwards; one that
// is given is tried once, without a prompt. Failures return a null string after a warning, while
// an empty plain file gives empty text without one.
QString openProtectedProject(const QString &path, QString &password, UserPrompts &prompts)
{
    auto warn = [&prompts](const QString &title, const QString &text) {
        prompts.warning(nullptr, title, shortenedMessage(text));
    };
    if (!isEncryptedFile(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // The user is told which file, as for the program part.
            warn(QStringLiteral("warning"),
                 QStringLiteral("Cannot read \"%1\": %2").arg(QFileInfo(path).fileName(), file.errorString()));
            return QString();
        }
        QTextStream in(&file);
        in.setCodec("UTF-8");
        return in.readAll();
    }
    QString text;
    if (!password.isEmpty()) {
        text = decryptFileToBytes(path, password);
    } else {
        bool accepted = false;
        password = prompts.text(nullptr, QObject::tr("Decode"), QObject::tr("Password:"), QLineEdit::Password,
                                QString(), &accepted);
        if (accepted && !password.isEmpty())
            text = decryptFileToBytes(path, password);
    }
    const QString marker = QString::fromLatin1(decryptCheckMarker);
    if (text.startsWith(marker))
        return text.mid(marker.size());
    warn(QStringLiteral("warning!"),
        QStringLiteral("The password for the encrypted project \"") + QFileInfo(path).fileName()
            + QStringLiteral("\" is not correct"));
    return QString();
}
