// The one-line text and password prompt of the IDE.
#pragma once

#include <QDialog>
#include <QLineEdit>

namespace Ui {
class CustomInputDialog;
}
class UserPrompts;

class CustomInputDialog : public QDialog
{
    Q_OBJECT
public:
    // The eye button starts hidden; getText shows it for the Password echo mode alone.
    explicit CustomInputDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CustomInputDialog() override;

    // The prepared dialog runs through the prompts' exec.
    static QString getText(UserPrompts &prompts, QWidget *parent, const QString &title, const QString &label,
                           QLineEdit::EchoMode mode = QLineEdit::Normal, const QString &text = QString(),
                           bool *ok = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QLineEdit *lineEdit() const;
    bool isEyeButtonShown() const;

private slots:
    // setupUi connects these slots by their names, on_<object>_<signal>: renaming the button in
    // the form or a slot here breaks the link without a compile error.
    void on_pushButton_passwordVisiable_pressed();
    void on_pushButton_passwordVisiable_released();

private:
    // Owned: made in the constructor, deleted in the destructor.
    Ui::CustomInputDialog *ui;
};
