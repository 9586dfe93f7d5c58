// The task-time monitor of the "Task Time Status" dock, as far as the page needs
// it: one row per task of the open project. (The timing window replaces it.)
#pragma once

#include <QMainWindow>

class QListWidget;

class TaskTimeMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TaskTimeMainWindow(QWidget *parent = nullptr);
    // The rows again from the programming page's task list.
    void refresh();
    QListWidget *taskList() const { return m_list; }

private:
    QListWidget *m_list;
};
