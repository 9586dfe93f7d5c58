/*
 * Edits one generic Modbus device, RTU or TCP, on a form with fields for both kinds. setDevice
 * loads the device, and only then do changes flow back, since m_loaded guards the slots that write
 * settings or the name. Numbers and byte order are taken as they change, names after a check for
 * duplicates, and the register buttons act through the tree view.
 */
#include "GenericModbusWidget.h"

#include "ui_GenericModbusWidget.h"

#include "CustomHeaderView.h"
#include "ModbusConfigServices.h"
#include "ModbusDevice.h"
#include "ModbusDeviceComponent.h"
#include "ModbusGenericDeviceTreeModel.h"
#include "ModbusItems.h"
#include "ModbusRegisterFile.h"
#include "ModbusSettingsFields.h"
#include "foundation/SharedTables.h"
#include "foundation/UserPrompts.h"

#include <QDomElement>

GenericModbusWidget::GenericModbusWidget(ModbusDeviceComponent *component, QWidget *parent)
    : QWidget(parent), ui(new Ui::GenericModbusWidget), m_component(component)
{
    ui->setupUi(this);
    ui->comboBox->addItems(byteOrderNames);
    ui->tcpComboBox->addItems(byteOrderNames);
    // Changes are taken as they happen once a device is loaded.
    for (QSpinBox *spin : settingsFields().spinBoxes())
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &GenericModbusWidget::takeSettings);
    // textEdited reports typing only, so the setText calls in setDevice and finishName do not
    // rename the device.
    for (QLineEdit *edit : {ui->nameLineEdit, ui->tcpNameLineEdit})
        connect(edit, &QLineEdit::textEdited, this, &GenericModbusWidget::takeName);
}

GenericModbusWidget::~GenericModbusWidget()
{
    // The tree view is a child widget and lives until the QWidget destructor, after m_model is
    // gone, so it has to let go of the model first.
    ui->treeView->setModel(nullptr);
    delete ui;
}

ModbusGenericView *GenericModbusWidget::treeView() const { return ui->treeView; }

void GenericModbusWidget::setDevice(ModbusDeviceGeneric *device, ModbusConfigServices *services)
{
    m_device = device;
    m_services = services;
    m_model = std::make_unique<ModbusGenericDeviceTreeModel>(device->root(), services);
    ui->treeView->setModbusModel(m_model.get());
    ui->treeView->setHeader(new CustomHeaderView(ui->treeView));
    for (QWidget *w : std::initializer_list<QWidget *>{ui->label_12, ui->label_15, ui->label_6, ui->label_8, ui->nodeSpinBox,
                                                       ui->tcpNodeSpinBox})
        w->hide();
    (device->isRtu() ? ui->nameLineEdit : ui->tcpNameLineEdit)->setText(device->name());
    settingsFields().show(device, ui->tabWidget);
    device->setPage(this);
    // Set last: filling the fields fires their change signals, which would otherwise write
    // half-loaded values back into the device.
    m_loaded = true;
}

bool GenericModbusWidget::renameVariable(const QString &name, const QString &dataBlock)
{
    if (!m_model)
        return false;
    bool changed = false;
    m_model->markBindingInvalid(name, dataBlock, &changed);
    ui->treeView->expandAll();
    return changed;
}

ModbusSettingsFields GenericModbusWidget::settingsFields() const
{
    // Position gives each widget its role: address, node and byte order for RTU, then the same for
    // TCP, followed by the four address parts and the port.
    return {ui->addressSpinBox,
            ui->nodeSpinBox,
            ui->comboBox,
            ui->tcpModbusAddressSpinBox,
            ui->tcpNodeSpinBox,
            ui->tcpComboBox,
            {ui->tcpIpAddressSpinBox1, ui->tcpIpAddressSpinBox2, ui->tcpIpAddressSpinBox3, ui->tcpIpAddressSpinBox4},
            ui->tcpPortSpinBox};
}

// Runs on a value change and again when editing ends, so taking the same values twice has to be
// harmless.
void GenericModbusWidget::takeSettings()
{
    if (m_loaded)
        settingsFields().take<ModbusDeviceGenericTcp>(m_device);
}

// The device's own name passes before the duplicate check, since the list may contain it. With
// devices A and B, the page of A accepts A and refuses B. Without services only an empty name is
// refused.
bool GenericModbusWidget::nameAcceptable(const QString &name) const
{
    if (name.isEmpty())
        return false;
    if (name == m_device->name())
        return true;
    return !(m_services && m_services->modbusDeviceNames().contains(name));
}

