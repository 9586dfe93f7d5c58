// Fuzz target of the system-parameter readers: any bytes as the parameter
// definition file and as the project's saved "normalConfigParams" element,
// then every section's payload and the saved element written again.
#include <QDomDocument>

#include "config/ConfigParam.h"
#include "config/NormalConfigManager.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/fuzz/FuzzApplication.h"

int normalConfigParamsFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    auto manager = NormalConfigManager::fromText(bytes, {5, 11});
    if (!manager)
        return 0;
    QDomDocument saved;
    if (XmlDocumentReader::parse(bytes, &saved))
        manager->applySavedValues(saved.documentElement());
    for (ConfigSection *section : manager->sections()) {
        section->toByteArray();
        for (ConfigParam *p : section->params()) {
            p->configValueText();
            p->setValueText();
            p->minText();
            p->maxText();
        }
    }
    QDomDocument out;
    QDomElement element = out.createElement(QStringLiteral("normalConfigParams"));
    out.appendChild(element);
    manager->writeXml(element);
    return 0;
}
