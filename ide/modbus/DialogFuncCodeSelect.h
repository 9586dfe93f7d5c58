// The modal choice of the function code of a new block: eight radio buttons.
#pragma once

#include <QDialog>

namespace Ui {
class DialogFuncCodeSelect;
}
class QButtonGroup;

class DialogFuncCodeSelect : public QDialog
{
    Q_OBJECT
public:
    explicit DialogFuncCodeSelect(QWidget *parent = nullptr);
    ~DialogFuncCodeSelect() override;
    int functionCode() const { return m_functionCode; }
    QButtonGroup *buttonGroup() const { return m_group; }

private:
    Ui::DialogFuncCodeSelect *ui;
    QButtonGroup *m_group;
    int m_functionCode = 1;
};
