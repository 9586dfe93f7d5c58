/*
 * Keeps a check box as "true" or "false", reading letter case loosely.
 */
#include "LogoParamCheckBox.h"

LogoParamCheckBox::LogoParamCheckBox(QWidget *parent) : QCheckBox(parent) { }

void LogoParamCheckBox::setValue(const QString &text)
{
    setChecked(text.toLower() == QLatin1String("true"));
}

QString LogoParamCheckBox::value() const
{
    return isChecked() ? QStringLiteral("true") : QStringLiteral("false");
}

// An empty default unchecks the box.
void LogoParamCheckBox::restoreDefault() { setValue(defaultValue()); }
