// Asks in which favourites folder a library block is put.
#pragma once

#include <QDialog>
#include <QStringList>

namespace Ui {
class AddToFavoritesDialog;
}

class AddToFavoritesDialog : public QDialog
{
    Q_OBJECT
public:
    AddToFavoritesDialog(const QStringList &folderNames, const QString &currentFolder, QWidget *parent = nullptr);
    ~AddToFavoritesDialog() override;

    // The folder chosen when the dialog was accepted.
    QString folderName() const { return m_folderName; }

public slots:
    void accept() override;

private:
    Ui::AddToFavoritesDialog *ui;
    QString m_folderName;
};
