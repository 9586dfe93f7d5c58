// Fuzz target of the CFC body reader: any bytes as the FBD element's content,
// loaded, saved and loaded again.
#include <QDomDocument>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "cfc/CFCManager.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/fuzz/FuzzApplication.h"

int cfcBodyFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QDomDocument document;
    if (!XmlDocumentReader::parse(QStringLiteral("<project xmlns:xhtml=\"http://www.w3.org/1999/xhtml\"><FBD>") + body
                                      + QStringLiteral("</FBD></project>"),
                                  &document))
        return 0;
    QDomElement fbd = document.documentElement().firstChildElement(QStringLiteral("FBD"));
    CFCManager *manager = CFCManager::createFromXml(fbd, nullptr);
    // What it did not read, told as a project's open tells it.
    PartlyReadFile notes;
    manager->noteUnread(notes);
    manager->saveBody();
    delete manager;
    CFCManager *again = CFCManager::createFromXml(fbd, nullptr);
    // What it wrote it reads whole.
    PartlyReadFile written;
    again->noteUnread(written);
    if (!written.isWhole()) {
        fprintf(stderr, "not read whole: %s\n", qPrintable(written.reason()));
        abort();
    }
    again->saveBody();
    delete again;
    return 0;
}
