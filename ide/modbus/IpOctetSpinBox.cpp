/*
 * A spin box for 0 to 255 that keeps Qt's own verdict on the typed text and adds a tooltip and a
 * signal when a number is out of range.
 */
#include "IpOctetSpinBox.h"

#include <QToolTip>

IpOctetSpinBox::IpOctetSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setRange(0, 255);
}

QValidator::State IpOctetSpinBox::validate(QString &input, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    bool number = false;
    const qlonglong value = input.trimmed().toLongLong(&number);
    // Typing 256 gets here; letters are Invalid too but fail the number test and stay quiet.
    if (state == QValidator::Invalid && number && (value > maximum() || value < minimum())) {
        auto *self = const_cast<IpOctetSpinBox *>(this);
        QToolTip::showText(mapToGlobal(QPoint(0, height())), refusalText(input.trimmed(), minimum(), maximum()), self);
        emit self->valueRefused(input);
    }
    return state;
}

QString IpOctetSpinBox::refusalText(const QString &input, int minimum, int maximum)
{
    return tr("%1 is not a byte of an IP address: it takes %2 to %3.").arg(input).arg(minimum).arg(maximum);
}
