// Fuzz target of the encrypted-file reader. The first byte chooses the form:
// even, the rest is the file as stored ("ENC1", vector, cipher text); odd, the
// rest is a plaintext that is encrypted with the right key first, so the reader's
// checks after decryption (marker, content, zero byte) see any bytes too.
#include "foundation/EncryptedFile.h"
#include "foundation/QAESEncryption.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plc.xml"));
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QByteArray file;
    if (data[0] % 2 == 0) {
        file = rest;
    } else {
        const QByteArray iv(16, '\x5a');
        file = QByteArrayLiteral("ENC1") + iv
            + QAESEncryption::Crypt(QAESEncryption::AES_256, QAESEncryption::CBC, rest,
                                    sha256OfString(QStringLiteral("pw")), iv, QAESEncryption::ZERO);
    }
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(file);
    }
    isEncryptedFile(path);
    decryptFileToBytes(path, QStringLiteral("pw"));
    decryptFile(path, sha256OfString(QStringLiteral("pw")));
    return 0;
}
