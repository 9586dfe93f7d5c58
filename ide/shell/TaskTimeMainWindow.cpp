/*
 * Shows the programming page's task list as read at each refresh(); without a page the list is
 * left empty.
 */
#include "TaskTimeMainWindow.h"

#include "ProgrammingMainWindow.h"

#include <QListWidget>

TaskTimeMainWindow::TaskTimeMainWindow(QWidget *parent) : QMainWindow(parent), m_list(new QListWidget(this))
{
    setCentralWidget(m_list);
}

void TaskTimeMainWindow::refresh()
{
    m_list->clear();
    if (ProgrammingMainWindow *page = ProgrammingMainWindow::instance())
        m_list->addItems(page->getTaskList());
}
