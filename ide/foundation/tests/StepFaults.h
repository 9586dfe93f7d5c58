// A disk that fails as a test says: counts the steps of every file write in
// the process and fails the nth one with an error, cuts it short first, or
// kills the process right there (SIGKILL, as kill -9 does). Installed while it
// lives. And the test program run again as a child, for the tests it kills.
#pragma once

#include "foundation/FileWriteFaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>

class StepFaults : public FileWriteFaults
{
public:
    enum Action
    {
        Count, // fails nothing
        Fail, // the step fails with the error
        FillDisk, // a write is cut short, the next one fails with the error
        Kill // the process dies before the step
    };

    explicit StepFaults(Action action = Count, int at = 0, int error = EIO, bool writesOnly = false)
        : m_action(action), m_at(at), m_error(error), m_writesOnly(writesOnly)
    {
        install(this);
    }

    int before(Step step, const QString &target, qint64 *length) override
    {
        // A full disk takes no more bytes; renames and removals still work.
        if (m_full && step == Write)
            return m_error;
        if (m_writesOnly && step != Write)
            return 0;
        ++m_count;
        m_seen << QStringLiteral("%1:%2").arg(int(step)).arg(target);
        if (m_action == Count || m_count != m_at)
            return 0;
        m_hit = true;
        switch (m_action) {
        case Kill:
            std::raise(SIGKILL);
            return 0;
        case FillDisk:
            if (step == Write && *length > 1) {
                *length /= 2;
                m_full = true;
                return 0;
            }
            m_full = true;
            return m_error;
        default:
            return m_error;
        }
    }

    int count() const { return m_count; }
    // How many of the steps met were writes.
    int writes() const { return m_seen.filter(QRegularExpression(QStringLiteral("^%1:").arg(int(Write)))).size(); }
    bool hit() const { return m_hit; }
    // The steps met, "<step>:<target>", for a failure's message.
    QString seen() const { return m_seen.join(QLatin1Char('\n')); }

private:
    Action m_action;
    int m_at;
    int m_error;
    bool m_writesOnly;
    int m_count = 0;
    bool m_hit = false;
    bool m_full = false;
    QStringList m_seen;
};

// The disabled tests of the filter run in a child of this test program with the
// environment given; how it ended, and what it printed. Its temporary folder is the
// one given: what a killed child leaves there goes with the test's own folder.
struct ChildRun
{
    bool finished = false;
    bool killed = false;
    int exitCode = -1;
    QString output;
};

inline ChildRun runChildTests(const QString &filter, const QString &temporaryFolder,
                              const QMap<QString, QString> &environment)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir().mkpath(temporaryFolder);
    env.insert(QStringLiteral("TMPDIR"), temporaryFolder);
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("--gtest_also_run_disabled_tests")});
    ChildRun run;
    run.finished = child.waitForFinished(300000);
    if (!run.finished)
        child.kill();
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = child.exitCode();
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}
