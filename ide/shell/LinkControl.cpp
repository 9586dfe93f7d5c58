/*
 * Shows the state of the controller link in the main window and turns the window's connect,
 * settings and upload actions into requests to the ModbusController. init wires both directions
 * and must run before a slot that needs the workbench, the prompts or the link settings. Requests
 * go out at once and their results return later as signals, which recolour the button, fill the
 * labels or start the firmware check. An upload passes from the folder question through the
 * progress window to unpacking, and ends in uploadedProjectChosen if the user agrees to open the
 * project.
 */
#include "LinkControl.h"
#include "compile/Workbench.h"

#include "ButtonCanChangeColor.h"
#include "MainWindow.h"
#include "online/ModbusController.h"
#include "ModbusSetting.h"
#include "ProgrammingMainWindow.h"
#include "foundation/ResourceUnpacker.h"
#include "foundation/SharedTables.h"
#include "core/MessageBoxWidth.h"
#include "foundation/PublicResource.h"
#include "foundation/UserPrompts.h"
#include "TransferProgress.h"
#include "UploadProjectDialog.h"
#include "VersionTable.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSerialPortInfo>

#include <utility>

#include <quazip/quazip.h>

namespace {

const QString kSoftwareVersion = VersionTable::softwareVersion();

// Waits the given time but keeps the event loop turning in slices of up to 20 ms, so windows
// repaint and other slots can run before it returns. With 0 ms the loop body is not entered and no
// events are processed.
void waitProcessingEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The controller keeps the project archive in its program area.
constexpr qint64 controllerProgramArea = 0x1FF000;

} // namespace

LinkControl::LinkControl(QObject *parent) : QObject(parent), m_uploadProgress(new TransferProgress(nullptr, this)) { }

LinkControl::~LinkControl() { delete m_modbusSetting; }

// The bounds handleEndUploadProject hands to the extractor, which has to keep to them because the
// archive's content comes from outside the program.
ArchiveBounds LinkControl::uploadedArchiveBounds()
{
    // A project's XML files pack to a few times less; far more is no project of ours.
    ArchiveBounds bounds;
    // 0x1FF000 is 2,093,056 bytes, so the unpacked total may reach 133,955,584 bytes, a little
    // under 128 MiB.
    bounds.totalBytes = 64 * controllerProgramArea;
    bounds.entries = 256;
    bounds.ratio = 64;
    bounds.ratioFloor = 1 << 20;
    return bounds;
}

// Valid after init only, since it goes through m_workbench without a check.
ModbusController *LinkControl::linkController() const
{
    return m_workbench->getModbusController();
}

// UniqueConnection keeps a controller signal from reaching its slot twice when init runs again
// with the same controller.
void LinkControl::init(MainWindow *mainWindow, UserPrompts &prompts, Workbench &workbench)
{
    m_mainWindow = mainWindow;
    m_prompts = &prompts;
    m_workbench = &workbench;
    // Kept when init runs again, so link settings already entered are not lost. The destructor
    // deletes it.
    if (!m_modbusSetting)
        m_modbusSetting = new ModbusSetting(nullptr);
    ModbusController *controller = linkController();
    auto *button = qobject_cast<ButtonCanChangeColor *>(mainWindow->connectionButton());
    // Has to come after the settings object is made; without one the update returns and the button
    // keeps its old text.
    updateConnectionButtonText();
    if (button)
        button->setButtonColor(Qt::white);
    connect(controller, &ModbusController::showPlcDeviceModelInfo, this, &LinkControl::showPlcDeviceModel_,
            Qt::UniqueConnection);
    connect(controller, &ModbusController::checkVerCompSig, this, &LinkControl::checkVerCompatibility,
            Qt::UniqueConnection);
    connect(controller, &ModbusController::modbusStateChanged, this, &LinkControl::handleModbusStateChange,
            Qt::UniqueConnection);
    connect(controller, &ModbusController::setPlcStatus, this, &LinkControl::refreshPlcRunStatus,
            Qt::UniqueConnection);
    connect(controller, &ModbusController::endUploadProject, this, &LinkControl::handleEndUploadProject,
            Qt::UniqueConnection);
    connect(controller, &ModbusController::uploadFoundNothing, this, &LinkControl::noteUploadFoundNothing,
            Qt::UniqueConnection);
    connect(controller, &ModbusController::uploadProgressSg, this, &LinkControl::setUploadFileProgress,
            Qt::UniqueConnection);
    connect(mainWindow->connectionButton(), &QPushButton::clicked, this,
            &LinkControl::handleModbusSettingButtonClick);
    connect(mainWindow->connectAction(), &QAction::triggered, this, &LinkControl::handleModbusConnectButtonClick);
    connect(mainWindow->uploadAction(), &QAction::triggered, this, &LinkControl::handleUploadProject);
    mainWindow->programmingWindow()->plcRun()->connectRunRequests(m_workbench->getModbusWorker());
}

