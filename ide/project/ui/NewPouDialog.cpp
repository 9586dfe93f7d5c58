/*
 * Takes the name and language from the form when OK is pressed; until then, and after a cancel,
 * the getters keep their earlier values.
 */
#include "NewPouDialog.h"

#include "ui_NewPouDialog.h"

#include <QButtonGroup>

NewPouDialog::NewPouDialog(QWidget *parent) : QDialog(parent), ui(new Ui::NewPouDialog), m_group(new QButtonGroup(this))
{
    ui->setupUi(this);
    // Exclusive, so checking one language in setEntries() unchecks the other.
    m_group->setExclusive(true);
    m_group->addButton(ui->cfcRadioButton);
    m_group->addButton(ui->ldRadioButton);
}

NewPouDialog::~NewPouDialog() { delete ui; }

void NewPouDialog::setEntries(const QString &name, bool ld)
{
    ui->lineEdit->setText(name);
    (ld ? ui->ldRadioButton : ui->cfcRadioButton)->setChecked(true);
}

void NewPouDialog::accept()
{
    m_pouName = ui->lineEdit->text();
    m_language = ui->ldRadioButton->isChecked() ? 2 : 1;
    QDialog::accept();
}
