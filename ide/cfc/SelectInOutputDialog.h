// Asks which kind of variable item a dropped variable becomes: 0 input,
// 1 output, 2 in-out.
#pragma once

#include <QDialog>

namespace Ui {
class SelectInOutputDialog;
}

class SelectInOutputDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SelectInOutputDialog(QWidget *parent = nullptr);
    ~SelectInOutputDialog() override;
    int selectedKind() const { return m_selectedKind; }

private:
    Ui::SelectInOutputDialog *ui;
    int m_selectedKind = 0;
};
