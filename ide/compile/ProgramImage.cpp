// prog.bin: a 7-byte header with the part count, a 12-byte entry per part
// (tag, CRC-16/XMODEM, length, offset from the start of the part data), then
// the parts. Offsets count from the part data, so adding an entry moves none.
#include "ProgramCompiler.h"
#include "foundation/FileWrite.h"

#include "foundation/Checksum.h"
#include "online/OnlineProtocol.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// The byte order is fixed here, so the image is the same whatever the host's own order is.
void putU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Builds the 12 bytes of a table entry: a zero byte, the tag, the CRC at byte 2, the length at 4
// and the offset at 8. An empty part has CRC 0 and length 0 but still gets its entry.
QByteArray entry(char tag, const QByteArray &part, quint32 offset)
{
    QByteArray e;
    e.append('\0');
    e.append(tag);
    putU16(e, part.isEmpty() ? 0 : crc16Xmodem(part.constData(), quint32(part.size())));
    putU32(e, quint32(part.size()));
    putU32(e, offset);
    return e;
}

bool writeImage(const QString &path, const QByteArray &image, QString *error)
{
    QString reason;
    if (writeFileWhole(path, image, &reason))
        return true;
    if (error)
        *error = QStringLiteral("error: cannot write prog.bin: ") + reason;
    return false;
}

} // namespace

// Writes the table from the same list that supplies the contents, so entries and data keep one
// order. A file that cannot be read becomes an empty part, which is an error only for the program
// and only on request.
bool ProgramCompiler::assembleDownloadImage(const QString &projectDir, bool requireProgram, QString *error)
{
    const QString build = projectDir + QStringLiteral("/build/");
    // The parts made of the build folder's files; the project archive comes later, if at all.
    QList<ProgramImagePart> parts;
    for (const ProgramImagePart &part : OnlineProtocol::programImageParts())
        if (part.file)
            parts << part;
    QList<QByteArray> contents;
    for (const ProgramImagePart &part : parts) {
        QFile file(build + QLatin1String(part.file));
        contents << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    // The program is taken to be the first part with a file, so the order in programImageParts()
    // matters here.
    if (requireProgram && contents.first().isEmpty()) {
        if (error)
            *error = QStringLiteral("error: cannot write prog.bin: plc.bin is missing or empty");
        return false;
    }
    QByteArray image;
    putU32(image, 0);
    image.append('\0');
    putU16(image, quint16(parts.size()));
    quint32 offset = 0;
    for (int i = 0; i < parts.size(); ++i) {
        // Each offset is the sum of the lengths before it: parts of 100, 0 and 20 bytes get the
        // offsets 0, 100 and 100.
        image += entry(parts.at(i).tag, contents.at(i), offset);
        offset += quint32(contents.at(i).size());
    }
    for (const QByteArray &content : contents)
        image += content;
    return writeImage(build + QStringLiteral("prog.bin"), image, error);
}

bool ProgramCompiler::appendImageSection(const QString &archivePath, QString *error)
{
    const QString projectDir = QFileInfo(archivePath).absolutePath();
    // Starting from a fresh image keeps a repeated call from stacking a second archive entry on an
    // earlier one.
    if (!assembleDownloadImage(projectDir, false, error))
        return false;
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        return true; // the fresh five-part image stays
    const QByteArray zip = archive.readAll();
    archive.close();
    archive.remove();
    const QString path = projectDir + QStringLiteral("/build/prog.bin");
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray image = in.readAll();
    in.close();
    if (image.size() < 7)
        return writeImage(path, image, error);
    // The count lies behind four zero bytes and one more. With five parts it becomes 6, and the
    // new entry goes to byte 7 + 12 * 5 = 67, where the part data began.
    const quint16 count = qFromLittleEndian<quint16>(image.constData() + 5) + 1;
    const int at = 7 + 12 * (count - 1);
    // The image stays as assembled when no data follows the table, the archive is empty or there
    // is no entry to continue from.
    if (at >= image.size() || zip.isEmpty() || count < 2)
        return true;
    const char *last = image.constData() + at - 12;
    // Offset plus length of the last entry is the end of the part data, where the archive will
    // start. It is read before the insert, which can move the buffer that last points into.
    const quint32 offset = qFromLittleEndian<quint32>(last + 8) + qFromLittleEndian<quint32>(last + 4);
    qToLittleEndian(count, image.data() + 5);
    image.insert(at, entry('f', zip, offset));
    image += zip;
    return writeImage(path, image, error);
}
