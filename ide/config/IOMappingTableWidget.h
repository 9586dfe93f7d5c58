// The table view of one IO mapping; Z undoes and Y redoes on the mapping's stack.
#pragma once

#include <QTableView>

class IoMapping;

class IOMappingTableWidget : public QTableView
{
    Q_OBJECT
public:
    explicit IOMappingTableWidget(IoMapping *mapping, QWidget *parent = nullptr);
    IoMapping *mapping() const { return m_mapping; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    IoMapping *m_mapping;
};
