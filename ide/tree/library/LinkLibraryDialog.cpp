#include "LinkLibraryDialog.h"

#include "LibraryPrompts.h"
#include "foundation/Utils.h"
#include "ui_LinkLibraryDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
LinkLibraryDialog::FileAsker &fileAsker()
{
    static LinkLibraryDialog::FileAsker asker = [](const QString &caption, const QString &filter) {
        return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
    };
    return asker;
}
} // namespace

LinkLibraryDialog::LinkLibraryDialog(QWidget *parent) : QDialog(parent), ui(new Ui::LinkLibraryDialog)
{
    ui->setupUi(this);
}

LinkLibraryDialog::~LinkLibraryDialog() { delete ui; }

void LinkLibraryDialog::setFileAsker(FileAsker asker) { fileAsker() = std::move(asker); }

void LinkLibraryDialog::on_pushButton_clicked()
{
    const QString path = fileAsker()(tr("Select Library File"), QStringLiteral("Import lib(*poulib)"));
    if (path.isEmpty())
        return;
    m_linkPath = path;
    ui->lineEdit_LinkPath->setText(path);
    ui->lineEdit->setText(QFileInfo(path).baseName());
}

void LinkLibraryDialog::accept()
{
    QString name = ui->lineEdit->text();
    if (stripAllWhitespace(name)) {
        LibraryPrompts::warn(QStringLiteral("warning"), tr("Name cannot be empty!"));
        return;
    }
    // The name is a key of the settings file, where these separate groups.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        LibraryPrompts::warn(QStringLiteral("warning"), tr("Name cannot contain '/' or '\\'!"));
        return;
    }
    m_linkName = name;
    if (m_linkPath.isEmpty()) {
        LibraryPrompts::warn(QStringLiteral("warning"), tr("Link is empty!"));
        return;
    }
    if (!QFileInfo(m_linkPath).isFile()) {
        LibraryPrompts::warn(QStringLiteral("warning"), tr("The link path is invalid!"));
        return;
    }
    QDialog::accept();
}
