// The simulator's window beside the assembled IDE, on a screen of 1366 x 768 or
// 1600 x 1000 with a window manager (scripts/with-window-manager.sh), for every
// controller model of the catalogue, with the Watch window open: with the IDE at
// the left, at the right and maximised, Kordaview opens whole on the screen,
// over none of the IDE's title, menu and toolbars, and over the least share of
// its watch, editor and output areas that any place of the screen would hide; where
// that is nothing, over as little of the IDE as can be; a click into the IDE
// leaves it above; the IDE's modal dialog comes above it; started again it opens
// where the user moved it, and only then. Where windows stand and how they stack
// is read from the window system; the areas' places from the widgets inside the
// IDE's window.
#include "AssembledApp.h"
#include "RoadTemplate.h"

#include "app/ApplicationAssembly.h"
#include "compile/CompileStateLable.h"
#include "foundation/PublicResource.h"
#include "shell/AppManager.h"
#include "shell/BuildAndRunManager.h"
#include "shell/SimulatorSession.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "shell/ProgrammingMainWindow.h"

#include <QDialog>
#include <QDockWidget>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>

#include <vector>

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

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The numbers of a property of a window (or of the root), as xprop prints them.
QList<qint64> numbers(const QString &id, const QString &property)
{
    const QString out = tool(QStringLiteral("xprop"), id.isEmpty() ? QStringList{QStringLiteral("-root"), property}
                                                                   : QStringList{QStringLiteral("-id"), id, property});
    // "NAME(TYPE) = 1, 2" or "NAME(TYPE): window id # 0x1, 0x2"; "NAME:  not found." without a value.
    QList<qint64> values;
    const QRegularExpressionMatch head = QRegularExpression(QStringLiteral("^[^(\\s]+\\([^)]*\\)\\s*[:=]")).match(out);
    if (!head.hasMatch())
        return values;
    const QRegularExpression number(QStringLiteral("0x[0-9a-fA-F]+|-?\\d+"));
    for (auto m = number.globalMatch(out.mid(head.capturedEnd())); m.hasNext();) {
        const QString n = m.next().captured();
        values << (n.startsWith(QLatin1String("0x")) ? n.mid(2).toLongLong(nullptr, 16) : n.toLongLong());
    }
    return values;
}

// The managed windows, bottom first, as the window manager stacks them.
QList<quint64> stacking()
{
    QList<quint64> ids;
    for (qint64 v : numbers(QString(), QStringLiteral("_NET_CLIENT_LIST_STACKING")))
        ids << quint64(v);
    return ids;
}

// The managed window of a process, 0 when it has none.
quint64 windowOf(qint64 pid)
{
    for (quint64 id : stacking())
        if (numbers(QString::number(id), QStringLiteral("_NET_WM_PID")) == QList<qint64>{pid})
            return id;
    return 0;
}

// Where a window's inside is on the screen.
QRect insideOf(quint64 id)
{
    const QString out = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    const auto value = [&out](const char *key) {
        const QRegularExpression re(QLatin1String(key) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

// The window with the frame the window manager drew round it.
QRect frameOf(quint64 id)
{
    const QList<qint64> e = numbers(QString::number(id), QStringLiteral("_NET_FRAME_EXTENTS")); // left, right, top, bottom
    const QRect inside = insideOf(id);
    return e.size() == 4 ? inside.adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3])) : inside;
}

// The screen's area for windows, as the window manager gives it.
QRect workArea()
{
    const QList<qint64> a = numbers(QString(), QStringLiteral("_NET_WORKAREA"));
    return a.size() >= 4 ? QRect(int(a[0]), int(a[1]), int(a[2]), int(a[3])) : QRect();
}

// A widget inside the IDE's window where the window system has it: the widget's
// place scaled to the window system's pixels (a display of 100 dpi scales the IDE
// by 100/96), from the corner of the window's inside.
QRect onScreen(QWidget *ide, QWidget *widget)
{
    const QRect inside = insideOf(ide->winId());
    const qreal f = ide->devicePixelRatioF();
    const QRect r(widget->mapTo(ide, QPoint(0, 0)), widget->size());
    return QRect(QPoint(qRound(r.left() * f), qRound(r.top() * f)),
                 QPoint(qRound((r.right() + 1) * f) - 1, qRound((r.bottom() + 1) * f) - 1))
        .translated(inside.topLeft());
}

