/*
 * Collects a project name, a folder and a device model, and serves with parts hidden as the
 * save-as and the device-switch dialog. The choice in the model box drives the preview picture and
 * description. accept copies the fields into the members that the getters return, so these are
 * empty before it first runs. Outside switch mode the location must also pass checkProjectLocation
 * before the dialog closes.
 */
#include "NewProjectDialog.h"

#include "ProjectLocation.h"
#include "foundation/PublicResource.h"
#include "foundation/UserPrompts.h"
#include "ui_NewProjectDialog.h"

#include <QCoreApplication>

NewProjectDialog::NewProjectDialog(UserPrompts &prompts, const PublicResource &resource, QWidget *parent)
    : QDialog(parent), ui(new Ui::NewProjectDialog), m_prompts(prompts), m_resource(resource)
{
    ui->setupUi(this);
    ui->pathLineEdit->setText(defaultProjectBaseDir());
    const QList<DeviceModelInfo> models = m_resource.getDeviceModels();
    // The first item added to an empty box becomes current and would fire the preview slot.
    // Signals stay blocked until the constructor ends, so the preview is filled by a direct call
    // below.
    QSignalBlocker block(ui->comboBox);
    for (const DeviceModelInfo &m : models)
        ui->comboBox->addItem(m.norvaltName);
    for (int i = 0; i < models.size(); ++i)
        ui->comboBox->setItemData(i, models.at(i).description, Qt::ToolTipRole);
    updateTargetPreview(ui->comboBox->itemText(0));
}

NewProjectDialog::~NewProjectDialog() { delete ui; }

NewProjectDialog *NewProjectDialog::createSwitchDeviceDialog(UserPrompts &prompts, const PublicResource &resource,
                                                             const QString &current)
{
    auto *dialog = new NewProjectDialog(prompts, resource);
    const int index = dialog->ui->comboBox->findText(current);
    // Index 0 is already current and previewed, and findText gives -1 for an unknown model, so in
    // both cases the first model stays.
    if (index > 0)
        dialog->ui->comboBox->setCurrentIndex(index);
    dialog->ui->groupBox->hide();
    dialog->setWindowTitle(tr("Switch device type"));
    dialog->m_switchMode = true;
    return dialog;
}

void NewProjectDialog::createSaveAsDialog()
{
    ui->groupBox_2->hide();
    setWindowTitle(tr("Save As"));
}

QStringList NewProjectDialog::models() const
{
    QStringList names;
    for (int i = 0; i < ui->comboBox->count(); ++i)
        names << ui->comboBox->itemText(i);
    return names;
}

void NewProjectDialog::setFields(const QString &name, const QString &dir, int modelIndex)
{
    ui->nameLineEdit->setText(name);
    ui->pathLineEdit->setText(dir);
    ui->comboBox->setCurrentIndex(modelIndex);
}

void NewProjectDialog::updateTargetPreview(const QString &model)
{
    ui->label_4->clear();
    ui->label_5->clear();
    const QPixmap picture(QCoreApplication::applicationDirPath() + QStringLiteral("/simulation/")
                          + m_resource.getSimulationFolder(model) + QStringLiteral("/adv.png"));
    if (!picture.isNull())
        ui->label_4->setPixmap(picture.scaled(ui->label_4->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // With its size hint ignored, the picture cannot stretch the layout.
    ui->label_4->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ui->label_5->setText(m_resource.getModelDescription(model));
}

void NewProjectDialog::on_comboBox_currentIndexChanged(int index)
{
    if (index >= 0)
        updateTargetPreview(ui->comboBox->currentText());
}

void NewProjectDialog::on_pathButton_clicked()
{
    const QString dir = m_prompts.existingFolder(this, tr("Open Directory"), ui->pathLineEdit->text());
    if (!dir.isEmpty())
        ui->pathLineEdit->setText(dir);
}

void NewProjectDialog::accept()
{
    m_projectName = ui->nameLineEdit->text();
    m_projectDir = ui->pathLineEdit->text();
    m_deviceName = ui->comboBox->currentText();
    // Switching skips the location check. The flag is cleared before closing, so isSwitchMode is
    // false once the dialog was accepted.
    if (m_switchMode) {
        m_switchMode = false;
        QDialog::accept();
        return;
    }
    const LocationCheck check = checkProjectLocation(m_projectName, m_projectDir);
    // Returning without QDialog::accept keeps the dialog open with the entries in place for
    // correction.
    if (check != LocationCheck::Ok) {
        QString title, text;
        locationWarning(check, &title, &text);
        m_prompts.warning(nullptr, title, text);
        return;
    }
    QDialog::accept();
}
