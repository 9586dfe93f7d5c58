// The byte-level pieces of the display image "lcd.bin" that the page items and
// the resource tables share: little-endian fields, variable binding through the
// compiled variable table, the record and section frames and the error messages.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class VarCsvToMap;

namespace DisplayImage {

void putU8(QByteArray &out, int value);
void putU16(QByteArray &out, quint32 value);
void putU32(QByteArray &out, quint32 value);
void putI32(QByteArray &out, qint32 value);
void putF32(QByteArray &out, float value);

struct Binding
{
    bool bound = false;
    qint32 index = -1;
    qint32 typeCode = 0;
};
// Looked up by the upper-case name in the last build's variable table; unbound without one.
Binding resolveVariable(const VarCsvToMap *table, const QString &name);

// The message `error: display "<where>" <reason>!` for a page or a section.
void reportError(const QString &where, const QString &reason);

// Count (32-bit), 32-bit offsets and the entries, without fill.
QByteArray resourceRecord(const QList<QByteArray> &entries);
// Count (32-bit), offsets, records, then 0xFF until the length is a multiple of 4.
QByteArray resourceSection(const QList<QByteArray> &records);
void padToFour(QByteArray &section);

} // namespace DisplayImage
