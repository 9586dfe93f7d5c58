// The branch "Modbus Diagnosis": for every Modbus device the controller polls,
// the four diagnosis values at their fixed addresses, one table per device.
#pragma once

#include <QList>

#include "VariableBranchComponent.h"
#include "VariableTableComponent.h"

class ModbusDevice;
class ModbusDiagnosisRootManager;
class Project;
class RS485Config;
class TcpConfig;

struct DiagnosisVarInfo
{
    QString name;
    QString address;
    QString type;
    QString description;
    QString initValue;
};

// The four records of the device at position n of a port ("RS485-1", "RS485-2",
// or empty for Ethernet); none for another port.
QList<DiagnosisVarInfo> diagnosisRecords(const QString &portName, int n, bool switchOn);

class ModbusDiagnosisDeviceComponent : public VariableTableComponent
{
    Q_OBJECT
public:
    ModbusDiagnosisDeviceComponent(QMdiArea *mdiArea, VariableTableManager *table,
                                   const QList<DiagnosisVarInfo> &records);
    int componentType() const override { return ModbusDiagnosisDeviceComponentType; }
    void buildVariables();
    QList<Variable> variables() const override { return m_values; }
    void selectVariable(const QString &name);

protected:
    int itemType() const override { return ModbusDiagnosisDeviceItemType; }
    VariableLeafComponent *makeLeaf(const Variable &value, Variable *tableVariable) override;

private:
    QList<DiagnosisVarInfo> m_records;
    QList<Variable> m_values;
};

class ModbusDiagnosisRootComponent : public VariableBranchComponent
{
    Q_OBJECT
public:
    explicit ModbusDiagnosisRootComponent(ModbusDiagnosisRootManager *manager);
    int componentType() const override { return ModbusDiagnosisRootComponentType; }
    void setup(Project *project, QMdiArea *mdiArea);
    void updateDevices(const QList<RS485Config *> &serialPorts, const QList<TcpConfig *> &ethernetPorts);
    bool locateVariable(const QString &name) override;

protected:
    int itemType() const override { return ModbusDiagnosisRootItemType; }
    QString itemText() const override { return tr("Modbus Diagnosis"); }

private:
    ModbusDiagnosisRootManager *m_manager;
    Project *m_project = nullptr;
};
