// Asks for a link name and a PLC library file (".poulib") to link.
#pragma once

#include <QDialog>

namespace Ui {
class LinkLibraryDialog;
}
class UserPrompts;

class LinkLibraryDialog : public QDialog
{
    Q_OBJECT
public:
    // Browse asks prompts for the file.
    explicit LinkLibraryDialog(UserPrompts &prompts, QWidget *parent = nullptr);
    ~LinkLibraryDialog() override;

    QString linkPath() const { return m_linkPath; }
    QString linkName() const { return m_linkName; }

public slots:
    void on_pushButton_clicked();
    void accept() override;

private:
    QString m_linkPath;
    QString m_linkName;
    Ui::LinkLibraryDialog *ui;
    UserPrompts &m_prompts;
};
