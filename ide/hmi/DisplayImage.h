// The pieces of the display image "lcd.bin" that every record writer shares:
// little-endian fields, the item head, variable binding through the compiled
// variable table, the section frame and the writer's error messages.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class DisplayGraphicsObject;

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
// Looked up by the upper-case name in the last build's variable table.
Binding resolveVariable(const QString &name);

// The 9-byte head; a width or height above 255 is reported for the item.
QByteArray itemHead(const DisplayGraphicsObject *item, int kind, int x, int y, int width, int height,
                    qint32 visibility);
// -1, or the index of the item's visibility variable when it has one.
qint32 visibilityIndex(const DisplayGraphicsObject *item, bool skipExactTrue);

// The message `error: display "<page>.<item>" <reason>!` in the display pair.
void reportItemError(const DisplayGraphicsObject *item, const QString &reason);
// The message `error: display "<where>" <reason>!` for a page or a section.
void reportError(const QString &where, const QString &reason);

// Count (32-bit), 32-bit offsets and the entries, without fill.
QByteArray resourceRecord(const QList<QByteArray> &entries);
// Count (32-bit), offsets, records, then 0xFF until the length is a multiple of 4.
QByteArray resourceSection(const QList<QByteArray> &records);
void padToFour(QByteArray &section);

// Whether the controller can print a value of the type with the format.
bool isValidFormat(const QString &format, const QString &dataType);

} // namespace DisplayImage
