/*
 * Collects a path through the browse button and a name through its line edit, and closes as
 * accepted only when accept has passed both. The path's line edit is for display: the checks and
 * linkPath use m_linkPath, which only browsing sets.
 */
#include "LinkLibraryDialog.h"

#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "ui_LinkLibraryDialog.h"

#include <QFileInfo>

LinkLibraryDialog::LinkLibraryDialog(UserPrompts &prompts, QWidget *parent)
    : QDialog(parent), ui(new Ui::LinkLibraryDialog), m_prompts(prompts)
{
    ui->setupUi(this);
}

LinkLibraryDialog::~LinkLibraryDialog() { delete ui; }

void LinkLibraryDialog::on_pushButton_clicked()
{
    const QString path
        = m_prompts.openFileName(nullptr, tr("Select Library File"), QString(), QStringLiteral("Import lib(*poulib)"));
    if (path.isEmpty())
        return;
    m_linkPath = path;
    ui->lineEdit_LinkPath->setText(path);
    // baseName stops at the first dot, so "motor.v2.poulib" proposes "motor"; the user can still
    // change it.
    ui->lineEdit->setText(QFileInfo(path).baseName());
}

void LinkLibraryDialog::accept()
{
    QString name = ui->lineEdit->text();
    if (stripAllWhitespace(name)) {
        m_prompts.warning(nullptr, QStringLiteral("warning"), tr("Name cannot be empty!"));
        return;
    }
    // The name is a key of the settings file, where these separate groups.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        m_prompts.warning(nullptr, QStringLiteral("warning"), tr("Name cannot contain '/' or '\\'!"));
        return;
    }
    // Stored before the path is checked, so linkName is meaningful only after the dialog was
    // accepted.
    m_linkName = name;
    if (m_linkPath.isEmpty()) {
        m_prompts.warning(nullptr, QStringLiteral("warning"), tr("Link is empty!"));
        return;
    }
    // The file may have gone since it was chosen; isFile also turns down a folder.
    if (!QFileInfo(m_linkPath).isFile()) {
        m_prompts.warning(nullptr, QStringLiteral("warning"), tr("The link path is invalid!"));
        return;
    }
    QDialog::accept();
}
