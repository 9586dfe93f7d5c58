/*
 * Checks that ResourceUnpacker::extractArchive() puts a whole archive into a folder or changes
 * nothing there. The tests write archives with makeZip(), or with makeLyingZip() for a false size,
 * unpack them in a temporary folder and compare the tree from listTree() with what should be left.
 * Refused cases are entries that lead outside the folder, damaged data and archives past their
 * ArchiveBounds. Where a case fails, the error text is checked along with the tree.
 */
#include "foundation/ResourceUnpacker.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <zlib.h>

#include <gtest/gtest.h>

namespace {

using testfiles::readAll;
using testfiles::writeAll;

// Entries are written in the order given, which matters to the tests that place a good entry
// before a bad one. Names are stored unchanged, including those that lead out of the folder.
void makeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto &e : entries) {
        QuaZipFile f(&zip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.first)));
        f.write(e.second);
        f.close();
    }
    zip.close();
}

QStringList listTree(const QString &root)
{
    QStringList out;
    QDir dir(root);
    // Hidden files are included, so leftovers of a failed unpacking show up. Sorting by name, with
    // each folder listed before its content, gives a fixed order such as a.txt, cfg.zip, sub,
    // sub/b.txt.
    for (const QFileInfo &i : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        out << i.fileName();
        if (i.isDir())
            for (const QString &s : listTree(i.filePath()))
                out << i.fileName() + "/" + s;
    }
    return out;
}

} // namespace

TEST(ResourceUnpacker, SafeEntryPaths)
{
    // An empty result means that the entry is refused. "sub/.." is among these because it resolves
    // to the target folder itself, while a backslash counts as a separator and "./" is dropped.
    const std::pair<const char *, const char *> cases[] = {
        {"a.txt", "a.txt"},
        {"sub/b.txt", "sub/b.txt"},
        {"./c.txt", "c.txt"},
        {"sub\\d.txt", "sub/d.txt"},
        {"../evil", ""},
        {"/etc/passwd", ""},
        {"a/../../x", ""},
        {"C:/win", ""},
        {"sub/..", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResourceUnpacker::safeEntryPath(c.first), QString(c.second)) << c.first;
}

TEST(ResourceUnpacker, ExtractsIntoFolder)
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath("cfg");
    writeAll(folder + "/a.txt", "old");
    // The archive lies in the folder it is unpacked into, so it shows up in the listing below;
    // extractArchive() does not delete it.
    makeZip(folder + "/cfg.zip", {{"a.txt", "new"}, {"sub/", ""}, {"sub/b.txt", "bee"}});
    QString error;
    QStringList files;
    ASSERT_TRUE(ResourceUnpacker::extractArchive(folder + "/cfg.zip", folder, &error, &files)) << error.toStdString();
    EXPECT_EQ(readAll(folder + "/a.txt"), "new");
    EXPECT_EQ(readAll(folder + "/sub/b.txt"), "bee");
    // Two files from three entries: the folder entry "sub/" is not reported.
    EXPECT_EQ(files.size(), 2);
    EXPECT_EQ(listTree(folder), QStringList({"a.txt", "cfg.zip", "sub", "sub/b.txt"}));
}

TEST(ResourceUnpacker, RefusesEntriesOutsideTheFolder)
{
    for (const char *bad : {"../evil.txt", "/tmp/abs.txt", "sub/../../evil.txt"}) {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("devices");
        writeAll(folder + "/keep.txt", "keep");
        // The harmless entry comes first, so a version that wrote entries as it met them would
        // leave good.txt behind.
        makeZip(folder + "/devices.zip", {{"good.txt", "g"}, {bad, "evil"}});
        QString error;
        EXPECT_FALSE(ResourceUnpacker::extractArchive(folder + "/devices.zip", folder, &error)) << bad;
        EXPECT_TRUE(error.contains("outside")) << error.toStdString();
        EXPECT_EQ(listTree(tmp.path()), QStringList({"devices", "devices/devices.zip", "devices/keep.txt"}));
    }
}

TEST(ResourceUnpacker, CorruptArchiveChangesNothing)
{
    QTemporaryDir tmp;
    const QString folder = tmp.filePath("simulation");
    writeAll(folder + "/a.txt", "old");
    const QString zipPath = folder + "/simulation.zip";
    QByteArray big;
    // The digits vary enough for the packed entry to stay longer than the stretch that is
    // overwritten below.
    for (int i = 0; i < 5000; ++i)
        big += QByteArray::number(i * 7919);
    makeZip(zipPath, {{"a.txt", "new"}, {"big.txt", big}});
    QByteArray bytes = readAll(zipPath);
    // The first match of the name is in the entry's own header, ahead of its data; the archive's
    // directory repeats the name at the end.
    const int at = bytes.indexOf("big.txt") + 200; // inside the compressed data of the second entry
    for (int i = 0; i < 16; ++i)
        bytes[at + i] = char(bytes[at + i] ^ 0x5A);
    writeAll(zipPath, bytes);
    QString error;
    EXPECT_FALSE(ResourceUnpacker::extractArchive(zipPath, folder, &error));
    EXPECT_FALSE(error.isEmpty());
    // a.txt precedes the damaged entry and is intact in the archive, yet the old content stays: no
    // file is replaced unless the whole archive can be read.
    EXPECT_EQ(readAll(folder + "/a.txt"), "old");
    EXPECT_EQ(listTree(folder), QStringList({"a.txt", "simulation.zip"}));

    writeAll(zipPath, "not a zip at all");
    EXPECT_FALSE(ResourceUnpacker::extractArchive(zipPath, folder, &error));
    EXPECT_EQ(listTree(folder), QStringList({"a.txt", "simulation.zip"}));
}

