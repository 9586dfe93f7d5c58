/*
 * Fills one page from a user-defined device and writes changes to its settings back into it.
 * setDevice must come first: it builds the tree model over the device's root, hands it to the
 * view, fills the fields and registers the page with the device. After that both value changes and
 * finished edits run takeSettings, which passes the widgets to ModbusSettingsFields to be read.
 * The page owns the model but only points to the device.
 */
#include "UserModbusDeviceWidget.h"

#include "ui_UserModbusDeviceWidget.h"

#include "CustomHeaderView.h"
#include "ModbusDelegates.h"
#include "ModbusDevice.h"
#include "ModbusDeviceUserDefinedTreeModel.h"
#include "ModbusSettingsFields.h"
#include "foundation/SharedTables.h"

UserModbusDeviceWidget::UserModbusDeviceWidget(QWidget *parent) : QWidget(parent), ui(new Ui::UserModbusDeviceWidget)
{
    ui->setupUi(this);
    ui->comboBox->addItems(byteOrderNames);
    ui->tcpByteOderComboBox->addItems(byteOrderNames);
    for (QSpinBox *spin : settingsFields().spinBoxes())
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &UserModbusDeviceWidget::takeSettings);
}

UserModbusDeviceWidget::~UserModbusDeviceWidget()
{
    // The view is a child widget and is deleted by the QWidget base, after m_model is gone, so it
    // must let go of the model here.
    ui->treeView->setModel(nullptr);
    delete ui;
}

ModbusDeviceUserDefinedTreeView *UserModbusDeviceWidget::treeView() const { return ui->treeView; }

void UserModbusDeviceWidget::setDevice(ModbusDeviceUserDefined *device, ModbusConfigServices *services)
{
    m_device = device;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->nodeNumberLabel1, ui->nodeNumberLabel2, ui->nodeSpinBox,
                                                       ui->tcpNodeNumberLabel1, ui->tcpNodeNumberLabel2,
                                                       ui->tcpNodeNumberSpinBox})
        w->hide();
    m_model = std::make_unique<ModbusDeviceUserDefinedTreeModel>(device->root(), services);
    ui->treeView->setModbusModel(m_model.get());
    ui->treeView->setHeader(new CustomHeaderView(ui->treeView));
    ui->treeView->setItemDelegateForColumn(4, new VariableSelectDelegate(ui->treeView));
    settingsFields().show(device, ui->tabWidget);
    device->setPage(this);
    // Set last: on the first load, filling the spin boxes can emit valueChanged, and takeSettings
    // would otherwise write half-filled fields into the device.
    m_loaded = true;
}

bool UserModbusDeviceWidget::renameVariable(const QString &name, const QString &)
{
    if (!m_model)
        return false;
    bool changed = false;
    // Only the name is matched; the data block argument is ignored. Before setDevice there is no
    // model and the answer is false.
    m_model->markBindingInvalid(name, &changed);
    ui->treeView->expandAll();
    return changed;
}

// Built anew for each call from widget pointers. The members are matched by position, so two spin
// boxes swapped here would still compile but exchange their settings.
ModbusSettingsFields UserModbusDeviceWidget::settingsFields() const
{
    return {ui->addressSpinBox,
            ui->nodeSpinBox,
            ui->comboBox,
            ui->tcpModbusAddressSpinBox,
            ui->tcpNodeNumberSpinBox,
            ui->tcpByteOderComboBox,
            {ui->tcpIP1SpinBox, ui->tcpIP2SpinBox, ui->tcpIP3SpinBox, ui->tcpIP4SpinBox},
            ui->tcpPortSpinBox};
}

void UserModbusDeviceWidget::takeSettings()
{
    if (m_loaded)
        settingsFields().take<ModbusDeviceUserDefinedTcp>(m_device);
}

void UserModbusDeviceWidget::on_addressSpinBox_editingFinished() { takeSettings(); }
void UserModbusDeviceWidget::on_nodeSpinBox_editingFinished() { takeSettings(); }
void UserModbusDeviceWidget::on_tcpIP1SpinBox_editingFinished() { takeSettings(); }
void UserModbusDeviceWidget::on_tcpIP2SpinBox_editingFinished() { takeSettings(); }
void UserModbusDeviceWidget::on_tcpIP3SpinBox_editingFinished() { takeSettings(); }
void UserModbusDeviceWidget::on_tcpIP4SpinBox_editingFinished() { takeSettings(); }
void UserModbusDeviceWidget::on_tcpPortSpinBox_editingFinished() { takeSettings(); }
void UserModbusDeviceWidget::on_tcpModbusAddressSpinBox_editingFinished() { takeSettings(); }
void UserModbusDeviceWidget::on_tcpNodeNumberSpinBox_editingFinished() { takeSettings(); }
