/*
 * Fills a generated form with a POU's name and description and hands the edited text back on
 * request; storing it is left to the caller.
 */
#include "EditPouDescriptionDialog.h"

#include "ui_EditPouDescriptionDialog.h"

EditPouDescriptionDialog::EditPouDescriptionDialog(const QString &pouName, const QString &description,
                                                   QWidget *parent)
    : QDialog(parent), ui(new Ui::EditPouDescriptionDialog)
{
    ui->setupUi(this);
    ui->label_pouName->setText(pouName);
    // Set as plain text, so angle brackets stay characters.
    ui->textEdit->setPlainText(description);
}

EditPouDescriptionDialog::~EditPouDescriptionDialog() { delete ui; }

QString EditPouDescriptionDialog::description() const { return ui->textEdit->toPlainText(); }
