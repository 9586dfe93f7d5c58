// The table of an image list: Z and Y undo and redo; a menu appends and deletes.
#pragma once

#include <QTableView>

class ImageListModel;
class QMenu;

class ImageListView : public QTableView
{
    Q_OBJECT
public:
    explicit ImageListView(QWidget *parent = nullptr) : QTableView(parent) { }
    void setImageListModel(ImageListModel *model);
    QMenu *createContextMenu(const QPoint &pos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
