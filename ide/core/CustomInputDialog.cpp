/*
 * Asks for one line of text: getText builds a dialog on the stack, fills it, runs it through the
 * given prompts and reads the answer before the dialog goes. In password mode a button shows the
 * text while it is held down.
 */
#include "CustomInputDialog.h"

#include "foundation/UserPrompts.h"
#include "ui_CustomInputDialog.h"

CustomInputDialog::CustomInputDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(new Ui::CustomInputDialog)
{
    ui->setupUi(this);
    ui->pushButton_passwordVisiable->hide();
}

CustomInputDialog::~CustomInputDialog() { delete ui; }

QLineEdit *CustomInputDialog::lineEdit() const { return ui->lineEdit; }

// isHidden tells the explicit hide apart from a dialog not yet shown, where isVisible would be
// false either way.
bool CustomInputDialog::isEyeButtonShown() const { return !ui->pushButton_passwordVisiable->isHidden(); }

QString CustomInputDialog::getText(UserPrompts &prompts, QWidget *parent, const QString &title, const QString &label,
                                   QLineEdit::EchoMode mode, const QString &text, bool *ok, Qt::WindowFlags flags)
{
    CustomInputDialog dialog(parent, flags);
    dialog.setWindowTitle(title);
    dialog.ui->label->setText(label);
    dialog.ui->lineEdit->setEchoMode(mode);
    dialog.ui->pushButton_passwordVisiable->setVisible(mode == QLineEdit::Password);
    dialog.ui->lineEdit->setText(text);
    dialog.ui->lineEdit->selectAll();
    const int result = prompts.exec(&dialog);
    const bool accepted = result == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    // Cancelling and accepting an empty line both give an empty string; only ok tells them apart.
    return accepted ? dialog.ui->lineEdit->text() : QString();
}

void CustomInputDialog::on_pushButton_passwordVisiable_pressed() { ui->lineEdit->setEchoMode(QLineEdit::Normal); }

void CustomInputDialog::on_pushButton_passwordVisiable_released() { ui->lineEdit->setEchoMode(QLineEdit::Password); }
