#include "BodyManager.h"

#include <QSet>

#include "plc_pou.h"

QString BodyManager::makeUniqueName(const QString &base) const
{
    QSet<QString> used;
    if (m_pou) {
        for (const QString &n : m_pou->variableNames())
            used.insert(n.toUpper());
    }
    for (int n = 0;; ++n) {
        const QString candidate = base + QLatin1Char('_') + QString::number(n);
        if (!used.contains(candidate.toUpper()))
            return candidate;
    }
}

BodyManagerFactory::~BodyManagerFactory() = default;

BodyManager *BodyManagerFactory::createNew(int bodyType, const QDomElement &bodyElement, PlcPou *pou)
{
    return new PlainBodyManager(bodyType, bodyElement, pou);
}

BodyManager *BodyManagerFactory::createFromXml(int bodyType, const QDomElement &bodyElement, PlcPou *pou)
{
    return new PlainBodyManager(bodyType, bodyElement, pou);
}
