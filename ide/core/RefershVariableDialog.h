// Asked at each reference while the rename of an IO-mapping variable is carried
// through the program and the display pages.
#pragma once

#include <QDialog>

// renameSyncChoice and renameSyncStarted, shared with every reference updater.
#include "foundation/SharedTables.h"

namespace Ui {
class RefershVariableDialog;
}

class RefershVariableDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RefershVariableDialog(const QString &message, QWidget *parent = nullptr);
    ~RefershVariableDialog() override;
    void selectChoice(int code);
    void storeChoice();
    bool isCancelEnabled() const;

public slots:
    void accept() override;

private:
    Ui::RefershVariableDialog *ui;
};
