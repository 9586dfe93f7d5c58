// Protects the open project with a password, changes it or removes it.
#pragma once

#include <QDialog>

namespace Ui {
class SecurityConfigDialog;
}
class UserPrompts;

class SecurityConfigDialog : public QDialog
{
    Q_OBJECT
public:
    // prompts: where its warnings go.
    SecurityConfigDialog(UserPrompts &prompts, const QString &currentPassword, QWidget *parent = nullptr);
    ~SecurityConfigDialog() override;

    QString getPassword() const { return m_password; }
    static int passwordStrength(const QString &text);
    void updateCurrentPasswordRow();

    // For scripted use: fill the fields as a user would.
    void setEntries(bool encrypt, const QString &current, const QString &newPassword, const QString &confirm);
    QString strengthText() const;
    QString strengthStyle() const;

public slots:
    void accept() override;

private slots:
    void on_pushButton_ShowOrHidePassword_pressed();
    void on_pushButton_ShowOrHidePassword_released();
    void on_radioButton_NoProtection_clicked();
    void on_radioButton_Encryption_clicked();
    void on_lineEdit_NewPassword_textChanged(const QString &text);

private:
    Ui::SecurityConfigDialog *ui;
    QString m_password;
    UserPrompts &m_prompts;
};
