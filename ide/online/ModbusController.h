// The GUI-thread face of the Modbus link: each request is a queued signal to
// the worker, each result comes back as the controller's own signal; while
// connected it polls the run status every second and closes a silent link.
#pragma once

#include "ModbusWorker.h"

#include <QObject>
#include <QTimer>

// Requests go out through the request... signals, and results come in at the handle... slots. The
// request arguments are Qt types, plain numbers or QVariants, because a queued signal copies its
// arguments between threads and Qt must know their types. A variable list travels as a QVariant,
// which ModbusWorker turns back into an OnlineVarRequestList.
class ModbusController : public QObject
{
    Q_OBJECT
public:
    ModbusController(ModbusWorker *worker, QObject *parent = nullptr);

    ModbusWorker *worker() const { return boundWorker; }
    // Asks the run status now, besides the periodic poll (the answer comes as setPlcStatus).
    void readRunStatus() { emit requestReadPlcRunStatus(); }
    // Gives the controller's own copy of the link state, which can lag behind the worker's while a
    // state change is still queued.
    int modbusState() const { return linkState; }
    // The flag defaults to true, so true alone does not prove that a model was read;
    // reportedModel() tells that.
    bool deviceInfoReceived() const { return deviceInfoFlag; }
    bool statusTimerActive() const { return statusTimer->isActive(); }
    // The model the connected controller reported; empty until it did, and once the link is down.
    QString reportedModel() const { return plcModel; }

    void openTcpConnection(const QString &ipAddress, int port, int slaveAddress);
    // The worker passes parity on to libmodbus, which expects 'N', 'E' or 'O'.
    void openRtuConnection(const QString &device, int slaveAddress, int baud, char parity, int dataBit, int stopBit);
    // The worker acts on a close only in the Connected state.
    void closeConnection();
    void sendFile(int fileType, const QString &absoluteFileName);
    void uploadProject(int fileType, const QString &tempZipPath);
    void plcFactoryReset();
    // The value is raw bytes; the worker puts index, type and offset in front of them.
    void writeVar(uint index, uchar type, ushort offset, const QByteArray &value);
    // (debug index, IEC type) pairs; the type tells the link how to show each value.
    void readVarList(const OnlineVarRequestList &varList);
    // The length counts bytes, not registers. The worker accepts 0 to 250 and rounds up to whole
    // registers, so 5 bytes read 3 registers.
    void readRegister(int addr, int byteLen);
    void readInputRegister(int addr, int byteLen);
    void readBit(int addr);
    // The worker emits no result for a bit write, so a caller that needs proof has to read the bit
    // back.
    void writeBit(int addr, bool flag);
    void readInputBit(int addr);
    void writeRegister(int addr, ushort value);
    // nb counts registers, 1 to 123, and sendData holds two bytes for each, low byte first: nb = 2
    // needs at least 4 bytes.
    void writeRegisters(int startAddr, int nb, const QByteArray &sendData);
    void sendRestartAfterDownload(bool isRunFlag);

signals:
    void modbusStateChanged(int state);
    void sendFileComplete(bool successed, int fileType);
    void endUploadProject(bool successed, QString zipPath);
    void uploadFoundNothing(int fileType);
    void readVarListComplete(bool success, OnlineVarValueMap varValueMap);
    void readRegisterComplete(bool success, int addr, QByteArray value);
    void readInputRegisterComplete(bool success, int addr, QByteArray value);
    void writeRegisterComplete(bool sucess, int addr, ushort value);
    void readBitComplete(bool success, int addr, uchar value);
    void readInputBitComplete(bool success, int addr, uchar value);
    void requestOpenTcpConnection(QString ipAddress, int port, int slaveAddress);
    void requestOpenRtuConnection(QString device, int slaveAddress, int baud, char parity, int dataBit, int stopBit);
    void requestCloseConnection();
    void requestSendFile(int fileType, QString absoluteFileName);
    void requestUploadProject(int fileType, QString tempZipPath);
    void requestReadVarList(QVariant varList);
    void requestWriteVar(uint index, uchar type, ushort offset, QVariant value);
    void requestReadRegister(int addr, int byteLen);
    void requestReadInputRegister(int addr, int byteLen);
    void requestReadBit(int addr);
    void requestWriteBit(int addr, bool flag);
    void requestReadInputBit(int addr);
    void requestWriteRegister(int addr, ushort value);
    void requestWriteRegisters(int startAddr, int nb, QByteArray sendData);
    void requestReadPlcRunStatus();
    void clearModbusReceveCnt();
    void stopLiveDebug();
    void setPlcStatus(bool flag, QString str);
    void colseSimulationStatus();
    void readPlcDeviceInfoSg();
    void showPlcDeviceModelInfo(QString model);
    void checkVerCompSig(QString fwVer);
    void downloadProgressSg(int fileType, float pg, bool isOk);
    void uploadProgressSg(int fileType, float pg, bool isOk);
    void setPlcRestartStatus(bool isRunFlag);
    void requestPlcFactoryRest();

public slots:
    void handleStateChange(int state);
    void handleSendFileEnd(bool successed, int fileType);
    void handleVarReadReturn(bool successed, QVariant varValueMap);
    void handleReadRegister(bool sucess, int addr, QByteArray value);
    void handleReadInputRegister(bool sucess, int addr, QByteArray value);
    void handleWriteRegister(bool sucess, int addr, ushort value);
    void handleReadBit(bool sucess, int addr, uchar value);
    void handleInputReadBit(bool sucess, int addr, uchar value);
    void timeOut();
    void setReceiveDeviceInfoFlag(bool flag);
    void handleSetPlcRunStatus(bool flag, QString str);
    void responsePlcModel(QString model);
    void checkVerCompatibility(QString fwVer);
    void handleUploadEnd(bool successed, QString zipPath);
    void setDownloadProgress(int fileType, int pg, bool isOk);
    void setUploadProgressFun(int fileType, int pg, bool isOk);

private:
    // Has no initialiser here, so the constructor must set it before modbusState() is read.
    int linkState;
    // A plain pointer, which does not keep the worker alive.
    ModbusWorker *boundWorker;
    QTimer *statusTimer;
    bool deviceInfoFlag = true;
    QString plcModel;
    int tickCounter = 0;
};
