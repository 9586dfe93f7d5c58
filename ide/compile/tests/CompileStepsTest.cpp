// The step lists of both builds, the linker script by model, and one step run
// for real: exit codes, crashes, missing programs and a cancel.
#include <gtest/gtest.h>

#include "compile/BuildSteps.h"
#include "compile/ProgramCompilerWorker.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <condition_variable>
#include <mutex>
#include <thread>

// Checks the argument lists of both builds without running them, then runs small shell scripts as
// steps to see how a step and a whole build end. For a program that starts, runStep reports two
// start lines, the tool's output and one result line through outputLines; runSteps goes through a
// list until a step fails and closes with a line for the whole build. The workers are called
// directly on the test's thread, so each call blocks and the collected lines can be read once it
// returns.
TEST(BuildSteps, LinkerScriptByModel)
{
    // The match is case sensitive: NOXA-1DN-16124 gives HC32F460.lds, while the same name
    // beginning in lower case falls back to HC32F4A0.lds, as the empty name does. The ending alone
    // does not decide either, since NOXA-2DE-16124 also gives HC32F4A0.lds.
    const QList<QPair<const char *, const char *>> cases = {
        {"NOXA-1DN-08042", "HC32F4A0.lds"}, {"NOXA-1AN-08041", "HC32F4A0.lds"}, {"KWPZ1AC12L", "HC32F4A0.lds"},
        {"KWPZ1DC12AL", "HC32F4A0.lds"},    {"NOXA-1DN-16124", "HC32F460.lds"}, {"Drev1-X", "HC32F460.lds"},
        {"KWPZ1ZZ", "HC32F460.lds"},        {"noxa-1DN-16124", "HC32F4A0.lds"}, {"NOXA-2DE-16124", "HC32F4A0.lds"},
        {"", "HC32F4A0.lds"}};
    for (const auto &c : cases)
        EXPECT_EQ(BuildSteps::linkerScript(QLatin1String(c.first)), QLatin1String(c.second)) << c.first;
}