// The button names the target of the next connection: the TCP address, or the serial port in RTU
// mode, with COM_? standing in while no port is chosen.
void LinkControl::updateConnectionButtonText()
{
    if (!m_mainWindow || !m_modbusSetting)
        return;
    QString text = m_modbusSetting->tcpAddress;
    if (!m_modbusSetting->isTcp)
        text = m_modbusSetting->rtuPort.isEmpty() ? QStringLiteral("COM_?") : m_modbusSetting->rtuPort;
    m_mainWindow->connectionButton()->setText(text);
}

// The settings can be edited only while the link is down, so the button text goes on naming the
// target in use. A cancelled dialog leaves the text as it was.
void LinkControl::handleModbusSettingButtonClick()
{
    if (linkController()->modbusState() != ModbusWorker::Unconnected)
        return;
    if (askLinkSettings())
        updateConnectionButtonText();
}

// Looks the name up among the ports present now and falls back on building a path. An unlisted
// ttyUSB0 becomes /dev/ttyUSB0, while an unlisted /dev/ttyS1 already starts with a slash and is
// returned unchanged.
QString LinkControl::serialDeviceName(const QString &portName)
{
    // The platform names a serial port by its system location (/dev/<name>); no COM rule.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        if (info.portName() == portName)
            return info.systemLocation();
    }
    if (portName.startsWith(QLatin1Char('/')))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

// One action both opens and closes the link, and the controller's state decides which. The outcome
// comes back through handleModbusStateChange.
void LinkControl::handleModbusConnectButtonClick()
{
    ModbusController *controller = linkController();
    // Tests for anything but Unconnected, so a click while the link is still connecting closes it
    // instead of opening a second one.
    if (controller->modbusState() != ModbusWorker::Unconnected) {
        controller->closeConnection();
        return;
    }
    const ModbusSetting *s = m_modbusSetting;
    if (s->isTcp) {
        controller->openTcpConnection(s->tcpAddress, s->tcpPort, s->tcpSlaveAddress);
        return;
    }
    // The frame setting is text in three parts split at the dots: "Even.8.1" yields the parity
    // letter E and the numbers 8 and 1. value() returns an empty string for a missing part, so a
    // short setting gives 0 for the numbers and a null character for the parity.
    const QStringList parts = s->frameSetting.split(QLatin1Char('.'));
    const QChar first = parts.value(0).isEmpty() ? QChar() : parts.value(0).at(0);
    // A character outside Latin-1 does not fit a char and is passed as the null character.
    const char parity = first.unicode() < 256 ? char(first.toLatin1()) : '\0';
    controller->openRtuConnection(serialDeviceName(s->rtuPort), s->rtuSlaveAddress, s->baudRate, parity,
                                  parts.value(1).toInt(), parts.value(2).toInt());
}

