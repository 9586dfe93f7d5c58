/*
 * Passes stored parameter texts to the registered widgets and reads them back by name.
 */
#include "ILogoSettings.h"

#include <QStringList>

void ILogoSettings::setParamValues(const QMap<QString, QString> &values)
{
    // Resetting first keeps values of an earlier block from showing through where the map has
    // none.
    restoreDefaults();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        ILogoParam *p = m_params.value(it.key());
        if (p && !it.value().isEmpty())
            p->setValue(it.value());
    }
}

QString ILogoSettings::paramValue(const QString &name) const
{
    ILogoParam *p = m_params.value(name);
    return p ? p->value() : QString();
}

void ILogoSettings::restoreDefaults()
{
    for (ILogoParam *p : qAsConst(m_params))
        p->restoreDefault();
}
