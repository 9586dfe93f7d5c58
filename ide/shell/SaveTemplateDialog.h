// Asked before a project inside the template folder is saved.
#pragma once

#include <QDialog>

#include <functional>

namespace Ui {
class SaveTemplateDialog;
}

class SaveTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    enum Choice { Cancelled, SaveAs, OverwriteTemplate };
    explicit SaveTemplateDialog(QWidget *parent = nullptr);
    ~SaveTemplateDialog() override;
    Choice choice() const;
    bool isSaveAs() const;

    static Choice ask();
    static void setAnswer(std::function<Choice()> answer);

private:
    Ui::SaveTemplateDialog *ui;
};
