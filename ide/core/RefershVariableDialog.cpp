/*
 * Offers five ways to treat a reference during a rename and keeps the answer in the shared
 * renameSyncChoice, so the next dialog opens with it selected. Accepting stores the choice before
 * the dialog closes; rejecting leaves the shared values unchanged.
 */
#include "RefershVariableDialog.h"

#include "ui_RefershVariableDialog.h"

RefershVariableDialog::RefershVariableDialog(const QString &message, QWidget *parent)
    : QDialog(parent), ui(new Ui::RefershVariableDialog)
{
    ui->setupUi(this);
    // Once a reference changed, the rename can no longer be taken back.
    if (renameSyncStarted)
        ui->radioButton_cancelRename->setEnabled(false);
    ui->label->setText(message);
    selectChoice(renameSyncChoice);
}

RefershVariableDialog::~RefershVariableDialog() { delete ui; }

bool RefershVariableDialog::isCancelEnabled() const { return ui->radioButton_cancelRename->isEnabled(); }

void RefershVariableDialog::selectChoice(int code)
{
    // The position is the stored code: 0 cancel, 1 sync here, 2 sync here and all, 3 skip here, 4
    // out of sync. storeChoice must use the same numbers; its branches stand in another order.
    QRadioButton *buttons[] = {ui->radioButton_cancelRename, ui->radioButton_syncHere, ui->radioButton_syncHereAndAll,
                               ui->radioButton_skipHere, ui->radioButton_outOfSync};
    // Another code leaves the selection as it was.
    if (code >= 0 && code < 5)
        buttons[code]->setChecked(true);
}

void RefershVariableDialog::storeChoice()
{
    if (ui->radioButton_cancelRename->isChecked()) {
        renameSyncChoice = 0;
    } else if (ui->radioButton_skipHere->isChecked()) {
        renameSyncChoice = 3;
    } else if (ui->radioButton_syncHere->isChecked()) {
        renameSyncChoice = 1;
        renameSyncStarted = true;
    } else if (ui->radioButton_outOfSync->isChecked()) {
        renameSyncChoice = 4;
    } else if (ui->radioButton_syncHereAndAll->isChecked()) {
        renameSyncChoice = 2;
        renameSyncStarted = true;
    }
}

void RefershVariableDialog::accept()
{
    storeChoice();
    QDialog::accept();
}
