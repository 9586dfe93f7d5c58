/*
 * Supplies free variable names for bodies and the default factory, which makes a PlainBodyManager
 * for new and loaded bodies alike.
 */
#include "BodyManager.h"

#include "variables/LocalVarTableManager.h"

#include "plc_pou.h"

QString BodyManager::makeUniqueName(const QString &base) const
{
    const QString stem = base + QLatin1Char('_');
    if (!m_pou || !m_pou->variableTableManager())
        return stem + QLatin1Char('0');
    // Tries base_0 first and then counts from 1, so with Motor_0 taken the result is Motor_1.
    return m_pou->variableTableManager()->nameIndex().freeName(stem + QLatin1Char('0'), stem, 1);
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
