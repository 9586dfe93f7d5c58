// The modal choice of the expansion modules: the catalogue above, the chosen list
// below (at most 7 through Add), OK hands the chosen names back.
#pragma once

#include "foundation/DeviceCatalogue.h"

#include <QDialog>

class ExtendSelectTableModel;
namespace Ui {
class DialogAddExtendDevice;
}

class DialogAddExtendDevice : public QDialog
{
    Q_OBJECT
public:
    explicit DialogAddExtendDevice(const QList<DeviceCatalogueEntry> &catalogue, QWidget *parent = nullptr);
    ~DialogAddExtendDevice() override;

    void setSelectedModules(const QStringList &names);
    QStringList selectedModules() const;
    Ui::DialogAddExtendDevice *form() const { return ui; }

private slots:
    void on_pushButton_Add_clicked();
    void on_pushButton_Delete_clicked();
    void on_tableWidget_itemSelectionChanged();
    void on_tableView_selectExtensions_clicked(const QModelIndex &index);

private:
    void updateButtons();

    Ui::DialogAddExtendDevice *ui;
    ExtendSelectTableModel *m_chosen;
};
