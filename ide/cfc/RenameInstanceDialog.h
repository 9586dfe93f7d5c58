// Asks for the instance name of a function-block instance; refuses a name that
// is no identifier or that the POU already uses, and stays open until it gets
// an acceptable one or is cancelled.
#pragma once

#include <QDialog>
#include <functional>

namespace Ui {
class RenameInstanceDialog;
}

class RenameInstanceDialog : public QDialog
{
    Q_OBJECT
public:
    // check answers whether a name may be taken (it shows its own warning).
    RenameInstanceDialog(std::function<bool(const QString &)> check, const QString &initialText,
                         QWidget *parent = nullptr);
    ~RenameInstanceDialog() override;
    QString newInstanceName() const;

public slots:
    void accept() override;

private:
    Ui::RenameInstanceDialog *ui;
    std::function<bool(const QString &)> m_check;
};
