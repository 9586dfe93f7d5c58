/*
 * Runs a two-page wizard that gathers a project name, folder, controller model and expansion
 * modules. Picking a series fills m_master, picking a row there copies the model into m_current,
 * and once name, folder and model are present Next is enabled. Next validates, stores the results
 * and shows the second page, where modules are copied from m_catalogue into m_chosen. Turning the
 * page of stackedWidget sets the Previous, Next and OK buttons through its slot. The scripted
 * steps go through the same slots or helpers as mouse and keyboard, so both routes keep the same
 * state.
 */
#include "CreateNewProjectDialog.h"

#include "CreateNewProjectModels.h"
#include "ProjectLocation.h"
#include "foundation/PublicResource.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "foundation/WindowPlacement.h"
#include "ui_CreateNewProjectDialog.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {
// Upper limit of the chosen list: with 7 modules in it an eighth is refused. addExtension enforces
// this, while the button states merely mirror it.
const int maxExtensions = 7;
} // namespace

CreateNewProjectDialog::CreateNewProjectDialog(UserPrompts &prompts, const PublicResource &resource, QWidget *parent)
    : QDialog(parent),
      ui(new Ui::CreateNewProjectDialog),
      m_master(new CreateNewProjectMasterModel(this)),
      m_catalogue(new CreateNewProjectExtendModel(this)),
      m_chosen(new CreateNewProjectExtendModel(this)),
      m_prompts(prompts),
      m_resource(resource)
{
    // setupUi also connects the slots by their names (on_, object, signal), so renaming a slot
    // breaks its link without a build error.
    ui->setupUi(this);
    // The pages scroll on a screen too small for them; the step and dialog buttons stay.
    WindowPlacement::putInScrollArea(ui->stackedWidget);
    ui->stackedWidget->setCurrentIndex(0);
    // The buttons are disabled after setCurrentIndex, because a page change there would run
    // on_stackedWidget_currentChanged, which enables Next for page 0.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    ui->pushButton_PreviousPage->setEnabled(false);
    ui->pushButton_NextPage->setEnabled(false);
    m_series = resource.getDeviceInfoMap();
    const QList<QRadioButton *> buttons = {ui->radioButton_NOXA_1, ui->radioButton_NOXA_2, ui->radioButton_NOXA_3};
    const QStringList keys = {QStringLiteral("NOXA_1"), QStringLiteral("NOXA_2"), QStringLiteral("NOXA_3")};
    // A series missing from the catalogue keeps its button hidden; the two lists are matched by
    // position, so they must stay in the same order.
    for (int i = 0; i < 3; ++i)
        buttons[i]->setVisible(m_series.contains(keys[i]));
    ui->pushButton_addExtend->setEnabled(false);
    ui->pushButton_deleteExtend->setEnabled(false);

    ui->tableView->setTableModel(m_master);
    ui->tableView_Extensions->setTableModel(m_catalogue);
    m_catalogue->setDevices(resource.getExtensionDevices());
    ui->tableView_selectExtensions->setTableModel(m_chosen);
    // The module group stays hidden until a model with supportsExtension is picked.
    ui->groupBox_5->hide();

    ui->lineEdit_ProjectDir->setText(defaultProjectBaseDir());
    m_projectDir = ui->lineEdit_ProjectDir->text();
}

CreateNewProjectDialog::~CreateNewProjectDialog() { delete ui; }

// The chosen list itself is kept: with three modules picked, a model without the bus yields an
// empty list, and going back to one with it yields the three again.
QStringList CreateNewProjectDialog::getExtensions() const
{
    // A model without expansion bus gets none, whatever was picked before.
    return m_current.supportsExtension ? m_chosen->deviceNames() : QStringList();
}

// Resets the model choice along with the table, since a row number of the old series means nothing
// in the new one. Next must be disabled here because enableNextWhenComplete can only turn it on. A
// key that m_series lacks gives an empty table.
void CreateNewProjectDialog::selectSeries(const QString &key)
{
    m_master->setDevices(m_series.value(key));
    m_seriesKey = key;
    m_selectedRow = -1;
    m_current = DeviceModelInfo();
    ui->pushButton_NextPage->setEnabled(false);
}

