/*
 * Closes with accept only when the check passes the typed name; otherwise the dialog stays open
 * with the text as typed.
 */
#include "RenameInstanceDialog.h"

#include "ui_RenameInstanceDialog.h"

RenameInstanceDialog::RenameInstanceDialog(std::function<bool(const QString &)> check, const QString &initialText,
                                           QWidget *parent)
    : QDialog(parent), ui(new Ui::RenameInstanceDialog), m_check(std::move(check))
{
    ui->setupUi(this);
    ui->lineEdit_new_instanceName->setText(initialText);
}

RenameInstanceDialog::~RenameInstanceDialog() { delete ui; }

QString RenameInstanceDialog::newInstanceName() const { return ui->lineEdit_new_instanceName->text(); }

void RenameInstanceDialog::accept()
{
    // Without a check any name is accepted; calling an empty std::function would throw.
    if (!m_check || m_check(newInstanceName()))
        QDialog::accept();
}
