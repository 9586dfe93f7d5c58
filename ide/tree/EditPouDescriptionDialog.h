// The dialog of a POU node's "Edit Description": the POU's name above its
// description, which the user edits as plain text.
#pragma once

#include <QDialog>

namespace Ui {
class EditPouDescriptionDialog;
}

class EditPouDescriptionDialog : public QDialog
{
    Q_OBJECT
public:
    EditPouDescriptionDialog(const QString &pouName, const QString &description, QWidget *parent = nullptr);
    ~EditPouDescriptionDialog() override;
    QString description() const;

private:
    Ui::EditPouDescriptionDialog *ui;
};
