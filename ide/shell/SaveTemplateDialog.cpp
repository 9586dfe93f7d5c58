#include "SaveTemplateDialog.h"

#include "ui_SaveTemplateDialog.h"

namespace {
std::function<SaveTemplateDialog::Choice()> &answerHook()
{
    static std::function<SaveTemplateDialog::Choice()> hook;
    return hook;
}
} // namespace

SaveTemplateDialog::SaveTemplateDialog(QWidget *parent) : QDialog(parent), ui(new Ui::SaveTemplateDialog)
{
    ui->setupUi(this);
}

SaveTemplateDialog::~SaveTemplateDialog() { delete ui; }

SaveTemplateDialog::Choice SaveTemplateDialog::choice() const
{
    return isSaveAs() ? SaveAs : OverwriteTemplate;
}

bool SaveTemplateDialog::isSaveAs() const { return ui->radioButton_saveAs->isChecked(); }

SaveTemplateDialog::Choice SaveTemplateDialog::ask()
{
    if (answerHook())
        return answerHook()();
    SaveTemplateDialog dialog;
    return dialog.exec() == QDialog::Accepted ? dialog.choice() : Cancelled;
}

void SaveTemplateDialog::setAnswer(std::function<Choice()> answer) { answerHook() = std::move(answer); }
