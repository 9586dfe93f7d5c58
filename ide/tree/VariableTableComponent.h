// The common part of the table nodes of the variable branches: one node per
// variable table, opening the table in a sub-window of the programming page and
// holding one leaf per variable. The table belongs to the branch manager.
#pragma once

#include <QIcon>
#include <QList>
#include <QMultiMap>
#include <QPointer>

#include "ProjectTreeNode.h"
#include "variables/Variable.h"
#include "variables/VariableTableManager.h"

class HandleSubWindow;
class QMdiArea;
class UserPrompts;
class VariableLeafComponent;
class VariableTableManager;

class VariableTableComponent : public ProjectTreeNode, public ForHandleSubWindowInterFace
{
    Q_OBJECT
public:
    VariableTableComponent(VariableTableManager *table, QMdiArea *mdiArea);
    // The open table window goes with the node, unasked; so do the leaves.
    ~VariableTableComponent() override;

    VariableTableManager *table() const { return m_table; }
    HandleSubWindow *subWindowHolder() const { return m_subWindow; }
    void setMdiArea(QMdiArea *mdiArea);
    // The prompts of the table's model and views; the branch that makes the node hands them.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    // The prompts handed in; none is a wiring fault.
    UserPrompts &prompts() const;
    QList<VariableLeafComponent *> leaves() const { return m_leaves; }

    void doubleClicked() override;
    QWidget *createSubWindowWidget(QWidget *parent) override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;

    // The node's variables for the variable assistant and the searches.
    virtual QList<Variable> variables() const;
    // Exact name: opens the table and selects the row (expanding the item where the kind does).
    bool locateVariable(const QString &name);
    // Name -> type text of the variables whose type number is in the list.
    QMultiMap<QString, QString> variablesOfTypes(const QList<int> &typeNumbers) const;

protected:
    QString itemText() const override;
    void fillItem(TreeItemWithComponent *item) override;
    // The leaf of one variable of the table, or of one variable value.
    virtual VariableLeafComponent *makeLeaf(const Variable &value, Variable *tableVariable) = 0;
    // The leaves again from variables(); sorted under the item, or in order.
    void rebuildLeaves();
    void clearLeaves();
    void addLeaf(VariableLeafComponent *leaf);

    QPointer<VariableTableManager> m_table;
    QMdiArea *m_mdiArea = nullptr;
    UserPrompts *m_prompts = nullptr;
    HandleSubWindow *m_subWindow = nullptr;
    QList<VariableLeafComponent *> m_leaves;
    bool m_sortLeaves = true;
    bool m_expandOnLocate = false;
    bool m_leavesWithItem = true;
    QString m_iconPath = QStringLiteral(":/VantrelIcon/io_mapping.png");
};

QMultiMap<QString, QString> variablesOfTypes(const QList<Variable> &variables, const QList<int> &typeNumbers);
