// The task timing window of the programming page: while running it asks the
// Modbus worker for the controller's task statistics twice a second and shows
// one row per task. One request is in flight at a time, so a slow link does
// not pile requests up in the worker's queue.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QVariant>

#include <functional>

#include "TaskTimeModel.h"

namespace Ui {
class TaskTimeMainWindow;
}

class ModbusWorker;
class QTimer;

class TaskTimeMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TaskTimeMainWindow(QWidget *parent = nullptr);
    ~TaskTimeMainWindow() override;
    QString taskName(int position) const;
    TaskTimeModel *model() const { return m_model; }
    QTimer *readTimer() const { return m_timer; }
    quint64 tickCount() const { return m_ticks; }

    // Where Start finds the worker and the task names; the programming page sets them.
    using WorkerSource = std::function<ModbusWorker *()>;
    using TaskNameSource = std::function<QStringList()>;
    void setWorkerSource(WorkerSource source) { m_workerSource = std::move(source); }
    void setTaskNameSource(TaskNameSource source) { m_taskNameSource = std::move(source); }
    // How long a request may stay unanswered before the next tick asks again.
    void setReplyLimit(int milliseconds) { m_replyLimit = milliseconds; }

signals:
    void readTaskTime(qulonglong cirCount, uchar taskCount);

public slots:
    void handleActiontriggedStart();
    void handleActiontriggedStop();
    void taskTimeReadOut();
    void setTaskTime(bool isCommNormal, QVariant map);

private:
    Ui::TaskTimeMainWindow *ui;
    QTimer *m_timer;
    WorkerSource m_workerSource;
    TaskNameSource m_taskNameSource;
    QPointer<ModbusWorker> m_worker;
    TaskTimeModel *m_model = nullptr;
    TaskTimeMap m_shown;
    QStringList m_taskNames;
    quint64 m_ticks = 0;
    bool m_connected = false;
    bool m_waiting = false;
    QElapsedTimer m_sentAt;
    int m_replyLimit = 3000;
};
