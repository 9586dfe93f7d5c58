// The simulator's window beside the assembled IDE, on a screen of 1366 x 768
// with a window manager (scripts/with-window-manager.sh): the IDE fills the
// screen, Kordaview opens where it covers neither its menu nor its toolbars,
// the IDE's modal dialog comes above it, and a simulation started again opens
// where the user moved the window. The stacking and the places are read from
// the window system.
#include "AssembledApp.h"

#include "app/ApplicationAssembly.h"
#include "compile/CompileStateLable.h"
#include "shell/AppManager.h"
#include "shell/BuildAndRunManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include <QDialog>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>

using namespace road;

namespace {

QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The managed windows, bottom first, as the window manager stacks them.
QList<quint64> stacking()
{
    QList<quint64> ids;
    const QString out = tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto m = hex.globalMatch(out.mid(out.indexOf(QLatin1Char('#')))); m.hasNext();)
        ids << m.next().captured().toULongLong(nullptr, 16);
    return ids;
}

// The managed window of a process, 0 when it has none.
quint64 windowOf(qint64 pid)
{
    for (quint64 id : stacking()) {
        const QString out = tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_PID")});
        if (out.trimmed().endsWith(QStringLiteral("= ") + QString::number(pid)))
            return id;
    }
    return 0;
}

// The window system counts device pixels; the IDE, scaled to the screen's
// resolution, counts its own.
qreal deviceRatio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

