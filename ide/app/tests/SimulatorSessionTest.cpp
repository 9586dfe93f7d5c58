// The simulator host of an open project run by a session of the test's own:
// its command line and window place, its lines, the moment the link may open
// (the host listens and the link is free), its stop, a second start while the
// first still ends, and a host that ends by itself with and without an error.
#include "ShellFixture.h"

#include "compile/OutputWidget.h"
#include "compile/Workbench.h"
#include "foundation/PublicResource.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "shell/BuildAndRunManager.h"
#include "shell/SimulatorSession.h"
#include "testport.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int hostBoundMs = 30000;

QString outputText() { return ShellEnv::workbench().getOutputWidget()->toPlainText(); }

// A session on the open project, the lines it read and the signals it gave.
struct Session
{
    explicit Session(MainProcessControl *control)
        : link(control->getAppManager()->buildAndRunManager()->modbusController()),
          session(new SimulatorSession(ShellEnv::workbench(), ShellEnv::window, control->getAppManager(), link)),
          ready(session.get(), &SimulatorSession::ready), ended(session.get(), &SimulatorSession::ended)
    {
        QObject::connect(session.get(), &SimulatorSession::hostOutputLine,
                         [this](const QString &line) { lines << line; });
    }
    bool listens() const
    {
        return !lines.filter(QStringLiteral("Modbus server listening on")).isEmpty();
    }
    QString said() const { return lines.join(QLatin1Char('\n')); }

    ModbusController *link;
    std::unique_ptr<SimulatorSession> session;
    QSignalSpy ready;
    QSignalSpy ended;
    QStringList lines;
};

// The IDE's window shown while it lives, as it was afterwards.
struct ShownWindow
{
    explicit ShownWindow(QWidget *w) : window(w), wasShown(w->isVisible())
    {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    ~ShownWindow()
    {
        if (!wasShown)
            window->hide();
    }
    QWidget *window;
    bool wasShown;
};

class SimulatorSessionTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        port = freePort();
        qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
        newProject(QStringLiteral("sim"), QStringLiteral("NOXA-2DE-16124"));
        ASSERT_TRUE(control->isProjectOpen());
        from = outputText().size();
    }
    void TearDown() override
    {
        ShellEnv::window->setProperty(SimulatorSession::simulatorWindowPlace, QVariant());
        qunsetenv("NOXA_SIM_MODBUS_PORT");
        ShellTest::TearDown();
    }
    QString printed() const { return outputText().mid(from); }

    int port = 0;
    int from = 0;
};

} // namespace

TEST_F(SimulatorSessionTest, StartsTheHostOfTheProjectAndIsReadyOnceItListens)
{
    ShownWindow shown(ShellEnv::window);
    ShellEnv::window->setProperty(SimulatorSession::simulatorWindowPlace, QPoint(40, 50));
    Session s(control);
    const QStringList command = s.session->simulatorCommand();
    ASSERT_TRUE(s.session->start()) << printed().toStdString();
    ASSERT_TRUE(s.session->isRunning());
    QProcess *host = s.session->simulatorProcess();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->program(), command.first());
    const QStringList arguments = host->arguments();
    EXPECT_EQ(arguments.mid(0, command.size() - 1), command.mid(1));
    // Beside the shown IDE, clear of its bars, where the user last put the window.
    EXPECT_TRUE(arguments.contains(QStringLiteral("--beside"))) << arguments.join(' ').toStdString();
    EXPECT_TRUE(arguments.contains(QStringLiteral("--keep-clear")));
    const int at = arguments.indexOf(QStringLiteral("--at"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(arguments.value(at + 1), QStringLiteral("40,50"));
    EXPECT_TRUE(printed().contains(command.join(QLatin1Char(' '))));

    s.session->awaitListening();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.ready.count() > 0 || s.ended.count() > 0; }, hostBoundMs))
        << s.said().toStdString();
    EXPECT_EQ(s.ready.count(), 1);
    EXPECT_TRUE(s.session->isListening());
    EXPECT_TRUE(s.listens()) << s.said().toStdString();
    EXPECT_TRUE(s.lines.filter(QRegularExpression(QStringLiteral("^FW "))).isEmpty()) << s.said().toStdString();
    EXPECT_TRUE(s.session->lastLines().contains(QStringLiteral("Modbus server listening on 127.0.0.1:%1").arg(port)))
        << s.session->lastLines().join('\n').toStdString();
    // Asked again while it listens: ready at once.
    s.session->awaitListening();
    EXPECT_EQ(s.ready.count(), 2);

    // Asked to end: it ends as the host does on a signal, the session is free at once.
    QPointer<QProcess> ending = host;
    EXPECT_TRUE(s.session->stop());
    EXPECT_FALSE(s.session->isRunning());
    EXPECT_EQ(s.session->simulatorProcess(), nullptr);
    EXPECT_FALSE(s.session->stop());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ending; }, hostBoundMs));
    EXPECT_EQ(s.ended.count(), 0);
    EXPECT_FALSE(printed().contains(QStringLiteral("Kordaview ended")));
    control->closeProject();
}

