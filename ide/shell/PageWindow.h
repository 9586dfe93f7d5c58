// The four work pages of the main window. Each is a main window of its own with
// a tree, an MDI area and the docks that receive the shared output and watch
// widgets. The pages here are the least the shell needs; the subsystems that
// own them replace these classes.
#pragma once

#include <QMainWindow>

class QAction;
class QDockWidget;
class MyMdiArea;
class TreeWidgetHandleComponent;

// What the main window asks of every work page: docks for the shared widgets.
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

class ConfigurationMainWindow : public PageWindow
{
    Q_OBJECT
public:
    explicit ConfigurationMainWindow(QWidget *parent = nullptr);
    // The dock in which a port node shows the device types of its kind.
    QDockWidget *libraryDock() const { return m_libraryDock; }

public slots:
    // The device-type editor, run modally; the library is read again afterwards.
    void on_actionRun_CustomerModbusEditor_triggered();

private:
    void addModbusLibrary();
    QDockWidget *m_libraryDock = nullptr;
};

class CommisioningMainWindow : public PageWindow
{
    Q_OBJECT
public:
    explicit CommisioningMainWindow(QWidget *parent = nullptr);
};
