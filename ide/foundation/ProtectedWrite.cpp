#include "ProtectedWrite.h"

#include "EncryptedFile.h"
#include "QAESEncryption.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace {
const QByteArray signature("ENC1");

// Read piece by piece: a project file is megabytes, the comparison needs no copy of it.
bool holdsBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray buffer(65536, Qt::Uninitialized);
    qint64 offset = 0;
    while (offset < bytes.size()) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n <= 0 || n > bytes.size() - offset || memcmp(buffer.constData(), bytes.constData() + offset, size_t(n)) != 0)
            return false;
        offset += n;
    }
    return file.read(buffer.data(), 1) == 0;
}
} // namespace

QByteArray encryptProjectBytes(const QByteArray &content, const QString &password)
{
    if (content.startsWith(signature))
        return content; // never wrapped twice
    const QByteArray iv = randomIv16();
    if (iv.size() != 16)
        return QByteArray();
    QAESEncryption aes(QAESEncryption::AES_256, QAESEncryption::CBC, QAESEncryption::ISO);
    const QByteArray cipher = aes.encryptData(encryptedFilePlaintext(content), sha256OfString(password), iv);
    if (cipher.isEmpty())
        return QByteArray();
    return signature + iv + cipher;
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
    // A file that already holds these bytes is left as it is: no rewrite, no sync to disk.
    if (password.isEmpty() && holdsBytes(path, bytes))
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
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
    file.close();
    if (content.startsWith(signature))
        return true;
    return writeProtectedFile(path, content, password, error);
}
