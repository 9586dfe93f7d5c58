/*
 * Shows a text in an editor and copies it into m_text on accept, so after a cancel text() is
 * empty, whatever the initial text was.
 */
#include "CommentEditDialog.h"

#include "ui_CommentEditDialog.h"

CommentEditDialog::CommentEditDialog(const QString &initialText, QWidget *parent)
    : QDialog(parent), ui(new Ui::CommentEditDialog)
{
    ui->setupUi(this);
    QFont font = ui->textEdit->font();
    font.setPixelSize(14);
    ui->textEdit->setFont(font);
    ui->textEdit->setPlainText(initialText);
}

CommentEditDialog::~CommentEditDialog() { delete ui; }

void CommentEditDialog::accept()
{
    m_text = ui->textEdit->toPlainText();
    QDialog::accept();
}
