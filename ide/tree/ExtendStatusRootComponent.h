// The branch "Expansion Module Status": the fixed "General Status" table and one
// table per configured expansion module with its identification and error bytes.
#pragma once

#include "VariableBranchComponent.h"
#include "VariableTableComponent.h"

class ExtendStatusRootManager;

class ExtendStatusComponent : public VariableTableComponent
{
    Q_OBJECT
public:
    ExtendStatusComponent(VariableTableManager *table, QMdiArea *mdiArea);
    int componentType() const override { return ExtendStatusComponentType; }
    // The module's two variables in the table, and the leaves again.
    void resetVariables(const QString &moduleName, int firstByte, int position);
    void makeLeaves() { rebuildLeaves(); }

protected:
    int itemType() const override { return ExtendStatusItemType; }
    VariableLeafComponent *makeLeaf(const Variable &value, Variable *tableVariable) override;
};

class ExtendStatusRootComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    explicit ExtendStatusRootComponent(ExtendStatusRootManager *manager);
    int componentType() const override { return ExtendStatusRootComponentType; }
    void createGeneralStatus(QMdiArea *mdiArea);
    void updateModules(const QStringList &moduleNames);
    ExtendStatusComponent *generalStatusComponent() const { return static_cast<ExtendStatusComponent *>(m_fixedNode); }
    // The module tables only: the general status byte is no module's variable.
    QMultiMap<QString, QString> variablesOfTypes(const QList<int> &typeNumbers) const override;
    // Positions of the module bytes below the general status byte "%MB1.22".
    static constexpr int maxModules = 7;

protected:
    int itemType() const override { return ExtendStatusItemType; }
    QString itemText() const override { return tr("Expansion Module Status"); }

private:
    ExtendStatusRootManager *m_manager;
};
