/*
 * Lets the user pick a visibility value and a variable from a filtered grid. The two filter boxes
 * set lists of group and type numbers, collect asks the display for the matching variables and
 * joins each pair into one text, and the table model lays the texts out in columns of eight. A
 * change of filter replaces the model's whole list. The results are stored in accept alone, so a
 * cancelled dialog leaves both of them empty.
 */
#include "VisiablePropertyDialog.h"
#include "ui_VisiablePropertyDialog.h"

#include "DisplayManager.h"
#include "foundation/SharedTables.h"

#include <QHeaderView>

VisiableTableModel::VisiableTableModel(const QStringList &texts) : m_texts(texts) { }

void VisiableTableModel::setVariables(const QStringList &texts)
{
    beginResetModel();
    m_texts = texts;
    endResetModel();
}

int VisiableTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : qMin(m_texts.size(), m_rowsPerColumn);
}

int VisiableTableModel::columnCount(const QModelIndex &parent) const
{
    // Rounds up, so 17 texts need (17 + 7) / 8 = 3 columns. The 8 has to match m_rowsPerColumn, or
    // data would leave texts out or show empty columns.
    return parent.isValid() ? 0 : (m_texts.size() + 7) / 8;
}

QVariant VisiableTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    // Texts run down each column first: row 1 of column 2 is text 2 * 8 + 1 = 17. With 17 texts,
    // numbered 0 to 16, that cell lies past the end and stays empty.
    const int k = index.column() * m_rowsPerColumn + index.row();
    return k < m_texts.size() ? QVariant(m_texts.at(k)) : QVariant();
}

VisiablePropertyDialog::VisiablePropertyDialog(const QList<int> &dataTypes, const QStringList &values,
                                               const DisplayManager *display, QWidget *parent)
    : QDialog(parent), ui(new Ui::VisiablePropertyDialog), m_display(display), m_dataTypes(dataTypes)
{
    ui->setupUi(this);
    ui->comboBox_VarSource->addItem(QStringLiteral("All"));
    for (auto it = globalVarGroupNames.cbegin(); it != globalVarGroupNames.cend(); ++it) {
        ui->comboBox_VarSource->addItem(it.key());
        m_sources << it.value();
    }
    // No types, or exactly the full list, offers "All" and selects the full list. Otherwise the
    // box has the given types only, and the grid shows variables of all of them until one is
    // chosen.
    if (dataTypes.isEmpty() || dataTypes == displayVarTypeIndexes) {
        ui->comboBox_DataType->addItem(QStringLiteral("All"));
        for (int t : displayVarTypeIndexes)
            ui->comboBox_DataType->addItem(varTypeIndexNames.value(t));
        m_dataTypes = displayVarTypeIndexes;
    } else {
        for (int t : dataTypes)
            ui->comboBox_DataType->addItem(varTypeIndexNames.value(t));
    }
    // Filling the boxes above is no choice of the user's.
    m_skipSourceChange = false;
    m_skipTypeChange = false;
    m_model = new VisiableTableModel(collect());
    ui->tableView->setModel(m_model);
    for (int c = 0; c < m_model->columnCount(); ++c)
        ui->tableView->setColumnWidth(c, 250);
    ui->comboBox->addItems(values);
    ui->tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectItems);
    ui->tableView->horizontalHeader()->hide();
    ui->tableView->verticalHeader()->hide();
    ui->tableView->setShowGrid(false);
    ui->groupBox->setEnabled(false);
}

VisiablePropertyDialog::~VisiablePropertyDialog()
{
    delete ui;
    // The model has no parent and setModel takes no ownership, so it must be deleted here.
    delete m_model;
}

QStringList VisiablePropertyDialog::collect() const
{
    QStringList texts;
    if (!m_display)
        return texts;
    const QMultiMap<QString, QString> vars = m_display->globalVariables(m_sources, m_dataTypes);
    // The map iterates in key order, so the grid is sorted by key.
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        texts << it.key() + QStringLiteral("::") + it.value();
    return texts;
}

void VisiablePropertyDialog::refill()
{
    m_model->setVariables(collect());
    // The new list may need more columns than before, and those would start with the default
    // width.
    for (int c = 0; c < m_model->columnCount(); ++c)
        ui->tableView->setColumnWidth(c, 250);
}

void VisiablePropertyDialog::on_comboBox_activated(int index) { ui->groupBox->setEnabled(index != 0); }

void VisiablePropertyDialog::on_comboBox_VarSource_currentIndexChanged(const QString &text)
{
    // setupUi connects this slot by its name, so the first item added to the box already calls it,
    // while m_model is still null. The flag swallows that call.
    if (m_skipSourceChange) {
        m_skipSourceChange = false;
        return;
    }
    if (ui->comboBox_VarSource->currentIndex() == 0)
        m_sources = globalVarGroupNames.values();
    else
        m_sources = {globalVarGroupNames.value(text, 0)};
    refill();
}

void VisiablePropertyDialog::on_comboBox_DataType_currentIndexChanged(const QString &text)
{
    if (m_skipTypeChange) {
        m_skipTypeChange = false;
        return;
    }
    if (text == QLatin1String("All"))
        m_dataTypes = varTypeIndexNames.keys();
    else
        m_dataTypes = {varTypeNameIndexes.value(text, 0)};
    refill();
}

void VisiablePropertyDialog::accept()
{
    m_visibleValue = ui->comboBox->currentText();
    const QModelIndexList selected = ui->tableView->selectionModel()->selectedIndexes();
    // Keeps the part before the first "::", so a cell "a::b" gives "a". With nothing selected the
    // variable keeps its earlier value.
    if (!selected.isEmpty())
        m_selectedVariable = selected.first().data(Qt::DisplayRole).toString().split(QStringLiteral("::")).first();
    QDialog::accept();
}
