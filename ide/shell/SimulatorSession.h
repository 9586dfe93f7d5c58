// The simulator host of one project: its command line and start, where its
// window opens, its output read line by line, its end, and the moment the
// link may open to it (the host says it listens, or a bound passes).
#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

class AppManager;
class ModbusController;

class QTimer;
class Workbench;
class QWidget;

class SimulatorSession : public QObject
{
    Q_OBJECT
public:
    // The window's property that keeps, while the IDE runs, where the user last
    // put the simulator's window (in the window system's pixels); unset until
    // the user moved one.
    static constexpr const char *simulatorWindowPlace = "simulatorWindowPlace";

    // The host's window opens beside window; link is the link that waits for it. The workbench
    // (program folder, output window) outlives the session.
    SimulatorSession(Workbench &workbench, QWidget *window, AppManager *appManager, ModbusController *link,
                     QObject *parent = nullptr);
    ~SimulatorSession() override;

    // The host's command line: program first (for the log and the tests).
    QStringList simulatorCommand() const;
    // The running host, or none.
    QProcess *simulatorProcess() const { return m_simulatorProcess; }
    bool isRunning() const { return m_simulatorProcess != nullptr; }
    // The host has said that it listens.
    bool isListening() const { return m_hostListening; }
    // The host's last lines, oldest first.
    QStringList lastLines() const { return m_hostLines; }

    // Ends a running host and starts a new one; false (and said in the output
    // window) when it did not start.
    bool start();
    // Asks the host to end; false when none ran.
    bool stop();
    // ready() is emitted once the host listens and the link is unconnected, or
    // when the bound passes first.
    void awaitListening();

signals:
    // Each line the simulator host writes, as it comes.
    void hostOutputLine(const QString &line);
    // The link may open to the host now (once per awaitListening()).
    void ready();
    // The host ended by itself (a failure, or its window closed); the output
    // window says why.
    void ended();

public slots:
    // Emits ready() when the link is awaited, the host listens and the link is unconnected.
    void openLinkWhenReady();

private:
    void readHostOutput(QProcess *host);
    void hostLine(const QString &line);
    void hostEnded(QProcess *host, int code, QProcess::ExitStatus status);
    void dropEndingHost();
    QStringList placeArguments() const;
    void appendOutput(const QString &text) const;

    Workbench &m_workbench;
    QPointer<QWidget> m_window;
    QPointer<AppManager> m_appManager;
    ModbusController *m_link = nullptr;
    QProcess *m_simulatorProcess = nullptr;
    // A host asked to end that has not ended yet.
    QProcess *m_endingHost = nullptr;
    // The host's output: its last lines and the start of a line not ended yet.
    QStringList m_hostLines;
    QByteArray m_hostPartialLine;
    bool m_hostListening = false;
    bool m_openWhenListening = false;
    QTimer *m_listenBound = nullptr;
};
