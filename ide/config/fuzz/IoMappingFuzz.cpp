// Fuzz target of the IO mapping readers: any bytes as a stored "localIoMapping" or
// module element (project file, import file) and as a catalogue "LocalIO"
// element, each then merged, refreshed, addressed, written and built into a node.
#include <QDomDocument>

#include "config/IoMapping.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/fuzz/FuzzApplication.h"

int ioMappingFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    QDomDocument document;
    if (!XmlDocumentReader::parse(QByteArray(reinterpret_cast<const char *>(data), int(size)), &document))
        return 0;
    const QDomElement root = document.documentElement();
    IoMapping local;
    local.readCatalogue(root);
    local.applySavedValues(root);
    local.refreshFromCatalogue(root);
    ExtendIoMapping module;
    module.readXml(root);
    quint32 di = 0, dout = 0, ai = 0, ao = 0;
    local.assignAddresses(di, dout, ai, ao);
    module.assignAddresses(di, dout, ai, ao);
    QDomDocument out;
    QDomElement saved = out.createElement(QStringLiteral("ExtendDeviceIoMapping"));
    out.appendChild(saved);
    module.writeXml(saved);
    local.writeXml(saved);
    local.localNodeData(module.name());
    module.moduleNodeData(1);
    return 0;
}