void CreateNewProjectDialog::on_radioButton_NOXA_1_clicked(bool on)
{
    if (on)
        selectSeries(QStringLiteral("NOXA_1"));
}

void CreateNewProjectDialog::on_radioButton_NOXA_2_clicked(bool on)
{
    if (on)
        selectSeries(QStringLiteral("NOXA_2"));
}

void CreateNewProjectDialog::on_radioButton_NOXA_3_clicked(bool on)
{
    if (on)
        selectSeries(QStringLiteral("NOXA_3"));
}

// A model counts as picked when its velkorName is not blank, although the table shows norvaltName;
// a model without the former never enables Next.
bool CreateNewProjectDialog::isComplete() const
{
    return !isBlank(ui->lineEdit_ProjectName->text()) && !isBlank(ui->lineEdit_ProjectDir->text())
           && !isBlank(m_current.velkorName);
}

void CreateNewProjectDialog::on_tableView_clicked(const QModelIndex &index)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return;
    // The row is kept beside the copied model because the picture and the device name are later
    // looked up by row in m_master.
    m_selectedRow = index.row();
    m_current = m_master->deviceAt(m_selectedRow);
    enableNextWhenComplete();
    ui->groupBox_5->setVisible(m_current.supportsExtension);
}

// Next is offered once name, folder and model are there; it is not taken back while typing.
void CreateNewProjectDialog::enableNextWhenComplete()
{
    if (isComplete())
        ui->pushButton_NextPage->setEnabled(true);
}

void CreateNewProjectDialog::on_lineEdit_ProjectName_editingFinished() { enableNextWhenComplete(); }

// m_projectDir follows the field on each edit, so getProjectDir can return a folder that validate
// has not yet checked.
void CreateNewProjectDialog::on_lineEdit_ProjectDir_editingFinished()
{
    m_projectDir = ui->lineEdit_ProjectDir->text();
    enableNextWhenComplete();
}

void CreateNewProjectDialog::on_lineEdit_ProjectName_textEdited(const QString &) { enableNextWhenComplete(); }

void CreateNewProjectDialog::on_lineEdit_ProjectDir_textEdited(const QString &text)
{
    m_projectDir = text;
    enableNextWhenComplete();
}

void CreateNewProjectDialog::on_pushButton_SelectPath_clicked()
{
    const QString dir = m_prompts.existingFolder(nullptr, tr("Open Directory"), ui->lineEdit_ProjectDir->text());
    // An empty answer leaves the current folder in place. setText does not emit textEdited, so
    // m_projectDir is set by hand.
    if (!dir.isEmpty()) {
        ui->lineEdit_ProjectDir->setText(dir);
        m_projectDir = dir;
    }
}

// Checks in a fixed order and stops at the first failure, with a warning and the focus on the
// field to correct. The name comes first because it becomes part of the path tested last: folder
// "/work" and name "Pump1" are refused if "/work/Pump1" exists. The name is stored only when all
// three checks pass.
bool CreateNewProjectDialog::validate()
{
    const QString name = ui->lineEdit_ProjectName->text();
    const QString dir = ui->lineEdit_ProjectDir->text();
    if (!isValidIdentifier(name)) {
        m_prompts.warning(nullptr, QStringLiteral("warning!"), tr("The project Name is invalid!"));
        ui->lineEdit_ProjectName->setFocus();
        return false;
    }
    if (!fileExists(dir)) {
        m_prompts.warning(nullptr, QStringLiteral("warning!"), tr("The path you edited does not exist!"));
        ui->lineEdit_ProjectDir->setFocus();
        return false;
    }
    if (fileExists(dir + QLatin1Char('/') + name)) {
        m_prompts.warning(nullptr, QStringLiteral("warning!"),
                    tr("The project already exists. Please choose another path or rename it!"));
        ui->lineEdit_ProjectDir->setFocus();
        return false;
    }
    m_projectName = name;
    m_projectDir = dir;
    return true;
}

