#include "SimulatorSession.h"

#include "AppManager.h"
#include "compile/OutputWidget.h"
#include "compile/Workbench.h"
#include "config/ConfigManager.h"
#include "foundation/PublicResource.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "online/WatchWindowWidget.h"

#include <QDebug>
#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <algorithm>

namespace {
// The host's last lines kept for the report of an unexpected end.
constexpr int keptHostLines = 20;
// A host that does not end when asked is killed after this bound.
constexpr int hostEndBoundMs = 5000;
// How long a host that started is waited for to listen before the link tries once.
constexpr int hostListenBoundMs = 10000;
// A line without an end that grows beyond this is cut.
constexpr int partialLineBound = 4096;

QString rectArgument(const QRect &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A rect of the window's coordinates, which high-DPI scaling divides by the
// screen's pixel ratio, in the window system's pixels that the host places its
// window in (the screen's corner is the same in both), grown to whole pixels.
QRect systemPixels(const QWidget *window, const QRect &r)
{
    const QWindow *handle = window->windowHandle();
    const QScreen *screen = handle ? handle->screen() : nullptr;
    const qreal f = handle ? handle->devicePixelRatio() : 1.0;
    if (!screen || qFuzzyCompare(f, 1.0))
        return r;
    const QPointF o = screen->geometry().topLeft();
    const int left = qFloor(o.x() + (r.x() - o.x()) * f);
    const int top = qFloor(o.y() + (r.y() - o.y()) * f);
    const int right = qCeil(o.x() + (r.x() + r.width() - o.x()) * f);
    const int bottom = qCeil(o.y() + (r.y() + r.height() - o.y()) * f);
    return QRect(left, top, right - left, bottom - top);
}

// The rows of the window that a simulator window must leave clear: from its top
// down to the lowest of its menu bars and horizontal toolbars, in screen
// coordinates.
QRect menuAndToolbarRows(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    int bottom = window->mapToGlobal(QPoint(0, 0)).y() - 1;
    QList<QWidget *> bars;
    for (QMenuBar *m : window->findChildren<QMenuBar *>())
        bars << m;
    for (QToolBar *t : window->findChildren<QToolBar *>())
        if (t->orientation() == Qt::Horizontal)
            bars << t;
    for (QWidget *b : qAsConst(bars))
        if (b->isVisible())
            bottom = std::max(bottom, b->mapToGlobal(QPoint(0, b->height() - 1)).y());
    return QRect(frame.x(), frame.y(), frame.width(), bottom - frame.y() + 1);
}

// What the user watches and edits in the window, where it is shown: the watch and
// output windows (with their docks' titles) and the shown page's editor area, in
// screen coordinates.
QList<QRect> sparedAreas(QWidget *window, Workbench &workbench)
{
    QList<QWidget *> widgets{workbench.getWatchWindowWidget(), workbench.getOutputWidget()};
    for (QMainWindow *page : window->findChildren<QMainWindow *>())
        if (page->isVisible())
            widgets << page->centralWidget();
    QList<QRect> areas;
    for (QWidget *w : qAsConst(widgets)) {
        if (!w || !w->isVisible() || w->window() != window->window())
            continue;
        if (auto *dock = qobject_cast<QDockWidget *>(w->parentWidget()))
            w = dock;
        areas << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    }
    return areas;
}
} // namespace

void SimulatorSession::appendOutput(const QString &text) const
{
    if (OutputWidget *w = m_workbench.getOutputWidget())
        w->myAppendText(text);
}

SimulatorSession::SimulatorSession(Workbench &workbench, QWidget *window, AppManager *appManager,
                                   ModbusController *link, QObject *parent)
    : QObject(parent), m_workbench(workbench), m_window(window), m_appManager(appManager), m_link(link)
{
    m_listenBound = new QTimer(this);
    m_listenBound->setSingleShot(true);
    connect(m_listenBound, &QTimer::timeout, this, [this] {
        if (!m_openWhenListening)
            return;
        m_openWhenListening = false;
        emit ready();
    });
}

SimulatorSession::~SimulatorSession()
{
    stop();
    // The project goes: a host still ending is waited for, so that it keeps its
    // retained data, within the bound.
    if (m_endingHost && !m_endingHost->waitForFinished(hostEndBoundMs))
        m_endingHost->kill();
}

QStringList SimulatorSession::simulatorCommand() const
{
    const QString a = m_workbench.resource().programDir();
    const QString model = m_workbench.resource().getSimulationFolder(
        m_appManager ? m_appManager->getDeviceTypeName() : QString());
    const QString folder = a + QStringLiteral("/simulation/") + model;
    const QString project = m_appManager ? QFileInfo(m_appManager->projectFilePath()).absolutePath() : QString();
    QStringList command = {a + QStringLiteral("/simulation/Kordaview"), folder, folder + QStringLiteral("/Kordasim.dll"),
                           project + QStringLiteral("/buildx86")};
    // The simulated front is the project's controller: no display and keys where it has no LCD.
    if (m_appManager && m_appManager->configManager() && !m_appManager->configManager()->hasLcd())
        command << QStringLiteral("--no-lcd");
    return command;
}

QStringList SimulatorSession::placeArguments() const
{
    // The host's window opens beside the IDE's, or where the user last put it,
    // never over the IDE's menu and toolbars and over as little as it can of what
    // the user watches and edits; it stays above the IDE. The host's own place
    // (--at) is in the window system's pixels already.
    if (!m_window || !m_window->isVisible())
        return {};
    QStringList place = {QStringLiteral("--beside"), rectArgument(systemPixels(m_window, m_window->frameGeometry())),
                         QStringLiteral("--keep-clear"),
                         rectArgument(systemPixels(m_window, menuAndToolbarRows(m_window)))};
    for (const QRect &area : sparedAreas(m_window, m_workbench))
        place << QStringLiteral("--spare") << rectArgument(systemPixels(m_window, area));
    place << QStringLiteral("--above") << QString::number(m_window->winId());
    const QVariant at = m_window->property(simulatorWindowPlace);
    if (at.isValid())
        place << QStringLiteral("--at") << QStringLiteral("%1,%2").arg(at.toPoint().x()).arg(at.toPoint().y());
    return place;
}

void SimulatorSession::dropEndingHost()
{
    // A host still ending holds the controller's port: it goes at once.
    if (QProcess *old = m_endingHost) {
        m_endingHost = nullptr;
        old->disconnect(this);
        old->kill();
        old->waitForFinished(2000);
        delete old;
    }
}

bool SimulatorSession::start()
{
    stop();
    dropEndingHost();
    m_hostListening = false;
    m_hostLines.clear();
    m_hostPartialLine.clear();
    m_simulatorProcess = new QProcess(this);
    m_simulatorProcess->setProcessChannelMode(QProcess::MergedChannels);
    QProcess *host = m_simulatorProcess;
    connect(host, &QProcess::readyReadStandardOutput, this, [this, host] { readHostOutput(host); });
    connect(host, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, host](int code, QProcess::ExitStatus status) { hostEnded(host, code, status); });
    const QStringList command = simulatorCommand() + placeArguments();
    m_simulatorProcess->start(command.first(), command.mid(1), QIODevice::ReadWrite);
    qDebug() << command.join(QLatin1Char(' '));
    appendOutput(command.join(QLatin1Char(' ')));
    if (m_simulatorProcess->waitForStarted(30000))
        return true;
    appendOutput(QStringLiteral("filed to start Kordaview"));
    stop();
    return false;
}

