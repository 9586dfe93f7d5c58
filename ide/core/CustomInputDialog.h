// The one-line text and password prompt of the IDE.
#pragma once

#include <QDialog>
#include <QLineEdit>

#include <functional>

namespace Ui {
class CustomInputDialog;
}

class CustomInputDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CustomInputDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CustomInputDialog() override;

    static QString getText(QWidget *parent, const QString &title, const QString &label,
                           QLineEdit::EchoMode mode = QLineEdit::Normal, const QString &text = QString(),
                           bool *ok = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Runs instead of exec (scripted use); gets the prepared dialog, returns the result code.
    static void setRunner(std::function<int(CustomInputDialog *)> runner);

    QLineEdit *lineEdit() const;
    bool isEyeButtonShown() const;

private slots:
    void on_pushButton_passwordVisiable_pressed();
    void on_pushButton_passwordVisiable_released();

private:
    Ui::CustomInputDialog *ui;
};
