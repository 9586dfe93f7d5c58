/*
 * Lets the user set, change or remove the password held in m_password. The constructor shows the
 * state that the given password implies, the slots keep the form in step with the user's choices,
 * and accept() is the one place after construction that changes m_password. A refused entry or a
 * cancelled dialog therefore leaves the old password for getPassword() to return.
 */
#include "SecurityConfigDialog.h"

#include "core/MessageBoxWidth.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "ui_SecurityConfigDialog.h"

SecurityConfigDialog::SecurityConfigDialog(UserPrompts &prompts, const QString &currentPassword, QWidget *parent)
    : QDialog(parent), ui(new Ui::SecurityConfigDialog), m_password(currentPassword), m_prompts(prompts)
{
    // setupUi() connects the on_... slots by their names, so a renamed slot loses its signal
    // without a compile error.
    ui->setupUi(this);
    if (!m_password.isEmpty())
        ui->radioButton_Encryption->setChecked(true);
    else
        ui->radioButton_NoProtection->setChecked(true);
    // setChecked() emits no clicked(), so the slot that hides the group does not run here.
    if (ui->radioButton_NoProtection->isChecked())
        ui->groupBox->hide();
    updateCurrentPasswordRow();
}

SecurityConfigDialog::~SecurityConfigDialog() { delete ui; }

void SecurityConfigDialog::updateCurrentPasswordRow()
{
    const bool blank = isBlank(m_password);
    ui->label_currentPassword->setHidden(blank);
    ui->lineEdit_CurrentPassword->setHidden(blank);
}

// One point for eight or more characters and one for each kind present: ASCII lower case, upper
// case, digit and punctuation, so 0 to 5. "abc12345" scores 1 + 1 + 1 = 3, which the label calls
// Better; "Abcdef1!" scores 5, Good.
int SecurityConfigDialog::passwordStrength(const QString &text)
{
    int score = text.size() > 7 ? 1 : 0;
    bool lower = false, upper = false, digit = false, punct = false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        lower |= u >= 'a' && u <= 'z';
        upper |= u >= 'A' && u <= 'Z';
        digit |= u >= '0' && u <= '9';
        // 33 to 126 is visible ASCII; a space or a character outside ASCII adds no point here.
        punct |= u > 32 && u < 127 && !c.isLetterOrNumber();
    }
    return score + lower + upper + digit + punct;
}

void SecurityConfigDialog::on_lineEdit_NewPassword_textChanged(const QString &text)
{
    ui->label_passwordStrength->setStyleSheet(QString());
    const int score = passwordStrength(text);
    QString label, colour;
    if (score == 0) {
        label = QStringLiteral("Very Weak");
        colour = QStringLiteral("red");
    } else if (score <= 2) {
        label = QStringLiteral("Weak");
        colour = QStringLiteral("orange");
    } else if (score <= 4) {
        label = QStringLiteral("Better");
        colour = QStringLiteral("yellow");
    } else {
        label = QStringLiteral("Good");
        colour = QStringLiteral("green");
    }
    ui->label_passwordStrength->setText(label);
    ui->label_passwordStrength->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; border: 1px solid black; }").arg(colour));
}

QString SecurityConfigDialog::strengthText() const { return ui->label_passwordStrength->text(); }

QString SecurityConfigDialog::strengthStyle() const { return ui->label_passwordStrength->styleSheet(); }

void SecurityConfigDialog::setEntries(bool encrypt, const QString &current, const QString &newPassword,
                                      const QString &confirm)
{
    (encrypt ? ui->radioButton_Encryption : ui->radioButton_NoProtection)->setChecked(true);
    // Set directly, since the clicked() slots do not follow setChecked().
    ui->groupBox->setVisible(encrypt);
    ui->lineEdit_CurrentPassword->setText(current);
    ui->lineEdit_NewPassword->setText(newPassword);
    ui->lineEdit_ConfirmNewPassword->setText(confirm);
}

void SecurityConfigDialog::on_pushButton_ShowOrHidePassword_pressed()
{
    ui->lineEdit_NewPassword->setEchoMode(QLineEdit::Normal);
}

void SecurityConfigDialog::on_pushButton_ShowOrHidePassword_released()
{
    ui->lineEdit_NewPassword->setEchoMode(QLineEdit::Password);
}

void SecurityConfigDialog::on_radioButton_NoProtection_clicked()
{
    if (ui->radioButton_NoProtection->isChecked())
        ui->groupBox->hide();
}

void SecurityConfigDialog::on_radioButton_Encryption_clicked()
{
    if (ui->radioButton_Encryption->isChecked())
        ui->groupBox->show();
}

void SecurityConfigDialog::accept()
{
    const bool protectedNow = !isBlank(m_password);
    if (ui->radioButton_NoProtection->isChecked()) {
        // The open project was decrypted with the password: removing it asks for nothing.
        m_password.clear();
        QDialog::accept();
        return;
    }
    const QString newPassword = ui->lineEdit_NewPassword->text();
    const QString confirm = ui->lineEdit_ConfirmNewPassword->text();
    // Asked only where a password was set, the same test that shows the current password's row.
    if (protectedNow && ui->lineEdit_CurrentPassword->text() != m_password) {
        m_prompts.warning(nullptr, QStringLiteral("warning!"), tr("The current password is not correct."));
        return;
    }
    // A blank new password is refused even when both fields agree: protection is taken off through
    // the other button.
    if (newPassword != confirm || isBlank(newPassword)) {
        m_prompts.warning(nullptr, QStringLiteral("warning!"), tr("The password and its confirmation do not match."));
        return;
    }
    m_password = newPassword;
    QDialog::accept();
}
