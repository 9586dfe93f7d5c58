/*
 * Connects the buttons of the page to the table model and its view. setupUi binds the slots by
 * name, and the dialogs go through the table's prompts. Removal and recalculation each end up as
 * one undo step, whereas CSV import and export call the table directly. The page does not own the
 * model, which has to outlive it because the destructor still calls it.
 */
#include "FieldVarWidget.h"

#include "ui_FieldVarWidget.h"

#include "FieldTableModel.h"
#include "ModbusIcons.h"
#include "foundation/AppSettings.h"
#include "foundation/UserPrompts.h"

#include <algorithm>

UserPrompts &FieldVarWidget::prompts() const
{
    return handedPrompts(m_model ? m_model->table()->prompts() : nullptr, "The field variable page");
}

FieldVarWidget::FieldVarWidget(FieldTableModel *model, QWidget *parent)
    : QWidget(parent), ui(new Ui::FieldVarWidget), m_model(model)
{
    initModbusIcons();
    ui->setupUi(this);
    ui->tableView->setTableModel(model);
    if (model && model->isEditAddressEnabled()) {
        // setupUi has already connected the slots, so without the blocker this would run
        // on_checkBox_stateChanged and show its warning merely for opening the page.
        const QSignalBlocker blocker(ui->checkBox);
        ui->checkBox->setChecked(true);
    }
}

FieldVarWidget::~FieldVarWidget()
{
    if (m_model)
        m_model->setEditAddressEnabled(false);
    delete ui;
}

FieldTableView *FieldVarWidget::tableView() const { return ui->tableView; }

void FieldVarWidget::on_pushButton_clicked() { ui->tableView->insertVariable(); }

void FieldVarWidget::on_pushButton_2_clicked()
{
    const QModelIndexList selected = ui->tableView->selectionModel()->selectedIndexes();
    if (!m_model || selected.isEmpty())
        return;
    QList<int> rows;
    for (const QModelIndex &index : selected)
        if (rows.isEmpty() || rows.last() != index.row())
            rows << index.row();
    // Deleting from the bottom up keeps the remaining numbers valid: for rows 1 and 3, removing 1
    // first would turn 3 into 2. Sorting also brings repeats of a row together, which unique needs
    // to drop them.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // The macro lets a single undo bring back the rows together.
    m_model->beginMacro(QStringLiteral("removeFieldVar"));
    for (int row : rows)
        m_model->deleteRow(row);
    m_model->endMacro();
    ui->tableView->selectRowAfter(selected.last().row());
}

void FieldVarWidget::on_pushButton_3_clicked()
{
    if (!m_model)
        return;
    QList<int> rows;
    for (const QModelIndex &index : ui->tableView->selectionModel()->selectedRows(0))
        rows << index.row();
    QList<int> all = rows;
    // When no row is fully selected, rows stays empty and the snapshots span the whole table.
    if (all.isEmpty())
        for (int row = 0; row < m_model->rowCount(); ++row)
            all << row;
    const QMap<int, QString> before = m_model->addressesOfRows(all);
    m_model->recalcAddresses(rows);
    const QMap<int, QString> after = m_model->addressesOfRows(all);
    // The recalculation has already happened here, which is why RecalcAddressCommand ignores its
    // first redo.
    m_model->pushRecalcCommand(before, after);
}

void FieldVarWidget::on_checkBox_stateChanged(int state)
{
    if (!m_model)
        return;
    if (state == Qt::Unchecked) {
        m_model->setEditAddressEnabled(false);
    } else if (state == Qt::Checked) {
        // The warning only informs: editing is enabled once it returns, whatever the user does
        // with it.
        prompts().warning(nullptr, QStringLiteral("warning!"),
            QStringLiteral("It is not recommended to enable the edit address feature,as it may causes "
                           "errors in the project!"));
        m_model->setEditAddressEnabled(true);
    }
}

void FieldVarWidget::on_pushButton_Import_clicked()
{
    if (!m_model)
        return;
    const QString path = prompts().openFileName(
        nullptr, QStringLiteral("Import Field"), QString(), QStringLiteral("Import Field(*.csv)"));
    if (path.isEmpty())
        return;
    switch (m_model->table()->importCsvFile(path)) {
    case FieldTable::CsvBadFields:
        prompts().warning(nullptr, QStringLiteral("Warning"),
            QStringLiteral("The imported field variable parameters are "
                           "incorrect.\nPlease check and modify them before "
                           "importing."));
        break;
    case FieldTable::CsvBadAddress:
        prompts().warning(nullptr, QStringLiteral("Warning"),
            QStringLiteral("There is an incorrect address in the imported Field variable."));
        break;
    default:
        break;
    }
}

void FieldVarWidget::on_pushButton_Export_clicked()
{
    if (!m_model || m_model->rowCount() == 0)
        return;
    const QString path = prompts().saveFileName(
        nullptr, QStringLiteral("Export Field"), QString(), QStringLiteral("Export Field(*.csv)"));
    QString error;
    // A cancelled file choice skips the export. A warning needs both an empty result and an error
    // text.
    if (!path.isEmpty() && m_model->table()->exportCsvFile(path, AppSettings::instance()->getCsvSeparator(), &error).isEmpty()
        && !error.isEmpty())
        prompts().warning(nullptr, QStringLiteral("Warning"), error);
}
