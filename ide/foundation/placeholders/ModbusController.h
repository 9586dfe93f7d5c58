// Minimal form of the GUI-side request interface of the Modbus worker.
#pragma once

#include <QObject>

class ModbusWorker;

class ModbusController : public QObject
{
    Q_OBJECT
public:
    ModbusController(ModbusWorker *worker, QObject *parent = nullptr);

    ModbusWorker *worker() const { return boundWorker; }

private:
    ModbusWorker *boundWorker;
};
