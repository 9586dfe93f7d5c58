/*
 * Carries out the blocking libmodbus work of one link and reports outcomes through signals. An
 * open request moves the state from Unconnected through Connecting to Connected, or back to
 * Unconnected on failure, and the context exists only between a successful allocation and
 * releaseContext(). Standard register and bit requests call libmodbus directly and pass their
 * result to countStandardReply(). The controller's own commands go through sendCommand() and
 * exchange(), which frame the data and share one sequence counter. Variable lists and task times
 * are read in batches, several exchanges to one request.
 */
#include "ModbusWorker.h"

#include "foundation/AppSettings.h"
#include "foundation/IecType.h"
#include "OnlineTransport.h"
#include "foundation/SharedTables.h"

#include <QDataStream>
#include <QDebug>
#include <QHostAddress>
#include <QtEndian>

#include <modbus.h>

#include <cerrno>
#include <algorithm>
#include <iterator>
#include <cstring>

namespace {

// Shared by both open methods, which refuse any state but Unconnected.
const char *const notUnconnected
    = "Modbus Open Error: Modbus client is not in unconnected state, can not open connection!";

// Queued signals and QVariants need these types known to Qt by name. The return value is there
// only so that a static variable can be initialised with the call.
int registerTypes()
{
    qRegisterMetaType<OnlineVarRequestList>("OnlineVarRequestList");
    qRegisterMetaType<OnlineVarValueMap>("OnlineVarValueMap");
    qRegisterMetaType<OnlineVarValueList>("OnlineVarValueList");
    qRegisterMetaType<OnlineTaskTimeMap>("OnlineTaskTimeMap");
    return 0;
}

// Reads a fixed-width text field that ends at the first zero byte or, when it is full, after room
// bytes, so it never runs into the next field.
QString zeroEnded(const quint8 *p, int room)
{
    int n = 0;
    while (n < room && p[n] != 0)
        ++n;
    return QString::fromUtf8(reinterpret_cast<const char *>(p), n);
}

} // namespace

ModbusWorker::ModbusWorker() : QObject(nullptr)
{
    // A function-local static is initialised once, however many workers are created.
    static const int registered = registerTypes();
    Q_UNUSED(registered);
}

// An open link is closed with the worker.
ModbusWorker::~ModbusWorker() { releaseContext(); }

// The value is stored before the signal goes out, so a slot that reads linkState on the signal
// does not find the old state.
void ModbusWorker::setState(int state)
{
    linkState.store(state);
    emit myStateChanged(state);
}

void ModbusWorker::releaseContext()
{
    if (!context)
        return;
    modbus_close(context);
    modbus_free(context);
    // Clearing the pointer makes a second call do nothing, as when the destructor follows
    // closeConnection(). modbus_free() does not close the connection itself, hence the
    // modbus_close() before it.
    context = nullptr;
}

void ModbusWorker::setResponseTimeout(int seconds)
{
    if (context)
        modbus_set_response_timeout(context, uint32_t(seconds), 0);
}

// Last step of both open methods; expects a context that acceptContext() has passed. Whatever the
// result, the state has left Connecting on return.
bool ModbusWorker::finishOpen(const QString &connectedText)
{
    // Set before connecting because libmodbus also limits a TCP connect by the response timeout.
    setResponseTimeout(5);
    if (modbus_connect(context) == -1) {
        // The error text is built before releaseContext(), whose system calls could overwrite
        // errno.
        emit printInfoReport(QStringLiteral("Connection failed: %1\n").arg(QString::fromLocal8Bit(modbus_strerror(errno))));
        releaseContext();
        setState(Unconnected);
        return false;
    }
    emit printInfoReport(connectedText);
    setState(Connected);
    return true;
}

