// Fuzz target of the display readers: any bytes as "display.xml" (loaded,
// written, read again and turned into the display image) and as the content
// of the item and page clipboards.
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "hmi/DisplayGraphicsObject.h"
#include "hmi/DisplayGraphicsScene.h"
#include "hmi/DisplayManager.h"
#include "foundation/Utils.h"
#include "foundation/fuzz/FuzzApplication.h"
#include "foundation/fuzz/QuietPrompts.h"
#include "foundation/XmlDocumentReader.h"

int displayFileFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/display.xml");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(bytes);
    }
    std::unique_ptr<DisplayManager> display(DisplayManager::load(path, QStringLiteral("pw"), quietPrompts(), nullptr, nullptr, nullptr));
    const QByteArray saved = display->toXmlBytes();
    display->buildDisplayImage();
    clearCompileWarnings();
    QFile::remove(path);
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(saved);
    }
    std::unique_ptr<DisplayManager> again(DisplayManager::load(path, QString(), quietPrompts(), nullptr, nullptr, nullptr));
    again->toXmlBytes();
    // What it wrote it reads whole.
    if (!again->partlyRead().isWhole())
        abort();
    QFile::remove(path);
    // The first read kept the file beside it.
    for (const QString &kept : QDir(dir.path()).entryList(QDir::Files))
        QFile::remove(dir.filePath(kept));

    // The same bytes as a clipboard: every child a pasted item.
    QDomDocument document;
    if (XmlDocumentReader::parse(bytes, &document)) {
        for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            std::unique_ptr<DisplayGraphicsObject> item(DisplayGraphicsScene::createItemFromXml(e));
            if (item)
                item->propertySnapshot();
            std::unique_ptr<DisplayGraphicsScene> page(DisplayGraphicsScene::fromXml(e));
            page->pageToBytes();
        }
    }
    clearCompileWarnings();
    return 0;
}
