/*
 * Writes numbers byte by byte, so the result does not depend on the byte order of the machine. The
 * put functions append to the caller's array, and the frame functions join finished entries behind
 * a table of offsets.
 */
#include "DisplayImageRecords.h"

#include "foundation/CompileErrors.h"
#include "online/VarCsvToMap.h"

#include <cstring>

namespace DisplayImage {

void putU8(QByteArray &out, int value) { out.append(char(quint8(value & 0xFF))); }

void putU16(QByteArray &out, quint32 value)
{
    // Only the low 16 bits are written: 0x12345 becomes 45 23.
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void putU32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

void putI32(QByteArray &out, qint32 value) { putU32(out, quint32(value)); }

void putF32(QByteArray &out, float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(out, bits);
}

Binding resolveVariable(const VarCsvToMap *table, const QString &name)
{
    Binding b;
    if (!table)
        return b;
    // The name is upper-cased for the lookup, so only upper-case keys in the table can match.
    const auto it = table->varsByName.constFind(name.toUpper());
    if (it == table->varsByName.cend())
        return b;
    b.bound = true;
    b.index = it->index;
    b.typeCode = it->type;
    return b;
}

void reportError(const QString &where, const QString &reason)
{
    compileWarningLists.addDisplayWarning(QStringLiteral("error: display \"%1\" %2!").arg(where, reason));
}

QByteArray resourceRecord(const QList<QByteArray> &entries)
{
    QByteArray out;
    putU32(out, quint32(entries.size()));
    // Offsets count from the end of the offset table. Entries of 3 and 5 bytes get 0 and 3, and
    // their data starts at byte 12.
    quint32 offset = 0;
    for (const QByteArray &e : entries) {
        putU32(out, offset);
        offset += quint32(e.size());
    }
    for (const QByteArray &e : entries)
        out.append(e);
    return out;
}

void padToFour(QByteArray &section)
{
    while (section.size() % 4)
        section.append(char(0xFF));
}

QByteArray resourceSection(const QList<QByteArray> &records)
{
    QByteArray out = resourceRecord(records);
    padToFour(out);
    return out;
}

} // namespace DisplayImage
