/*
 * Maps a pair of radio buttons to the texts "true" and "false" and back.
 */
#include "FrameOutputSet.h"

#include "ui_FrameOutputSet.h"

FrameOutputSet::FrameOutputSet(QWidget *parent) : QFrame(parent), ui(new Ui::FrameOutputSet)
{
    ui->setupUi(this);
}

FrameOutputSet::~FrameOutputSet() { delete ui; }

void FrameOutputSet::setValue(const QString &text)
{
    // Letter case is ignored; text other than "true" selects the false button.
    if (text.toUpper() == QLatin1String("TRUE"))
        ui->radioButton_true->setChecked(true);
    else
        ui->radioButton_false->setChecked(true);
}

QString FrameOutputSet::value() const
{
    return ui->radioButton_true->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
}

void FrameOutputSet::restoreDefault()
{
    // False comes first, so a missing default still ends in a defined state.
    ui->radioButton_false->setChecked(true);
    if (defaultValue().toUpper() == QLatin1String("TRUE"))
        ui->radioButton_true->setChecked(true);
}
