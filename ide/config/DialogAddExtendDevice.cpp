/*
 * Lets the user put together the list of expansion modules from a catalogue table. Add appends the
 * selected catalogue row to m_chosen and Delete takes the selected row out; both end in
 * updateButtons, which sets the buttons from the selections and the row count. The caller presets
 * the list with setSelectedModules and reads selectedModules once the dialog is accepted.
 */
#include "DialogAddExtendDevice.h"

#include "foundation/ExtendDevicesTableWidget.h"
#include "ExtendSelectTableModel.h"
#include "ui_DialogAddExtendDevice.h"

DialogAddExtendDevice::DialogAddExtendDevice(const QList<DeviceCatalogueEntry> &catalogue, QWidget *parent)
    : QDialog(parent), ui(new Ui::DialogAddExtendDevice), m_chosen(new ExtendSelectTableModel(this))
{
    ui->setupUi(this);
    ui->tableWidget->setDevices(catalogue);
    ui->tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableWidget->setStyleSheet(QStringLiteral("QTableView::item:selected {background-color: yellow;color: black;}"));
    // The view has a selection model only once it has a model, and updateButtons dereferences it.
    ui->tableView_selectExtensions->setModel(m_chosen);
    ui->tableView_selectExtensions->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView_selectExtensions->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->pushButton_Add->setEnabled(false);
    ui->pushButton_Delete->setEnabled(false);
}

DialogAddExtendDevice::~DialogAddExtendDevice() { delete ui; }

void DialogAddExtendDevice::setSelectedModules(const QStringList &names)
{
    // Preset names are not held to the limit of Add: with 8 of them, Add stays disabled until two
    // rows are deleted.
    for (const QString &name : names)
        m_chosen->appendEntry(ui->tableWidget->entryByName(name));
    updateButtons();
}

QStringList DialogAddExtendDevice::selectedModules() const
{
    QStringList names;
    // Entries without a name stay visible in the list but are left out of the result.
    for (const DeviceCatalogueEntry &e : m_chosen->entries())
        if (!e.name.isEmpty())
            names << e.name;
    return names;
}

void DialogAddExtendDevice::updateButtons()
{
    const bool catalogueRow = !ui->tableWidget->selectionModel()->selectedRows().isEmpty();
    // The count is tested before the append: with 6 rows one more makes 7, and with 7 rows the
    // button goes off.
    ui->pushButton_Add->setEnabled(catalogueRow && m_chosen->rowCount() <= 6);
    const bool chosenRow = !ui->tableView_selectExtensions->selectionModel()->selectedRows().isEmpty();
    ui->pushButton_Delete->setEnabled(chosenRow && m_chosen->rowCount() > 0);
}

void DialogAddExtendDevice::on_pushButton_Add_clicked()
{
    const QModelIndexList rows = ui->tableWidget->selectionModel()->selectedRows();
    if (!rows.isEmpty() && m_chosen->rowCount() <= 6)
        m_chosen->appendEntry(ui->tableWidget->entryAt(rows.first().row()));
    updateButtons();
}

void DialogAddExtendDevice::on_pushButton_Delete_clicked()
{
    const QModelIndexList rows = ui->tableView_selectExtensions->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        m_chosen->removeEntry(rows.first().row());
    updateButtons();
}

void DialogAddExtendDevice::on_tableWidget_itemSelectionChanged() { updateButtons(); }

void DialogAddExtendDevice::on_tableView_selectExtensions_clicked(const QModelIndex &) { updateButtons(); }
