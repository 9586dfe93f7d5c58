// The table of a string list: keys do nothing; the context menu appends and
// deletes entries while the model is editable.
#pragma once

#include <QTableView>

class UserPrompts;

class StringListTableView : public QTableView
{
    Q_OBJECT
public:
    explicit StringListTableView(QWidget *parent = nullptr) : QTableView(parent) { }
    // What runs the context menu; its owner hands them before the view is shown.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    // The menu of a position; none while the model is read-only (tests run it themselves).
    QMenu *createContextMenu(const QPoint &pos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    UserPrompts *m_prompts = nullptr;
};
