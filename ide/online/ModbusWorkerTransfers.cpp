// Whole-file download into the controller and upload from it.
#include "ModbusWorker.h"

#include "OnlineTransport.h"
#include "foundation/FileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {
// Replies in a row that say more follows and bring no byte: a controller that does so
// for ever would hold the link, and the IDE, for ever.
constexpr int MaxEmptyUploadReplies = 16;
} // namespace

void ModbusWorker::failDownload(int fileType, int progress, const QString &line)
{
    emit downloadProgressFun(fileType, progress, false);
    if (fileType != FileFirmware)
        emit sendFileEnd(false, fileType);
    emit printInfoReport(line);
}

void ModbusWorker::sendFile(int fileType, QString absoluteFileName)
{
    QFile file(absoluteFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        failDownload(fileType, 0, QStringLiteral("%1 can not open, send bios filed.").arg(absoluteFileName));
        return;
    }
    // An empty file would stop the controller while reporting success; one past
    // the staging area cannot be stored.
    if (file.size() == 0 || file.size() > ONLINE_TRANSFER_LIMIT) {
        failDownload(fileType, 0, QStringLiteral("%1 is empty or larger than 2 MiB, not sent.").arg(absoluteFileName));
        return;
    }
    const QByteArray content = file.readAll();
    file.close();
    const quint32 length = quint32(content.size());

    DownloadRequestHeader header;
    header.fileType = quint8(fileType);
    header.fileLength = length;
    OnlineReply reply;
    int rc = sendCommand(CMD_DOWNLOAD_START, packDownloadHeader(header), reply);
    if (rc != 1) {
        failDownload(fileType, 1, QStringLiteral("Resquest to download file failed."));
        return;
    }
    if (!onlineStatusOk(rc, reply)) {
        failDownload(fileType, 1, QStringLiteral("Resquest to download file failed. (Negative response)"));
        return;
    }
    emit downloadProgressFun(fileType, 10, true);

    const int frames = OnlineProtocol::downloadFrameCount(length);
    const float step = 90.0f / float(frames);
    float progress = 10.0f;
    for (int i = 0; i < frames; ++i) {
        const bool last = i == frames - 1;
        DownloadFrameHeader frameHeader;
        frameHeader.more = last ? 0 : 1;
        const int offset = ONLINE_FILE_FRAME_BYTES * i;
        const int count = last ? int(length) - offset : ONLINE_FILE_FRAME_BYTES;
        frameHeader.count = qint8(count);
        if (last)
            setResponseTimeout(15);
        rc = sendCommand(CMD_DOWNLOAD_DATA, packFrameHeader(frameHeader) + content.mid(offset, count), reply);
        if (last)
            setResponseTimeout(5);
        if (rc != 1) {
            failDownload(fileType, int(progress), QStringLiteral("Request to send file data frame failed."));
            return;
        }
        if (!onlineStatusOk(rc, reply)) {
            // After the last frame the controller checks the whole file and may refuse it.
            failDownload(fileType, int(progress),
                last ? QStringLiteral("The controller refused the file: it keeps the one it had. (Negative response)")
                     : QStringLiteral("Request to send file data frame failed. (Negative response)"));
            return;
        }
        progress += step;
        emit downloadProgressFun(fileType, int(progress), true);
    }
    emit downloadProgressFun(fileType, 100, true);
    if (fileType == FileFirmware) {
        emit printInfoReport(QStringLiteral("Bios download succeesful!"));
    } else {
        emit sendFileEnd(true, fileType);
        emit printInfoReport(QStringLiteral("Download file successfully!"));
    }
}

int ModbusWorker::sendUploadCommand(qint8 command, const QByteArray &data, OnlineReply &reply)
{
    // The upload keeps its own sequence rule: modulo 7, the counter not wrapped.
    const quint8 control = quint8(sequence % 7);
    ++sequence;
    return exchange(control, command, data, reply);
}

