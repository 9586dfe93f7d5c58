// The controller clock's setting registers: the bytes of given moments, and the
// write of now through the link.
#include "shell/PlcClock.h"

#include "online/ModbusController.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

struct ClockCase
{
    const char *name;
    QDateTime moment;
    const char *hex;
};

TEST(PlcClock, SettingBytesHoldTheFullYearThenTheFieldsThenApply)
{
    // Each field is a 16-bit register, low byte first: 2026 is 0x07ea and gives "ea07", December
    // "0c00", the 18th "1200", 8:52:07 "080034000700", and the closing 1 "0100".
    const ClockCase cases[] = {
        {"winter morning", QDateTime(QDate(2026, 12, 18), QTime(8, 52, 7)), "ea070c0012000800340007000100"},
        {"first second of a year", QDateTime(QDate(1999, 1, 1), QTime(0, 0, 0)), "cf07010001000000000000000100"},
        {"last second of a day", QDateTime(QDate(2100, 2, 28), QTime(23, 59, 59)), "340802001c0017003b003b000100"},
    };
    for (const ClockCase &c : cases) {
        const QByteArray bytes = PlcClock::settingBytes(c.moment);
        EXPECT_EQ(bytes.size(), 2 * PlcClock::registerCount) << c.name;
        EXPECT_EQ(bytes.toHex(), QByteArray(c.hex)) << c.name;
    }
}

// The reverse of settingBytes() for the first six registers; the seventh is no part of the moment
// and is checked apart. The bytes must hold at least twelve.
QDateTime momentOf(const QByteArray &bytes)
{
    const auto at = [&bytes](int i) { return int(qFromLittleEndian<quint16>(bytes.constData() + 2 * i)); };
    return QDateTime(QDate(at(0), at(1), at(2)), QTime(at(3), at(4), at(5)));
}

TEST(PlcClock, SyncWritesTheSevenRegistersOfNow)
{
    ModbusWorker worker;
    ModbusController link(&worker);
    QSignalSpy written(&link, &ModbusController::requestWriteRegisters);
    // The registers hold whole seconds, so the moment read back can lie up to 999 ms before the
    // call: a sync at 8:52:07.640 reads back as 8:52:07.000, which would fall before an unshifted
    // start of 8:52:07.630.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-999);
    PlcClock::sync(&link);
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written.at(0).at(0).toInt(), 10608);
    EXPECT_EQ(written.at(0).at(1).toInt(), 7);
    const QByteArray bytes = written.at(0).at(2).toByteArray();
    // Seven registers of two bytes; checked before decoding, as the reads below do not test the
    // length.
    ASSERT_EQ(bytes.size(), 14);
    const QDateTime moment = momentOf(bytes);
    EXPECT_GE(moment, before) << moment.toString(Qt::ISODate).toStdString();
    EXPECT_LE(moment, after) << moment.toString(Qt::ISODate).toStdString();
    // Byte 12 starts the seventh register, the one after the seconds.
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 12), 1);
    // No link, no write and no fault.
    PlcClock::sync(nullptr);
}

} // namespace
