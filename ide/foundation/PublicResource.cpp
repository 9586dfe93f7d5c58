/*
 * Sets up what the IDE shares and takes it down again. The constructor unpacks the archives, reads
 * the catalogues from the unpacked folders, loads the device type library and starts two threads.
 * Archives that fail and device types that were skipped are told through the prompts and do not
 * stop the rest. Both threads end through shutdownThreads(), run when the application quits and
 * again from the destructor, where an ended thread is passed over.
 */
#include "PublicResource.h"

#include "ExtendDevicesTableWidget.h"
#include "ResourceUnpacker.h"
#include "UserPrompts.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMovie>
#include <QThread>

void PublicResource::warn(UserPrompts *prompts, const QString &title, const QString &text)
{
    handedPrompts(prompts, "The shared resources").warning(nullptr, title, text);
}

PublicResource::PublicResource(const QString &programDir, UserPrompts *prompts,
                               ModbusDeviceLibraryFactory libraryFactory)
    : QObject(nullptr), appDir(programDir)
{
    // Comes first, because the loads below read from the folders these archives fill.
    unpackResources(prompts);

    loadControllerCatalogue();
    loadExtensionCatalogue();
    loadDeviceInfo();
    loadSimulationExtensions();

    if (libraryFactory) {
        modbusDeviceDefines = libraryFactory();
        // A library that came without a parent is deleted with this object; one with a parent
        // stays with that parent.
        if (!modbusDeviceDefines->parent())
            modbusDeviceDefines->setParent(this);
        modbusDeviceDefines->loadDefinitions();
        tellSkippedDeviceTypes(prompts);
    }

    compileThread = new QThread(this);
    compileThread->setObjectName(QStringLiteral("compileThread"));
    // Neither thread is given work here: it runs the event loop of QThread until exit() is called.
    compileThread->start(QThread::InheritPriority);
    modbusThread = new QThread(this);
    modbusThread->setObjectName(QStringLiteral("modbusThread"));
    modbusThread->start(QThread::InheritPriority);
    // The threads must be ended before the program is torn down.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { shutdownThreads(); });

    initFoundationResources();
    busyMovie = new QMovie(QStringLiteral(":/VantrelIcon/busy.gif"), QByteArray(), this);
}

PublicResource::~PublicResource()
{
    shutdownThreads();
    // A thread that would not end is left alone rather than destroyed while it runs.
    for (QThread *t : {compileThread, modbusThread}) {
        // The QObject destructor deletes the children after this body, and destroying a running
        // QThread ends the program.
        if (t && t->isRunning())
            t->setParent(nullptr);
    }
    // A table no window took is ours; widgets cannot outlive the application.
    if (QCoreApplication::instance() && extendDevicesTable && !extendDevicesTable->parent())
        delete extendDevicesTable.data();
}

void PublicResource::unpackResources(UserPrompts *prompts)
{
    static const char *const archives[]
        = {"/devices/devices.zip", "/cfg/cfg.zip", "/simulation/simulation.zip", "/xml2bin/xml2bin.zip"};
    for (const char *rel : archives) {
        const QString archive = appDir + QLatin1String(rel);
        const QFileInfo info(archive);
        const QString folder = info.absolutePath();
        const QString base = info.fileName().section(QLatin1Char('.'), 0, 0);
        // A good unpacking removes the archive, so later starts find a filled folder without one
        // and say nothing. With neither archive nor content there is a warning.
        if (info.exists()) {
            QString error;
            if (ResourceUnpacker::extractArchive(archive, folder, &error)) {
                QFile::remove(archive);
            } else {
                // The archive stays for the next start.
                qWarning() << "resource archive not extracted:" << error;
                warn(prompts, QStringLiteral("warning!"),
                    QStringLiteral("The resource file '%1' could not be extracted: %2").arg(base, error));
            }
        } else if (isDirMissingOrEmpty(folder)) {
            warn(prompts, QStringLiteral("warning!"),
                QStringLiteral("The resource file '") + base + QStringLiteral("' a failed to be decompressed."));
        }
    }
}

void PublicResource::stopCompileThread()
{
    // exit() only asks the event loop to stop: a slot under way finishes first, and this call does
    // not wait for it.
    if (compileThread && compileThread->isRunning())
        compileThread->exit(0);
}

void PublicResource::stopModbusThread()
{
    if (modbusThread && modbusThread->isRunning())
        modbusThread->exit(0);
}

void PublicResource::shutdownThreads(unsigned long msPerThread)
{
    // Both are told to stop before either is waited for, so they wind down side by side; with the
    // default limit the waits take 20 seconds at worst.
    stopCompileThread();
    stopModbusThread();
    for (QThread *t : {compileThread, modbusThread}) {
        // A thread cannot wait for its own end.
        if (t && t->isRunning() && t != QThread::currentThread() && !t->wait(msPerThread))
            qWarning() << "thread" << t->objectName() << "did not end in time";
    }
}

void PublicResource::reloadModbusDeviceDefinitions(UserPrompts *prompts)
{
    if (!modbusDeviceDefines)
        return;
    modbusDeviceDefines->loadDefinitions();
    tellSkippedDeviceTypes(prompts);
}

void PublicResource::tellSkippedDeviceTypes(UserPrompts *prompts) const
{
    const QStringList skipped = modbusDeviceDefines ? modbusDeviceDefines->skippedFiles() : QStringList();
    if (!skipped.isEmpty())
        warn(prompts, QStringLiteral("warning"),
             QStringLiteral("These Modbus device type files were skipped:\n") + skipped.join(QLatin1Char('\n')));
}

QString PublicResource::modbusStateText(int state, bool tcp)
{
    // A state outside 0 to 3 gives an empty text.
    switch (state) {
    case 0:
        return tcp ? QStringLiteral("Modbus TCP connecting") : QStringLiteral("USB(Modbus Rtu) connecting");
    case 1:
        return tcp ? QStringLiteral("Modbus TCP connected") : QStringLiteral("USB(Modbus Rtu) connected");
    case 2:
        return tcp ? QStringLiteral("Modbus TCP closing") : QStringLiteral("USB(Modbus Rtu) closing");
    case 3:
        return tcp ? QStringLiteral("Modbus TCP unconnected") : QStringLiteral("USB(Mobbus Rtu) unconnected");
    default:
        return QString();
    }
}

ExtendDevicesTableWidget *PublicResource::getExtendDevicesTable()
{
    // The pointer turns null when a window deletes the table with itself, and the next call builds
    // a new one from extendDevices.
    if (!extendDevicesTable) {
        extendDevicesTable = new ExtendDevicesTableWidget(nullptr);
        extendDevicesTable->setDevices(extendDevices);
    }
    return extendDevicesTable.data();
}
