#include "ProgramCompilerWorker.h"

#include "BuildSteps.h"

#include <QDebug>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>

ProgramCompilerWorker::ProgramCompilerWorker(const QString &programDir, MemorySizes memorySizes, QObject *parent)
    : QObject(parent), m_programDir(programDir), m_memorySizes(std::move(memorySizes))
{
}

bool ProgramCompilerWorker::runStep(const CompileStep &step)
{
    if (isCancelled())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (step.environment)
        process.setProcessEnvironment(*step.environment);
    connect(&process, &QProcess::readyReadStandardOutput, this, &ProgramCompilerWorker::parseOutput,
            Qt::DirectConnection);
    connect(&process, &QProcess::readyReadStandardError, this, &ProgramCompilerWorker::readStandardError,
            Qt::DirectConnection);
    emit outputLine(step.program + QStringLiteral(" try to start..."));
    m_pending.clear();
    m_stIndex = StIndex();
    process.start(step.program, step.arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(30000)) {
        emit outputLine(QStringLiteral("Filed to start %1!").arg(process.program()));
        return false;
    }
    m_runningPid.storeRelease(process.processId());
    // A cancel between the start and the store above must still stop this step.
    if (isCancelled())
        process.kill();
    emit outputLine(QStringLiteral("Success to start %1...").arg(process.program()));
    process.waitForFinished(-1);
    m_runningPid.storeRelease(0);
    parseOutput();
    flushOutput();
    // A crashed or killed tool fails the build whatever its exit code reads.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || isCancelled()) {
        emit outputLine(QStringLiteral("Failed to excute %1!").arg(process.program()));
        return false;
    }
    emit outputLine(QStringLiteral("Success to excute %1!").arg(process.program()));
    return true;
}

bool ProgramCompilerWorker::runSteps(const QList<CompileStep> &steps)
{
    for (const CompileStep &step : steps) {
        if (!runStep(step)) {
            emit outputLine(QStringLiteral("Failed to compile program!"));
            return false;
        }
    }
    emit outputLine(QStringLiteral("Successed to compile program."));
    return true;
}

void ProgramCompilerWorker::cancel()
{
    m_cancelled.storeRelease(1);
    const qint64 pid = m_runningPid.loadAcquire();
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
}

void ProgramCompilerWorker::doCompile(QString projectPath)
{
    qDebug() << "simulator build on thread" << QThread::currentThreadId();
    emit compileCompleteX86(runSteps(BuildSteps::simulatorBuild(m_programDir, projectPath)));
}

void ProgramCompilerWorker::doCompileArm(QString projectPath, QString plcDeviceName)
{
    qDebug() << "device build on thread" << QThread::currentThreadId();
    emit compileComplete(runSteps(BuildSteps::deviceBuild(m_programDir, projectPath, plcDeviceName)));
}

void ProgramCompilerWorker::getModbusDataSegSize(int dataSize) { m_modbusDataSize = dataSize; }

void ProgramCompilerWorker::calPlcMemoryUsage(QString projectPath, QString plcDeviceName)
{
    const QString report = memoryReport(projectPath, m_memorySizes ? m_memorySizes(plcDeviceName) : QStringList());
    if (!report.isEmpty())
        emit outputLine(report);
}
