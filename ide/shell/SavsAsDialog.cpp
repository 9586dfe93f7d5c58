/*
 * Lets the user choose a name and a base folder and shows the project path that results. The line
 * edits hold the working state; the slots, connected by name in setupUi(), rebuild the path from
 * them. accept() checks the location and only then copies the texts into m_projectName and
 * m_baseDir.
 */
#include "SavsAsDialog.h"

#include "ProjectLocation.h"
#include "core/MessageBoxWidth.h"
#include "foundation/UserPrompts.h"
#include "ui_SavsAsDialog.h"


SavsAsDialog::SavsAsDialog(UserPrompts &prompts, QWidget *parent)
    : QDialog(parent), ui(new Ui::SavsAsDialog), m_prompts(prompts)
{
    ui->setupUi(this);
    initBaseDirectory();
}

SavsAsDialog::~SavsAsDialog() { delete ui; }

void SavsAsDialog::initBaseDirectory()
{
    m_baseDir = defaultProjectBaseDir();
    ui->lineEdit_Path->setText(m_baseDir);
}

void SavsAsDialog::updateFullPath()
{
    ui->lineEdit_fullPath->setText(projectFilePathFor(ui->lineEdit_Path->text(), ui->lineEdit_Name->text()));
}

QString SavsAsDialog::fullPathText() const { return ui->lineEdit_fullPath->text(); }

void SavsAsDialog::setFields(const QString &name, const QString &baseDir)
{
    ui->lineEdit_Name->setText(name);
    ui->lineEdit_Path->setText(baseDir);
    m_projectName = name;
    m_baseDir = baseDir;
    updateFullPath();
}

void SavsAsDialog::on_lineEdit_Name_editingFinished() { updateFullPath(); }

void SavsAsDialog::on_lineEdit_Path_editingFinished() { updateFullPath(); }

void SavsAsDialog::on_lineEdit_Name_textEdited(const QString &text)
{
    // An emptied field keeps the last path on show while typing; the editingFinished slot then
    // updates it without this test.
    if (!text.isEmpty())
        updateFullPath();
}

void SavsAsDialog::on_lineEdit_Path_textEdited(const QString &text)
{
    if (!text.isEmpty())
        updateFullPath();
}

void SavsAsDialog::on_pushButton_clicked()
{
    const QString dir = m_prompts.existingFolder(this, tr("Open Directory"), ui->lineEdit_Path->text());
    if (!dir.isEmpty()) {
        ui->lineEdit_Path->setText(dir);
        updateFullPath();
    }
}

// True covers both a free location and an existing folder, so existingFolder tells them apart.
// Title and text are filled only on false.
bool SavsAsDialog::checkLocation(QString *title, QString *text, bool *existingFolder) const
{
    const LocationCheck check = checkProjectLocation(ui->lineEdit_Name->text(), ui->lineEdit_Path->text());
    *existingFolder = check == LocationCheck::FolderExists;
    if (check == LocationCheck::Ok || *existingFolder)
        return true;
    locationWarning(check, title, text);
    return false;
}

void SavsAsDialog::accept()
{
    // The same rules as for a new project; an existing folder is used only when the user agrees.
    QString title, text;
    bool existing = false;
    if (!checkLocation(&title, &text, &existing)) {
        m_prompts.warning(nullptr, title, text);
        // Returning without QDialog::accept() keeps the dialog open, so the entry can be
        // corrected.
        return;
    }
    // No is the default button, so files are replaced only after a deliberate Yes.
    if (existing
        && m_prompts.question(nullptr, QStringLiteral("Warning"),
                              tr("The folder already exists. Files of the same name in it will be replaced.\nUse it "
                                 "anyway?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    m_baseDir = ui->lineEdit_Path->text();
    m_projectName = ui->lineEdit_Name->text();
    QDialog::accept();
}
