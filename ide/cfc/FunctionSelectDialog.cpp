/*
 * Offers block names in a combo box and returns whatever its edit field holds, so the caller must
 * cope with an empty or unlisted name.
 */
#include "FunctionSelectDialog.h"

#include <QCompleter>

#include "ui_FunctionSelectDialog.h"

FunctionSelectDialog::FunctionSelectDialog(QWidget *parent) : QDialog(parent), ui(new Ui::FunctionSelectDialog)
{
    ui->setupUi(this);
}

FunctionSelectDialog::~FunctionSelectDialog() { delete ui; }

void FunctionSelectDialog::setBlockNames(const QStringList &names)
{
    ui->comboBox->addItems(names);
    auto *completer = new QCompleter(names, this);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    ui->comboBox->setCompleter(completer);
    // Filling an empty combo box selects its first name; clearing the text lets the user start
    // from an empty field.
    ui->comboBox->clearEditText();
}

QString FunctionSelectDialog::selectedName() const { return ui->comboBox->currentText(); }
