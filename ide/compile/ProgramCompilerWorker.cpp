/*
 * Runs a build as a chain of external tools, one at a time, blocking the compile thread until the
 * chain ends. Each tool's output is fed to the line handling while the tool runs, which collects
 * memory sizes and passes lines on to the build log. Cancelling comes from another thread and
 * shares just two atomics with the build: a flag that stops further steps and the pid of the
 * running tool.
 */
#include "ProgramCompilerWorker.h"

#include "BuildSteps.h"
#include "ToolProcess.h"

#include <QDebug>
#include <QThread>

#include <csignal>
#include <sys/types.h>

ProgramCompilerWorker::ProgramCompilerWorker(const QString &programDir, MemorySizes memorySizes, QObject *parent)
    : QObject(parent), m_programDir(programDir), m_memorySizes(std::move(memorySizes))
{
}

// Returns true only if the tool started, exited with code 0 and no cancel came meanwhile. Blocks
// until the tool has ended.
bool ProgramCompilerWorker::runStep(const CompileStep &step)
{
    if (isCancelled())
        return false;
    showLine(step.program + QStringLiteral(" try to start..."));
    // Leftover text and the index of plc.st belong to the step before, which may have rewritten
    // that file.
    m_pending.clear();
    m_stIndex = StIndex();
    ToolProcess tool;
    // With a null environment the tool inherits the environment of the IDE.
    if (!tool.start(step.program, step.arguments, step.environment.data())) {
        showLine(QStringLiteral("Filed to start %1!").arg(step.program));
        return false;
    }
    m_runningPid.storeRelease(tool.pid());
    // A cancel between the start and the store above must still stop this step.
    if (isCancelled())
        ::kill(tool.pid(), SIGKILL);
    showLine(QStringLiteral("Success to start %1...").arg(step.program));
    const bool succeeded = tool.run([this](const QByteArray &chunk) { handleOutputText(chunk); });
    m_runningPid.storeRelease(0);
    // Shows a last line that came without a newline, ahead of the closing message of the step.
    flushOutput();
    // A crashed or killed tool fails the build whatever its exit code reads.
    if (!succeeded || isCancelled()) {
        showLine(QStringLiteral("Failed to excute %1!").arg(step.program));
        return false;
    }
    showLine(QStringLiteral("Success to excute %1!").arg(step.program));
    return true;
}

// An empty list counts as a successful build.
bool ProgramCompilerWorker::runSteps(const QList<CompileStep> &steps)
{
    for (const CompileStep &step : steps) {
        if (!runStep(step)) {
            showLine(QStringLiteral("Failed to compile program!"));
            return false;
        }
    }
    showLine(QStringLiteral("Successed to compile program."));
    return true;
}

void ProgramCompilerWorker::cancel()
{
    // Between two steps the pid is 0 and nothing is killed; the flag alone then makes the next
    // runStep() return false.
    m_cancelled.storeRelease(1);
    const qint64 pid = m_runningPid.loadAcquire();
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
}

void ProgramCompilerWorker::doCompile(QString projectPath)
{
    qDebug() << "simulator build on thread" << QThread::currentThreadId();
    // The steps run while the argument is evaluated, so all their lines are emitted before the end
    // signal.
    emit compileCompleteX86(runSteps(BuildSteps::simulatorBuild(m_programDir, projectPath)));
}

void ProgramCompilerWorker::doCompileArm(QString projectPath, QString plcDeviceName)
{
    qDebug() << "device build on thread" << QThread::currentThreadId();
    emit compileComplete(runSteps(BuildSteps::deviceBuild(m_programDir, projectPath, plcDeviceName)));
}

// Stores the size, despite the name; it is added to the RW use in the memory report.
void ProgramCompilerWorker::getModbusDataSegSize(int dataSize) { m_modbusDataSize = dataSize; }

void ProgramCompilerWorker::calPlcMemoryUsage(QString projectPath, QString plcDeviceName)
{
    // Without a size function the list is empty, memoryColumns() then gives no columns and nothing
    // is shown.
    const QString report = memoryReport(projectPath, m_memorySizes ? m_memorySizes(plcDeviceName) : QStringList());
    if (!report.isEmpty())
        showLine(report);
}