// Where a window is on the screen, without the manager's frame, in the IDE's pixels.
QRect geometryOf(quint64 id)
{
    const QString out = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    const auto value = [&out](const char *key) {
        const QRegularExpression re(QLatin1String(key) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(out).captured(1).toInt() / deviceRatio();
    };
    const QPointF corner(value("Absolute upper-left X"), value("Absolute upper-left Y"));
    return QRect(corner.toPoint(), (corner + QPointF(value("Width"), value("Height"))).toPoint() - QPoint(1, 1));
}

// The root window of the screen.
quint64 rootWindow()
{
    const QString out = tool(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    const QRegularExpression id(QStringLiteral("Window id:\\s*(0x[0-9a-fA-F]+)"));
    return id.match(out).captured(1).toULongLong(nullptr, 16);
}

// The IDE's menu bars and horizontal toolbars on the screen, in the window
// system's pixels (the IDE's own coordinates scaled by its screen's factor; the
// screen of the test starts at 0,0).
QList<QRect> menuAndToolbars(QWidget *window)
{
    const qreal factor = window->devicePixelRatioF();
    QList<QRect> rects;
    QList<QWidget *> bars;
    for (QMenuBar *m : window->findChildren<QMenuBar *>())
        bars << m;
    for (QToolBar *t : window->findChildren<QToolBar *>())
        if (t->orientation() == Qt::Horizontal)
            bars << t;
    for (QWidget *b : qAsConst(bars))
        if (b->isVisible())
            rects << QRectF(QPointF(b->mapToGlobal(QPoint(0, 0))) * factor, QSizeF(b->size()) * factor).toAlignedRect();
    return rects;
}

class SimulatorWindowRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return !tool(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                                                               QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                                                     .contains(QLatin1String("not found")); },
                                    10000))
            << "no window manager: run under scripts/with-window-manager.sh";
        ASSERT_TRUE(dir.isValid());
        Answers::clear();
        const QString source = QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker");
        for (const QString &name : QDir(source).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source + QLatin1Char('/') + name, dir.filePath(name)));
        window()->setCurrentPage(1);
        window()->showMaximized();
        const QRect screen = window()->screen()->availableGeometry();
        ASSERT_TRUE(QTest::qWaitFor([screen] { return window()->frameGeometry().width() >= screen.width() - 2; }, 10000))
            << window()->frameGeometry().width() << " of " << screen.width();
        assembly()->openFromCommandLine(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
        ASSERT_TRUE(road::assembly()->control()->isProjectOpen());
        const quint16 port = freePort();
        ASSERT_NE(port, 0);
        qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
    }
    void TearDown() override
    {
        stopAndCloseWithoutSaving();
        qunsetenv("NOXA_SIM_MODBUS_PORT");
    }

    BuildAndRunManager *manager() { return road::assembly()->control()->getAppManager()->buildAndRunManager(); }

    // "Simulation mode" to a downloaded program; the host's managed window.
    quint64 simulate()
    {
        MainWindow *w = window();
        BuildAndRunManager *m = manager();
        press(QStringLiteral("action_simulation"));
        // Built, downloaded and running; or ended without a host.
        const bool ended = QTest::qWaitFor([w, m] {
            return (m->simulationState() == BuildAndRunManager::SimulationRunning && m->pendingTransfers() == 0
                    && w->runStateLabel()->text() == QLatin1String("run"))
                   || m->simulationState() == BuildAndRunManager::SimulationOff;
        }, 240000);
        EXPECT_TRUE(ended);
        EXPECT_EQ(m->simulationState(), int(BuildAndRunManager::SimulationRunning));
        EXPECT_EQ(w->downloadStateLabel()->state(), LabelSucceeded);
        QProcess *host = m->simulatorProcess();
        if (!ended || !host)
            return 0;
        quint64 id = 0;
        const qint64 pid = host->processId();
        EXPECT_TRUE(QTest::qWaitFor([&] { return (id = windowOf(pid)) != 0; }, 20000));
        return id;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SimulatorWindowRoad, OpensClearOfTheToolbarsBelowTheIdesDialogsAndWhereMoved)
{
    const quint64 host = simulate();
    ASSERT_NE(host, 0u);
    // The IDE fills the screen: the simulator stands below its menu and toolbars.
    const QRect at = geometryOf(host);
    ASSERT_FALSE(at.isEmpty());
    for (const QRect &bar : menuAndToolbars(window()))
        EXPECT_FALSE(at.intersects(bar)) << "over a bar at " << bar.x() << "," << bar.y() << " " << bar.width() << "x"
                                         << bar.height() << ": the simulator at " << at.x() << "," << at.y();
    const QRect screen = geometryOf(rootWindow());
    EXPECT_TRUE(screen.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height()
                                     << " on a screen of " << screen.width() << "x" << screen.height();

    // A modal dialog of the IDE comes above it.
    bool above = false;
    Answers::push(QStringLiteral("save as"), [&](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog)
            return false;
        const quint64 own = dialog->winId();
        above = QTest::qWaitFor([&] {
            const QList<quint64> order = stacking();
            return order.contains(own) && order.contains(host) && order.indexOf(own) > order.indexOf(host);
        }, 10000);
        dialog->reject();
        return true;
    });
    window()->saveAsAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }, 20000)) << Answers::pending().join(',').toStdString();
    EXPECT_TRUE(above) << "the dialog is not above the simulator's window";

    // Moved by the user, stopped, started again: it opens where it was put.
    const QVariant before = window()->property(BuildAndRunManager::simulatorWindowPlace);
    const QPoint to(40, at.y());
    tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(host), QStringLiteral("-e"),
                                    QStringLiteral("0,%1,%2,-1,-1").arg(qRound(to.x() * deviceRatio())).arg(qRound(to.y() * deviceRatio()))});
    QRect moved;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        moved = geometryOf(host);
        const QVariant place = window()->property(BuildAndRunManager::simulatorWindowPlace);
        return moved.topLeft() != at.topLeft() && place.isValid() && place != before;
    }, 10000)) << "not moved: " << moved.x() << "," << moved.y();
    press(QStringLiteral("action_simulation"));
    ASSERT_FALSE(window()->simulationAction()->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([] { return window()->runStateLabel()->text() != QLatin1String("run"); }, 20000));
    const quint64 again = simulate();
    ASSERT_NE(again, 0u);
    // Framed by the window manager after it showed, the host places itself once more.
    QRect reopened;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        reopened = geometryOf(again);
        return reopened.topLeft() == moved.topLeft();
    }, 10000)) << reopened.x() << "," << reopened.y() << " instead of " << moved.x()
                                                   << "," << moved.y();
}
