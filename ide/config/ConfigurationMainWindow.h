// The configuration work page: the configuration tree on the left, the nodes' editors
// as tabs in the centre, the catalogue on the right and the shared output and watch
// docks. It holds no project data: each project's configuration fills and empties it.
#pragma once

#include "core/WorkPage.h"

#include <QMainWindow>

#include <functional>

class ConfigTreeWidget;
class MyMdiArea;
class QDockWidget;
namespace Ui {
class ConfigurationMainWindow;
}

class ConfigurationMainWindow : public QMainWindow, public WorkPage
{
    Q_OBJECT
public:
    explicit ConfigurationMainWindow(QWidget *parent = nullptr);
    ~ConfigurationMainWindow() override;

    ConfigTreeWidget *treeWidget() const;
    MyMdiArea *mdiArea() const { return m_mdi; }
    QDockWidget *catalogDock() const;

    void setOutputWidget(QWidget *widget) override;
    void setWatchWidget(QWidget *widget) override;
    void showOutputDock() override;
    QWidget *outputDockWidget() const override;
    QWidget *watchDockWidget() const override;

    // The device-definition editor, when one is installed: it runs modally and the
    // definitions are reloaded afterwards.
    void setCustomerEditorRunner(std::function<void()> runner);

private slots:
    void on_actionRun_CustomerModbusEditor_triggered();

private:
    Ui::ConfigurationMainWindow *ui;
    MyMdiArea *m_mdi;
    std::function<void()> m_customerEditorRunner;
};
