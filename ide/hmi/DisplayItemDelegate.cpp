#include "DisplayItemDelegate.h"

#include "DisplayGraphicsObject.h"
#include "DisplayItemModel.h"

DisplayItemDelegate::DisplayItemDelegate(QObject *parent) : QStyledItemDelegate(parent) { }

void DisplayItemDelegate::setItem(DisplayGraphicsObject *item, DisplayItemModel *model)
{
    m_item = item;
    m_model = model;
}

DisplayGraphicsObject *DisplayItemDelegate::item() const { return m_item; }
