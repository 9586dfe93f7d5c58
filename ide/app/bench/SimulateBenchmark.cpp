// "Simulation mode" on the Blinker template in the IDE as main() assembles it:
// from the click to the controller's run shown in the toolbar, against the sum
// of its steps each measured alone in the same run (the simulator build, the
// device build, the host's start until its server listens, and the download
// of config.bin and prog.bin into it). Medians of five rounds; ceiling 1.3.
#include "app/ApplicationAssembly.h"
#include "core/tests/ScriptedPrompts.h"
#include "compile/ProgramCompiler.h"
#include "shell/AppManager.h"
#include "shell/BuildAndRunManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "testport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}


struct Round
{
    double click = 0, simulatorBuild = 0, deviceBuild = 0, listen = 0, downloads = 0;
    bool ok = false;
};

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) * 1e-9; }

// Serves events until done holds, woken by each event as the application's own
// loop is (QTest::qWaitFor sleeps 10 ms between its looks, which would add its
// sleeps to every step that crosses a thread).
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    QTimer bound; // wakes the wait to look at the time-out
    bound.start(50);
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// One build of the compiler alone, as the compile action starts it.
double build(ProgramCompiler *compiler, bool simulator, bool *ok)
{
    QSignalSpy done(compiler, &ProgramCompiler::compileComplete);
    QElapsedTimer t;
    t.start();
    if (simulator)
        compiler->startCompile();
    else
        compiler->startCompileArm();
    *ok = *ok && waitFor([&] { return !done.isEmpty(); }, 240000) && done.first().first().toBool();
    return seconds(t);
}

Round measure(ApplicationAssembly &assembly, const QString &project)
{
    Round r;
    const quint16 port = freePort();
    qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
    MainWindow *window = assembly.window();
    BuildAndRunManager *manager = assembly.control()->getAppManager()->buildAndRunManager();
    ModbusController *link = manager->modbusController();

    // The click, to the run the toolbar shows.
    QElapsedTimer t;
    t.start();
    window->simulationAction()->trigger();
    bool ok = waitFor([&] { return window->runStateLabel()->text() == QLatin1String("run")
                                           || manager->simulationState() == BuildAndRunManager::SimulationOff; },
                              240000)
              && window->runStateLabel()->text() == QLatin1String("run");
    r.click = seconds(t);
    window->simulationAction()->trigger();
    ok = ok && waitFor([&] { return link->modbusState() == ModbusWorker::Unconnected; }, 20000);

    // Each step alone.
    ProgramCompiler *compiler = manager->compiler();
    r.simulatorBuild = build(compiler, true, &ok);
    r.deviceBuild = build(compiler, false, &ok);
    const QStringList command = manager->simulatorCommand();
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray out;
    QObject::connect(&host, &QProcess::readyReadStandardOutput, [&] { out += host.readAllStandardOutput(); });
    t.restart();
    host.start(command.first(), command.mid(1));
    ok = ok && waitFor([&] { return out.contains("Modbus server listening on"); }, 30000);
    r.listen = seconds(t);
    link->openTcpConnection(QStringLiteral("127.0.0.1"), port, 1);
    ok = ok && waitFor([&] { return link->modbusState() == ModbusWorker::Connected; }, 20000);
    QSignalSpy sent(link, &ModbusController::sendFileComplete);
    t.restart();
    const QString folder = QFileInfo(project).absolutePath();
    link->sendFile(3, folder + QStringLiteral("/build/config.bin"));
    link->sendFile(1, folder + QStringLiteral("/build/prog.bin"));
    ok = ok && waitFor([&] { return sent.size() == 2; }, 60000);
    r.downloads = seconds(t);
    link->closeConnection();
    ok = waitFor([&] { return link->modbusState() == ModbusWorker::Unconnected; }, 20000) && ok;
    host.terminate();
    if (!host.waitForFinished(10000))
        host.kill();
    r.ok = ok;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    const std::unique_ptr<QApplication> app = ApplicationAssembly::makeApplication(argc, argv);
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString source = QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker");
    for (const QString &name : QDir(source).entryList(QDir::Files))
        QFile::copy(source + QLatin1Char('/') + name, dir.filePath(name));
    const QString project = dir.filePath(QStringLiteral("Blinker.vantrelprj"));
    std::vector<double> click, sum, ratio;
    Round last;
    {
        ApplicationAssembly assembly{QStringLiteral(NOXA_DIST_DIR), &prompts};
        assembly.window()->resize(1600, 1000);
        assembly.window()->show();
        assembly.window()->setCurrentPage(1);
        assembly.openFromCommandLine(project);
        if (!assembly.control()->isProjectOpen()) {
            std::fprintf(stderr, "the Blinker copy did not open\n");
            return 1;
        }
        for (int round = 0; round < 5; ++round) {
            last = measure(assembly, project);
            if (!last.ok) {
                std::fprintf(stderr, "round %d did not reach RUN\n", round);
                return 1;
            }
            const double steps = last.simulatorBuild + last.deviceBuild + last.listen + last.downloads;
            click.push_back(last.click);
            sum.push_back(steps);
            ratio.push_back(last.click / steps);
        }
        assembly.control()->menuColseProject();
    }
    std::printf("Simulation mode on Blinker, click to RUN: %.3f s (median of 5)\n", median(click));
    std::printf("  floor, its steps alone: %.3f s (last round: simulator build %.3f, device build %.3f, "
                "host to listening %.3f, downloads %.3f)\n",
                median(sum), last.simulatorBuild, last.deviceBuild, last.listen, last.downloads);
    std::printf("  ratio %.2f (ceiling 1.3)\n", median(ratio));
    return 0;
}
