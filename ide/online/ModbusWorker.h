// The IDE's one Modbus link (TCP or serial) on the Modbus thread: opening and
// closing, plain register and bit access, the run-status read and every
// online command. Requests arrive as queued slot calls; results leave as signals.
#pragma once

#include "OnlineProtocol.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <atomic>

struct _modbus;
typedef struct _modbus modbus_t;

// A read request: (debug index, IEC type) pairs; the type decides how the value is shown.
using OnlineVarRequestList = QList<QPair<int, int>>;
// A read result: debug index -> (valid, value text).
using OnlineVarValueMap = QMap<int, QPair<bool, QString>>;
using OnlineVarValueList = QList<QPair<int, QString>>;
using OnlineTaskTimeMap = QMap<int, QStringList>;
Q_DECLARE_METATYPE(OnlineVarRequestList)
Q_DECLARE_METATYPE(OnlineVarValueMap)
Q_DECLARE_METATYPE(OnlineVarValueList)
Q_DECLARE_METATYPE(OnlineTaskTimeMap)

class ModbusWorker : public QObject
{
    Q_OBJECT
public:
    // 0 connecting, 1 connected, 2 closing, 3 unconnected
    enum ModbusConnectionState { Connecting = 0, Connected = 1, Closing = 2, Unconnected = 3 };
    static constexpr int TaskSlots = 30;

    ModbusWorker();
    ~ModbusWorker() override;

    int state() const { return linkState.load(); }
    void setState(int state);
    bool isTcpConnection() const { return tcpLink.load(); }

    int sendCommand(qint8 command, const QByteArray &data, OnlineReply &reply, quint8 state = 0, quint8 flag = 0);
    static QByteArray packDownloadHeader(const DownloadRequestHeader &header);
    static QByteArray packFrameHeader(const DownloadFrameHeader &header);

signals:
    void sendFileEnd(bool successed, int fileType);
    void myStateChanged(int state);
    void printInfoReport(const QString &error);
    void variableValueReturn(bool success, QVariant valueList);
    void readVarReturn(bool success, QVariant varValueMap);
    void uploadEnd(bool success, QString zipPath);
    // The controller holds no file of that type: the upload ends without one.
    void uploadFoundNothing(int fileType);
    void readRegisterReturn(bool sucess, int addr, QByteArray value);
    void readInputRegisterReturn(bool sucess, int addr, QByteArray value);
    void writeRegisterReturn(bool sucess, int addr, ushort value);
    void readBitReturn(bool sucess, int addr, uchar value);
    void readInputBitReturn(bool sucess, int addr, uchar value);
    void getDeviceInfoStatus(bool flag);
    void responseTaskTime(bool isCommNormal, QVariant map);
    void setStatusLabelText(bool isErrorCode, QString str);
    void setPlcRunStatus(bool setIsRun, bool successflag);
    void responsePlcDeviceInfo(QString model);
    void responsePlcFwVersion(QString plcFw);
    void downloadProgressFun(int fileType, int progress, bool isOk);
    void uploadProgressFun(int fileType, int progress, bool isOk);

public slots:
    void openTcpConnection(QString ipAddress, int port, int slaveAddress);
    void openRtuConnection(QString device, int slaveAddress, int baud, char parity, int dataBit, int stopBit);
    void closeConnection();
    void sendFile(int fileType, QString absoluteFileName);
    void uploadFile(int fileType, QString filePath);
    void readVarListValueTemp(QVariant readRequestList);
    void readVarListValue(QVariant readRequestList);
    void writeVar(uint index, uchar type, ushort offset, QVariant value);
    void readRegister(int addr, int byteLen);
    void readInputRegister(int addr, int byteLen);
    void writeRegister(int addr, ushort value);
    void writeRegisters(int startAddr, int nb, QByteArray sendData);
    void readBit(int addr);
    void writeBit(int addr, bool flag);
    void readInputBit(int addr);
    void readPlcDeviceInfo();
    void sendReadPlcRunStatus();
    void readTaskTimeData(qulonglong cirCount, uchar taskCount);
    void sendPlcRunOrStop(bool isRun);
    void clearModbusReceveCount();
    void setPlcRunStatusAfterDd(bool isRun);
    void setPlcFactoryRest();

private:
    // The new context is there and takes the slave address; otherwise the link is closed again.
    bool acceptContext(int slaveAddress);
    bool finishOpen(const QString &connectedText);
    void releaseContext();
    void readRegisterArea(int addr, int byteLen, bool input);
    void setResponseTimeout(int seconds);
    void failDownload(int fileType, int progress, const QString &line);
    void failUpload(int fileType, int progress, const QString &line, const QString &filePath);
    int exchange(quint8 control, qint8 command, const QByteArray &data, OnlineReply &reply);
    int sendUploadCommand(qint8 command, const QByteArray &data, OnlineReply &reply);
    // One exchange of the variable read: asks for the first batch of pending (asked: its indices) and
    // decodes the reply into records, which takes the answered entries off pending.
    enum class VarBatch { Decoded, ExchangeFailed, BadReply };
    VarBatch readVarBatch(OnlineVarRequestList &pending, QList<int> &asked, QList<OnlineVarRecord> &records);

    modbus_t *context = nullptr;
    std::atomic<int> linkState{Unconnected};
    int sequence = 0;
    std::atomic<bool> tcpLink{false};
    long double taskTimeSums[TaskSlots] = {};
    quint64 taskPollCounts[TaskSlots] = {};
};
