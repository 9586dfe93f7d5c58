#include "LogoParamSpinBox.h"

#include <QRegularExpression>

#include <climits>

LogoParamSpinBox::LogoParamSpinBox(QWidget *parent) : QSpinBox(parent) { }

void LogoParamSpinBox::setValue(const QString &text)
{
    // no number counts as 0; numbers past the int range take its end before the box clamps
    const QString t = text.trimmed();
    bool ok = false;
    qlonglong v = t.toLongLong(&ok, 10);
    if (!ok) {
        // digits beyond the 64-bit range are still a number, at its end
        static const QRegularExpression digits(QStringLiteral("^-?\\d+$"));
        v = digits.match(t).hasMatch() ? (t.startsWith(QLatin1Char('-')) ? INT_MIN : INT_MAX) : 0;
    }
    QSpinBox::setValue(int(qBound<qlonglong>(INT_MIN, v, INT_MAX)));
}

QString LogoParamSpinBox::value() const { return QString::number(QSpinBox::value(), 10); }

void LogoParamSpinBox::restoreDefault() { setValue(defaultValue()); }