// What the simulator must leave clear of the IDE: its title (the frame above its
// inside) and its menu bars and horizontal toolbars.
QList<QRect> titleMenuAndToolbars(QWidget *ide)
{
    const QRect inside = insideOf(ide->winId());
    const QRect frame = frameOf(ide->winId());
    QList<QRect> rects{QRect(frame.left(), frame.top(), frame.width(), inside.top() - frame.top())};
    QList<QWidget *> bars;
    for (QMenuBar *m : ide->findChildren<QMenuBar *>())
        bars << m;
    for (QToolBar *t : ide->findChildren<QToolBar *>())
        if (t->orientation() == Qt::Horizontal)
            bars << t;
    for (QWidget *b : qAsConst(bars))
        if (b->isVisible())
            rects << onScreen(ide, b);
    return rects;
}

// What a user simulating watches and edits: the Watch and Output windows with
// their titles, and the editors' area.
QList<QRect> watchEditorAndOutput(MainWindow *ide)
{
    ProgrammingMainWindow *page = ide->programmingWindow();
    QList<QRect> rects;
    for (const char *dock : {"watchDockWidget", "outputDockWidget"})
        if (auto *w = page->findChild<QDockWidget *>(QLatin1String(dock)); w && w->isVisible())
            rects << onScreen(ide, w);
    rects << onScreen(ide, page->centralWidget());
    return rects;
}

// How many pixels of some areas any rect of the screen covers, by the sums of
// the areas' pixels above and left of each point.
class Coverage
{
public:
    Coverage(const QRect &screen, const QList<QRect> &areas)
        : m_screen(screen), m_sums(size_t(screen.width() + 1) * (screen.height() + 1), 0)
    {
        std::vector<char> in(size_t(screen.width()) * screen.height(), 0);
        for (const QRect &a : areas) {
            const QRect r = (a & screen).translated(-screen.topLeft());
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::fill_n(in.begin() + y * screen.width() + r.left(), r.width(), 1);
        }
        const int w = screen.width() + 1;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                m_sums[(y + 1) * w + x + 1] = in[y * screen.width() + x] + m_sums[y * w + x + 1]
                                              + m_sums[(y + 1) * w + x] - m_sums[y * w + x];
    }
    qint64 of(const QRect &rect) const
    {
        const QRect r = (rect & m_screen).translated(-m_screen.topLeft());
        if (r.isEmpty())
            return 0;
        const int w = m_screen.width() + 1;
        return m_sums[(r.bottom() + 1) * w + r.right() + 1] - m_sums[r.top() * w + r.right() + 1]
               - m_sums[(r.bottom() + 1) * w + r.left()] + m_sums[r.top() * w + r.left()];
    }

private:
    QRect m_screen;
    std::vector<qint64> m_sums;
};

// The share of each watched area a rect hides, summed: most of a small watch
// window hidden weighs more than a strip of a large editor.
double hiddenShare(const QRect &rect, const QList<QRect> &areas)
{
    double share = 0;
    for (const QRect &a : areas) {
        const QRect part = rect & a;
        if (!part.isEmpty())
            share += double(part.width()) * part.height() / (double(a.width()) * a.height());
    }
    return share;
}

// The least a window of that size covers anywhere on the screen: of the bars,
// then of the watched areas where it covers the least bars, then of the IDE where
// it covers the least of both.
struct Least
{
    qint64 bars = -1;
    double watched = -1;
    qint64 ide = -1;
};

Least leastCovered(const QRect &screen, const QSize &size, const Coverage &bars, const QList<QRect> &watched,
                   const Coverage &ide)
{
    Least least;
    for (int y = screen.top(); y + size.height() - 1 <= screen.bottom(); ++y)
        for (int x = screen.left(); x + size.width() - 1 <= screen.right(); ++x) {
            const QRect r(QPoint(x, y), size);
            const qint64 b = bars.of(r);
            if (least.bars >= 0 && b > least.bars)
                continue;
            const double w = hiddenShare(r, watched);
            if (least.bars >= 0 && b == least.bars && w > least.watched)
                continue;
            const qint64 i = ide.of(r);
            if (least.bars >= 0 && b == least.bars && w == least.watched && i >= least.ide)
                continue;
            least = {b, w, i};
        }
    return least;
}