namespace {

// An entry stored as raw deflate data whose header claims another size: no more than
// the claim may come out, and what does fails the entry's check.
void makeLyingZip(const QString &path, const QString &name, const QByteArray &content, ulong claimed)
{
    // Room enough for a single deflate() call to finish the whole content, as the Z_STREAM_END
    // check requires.
    QByteArray raw(int(compressBound(uLong(content.size()))) + 64, '\0');
    z_stream z {};
    // The negative window size asks for raw deflate data without a zlib header, the form a zip
    // entry stores.
    ASSERT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(content.constData()));
    z.avail_in = uInt(content.size());
    z.next_out = reinterpret_cast<Bytef *>(raw.data());
    z.avail_out = uInt(raw.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    raw.resize(int(z.total_out));
    deflateEnd(&z);
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    QuaZipNewInfo info(name);
    info.uncompressedSize = claimed;
    QuaZipFile f(&zip);
    // The checksum covers the full content. Output cut at the claimed size therefore cannot match
    // it.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())));
    // The last argument opens the entry in raw mode: the packed bytes are stored as they are, and
    // the size and checksum come from the caller.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly, info, nullptr, crc, Z_DEFLATED, Z_BEST_COMPRESSION, true));
    f.write(raw);
    f.close();
    zip.close();
}

} // namespace

// An archive from outside that would unpack past its bounds (all its entries, their
// number, or many times its own size) is refused whole: the folder made for it goes
// again and nothing is left, also when an entry lies about its size.
TEST(ResourceUnpacker, AnArchivePastItsBoundsIsRefusedWholeAndLeavesNothing)
{
    const QByteArray zeros(4 << 20, '\0'); // packs to a few KiB
    struct Case
    {
        const char *name;
        // In order: total bytes, number of entries, unpacked size as a multiple of the archive's
        // size, and the floor for that multiple. A zero switches a bound off.
        ArchiveBounds bounds;
        QList<QPair<QString, QByteArray>> entries;
        ulong lie; // the size a single raw entry claims; 0: written honestly
        const char *reason;
    };
    const QList<QPair<QString, QByteArray>> bomb{{"Bomb.vantrelprj", "<project/>"}, {"plc.xml", zeros}};
    // For "ratio", 64 times a few KiB stays far below the 4 MiB of plc.xml. For "lying header",
    // the claimed 100 bytes pass the bound, so the damage has to be found while unpacking.
    const Case cases[] = {
        {"ratio", {0, 0, 64, 0}, bomb, 0, "would unpack to more than"},
        {"total", {1 << 20, 0, 0, 0}, bomb, 0, "would unpack to more than 1048576 bytes"},
        {"entries", {0, 2, 0, 0}, {{"a", "1"}, {"b", "2"}, {"c", "3"}}, 0, "holds more than 2 entries"},
        {"lying header", {0, 0, 64, 0}, {{"plc.xml", zeros}}, 100, "is damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const QString archive = tmp.filePath("temp.zip");
        if (c.lie)
            makeLyingZip(archive, c.entries.first().first, c.entries.first().second, c.lie);
        else
            makeZip(archive, c.entries);
        const QString folder = tmp.filePath("Bomb");
        QString error;
        QStringList files;
        EXPECT_FALSE(ResourceUnpacker::extractArchive(archive, folder, &error, &files, c.bounds));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_TRUE(files.isEmpty());
        // The folder Bomb did not exist before the call, so it must be gone again with everything
        // in it.
        EXPECT_EQ(listTree(tmp.path()), QStringList{"temp.zip"});
    }
    // Within its bounds the same archive unpacks.
    QTemporaryDir tmp;
    makeZip(tmp.filePath("temp.zip"), bomb);
    QString error;
    // 8 MiB and 4 entries hold the two files of just over 4 MiB. The ratio is off, or the zeros
    // would be refused again.
    const ArchiveBounds roomy{8 << 20, 4, 0, 0};
    EXPECT_TRUE(ResourceUnpacker::extractArchive(tmp.filePath("temp.zip"), tmp.filePath("Bomb"), &error, nullptr, roomy))
        << error.toStdString();
    EXPECT_EQ(readAll(tmp.filePath("Bomb/plc.xml")), zeros);
    // A small archive may always unpack to the floor.
    EXPECT_EQ((ArchiveBounds{0, 0, 64, 1 << 20}).unpackedLimit(100), qint64(1 << 20));
    // 64 times 1 MiB is 64 MiB, above the 1 MiB floor and below the 1 GiB total, so the ratio
    // decides. In the line before, 64 times 100 is 6400 bytes, and the floor of 1 MiB applies
    // instead.
    EXPECT_EQ((ArchiveBounds{1 << 30, 0, 64, 1 << 20}).unpackedLimit(1 << 20), qint64(64) << 20);
}
