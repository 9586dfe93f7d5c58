// Fuzz target of the ladder clipboard reader: any bytes as a copied payload,
// pasted into an empty body.
#include <QByteArray>
#include <QDomDocument>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/fuzz/FuzzApplication.h"
#include "ladder/LdManager.h"
#include "ladder/LdNetwork.h"

int ldClipboardFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    QDomDocument document;
    document.setContent(QStringLiteral("<pou><body><LDD/></body></pou>"));
    const QDomElement ldd = document.documentElement().firstChildElement().firstChildElement();
    std::unique_ptr<LdManager> manager(LdManager::createFromXml(ldd, nullptr));
    const QList<LdNetwork *> pasted =
        manager->readPastedNetworks(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    for (int i = 0; i < pasted.size(); ++i)
        manager->insertNetwork(i, pasted.at(i));
    manager->generateST();
    manager->saveBody();
    return 0;
}