void ModbusWorker::openTcpConnection(QString ipAddress, int port, int slaveAddress)
{
    tcpLink.store(true);
    if (state() != Unconnected) {
        emit printInfoReport(QLatin1String(notUnconnected));
        return;
    }
    setState(Connecting);
    QHostAddress address;
    // Checked before a context exists, so this failure has nothing to release and only resets the
    // state.
    if (!address.setAddress(ipAddress)) {
        emit printInfoReport(QStringLiteral("Modbus Open Error: IP Address Format Error!"));
        setState(Unconnected);
        return;
    }
    context = modbus_new_tcp(ipAddress.toLocal8Bit().constData(), port);
    if (!acceptContext(slaveAddress))
        return;
    // The address is remembered only after a successful connect, so a failed attempt does not
    // replace the last working one.
    if (finishOpen(QStringLiteral("Connection successed: %1:%2\n").arg(ipAddress).arg(port)))
        AppSettings::instance()->setLastTcpAddress(ipAddress);
}

void ModbusWorker::openRtuConnection(QString device, int slaveAddress, int baud, char parity, int dataBit, int stopBit)
{
    tcpLink.store(false);
    if (state() != Unconnected) {
        emit printInfoReport(QLatin1String(notUnconnected));
        return;
    }
    setState(Connecting);
    context = modbus_new_rtu(device.toLocal8Bit().constData(), baud, parity, dataBit, stopBit);
    if (!acceptContext(slaveAddress))
        return;
    if (finishOpen(QStringLiteral("Connection successed: %1\n").arg(device)))
        AppSettings::instance()->setLastRtuPort(device);
}

// Checks the new context and sets the slave address. On false it has already reported the reason,
// released what existed and gone back to Unconnected, so the callers just return.
bool ModbusWorker::acceptContext(int slaveAddress)
{
    if (!context) {
        emit printInfoReport(QStringLiteral("Modbus Open Error: Unable to allocate libmodbus context!"));
        setState(Unconnected);
        return false;
    }
    if (modbus_set_slave(context, slaveAddress) == -1) {
        emit printInfoReport(QStringLiteral("Modbus Open Error: Invalid slave ID: %1!").arg(slaveAddress));
        releaseContext();
        setState(Unconnected);
        return false;
    }
    return true;
}

void ModbusWorker::closeConnection()
{
    // Keeps a repeated close from emitting state changes; a real one emits Closing and then
    // Unconnected.
    if (state() != Connected)
        return;
    setState(Closing);
    releaseContext();
    setState(Unconnected);
}

int ModbusWorker::sendCommand(qint8 command, const QByteArray &data, OnlineReply &reply, quint8 state, quint8 flag)
{
    // Bits 0 to 2 hold the sequence number, bits 3 to 6 the state and bit 7 the flag. State 2,
    // sequence 5 and a set flag give 16 + 5 + 128 = 149.
    const quint8 control = quint8(((state & 0x0F) << 3) | (sequence & 7) | (flag ? 0x80 : 0));
    // Advances even if the exchange then fails, so a retry carries a new number; 7 is followed by
    // 0.
    sequence = (sequence + 1) % 8;
    return exchange(control, command, data, reply);
}

int ModbusWorker::exchange(quint8 control, qint8 command, const QByteArray &data, OnlineReply &reply)
{
    // Cleared first, so a failed exchange cannot leave an earlier answer in the caller's reply.
    reply = OnlineReply();
    // Two bytes of the request are taken by control and command. Longer data is refused before the
    // copy below could overrun the buffer, with errno set as libmodbus does for too much data.
    if (data.size() > ONLINE_MAX_DATA - 2) {
        errno = EMBMDATA;
        return -1;
    }
    quint8 request[ONLINE_MAX_DATA] = {};
    request[0] = control;
    request[1] = quint8(command);
    std::memcpy(request + 2, data.constData(), size_t(data.size()));
    quint8 answer[ONLINE_MAX_DATA] = {};
    int answerLength = 0;
    const int rc = modbus_send_user_function(context, data.size() + 2, request, &answerLength, answer);
    if (rc != 1)
        return rc;
    reply.control = answer[0];
    reply.command = answer[1];
    // The answer starts with the same two header bytes, so an answer of 10 bytes carries 8 bytes
    // of data.
    reply.dataLength = answerLength - 2;
    if (reply.dataLength > 0)
        std::memcpy(reply.data, answer + 2, size_t(reply.dataLength));
    return rc;
}

