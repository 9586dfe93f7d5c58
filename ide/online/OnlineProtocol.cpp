/*
 * Encodes requests and decodes replies of the online service as functions on bytes, without access
 * to the link. A variable read pairs readVarsRequest with decodeReadVars, which shortens the
 * pending list so that the caller can ask again for what is left. The task and download helpers
 * work out how a job splits into batches and frames.
 */
#include "OnlineProtocol.h"

#include <QtEndian>

namespace OnlineProtocol {

const QList<ProgramImagePart> &programImageParts()
{
    static const QList<ProgramImagePart> parts = {
        {'a', "plc.bin", "the device program"},
        {'b', "modbusRtu1.bin", "the Modbus master table of serial port 1"},
        {'c', "modbusTcp.bin", "the Modbus master table of the Ethernet port"},
        {'d', "lcd.bin", "the display image"},
        {'e', "modbusRtu2.bin", "the Modbus master table of serial port 2"},
        {'f', nullptr, "the project archive"},
    };
    return parts;
}

QString programImageRefusal(const OnlineReply &reply)
{
    // status 1, the part's tag (0: the image as a whole), a zero-terminated text
    const int end = qMin<int>(reply.dataLength, int(sizeof reply.data));
    if (end < 3 || reply.data[0] != 1)
        return QString();
    // Stops at the end of the data if no zero byte comes. The bytes 1, 'b', "bad", 0 give n = 3
    // and "part 'b', the Modbus master table of serial port 1 (modbusRtu1.bin): bad".
    int n = 0;
    while (2 + n < end && reply.data[2 + n] != 0)
        ++n;
    const QString reason = QString::fromUtf8(reinterpret_cast<const char *>(reply.data + 2), n).trimmed();
    if (reason.isEmpty())
        return QString();
    const char tag = char(reply.data[1]);
    for (const ProgramImagePart &part : programImageParts()) {
        if (part.tag != tag)
            continue;
        const QString what = part.file ? QStringLiteral("%1 (%2)").arg(QLatin1String(part.content), QLatin1String(part.file))
                                       : QLatin1String(part.content);
        return QStringLiteral("part '%1', %2: %3").arg(QString(QLatin1Char(tag)), what, reason);
    }
    // Tag 0 or a tag outside the table: the reason stands alone.
    return reason;
}

QByteArray readVarsRequest(const QList<int> &indices)
{
    QByteArray data(1 + 4 * indices.size(), '\0');
    data[0] = char(indices.size());
    for (int i = 0; i < indices.size(); ++i)
        qToLittleEndian<quint32>(quint32(indices.at(i)), data.data() + 1 + 4 * i);
    return data;
}

bool decodeReadVars(const OnlineReply &reply, int sent, QList<QPair<int, int>> &pending,
                    QList<OnlineVarRecord> &records)
{
    if (reply.dataLength < 1)
        return false;
    const int count = reply.data[0];
    if (count == 0 || count > sent)
        return false;
    const int end = qMin<int>(reply.dataLength, int(sizeof reply.data));
    int at = 1;
    int removed = 0;
    for (int r = 0; r < count; ++r) {
        // A record starts with 9 bytes: index (4), type (1), size (4). If the reply is cut short
        // here, the records decoded so far are kept and the rest stay pending.
        if (at + 9 > end)
            break;
        OnlineVarRecord record;
        record.index = qFromLittleEndian<quint32>(reply.data + at);
        record.typeCode = reply.data[at + 4];
        const quint32 size = qFromLittleEndian<quint32>(reply.data + at + 5);
        // Removal comes before the size check, so an index whose value does not fit leaves pending
        // without a record.
        for (int i = 0; i < pending.size(); ++i) {
            if (pending.at(i).first == int(record.index)) {
                record.iecType = pending.at(i).second;
                pending.removeAt(i);
                ++removed;
                break;
            }
        }
        // The bound is tested first and keeps int(size) in range for the sum.
        if (size >= 247 || at + 9 + int(size) > end)
            break;
        if (record.iecType < 0) {
            at += 9 + int(size);
            continue;
        }
        record.value = QByteArray(reinterpret_cast<const char *>(reply.data + at + 9), int(size));
        records.append(record);
        at += 9 + int(size);
    }
    // A reply that answers nothing that was asked would be asked again for ever.
    return removed > 0;
}

QList<int> taskBatchStarts(int taskCount)
{
    QList<int> starts;
    // Rounds up to whole batches: 7 tasks give limit 10 and starts 0 and 5. Zero tasks still give
    // one batch, since -1 / 5 is 0.
    const int limit = ((taskCount - 1) / ONLINE_TASK_BATCH) * ONLINE_TASK_BATCH + ONLINE_TASK_BATCH;
    for (int first = 0; first < limit; first += ONLINE_TASK_BATCH)
        starts.append(first);
    return starts;
}

int taskRecordCount(const OnlineReply &reply)
{
    if (reply.dataLength < 1)
        return 0;
    const int k = qMin<int>(reply.data[0], ONLINE_TASK_BATCH);
    // All or nothing: 5 records need 121 bytes, and a shorter reply counts as none.
    return 1 + 24 * k <= reply.dataLength ? k : 0;
}

int downloadFrameCount(qint64 fileLength)
{
    // Rounds up: 500 bytes give 746 / 247 = 3 frames, of 247, 247 and 6 bytes. Length 0 gives 0
    // frames; sendFile divides by the result and turns empty files away first.
    return int((fileLength + ONLINE_FILE_FRAME_BYTES - 1) / ONLINE_FILE_FRAME_BYTES);
}

} // namespace OnlineProtocol
