// The common part of the branch nodes of the variable branches: a node under the
// project root that owns its table nodes (the fixed one first, then one per
// device, module or list) and searches them.
#pragma once

#include <QList>
#include <QMultiMap>

#include "ProjectTreeNode.h"

class QMdiArea;
class UserPrompts;
class VariableTableComponent;

class VariableBranchComponent : public ProjectTreeNode
{
    Q_OBJECT
public:
    ~VariableBranchComponent() override;
    // The table nodes in search order.
    virtual QList<VariableTableComponent *> tableComponents() const;
    virtual bool locateVariable(const QString &name);
    // Name -> type text over the table nodes, a name of two tables twice.
    virtual QMultiMap<QString, QString> variablesOfTypes(const QList<int> &typeNumbers) const;
    // The prompts of the table nodes, those there are and those made later.
    virtual void setPrompts(UserPrompts *prompts);

protected:
    void fillItem(TreeItemWithComponent *item) override;
    // Destroys the device table nodes, last first; their windows close unasked.
    void clearDeviceNodes();
    // A table node the branch made: it takes the branch's prompts.
    template<class Node>
    Node *adopt(Node *node)
    {
        node->setPrompts(m_prompts);
        return node;
    }

    QMdiArea *m_mdiArea = nullptr;
    UserPrompts *m_prompts = nullptr;
    VariableTableComponent *m_fixedNode = nullptr;
    QList<VariableTableComponent *> m_deviceNodes;
    QString m_iconPath = QStringLiteral(":/VantrelIcon/io_mapping.png");
};
