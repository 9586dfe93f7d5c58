// Compile and "Simulation mode" in the IDE as main() assembles it, its main
// window shown at a user's size with the Output window in its dock, on the
// Blinker template and on a project of 1 000 small POUs (pouconv prints some
// 7 000 lines for it, all of which the Output window shows): from the click to
// what the user waits for, against the floor of its steps measured alone in
// the same round, the builds' steps run as plain processes from the same
// program folder with their output into a file, as a shell runs them.
//   Compile: to "Success!" with the memory report in the Output window; the
//     floor is the device build's six steps.
//   Simulation mode: to RUN in the toolbar; the floor is the simulator build,
//     the device build, the host's start until its server listens and the two
//     downloads.
// The first round, the click a user makes first after opening, is taken after
// each of five opens (their median), the later rounds nine times after the
// last (their median). Ceiling 1.3 for both. Compile also gives processor
// time: the IDE's threads and its children against the steps'.
// Each project is saved by the IDE before its rows, as a user's project stands
// (the template it is made from was written by another tool); the open's time
// is printed with the first round.
//   vantrel_click_bench --only <pattern> runs the rows whose title matches
//   ("Compile on Pous1000"); --write-project <folder> writes the 1 000-POU
//   project there ("Pous1000.vantrelprj") for a run by hand.
#include "app/ApplicationAssembly.h"
#include "core/tests/ScriptedPrompts.h"
#include "compile/BuildSteps.h"
#include "compile/CompileStateLable.h"
#include "compile/OutputWidget.h"
#include "compile/ProgramCompiler.h"
#include "compile/Workbench.h"
#include "compile/bench/PlainSteps.h"
#include "foundation/PublicResource.h"
#include "shell/AppManager.h"
#include "shell/BuildAndRunManager.h"
#include "shell/SimulatorSession.h"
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
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString kDist = QStringLiteral(NOXA_DIST_DIR);
constexpr int kRounds = 9;
// The first click after an open, once after each of these opens.
constexpr int kOpens = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) * 1e-9; }

// Processor time of this process's threads and of its children that have ended.
double processCpu()
{
    double sum = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u {};
        getrusage(who, &u);
        sum += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    }
    return sum;
}

