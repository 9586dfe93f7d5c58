// What every work page shares: the resource object (program folder, catalogues,
// threads), the output window with its highlighter, the watch window, and the
// link's worker and controller. The application assembly makes the one
// workbench of the program and hands it down to whoever uses it.
#pragma once

#include <QObject>
#include <QPointer>

class KeywordHighlighter;
class ModbusController;
class ModbusWorker;
class OutputWidget;
class PublicResource;
class QThread;
class WatchWindowWidget;

class Workbench : public QObject
{
    Q_OBJECT
public:
    // resource: outlives the workbench; its Modbus thread takes the worker.
    explicit Workbench(PublicResource &resource);
    ~Workbench() override;
    Workbench(const Workbench &) = delete;
    Workbench &operator=(const Workbench &) = delete;

    PublicResource &resource() const { return m_resource; }
    OutputWidget *getOutputWidget() const;
    WatchWindowWidget *getWatchWindowWidget() const;
    KeywordHighlighter *getOutputHighlighter() const { return outputHighlighter; }
    // The worker and controller of the link, made on first use.
    ModbusWorker *getModbusWorker();
    ModbusController *getModbusController();
    // The controller when it was made; none before its first use.
    ModbusController *existingModbusController() const { return modbusController; }

public slots:
    void handleModbusStateChange(int state);

private:
    PublicResource &m_resource;
    // The resource object's thread of the link; the worker lives there.
    QPointer<QThread> modbusThread;
    // The widgets belong to the windows that hold them; they may be gone.
    QPointer<OutputWidget> outputWidget;
    KeywordHighlighter *outputHighlighter = nullptr;
    QPointer<WatchWindowWidget> watchWindowWidget;
    ModbusWorker *modbusWorker = nullptr;
    ModbusController *modbusController = nullptr;
};
