// Tracks the value cell being edited, so that refreshes leave what the user types alone.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class WatchWindowModel;

// createEditor sets the model's editing mark, setModelData and destroyEditor clear it; the other
// overrides just pass on to the base class.
class WatchWindowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    WatchWindowDelegate();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Null is allowed and turns the tracking off. The pointer is plain and not owned, so it has to
    // be replaced before the model is deleted.
    void setWatchModel(WatchWindowModel *model);
    WatchWindowModel *watchModel = nullptr;
};