// Processor time of the calling thread alone.
double threadCpu()
{
    rusage u {};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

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

// The Blinker template with `pous` POUs: its program and copies of it, every
// other one a function block.
QString writeProject(const QString &folder, int pous)
{
    const QString source = kDist + QStringLiteral("/cfg/Templates/Blinker/");
    QDir().mkpath(folder);
    const QString name = pous == 1 ? QStringLiteral("Blinker") : QStringLiteral("Pous%1").arg(pous);
    const QString project = folder + QLatin1Char('/') + name + QStringLiteral(".vantrelprj");
    QFile::copy(source + QStringLiteral("Blinker.vantrelprj"), project);
    QFile::copy(source + QStringLiteral("display.xml"), folder + QStringLiteral("/display.xml"));
    QFile in(source + QStringLiteral("plc.xml"));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QString xml = QString::fromUtf8(in.readAll());
    const QString head = QStringLiteral("<pou pouType=\"program\" name=\"main\">");
    const int from = xml.indexOf(head);
    const int to = xml.indexOf(QStringLiteral("</pou>"), from) + 6;
    if (from < 0 || to < from)
        return QString();
    const QString pou = xml.mid(from, to - from);
    QString all = pou;
    for (int i = 1; i < pous; ++i) {
        QString copy = pou;
        all += QStringLiteral("\n   ")
               + copy.replace(head, QStringLiteral("<pou pouType=\"%1\" name=\"P%2\">")
                                        .arg(i % 2 ? QStringLiteral("functionBlock") : QStringLiteral("program"))
                                        .arg(i));
    }
    xml.replace(from, to - from, all);
    QFile out(folder + QStringLiteral("/plc.xml"));
    if (!out.open(QIODevice::WriteOnly) || out.write(xml.toUtf8()) < 0)
        return QString();
    return project;
}

struct Figures
{
    std::vector<double> click, floor, ratio, cpu, floorCpu;
    // Compile's click in three: the save before the build, the build to its end, what follows to the report.
    std::vector<double> saved, built, after;
    // The save's processor time on the GUI thread.
    std::vector<double> savedCpu;
    // The open before each first click.
    std::vector<double> opens;
    int lines = 0;
    void add(double c, double f)
    {
        click.push_back(c);
        floor.push_back(f);
        ratio.push_back(c / f);
    }
};

struct Bench
{
    ApplicationAssembly &assembly;
    QString project;
    QString model;
    QString log;
    MainWindow *window() const { return assembly.window(); }
    BuildAndRunManager *manager() const { return assembly.control()->getAppManager()->buildAndRunManager(); }
    OutputWidget *output() const { return assembly.workbench().getOutputWidget(); }
    QString folder() const { return QFileInfo(project).absolutePath(); }

    bool plainBuild(bool simulator, StepTime &t) const
    {
        QFile::remove(log);
        return runPlainSteps(simulator ? BuildSteps::simulatorBuild(kDist, folder())
                                       : BuildSteps::deviceBuild(kDist, folder(), model),
                             log, t);
    }

    // The lines the steps printed into the floor's log, those the build shows, stand in the
    // window in their order from block `from` on.
    bool everyLineShown(const QTextDocument *doc, int from) const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QStringList printed = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
        QTextBlock b = doc->findBlockByNumber(from);
        for (const QString &line : qAsConst(printed)) {
            if (line.isEmpty() || line.contains(QLatin1String("/plc.elf")) || line.contains(QLatin1String("filename"))
                || line.contains(QLatin1String("retain_mem_size:")))
                continue;
            while (b.isValid() && b.text() != line)
                b = b.next();
            if (!b.isValid())
                return false;
            b = b.next();
        }
        return true;
    }

    // Compile, to its memory report; the lines the window holds after it.
    bool compile(Figures &f) const
    {
        QTextDocument *doc = output()->document();
        const int before = doc->blockCount();
        const double cpu = processCpu();
        QSignalSpy built(manager()->compiler(), &ProgramCompiler::compileComplete);
        double builtAt = 0;
        QElapsedTimer t;
        t.start();
        const double guiCpu = threadCpu();
        window()->compileAction()->trigger();
        const double saved = seconds(t);
        f.savedCpu.push_back(threadCpu() - guiCpu);
        const bool ok = waitFor([&] {
            if (builtAt == 0 && !built.isEmpty())
                builtAt = seconds(t);
            // The report's last cell, before the empty paragraph that ends its table.
            return doc->blockCount() > before
                   && doc->lastBlock().previous().text().contains(QLatin1String("Total code size:"));
        }, 60000) && window()->compileStateLabel()->text() == QLatin1String("Success!");
        const double click = seconds(t);
        f.saved.push_back(saved);
        f.built.push_back(builtAt - saved);
        f.after.push_back(click - builtAt);
        f.cpu.push_back(processCpu() - cpu);
        f.lines = doc->blockCount() - before;
        if (!ok) {
            std::fprintf(stderr, "compile state %s; the Output window ends in:\n",
                         qPrintable(window()->compileStateLabel()->text()));
            for (QTextBlock b = doc->lastBlock(); b.isValid() && b.blockNumber() > doc->blockCount() - 8;
                 b = b.previous())
                std::fprintf(stderr, "  [%s]\n", qPrintable(b.text()));
            return false;
        }
        StepTime steps;
        if (!plainBuild(false, steps))
            return false;
        if (!everyLineShown(doc, before)) {
            std::fprintf(stderr, "a line the steps print is not in the Output window\n");
            return false;
        }
        f.add(click, steps.wall);
        f.floorCpu.push_back(steps.cpu);
        return true;
    }

    // Simulation mode, to RUN, and off again.
    bool simulate(Figures &f) const
    {
        const quint16 port = freePort();
        qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
        ModbusController *link = manager()->modbusController();
        QElapsedTimer t;
        t.start();
        window()->simulationAction()->trigger();
        bool ok = waitFor([&] { return window()->runStateLabel()->text() == QLatin1String("run")
                                       || manager()->simulationState() == BuildAndRunManager::SimulationOff; },
                          240000)
                  && window()->runStateLabel()->text() == QLatin1String("run");
        const double click = seconds(t);
        window()->simulationAction()->trigger();
        ok = ok && waitFor([&] { return link->modbusState() == ModbusWorker::Unconnected; }, 20000);

        StepTime simulatorBuild, deviceBuild;
        ok = ok && plainBuild(true, simulatorBuild) && plainBuild(false, deviceBuild);
        const QStringList command = manager()->simulator()->simulatorCommand();
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray out;
        QObject::connect(&host, &QProcess::readyReadStandardOutput, [&] { out += host.readAllStandardOutput(); });
        t.restart();
        host.start(command.first(), command.mid(1));
        ok = ok && waitFor([&] { return out.contains("Modbus server listening on"); }, 30000);
        const double listen = seconds(t);
        link->openTcpConnection(QStringLiteral("127.0.0.1"), port, 1);
        ok = ok && waitFor([&] { return link->modbusState() == ModbusWorker::Connected; }, 20000);
        QSignalSpy sent(link, &ModbusController::sendFileComplete);
        t.restart();
        link->sendFile(3, folder() + QStringLiteral("/build/config.bin"));
        link->sendFile(1, folder() + QStringLiteral("/build/prog.bin"));
        ok = ok && waitFor([&] { return sent.size() == 2; }, 60000);
        const double downloads = seconds(t);
        link->closeConnection();
        ok = waitFor([&] { return link->modbusState() == ModbusWorker::Unconnected; }, 20000) && ok;
        host.terminate();
        if (!host.waitForFinished(10000))
            host.kill();
        if (ok) {
            f.add(click, simulatorBuild.wall + deviceBuild.wall + listen + downloads);
            std::printf("    round: click %.3f s; simulator build %.3f, device build %.3f, host to listening %.3f, "
                        "downloads %.3f\n",
                        click, simulatorBuild.wall, deviceBuild.wall, listen, downloads);
        }
        return ok;
    }
};