// Brings the button, the actions and the labels in line with the link. Upload is enabled on
// Connected and disabled on Unconnected; the two states in between touch the button's colour
// alone.
void LinkControl::handleModbusStateChange(int state)
{
    if (!m_mainWindow)
        return;
    auto *button = qobject_cast<ButtonCanChangeColor *>(m_mainWindow->connectionButton());
    if (state == ModbusWorker::Unconnected) {
        if (button)
            button->setButtonColor(Qt::white);
        m_mainWindow->uploadAction()->setEnabled(false);
        // setChecked does not emit triggered, so correcting the check mark here does not call the
        // connect handler again.
        m_mainWindow->connectAction()->setChecked(false);
        // An empty version also goes out through firmwareVersionChanged, so listeners learn that
        // the controller is gone.
        setFirmwareVersion(QString());
        // Without a link nothing is known of the controller: the labels and the
        // run action go back to how they stand before any link.
        QLabel *run = m_mainWindow->runStateLabel();
        run->setStyleSheet(QString());
        run->setText(tr("stop"));
        QLabel *error = m_mainWindow->errorLabel();
        error->setStyleSheet(QString());
        error->setText(tr("no error"));
        if (m_mainWindow->programmingWindow())
            m_mainWindow->programmingWindow()->plcRun()->setPlcRunStatusFlag(false, false);
    } else if (state == ModbusWorker::Connected) {
        if (button)
            button->setButtonColor(Qt::green);
        m_mainWindow->uploadAction()->setEnabled(true);
        m_mainWindow->connectAction()->setChecked(true);
        // A TCP address joins the list once a connection to it has succeeded, and the contains
        // test keeps it from being listed twice.
        if (m_modbusSetting->isTcp && !m_modbusSetting->tcpAddressList.contains(m_modbusSetting->tcpAddress))
            m_modbusSetting->tcpAddressList.append(m_modbusSetting->tcpAddress);
    } else if (state == ModbusWorker::Connecting || state == ModbusWorker::Closing) {
        // Green covers connecting and closing too, so the colour alone does not prove that the
        // link is up.
        if (button)
            button->setButtonColor(Qt::green);
    }
}

void LinkControl::showPlcDeviceModel_(const QString &model)
{
    m_connectedModel = model;
    if (m_mainWindow)
        m_mainWindow->modelLabel()->setText(model.isEmpty() ? QString() : QStringLiteral("PLC Model: ") + model);
}

// One signal carries two kinds of status: isErrorCode false brings the run state, true the error
// text. Each goes to its own label.
void LinkControl::refreshPlcRunStatus(bool isErrorCode, const QString &text)
{
    if (!m_mainWindow)
        return;
    if (!isErrorCode) {
        QLabel *label = m_mainWindow->runStateLabel();
        if (text == QLatin1String("stop")) {
            label->setStyleSheet(QStringLiteral("background-color: red;"));
            m_mainWindow->programmingWindow()->plcRun()->setPlcRunStatusFlag(false, true);
        } else if (text == QLatin1String("run")) {
            label->setStyleSheet(QStringLiteral("background-color: green;"));
            m_mainWindow->programmingWindow()->plcRun()->setPlcRunStatusFlag(true, true);
        } else {
            // A text other than "stop" or "run" is still displayed, but the run flag keeps its
            // last value.
            label->setStyleSheet(QStringLiteral("background-color: transparent;"));
        }
        label->setText(text);
        return;
    }
    QLabel *label = m_mainWindow->errorLabel();
    // The text itself tells whether there is an error: one that begins with "no" in upper or lower
    // case, such as "no error", gets no red background.
    label->setStyleSheet(text.startsWith(QLatin1String("no"), Qt::CaseInsensitive)
                             ? QStringLiteral("background-color: transparent;")
                             : QStringLiteral("background-color: red;"));
    // The label holds the last reported text, so a status that repeats it does not raise the
    // notice again.
    if (label->text() != text) {
        // Only the text arrives, so its code is looked up backwards by value and the first match
        // decides. Codes 110 to 116, both ends included, raise the notice; code 117 would just
        // change the label.
        const QHash<int, QString> &codes = controllerCodeTexts;
        for (auto it = codes.constBegin(); it != codes.constEnd(); ++it) {
            if (it.value() != text)
                continue;
            if (it.key() >= 110 && it.key() <= 116)
                prompts().notice(nullptr, QStringLiteral("Waring!"),
                                  tr("%1\nCommunication bus error. Reboot PLC.").arg(text));
            break;
        }
    }
    label->setText(text);
}

