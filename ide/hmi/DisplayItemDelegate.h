// The one delegate of the "HMI Properties" table: it chooses each row's
// editor, fills it and writes its result through the item's undoable writes.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class DisplayGraphicsObject;
class DisplayItemModel;

class DisplayItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DisplayItemDelegate(QObject *parent = nullptr);

    void setItem(DisplayGraphicsObject *item, DisplayItemModel *model);
    DisplayGraphicsObject *item() const;

private:
    QPointer<DisplayGraphicsObject> m_item;
    QPointer<DisplayItemModel> m_model;
};