// Common body of the holding and input register reads. Each call emits one result signal, and on
// failure the value is zero bytes of the requested length, so receivers must look at the success
// flag first.
void ModbusWorker::readRegisterArea(int addr, int byteLen, bool input)
{
    auto report = [&](bool ok, const QByteArray &value) {
        if (input)
            emit readInputRegisterReturn(ok, addr, value);
        else
            emit readRegisterReturn(ok, addr, value);
    };
    // Beyond what one request can carry nothing is sent.
    if (byteLen < 0 || byteLen > 250) {
        // qMax keeps a negative length from being used as an array size: -3 reports an empty
        // array.
        report(false, QByteArray(qMax(byteLen, 0), '\0'));
        return;
    }
    // Rounds up to whole registers and asks for at least one: 5 bytes need 3 registers, and 0
    // bytes still read one but return an empty value. The upper limit of 250 bytes fills the 125
    // registers exactly.
    const int n = qMax(1, (byteLen + 1) / 2);
    uint16_t regs[125] = {};
    const int rc = input ? modbus_read_input_registers(context, addr, n, regs) : modbus_read_registers(context, addr, n, regs);
    countStandardReply(rc);
    if (rc != n) {
        report(false, QByteArray(byteLen, '\0'));
        return;
    }
    QByteArray value(byteLen, '\0');
    // Low byte first: a register of 0x1234 gives 0x34, then 0x12. With an odd length the high byte
    // of the last register is dropped.
    for (int i = 0; i < byteLen; ++i)
        value[i] = char((i % 2) == 0 ? (regs[i / 2] & 0xFF) : (regs[i / 2] >> 8));
    report(true, value);
}

void ModbusWorker::readRegister(int addr, int byteLen) { readRegisterArea(addr, byteLen, false); }

void ModbusWorker::readInputRegister(int addr, int byteLen) { readRegisterArea(addr, byteLen, true); }

void ModbusWorker::writeRegister(int addr, ushort value)
{
    const int rc = modbus_write_register(context, addr, value);
    countStandardReply(rc);
    emit writeRegisterReturn(rc == 1, addr, value);
}

void ModbusWorker::writeRegisters(int startAddr, int nb, QByteArray sendData)
{
    // 123 registers are the most one Modbus write may carry, and also the size of the array below.
    // The data may be longer than needed, but not shorter than two bytes per register.
    if (nb < 1 || nb > 123 || sendData.size() < 2 * nb) {
        emit printInfoReport(QStringLiteral("write register is filed."));
        return;
    }
    uint16_t regs[123];
    // Inverse of the byte order in readRegisterArea(): the bytes 0x34, 0x12 become 0x1234. The
    // quint8 casts stop bytes from 0x80 up being sign-extended into the other half.
    for (int i = 0; i < nb; ++i)
        regs[i] = uint16_t(quint8(sendData.at(2 * i)) | (quint8(sendData.at(2 * i + 1)) << 8));
    const int rc = modbus_write_registers(context, startAddr, nb, regs);
    countStandardReply(rc);
    emit printInfoReport(rc == nb ? QStringLiteral("write register is OK.") : QStringLiteral("write register is filed."));
}

void ModbusWorker::readBit(int addr)
{
    uint8_t bit = 0;
    const int rc = modbus_read_bits(context, addr, 1, &bit);
    countStandardReply(rc);
    // The value is reduced to 0 or 1, and is 0 on failure, so only the first argument tells a
    // cleared bit from a failed read.
    emit readBitReturn(rc == 1, addr, rc == 1 ? uchar(bit ? 1 : 0) : uchar(0));
}

