// Fuzz target of the one reader of outside XML: any bytes as bytes and as
// decoded text; what the document reader takes, the checks take too.
#include <cstddef>
#include <cstdint>

#include "foundation/XmlDocumentReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QDomDocument document;
    QString error;
    if (XmlDocumentReader::parse(bytes, &document, &error)) {
        if (!XmlDocumentReader::check(bytes) || !XmlDocumentReader::checkTypeAndNesting(bytes))
            __builtin_trap();
        document.toByteArray(1);
    } else if (error.isEmpty()) {
        __builtin_trap();
    }
    XmlDocumentReader::parse(QString::fromUtf8(bytes), &document);
    return 0;
}
