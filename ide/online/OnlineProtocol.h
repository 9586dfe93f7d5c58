// The controller's online service carried in function code 101: command
// codes, the reply record, the success test and the pure steps of the batched
// reads and of download framing.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

enum OnlineCommand : qint8 {
    CMD_RUN_STOP = 4,
    CMD_TASK_TIMES = 5,
    CMD_RUN_AFTER_DOWNLOAD = 6,
    CMD_READ_VARS = 14,
    CMD_WRITE_VAR = 15,
    CMD_DOWNLOAD_START = 18,
    CMD_DOWNLOAD_DATA = 19,
    CMD_UPLOAD_START = 20,
    CMD_UPLOAD_DATA = 21,
    CMD_DEVICE_INFO = 31,
    CMD_FACTORY_RESET = -6 // the byte 250
};

enum OnlineFileType { FileProgram = 1, FileFirmware = 2, FileConfig = 3, FileProjectArchive = 4, FileLog = 5 };

constexpr int ONLINE_FILE_FRAME_BYTES = 247;
constexpr int ONLINE_READ_BATCH = 20;
constexpr int ONLINE_TASK_BATCH = 5;
// What one transfer may hold at most (the controller's staging area).
constexpr qint64 ONLINE_TRANSFER_LIMIT = 2 * 1024 * 1024;

struct OnlineReply
{
    quint8 control = 0;
    quint8 command = 0;
    qint32 dataLength = -2;
    quint8 data[256] = {};
};

// Reply flag set and state bits clear.
inline bool onlineReplyOk(int result, const OnlineReply &reply)
{
    return result == 1 && (reply.control & 0xF8) == 0x80;
}
// The same plus status 0 in the first data byte (download commands).
inline bool onlineStatusOk(int result, const OnlineReply &reply)
{
    return onlineReplyOk(result, reply) && reply.dataLength >= 1 && reply.data[0] == 0;
}

struct DownloadRequestHeader
{
    quint8 fileType = 0;
    quint32 reserved = 0;
    quint32 fileLength = 0;
    quint8 reserved2[4] = {};
};

struct DownloadFrameHeader
{
    qint8 more = 0;
    qint8 count = 0;
};

// One decoded record of a read-variables reply.
struct OnlineVarRecord
{
    quint32 index = 0;
    quint8 typeCode = 0;
    // The IEC type the request named for the index; -1 for an index not asked for.
    int iecType = -1;
    QByteArray value;
};

// A part of the download image "prog.bin", in the order of its table: its tag, the
// file of the device build folder it is made of (none for the project archive), and
// what it holds.
struct ProgramImagePart
{
    char tag;
    const char *file;
    const char *content;
};

namespace OnlineProtocol {

// The six parts, 'a' to 'f'.
const QList<ProgramImagePart> &programImageParts();
// Why the controller refused a program image, in words, from its reply to the last
// frame: the part at fault and what is wrong with it. Empty when the reply does not say
// (a controller that does not tell, or a refusal of another kind).
QString programImageRefusal(const OnlineReply &reply);

// The request data of one read: count, then the indices.
QByteArray readVarsRequest(const QList<int> &indices);
// Decodes a read-variables reply against the indices sent; pending holds
// (debug index, IEC type) pairs and loses the first occurrence of each answered index. False when the reply fails
// the read: count 0, more records than sent, or no index removed.
bool decodeReadVars(const OnlineReply &reply, int sent, QList<QPair<int, int>> &pending,
                    QList<OnlineVarRecord> &records);

// First task of each batch for t tasks.
QList<int> taskBatchStarts(int taskCount);
// Records of a task-times reply that lie wholly inside its data; at most 5.
int taskRecordCount(const OnlineReply &reply);

int downloadFrameCount(qint64 fileLength);

} // namespace OnlineProtocol