void ModbusWorker::writeBit(int addr, bool flag)
{
    countStandardReply(modbus_write_bit(context, addr, flag ? 1 : 0));
}

void ModbusWorker::readInputBit(int addr)
{
    uint8_t bit = 0;
    const int rc = modbus_read_input_bits(context, addr, 1, &bit);
    countStandardReply(rc);
    emit readInputBitReturn(rc == 1, addr, rc == 1 ? uchar(bit ? 1 : 0) : uchar(0));
}

void ModbusWorker::sendReadPlcRunStatus()
{
    uint16_t regs[2] = {};
    // One request fetches both registers: the first gives the run state, the second an error code.
    const int rc = modbus_read_registers(context, 10800, 2, regs);
    countStandardReply(rc);
    if (rc == -1) {
        emit getDeviceInfoStatus(false);
        return;
    }
    if (rc != 2)
        return;
    // The first argument of the signal tells the two texts apart: false for the run state, true
    // for the error text. A run state other than 0, 1 or 255 emits nothing, so the previous text
    // can stay.
    if (regs[0] == 1)
        emit setStatusLabelText(false, tr("run"));
    else if (regs[0] == 0)
        emit setStatusLabelText(false, tr("stop"));
    else if (regs[0] == 255)
        emit setStatusLabelText(false, QStringLiteral("not loaded"));
    // A code with no entry in controllerCodeTexts is shown as its number.
    if (regs[1] == 0)
        emit setStatusLabelText(true, tr("no error"));
    else
        emit setStatusLabelText(true, controllerCodeTexts.value(regs[1], QString::number(regs[1])));
}

void ModbusWorker::clearModbusReceveCount() { resetModbusReceiveCounter(); }

void ModbusWorker::readPlcDeviceInfo()
{
    OnlineReply reply;
    const int rc = sendCommand(CMD_DEVICE_INFO, QByteArray(), reply);
    if (!onlineReplyOk(rc, reply)) {
        emit getDeviceInfoStatus(false);
        return;
    }
    // Both texts are fields of 30 bytes, at offsets 30 and 60 of the reply data.
    emit responsePlcDeviceInfo(zeroEnded(reply.data + 30, 30));
    emit responsePlcFwVersion(zeroEnded(reply.data + 60, 30));
}

void ModbusWorker::sendPlcRunOrStop(bool isRun)
{
    OnlineReply reply;
    // One data byte: 1 for run, 0 for stop. The new status is announced only once the controller
    // has accepted the command.
    const int rc = sendCommand(CMD_RUN_STOP, QByteArray(1, char(isRun ? 1 : 0)), reply);
    if (onlineReplyOk(rc, reply))
        emit setPlcRunStatus(isRun, true);
}

void ModbusWorker::setPlcRunStatusAfterDd(bool isRun)
{
    OnlineReply reply;
    const int rc = sendCommand(CMD_RUN_AFTER_DOWNLOAD, QByteArray(1, char(isRun ? 1 : 0)), reply);
    // Only an accepted stop is reported; an accepted run and a failure both pass without a
    // message.
    if (onlineReplyOk(rc, reply) && !isRun)
        emit printInfoReport(QStringLiteral("Set the main controller to stop running after download is successfully."));
}

void ModbusWorker::setPlcFactoryRest()
{
    OnlineReply reply;
    const int rc = sendCommand(CMD_FACTORY_RESET, QByteArray(), reply);
    emit printInfoReport(onlineReplyOk(rc, reply) ? QStringLiteral("Set PLC to factory reset successfully.")
                                                  : QStringLiteral("Faild to reset PLC to Factory settings."));
}