void ModbusWorker::failUpload(int fileType, int progress, const QString &line, const QString &filePath)
{
    // What a failed upload wrote is no file of the controller's.
    QFile::remove(filePath);
    emit uploadProgressFun(fileType, progress, false);
    if (!line.isEmpty())
        emit printInfoReport(line);
    emit uploadEnd(false, filePath);
}

void ModbusWorker::uploadFile(int fileType, QString filePath)
{
    // Nothing is at the path until the whole file arrived and is on the disk.
    FileWrite file(filePath);
    if (!file.open()) {
        emit uploadProgressFun(fileType, 0, false);
        emit uploadEnd(false, filePath);
        emit printInfoReport(QStringLiteral("Upload file creation failed. ") + file.errorString());
        return;
    }
    OnlineReply reply;
    QByteArray start(6, '\0');
    start[0] = char(fileType);
    int rc = sendUploadCommand(CMD_UPLOAD_START, start, reply);
    if (rc != 1) {
        failUpload(fileType, 0, QStringLiteral("Fialed to send upload request."), filePath);
        return;
    }
    if ((reply.control & 0x78) != 0) {
        failUpload(fileType, 0, QStringLiteral("Upload request failed.  state:%1").arg((reply.control >> 3) & 0x0F),
            filePath);
        return;
    }
    if (reply.dataLength < 1 || reply.data[0] != 0) {
        failUpload(fileType, 0, QStringLiteral("Upload request failed.  result:%1").arg(reply.data[0]), filePath);
        return;
    }
    const quint32 total = reply.dataLength >= 9 ? qFromLittleEndian<quint32>(reply.data + 5) : 0;
    if (total == 0) {
        // Nothing stored: the IDE says so in its failure box, the output window gets no second line.
        file.discard();
        emit uploadFoundNothing(fileType);
        failUpload(fileType, 0, QString(), filePath);
        return;
    }
    emit uploadProgressFun(fileType, 10, true);
    emit printInfoReport(QStringLiteral("Start transferring file..."));
    // The log announces no length (all bits set); the staging limit still holds.
    const qint64 limit = qMin<qint64>(total, ONLINE_TRANSFER_LIMIT);
    qint64 received = 0;
    float progress = 10.0f;
    int empty = 0;
    for (;;) {
        QByteArray offset(4, '\0');
        qToLittleEndian<quint32>(quint32(received), offset.data());
        rc = sendUploadCommand(CMD_UPLOAD_DATA, offset, reply);
        if (rc != 1) {
            failUpload(fileType, int(progress), QStringLiteral("Transmission interrupted,file data transfer failed."),
                filePath);
            return;
        }
        const int m = reply.dataLength >= 2 ? reply.data[1] : 0;
        // A block longer than its reply, or one past the announced length, is no part of the file.
        if (reply.dataLength < 2 || m > reply.dataLength - 2 || received + m > limit) {
            file.discard();
            failUpload(fileType, int(progress), QStringLiteral("Transmission interrupted,file data transfer failed."),
                filePath);
            return;
        }
        if (!file.write(reinterpret_cast<const char *>(reply.data + 2), m)) {
            failUpload(fileType, int(progress), QStringLiteral("Upload data save failed. ") + file.errorString(), filePath);
            return;
        }
        empty = m == 0 && reply.data[0] == 1 ? empty + 1 : 0;
        if (empty >= MaxEmptyUploadReplies) {
            file.discard();
            failUpload(fileType, int(progress),
                       QStringLiteral("The controller sent no file data in %1 replies; the upload is stopped.")
                           .arg(MaxEmptyUploadReplies),
                       filePath);
            return;
        }
        received += m;
        progress = float(received) / float(total) * 0.9f * 100.0f + 10.0f;
        emit uploadProgressFun(fileType, int(progress), true);
        if (reply.data[0] != 1) {
            if (!file.commit()) {
                failUpload(fileType, int(progress), QStringLiteral("Upload data save failed. ") + file.errorString(),
                    filePath);
                return;
            }
            emit uploadProgressFun(fileType, 100, true);
            emit printInfoReport(QStringLiteral("Upload end. filesize:") + QString::number(received));
            emit uploadEnd(true, filePath);
            return;
        }
    }
}
