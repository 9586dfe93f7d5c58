// The picture column of an image list: the picture drawn fitted into 32 x 32,
// and an editor of a label and a "..." button that picks the picture file.
#pragma once

#include <QStyledItemDelegate>

class DisplayImageListComponent;

class ImageListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ImageListItemDelegate(DisplayImageListComponent *node);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // The pick of the picture editor: remembered until the edit is committed.
    void pickPicture(QWidget *editor) const;

private:
    DisplayImageListComponent *m_node;
};
