// The one reading of integer attributes in the Modbus and port vocabulary.
#pragma once

#include <QDomElement>

// Decimal text; missing or not a number gives 0.
inline int decimalAttribute(const QDomElement &element, const QString &name)
{
    bool ok = false;
    const int value = element.attribute(name).toInt(&ok);
    return ok ? value : 0;
}