QString LinkControl::getSoftwareVersion() const { return kSoftwareVersion; }

QString LinkControl::getCompatibleFirmwareVersion() const
{
    VersionTable table;
    table.load(VersionTable::defaultFile(m_workbench->resource().programDir()));
    return table.compatibleFirmware();
}

// The version is stored and announced before the check, so an incompatible one is displayed as
// well. A mismatch brings a warning and leaves the link open.
void LinkControl::checkVerCompatibility(const QString &firmwareVersion)
{
    setFirmwareVersion(firmwareVersion);
    VersionTable table;
    table.load(VersionTable::defaultFile(m_workbench->resource().programDir()));
    if (!table.isCompatibleFirmware(firmwareVersion)) {
        prompts().warning(nullptr, QStringLiteral("warning!"),
                           tr("The software and firmware versions are incompatible!\nSoftware version: ")
                               + kSoftwareVersion + tr("\nPlc firmware version: ") + firmwareVersion
                               + tr("\nFor details,please refer to \"About\"."));
    }
}

void LinkControl::setFirmwareVersion(const QString &version)
{
    m_firmwareVersion = version;
    emit firmwareVersionChanged(version);
}

// Starts an upload and returns; the result arrives in handleEndUploadProject. A cancelled dialog
// or a folder that does not exist ends it before anything is sent.
void LinkControl::handleUploadProject()
{
    QString folder;
    if (!askUploadFolder(&folder))
        return;
    if (!QDir(folder).exists())
        return;
    // Takes the first free name of temp.zip, temp_1.zip, temp_2.zip and so on. The archive is
    // deleted when the upload ends, so a file already in the user's folder must not be picked.
    QString archive = folder + QStringLiteral("/temp.zip");
    for (int n = 1; QFileInfo::exists(archive); ++n)
        archive = folder + QStringLiteral("/temp_") + QString::number(n) + QStringLiteral(".zip");
    // Cleared before the request, so that an answer left from an earlier upload cannot give this
    // one the wrong message.
    m_uploadFoundNothing = false;
    m_uploadProgress->showTransferProgress(false, 4);
    waitProcessingEvents(m_transferPauseMs);
    linkController()->uploadProject(4, archive);
}

void LinkControl::setUploadFileProgress(int fileType, float progress, bool ok)
{
    m_uploadProgress->setDownloadFileProgress(fileType, progress, ok);
}

// Finds the first entry ending in .vantrelprj, in whatever folder of the archive, and returns its
// file name up to the first dot: "pump/line2.vantrelprj" gives "line2". An empty result means that
// the archive could not be opened or holds no such name.
QString LinkControl::findProjectNameInArchive(const QString &archivePath)
{
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    file.close();
    QuaZip zip(archivePath);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdUnzip))
        return QString();
    QString name;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString entry = zip.getCurrentFileName();
        if (entry.endsWith(QLatin1String(".vantrelprj"))) {
            const QString fileName = entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1);
            name = fileName.left(fileName.indexOf(QLatin1Char('.')));
            break;
        }
    }
    zip.close();
    return name;
}

// Must arrive before the end of the upload is reported, because handleEndUploadProject reads the
// flag and clears it.
void LinkControl::noteUploadFoundNothing() { m_uploadFoundNothing = true; }

