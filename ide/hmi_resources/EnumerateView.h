// The table of an enumeration: C copies, V pastes, Z and Y undo and redo,
// Delete removes the current row; a menu appends, deletes, copies and pastes.
#pragma once

#include <QTableView>

class EnumerateModel;
class QMenu;
class UserPrompts;

class EnumerateView : public QTableView
{
    Q_OBJECT
public:
    explicit EnumerateView(QWidget *parent = nullptr) : QTableView(parent) { }
    // What runs the context menu; its owner hands them before the view is shown.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    void setEnumModel(EnumerateModel *model);
    QMenu *createContextMenu(const QPoint &pos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    UserPrompts *m_prompts = nullptr;
};
