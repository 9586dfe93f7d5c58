/*
 * Builds one dialog with two stacked pages and picks the page once, from folderMode. On the folder
 * page the directory in the line edit has to exist before OK closes the dialog, and the caller
 * then reads it through getSavePath; on the question page the dialog's result is itself the
 * answer. Warnings and the folder chooser go through the UserPrompts reference, which has to
 * outlive the dialog.
 */
#include "UploadProjectDialog.h"

#include "core/MessageBoxWidth.h"
#include "foundation/UserPrompts.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

UploadProjectDialog::UploadProjectDialog(UserPrompts &prompts, bool folderMode, const QString &projectPath,
                                         QWidget *parent)
    : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("UploadProjectDialog"));
    setWindowTitle(tr("Upload"));
    auto *layout = new QVBoxLayout(this);
    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("stackedWidget"));

    auto *page = new QWidget(pages);
    page->setObjectName(QStringLiteral("page"));
    auto *pageLayout = new QVBoxLayout(page);
    auto *folderLabel = new QLabel(QStringLiteral("<b>%1</b>").arg(tr("The path for saving the uploaded project:")), page);
    auto *row = new QHBoxLayout();
    savePrjDir = new QLineEdit(page);
    savePrjDir->setObjectName(QStringLiteral("lineEdit_savePrjDir"));
    auto *select = new QPushButton(QStringLiteral("..."), page);
    select->setObjectName(QStringLiteral("pushButton_selectSavePath"));
    select->setMaximumWidth(30);
    row->addWidget(savePrjDir);
    row->addWidget(select);
    pageLayout->addWidget(folderLabel);
    pageLayout->addLayout(row);

    auto *page2 = new QWidget(pages);
    page2->setObjectName(QStringLiteral("page_2"));
    auto *page2Layout = new QVBoxLayout(page2);
    auto *question = new QLabel(
        QStringLiteral("<b>%1</b>").arg(tr("The upload of the project was successful.Do you want to open this project?")),
        page2);
    question->setWordWrap(true);
    auto *row2 = new QHBoxLayout();
    projectPathEdit = new QLineEdit(page2);
    projectPathEdit->setObjectName(QStringLiteral("lineEdit_projectPath"));
    row2->addWidget(new QLabel(tr("Project Path:"), page2));
    row2->addWidget(projectPathEdit);
    page2Layout->addWidget(question);
    page2Layout->addLayout(row2);

    pages->addWidget(page);
    pages->addWidget(page2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(pages);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &UploadProjectDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &UploadProjectDialog::reject);
    // Connects the button named pushButton_selectSavePath to on_pushButton_selectSavePath_clicked
    // by matching the two names. It has to come after the children are created and named, and
    // renaming only the object or only the slot leaves the button without effect.
    QMetaObject::connectSlotsByName(this);

    projectPathEdit->setText(projectPath);
    // The order of the addWidget calls above makes the folder page index 0 and the question page
    // index 1; accept relies on the same numbers.
    pages->setCurrentIndex(folderMode ? 0 : 1);
}

QString UploadProjectDialog::getSavePath() const { return savePrjDir->text(); }

void UploadProjectDialog::on_pushButton_selectSavePath_clicked()
{
    savePrjDir->setText(m_prompts.existingFolder(this, tr("select folder"), QString()));
}

void UploadProjectDialog::accept()
{
    // The question page skips this test, since its user never sees the folder field.
    if (pages->currentIndex() == 0 && !QDir(savePrjDir->text()).exists()) {
        m_prompts.warning(nullptr, QStringLiteral("warning!"), tr("The path does not exist."));
        // Leaving without the base class call keeps the dialog open, so the path can be corrected.
        return;
    }
    QDialog::accept();
}
