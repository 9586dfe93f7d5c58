// The table of an image list: Z and Y undo and redo; a menu appends and deletes.
#pragma once

#include <QTableView>

class ImageListModel;
class QMenu;
class UserPrompts;

class ImageListView : public QTableView
{
    Q_OBJECT
public:
    explicit ImageListView(QWidget *parent = nullptr) : QTableView(parent) { }
    // What runs the context menu; its owner hands them before the view is shown.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    void setImageListModel(ImageListModel *model);
    QMenu *createContextMenu(const QPoint &pos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    UserPrompts *m_prompts = nullptr;
};
