/*
 * Each timer tick emits readTaskTime, the worker answers through responseTaskTime, and setTaskTime
 * turns the reply into rows for the table model. Start has to come first: it fetches the worker,
 * connects both signals and takes the task names that label the rows. m_waiting and m_sentAt link
 * the two halves, so a tick knows whether the last request is still open.
 */
#include "TaskTimeMainWindow.h"

#include "online/ModbusWorker.h"
#include "ui_TaskTimeMainWindow.h"

#include <QIcon>
#include <QTimer>

TaskTimeMainWindow::TaskTimeMainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::TaskTimeMainWindow), m_timer(new QTimer(this))
{
    // Made here: the statistics it copies are declared after it.
    m_model = new TaskTimeModel(m_shown, this);
    ui->setupUi(this);
    ui->tableView->setModel(m_model);
    connect(m_timer, &QTimer::timeout, this, &TaskTimeMainWindow::taskTimeReadOut);
    connect(ui->action_start, &QAction::triggered, this, &TaskTimeMainWindow::handleActiontriggedStart);
    connect(ui->action_stop, &QAction::triggered, this, &TaskTimeMainWindow::handleActiontriggedStop);
}

TaskTimeMainWindow::~TaskTimeMainWindow() { delete ui; }

QString TaskTimeMainWindow::taskName(int position) const { return m_taskNames.value(position); }

void TaskTimeMainWindow::handleActiontriggedStart()
{
    m_worker = m_workerSource ? m_workerSource() : nullptr;
    // Connected only once, because a second Start would otherwise double every request and every
    // reply.
    if (m_worker && !m_connected) {
        connect(this, &TaskTimeMainWindow::readTaskTime, m_worker.data(), &ModbusWorker::readTaskTimeData);
        connect(m_worker.data(), &ModbusWorker::responseTaskTime, this, &TaskTimeMainWindow::setTaskTime);
        m_connected = true;
    }
    m_taskNames = m_taskNameSource ? m_taskNameSource() : QStringList();
    m_timer->start(500);
    ui->action_stop->setIcon(QIcon(QStringLiteral(":/VantrelIcon/taskTime_stop_enable.png")));
    ui->action_start->setIcon(QIcon(QStringLiteral(":/VantrelIcon/taskTime_start_disenable.png")));
}

void TaskTimeMainWindow::handleActiontriggedStop()
{
    m_timer->stop();
    m_ticks = 0;
    ui->action_stop->setIcon(QIcon(QStringLiteral(":/VantrelIcon/taskTime_stop_disenable.png")));
    ui->action_start->setIcon(QIcon(QStringLiteral(":/VantrelIcon/taskTime_start_enable.png")));
}

void TaskTimeMainWindow::taskTimeReadOut()
{
    // The tick is skipped while the last request is still due, up to the limit.
    if (m_waiting && m_sentAt.isValid() && m_sentAt.elapsed() < m_replyLimit)
        return;
    // Set before the emit, since a directly connected receiver could answer inside it. With the
    // 500 ms tick and the limit of 3000, an unanswered request is repeated after about six ticks.
    m_waiting = true;
    m_sentAt.start();
    emit readTaskTime(m_ticks, static_cast<uchar>(m_taskNames.size()));
    ++m_ticks;
}

void TaskTimeMainWindow::setTaskTime(bool isCommNormal, QVariant map)
{
    // A failed reply also ends the wait, so the next tick asks again, while the table keeps its
    // last good rows.
    m_waiting = false;
    if (!isCommNormal || !map.canConvert<OnlineTaskTimeMap>())
        return;
    const OnlineTaskTimeMap reply = map.value<OnlineTaskTimeMap>();
    m_shown.clear();
    int position = 0;
    for (auto it = reply.cbegin(); it != reply.cend(); ++it)
        m_shown.insert(taskName(position++), it.value());
    m_model->setTaskTimeMap(m_shown);
}
