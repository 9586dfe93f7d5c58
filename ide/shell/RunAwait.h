// The wait for a simulated controller that loads its program to run it: its
// run status is asked until it says so, each answer asking again, rather than
// at the next periodic poll. The asking ends at a bound, or when the link goes.
#pragma once

#include <QElapsedTimer>
#include <QObject>

class ModbusController;

class RunAwait : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultBoundMs = 5000;

    explicit RunAwait(ModbusController *link, int boundMs = defaultBoundMs, QObject *parent = nullptr);

    // Asks the run status now and goes on asking at each answer.
    void start();
    bool isWaiting() const { return m_waiting; }

private:
    void answered(bool errorText, const QString &text);

    ModbusController *m_link = nullptr;
    int m_boundMs = defaultBoundMs;
    bool m_waiting = false;
    QElapsedTimer m_clock;
};
