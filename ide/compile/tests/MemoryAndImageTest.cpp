// The memory report's numbers and table, the layout of prog.bin, and the
// controllers a built image may go to.
#include <gtest/gtest.h>

#include "compile/DownloadTarget.h"
#include "foundation/Checksum.h"
#include "compile/ProgramCompiler.h"
#include "compile/ProgramCompilerWorker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

namespace {
// Writes small part files into a temporary project and checks what is made of them: the memory
// table, the overflow errors and the bytes of prog.bin, which entryAt reads back. The worker keeps
// the sizes it parsed from one call to the next, so the order of calls within a test matters. The
// last test needs no files and only compares a built image with a controller name. A failed open
// in writeBytes is reported but ends only that helper, and the test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One table entry in native byte order. The offset counts from the end of the table and not from
// the start of the file, so the first part has offset 0 although its data begins at byte 67.
struct Entry
{
    char tag;
    quint16 crc;
    quint32 length, offset;
};

Entry entryAt(const QByteArray &image, int i)
{
    // Entry 1, for example, begins at 7 + 12 = 19, with its tag at 20, checksum at 21, length at
    // 23 and offset at 27. The image must hold at least 7 + 12 * (i + 1) bytes.
    const char *e = image.constData() + 7 + 12 * i;
    return {e[1], qFromLittleEndian<quint16>(e + 2), qFromLittleEndian<quint32>(e + 4), qFromLittleEndian<quint32>(e + 8)};
}
} // namespace

TEST(MemoryReport, SizesAndTexts)
{
    // Units count in steps of 1024, so 256KB is 262144, and a single letter means the same as the
    // letter with a B. The gigabyte cases do not fit a signed 32-bit number. A missing or unknown
    // unit, or text without a number, gives 0.
    const QList<QPair<const char *, qint64>> sizes = {{"256KB", 262144}, {"4K", 4096},     {"2M", 2097152},
                                                      {"512Byte", 512},  {"2G", 2147483648}, {"3GB", 3221225472},
                                                      {"1T", 0},         {"64", 0},          {"xKB", 0}};
    for (const auto &s : sizes)
        EXPECT_EQ(ProgramCompilerWorker::parseMemorySize(QLatin1String(s.first)), s.second) << s.first;
    // A negative size, which the report needs for an area that is overfull, is written in bytes.
    const QList<QPair<qint64, const char *>> texts = {
        {2048, "2KB"}, {1536, "1.5KB"}, {512, "512Byte"}, {-100, "-100Byte"}, {3221225472, "3GB"}};
    for (const auto &t : texts)
        EXPECT_EQ(ProgramCompilerWorker::formatSize(t.first), QLatin1String(t.second)) << t.first;
}

TEST(MemoryReport, TableOfAProject)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("build"));
    ProgramCompilerWorker worker(QString(), {});
    EXPECT_TRUE(worker.memoryReport(dir.path(), {"256KB", "64KB", "8KB"}).isEmpty()); // no prog.bin
    writeBytes(dir.filePath("build/prog.bin"), QByteArray(4096, 'x'));
    EXPECT_TRUE(worker.memoryReport(dir.path(), {"256KB", "64KB", "8KB"}).isEmpty()); // no parts
    writeBytes(dir.filePath("build/plc.bin"), QByteArray(5, 'p'));
    writeBytes(dir.filePath("build/modbusTcp.bin"), QByteArray(8, 't'));
    writeBytes(dir.filePath("build/lcd.bin"), QByteArray());
    // The parts hold 5 + 8 + 0 = 13 bytes and the result is 16, so it is not the plain sum of the
    // file sizes. The 4096 bytes of prog.bin are not counted.
    EXPECT_EQ(ProgramCompilerWorker::imageFileSizes(dir.path()), 16);
    // The table needs all three capacities of the model; with two it stays empty, even though the
    // files are there now.
    EXPECT_TRUE(worker.memoryReport(dir.path(), {"256KB", "64KB"}).isEmpty());
    // More than the 8KB area holds: its room is 2000H - 4 = 8188 bytes, so the free size becomes
    // 8188 - 9000 = -812, or -32CH.
    worker.parseRetainSize(QStringLiteral("retain_mem_size:9000"));
    const QString html = worker.memoryReport(dir.path(), {"256KB", "64KB", "8KB"});
    EXPECT_TRUE(html.startsWith("<table style=\"border-collapse:collapse;width:100%;border:none;\"><tr>"
                                "<th style=\"border:none;\">&nbsp; File &nbsp;&nbsp;&nbsp;</th>"))
        << html.toStdString();
    // The hex totals are smaller than the capacity in brackets: 512KB is 80000H and shows as
    // 7F000H, 256KB is 40000H and shows as 3F000H, both 1000H less. The 512KB is twice the model's
    // first size, which is why 2G below gives 4GB.
    for (const char *cell : {"Used code size:1000H(4KB)", "Total code size:7F000H(512KB)", "Total code size:3F000H(256KB)",
                             "Used code size:10H(16Byte)", "Total code size:1FFCH(8KB)", "Free code size:-32CH(-812Byte)"})
        EXPECT_TRUE(html.contains(QLatin1String(cell))) << cell;
    // A capacity beyond 32 bits is no overflow.
    EXPECT_TRUE(worker.memoryReport(dir.path(), {"2G", "64KB", "8KB"}).contains("Total code size:FFFFF000H(4GB)"));
}

