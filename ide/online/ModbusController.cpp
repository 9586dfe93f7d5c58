/*
 * Sits between callers and the Modbus worker: calls become request signals for the worker's slots,
 * and the worker's results come back through handlers that emit them again for listeners. Requests
 * return nothing themselves, so callers have to listen for the completion signals. The logic of
 * its own is watching the link: a one-second timer polls the run status and closes a connection on
 * which nothing is received. State reports from the worker start and stop that timer.
 */
#include "ModbusController.h"

#include "OnlineTransport.h"

// The worker must not be null, because its state is read at once; linkState is therefore right
// even if the worker is already connected. With Qt's default connection type a slot runs in its
// receiver's thread, so the worker may live in a thread of its own.
ModbusController::ModbusController(ModbusWorker *worker, QObject *parent)
    : QObject(parent), linkState(worker->state()), boundWorker(worker), statusTimer(new QTimer())
{
    // As a child, the timer is deleted with the controller and moves along if the controller is
    // moved to another thread.
    statusTimer->setParent(this);
    ModbusWorker *w = worker;
    connect(this, &ModbusController::requestOpenTcpConnection, w, &ModbusWorker::openTcpConnection);
    connect(this, &ModbusController::requestOpenRtuConnection, w, &ModbusWorker::openRtuConnection);
    connect(this, &ModbusController::requestCloseConnection, w, &ModbusWorker::closeConnection);
    connect(this, &ModbusController::requestSendFile, w, &ModbusWorker::sendFile);
    connect(this, &ModbusController::requestUploadProject, w, &ModbusWorker::uploadFile);
    connect(this, &ModbusController::requestReadVarList, w, &ModbusWorker::readVarListValue);
    connect(this, &ModbusController::requestWriteVar, w, &ModbusWorker::writeVar);
    connect(this, &ModbusController::requestReadRegister, w, &ModbusWorker::readRegister);
    connect(this, &ModbusController::requestReadInputRegister, w, &ModbusWorker::readInputRegister);
    connect(this, &ModbusController::requestReadBit, w, &ModbusWorker::readBit);
    connect(this, &ModbusController::requestWriteBit, w, &ModbusWorker::writeBit);
    connect(this, &ModbusController::requestReadInputBit, w, &ModbusWorker::readInputBit);
    connect(this, &ModbusController::requestWriteRegister, w, &ModbusWorker::writeRegister);
    connect(this, &ModbusController::requestWriteRegisters, w, &ModbusWorker::writeRegisters);
    connect(this, &ModbusController::requestReadPlcRunStatus, w, &ModbusWorker::sendReadPlcRunStatus);
    connect(this, &ModbusController::clearModbusReceveCnt, w, &ModbusWorker::clearModbusReceveCount);
    connect(this, &ModbusController::readPlcDeviceInfoSg, w, &ModbusWorker::readPlcDeviceInfo);
    connect(this, &ModbusController::setPlcRestartStatus, w, &ModbusWorker::setPlcRunStatusAfterDd);
    connect(this, &ModbusController::requestPlcFactoryRest, w, &ModbusWorker::setPlcFactoryRest);

    // From here on the signals travel from worker to controller. The handlers run in the
    // controller's thread, which matters for the status timer: a QTimer can only be started and
    // stopped from its own thread.
    connect(w, &ModbusWorker::myStateChanged, this, &ModbusController::handleStateChange);
    connect(w, &ModbusWorker::sendFileEnd, this, &ModbusController::handleSendFileEnd);
    connect(w, &ModbusWorker::uploadEnd, this, &ModbusController::handleUploadEnd);
    connect(w, &ModbusWorker::uploadFoundNothing, this, &ModbusController::uploadFoundNothing);
    connect(w, &ModbusWorker::readVarReturn, this, &ModbusController::handleVarReadReturn);
    connect(w, &ModbusWorker::readRegisterReturn, this, &ModbusController::handleReadRegister);
    connect(w, &ModbusWorker::readInputRegisterReturn, this, &ModbusController::handleReadInputRegister);
    connect(w, &ModbusWorker::writeRegisterReturn, this, &ModbusController::handleWriteRegister);
    connect(w, &ModbusWorker::readBitReturn, this, &ModbusController::handleReadBit);
    connect(w, &ModbusWorker::readInputBitReturn, this, &ModbusController::handleInputReadBit);
    connect(w, &ModbusWorker::setStatusLabelText, this, &ModbusController::handleSetPlcRunStatus);
    connect(w, &ModbusWorker::getDeviceInfoStatus, this, &ModbusController::setReceiveDeviceInfoFlag);
    connect(w, &ModbusWorker::responsePlcDeviceInfo, this, &ModbusController::responsePlcModel);
    connect(w, &ModbusWorker::responsePlcFwVersion, this, &ModbusController::checkVerCompatibility);
    connect(w, &ModbusWorker::downloadProgressFun, this, &ModbusController::setDownloadProgress);
    connect(w, &ModbusWorker::uploadProgressFun, this, &ModbusController::setUploadProgressFun);

    connect(statusTimer, &QTimer::timeout, this, &ModbusController::timeOut);
}

