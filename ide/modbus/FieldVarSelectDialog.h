// The chooser of the variable column of the Modbus register tables: a filterable
// list of field variables and the entry "CLEAR", which hands back the
// configuration's blank record and so clears the binding.
#pragma once

#include <QDialog>
#include <QList>

struct FieldVariableRecord;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStandardItemModel;

class FieldVarSelectDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int RecordRole = Qt::UserRole + 1;

    explicit FieldVarSelectDialog(QWidget *parent = nullptr);
    // Builds the list once; "CLEAR", which hands back the blank record, comes last when there is one.
    void setVariables(const QList<FieldVariableRecord *> &records, FieldVariableRecord *blank = nullptr);
    FieldVariableRecord *selectedRecord() const { return m_selected; }

    QLineEdit *filterEdit() const { return m_lineEdit; }
    QListView *listView() const { return m_listView; }

public slots:
    void accept() override;

private:
    QLineEdit *m_lineEdit;
    QListView *m_listView;
    FieldVariableRecord *m_selected = nullptr;
    QStandardItemModel *m_listModel = nullptr;
    QSortFilterProxyModel *m_filterModel = nullptr;
};