// Each area the program does not fit is an error naming the area, its use and the model's
// room; what fits is none. The data area holds the Modbus data and the program's data and bss.
TEST(MemoryReport, AreasTheProgramDoesNotFit)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("build"));
    writeBytes(dir.filePath("build/plc.bin"), QByteArray(1000, 'p'));
    writeBytes(dir.filePath("build/prog.bin"), QByteArray(1100, 'x'));
    ProgramCompilerWorker worker(QString(), {});
    const QStringList model = {"64KB", "16KB", "2KB"};
    EXPECT_TRUE(worker.memoryOverflow(dir.path(), model, "M1").isEmpty());
    EXPECT_TRUE(worker.memoryOverflow(dir.path(), {"64KB", "16KB"}, "M1").isEmpty()); // no sizes, no report
    // The worker keeps this size and adds it to the data and bss of whichever size line it read
    // last.
    worker.getModbusDataSegSize(1024);
    // Data is the second field and bss the third: 1024 + 14336 + 1024 = 16384, exactly 16KB. A
    // full area is no error.
    worker.parseSizeLine(QStringLiteral("100\t14336\t1024\t0\t0\t/b/plc.elf"));
    EXPECT_TRUE(worker.memoryOverflow(dir.path(), model, "M1").isEmpty()); // 16384 of 16384
    // Four more bytes of bss make 16388, or 4004H, which is over the limit.
    worker.parseSizeLine(QStringLiteral("100\t14336\t1028\t0\t0\t/b/plc.elf"));
    // The room is 2048 - 4 = 2044 bytes, or 7FCH, so 2045 is one byte too many.
    worker.parseRetainSize(QStringLiteral("retain_mem_size:2045"));
    EXPECT_EQ(worker.memoryOverflow(dir.path(), model, "M1").join('\n').toStdString(),
              QStringList({"error: memory RW(Read and Write): the program uses 4004H(16.0039KB), the M1 has 4000H(16KB)",
                           "error: memory Retain: the program uses 7FDH(1.99707KB), the M1 has 7FCH(1.99609KB)"})
                  .join('\n')
                  .toStdString());
    // 62468 bytes, or F404H, against 64KB less 1000H, which is F000H. The two earlier errors still
    // stand in the worker, but this area is listed first, hence the look at entry 0.
    writeBytes(dir.filePath("build/plc.bin"), QByteArray(61 * 1024 + 4, 'p'));
    EXPECT_EQ(worker.memoryOverflow(dir.path(), model, "M1").value(0).toStdString(),
              "error: memory RO+EXE(Read only and execute): the program uses F404H(61.0039KB), the M1 has F000H(60KB)");
}