void ModbusWorker::writeVar(uint index, uchar type, ushort offset, QVariant value)
{
    const QByteArray bytes = value.canConvert<QByteArray>() ? value.toByteArray() : QByteArray();
    // Seven bytes precede the value: index in 0 to 3, type in 4, offset in 5 and 6, numbers in
    // little-endian order. Index 258, type 1 and offset 3 give 02 01 00 00 01 03 00.
    QByteArray data(7, '\0');
    qToLittleEndian<quint32>(index, data.data());
    data[4] = char(type);
    qToLittleEndian<quint16>(offset, data.data() + 5);
    data.append(bytes);
    OnlineReply reply;
    const int rc = sendCommand(CMD_WRITE_VAR, data, reply);
    // The three messages tell the stage of failure: ##1 when the exchange did not succeed, ##2
    // when the reply was not acceptable, ##3 with the controller's own result code.
    if (rc != 1)
        emit printInfoReport(QStringLiteral("##1"));
    else if (onlineReplyOk(rc, reply)) {
        // A write the controller took says nothing; only its refusal is reported.
        const int result = reply.dataLength >= 1 ? reply.data[0] : 0;
        if (result != 0)
            emit printInfoReport(QStringLiteral("##3:%1").arg(result));
    }
    else
        emit printInfoReport(QStringLiteral("##2"));
}

// Asks for the first entries of pending, at most ONLINE_READ_BATCH, and lists their indexes in
// asked even when the exchange fails, so the caller knows which ones went unanswered.
ModbusWorker::VarBatch ModbusWorker::readVarBatch(OnlineVarRequestList &pending, QList<int> &asked,
                                                   QList<OnlineVarRecord> &records)
{
    const int sent = qMin(ONLINE_READ_BATCH, pending.size());
    for (int i = 0; i < sent; ++i)
        asked.append(pending.at(i).first);
    OnlineReply reply;
    const int rc = sendCommand(CMD_READ_VARS, OnlineProtocol::readVarsRequest(asked), reply);
    if (!onlineReplyOk(rc, reply))
        return VarBatch::ExchangeFailed;
    return OnlineProtocol::decodeReadVars(reply, sent, pending, records) ? VarBatch::Decoded : VarBatch::BadReply;
}

void ModbusWorker::readVarListValue(QVariant readRequestList)
{
    OnlineVarRequestList pending = readRequestList.value<OnlineVarRequestList>();
    OnlineVarValueMap result;
    // Each requested index starts as failed with an empty text, so one the controller never
    // answers is still in the result.
    for (const auto &entry : pending)
        result.insert(entry.first, qMakePair(false, QString()));
    // Nothing else in this loop shortens pending, so its end depends on decodeReadVars() removing
    // the entries it has dealt with.
    while (!pending.isEmpty()) {
        QList<int> asked;
        QList<OnlineVarRecord> records;
        if (readVarBatch(pending, asked, records) != VarBatch::Decoded) {
            // The whole read stops at the first failed batch, but values from earlier batches stay
            // in the map with their own flag true.
            emit readVarReturn(false, QVariant::fromValue(result));
            return;
        }
        for (const OnlineVarRecord &record : records) {
            auto it = result.find(int(record.index));
            // A record for an index that was not requested is ignored rather than added.
            if (it != result.end())
                *it = qMakePair(true, IecType::formatValue(record.value, record.iecType));
        }
    }
    emit readVarReturn(true, QVariant::fromValue(result));
}

