// Lets the user pick a function or function block by name; any typed text is
// an answer.
#pragma once

#include <QDialog>
#include <QStringList>

namespace Ui {
class FunctionSelectDialog;
}

class FunctionSelectDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FunctionSelectDialog(QWidget *parent = nullptr);
    ~FunctionSelectDialog() override;
    // The choices, with a completer that finds a name by any part, in any case.
    void setBlockNames(const QStringList &names);
    QString selectedName() const;

private:
    Ui::FunctionSelectDialog *ui;
};
