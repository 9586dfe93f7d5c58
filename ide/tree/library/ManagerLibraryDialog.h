// Lists the linked user libraries of the owner and links and unlinks them; every
// change is applied by the owner at once, so Close only closes.
#pragma once

#include <QDialog>

class LibraryManagerModel;
class UserLibraryLinks;
class UserPrompts;

namespace Ui {
class ManagerLibraryDialog;
}

class ManagerLibraryDialog : public QDialog
{
    Q_OBJECT
public:
    // Add runs the link dialog through prompts.
    ManagerLibraryDialog(UserLibraryLinks *owner, UserPrompts &prompts, QWidget *parent = nullptr);
    ~ManagerLibraryDialog() override;

    UserLibraryLinks *owner() const { return m_owner; }
    LibraryManagerModel *model() const { return m_model; }

public slots:
    void on_pushButton_Add_clicked();
    void on_pushButton_clicked();

private:
    Ui::ManagerLibraryDialog *ui;
    UserLibraryLinks *m_owner;
    LibraryManagerModel *m_model;
    UserPrompts &m_prompts;
};
