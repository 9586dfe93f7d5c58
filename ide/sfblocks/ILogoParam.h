// One parameter widget: shows and gives one value text.
#pragma once

#include <QString>

class ILogoParam
{
public:
    virtual ~ILogoParam() = default;
    virtual void setValue(const QString &text) = 0;
    virtual QString value() const = 0;
    QString setDefaultValue(const QString &text)
    {
        m_default = text;
        return m_default;
    }
    QString defaultValue() const { return m_default; }
    // the default text when there is one, else the widget's zero state
    virtual void restoreDefault() = 0;

private:
    QString m_default;
};