TEST(DownloadImage, FivePartsWithTheirTableAndThePartF)
{
    QTemporaryDir dir;
    const QString build = dir.filePath("build");
    QDir().mkpath(build);
    // Nothing there: every entry empty, 67 bytes.
    ASSERT_TRUE(ProgramCompiler::assembleDownloadImage(dir.path()));
    QByteArray image = readBytes(build + "/prog.bin");
    ASSERT_EQ(image.size(), 67);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(entryAt(image, i).length + entryAt(image, i).offset + entryAt(image, i).crc, 0u);
    // An archive cannot join a table without room behind it; the archive is still deleted.
    writeBytes(dir.filePath("project.zip"), "PK-zip");
    EXPECT_TRUE(ProgramCompiler::appendImageSection(dir.filePath("project.zip")));
    EXPECT_EQ(readBytes(build + "/prog.bin").size(), 67);
    EXPECT_FALSE(QFile::exists(dir.filePath("project.zip")));
    // A device build without plc.bin is refused.
    QString error;
    EXPECT_FALSE(ProgramCompiler::assembleDownloadImage(dir.path(), true, &error));
    EXPECT_TRUE(error.startsWith("error: cannot write prog.bin: ")) << error.toStdString();

    const QByteArray plc(1000, '\x5a'), rtu1("rtu1"), tcp("tcp-table"), rtu2("rtu2!");
    writeBytes(build + "/plc.bin", plc);
    writeBytes(build + "/modbusRtu1.bin", rtu1);
    writeBytes(build + "/modbusTcp.bin", tcp);
    writeBytes(build + "/lcd.bin", QByteArray());
    writeBytes(build + "/modbusRtu2.bin", rtu2);
    ASSERT_TRUE(ProgramCompiler::assembleDownloadImage(dir.path(), true));
    image = readBytes(build + "/prog.bin");
    // The parts follow each other without padding: 1000 + 4 + 9 + 5 = 1018 bytes behind the 67 of
    // the table.
    EXPECT_EQ(image.size(), 67 + plc.size() + rtu1.size() + tcp.size() + rtu2.size());
    // The count covers every entry of the table, including the one whose lcd.bin is empty.
    EXPECT_EQ(qFromLittleEndian<quint16>(image.constData() + 5), 5);
    const Entry a = entryAt(image, 0), b = entryAt(image, 1), d = entryAt(image, 3), e = entryAt(image, 4);
    EXPECT_EQ(a.tag, 'a');
    EXPECT_EQ(a.crc, crc16Xmodem(plc.constData(), quint32(plc.size())));
    EXPECT_EQ(image.mid(67, plc.size()), plc);
    EXPECT_EQ(b.offset, quint32(plc.size()));
    EXPECT_EQ(d.length, 0u);
    EXPECT_EQ(d.crc, 0u);
    // An empty part takes no room, so it shares its offset with the next one: 1000 + 4 + 9 = 1013
    // for both.
    EXPECT_EQ(d.offset, e.offset);

    // Appended twice: one part 'f' behind 'e', the other offsets unchanged.
    const QByteArray zip("PK\x03\x04 the project archive");
    for (int round = 0; round < 2; ++round) {
        // Written again in each round because appendImageSection deletes the archive it is given.
        writeBytes(dir.filePath("project.zip"), zip);
        ASSERT_TRUE(ProgramCompiler::appendImageSection(dir.filePath("project.zip")));
    }
    const QByteArray withArchive = readBytes(build + "/prog.bin");
    EXPECT_EQ(qFromLittleEndian<quint16>(withArchive.constData() + 5), 6);
    const Entry f = entryAt(withArchive, 5);
    EXPECT_EQ(f.tag, 'f');
    EXPECT_EQ(f.offset, e.offset + e.length);
    // The sixth entry makes the table 12 bytes longer, which moves plc.bin from byte 67 to 79. The
    // stored offsets still hold because they count from the end of the table.
    EXPECT_EQ(withArchive.size(), image.size() + 12 + zip.size());
    EXPECT_EQ(withArchive.mid(79, plc.size()), plc);
    EXPECT_TRUE(withArchive.endsWith(zip));
    EXPECT_EQ(entryAt(withArchive, 1).offset, b.offset);
}

TEST(DownloadImage, AnUnwritableImageIsReported)
{
    QTemporaryDir dir;
    // Opening a folder for writing fails whatever rights the user has, which makes this failure
    // dependable.
    QDir().mkpath(dir.filePath("build/prog.bin")); // a folder where the image belongs
    writeBytes(dir.filePath("build/plc.bin"), "program");
    QString error;
    EXPECT_FALSE(ProgramCompiler::assembleDownloadImage(dir.path(), true, &error));
    EXPECT_TRUE(error.startsWith("error: cannot write prog.bin: ")) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("build/prog.bin")).isDir());
}

// Which controller a build may go to: the simulator runs only a build that made
// its program too; a device runs the device build of its own model; a
// controller that told no model is not judged. A refusal names both.
TEST(DownloadImage, GoesOnlyToAControllerThatRunsIt)
{
    struct Case
    {
        const char *what;
        BuiltImage image;
        QString controller;
        QStringList named; // empty: the image may go
    };
    // The second member tells whether the build was made for the simulator.
    const BuiltImage device{QStringLiteral("NOXA-2DE-16124"), false};
    const BuiltImage simulated{QStringLiteral("NOXA-2DE-16124"), true};
    // Model names are compared without regard to case or outer spaces, unlike the choice of linker
    // script, where case counts.
    const QList<Case> cases = {
        {"device build, simulator", device, QStringLiteral("simulation"), {QStringLiteral("NOXA-2DE-16124"), QStringLiteral("simulator")}},
        {"device build, its device", device, QStringLiteral("NOXA-2DE-16124"), {}},
        {"device build, its device, other case and spaces", device, QStringLiteral(" noxa-2de-16124 "), {}},
        {"device build, another device", device, QStringLiteral("NOXA-1DN-08042"), {QStringLiteral("NOXA-2DE-16124"), QStringLiteral("NOXA-1DN-08042")}},
        {"simulated build, simulator", simulated, QStringLiteral("simulation"), {}},
        {"simulated build, its device", simulated, QStringLiteral("NOXA-2DE-16124"), {}},
        {"simulated build, another device", simulated, QStringLiteral("NOXA-3DE-24164"), {QStringLiteral("NOXA-2DE-16124"), QStringLiteral("NOXA-3DE-24164")}},
        {"no model told yet", device, QString(), {}},
        {"nothing built, simulator", BuiltImage(), QStringLiteral("simulation"), {QStringLiteral("simulator")}},
    };
    for (const Case &c : cases) {
        const QString refusal = downloadRefusal(c.image, c.controller);
        // An empty refusal means the image may go, so comparing the two emptiness values catches
        // both a missing refusal and one that should not be there.
        EXPECT_EQ(refusal.isEmpty(), c.named.isEmpty()) << c.what << ": " << refusal.toStdString();
        for (const QString &name : c.named)
            EXPECT_TRUE(refusal.contains(name)) << c.what << ": " << refusal.toStdString();
    }
}
