// The shell's side of the link to a controller: the connection button and the
// "Connect" action, the link settings, the run-status, error-code and model
// labels, the firmware version check, the project upload and the factory
// reset. The link itself is the online subsystem's ModbusController; this
// object sends it requests and shows what comes back.
// One role: most members are the slots the link controller and the window's
// link actions reach; the transfer window and the archive are classes of their own.
#pragma once

#include "foundation/UserPrompts.h"

#include <QObject>
#include <QString>

struct ArchiveBounds;
class MainWindow;
class ModbusController;
class ModbusSetting;
class TransferProgress;
class UserPrompts;
class Workbench;

class LinkControl : public QObject
{
    Q_OBJECT
public:
    explicit LinkControl(QObject *parent = nullptr);
    ~LinkControl() override;

    // Takes the window's connection button, labels and link actions and follows the
    // link controller; prompts: what it asks of the user; workbench: the link and the output
    // window. Both outlive this object.
    void init(MainWindow *mainWindow, UserPrompts &prompts, Workbench &workbench);
    // The window is gone (after the event loop): nothing is shown any more.
    void releaseWindow() { m_mainWindow = nullptr; }

    ModbusSetting *modbusSetting() const { return m_modbusSetting; }
    QString getFirmwareVersion() const { return m_firmwareVersion; }
    void setFirmwareVersion(const QString &version);
    QString getConnectedModel() const { return m_connectedModel; }
    QString getSoftwareVersion() const;
    QString getCompatibleFirmwareVersion() const;
    static QString findProjectNameInArchive(const QString &archivePath);
    // How far an uploaded project archive may unpack.
    static ArchiveBounds uploadedArchiveBounds();
    static QString serialDeviceName(const QString &portName);
    // The event-processing pause around an upload (1000 ms; tests set 0).
    void setTransferPause(int ms) { m_transferPauseMs = ms; }

public slots:
    void showPlcDeviceModel_(const QString &model);
    void checkVerCompatibility(const QString &firmwareVersion);
    void handleModbusSettingButtonClick();
    void handleModbusStateChange(int state);
    void handleModbusConnectButtonClick();
    void refreshPlcRunStatus(bool isErrorCode, const QString &text);
    void handleUploadProject();
    void handleEndUploadProject(bool success, const QString &archivePath);
    void noteUploadFoundNothing();
    void setUploadFileProgress(int fileType, float progress, bool ok);
    void plcFactoryRestoration();

signals:
    // The controller's firmware version became known, or was cleared with the link.
    void firmwareVersionChanged(const QString &version);
    // The user chose to open the project an upload has unpacked.
    void uploadedProjectChosen(const QString &projectFile);

private:
    // The dialogs, run through the prompts; false when cancelled.
    bool askLinkSettings();
    bool askUploadFolder(QString *folder);
    bool askOpenUploaded(const QString &projectFile);
    void updateConnectionButtonText();
    ModbusController *linkController() const;

    MainWindow *m_mainWindow = nullptr;
    UserPrompts &prompts() const { return handedPrompts(m_prompts, "The link control"); }
    UserPrompts *m_prompts = nullptr;
    Workbench *m_workbench = nullptr;
    ModbusSetting *m_modbusSetting = nullptr;
    QString m_firmwareVersion;
    QString m_connectedModel;
    int m_transferPauseMs = 1000;
    // The shared progress window while an upload runs.
    TransferProgress *m_uploadProgress = nullptr;
    // The controller answered the running upload with no project stored.
    bool m_uploadFoundNothing = false;
};
