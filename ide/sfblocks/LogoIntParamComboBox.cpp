/*
 * Stores a choice as its item text.
 */
#include "LogoIntParamComboBox.h"

LogoIntParamComboBox::LogoIntParamComboBox(QWidget *parent) : QComboBox(parent) { }

void LogoIntParamComboBox::setValue(const QString &text)
{
    // Unknown text gives -1 and leaves the current choice alone.
    const int i = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        setCurrentIndex(i);
}

QString LogoIntParamComboBox::value() const { return currentText(); }

void LogoIntParamComboBox::restoreDefault()
{
    // Without a default the first item is taken, or none in an empty box.
    if (defaultValue().isEmpty())
        setCurrentIndex(count() > 0 ? 0 : -1);
    else
        setValue(defaultValue());
}
