#include "VarTableModel.h"

#include "Variable.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>

VarTableModel::VarTableModel(VariableTableManager *table, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(table ? table->columns() : QList<VarColumn>())
{
    if (!table)
        return;
    // The list changes through its own operations too (editors add instances).
    connect(table, &VariableTableManager::variableInserted, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(table, &VariableTableManager::variableDeleted, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(table, &VariableTableManager::variablePropertyChanged, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int VarTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->variablesRef().size();
}

int VarTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columns.size(); }

QString VarTableModel::headerText(VarColumn column)
{
    switch (column) {
    case NameColumn: return QStringLiteral("Name");
    case TypeColumn: return QStringLiteral("Type");
    case ArrayColumn: return QStringLiteral("Array");
    case InitValueColumn: return QStringLiteral("Init value");
    case DescriptionColumn: return QStringLiteral("Description");
    case ClassColumn: return QStringLiteral("Class");
    case AddressColumn: return QStringLiteral("Address");
    case AttributeColumn: return QStringLiteral("Attribute");
    }
    return QString();
}

QVariant VarTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return QVariant();
    const Variable *v = m_table->variableAt(index.row());
    if (!v)
        return QVariant();
    const VarColumn column = m_columns.at(index.column());
    if (role == Qt::ToolTipRole && column == DescriptionColumn)
        return v->description();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (column) {
    case NameColumn: return v->name();
    case TypeColumn: return v->type();
    case ArrayColumn: return v->arrayInfo().toText();
    case InitValueColumn: return v->initValue();
    case DescriptionColumn: return v->description();
    case ClassColumn: return v->varClass();
    case AddressColumn: return v->storedAddress();
    case AttributeColumn: return v->attribute();
    }
    return QVariant();
}

bool VarTableModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!m_table || !index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return false;
    const int row = index.row();
    const QString text = value.toString();
    QString error;
    bool done = false;
    switch (m_columns.at(index.column())) {
    case NameColumn: done = m_table->setName(row, text, &error); break;
    case TypeColumn: done = m_table->setType(row, text, &error); break;
    case InitValueColumn: done = m_table->setInitValue(row, text, &error); break;
    case DescriptionColumn: done = m_table->setDescription(row, text, &error); break;
    case ClassColumn: done = m_table->setVarClass(row, text, &error); break;
    case AddressColumn: done = m_table->setAddress(row, text, &error); break;
    case AttributeColumn: done = m_table->setAttribute(row, text, &error); break;
    case ArrayColumn: return false; // edited through the array dialog
    }
    if (!done) {
        if (!error.isEmpty())
            emit editRefused(error);
        return false;
    }
    emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return true;
}

QVariant VarTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section;
    return section >= 0 && section < m_columns.size() ? headerText(m_columns.at(section)) : QVariant();
}

Qt::ItemFlags VarTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_columns.value(index.column()) != ArrayColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

int VarTableModel::rowOf(const QString &name) const
{
    if (!m_table)
        return -1;
    const QList<Variable *> &vars = m_table->variablesRef();
    for (int i = 0; i < vars.size(); ++i)
        if (vars.at(i)->name() == name)
            return i;
    return -1;
}

QTableView *createVariableTableView(VariableTableManager *table, QWidget *parent)
{
    auto *view = new QTableView(parent);
    auto *model = new VarTableModel(table, view);
    view->setModel(model);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    QObject::connect(model, &VarTableModel::editRefused, view, [view](const QString &reason) {
        QMessageBox::warning(view, QStringLiteral("Warning"), reason);
    });
    return view;
}

bool selectVariableInView(QTableView *view, const QString &name)
{
    auto *model = view ? qobject_cast<VarTableModel *>(view->model()) : nullptr;
    const int row = model ? model->rowOf(name) : -1;
    if (row < 0)
        return false;
    view->selectRow(row);
    view->scrollTo(model->index(row, 0));
    return true;
}
