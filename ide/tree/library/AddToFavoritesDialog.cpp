/*
 * Offers the favourites folders in a combo box and stores the pick on acceptance, so folderName()
 * stays empty after a cancel.
 */
#include "AddToFavoritesDialog.h"

#include "ui_AddToFavoritesDialog.h"

AddToFavoritesDialog::AddToFavoritesDialog(const QStringList &folderNames, const QString &currentFolder,
                                           QWidget *parent)
    : QDialog(parent), ui(new Ui::AddToFavoritesDialog)
{
    ui->setupUi(this);
    ui->comboBox->addItems(folderNames);
    // indexOf gives -1 for an unknown folder, which qMax turns into the first entry.
    ui->comboBox->setCurrentIndex(qMax(0, folderNames.indexOf(currentFolder)));
}

AddToFavoritesDialog::~AddToFavoritesDialog() { delete ui; }

void AddToFavoritesDialog::accept()
{
    m_folderName = ui->comboBox->currentText();
    QDialog::accept();
}
