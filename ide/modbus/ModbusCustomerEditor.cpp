/*
 * Edits one device type at a time: newDefinition() or open() builds a definition, attach() puts a
 * tree model over it, and saveDefinition() collects the form's fields and writes the document to
 * disk. Three flags steer this. m_ready is false while code fills the form, so that widget signals
 * do not count as edits; m_modified decides whether the user is asked before the definition is
 * replaced or the window closed; m_needsFileName makes the next save ask for a path. Edits reach
 * markModified() from the form's slots, the model's signal and its undo stack.
 */
#include "ModbusCustomerEditor.h"
#include "foundation/FileWrite.h"

#include "ui_ModbusCustomerEditor.h"

#include "CustomHeaderView.h"
#include "ModbusDefineTreeModel.h"
#include "ModbusDeviceDefine.h"
#include "ModbusIcons.h"
#include "ModbusItems.h"
#include "ModbusRegisterFile.h"
#include "foundation/SharedTables.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/XmlTextWriter.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

ModbusCustomerEditor::ModbusCustomerEditor(UserPrompts *prompts, QWidget *parent)
    : QDialog(parent), ui(new Ui::ModbusCustomerEditor), m_prompts(prompts)
{
    initModbusIcons();
    ui->setupUi(this);
    ui->treeView->setPrompts(prompts);
    // Filling the box can change its current index and so call the slot for it; m_ready is still
    // false, so the form stays unmodified.
    ui->comboBox->addItems(byteOrderNames);
    ui->dirtyLabel->hide();
}

UserPrompts &ModbusCustomerEditor::prompts() const { return handedPrompts(m_prompts, "The Modbus device type editor"); }

ModbusCustomerEditor::~ModbusCustomerEditor()
{
    // The model's stack announces its end: nothing may mark the form after this.
    m_ready = false;
    // The view lets go of the model first. The members are destroyed after this body, the model
    // before the definition whose root it shows.
    ui->treeView->setModel(nullptr);
    delete ui;
}

ModbusDefineTreeView *ModbusCustomerEditor::treeView() const { return ui->treeView; }

void ModbusCustomerEditor::setModified()
{
    ui->dirtyLabel->show();
    m_modified = true;
}

void ModbusCustomerEditor::clearModified()
{
    ui->dirtyLabel->hide();
    m_modified = false;
}

// The path for changes that come by signal: it does nothing while the form is being filled.
// setModified() itself has no such check.
void ModbusCustomerEditor::markModified()
{
    if (m_ready && !m_modified)
        setModified();
}

void ModbusCustomerEditor::showFilePath(const QString &path) { ui->filePathLineEdit->setText(path); }

