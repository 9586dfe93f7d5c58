/*
 * Encrypts content in memory when a password is given and hands the bytes to a FileWriteBatch,
 * which writes them. An encrypted file is the 4-byte signature, the 16-byte IV and the cipher
 * text, in that order. Empty bytes from the encryption mean failure, and the writing functions
 * then stop before the content reaches the disk; with an empty password the content is written as
 * it stands.
 */
#include "ProtectedWrite.h"

#include "EncryptedFile.h"
#include "QAESEncryption.h"

#include "FileWriteBatch.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QByteArray signature("ENC1");
} // namespace

QByteArray encryptProjectBytes(const QByteArray &content, const QString &password)
{
    if (content.startsWith(signature))
        return content; // never wrapped twice
    const QByteArray iv = randomIv16();
    // A success is at least 20 bytes long, so even empty content cannot look like this failure.
    if (iv.size() != 16)
        return QByteArray();
    QAESEncryption aes(QAESEncryption::AES_256, QAESEncryption::CBC, QAESEncryption::ISO);
    const QByteArray cipher = aes.encryptData(encryptedFilePlaintext(content), sha256OfString(password), iv);
    if (cipher.isEmpty())
        return QByteArray();
    // The IV goes along in clear because decrypting CBC needs the same one.
    return signature + iv + cipher;
}

bool addProtectedFile(FileWriteBatch &batch, const QString &path, const QByteArray &content, const QString &password)
{
    if (password.isEmpty())
        return batch.add(path, content);
    const QByteArray bytes = encryptProjectBytes(content, password);
    if (bytes.isEmpty()) {
        // The batch fails as a whole: nothing of it is written.
        batch.abandon(QStringLiteral("Cannot encrypt %1").arg(path));
        return false;
    }
    return batch.add(path, bytes);
}

bool writeProtectedFile(const QString &path, const QByteArray &content, const QString &password, QString *error)
{
    QByteArray bytes = content;
    if (!password.isEmpty()) {
        bytes = encryptProjectBytes(content, password);
        if (bytes.isEmpty()) {
            if (error)
                *error = QStringLiteral("Cannot encrypt %1").arg(path);
            return false;
        }
    }
    // One file alone: replaced in one step, left as it is when it holds these bytes already.
    FileWriteBatch batch(QFileInfo(path).absolutePath());
    if (batch.add(path, bytes) && batch.commit())
        return true;
    if (error)
        *error = batch.errorString();
    return false;
}

bool encryptFileInPlace(const QString &path, const QString &password, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1").arg(path);
        return false;
    }
    const QByteArray content = file.readAll();
    // Closed first, so that this handle is not open when the file is replaced.
    file.close();
    if (content.startsWith(signature))
        return true;
    return writeProtectedFile(path, content, password, error);
}