enum IdePlace { AtTheLeft, AtTheRight, Maximised };

// The IDE's window put there by the window manager, as a user does it; false when it did not get there.
bool placeIde(IdePlace place)
{
    const QString id = QString::number(window()->winId());
    const QRect screen = workArea();
    const auto wm = [&id](const QStringList &args) {
        tool(QStringLiteral("wmctrl"), QStringList{QStringLiteral("-i"), QStringLiteral("-r"), id} + args);
    };
    if (place == Maximised) {
        wm({QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")});
        return QTest::qWaitFor([&] { return frameOf(window()->winId()).width() >= screen.width() - 2; }, 10000);
    }
    wm({QStringLiteral("-b"), QStringLiteral("remove,maximized_vert,maximized_horz")});
    // Wide enough for its toolbars, with room for the simulator on the other side. The
    // window manager places the inside: the frame's edges go round it.
    const QList<qint64> e = numbers(id, QStringLiteral("_NET_FRAME_EXTENTS")); // left, right, top, bottom
    if (e.size() != 4)
        return false;
    const int width = 780;
    const int x = place == AtTheLeft ? screen.left() + int(e[0]) : screen.right() + 1 - int(e[1]) - width;
    wm({QStringLiteral("-e"), QStringLiteral("0,%1,%2,%3,%4").arg(x).arg(screen.top() + int(e[2])).arg(width).arg(screen.height() - 100)});
    return QTest::qWaitFor([&] {
        const QRect f = frameOf(window()->winId());
        return screen.contains(f) && f.width() <= width + 20
               && (place == AtTheLeft ? f.left() == screen.left() : f.right() == screen.right());
    }, 10000);
}

const char *placeName(IdePlace place)
{
    return place == AtTheLeft ? "the IDE at the left" : place == AtTheRight ? "the IDE at the right" : "the IDE maximised";
}

class SimulatorWindowRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return !stacking().isEmpty() || !numbers(QString(), QStringLiteral("_NET_SUPPORTING_WM_CHECK")).isEmpty(); },
                                    10000))
            << "no window manager: run under scripts/with-window-manager.sh";
        ASSERT_TRUE(dir.isValid());
        Answers::clear();
        window()->setCurrentPage(1);
        window()->show();
        ASSERT_TRUE(QTest::qWaitFor([] { return windowOf(QCoreApplication::applicationPid()) != 0; }, 10000));
        const quint16 port = freePort();
        ASSERT_NE(port, 0);
        qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
        // The IDE scales as main() has it, by the test's environment; the simulator
        // it starts does not, as in a user's session (main() sets no environment).
        qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
        qunsetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
    }
    void TearDown() override
    {
        QObject::disconnect(hostLines);
        stopAndCloseWithoutSaving();
        qunsetenv("NOXA_SIM_MODBUS_PORT");
        // Where a test moved the simulator is that session's choice: the next test's user moved nothing.
        window()->setProperty(SimulatorSession::simulatorWindowPlace, QVariant());
        // The Watch window as a new user finds it: closed.
        if (auto *watch = window()->programmingWindow()->findChild<QDockWidget *>(QStringLiteral("watchDockWidget"));
            watch && watch->isVisible())
            watch->toggleViewAction()->trigger();
    }

    // The Blinker template copied, opened and switched to that model, as "Switch device type" does it.
    void openProjectOf(const QString &model)
    {
        const QString folder = dir.filePath(model);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), folder));
        MainProcessControl *control = assembly()->control();
        assembly()->openFromCommandLine(folder + QStringLiteral("/Blinker.vantrelprj"));
        ASSERT_TRUE(control->isProjectOpen());
        ASSERT_NO_FATAL_FAILURE(switchModel(model));
    }

    BuildAndRunManager *manager() { return road::assembly()->control()->getAppManager()->buildAndRunManager(); }

    // "Simulation mode" to a downloaded program; the host's managed window.
    quint64 simulate()
    {
        MainWindow *w = window();
        BuildAndRunManager *m = manager();
        lastWindowLine.clear();
        refusals.clear();
        QObject::disconnect(hostLines);
        hostLines = QObject::connect(m->simulator(), &SimulatorSession::hostOutputLine, m, [this](const QString &line) {
            if (line.startsWith(QLatin1String("WINDOW ")))
                lastWindowLine = line;
            else if (line.contains(QLatin1String("[ERR]")))
                refusals << line;
        });
        press(QStringLiteral("action_simulation"));
        // Built, downloaded and running; or ended without a host.
        const bool ended = QTest::qWaitFor([w, m] {
            return (m->simulationState() == BuildAndRunManager::SimulationRunning && m->pendingTransfers() == 0
                    && w->runStateLabel()->text() == QLatin1String("run"))
                   || m->simulationState() == BuildAndRunManager::SimulationOff;
        }, 120000);
        EXPECT_TRUE(ended) << outputText().right(3000).toStdString() << refusals.join('\n').toStdString();
        EXPECT_EQ(m->simulationState(), int(BuildAndRunManager::SimulationRunning));
        EXPECT_EQ(w->downloadStateLabel()->state(), LabelSucceeded)
            << outputText().right(3000).toStdString() << refusals.join('\n').toStdString();
        QProcess *host = m->simulator()->simulatorProcess();
        if (!ended || !host)
            return 0;
        quint64 id = 0;
        const qint64 pid = host->processId();
        EXPECT_TRUE(QTest::qWaitFor([&] { return (id = windowOf(pid)) != 0; }, 20000));
        return id;
    }

    // Where the host's window came to rest: framed, and where the host last said it stands.
    QRect settledFrame(quint64 host)
    {
        QRect now;
        const bool settled = QTest::qWaitFor([&] {
            now = frameOf(host);
            const QStringList v = lastWindowLine.split(QLatin1Char(' '));
            return numbers(QString::number(host), QStringLiteral("_NET_FRAME_EXTENTS")).size() == 4 && v.size() >= 5
                   && QRect(v[1].toInt(), v[2].toInt(), v[3].toInt(), v[4].toInt()) == now;
        }, 20000);
        EXPECT_TRUE(settled) << "the host said " << lastWindowLine.toStdString() << ", the window system shows "
                             << rectText(now).toStdString();
        return now;
    }

    void stopSimulation()
    {
        QProcess *host = manager()->simulator()->simulatorProcess();
        const qint64 pid = host ? host->processId() : 0;
        press(QStringLiteral("action_simulation"));
        ASSERT_FALSE(window()->simulationAction()->isChecked());
        ASSERT_TRUE(QTest::qWaitFor([] { return window()->runStateLabel()->text() != QLatin1String("run"); }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([pid] { return pid == 0 || windowOf(pid) == 0; }, 20000));
    }

    QTemporaryDir dir;
    // The host's last report of where its window stands.
    QString lastWindowLine;
    // The errors the host's firmware logged, for the failure's message.
    QStringList refusals;
    QMetaObject::Connection hostLines;
};

} // namespace

