// The commissioning table: Return edits the current cell, Z undoes and Y redoes on the
// shown model's stack.
#pragma once

#include <QTableView>

class ConfigParamDelegate;

class CommissioningTableView : public QTableView
{
    Q_OBJECT
public:
    explicit CommissioningTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QModelIndexList selectedIndexes() const override { return QTableView::selectedIndexes(); }
    ConfigParamDelegate *paramDelegate() const { return m_delegate; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ConfigParamDelegate *m_delegate;
};