std::pair<double, double> range(const std::vector<double> &v)
{
    return {*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

// f: the rounds after a first click; first: the first click after each open.
void print(const char *what, const QString &project, const Figures &f, const Figures &first, bool cpu)
{
    const QByteArray name = QFileInfo(project).completeBaseName().toLocal8Bit();
    std::printf("%s on %s, click to done: %.3f s (median of %d; %.3f-%.3f)\n", what, name.constData(),
                median(f.click), int(f.click.size()), *std::min_element(f.click.begin(), f.click.end()),
                *std::max_element(f.click.begin(), f.click.end()));
    std::printf("  floor, its steps alone: %.3f s (%.3f-%.3f)\n", median(f.floor),
                *std::min_element(f.floor.begin(), f.floor.end()), *std::max_element(f.floor.begin(), f.floor.end()));
    std::printf("  x_floor %.2f (rounds %.2f-%.2f; ceiling 1.3)\n", median(f.ratio),
                *std::min_element(f.ratio.begin(), f.ratio.end()), *std::max_element(f.ratio.begin(), f.ratio.end()));
    // The click a user makes first after opening, beside the later ones.
    const auto firstRatios = range(first.ratio);
    std::printf("  first round, the first click after an open (median of %d opens): click %.3f s, its steps %.3f s, "
                "x_floor %.2f (%.2f-%.2f; ceiling 1.3)",
                int(first.click.size()), median(first.click), median(first.floor), median(first.ratio),
                firstRatios.first, firstRatios.second);
    if (cpu)
        std::printf("; its save %.3f s", median(first.saved));
    std::printf("; the open %.3f s\n", median(first.opens));
    if (cpu)
        std::printf("  the click's save %.3f s (processor %.3f s), build %.3f s, after the build %.3f s\n",
                    median(f.saved), median(f.savedCpu), median(f.built), median(f.after));
    if (cpu)
        std::printf("  processor time %.3f s, its steps %.3f s: x_floor_cpu %.2f; %d lines into the Output window\n",
                    median(f.cpu), median(f.floorCpu), median(f.cpu) / median(f.floorCpu), f.lines);
    std::fflush(stdout);
}

// The rows whose title ("Compile on Pous1000") matches `only`.
int run(ApplicationAssembly &assembly, const QString &project, const QRegularExpression &only)
{
    const QString name = QFileInfo(project).completeBaseName();
    const bool compileRow = only.match(QStringLiteral("Compile on ") + name).hasMatch();
    const bool simulateRow = only.match(QStringLiteral("Simulation mode on ") + name).hasMatch();
    if (!compileRow && !simulateRow)
        return 0;
    // Its time; negative when it did not open.
    const auto open = [&] {
        QElapsedTimer t;
        t.start();
        assembly.openFromCommandLine(project);
        if (!assembly.control()->isProjectOpen()) {
            std::fprintf(stderr, "%s did not open\n", qPrintable(project));
            return -1.0;
        }
        return seconds(t);
    };
    // The project as a user's stands: saved by the IDE before (the template it is made from
    // was written by another tool).
    if (open() < 0)
        return 1;
    if (!assembly.control()->saveOpenProject()) {
        std::fprintf(stderr, "%s was not saved\n", qPrintable(project));
        return 1;
    }
    assembly.control()->menuColseProject();
    // One row: the project opened anew five times and clicked once after each open, then
    // nine rounds more after the last; its figures. False when a round does not end as the
    // user sees it end.
    const auto row = [&](bool (Bench::*click)(Figures &) const, const char *what, const char *end, bool cpu) {
        Figures first, f;
        for (int opened = 0; opened < kOpens; ++opened) {
            first.opens.push_back(open());
            if (first.opens.back() < 0)
                return false;
            const Bench bench {assembly, project, assembly.control()->getAppManager()->getDeviceTypeName(),
                               QFileInfo(project).absolutePath() + QStringLiteral("/floor.log")};
            const int rounds = opened + 1 == kOpens ? kRounds : 0;
            for (int round = -1; round < rounds; ++round) {
                // Round -1 is the first click after the open.
                if (!(bench.*click)(round < 0 ? first : f)) {
                    std::fprintf(stderr, "%s round %d after open %d did not %s\n", what, round, opened, end);
                    return false;
                }
            }
            assembly.control()->menuColseProject();
            if (assembly.control()->isProjectOpen())
                return false;
        }
        print(what, project, f, first, cpu);
        return true;
    };
    if (compileRow && !row(&Bench::compile, "Compile", "end in its memory report", true))
        return 1;
    if (simulateRow && !row(&Bench::simulate, "Simulation mode", "reach RUN", false))
        return 1;
    return 0;
}

} // namespace

// The IDE's debug lines are not the benchmark's.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QLatin1String("propagateSizeHints")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    const std::unique_ptr<QApplication> app = ApplicationAssembly::makeApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VantrelClickBenchmark"));
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--write-project")) {
        const QString project = writeProject(args.at(2), 1000);
        std::printf("%s\n", qPrintable(project));
        return project.isEmpty() ? 1 : 0;
    }
    const QRegularExpression only(args.size() == 3 && args.at(1) == QLatin1String("--only") ? args.at(2)
                                                                                          : QStringLiteral("."));
    ScriptedPrompts prompts;
    QTemporaryDir blinker, pous;
    const QString projects[] = {writeProject(blinker.path(), 1), writeProject(pous.path(), 1000)};
    int code = 0;
    {
        ApplicationAssembly assembly {kDist, &prompts};
        assembly.window()->resize(1600, 1000);
        assembly.window()->show();
        assembly.window()->setCurrentPage(1);
        for (const QString &project : projects)
            if (code == 0)
                code = project.isEmpty() ? 1 : run(assembly, project, only);
    }
    return code;
}
