// Picks the BOOL variable that triggers an interrupt task, with a filter.
#pragma once

#include <QDialog>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStandardItemModel;

class InterruptVarDialog : public QDialog
{
    Q_OBJECT
public:
    explicit InterruptVarDialog(const QStringList &names, QWidget *parent = nullptr);
    void accept() override;
    QLineEdit *filterEdit() const { return m_filter; }
    QListView *listView() const { return m_list; }

    QString selectedVariable;

private:
    QLineEdit *m_filter;
    QListView *m_list;
    QStandardItemModel *m_model;
    QSortFilterProxyModel *m_proxy;
};
