// Fuzz target of the contact catalogue reader: any bytes as the catalogue file.
#include <QTemporaryDir>
#include <QFile>
#include <QMimeData>

#include <cstddef>
#include <cstdint>

#include "ladder/LdContactDefineManager.h"
#include "foundation/fuzz/FuzzApplication.h"

int ldCatalogueFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/LdContactsDefine.xml");
    // The reader takes a path, so the bytes go through a file in a temporary directory, which is
    // removed when dir goes out of scope.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    // Closed so that buffered bytes are written out before the reader opens the path.
    file.close();
    LdContactDefineManager catalogue(path);
    // The object from mimeData() belongs to the caller here, hence the delete.
    for (const QString &group : {QStringLiteral("Contact"), QStringLiteral("Coil"), QStringLiteral("Compare")})
        for (const QString &name : catalogue.namesInGroup(group))
            if (const LdContactDefine *define = catalogue.findDefine(name))
                delete define->mimeData();
    return 0;
}
