// The pieces of the display image "lcd.bin" that the page items share besides
// the record frames: the item head, the visibility binding of an item, its
// error messages and the check of display formats.
#pragma once

#include "hmi_resources/DisplayImageRecords.h"

class DisplayGraphicsObject;

namespace DisplayImage {

// The 9-byte head; a width or height above 255 is reported for the item.
QByteArray itemHead(const DisplayGraphicsObject *item, int kind, int x, int y, int width, int height,
                    qint32 visibility);
// A variable of the item, in the compiled variables of the display that holds its page.
Binding resolveVariable(const DisplayGraphicsObject *item, const QString &name);
// -1, or the index of the item's visibility variable when it has one.
qint32 visibilityIndex(const DisplayGraphicsObject *item, bool skipExactTrue);

// The message `error: display "<page>.<item>" <reason>!` in the display pair.
void reportItemError(const DisplayGraphicsObject *item, const QString &reason);
// Whether the controller can print a value of the type with the format.
bool isValidFormat(const QString &format, const QString &dataType);

} // namespace DisplayImage
