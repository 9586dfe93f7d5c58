// Fuzz target of the ladder body reader: any bytes as the LDD element's content,
// loaded, translated, saved and loaded again.
#include <QDomDocument>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "foundation/fuzz/FuzzApplication.h"
#include "ladder/LdManager.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/XmlDocumentReader.h"

int ldBodyFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QDomDocument document;
    if (!XmlDocumentReader::parse(QStringLiteral("<pou><body><LDD>") + body + QStringLiteral("</LDD></body></pou>"),
                                  &document))
        return 0;
    const QDomElement ldd = document.documentElement().firstChildElement().firstChildElement();
    std::unique_ptr<LdManager> manager(LdManager::createFromXml(ldd, nullptr));
    // What it did not read, told as a project's open tells it.
    PartlyReadFile notes;
    manager->noteUnread(notes);
    manager->generateST();
    manager->saveBody();
    std::unique_ptr<LdManager> again(LdManager::createFromXml(ldd, nullptr));
    // What it wrote it reads whole.
    PartlyReadFile written;
    again->noteUnread(written);
    if (!written.isWhole()) {
        fprintf(stderr, "not read whole: %s\n", qPrintable(written.reason()));
        abort();
    }
    again->saveBody();
    return 0;
}