// Unlike readVarListValue(), emits one signal per batch, and a failed exchange costs only that
// batch.
void ModbusWorker::readVarListValueTemp(QVariant readRequestList)
{
    OnlineVarRequestList pending = readRequestList.value<OnlineVarRequestList>();
    while (!pending.isEmpty()) {
        QList<int> asked;
        QList<OnlineVarRecord> records;
        OnlineVarValueList list;
        const VarBatch batch = readVarBatch(pending, asked, records);
        if (batch == VarBatch::ExchangeFailed) {
            for (int index : qAsConst(asked)) {
                qDebug() << "index:" << index << " error!!! ";
                list.append(qMakePair(index, QString()));
            }
            // The failed entries must be dropped here, or the loop would ask for the same ones
            // again without end.
            pending.erase(pending.begin(), pending.begin() + asked.size());
            emit variableValueReturn(false, QVariant::fromValue(list));
            continue;
        }
        if (batch == VarBatch::BadReply)
            return;
        for (const OnlineVarRecord &record : records)
            list.append(qMakePair(int(record.index), IecType::formatValue(record.value, record.iecType)));
        emit variableValueReturn(true, QVariant::fromValue(list));
    }
}

void ModbusWorker::readTaskTimeData(qulonglong cirCount, uchar taskCount)
{
    // A count of zero starts a new measurement; otherwise sums and poll counts go on from the
    // earlier calls.
    if (cirCount == 0) {
        std::fill(std::begin(taskTimeSums), std::end(taskTimeSums), 0.0L);
        std::fill(std::begin(taskPollCounts), std::end(taskPollCounts), 0);
    }
    OnlineTaskTimeMap result;
    for (int first : OnlineProtocol::taskBatchStarts(taskCount)) {
        const QByteArray data = QByteArray(1, char(first)) + QByteArray(1, char(ONLINE_TASK_BATCH));
        OnlineReply reply;
        const int rc = sendCommand(CMD_TASK_TIMES, data, reply);
        // Ends the loop, and the rows gathered so far are still emitted.
        if (!onlineReplyOk(rc, reply))
            break;
        const int k = OnlineProtocol::taskRecordCount(reply);
        for (int r = 0; r < k; ++r) {
            const int j = first + r;
            // The sums cover the controller's thirty task slots only.
            if (j >= TaskSlots)
                continue;
            // The records follow one leading byte and take 24 bytes each, six 32-bit numbers:
            // record 2 starts at offset 1 + 48 = 49.
            const quint8 *rec = reply.data + 1 + 24 * r;
            const quint32 last = qFromLittleEndian<quint32>(rec);
            taskTimeSums[j] += last;
            taskPollCounts[j] += 1;
            // Average over the polls since the last reset: times of 3 and then 4 give 7 / 2, shown
            // as "3.50". The count was raised just before, so it is not zero.
            const long double average = taskTimeSums[j] / taskPollCounts[j];
            const QString timeText = last == 0 ? QStringLiteral("<1ms") : QString::number(last);
            const QString averageText
                = average == 0 ? QStringLiteral("<1ms") : QString::number(double(average), 'f', 2);
            // Seven texts in a fixed order, with the computed average fourth, between the
            // controller's third and fourth numbers. Receivers find them by position.
            result.insert(j, {timeText, QString::number(qFromLittleEndian<quint32>(rec + 4)),
                                 QString::number(qFromLittleEndian<quint32>(rec + 8)), averageText,
                                 QString::number(qFromLittleEndian<quint32>(rec + 12)),
                                 QString::number(qFromLittleEndian<quint32>(rec + 16)),
                                 QString::number(qFromLittleEndian<quint32>(rec + 20))});
        }
    }
    emit responseTaskTime(true, QVariant::fromValue(result));
}

// Writes field by field, so padding in the struct never reaches the output.
QByteArray ModbusWorker::packDownloadHeader(const DownloadRequestHeader &header)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise.
    stream.setByteOrder(QDataStream::LittleEndian);
    stream << header.fileType << header.reserved << header.fileLength;
    // Written byte by byte, which adds no length prefix to the output.
    for (quint8 b : header.reserved2)
        stream << b;
    return out;
}

QByteArray ModbusWorker::packFrameHeader(const DownloadFrameHeader &header)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    // The order of the fields here is their order in the frame, and each takes the width of its
    // member's type.
    stream << header.more << header.count;
    return out;
}
