// The array definition of one variable: a scalar, or up to three dimensions of
// integer bounds. The cell editor of a table's Array column.
#pragma once

#include <QDialog>

#include "variables/ArrayDefine.h"
#include "ui_ArrayDefineDialog.h"

class QButtonGroup;
class QLineEdit;
class UserPrompts;

class ArrayDefineDialog : public QDialog
{
    Q_OBJECT
public:
    // Illegal bounds are reported through the prompts.
    ArrayDefineDialog(const ArrayDefine &define, UserPrompts &prompts, QWidget *parent = nullptr);

    ArrayDefine arrayDefine() const { return m_define; }
    // The form, for the table's tests and for callers that fill it.
    Ui::ArrayDefineDialog &form() { return m_ui; }

public slots:
    void handleRadio(int id, bool checked);
    void accept() override;
    void on_lineEdit_textChanged();
    void on_lineEdit_2_textChanged();
    void on_lineEdit_3_textChanged();
    void on_lineEdit_4_textChanged();
    void on_lineEdit_5_textChanged();
    void on_lineEdit_6_textChanged();

private:
    // Fields 1 to 6: lower and upper bound of dimensions 1 to 3.
    QLineEdit *boundEdit(int field) const;
    qint32 readBound(int field, bool *ok) const;
    bool isDimensionEmpty(int dimension) const;
    // Upper - lower + 1 in 64 bits, -1 when a bound does not read or the size is below 1.
    qint64 dimensionSize(int dimension) const;
    void setBoundEditsEnabled(bool enabled);
    void showSize(int dimension);

    Ui::ArrayDefineDialog m_ui;
    ArrayDefine m_define;
    QButtonGroup *m_group = nullptr;
    UserPrompts &m_prompts;
};
