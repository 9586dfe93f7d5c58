/*
 * Keeps one set of shared windows and Modbus objects as a child of the resource object, which
 * serves both as the place to look the set up and as its owner. The widgets exist from the start;
 * the worker appears when it or the controller is first asked for, and runs in the Modbus thread.
 * Its signals bring reports and state changes back to the output window for as long as that window
 * exists.
 */
#include "WorkbenchServices.h"

#include "foundation/KeywordHighlighter.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "OutputWidget.h"
#include "foundation/PublicResource.h"
#include "online/WatchWindowWidget.h"

#include <QCoreApplication>
#include <QThread>

WorkbenchServices *WorkbenchServices::of(PublicResource *resource)
{
    // The search goes by type, and among direct children alone, so a set belonging to a nested
    // object is not taken for this one's. The constructor passes the resource as parent, which is
    // how the next call finds the set.
    if (auto *found = resource->findChild<WorkbenchServices *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new WorkbenchServices(resource);
}

WorkbenchServices::WorkbenchServices(PublicResource *resource)
    : QObject(resource), modbusThread(resource->getModbusThread())
{
    outputWidget = new OutputWidget(nullptr);
    outputHighlighter = new KeywordHighlighter(outputWidget->document());
    watchWindowWidget = new WatchWindowWidget(nullptr);
}

// Runs as a child of the resource object, after that object ended its threads.
WorkbenchServices::~WorkbenchServices()
{
    delete modbusController;
    // The worker belongs to the Modbus thread: it goes once that thread has ended.
    if (modbusWorker && !(modbusThread && modbusThread->isRunning()))
        delete modbusWorker;
    // Shared widgets no window took are ours; widgets cannot outlive the application.
    if (QCoreApplication::instance()) {
        for (QWidget *w :
            {static_cast<QWidget *>(outputWidget.data()), static_cast<QWidget *>(watchWindowWidget.data())}) {
            // A widget with a parent is deleted by it; one already deleted reads as null here.
            if (w && !w->parent())
                delete w;
        }
    }
}

OutputWidget *WorkbenchServices::getOutputWidget() const { return outputWidget.data(); }

WatchWindowWidget *WorkbenchServices::getWatchWindowWidget() const { return watchWindowWidget.data(); }

ModbusWorker *WorkbenchServices::getModbusWorker()
{
    if (!modbusWorker) {
        modbusWorker = new ModbusWorker();
        modbusWorker->moveToThread(modbusThread);
        if (outputWidget)
            connect(modbusWorker, &ModbusWorker::printInfoReport, outputWidget.data(), &OutputWidget::myAppendText);
        connect(modbusWorker, &ModbusWorker::myStateChanged, this, &WorkbenchServices::handleModbusStateChange);
    }
    return modbusWorker;
}

ModbusController *WorkbenchServices::getModbusController()
{
    // Getting the worker first ensures that it is moved and connected before the controller
    // receives it.
    if (!modbusController)
        modbusController = new ModbusController(getModbusWorker(), nullptr);
    return modbusController;
}

void WorkbenchServices::handleModbusStateChange(int state)
{
    const bool tcp = modbusWorker && modbusWorker->isTcpConnection();
    if (outputWidget)
        outputWidget->myAppendText(PublicResource::modbusStateText(state, tcp));
}
