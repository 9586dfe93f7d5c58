/*
 * Builds a page with a central MDI area, a tree dock on the left and two docks at the bottom. The
 * bottom docks start empty and get their contents later through setOutputWidget and
 * setWatchWidget.
 */
#include "PageWindow.h"

#include "MdiSubWindowWithComponent.h"
#include "TreeWidgetHandleComponent.h"

#include <QDockWidget>

PageWindow::PageWindow(const QString &objectName, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(objectName);
    m_mdi = new MyMdiArea(this);
    setCentralWidget(m_mdi);

    auto *treeDock = new QDockWidget(tr("Project"), this);
    // QMainWindow identifies docks by object name when it saves and restores a layout, so changing
    // a name loses that dock's stored place.
    treeDock->setObjectName(QStringLiteral("treeDock"));
    m_tree = new TreeWidgetHandleComponent(treeDock);
    treeDock->setWidget(m_tree);
    addDockWidget(Qt::LeftDockWidgetArea, treeDock);

    m_outputDock = new QDockWidget(tr("Output"), this);
    m_outputDock->setObjectName(QStringLiteral("outputDock"));
    addDockWidget(Qt::BottomDockWidgetArea, m_outputDock);
    m_watchDock = new QDockWidget(tr("Watch"), this);
    m_watchDock->setObjectName(QStringLiteral("watchDock"));
    addDockWidget(Qt::BottomDockWidgetArea, m_watchDock);
}

// The dock becomes the widget's parent, so a widget shared between pages sits in one dock at a
// time.
void PageWindow::setOutputWidget(QWidget *widget) { m_outputDock->setWidget(widget); }

void PageWindow::setWatchWidget(QWidget *widget) { m_watchDock->setWidget(widget); }

void PageWindow::showOutputDock() { m_outputDock->show(); }

QWidget *PageWindow::outputDockWidget() const { return m_outputDock->widget(); }

QWidget *PageWindow::watchDockWidget() const { return m_watchDock->widget(); }
