// The page of a generic Modbus device: its settings (RTU or TCP tab), its
// function-code blocks and registers, and the register-file export and import.
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class GenericModbusWidget;
}
class ModbusConfigServices;
class ModbusDeviceComponent;
class ModbusDeviceGeneric;
class ModbusGenericDeviceTreeModel;
class ModbusGenericView;
struct ModbusSettingsFields;

class GenericModbusWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GenericModbusWidget(ModbusDeviceComponent *component, QWidget *parent = nullptr);
    ~GenericModbusWidget() override;

    // Attaches the device once, right after construction; services check and choose bindings.
    void setDevice(ModbusDeviceGeneric *device, ModbusConfigServices *services = nullptr);
    ModbusDeviceGeneric *device() const { return m_device; }
    ModbusGenericDeviceTreeModel *model() const { return m_model.get(); }
    ModbusGenericView *treeView() const;
    // Flags the first register bound to the variable at that address; false when none is.
    bool renameVariable(const QString &name, const QString &dataBlock);

private slots:
    void on_nameLineEdit_editingFinished();
    void on_addressSpinBox_editingFinished();
    void on_nodeSpinBox_editingFinished();
    void on_comboBox_currentIndexChanged(int index);
    void on_addButton_clicked();
    void on_addRegisterButton_clicked();
    void on_removeButton_clicked();
    void on_upButton_clicked();
    void on_pushButton_clicked();
    void on_tcpIpAddressSpinBox1_editingFinished();
    void on_tcpIpAddressSpinBox2_editingFinished();
    void on_tcpIpAddressSpinBox3_editingFinished();
    void on_tcpIpAddressSpinBox4_editingFinished();
    void on_tcpPortSpinBox_editingFinished();
    void on_tcpNameLineEdit_editingFinished();
    void on_tcpModbusAddressSpinBox_editingFinished();
    void on_tcpNodeSpinBox_editingFinished();
    void on_tcpComboBox_currentIndexChanged(int index);
    void on_pushButton_export_clicked();
    void on_pushButton_import_clicked();

private:
    // Every change is taken at once: the toolbar's buttons take no focus, so an edit
    // that waited for editingFinished would miss a save.
    void takeSettings();
    // A name is taken when it is not empty and no other device bears it.
    bool nameAcceptable(const QString &name) const;
    void takeName(const QString &name);
    void finishName(class QLineEdit *edit);
    ModbusSettingsFields settingsFields() const;

    Ui::GenericModbusWidget *ui;
    ModbusDeviceComponent *m_component;
    bool m_loaded = false;
    ModbusDeviceGeneric *m_device = nullptr;
    ModbusConfigServices *m_services = nullptr;
    std::unique_ptr<ModbusGenericDeviceTreeModel> m_model;
};
