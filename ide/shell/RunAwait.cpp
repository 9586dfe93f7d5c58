/*
 * Polls the run status in a loop driven by its own answers: start() asks first, answered() asks
 * again.
 */
#include "RunAwait.h"

#include "online/ModbusController.h"
#include "online/ModbusWorker.h"

RunAwait::RunAwait(ModbusController *link, int boundMs, QObject *parent)
    : QObject(parent), m_link(link), m_boundMs(boundMs)
{
    connect(m_link, &ModbusController::setPlcStatus, this, &RunAwait::answered);
}

void RunAwait::start()
{
    m_waiting = true;
    m_clock.start();
    m_link->readRunStatus();
}

void RunAwait::answered(bool errorText, const QString &text)
{
    if (errorText || !m_waiting)
        return;
    // The bound is tested only when an answer arrives: with 5000 ms, one at 5100 ends the wait.
    if (text == ModbusWorker::tr("run") || m_clock.elapsed() > m_boundMs
        || m_link->modbusState() != ModbusWorker::Connected)
        m_waiting = false;
    else
        m_link->readRunStatus();
}