// Called on each keystroke, so unacceptable text on the way is passed over: next to a device
// Pump1, typing Pump12 skips Pump1 and takes Pump12.
void GenericModbusWidget::takeName(const QString &name)
{
    if (!m_loaded || name == m_device->name() || !nameAcceptable(name))
        return;
    m_device->setName(name);
    if (m_component)
        m_component->setText(name);
}

// The name restored is the last one takeName accepted: erasing AB letter by letter stores A if it
// is free, then the empty text is refused and A returns.
void GenericModbusWidget::finishName(QLineEdit *edit)
{
    if (!m_loaded)
        return;
    const QString name = edit->text();
    if (nameAcceptable(name)) {
        takeName(name);
        return;
    }
    // The configuration tells devices apart by name: the old one comes back.
    edit->setText(m_device->name());
    // The field holds a valid name again by now, so if the warning takes the focus and
    // editingFinished fires once more, no second warning follows.
    handedPrompts(m_services ? m_services->prompts() : nullptr, "The generic Modbus device page")
        .warning(nullptr, QStringLiteral("warning"),
            name.isEmpty() ? QStringLiteral("The name is not legal!") : QStringLiteral("Naming repetion!"));
}

void GenericModbusWidget::on_nameLineEdit_editingFinished() { finishName(ui->nameLineEdit); }

void GenericModbusWidget::on_addressSpinBox_editingFinished() { takeSettings(); }

void GenericModbusWidget::on_nodeSpinBox_editingFinished() { takeSettings(); }

// Filling the list in the constructor can fire this too, hence the m_loaded test. The isRtu test
// keeps the combo box of the other kind from setting the byte order.
void GenericModbusWidget::on_comboBox_currentIndexChanged(int index)
{
    if (m_loaded && m_device->isRtu())
        m_device->setByteOrder(index);
}

void GenericModbusWidget::on_addButton_clicked()
{
    if (!m_loaded)
        return;
    ui->treeView->chooseFunctionCode(nullptr);
}

void GenericModbusWidget::on_addRegisterButton_clicked()
{
    if (m_loaded)
        ui->treeView->addRegister();
}

void GenericModbusWidget::on_removeButton_clicked()
{
    if (m_loaded)
        ui->treeView->removeItem();
}

void GenericModbusWidget::on_upButton_clicked()
{
    if (m_loaded)
        ui->treeView->moveUp();
}

// pushButton is the move-down button, the counterpart of upButton.
void GenericModbusWidget::on_pushButton_clicked()
{
    if (m_loaded)
        ui->treeView->moveDown();
}

void GenericModbusWidget::on_tcpIpAddressSpinBox1_editingFinished() { takeSettings(); }

void GenericModbusWidget::on_tcpIpAddressSpinBox2_editingFinished() { takeSettings(); }

void GenericModbusWidget::on_tcpIpAddressSpinBox3_editingFinished() { takeSettings(); }

void GenericModbusWidget::on_tcpIpAddressSpinBox4_editingFinished() { takeSettings(); }

void GenericModbusWidget::on_tcpPortSpinBox_editingFinished() { takeSettings(); }

void GenericModbusWidget::on_tcpNameLineEdit_editingFinished() { finishName(ui->tcpNameLineEdit); }

void GenericModbusWidget::on_tcpModbusAddressSpinBox_editingFinished() { takeSettings(); }

void GenericModbusWidget::on_tcpNodeSpinBox_editingFinished() { takeSettings(); }

void GenericModbusWidget::on_tcpComboBox_currentIndexChanged(int index)
{
    if (m_loaded && !m_device->isRtu())
        m_device->setByteOrder(index);
}

void GenericModbusWidget::on_pushButton_export_clicked()
{
    ModbusRegisterFile::exportBlocks(ui->treeView->prompts(), [this](QDomElement &root) {
        if (m_device)
            m_device->exportRegisters(root);
    });
}

void GenericModbusWidget::on_pushButton_import_clicked()
{
    if (!m_device)
        return;
    ModbusRegisterFile::importBlocks(ui->treeView, [this](const QDomElement &root) {
        // The callback returns how many blocks were added: 2 before and 5 after gives 3. A missing
        // root counts as 0 before the import.
        const int before = m_device->root() ? m_device->root()->childCount() : 0;
        m_device->importRegisters(root, m_services ? m_services->fieldVariableKeys() : QSet<QString>());
        return m_device->root()->childCount() - before;
    });
}