TEST_F(SimulatorWindowRoad, HidesTheLeastOfWhatTheUserWatchesAndStaysAboveTheIdeForEveryModel)
{
    const QRect screen = workArea();
    ASSERT_FALSE(screen.isEmpty());
    // As on a user's display of 100 dpi, the IDE's pixels are not the window system's.
    EXPECT_GT(window()->devicePixelRatioF(), 1.0);
    QStringList models;
    for (const DeviceModelInfo &m : road::resource().getDeviceModels())
        models << m.norvaltName;
    ASSERT_FALSE(models.isEmpty());
    auto *watchDock = window()->programmingWindow()->findChild<QDockWidget *>(QStringLiteral("watchDockWidget"));
    ASSERT_TRUE(watchDock);
    for (const QString &model : qAsConst(models)) {
        SCOPED_TRACE(model.toStdString());
        ASSERT_NO_FATAL_FAILURE(openProjectOf(model));
        window()->setCurrentPage(1);
        // Opened from the page's View menu, whose entry is the dock's own action.
        if (!watchDock->isVisible())
            watchDock->toggleViewAction()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([watchDock] { return watchDock->isVisible(); }, 5000));
        for (const IdePlace place : {AtTheLeft, AtTheRight, Maximised}) {
            SCOPED_TRACE(placeName(place));
            ASSERT_TRUE(placeIde(place)) << rectText(frameOf(window()->winId())).toStdString();
            const quint64 host = simulate();
            ASSERT_NE(host, 0u);
            const QRect sim = settledFrame(host);
            const QRect ide = frameOf(window()->winId());
            const std::string where = "the simulator at " + rectText(sim).toStdString() + ", the IDE at "
                                      + rectText(ide).toStdString() + " on a screen of " + rectText(screen).toStdString();
            EXPECT_TRUE(screen.contains(sim)) << where;

            const Coverage bars(screen, titleMenuAndToolbars(window()));
            const QList<QRect> watched = watchEditorAndOutput(window());
            const Coverage all(screen, {ide});
            const Least least = leastCovered(screen, sim.size(), bars, watched, all);
            // The IDE's pixels are scaled to the window system's: an area's edge may
            // stand a pixel off where the IDE tells the simulator.
            const qint64 rim = 2 * (sim.width() + sim.height()) * 4;
            double rimShare = 0;
            for (const QRect &a : watched)
                rimShare += double(rim) / (double(a.width()) * a.height());
            EXPECT_LE(bars.of(sim), least.bars) << "over the IDE's title, menu or toolbars: " << where;
            EXPECT_LE(hiddenShare(sim, watched), least.watched + rimShare)
                << "hides " << hiddenShare(sim, watched) << " of the watch, editor and output areas where "
                << least.watched << " could be: " << where;
            if (least.watched == 0)
                EXPECT_LE(all.of(sim), least.ide + rim)
                    << "covers " << all.of(sim) << " px of the IDE where " << least.ide << " could be: " << where;

            // A click into the IDE brings it up, and the simulator stays above it.
            tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), QString::number(window()->winId())});
            EXPECT_TRUE(QTest::qWaitFor([] {
                return numbers(QString(), QStringLiteral("_NET_ACTIVE_WINDOW")).value(0) == qint64(window()->winId());
            }, 10000)) << "the IDE did not become active";
            const QList<quint64> order = stacking();
            EXPECT_GT(order.indexOf(host), order.indexOf(quint64(window()->winId()))) << "the simulator went below the IDE";
            stopSimulation();
        }
        closeWithoutSaving();
    }
}

