// Parsed form of an IEC 61131-3 direct address such as %IX10.3 or %MW1.15.
#pragma once

#include <QString>
#include <QtGlobal>

struct IecAddress
{
    qint32 area = 0; // 1 I, 2 Q, 3 M; 0 invalid
    qint32 width = -1; // 0 X (bit), 1 B, 2 W, 4 D, 8 L; -1 invalid
    quint8 n = 0;
    quint16 m = 0;

    IecAddress() = default;
    explicit IecAddress(const QString &text);

    bool isValid() const { return area != 0 && width != -1; }
};

// Leaves the record as it was when the text is no valid address.
void parseIecAddress(IecAddress &address, const QString &text);

// Sets or clears bit (index mod 8) of byte (index / 8); the byte must exist.
void setBit(bool value, int index, unsigned char *bytes);
