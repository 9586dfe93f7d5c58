// Picks the program of a new program instance of a task.
#pragma once

#include <QDialog>

class QStandardItemModel;
class QTreeView;

class TaskAddProgramDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TaskAddProgramDialog(const QList<QStringList> &rows, QWidget *parent = nullptr);
    void accept() override;
    QString selectedProgram() const { return m_selected; }
    QTreeView *treeView() const { return m_view; }

private:
    QTreeView *m_view;
    QStandardItemModel *m_model;
    QString m_selected;
};