void CreateNewProjectDialog::showModelPicture()
{
    // Clearing first keeps the previous model's picture from staying when the new one has no
    // readable file.
    ui->label_masterImage->clear();
    const QPixmap picture(QCoreApplication::applicationDirPath() + QStringLiteral("/simulation/")
                          + m_resource.getSimulationFolder(m_master->deviceNameAt(m_selectedRow))
                          + QStringLiteral("/adv.png"));
    // The picture fits inside 180 by 140 without distortion: one of 360 by 140 becomes 180 by 70.
    if (!picture.isNull())
        ui->label_masterImage->setPixmap(picture.scaled(180, 140, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // With the Ignored policy the pixmap's size does not drive the layout of the page.
    ui->label_masterImage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void CreateNewProjectDialog::on_pushButton_NextPage_clicked()
{
    if (!validate())
        return;
    showModelPicture();
    m_deviceName = m_master->deviceNameAt(m_selectedRow);
    ui->label_mastReference->setText(m_deviceName);
    ui->label_masterPower->setText(m_current.inputPower);
    ui->label_masterIo->setText(m_current.ioSupport);
    ui->label_masterLCD->setText(m_current.display);
    ui->label_masterComm->setText(m_current.commInterfaces);
    ui->groupBox_5->setVisible(m_current.supportsExtension);
    // The page turns last, after the labels are filled, and this is what enables OK and moves the
    // focus there.
    ui->stackedWidget->setCurrentIndex(1);
}

void CreateNewProjectDialog::on_pushButton_PreviousPage_clicked() { ui->stackedWidget->setCurrentIndex(0); }

// Next is enabled on the way back without a new check, as the first page was complete when it was
// left; picking another series disables it again.
void CreateNewProjectDialog::on_stackedWidget_currentChanged(int index)
{
    QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok);
    const bool last = index == 1;
    ui->pushButton_PreviousPage->setEnabled(last);
    ui->pushButton_NextPage->setEnabled(!last);
    ok->setEnabled(last);
    if (last)
        ok->setFocus();
}

// Add needs both a selected catalogue row and room in the chosen list, so a click at the limit
// disables it.
void CreateNewProjectDialog::on_tableView_Extensions_clicked(const QModelIndex &index)
{
    if (index.isValid() && m_chosen->rowCount() < maxExtensions) {
        if (ui->tableView_Extensions->selectionModel()->hasSelection())
            ui->pushButton_addExtend->setEnabled(true);
    } else {
        ui->pushButton_addExtend->setEnabled(false);
    }
}

void CreateNewProjectDialog::on_tableView_selectExtensions_clicked(const QModelIndex &index)
{
    if (index.isValid())
        ui->pushButton_deleteExtend->setEnabled(true);
}

void CreateNewProjectDialog::on_pushButton_addExtend_clicked()
{
    // The view selects single whole rows, so the first entry is the only one. The selection stays
    // after adding, and pressing again adds the same module a second time.
    const QModelIndexList rows = ui->tableView_Extensions->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        addExtension(rows.first().row());
}

void CreateNewProjectDialog::on_pushButton_deleteExtend_clicked()
{
    const QModelIndexList rows = ui->tableView_selectExtensions->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        m_chosen->removeDevice(rows.first().row());
    // Refreshed after the removal, since the new count decides both buttons.
    refreshExtensionButtons();
}

// The count can only disable a button and a selection can only enable it; with neither, the button
// keeps its state. Going from 7 modules to 6 enables Add again if a catalogue row is still
// selected, and going from 1 to 0 disables Delete.
void CreateNewProjectDialog::refreshExtensionButtons()
{
    if (m_chosen->rowCount() >= maxExtensions)
        ui->pushButton_addExtend->setEnabled(false);
    else if (ui->tableView_Extensions->selectionModel()->hasSelection())
        ui->pushButton_addExtend->setEnabled(true);
    if (m_chosen->rowCount() == 0)
        ui->pushButton_deleteExtend->setEnabled(false);
    else if (ui->tableView_selectExtensions->selectionModel()->hasSelection())
        ui->pushButton_deleteExtend->setEnabled(true);
}

bool CreateNewProjectDialog::addExtension(int catalogueRow)
{
    // The row is checked before deviceAt, which throws on a bad one. Duplicates are accepted, each
    // taking one of the places.
    if (catalogueRow < 0 || catalogueRow >= m_catalogue->rowCount() || m_chosen->rowCount() >= maxExtensions)
        return false;
    m_chosen->appendDevice(m_catalogue->deviceAt(catalogueRow));
    refreshExtensionButtons();
    return true;
}

// Setting the current index selects the row but emits no clicked signal, so the slot is called
// directly. A row outside the model gives an invalid index, which disables Add.
void CreateNewProjectDialog::clickCatalogueRow(int row)
{
    const QModelIndex index = m_catalogue->index(row, 0);
    ui->tableView_Extensions->setCurrentIndex(index);
    on_tableView_Extensions_clicked(index);
}

void CreateNewProjectDialog::clickChosenRow(int row)
{
    const QModelIndex index = m_chosen->index(row, 0);
    ui->tableView_selectExtensions->setCurrentIndex(index);
    on_tableView_selectExtensions_clicked(index);
}

// Slots can be called while their button is disabled, so the state is tested here to act as a real
// press would.
void CreateNewProjectDialog::pressAdd()
{
    if (ui->pushButton_addExtend->isEnabled())
        on_pushButton_addExtend_clicked();
}

void CreateNewProjectDialog::pressDelete()
{
    if (ui->pushButton_deleteExtend->isEnabled())
        on_pushButton_deleteExtend_clicked();
}

bool CreateNewProjectDialog::isAddEnabled() const { return ui->pushButton_addExtend->isEnabled(); }

bool CreateNewProjectDialog::isDeleteEnabled() const { return ui->pushButton_deleteExtend->isEnabled(); }

// textEdited is emitted for typing but not for setText, hence the direct call.
void CreateNewProjectDialog::editName(const QString &text)
{
    ui->lineEdit_ProjectName->setText(text);
    on_lineEdit_ProjectName_textEdited(text);
}

// Both fields are filled before either slot runs, so the completeness check sees the new pair and
// not a mix of old and new.
void CreateNewProjectDialog::setProjectFields(const QString &name, const QString &dir)
{
    ui->lineEdit_ProjectName->setText(name);
    ui->lineEdit_ProjectDir->setText(dir);
    on_lineEdit_ProjectName_editingFinished();
    on_lineEdit_ProjectDir_editingFinished();
}

// An unknown key returns false and leaves the present series and model untouched.
bool CreateNewProjectDialog::chooseSeries(const QString &key)
{
    if (!m_series.contains(key))
        return false;
    selectSeries(key);
    return true;
}

bool CreateNewProjectDialog::chooseModel(int row)
{
    on_tableView_clicked(m_master->index(row, 0));
    // An invalid row makes the slot return early with the old selection, which the comparison
    // detects. The range test is still needed: row -1 with nothing selected would compare equal to
    // m_selectedRow.
    return m_selectedRow == row && row >= 0 && row < m_master->rowCount();
}

// Rows found in m_series can be used in the table because selectSeries hands m_master the same
// list in the same order. Series are searched in key order and the first match decides the result.
bool CreateNewProjectDialog::chooseModelNamed(const QString &model)
{
    for (auto it = m_series.cbegin(); it != m_series.cend(); ++it)
        for (int row = 0; row < it.value().size(); ++row)
            if (it.value().at(row).norvaltName == model)
                return chooseSeries(it.key()) && chooseModel(row) && m_master->deviceNameAt(row) == model;
    return false;
}

bool CreateNewProjectDialog::addExtensionNamed(const QString &name)
{
    // indexOf gives -1 for an unknown name, which addExtension refuses.
    return addExtension(m_catalogue->deviceNames().indexOf(name));
}

bool CreateNewProjectDialog::nextPage()
{
    if (!ui->pushButton_NextPage->isEnabled())
        return false;
    on_pushButton_NextPage_clicked();
    // The page is read back because validate may have refused the input and left page 0 showing.
    return ui->stackedWidget->currentIndex() == 1;
}

int CreateNewProjectDialog::currentPage() const { return ui->stackedWidget->currentIndex(); }

bool CreateNewProjectDialog::isNextEnabled() const { return ui->pushButton_NextPage->isEnabled(); }

bool CreateNewProjectDialog::isOkEnabled() const { return ui->buttonBox->button(QDialogButtonBox::Ok)->isEnabled(); }

bool CreateNewProjectDialog::isExtensionGroupShown() const { return !ui->groupBox_5->isHidden(); }
