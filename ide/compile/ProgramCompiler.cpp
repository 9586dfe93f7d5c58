/*
 * Takes build requests on the caller's thread and hands them to a worker that lives on the compile
 * thread. Requests go out as signals and the worker's lines and end signals come back the same
 * way, so the caller does not wait for the tools. A busy flag drops a request made while a build
 * runs, and the end signal of either target clears it. Cancelling calls the worker directly,
 * because a queued call would wait until the build had returned.
 */
#include "ProgramCompiler.h"

#include "OutputWidget.h"
#include "ProgramCompilerWorker.h"
#include "foundation/PublicResource.h"

#include <QDebug>
#include <QDir>
#include <QThread>

ProgramCompiler::ProgramCompiler(const QString &projectPath, const QString &controllerModel,
                                 OutputWidget *outputWidget, QObject *parent, PublicResource *resource)
    : QObject(parent), m_outputWidget(outputWidget), m_projectPath(projectPath), m_controllerModel(controllerModel)
{
    // The lambda holds the bare resource pointer and is copied into the worker, so the resource
    // must outlive both objects.
    m_memorySizes = [resource](const QString &model) { return resource->getMemorySizes(model); };
    m_worker = new ProgramCompilerWorker(resource->programDir(), m_memorySizes);
    // Qt does not move an object that has a parent, so the worker is created without one and the
    // destructor has to dispose of it.
    m_worker->moveToThread(resource->getCompileThread());
    QDir().mkdir(projectPath + QStringLiteral("/buildx86"));
    QDir().mkdir(projectPath + QStringLiteral("/build"));
    connect(m_worker, &ProgramCompilerWorker::compileComplete, this, &ProgramCompiler::handleCompileComplete);
    connect(m_worker, &ProgramCompilerWorker::compileCompleteX86, this, &ProgramCompiler::handleCompileCompleteX86);
    connect(m_worker, &ProgramCompilerWorker::outputLines, this, &ProgramCompiler::handleOutputLines);
    connect(this, &ProgramCompiler::compileRequest, m_worker, &ProgramCompilerWorker::doCompile);
    connect(this, &ProgramCompiler::compileArmRequest, m_worker, &ProgramCompilerWorker::doCompileArm);
    connect(this, &ProgramCompiler::setModbusDataSegSize, m_worker, &ProgramCompilerWorker::getModbusDataSegSize);
    connect(this, &ProgramCompiler::showPlcMemorySize, m_worker, &ProgramCompilerWorker::calPlcMemoryUsage);
}

ProgramCompiler::~ProgramCompiler()
{
    // The worker may be inside a build on its thread: stop the step and let the
    // thread delete it once the build has returned.
    m_worker->cancel();
    // A thread that has ended runs no more events (the program is closing): the worker goes now.
    QThread *thread = m_worker->thread();
    if (!thread || thread == QThread::currentThread() || !thread->isRunning())
        delete m_worker;
    else
        m_worker->deleteLater();
}

void ProgramCompiler::startCompile()
{
    if (m_busy)
        return;
    // Set before the signal: were the worker on this same thread, the whole build would run inside
    // the emit and its end would clear the flag.
    m_busy = true;
    qDebug() << "simulator build requested on thread" << QThread::currentThreadId();
    emit compileRequest(m_projectPath);
}

void ProgramCompiler::startCompileArm()
{
    if (m_busy)
        return;
    m_busy = true;
    // Sent ahead of the build request; queued calls to one object keep their order, so the worker
    // has the size before the build starts.
    emit setModbusDataSegSize(m_modbusDataSize);
    emit compileArmRequest(m_projectPath, m_controllerModel);
}

void ProgramCompiler::cancel() { m_worker->cancel(); }

QStringList ProgramCompiler::memoryOverflow() const
{
    // The worker is idle once its build has ended: its sizes are that build's.
    return m_worker->memoryOverflow(m_projectPath, m_memorySizes(m_controllerModel), m_controllerModel);
}

void ProgramCompiler::showPlcMemory() { emit showPlcMemorySize(m_projectPath, m_controllerModel); }

void ProgramCompiler::handleOutputLines(QStringList lines)
{
    if (m_outputWidget)
        m_outputWidget->appendLines(lines);
}

void ProgramCompiler::handleCompileComplete(bool successFlag)
{
    // Cleared before the signal, so that a slot connected to it can start the next build at once.
    m_busy = false;
    emit compileComplete(successFlag);
}

void ProgramCompiler::handleCompileCompleteX86(bool successFlag)
{
    m_busy = false;
    emit compileComplete(successFlag);
}
