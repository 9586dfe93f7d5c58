// CRC-16/XMODEM of the download and configuration images, and CRC-8.
#pragma once

#include <QByteArray>
#include <QtGlobal>

quint16 crc16Xmodem(const void *data, quint32 length);
quint16 crc16XmodemContinue(quint16 start, const void *data, quint32 length);
quint16 crc16OfByteArray(const QByteArray &bytes);
quint8 crc8(const void *data, quint32 length);
