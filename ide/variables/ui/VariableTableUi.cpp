// The table editor's side of a variable list: its model, views and highlighting.
#include "VarTableModel.h"
#include "VarTableModelDelegate.h"
#include "VarTableView.h"
#include "variables/Variable.h"

VarTableModel *VariableTableManager::createModel(UserPrompts &prompts)
{
    // The first call decides the prompts the model works with; later calls return the same model
    // and ignore their argument.
    if (!m_model)
        m_model = new VarTableModel(this, columns(), prompts, this);
    return model();
}

VarTableModel *VariableTableManager::model() const { return qobject_cast<VarTableModel *>(m_model.data()); }

VarTableView *VariableTableManager::createView(UserPrompts &prompts)
{
    createModel(prompts);
    // Depends on the order of the kind enumeration: a kind inserted between these two becomes
    // editable too.
    const bool editable = m_kind >= GlobalTableKind && m_kind <= StructureTableKind;
    auto *view = new VarTableView(this, editable, prompts);
    view->setModelAndWidths(model());
    view->setItemDelegate(new VarTableModelDelegate(columns(), model(), prompts, view));
    // Read-only views are not remembered, so selectVariable does not reach them; a newer editable
    // view replaces the earlier one.
    if (editable)
        m_view = view;
    return view;
}

void VariableTableManager::selectVariable(const QString &name)
{
    auto *view = qobject_cast<VarTableView *>(m_view.data());
    if (!view || !model())
        return;
    for (int row = 0; row < m_variables.size(); ++row) {
        // The comparison is case-sensitive, and the first match ends the search.
        if (m_variables.at(row)->name() == name) {
            view->highlightRow(row);
            return;
        }
    }
}
