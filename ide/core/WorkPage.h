// What the main window asks of every work page: docks for the shared widgets.
#pragma once

class QWidget;

class WorkPage
{
public:
    virtual ~WorkPage() = default;
    virtual void setOutputWidget(QWidget *widget) = 0;
    virtual void setWatchWidget(QWidget *widget) = 0;
    virtual void showOutputDock() = 0;
    virtual QWidget *outputDockWidget() const = 0;
    virtual QWidget *watchDockWidget() const = 0;
};
