// The "PLC run" action of the programming page: asks the link worker to run or
// stop the controller and shows what the controller answered. The page owns it.
#pragma once

#include <QObject>

class ModbusWorker;
class QAction;
class Workbench;

class PlcRunControl : public QObject
{
    Q_OBJECT
public:
    // workbench: the link's worker is asked for when the action is first used; it outlives this.
    PlcRunControl(QAction *runAction, Workbench &workbench, QObject *parent = nullptr);

    QAction *plcRunAction() const { return m_action; }
    bool isPlcRunning() const { return m_plcRunning; }
    // The requests go to the worker; its answer comes back to setPlcRunStatusFlag.
    void connectRunRequests(ModbusWorker *worker);

signals:
    void setPlcRunOrStop(bool run);

public slots:
    void setPlcRunStatusFlag(bool setIsRun, bool successFlag);
    void handleRunOrStopPlc();

private:
    QAction *m_action;
    Workbench &m_workbench;
    ModbusWorker *m_modbusWorker = nullptr;
    bool m_plcRunning = false;
};
