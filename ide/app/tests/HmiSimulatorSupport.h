// What the display tests on the simulator share: a program built into the
// project's simulator folder as a compile leaves it, and the headless host's
// LCD keyed and read back.
#pragma once

#include "LcdPicture.h"
#include "online/VarCsvToMap.h"
#include "eventually.h"
#include "flashimage.h"
#include "onlineclient.h"
#include "simsession.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hmisim {

// The host's `lcd` dump; fewer than 64 rows when the dump did not come whole.
inline Rows lcdRows(HeadlessHost &host)
{
    const size_t mark = host.output().size();
    host.send("lcd");
    Rows rows;
    eventually([&] {
        rows = lcdDumpRows(host.output().substr(mark));
        return rows.size() >= 64;
    });
    return rows;
}

// The program built into <folder>/simbuild and its variables read into the project's table, as after a compile.
inline ::testing::AssertionResult buildIntoSimulatorFolder(const QString &folder, const QString &file,
                                                           const char *program, QString &buildFolder,
                                                           VarCsvToMap &compiled)
{
    buildFolder = folder + QStringLiteral("/simbuild");
    if (!QDir().mkpath(buildFolder))
        return ::testing::AssertionFailure() << "cannot make " << buildFolder.toStdString();
    QFile source(buildFolder + QLatin1Char('/') + file);
    if (!source.open(QIODevice::WriteOnly))
        return ::testing::AssertionFailure() << "cannot write " << source.fileName().toStdString();
    source.write(program);
    source.close();
    std::string log;
    if (!buildSimulatorProgram(buildFolder.toStdString(), source.fileName().toStdString(), log))
        return ::testing::AssertionFailure() << log;
    compiled.parseCsv(buildFolder + QStringLiteral("/VARIABLES.csv"));
    return ::testing::AssertionSuccess();
}

// A program download whose display image is lcd, without Modbus devices.
inline bool downloadDisplayImage(OnlineClient &c, const QByteArray &lcd)
{
    using Bytes = std::vector<uint8_t>;
    const Bytes noDevices(20, 0);
    return sendFile(c, 1, flashimage::programImage({{'a', Bytes(32, 0x5A)}, {'b', noDevices}, {'c', noDevices},
                                                    {'d', Bytes(lcd.begin(), lcd.end())}, {'e', noDevices}}));
}

} // namespace hmisim
