// Asked before a project inside the template folder is saved.
#pragma once

#include <QDialog>

namespace Ui {
class SaveTemplateDialog;
}
class UserPrompts;

class SaveTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    enum Choice { Cancelled, SaveAs, OverwriteTemplate };
    explicit SaveTemplateDialog(QWidget *parent = nullptr);
    ~SaveTemplateDialog() override;
    Choice choice() const;
    bool isSaveAs() const;

    // The dialog run through the prompts; Cancelled unless it was accepted.
    static Choice ask(UserPrompts &prompts);

private:
    Ui::SaveTemplateDialog *ui;
};
