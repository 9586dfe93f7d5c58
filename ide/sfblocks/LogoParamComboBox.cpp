/*
 * Keeps the choice as decimal index text: an index outside the list leaves the present choice
 * alone, while text that is no number picks item 0.
 */
#include "LogoParamComboBox.h"

LogoParamComboBox::LogoParamComboBox(QWidget *parent) : QComboBox(parent) { }

void LogoParamComboBox::setValue(const QString &text)
{
    const int i = text.trimmed().toInt(); // no number counts as 0
    if (i >= 0 && i < count())
        setCurrentIndex(i);
}

QString LogoParamComboBox::value() const { return QString::number(currentIndex()); }

void LogoParamComboBox::restoreDefault()
{
    // An empty default means the first item, or index -1 when the list has no items.
    if (defaultValue().isEmpty())
        setCurrentIndex(count() > 0 ? 0 : -1);
    else
        setValue(defaultValue());
}
