// Lists the linked user libraries of the owner and links and unlinks them; every
// change is applied by the owner at once, so Close only closes.
#pragma once

#include <QDialog>

class LibraryManagerModel;
class UserLibraryLinks;

namespace Ui {
class ManagerLibraryDialog;
}

class ManagerLibraryDialog : public QDialog
{
    Q_OBJECT
public:
    ManagerLibraryDialog(UserLibraryLinks *owner, QWidget *parent = nullptr);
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
};