TEST(BuildSteps, SimulatorAndDeviceStepsKeepEveryArgumentWhole)
{
    // The project path has a space in it, so a command line split at spaces would give different
    // arguments from those expected here.
    const QString a = QStringLiteral("/opt/ide"), p = QStringLiteral("/home/u/My Project");
    const QList<CompileStep> sim = BuildSteps::simulatorBuild(a, p);
    ASSERT_EQ(sim.size(), 4);
    EXPECT_EQ(sim[0].program, QStringLiteral("/opt/ide/xml2bin/pouconv/pouconv"));
    EXPECT_EQ(sim[0].arguments, QStringList({p + "/plc.xml", p + "/buildx86/plc.st"}));
    EXPECT_EQ(sim[1].arguments, QStringList({"-I", a + "/xml2bin/matiec/lib", "-T", p + "/buildx86", p + "/buildx86/plc.st"}));
    EXPECT_EQ(sim[2].arguments, QStringList({p + "/buildx86", a + "/xml2bin/pouconv/dbg/"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(sim[i].environment) << i;
    // One gcc run compiles both units as one and links plc.dll.
    EXPECT_EQ(sim[3].program, a + "/xml2bin/mingw/bin/gcc");
    // The -include option takes the argument right behind it as its file, so these three must stay
    // together and in this order.
    EXPECT_EQ(sim[3].arguments.mid(6, 3),
              QStringList({"-include", p + "/buildx86/Res0.c", p + "/buildx86/plc_debugger.c"}));
    EXPECT_TRUE(sim[3].arguments.contains(QStringLiteral("-o") + p + "/buildx86/plc.dll"));
    EXPECT_TRUE(sim[3].arguments.contains(QStringLiteral("-L") + a + "/xml2bin/targetPC"));
    ASSERT_TRUE(sim[3].environment);
    // The compiler's own folder leads the PATH, so its helper programs are found before others of
    // the same name.
    EXPECT_TRUE(sim[3].environment->value("PATH").startsWith(a + "/xml2bin/mingw/bin:"));

    const QList<CompileStep> dev = BuildSteps::deviceBuild(a, p, QStringLiteral("NOXA-1DN-16124"));
    ASSERT_EQ(dev.size(), 6);
    EXPECT_EQ(dev[3].program, a + "/xml2bin/gcc/bin/arm-none-eabi-gcc");
    EXPECT_EQ(dev[3].arguments.mid(0, 3), QStringList({"-I" + a + "/xml2bin/matiec/lib/C", "-I" + p + "/build", "-std=gnu11"}));
    EXPECT_EQ(dev[3].arguments.mid(12, 3), QStringList({"-include", p + "/build/Res0.c", p + "/build/plc_debugger.c"}));
    // This is the script that linkerScript gives for the model passed to deviceBuild above.
    EXPECT_TRUE(dev[3].arguments.contains("-Wl,-gc-sections,-T" + a + "/xml2bin/target/HC32F460.lds"));
    EXPECT_TRUE(dev[3].arguments.contains("-o" + p + "/build/plc.elf"));
    // The conversion reads the plc.elf that step 3 links, so it cannot come earlier in the list.
    EXPECT_EQ(dev[4].arguments, QStringList({"-O", "binary", "--strip-all", p + "/build/plc.elf", p + "/build/plc.bin"}));
    EXPECT_EQ(dev[5].program, a + "/xml2bin/gcc/bin/arm-none-eabi-size");
    EXPECT_TRUE(dev[5].environment->value("PATH").startsWith(a + "/xml2bin/gcc/bin:"));
}

namespace {
// The empty last member leaves the step without an environment of its own, and the tool then
// inherits that of this process.
CompileStep shell(const QString &script) { return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, {}}; }
} // namespace

TEST(BuildSteps, AStepSucceedsOnlyOnANormalExitWithCodeZero)
{
    ProgramCompilerWorker worker(QString(), {});
    QStringList lines;
    QObject::connect(&worker, &ProgramCompilerWorker::outputLines, [&lines](const QStringList &l) { lines << l; });
    EXPECT_TRUE(worker.runStep(shell("echo hello")));
    EXPECT_EQ(lines, QStringList({"/bin/sh try to start...", "Success to start /bin/sh...", "hello",
                                  "Success to excute /bin/sh!"}));
    lines.clear();
    EXPECT_FALSE(worker.runStep(shell("exit 3")));
    EXPECT_EQ(lines.last(), QStringLiteral("Failed to excute /bin/sh!"));
    // A tool that kills itself fails the build.
    EXPECT_FALSE(worker.runStep(shell("kill -KILL $$")));
    // A program that cannot be started gives a different last line from one that ran and failed.
    EXPECT_FALSE(worker.runStep({QStringLiteral("/nonexistent/tool"), {}, {}}));
    EXPECT_EQ(lines.last(), QStringLiteral("Filed to start /nonexistent/tool!"));

    // The first failing step ends the build; later steps never start.
    lines.clear();
    EXPECT_FALSE(worker.runSteps({shell("echo one"), shell("exit 1"), shell("echo three")}));
    EXPECT_FALSE(lines.contains(QStringLiteral("three")));
    EXPECT_EQ(lines.last(), QStringLiteral("Failed to compile program!"));
    lines.clear();
    EXPECT_TRUE(worker.runSteps({shell("echo one")}));
    EXPECT_EQ(lines.last(), QStringLiteral("Successed to compile program."));
}

TEST(BuildSteps, AToolRunsWithItsOwnOrTheIdesEnvironmentAndNothingToRead)
{
    ProgramCompilerWorker worker(QString(), {});
    QStringList lines;
    QObject::connect(&worker, &ProgramCompilerWorker::outputLines, [&lines](const QStringList &l) { lines << l; });
    qputenv("NOXA_STEP_TEST", "inherited");
    // A new QProcessEnvironment is empty, so PATH has to be copied in by hand. The test variable
    // differs from the inherited one, so the printed word tells which environment the tool got.
    auto own = QSharedPointer<QProcessEnvironment>::create();
    own->insert(QStringLiteral("NOXA_STEP_TEST"), QStringLiteral("own"));
    own->insert(QStringLiteral("PATH"), QString::fromLocal8Bit(qgetenv("PATH")));
    struct Case
    {
        CompileStep step;
        QStringList printed;
    };
    CompileStep withOwn = shell("echo $NOXA_STEP_TEST");
    withOwn.environment = own;
    const Case cases[] = {
        {shell("echo $NOXA_STEP_TEST"), {"inherited"}},
        {withOwn, {"own"}},
        // Standard input is empty: a tool reading it goes on at once.
        {shell("cat; echo after"), {"after"}},
        // Errors come in the same stream, where the tool printed them.
        {shell("echo one; echo two >&2; echo three"), {"one", "two", "three"}},
        // A bare name is looked for along the PATH.
        {{QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo found")}, {}}, {"found"}},
    };
    for (const Case &c : cases) {
        lines.clear();
        EXPECT_TRUE(worker.runStep(c.step)) << c.step.arguments.join(' ').toStdString();
        // Two start lines come before the output and one result line after it, hence the 3; the
        // output itself begins at index 2.
        ASSERT_EQ(lines.size(), c.printed.size() + 3) << lines.join('|').toStdString();
        EXPECT_EQ(lines.mid(2, c.printed.size()), c.printed);
    }
    // The variable belongs to the whole process and would otherwise be passed on to tools run by
    // later tests.
    qunsetenv("NOXA_STEP_TEST");

    // Many lines, all of them, in order.
    lines.clear();
    EXPECT_TRUE(worker.runStep(shell("seq 1 20000")));
    // 20000 numbers and the 3 lines of the step make 20003; the last number is at 2 + 19999 =
    // 20001.
    ASSERT_EQ(lines.size(), 20003);
    EXPECT_EQ(lines.at(2), QStringLiteral("1"));
    EXPECT_EQ(lines.at(20001), QStringLiteral("20000"));

    // A tool that leaves a child of its own holding its output ends the step all the same.
    lines.clear();
    // The shell exits at once, but sleep keeps the output open. Waiting for the output to close
    // would take 1000 seconds, so the step has to end with the shell itself. The script prints the
    // number of the sleeping process so that it can be killed below.
    EXPECT_TRUE(worker.runStep(shell("sleep 1000 & echo $!")));
    ASSERT_EQ(lines.size(), 4);
    bool isNumber = false;
    const int child = lines.at(2).toInt(&isNumber);
    // A failed conversion gives 0, and kill with 0 would hit the test's own process group, so the
    // number is checked before it is used.
    ASSERT_TRUE(isNumber && child > 0);
    ::kill(child, SIGKILL);
}

TEST(BuildSteps, CancelKillsTheRunningStepAndStopsTheBuild)
{
    ProgramCompilerWorker worker(QString(), {});
    QStringList lines;
    // Guards running, which is set where the output arrives and read by the cancelling thread.
    std::mutex lock;
    std::condition_variable changed;
    bool running = false;
    QObject::connect(&worker, &ProgramCompilerWorker::outputLines, [&](const QStringList &l) {
        lines << l;
        if (l.contains(QStringLiteral("running"))) {
            std::lock_guard<std::mutex> g(lock);
            running = true;
            changed.notify_all();
        }
    });
    // The cancel comes from another thread, as the GUI's does, once the step runs.
    std::thread canceller([&] {
        std::unique_lock<std::mutex> g(lock);
        // The predicate keeps a notice from being lost when it is sent before the wait begins.
        // After 60 seconds the cancel goes out anyway, so the thread ends and the join below
        // returns.
        changed.wait_for(g, std::chrono::seconds(60), [&] { return running; });
        worker.cancel();
    });
    // With exec the shell turns into sleep, so killing the step's process kills the sleep too and
    // leaves no child behind.
    EXPECT_FALSE(worker.runSteps({shell("echo running; exec sleep 30"), shell("echo never")}));
    canceller.join();
    EXPECT_TRUE(lines.contains(QStringLiteral("running")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Failed to excute /bin/sh!")));
    EXPECT_FALSE(lines.contains(QStringLiteral("never")));
    // A cancel outlasts the build it stopped: the same worker refuses a later step as well.
    EXPECT_FALSE(worker.runStep(shell("echo after")));
}
