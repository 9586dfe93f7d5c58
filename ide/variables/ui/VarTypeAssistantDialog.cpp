/*
 * Lets the user pick a type name from a filtered two-column table and builds the final type text
 * on acceptance. The names are gathered once, in the constructor, into one map per category. Each
 * change of a category box, or a press of the filter button, merges the ticked maps, applies the
 * name filter and hands the result to the table model. The caller reads selectedType after the
 * dialog has been accepted.
 */
#include "VarTypeAssistantDialog.h"

#include <QHeaderView>

#include "foundation/SharedTables.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "variables/StringLength.h"
#include "variables/VariableNameEnvironment.h"

int VarDataTypeInputAssitantModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent has none.
    return parent.isValid() ? 0 : m_entries.size();
}

int VarDataTypeInputAssitantModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant VarDataTypeInputAssitantModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? QStringLiteral("Name") : section == 1 ? QStringLiteral("Type") : QVariant();
}

QVariant VarDataTypeInputAssitantModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const auto &entry = m_entries.at(index.row());
    return index.column() == 0 ? entry.first : entry.second;
}

void VarDataTypeInputAssitantModel::setTypeMap(const TypeCategoryMap &map)
{
    beginResetModel();
    m_entries.clear();
    // The map is flattened into a list so that data can reach an entry by row number. The map's
    // order by name is kept.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        m_entries.append(qMakePair(it.key(), it.value()));
    endResetModel();
}

VarTypeAssistantDialog::VarTypeAssistantDialog(QWidget *parent, const VariableNameEnvironment *names,
                                               UserPrompts *prompts)
    : QDialog(parent), m_prompts(prompts)
{
    // The generated setup also connects the on_... slots by name, so the setChecked calls below
    // can already run refreshList before the model exists.
    m_ui.setupUi(this);
    m_ui.lineEdit_StringLength->setPlaceholderText(QStringLiteral("1 to %1").arg(maxStringLength));
    if (const VariableNameEnvironment *env = names) {
        // The names are copied, so the environment is not needed after construction. Without one,
        // only the basic types are offered.
        for (const QString &name : env->functionBlockNames())
            m_functionBlocks.insert(name, QStringLiteral("Function blocks"));
    }
    for (const QString &name : varTypeIndexNames)
        m_basicTypes.insert(name, QStringLiteral("Basic types"));
    m_ui.checkBox_FB->setChecked(false);
    m_ui.checkBox_basic->setChecked(true);
    // With single selection of whole rows, accept has at most one row to consider.
    m_ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui.tableView->setShowGrid(false);
    m_model = new VarDataTypeInputAssitantModel(m_ui.tableView);
    m_ui.tableView->setModel(m_model);
    m_ui.tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    refreshList();
}

void VarTypeAssistantDialog::accept()
{
    const QModelIndexList rows = m_ui.tableView->selectionModel()->selectedRows();
    // The type name is in column 0. With no row selected the type is empty, and that is accepted
    // as long as no length was entered.
    QString type = rows.isEmpty() ? QString() : m_model->index(rows.first().row(), 0).data().toString();
    const QString length = m_ui.lineEdit_StringLength->text().trimmed();
    if (!length.isEmpty()) {
        // The dialog stays open on a refusal, so the user mends the length or the choice.
        const QString withLength = type + QLatin1Char('[') + length + QLatin1Char(']');
        // Any length beside a type other than STRING is refused, which includes a length with
        // nothing selected. For STRING and 80 the text checked is STRING[80].
        const QString refusal = type == QLatin1String("STRING")
            ? stringLengthRefusal(withLength)
            : QStringLiteral("A length is given to a STRING only: choose STRING or clear the length.");
        if (!refusal.isEmpty()) {
            handedPrompts(m_prompts, "VarTypeAssistantDialog").warning(this, QStringLiteral("warning!"), refusal);
            return;
        }
        // The number is the one declaredStringLength reads from the checked text, so the typed
        // spelling is not carried over.
        type = QStringLiteral("STRING[%1]").arg(declaredStringLength(withLength));
    }
    m_selectedType = type;
    QDialog::accept();
}

void VarTypeAssistantDialog::on_pushButton_CheckAll_clicked()
{
    // No refresh is called here: a box that really changes state triggers it through its own slot,
    // and one already ticked stays silent.
    m_ui.checkBox_FB->setChecked(true);
    m_ui.checkBox_basic->setChecked(true);
}

void VarTypeAssistantDialog::on_pushButton_CheckNone_clicked()
{
    m_ui.checkBox_FB->setChecked(false);
    m_ui.checkBox_basic->setChecked(false);
}

void VarTypeAssistantDialog::on_checkBox_basic_stateChanged() { refreshList(); }

void VarTypeAssistantDialog::on_checkBox_FB_stateChanged() { refreshList(); }

void VarTypeAssistantDialog::on_pushButton_NameFilter_clicked() { refreshList(); }

void VarTypeAssistantDialog::refreshList()
{
    // Needed during construction, when the boxes are set before the model is created; the
    // constructor refreshes once more at its end.
    if (!m_model)
        return;
    m_shown.clear();
    QString filter = m_ui.lineEdit_NameFilter->text();
    if (m_ui.checkBox_FB->isChecked())
        m_shown.unite(m_functionBlocks);
    if (m_ui.checkBox_basic->isChecked())
        m_shown.unite(m_basicTypes);
    // Whitespace is dropped, so a filter of blanks alone filters nothing. The match is
    // case-sensitive and may lie anywhere in the name: INT keeps UINT, while int does not.
    stripAllWhitespace(filter);
    if (!filter.isEmpty()) {
        for (auto it = m_shown.begin(); it != m_shown.end();) {
            if (it.key().contains(filter, Qt::CaseSensitive))
                ++it;
            else
                it = m_shown.erase(it);
        }
    }
    // The model reset clears the table's selection, so a type chosen before a filter change has to
    // be chosen again.
    m_model->setTypeMap(m_shown);
}
