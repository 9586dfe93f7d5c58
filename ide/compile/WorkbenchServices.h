// What every work page shares beside the catalogues: the output window with its
// highlighter, the watch window, and the link's worker and controller. One set
// belongs to each resource object and goes with it.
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

class WorkbenchServices : public QObject
{
    Q_OBJECT
public:
    // The set of this resource object, made on first use.
    static WorkbenchServices *of(PublicResource *resource);
    ~WorkbenchServices() override;

    OutputWidget *getOutputWidget() const;
    WatchWindowWidget *getWatchWindowWidget() const;
    KeywordHighlighter *getOutputHighlighter() const { return outputHighlighter; }
    ModbusWorker *getModbusWorker();
    ModbusController *getModbusController();
    // The controller when it was made; none before its first use.
    ModbusController *existingModbusController() const { return modbusController; }

public slots:
    void handleModbusStateChange(int state);

private:
    explicit WorkbenchServices(PublicResource *resource);

    // The resource object's thread of the link; the worker lives there.
    QPointer<QThread> modbusThread;
    // The widgets belong to the windows that hold them; they may be gone.
    QPointer<OutputWidget> outputWidget;
    KeywordHighlighter *outputHighlighter = nullptr;
    QPointer<WatchWindowWidget> watchWindowWidget;
    ModbusWorker *modbusWorker = nullptr;
    ModbusController *modbusController = nullptr;
};