bool ModbusCustomerEditor::maySwitch()
{
    if (!m_modified)
        return true;
    switch (prompts().question(nullptr, tr("Application"),
        tr("The file has been modified. Do you want to save the changes?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    // Yes counts as leave to go on just when the save succeeds: a missing name, a cancelled file
    // dialog or a failed write keeps the user with the present definition.
    case QMessageBox::Yes:
        return saveDefinition();
    case QMessageBox::No:
        return true;
    // Cancel and any other answer stay.
    default:
        return false;
    }
}

// Takes over the definition and replaces the one shown. Both callers clear m_ready first, because
// the old model's undo stack may still signal while it is being destroyed.
void ModbusCustomerEditor::attach(std::unique_ptr<ModbusDeviceDefine> definition)
{
    auto model = std::make_unique<ModbusDefineTreeModel>(definition->root());
    // The view moves to the new model before the assignment to m_model destroys the old one. The
    // old definition goes last, after the model that points into its tree.
    ui->treeView->setModbusModel(model.get());
    ui->treeView->setHeader(new CustomHeaderView(ui->treeView));
    m_model = std::move(model);
    m_definition = std::move(definition);
    connect(m_model.get(), &ModbusTreeModel::modified, this, &ModbusCustomerEditor::markModified);
    // Removals, moves, imports, undo and redo change the tree without the model's signal.
    connect(m_model->undoStack(), &QUndoStack::indexChanged, this, &ModbusCustomerEditor::markModified);
}

void ModbusCustomerEditor::newDefinition()
{
    m_ready = false;
    // m_filePath keeps the path of the previous file; this flag is what stops the next save from
    // writing there.
    m_needsFileName = true;
    showFilePath(QString());
    ui->comboBox->setCurrentIndex(0);
    ui->nameLineEdit->clear();
    ui->versionLineEdit->clear();
    ui->descriptionLineEdit->clear();
    ui->rtuCheckBox->setChecked(true);
    ui->tcpCheckBox->setChecked(true);
    ui->spinBox->setValue(0);
    ui->spinBox_2->setValue(0);
    // A fresh definition has no tree until createRoot(), and attach() hands that root to the
    // model.
    auto definition = std::make_unique<ModbusDeviceDefine>();
    definition->createRoot();
    attach(std::move(definition));
    m_ready = true;
    // The flag may still be set here when the user answered No to saving the previous definition.
    if (m_modified)
        clearModified();
}

// Replaces the definition after the file has been parsed. Each earlier return leaves the present
// definition, its path and its modified flag as they were, so cancelling the dialog after
// answering No loses nothing.
void ModbusCustomerEditor::open()
{
    m_ready = false;
    const QString path
        = prompts().openFileName(nullptr, tr("Open"), modbusDevicesDir(), QStringLiteral("*modbusdefine"));
    QFile file(path);
    QDomDocument doc;
    // An empty path means the dialog was cancelled. m_ready has to be set again on each way out,
    // or later edits would go unnoticed.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        m_ready = true;
        return;
    }
    QString error;
    if (!XmlDocumentReader::parse(QString::fromUtf8(file.readAll()), &doc, &error)) {
        prompts().warning(nullptr, QStringLiteral("warning"),
            tr("The device file \"%1\" could not be read. %2").arg(QFileInfo(path).fileName(), error));
        m_ready = true;
        return;
    }
    auto definition = std::make_unique<ModbusDeviceDefine>();
    definition->loadDocument(doc);
    attach(std::move(definition));
    // The local pointer was moved into attach(), so the values are read through the member.
    const ModbusDeviceDefine &d = *m_definition;
    ui->comboBox->setCurrentIndex(d.byteOrder);
    ui->nameLineEdit->setText(d.name);
    ui->versionLineEdit->setText(d.version);
    ui->descriptionLineEdit->setText(d.description);
    ui->rtuCheckBox->setChecked(d.modbusRTU);
    ui->tcpCheckBox->setChecked(d.modbusTCP);
    ui->spinBox->setValue(d.bit);
    ui->spinBox_2->setValue(d.reg);
    if (m_modified)
        clearModified();
    // From here a save goes straight back to this file, until the name or version is edited.
    m_needsFileName = false;
    m_filePath = path;
    showFilePath(path);
    m_ready = true;
}

// Copies the form into the definition and rebuilds its document. It needs a definition, which
// saveDefinition() checks before calling. On false, error holds the text to show and the document
// has not been rebuilt.
bool ModbusCustomerEditor::collectFields(QString *error)
{
    ModbusDeviceDefine &d = *m_definition;
    d.name = ui->nameLineEdit->text();
    if (d.name.isEmpty()) {
        *error = tr("Device name is Empty");
        return false;
    }
    // A type without word order would give its devices an order the controller lacks.
    if (ui->comboBox->currentIndex() < 0) {
        *error = tr("Modbus 32bit words order is not chosen");
        return false;
    }
    d.version = ui->versionLineEdit->text();
    d.description = ui->descriptionLineEdit->text();
    d.modbusRTU = ui->rtuCheckBox->isChecked();
    d.modbusTCP = ui->tcpCheckBox->isChecked();
    d.bit = ui->spinBox->value();
    d.reg = ui->spinBox_2->value();
    d.byteOrder = ui->comboBox->currentIndex();
    // Comes after the assignments, since saveDefinition() writes the document and not the fields.
    d.toDocument();
    return true;
}

// Returns true when nothing is left unsaved, which is what maySwitch() relies on. An unmodified
// form therefore succeeds without touching the disk, while a modified one without a definition
// fails.
bool ModbusCustomerEditor::saveDefinition()
{
    if (!m_modified || !m_definition)
        return !m_modified;
    QString error;
    if (!collectFields(&error)) {
        prompts().warning(nullptr, tr("Warning"), error);
        return false;
    }
    QString path = m_filePath;
    if (m_needsFileName) {
        const QString folder = modbusDevicesDir();
        QDir().mkpath(folder);
        // For a device named Pump the dialog proposes Pump.modbusdefine in the device folder,
        // which was created just above if it was absent.
        const QString proposal = folder + QLatin1Char('/') + ui->nameLineEdit->text() + QStringLiteral(".modbusdefine");
        qDebug() << "defaultfilePath" << proposal;
        path = prompts().saveFileName(nullptr, tr("Save File"), proposal, QStringLiteral("Images (*.modbusdefine)"));
    }
    // The user cancelled the file dialog; the form stays modified.
    if (path.isEmpty())
        return false;
    if (!writeFileWhole(path, xmlDocumentBytes(m_definition->document()), &error)) {
        prompts().warning(nullptr, tr("Warning"), error);
        return false;
    }
    // The path and flags change after the write has succeeded, so a failed save can be repeated
    // with the same choices.
    m_needsFileName = false;
    m_filePath = path;
    showFilePath(path);
    clearModified();
    return true;
}

// QDialog also comes here for the Escape key and the window's close button, so those ask about
// unsaved changes too.
void ModbusCustomerEditor::reject()
{
    if (maySwitch())
        QDialog::reject();
}

void ModbusCustomerEditor::on_addButton_clicked()
{
    ui->treeView->chooseFunctionCode(this);
}

void ModbusCustomerEditor::on_addRegisterButton_clicked() { ui->treeView->addRegister(); }

void ModbusCustomerEditor::on_saveButton_clicked() { saveDefinition(); }

void ModbusCustomerEditor::on_nameLineEdit_editingFinished()
{
    markModified();
    // A new name or version is saved to a new file.
    m_needsFileName = true;
    showFilePath(QString());
}

void ModbusCustomerEditor::on_versionLineEdit_editingFinished() { on_nameLineEdit_editingFinished(); }

void ModbusCustomerEditor::on_descriptionLineEdit_editingFinished() { markModified(); }

void ModbusCustomerEditor::on_rtuCheckBox_stateChanged(int) { markModified(); }

void ModbusCustomerEditor::on_tcpCheckBox_stateChanged(int) { markModified(); }

void ModbusCustomerEditor::on_spinBox_valueChanged(int) { markModified(); }

void ModbusCustomerEditor::on_spinBox_2_valueChanged(int) { markModified(); }

void ModbusCustomerEditor::on_comboBox_currentIndexChanged(int) { markModified(); }

void ModbusCustomerEditor::on_newButton_clicked()
{
    if (maySwitch())
        newDefinition();
}

void ModbusCustomerEditor::on_openButton_clicked()
{
    if (maySwitch())
        open();
}

void ModbusCustomerEditor::on_removeButton_clicked()
{
    if (m_ready)
        ui->treeView->removeItem();
}

void ModbusCustomerEditor::on_upButton_clicked()
{
    if (m_ready)
        ui->treeView->moveUp();
}

void ModbusCustomerEditor::on_pushButton_clicked()
{
    if (m_ready)
        ui->treeView->moveDown();
}

void ModbusCustomerEditor::on_pushButton_export_clicked()
{
    // The lambda fills the root element of the export; without a definition it adds nothing.
    ModbusRegisterFile::exportBlocks(m_prompts, [this](QDomElement &root) {
        if (m_definition)
            m_definition->exportRegisters(root);
    });
}

void ModbusCustomerEditor::on_pushButton_import_clicked()
{
    if (!m_definition)
        return;
    // The form is not marked here: an import moves the undo stack, and attach() connected that to
    // markModified().
    ModbusRegisterFile::importBlocks(ui->treeView,
                                     [this](const QDomElement &root) { return m_definition->importRegisters(root); });
}
