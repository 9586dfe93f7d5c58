/*
 * Turns the choice between two radio buttons into "true" or "false" and back.
 */
#include "FramePrioritySet.h"

#include "ui_FramePrioritySet.h"

FramePrioritySet::FramePrioritySet(QWidget *parent) : QFrame(parent), ui(new Ui::FramePrioritySet)
{
    ui->setupUi(this);
}

FramePrioritySet::~FramePrioritySet() { delete ui; }

void FramePrioritySet::setValue(const QString &text)
{
    // "True" and "TRUE" count alike; other text, even "1", selects false.
    if (text.toUpper() == QLatin1String("TRUE"))
        ui->radioButton_true->setChecked(true);
    else
        ui->radioButton_false->setChecked(true);
}

QString FramePrioritySet::value() const
{
    return ui->radioButton_true->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
}

void FramePrioritySet::restoreDefault()
{
    // Selected first, so it stands unless the default text says true.
    ui->radioButton_false->setChecked(true);
    if (defaultValue().toUpper() == QLatin1String("TRUE"))
        ui->radioButton_true->setChecked(true);
}