TEST_F(SimulatorWindowRoad, OpensBelowTheIdesDialogsAndWhereTheUserMovedIt)
{
    ASSERT_NO_FATAL_FAILURE(openProjectOf(QStringLiteral("NOXA-2DE-16124")));
    ASSERT_TRUE(placeIde(Maximised));
    const quint64 host = simulate();
    ASSERT_NE(host, 0u);
    const QRect first = settledFrame(host);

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

    // Not moved: it opened where the IDE's place puts it, and is no place of the user's.
    EXPECT_FALSE(window()->property(SimulatorSession::simulatorWindowPlace).isValid());
    stopSimulation();
    const quint64 again = simulate();
    ASSERT_NE(again, 0u);
    EXPECT_EQ(settledFrame(again), first);

    // Moved by the user, stopped, started again: it opens where it was put.
    const QPoint to(40, 60);
    tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(again), QStringLiteral("-e"),
                                    QStringLiteral("0,%1,%2,-1,-1").arg(to.x()).arg(to.y())});
    QRect moved;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        moved = frameOf(again);
        return moved.topLeft() != first.topLeft()
               && window()->property(SimulatorSession::simulatorWindowPlace).toPoint() == moved.topLeft();
    }, 10000)) << "not moved, or not told: the simulator at " << rectText(moved).toStdString();
    stopSimulation();
    const quint64 third = simulate();
    ASSERT_NE(third, 0u);
    EXPECT_EQ(settledFrame(third).topLeft(), moved.topLeft());
}