void ModbusController::openTcpConnection(const QString &ipAddress, int port, int slaveAddress)
{
    emit requestOpenTcpConnection(ipAddress, port, slaveAddress);
}

void ModbusController::openRtuConnection(const QString &device, int slaveAddress, int baud, char parity, int dataBit,
                                         int stopBit)
{
    emit requestOpenRtuConnection(device, slaveAddress, baud, parity, dataBit, stopBit);
}

void ModbusController::closeConnection()
{
    // Forgets the model and blanks its display at once, without waiting for the worker. linkState
    // changes later, when the worker reports its new state.
    plcModel.clear();
    emit requestCloseConnection();
    emit showPlcDeviceModelInfo(QString());
}

void ModbusController::sendFile(int fileType, const QString &absoluteFileName)
{
    emit requestSendFile(fileType, absoluteFileName);
}

void ModbusController::uploadProject(int fileType, const QString &tempZipPath)
{
    emit requestUploadProject(fileType, tempZipPath);
}

void ModbusController::plcFactoryReset() { emit requestPlcFactoryRest(); }

void ModbusController::writeVar(uint index, uchar type, ushort offset, const QByteArray &value)
{
    emit requestWriteVar(index, type, offset, QVariant(value));
}

void ModbusController::readVarList(const OnlineVarRequestList &varList)
{
    // The signal carries a QVariant, so the receiver has to take the list out again as the same
    // type, OnlineVarRequestList.
    emit requestReadVarList(QVariant::fromValue(varList));
}

// The answer arrives later as readRegisterComplete, together with an address by which a caller can
// match it to the request.
void ModbusController::readRegister(int addr, int byteLen) { emit requestReadRegister(addr, byteLen); }

void ModbusController::readInputRegister(int addr, int byteLen) { emit requestReadInputRegister(addr, byteLen); }

void ModbusController::readBit(int addr) { emit requestReadBit(addr); }

// The constructor connects no result signal for bit writes, so unlike writeRegister this has no
// completion signal of its own.
void ModbusController::writeBit(int addr, bool flag) { emit requestWriteBit(addr, flag); }

void ModbusController::readInputBit(int addr) { emit requestReadInputBit(addr); }

void ModbusController::writeRegister(int addr, ushort value) { emit requestWriteRegister(addr, value); }

// The count and the bytes are passed on as given; nothing is compared or converted at this level.
void ModbusController::writeRegisters(int startAddr, int nb, const QByteArray &sendData)
{
    emit requestWriteRegisters(startAddr, nb, sendData);
}

// Despite its name, setPlcRestartStatus is a signal; it leads to the worker's
// setPlcRunStatusAfterDd.
void ModbusController::sendRestartAfterDownload(bool isRunFlag) { emit setPlcRestartStatus(isRunFlag); }