bool SimulatorSession::stop()
{
    m_listenBound->stop();
    m_openWhenListening = false;
    QProcess *host = m_simulatorProcess;
    if (!host)
        return false;
    m_simulatorProcess = nullptr;
    if (host->state() != QProcess::NotRunning) {
        // Asked to end, not killed: the firmware keeps its retained data. The
        // window is not held up meanwhile; a host that does not end is killed.
        if (QProcess *older = m_endingHost) {
            older->disconnect(this);
            delete older;
        }
        m_endingHost = host;
        host->terminate();
        QTimer::singleShot(hostEndBoundMs, host, [host] { host->kill(); });
    } else {
        host->deleteLater();
    }
    return true;
}

void SimulatorSession::awaitListening()
{
    // The link opens as soon as the host says that it listens and the old link
    // is closed. A host that never says so gets one attempt of the link after
    // the bound, which reports why it failed.
    m_openWhenListening = true;
    m_listenBound->start(hostListenBoundMs);
    openLinkWhenReady();
}

void SimulatorSession::openLinkWhenReady()
{
    if (!m_openWhenListening || !m_hostListening)
        return;
    if (m_link && m_link->modbusState() != ModbusWorker::Unconnected)
        return;
    m_openWhenListening = false;
    m_listenBound->stop();
    emit ready();
}

void SimulatorSession::readHostOutput(QProcess *host)
{
    if (host != m_simulatorProcess) {
        host->readAllStandardOutput();
        return;
    }
    m_hostPartialLine += host->readAllStandardOutput();
    int at = 0;
    for (int nl; (nl = m_hostPartialLine.indexOf('\n', at)) >= 0; at = nl + 1) {
        QString line = QString::fromLocal8Bit(m_hostPartialLine.mid(at, nl - at)).trimmed();
        // The firmware's own lines come with the host's mark before them.
        if (line.startsWith(QLatin1String("FW ")))
            line.remove(0, 3);
        m_hostLines << line;
        if (m_hostLines.size() > keptHostLines)
            m_hostLines.removeFirst();
        hostLine(line);
        emit hostOutputLine(line);
    }
    m_hostPartialLine.remove(0, at);
    if (m_hostPartialLine.size() > partialLineBound)
        m_hostPartialLine.clear();
}

void SimulatorSession::hostLine(const QString &line)
{
    if (line.startsWith(QLatin1String("WINDOW "))) {
        const QStringList v = line.split(QLatin1Char(' '));
        // Where the user put it, the next one opens; where the host placed it itself is no choice of the user's.
        if (v.size() == 6 && v[5] == QLatin1String("user") && m_window)
            m_window->setProperty(simulatorWindowPlace, QPoint(v[1].toInt(), v[2].toInt()));
        return;
    }
    if (line.startsWith(QLatin1String("Modbus server listening on"))) {
        m_hostListening = true;
        openLinkWhenReady();
    }
}

void SimulatorSession::hostEnded(QProcess *host, int code, QProcess::ExitStatus status)
{
    if (host == m_endingHost) {
        m_endingHost = nullptr;
        host->deleteLater();
        return;
    }
    if (host != m_simulatorProcess)
        return;
    readHostOutput(host);
    // The host ended by itself: a failure, or its window closed by the user.
    QString why;
    for (int i = m_hostLines.size() - 1; i >= 0 && why.isEmpty(); --i)
        if (m_hostLines[i].startsWith(QLatin1String("Modbus server: ")))
            why = m_hostLines[i];
    if (why.isEmpty() && (status != QProcess::NormalExit || code != 0))
        why = m_hostLines.isEmpty() ? host->errorString() : m_hostLines.last();
    appendOutput(why.isEmpty() ? tr("Kordaview ended.") : tr("Kordaview ended with an error: %1").arg(why));
    stop();
    emit ended();
}
