// The page of a device of a user-defined type: its instance settings, the
// type's word order shown read-only, and its registers bound through the Label column.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class UserModbusDeviceWidget;
}
class ModbusConfigServices;
class ModbusDeviceUserDefined;
class ModbusDeviceUserDefinedTreeModel;
class ModbusDeviceUserDefinedTreeView;
struct ModbusSettingsFields;

class UserModbusDeviceWidget : public QWidget
{
    Q_OBJECT
public:
    explicit UserModbusDeviceWidget(QWidget *parent = nullptr);
    ~UserModbusDeviceWidget() override;

    void setDevice(ModbusDeviceUserDefined *device, ModbusConfigServices *services = nullptr);
    ModbusDeviceUserDefined *device() const { return m_device; }
    ModbusDeviceUserDefinedTreeModel *model() const { return m_model.get(); }
    ModbusDeviceUserDefinedTreeView *treeView() const;
    // Flags every register bound to the variable; false when none is.
    bool renameVariable(const QString &name, const QString &dataBlock);

private slots:
    void on_addressSpinBox_editingFinished();
    void on_nodeSpinBox_editingFinished();
    void on_tcpIP1SpinBox_editingFinished();
    void on_tcpIP2SpinBox_editingFinished();
    void on_tcpIP3SpinBox_editingFinished();
    void on_tcpIP4SpinBox_editingFinished();
    void on_tcpPortSpinBox_editingFinished();
    void on_tcpModbusAddressSpinBox_editingFinished();
    void on_tcpNodeNumberSpinBox_editingFinished();

private:
    // Every change is taken at once (see the generic page).
    void takeSettings();
    ModbusSettingsFields settingsFields() const;

    Ui::UserModbusDeviceWidget *ui;
    bool m_loaded = false;
    ModbusDeviceUserDefined *m_device = nullptr;
    std::unique_ptr<ModbusDeviceUserDefinedTreeModel> m_model;
};
