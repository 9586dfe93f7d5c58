// A parameter frame: the table of its parameter widgets under their stored names.
#pragma once

#include <QMap>
#include <QString>

#include "ILogoParam.h"

class ILogoSettings
{
public:
    virtual ~ILogoSettings() = default;
    // every widget to its default, then the non-empty values of the names registered
    void setParamValues(const QMap<QString, QString> &values);
    // empty for a name the frame does not register
    QString paramValue(const QString &name) const;
    void restoreDefaults();
    QStringList paramNames() const { return m_params.keys(); }

protected:
    void registerParam(const QString &name, ILogoParam *widget) { m_params.insert(name, widget); }

private:
    QMap<QString, ILogoParam *> m_params; // not owned: the widgets are the frame's children
};