void LinkControl::handleEndUploadProject(bool success, const QString &archivePath)
{
    waitProcessingEvents(m_transferPauseMs);
    m_uploadProgress->hideTransferProgress();
    // Reads and clears the flag in one step, so it cannot outlast this upload whichever way the
    // function leaves.
    const bool nothingStored = std::exchange(m_uploadFoundNothing, false);
    // The steps run inside a lambda so that an early return still reaches the removal of the
    // archive below.
    [&] {
        if (!success && nothingStored) {
            prompts().warning(nullptr, QStringLiteral("warning!"),
                               tr("Upload failed: no project stored on the controller."));
            return;
        }
        if (!success || !QFileInfo::exists(archivePath)) {
            prompts().warning(nullptr, QStringLiteral("warning!"), tr("Upload failed."));
            return;
        }
        const QString name = findProjectNameInArchive(archivePath);
        if (name.isEmpty()) {
            prompts().warning(nullptr, QStringLiteral("warning!"),
                               tr("The uploaded resource file format is incorrect."));
            return;
        }
        const QString base = QFileInfo(archivePath).absolutePath();
        // Unpacks into a new folder beside the archive: with "line2" taken, "line2_1" is tried
        // next, so an existing project is not written over.
        QString target = base + QLatin1Char('/') + name;
        for (int n = 1; QFileInfo::exists(target); ++n)
            target = base + QLatin1Char('/') + name + QLatin1Char('_') + QString::number(n);
        // An uploaded archive comes from the controller: an absolute or escaping
        // entry, or one that would unpack past what such a project can hold, refuses
        // it whole, before anything lands on the disk.
        QStringList extracted;
        QString error;
        // An extraction that succeeds but yields no files counts as failed too.
        if (!ResourceUnpacker::extractArchive(archivePath, target, &error, &extracted, uploadedArchiveBounds())
            || extracted.isEmpty()) {
            prompts().warning(nullptr, QStringLiteral("warning!"),
                               tr("Unzipping the project failed.") + (error.isEmpty() ? QString() : QLatin1Char(' ') + error));
            return;
        }
        // Unpacked, the archive has served: it goes before the question, which may wait long.
        QFile::remove(archivePath);
        // The project file must lie directly in the target folder under the name found earlier;
        // otherwise there is nothing to offer for opening.
        const QString projectFile = target + QLatin1Char('/') + name + QStringLiteral(".vantrelprj");
        if (!QFileInfo(target).isDir() || !QFileInfo::exists(projectFile)) {
            prompts().warning(nullptr, QStringLiteral("warning!"), tr("Unzipping the project failed."));
            return;
        }
        if (askOpenUploaded(projectFile))
            emit uploadedProjectChosen(projectFile);
    }();
    // Serves the paths that returned early. After a successful unpacking the file is already gone
    // and remove just returns false.
    QFile::remove(archivePath);
}

void LinkControl::plcFactoryRestoration() { emit linkController()->requestPlcFactoryRest(); }

bool LinkControl::askLinkSettings()
{
    ModbusSettingDialog *dialog = m_modbusSetting->createDialog();
    const bool ok = prompts().exec(dialog) == QDialog::Accepted;
    // The dialog is released through the event loop, so events still pending for it are handled
    // before it goes.
    dialog->deleteLater();
    return ok;
}

// The same dialog class serves two questions: here it asks for a folder, in askOpenUploaded
// whether to open the given project. On cancel, folder is left untouched.
bool LinkControl::askUploadFolder(QString *folder)
{
    UploadProjectDialog dialog(prompts(), true, QString());
    if (prompts().exec(&dialog) != QDialog::Accepted)
        return false;
    *folder = dialog.getSavePath();
    return true;
}

bool LinkControl::askOpenUploaded(const QString &projectFile)
{
    UploadProjectDialog dialog(prompts(), false, projectFile);
    return prompts().exec(&dialog) == QDialog::Accepted;
}
