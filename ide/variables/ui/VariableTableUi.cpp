// The table editor's side of a variable list: its model, views and highlighting.
#include "VarTableModel.h"
#include "VarTableModelDelegate.h"
#include "VarTableView.h"
#include "variables/Variable.h"
#include "variables/VariableNameEnvironment.h"
#include "VariablePrompts.h"

#include <QFileDialog>

namespace {
class DialogCsvPrompts : public CsvExchangePrompts
{
public:
    QString saveFileName(const QString &caption, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(nullptr, caption, QString(), filter);
    }
    QString openFileName(const QString &caption, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
    }
    void warning(const QString &title, const QString &text) override { showVariableWarning(title, text); }
};

DialogCsvPrompts dialogCsvPrompts;

QObject *createTableModel(VariableTableManager *list) { return new VarTableModel(list, list->columns(), list); }

// Lists created from here on get a table model.
const bool modelFactoryRegistered = [] {
    VariableTableManager::setModelFactory(&createTableModel);
    CsvExchangePrompts::setCurrent(&dialogCsvPrompts);
    return true;
}();
} // namespace

VarTableModel *VariableTableManager::model() const { return qobject_cast<VarTableModel *>(m_model.data()); }

VarTableView *VariableTableManager::createView()
{
    createModel();
    const bool editable = m_kind >= GlobalTableKind && m_kind <= StructureTableKind;
    auto *view = new VarTableView(this, editable);
    view->setModelAndWidths(model());
    view->setItemDelegate(new VarTableModelDelegate(columns(), model(), view));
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
        if (m_variables.at(row)->name() == name) {
            view->highlightRow(row);
            return;
        }
    }
}