// States other than Connected and Unconnected are just stored and passed on, and the timer stays
// as it was.
void ModbusController::handleStateChange(int state)
{
    linkState = state;
    if (state == ModbusWorker::Connected) {
        statusTimer->start(1000);
        emit readPlcDeviceInfoSg();
        // Starting at 0, where later rounds start at 1, gives a new link one more tick before its
        // first check.
        tickCounter = 0;
    } else if (state == ModbusWorker::Unconnected) {
        // closeConnection may have cleared this already, but a link that drops without that call
        // is cleaned up only here.
        plcModel.clear();
        if (statusTimer->isActive())
            statusTimer->stop();
        deviceInfoFlag = true;
        emit stopLiveDebug();
    }
    // Sent last, so listeners find the timer and the members already updated.
    emit modbusStateChanged(state);
}

// With one tick a second, a new connection counts 1, 2, 3 and polls each time; the fourth tick
// finds 3 and checks the receive counter. If something arrived, the count restarts at 1, so later
// checks come at ticks 7, 10 and so on, every 3 seconds.
void ModbusController::timeOut()
{
    if (tickCounter == 3) {
        // Relaxed order is enough because only the number itself matters; no other data is read on
        // the strength of it.
        if (modbusReceiveCounter.load(std::memory_order_relaxed) == 0) {
            // Stopped here and not left to the Unconnected report, which may come later; further
            // ticks in between could ask for the close again.
            statusTimer->stop();
            closeConnection();
            emit colseSimulationStatus();
            return;
        }
        // The clear request goes out before the poll below, so a reply to that poll counts towards
        // the new period and is not wiped.
        emit clearModbusReceveCnt();
        tickCounter = 1;
    } else {
        ++tickCounter;
    }
    emit requestReadPlcRunStatus();
}

void ModbusController::handleSendFileEnd(bool successed, int fileType) { emit sendFileComplete(successed, fileType); }

void ModbusController::handleVarReadReturn(bool successed, QVariant varValueMap)
{
    // value() gives an empty map if the variant holds an unrelated type, so listeners should judge
    // by the success flag and not by the map alone.
    emit readVarListComplete(successed, varValueMap.value<OnlineVarValueMap>());
}

void ModbusController::handleReadRegister(bool sucess, int addr, QByteArray value)
{
    emit readRegisterComplete(sucess, addr, value);
}

void ModbusController::handleReadInputRegister(bool sucess, int addr, QByteArray value)
{
    emit readInputRegisterComplete(sucess, addr, value);
}

void ModbusController::handleWriteRegister(bool sucess, int addr, ushort value)
{
    emit writeRegisterComplete(sucess, addr, value);
}

void ModbusController::handleReadBit(bool sucess, int addr, uchar value) { emit readBitComplete(sucess, addr, value); }

void ModbusController::handleInputReadBit(bool sucess, int addr, uchar value)
{
    emit readInputBitComplete(sucess, addr, value);
}

void ModbusController::setReceiveDeviceInfoFlag(bool flag) { deviceInfoFlag = flag; }

void ModbusController::handleSetPlcRunStatus(bool flag, QString str) { emit setPlcStatus(flag, str); }

void ModbusController::responsePlcModel(QString model)
{
    // Stored before the signal goes out, so the member is current while listeners run.
    // closeConnection and a disconnect clear it again.
    plcModel = model;
    emit showPlcDeviceModelInfo(model);
}

void ModbusController::checkVerCompatibility(QString fwVer) { emit checkVerCompSig(fwVer); }

void ModbusController::handleUploadEnd(bool successed, QString zipPath) { emit endUploadProject(successed, zipPath); }

// Progress changes type but not scale: 45 is passed on as 45.0. Uploads are handled the same way
// below.
void ModbusController::setDownloadProgress(int fileType, int pg, bool isOk)
{
    emit downloadProgressSg(fileType, float(pg), isOk);
}

void ModbusController::setUploadProgressFun(int fileType, int pg, bool isOk)
{
    emit uploadProgressSg(fileType, float(pg), isOk);
}
