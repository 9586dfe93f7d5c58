/*
 * Turns a click on the run action into a request to the link worker, and the worker's answer into
 * the action's icon and text. The state changes only with the answer, not with the click.
 */
#include "PlcRunControl.h"

#include "compile/Workbench.h"
#include "online/ModbusWorker.h"

#include <QAction>
#include <QIcon>

PlcRunControl::PlcRunControl(QAction *runAction, Workbench &workbench, QObject *parent)
    : QObject(parent), m_action(runAction), m_workbench(workbench)
{
    connect(m_action, &QAction::triggered, this, &PlcRunControl::handleRunOrStopPlc);
}

void PlcRunControl::connectRunRequests(ModbusWorker *worker)
{
    if (m_modbusWorker || !worker)
        return;
    m_modbusWorker = worker;
    connect(this, &PlcRunControl::setPlcRunOrStop, m_modbusWorker, &ModbusWorker::sendPlcRunOrStop);
    connect(m_modbusWorker, &ModbusWorker::setPlcRunStatus, this, &PlcRunControl::setPlcRunStatusFlag);
}

void PlcRunControl::handleRunOrStopPlc()
{
    // Connecting before the emit lets even the first click reach the worker; once connected, this
    // call returns at once. Without a worker the request reaches nobody through this link, and the
    // next click tries again.
    connectRunRequests(m_workbench.getModbusWorker());
    emit setPlcRunOrStop(!m_plcRunning);
}

void PlcRunControl::setPlcRunStatusFlag(bool setIsRun, bool successFlag)
{
    m_plcRunning = setIsRun && successFlag;
    m_action->setIcon(QIcon(m_plcRunning ? QStringLiteral(":/VantrelIcon/plc_stop.png")
                                         : QStringLiteral(":/VantrelIcon/plc_run.png")));
    m_action->setText(m_plcRunning ? QStringLiteral("PLC stop") : QStringLiteral("PLC run"));
}