TEST_F(SimulatorSessionTest, WaitsForAFreeLinkAndStartsAgainOverAHostStillEnding)
{
    // The IDE's window is not shown: the host places its own window.
    ASSERT_FALSE(ShellEnv::window->isVisible());
    ShellEnv::window->setProperty(SimulatorSession::simulatorWindowPlace, QPoint(40, 50));
    Session s(control);
    ASSERT_TRUE(s.session->start()) << printed().toStdString();
    const QStringList arguments = s.session->simulatorProcess()->arguments();
    EXPECT_FALSE(arguments.contains(QStringLiteral("--beside"))) << arguments.join(' ').toStdString();
    EXPECT_FALSE(arguments.contains(QStringLiteral("--at")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.listens() || s.ended.count() > 0; }, hostBoundMs))
        << s.said().toStdString();
    ASSERT_TRUE(s.listens());

    // The link is busy with the host itself: the session waits until it is free again.
    s.link->openTcpConnection(QStringLiteral("127.0.0.1"), port, 255);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.link->modbusState() == ModbusWorker::Connected; }, hostBoundMs));
    s.session->awaitListening();
    EXPECT_EQ(s.ready.count(), 0);
    const QMetaObject::Connection free =
        QObject::connect(s.link, &ModbusController::modbusStateChanged, s.session.get(), [&](int state) {
            if (state == ModbusWorker::Unconnected)
                s.session->openLinkWhenReady();
        });
    s.link->closeConnection();
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.ready.count() > 0; }, hostBoundMs));
    EXPECT_EQ(s.ready.count(), 1);
    QObject::disconnect(free);

    // Started again: the host still ending is ended at once, the new one listens on the same port.
    QPointer<QProcess> first = s.session->simulatorProcess();
    s.lines.clear();
    ASSERT_TRUE(s.session->start()) << printed().toStdString();
    EXPECT_TRUE(!first || first->state() == QProcess::NotRunning);
    EXPECT_NE(s.session->simulatorProcess(), first.data());
    EXPECT_FALSE(s.session->isListening());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.listens() || s.ended.count() > 0; }, hostBoundMs))
        << s.said().toStdString();
    EXPECT_TRUE(s.listens());
    EXPECT_EQ(s.ended.count(), 0);
    s.session.reset();
    EXPECT_FALSE(printed().contains(QStringLiteral("Kordaview ended")));
    control->closeProject();
}

TEST_F(SimulatorSessionTest, AHostEndingByItselfIsReportedWithItsReason)
{
    Session first(control);
    ASSERT_TRUE(first.session->start()) << printed().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.listens() || first.ended.count() > 0; }, hostBoundMs))
        << first.said().toStdString();
    ASSERT_TRUE(first.listens());

    // A second host on the same port cannot serve: it ends, and says why.
    Session second(control);
    ASSERT_TRUE(second.session->start()) << printed().toStdString();
    second.session->awaitListening();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.ended.count() > 0; }, hostBoundMs)) << second.said().toStdString();
    EXPECT_EQ(second.ready.count(), 0);
    EXPECT_FALSE(second.session->isRunning());
    EXPECT_TRUE(printed().contains(QStringLiteral("Kordaview ended with an error: Modbus server: cannot listen on")))
        << printed().toStdString();

    // Many long lines, read in pieces as they come: each one whole, the last twenty kept.
    const int count = 30;
    const QString filler(1000, QLatin1Char('x'));
    first.lines.clear();
    for (int i = 0; i < count; ++i)
        first.session->simulatorProcess()->write(QStringLiteral("noop-%1-%2\n").arg(i).arg(filler).toLatin1());
    const auto echo = [&](int i) { return QStringLiteral("ERROR unknown command: noop-%1-%2").arg(i).arg(filler); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.lines.contains(echo(count - 1)); }, hostBoundMs))
        << first.said().left(2000).toStdString();
    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected << echo(i);
    EXPECT_EQ(first.lines.filter(QStringLiteral("noop-")), expected);
    EXPECT_EQ(first.session->lastLines(), first.lines.mid(first.lines.size() - 20));

    // Told to quit, the first ends without an error.
    first.session->simulatorProcess()->write("quit\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.ended.count() > 0; }, hostBoundMs)) << first.said().toStdString();
    EXPECT_FALSE(first.session->isRunning());
    EXPECT_EQ(first.ended.count(), 1);
    EXPECT_TRUE(printed().contains(QStringLiteral("Kordaview ended."))) << printed().toStdString();
    control->closeProject();
}
