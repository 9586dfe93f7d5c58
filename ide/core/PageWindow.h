// The least a work page of the main window is: a main window of its own with a
// tree, an MDI area and the docks that receive the shared output and watch widgets.
#pragma once

#include "WorkPage.h"

#include <QMainWindow>

class QAction;
class QDockWidget;
class MyMdiArea;
class TreeWidgetHandleComponent;

class PageWindow : public QMainWindow, public WorkPage
{
    Q_OBJECT
public:
    explicit PageWindow(const QString &objectName, QWidget *parent = nullptr);

    void setOutputWidget(QWidget *widget) override;
    void setWatchWidget(QWidget *widget) override;
    void showOutputDock() override;
    QWidget *outputDockWidget() const override;
    QWidget *watchDockWidget() const override;

    TreeWidgetHandleComponent *treeWidget() const { return m_tree; }
    MyMdiArea *mdiArea() const { return m_mdi; }

private:
    TreeWidgetHandleComponent *m_tree;
    MyMdiArea *m_mdi;
    QDockWidget *m_outputDock;
    QDockWidget *m_watchDock;
};
