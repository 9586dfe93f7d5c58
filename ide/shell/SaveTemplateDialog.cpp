/*
 * Turns the radio button and the dialog's result into one Choice; ask() reads the button only
 * after acceptance.
 */
#include "SaveTemplateDialog.h"

#include "ui_SaveTemplateDialog.h"

#include "foundation/UserPrompts.h"

SaveTemplateDialog::SaveTemplateDialog(QWidget *parent) : QDialog(parent), ui(new Ui::SaveTemplateDialog)
{
    ui->setupUi(this);
}

SaveTemplateDialog::~SaveTemplateDialog() { delete ui; }

SaveTemplateDialog::Choice SaveTemplateDialog::choice() const
{
    // Anything but a checked save-as button counts as overwriting.
    return isSaveAs() ? SaveAs : OverwriteTemplate;
}

bool SaveTemplateDialog::isSaveAs() const { return ui->radioButton_saveAs->isChecked(); }

SaveTemplateDialog::Choice SaveTemplateDialog::ask(UserPrompts &prompts)
{
    SaveTemplateDialog dialog;
    return prompts.exec(&dialog) == QDialog::Accepted ? dialog.choice() : Cancelled;
}
