// The editing page of one field table: the table view and the buttons to add,
// remove and recalculate variables, to edit addresses by hand and to import
// and export CSV files.
#pragma once

#include <QWidget>

namespace Ui {
class FieldVarWidget;
}
class FieldTableModel;
class FieldTableView;
class UserPrompts;

class FieldVarWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FieldVarWidget(FieldTableModel *model, QWidget *parent = nullptr);
    // Hand editing of addresses ends with the page.
    ~FieldVarWidget() override;
    FieldTableView *tableView() const;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void on_checkBox_stateChanged(int state);
    void on_pushButton_Import_clicked();
    void on_pushButton_Export_clicked();

private:
    UserPrompts &prompts() const;
    Ui::FieldVarWidget *ui;
    FieldTableModel *m_model;
};
