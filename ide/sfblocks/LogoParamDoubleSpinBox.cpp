/*
 * Reads C-locale text into the box and writes it back with two decimals; "abc" fails to parse and
 * "inf" parses but is not finite, so both become 0.
 */
#include "LogoParamDoubleSpinBox.h"

#include <cmath>

LogoParamDoubleSpinBox::LogoParamDoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent) { }

void LogoParamDoubleSpinBox::setValue(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    QDoubleSpinBox::setValue(ok && std::isfinite(v) ? v : 0.0);
}

QString LogoParamDoubleSpinBox::value() const { return QString::number(QDoubleSpinBox::value(), 'f', 2); }

void LogoParamDoubleSpinBox::restoreDefault() { setValue(defaultValue()); }
