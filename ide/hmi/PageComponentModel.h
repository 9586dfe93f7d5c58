// The "HMI Properties" table of a page: name and id, and for a pop-up page its
// size and position on the LCD, edited directly (no undo) within the LCD.
#pragma once

#include <QStandardItemModel>

class DisplayGraphicsScene;
class DisplayPageComponent;

class PageComponentModel : public QStandardItemModel
{
    Q_OBJECT
public:
    PageComponentModel(DisplayPageComponent *node, DisplayGraphicsScene *page);

    void setPopUpPage(bool popUp);
    void beginRefresh() { beginResetModel(); }
    void endRefresh() { endResetModel(); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    DisplayPageComponent *m_node;
    DisplayGraphicsScene *m_page;
};
