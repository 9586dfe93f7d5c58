/*
 * Builds the shared widgets in the constructor but the Modbus worker and controller on demand:
 * asking for the controller also makes the worker, moves it to the resource object's Modbus thread
 * and connects its signals. The worker's reports go straight to the output window, while its state
 * changes pass through the workbench, which turns them into text first. Widget pointers clear
 * themselves when a window deletes its widget, so each use of one tests it.
 */
#include "Workbench.h"

#include "foundation/KeywordHighlighter.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "OutputWidget.h"
#include "foundation/PublicResource.h"
#include "online/WatchWindowWidget.h"

#include <QCoreApplication>
#include <QThread>

Workbench::Workbench(PublicResource &resource)
    : QObject(nullptr), m_resource(resource), modbusThread(resource.getModbusThread())
{
    outputWidget = new OutputWidget(nullptr);
    outputHighlighter = new KeywordHighlighter(outputWidget->document());
    watchWindowWidget = new WatchWindowWidget(nullptr);
}

// Runs once the resource object ended its threads.
Workbench::~Workbench()
{
    // The controller was built on the worker, so it goes first, while the worker still exists.
    delete modbusController;
    // The worker belongs to the Modbus thread: it goes once that thread has ended.
    if (modbusWorker && !(modbusThread && modbusThread->isRunning()))
        delete modbusWorker;
    // Shared widgets no window took are ours; widgets cannot outlive the application.
    if (QCoreApplication::instance()) {
        for (QWidget *w :
            {static_cast<QWidget *>(outputWidget.data()), static_cast<QWidget *>(watchWindowWidget.data())}) {
            if (w && !w->parent())
                delete w;
        }
    }
}

OutputWidget *Workbench::getOutputWidget() const { return outputWidget.data(); }

WatchWindowWidget *Workbench::getWatchWindowWidget() const { return watchWindowWidget.data(); }

ModbusWorker *Workbench::getModbusWorker()
{
    if (!modbusWorker) {
        // Made without a parent, because Qt refuses to move an object that has one to another
        // thread; the destructor therefore deletes it by hand.
        modbusWorker = new ModbusWorker();
        modbusWorker->moveToThread(modbusThread);
        if (outputWidget)
            connect(modbusWorker, &ModbusWorker::printInfoReport, outputWidget.data(), &OutputWidget::myAppendText);
        connect(modbusWorker, &ModbusWorker::myStateChanged, this, &Workbench::handleModbusStateChange);
    }
    return modbusWorker;
}

ModbusController *Workbench::getModbusController()
{
    if (!modbusController)
        modbusController = new ModbusController(getModbusWorker(), nullptr);
    return modbusController;
}

void Workbench::handleModbusStateChange(int state)
{
    const bool tcp = modbusWorker && modbusWorker->isTcpConnection();
    if (outputWidget)
        outputWidget->myAppendText(PublicResource::modbusStateText(state, tcp));
}
