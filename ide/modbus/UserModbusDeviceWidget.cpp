#include "UserModbusDeviceWidget.h"

#include "ui_UserModbusDeviceWidget.h"

#include "CustomHeaderView.h"
#include "ModbusDelegates.h"
#include "ModbusDevice.h"
#include "ModbusDeviceUserDefinedTreeModel.h"
#include "SharedTables.h"

UserModbusDeviceWidget::UserModbusDeviceWidget(QWidget *parent) : QWidget(parent), ui(new Ui::UserModbusDeviceWidget)
{
    ui->setupUi(this);
    ui->comboBox->addItems(byteOrderNames);
    ui->tcpByteOderComboBox->addItems(byteOrderNames);
    for (QSpinBox *spin : {ui->addressSpinBox, ui->nodeSpinBox, ui->tcpIP1SpinBox, ui->tcpIP2SpinBox, ui->tcpIP3SpinBox,
                           ui->tcpIP4SpinBox, ui->tcpPortSpinBox, ui->tcpModbusAddressSpinBox, ui->tcpNodeNumberSpinBox})
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &UserModbusDeviceWidget::takeSettings);
}

UserModbusDeviceWidget::~UserModbusDeviceWidget()
{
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
    if (device->isRtu()) {
        ui->addressSpinBox->setValue(device->modbusAddress());
        ui->nodeSpinBox->setValue(device->nodeNumber());
        ui->comboBox->setCurrentIndex(device->byteOrder());
        ui->tabWidget->removeTab(0);
    } else {
        ui->tcpModbusAddressSpinBox->setValue(device->modbusAddress());
        ui->tcpNodeNumberSpinBox->setValue(device->nodeNumber());
        ui->tcpByteOderComboBox->setCurrentIndex(device->byteOrder());
        const TcpEndpoint *endpoint = device->endpoint();
        QSpinBox *octets[] = {ui->tcpIP1SpinBox, ui->tcpIP2SpinBox, ui->tcpIP3SpinBox, ui->tcpIP4SpinBox};
        for (int i = 0; i < 4; ++i)
            octets[i]->setValue(endpoint->ipAddress[i]);
        ui->tcpPortSpinBox->setValue(endpoint->ipPort);
        ui->tabWidget->removeTab(1);
    }
    device->setPage(this);
    m_loaded = true;
}

bool UserModbusDeviceWidget::renameVariable(const QString &name, const QString &)
{
    if (!m_model)
        return false;
    bool changed = false;
    m_model->markBindingInvalid(name, &changed);
    ui->treeView->expandAll();
    return changed;
}

void UserModbusDeviceWidget::takeSettings()
{
    if (!m_loaded)
        return;
    if (m_device->isRtu()) {
        m_device->setModbusAddress(ui->addressSpinBox->value());
        m_device->setNodeNumber(ui->nodeSpinBox->value());
        return;
    }
    m_device->setModbusAddress(ui->tcpModbusAddressSpinBox->value());
    m_device->setNodeNumber(ui->tcpNodeNumberSpinBox->value());
    if (auto *tcp = dynamic_cast<ModbusDeviceUserDefinedTcp *>(m_device)) {
        QSpinBox *octets[] = {ui->tcpIP1SpinBox, ui->tcpIP2SpinBox, ui->tcpIP3SpinBox, ui->tcpIP4SpinBox};
        for (int i = 0; i < 4; ++i)
            tcp->tcp().ipAddress[i] = octets[i]->value();
        tcp->tcp().setIpPort(ui->tcpPortSpinBox->value());
    }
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
