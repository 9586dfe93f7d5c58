#include "ResourceUnpacker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <gtest/gtest.h>

namespace {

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

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList listTree(const QString &root)
{
    QStringList out;
    QDir dir(root);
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
    makeZip(folder + "/cfg.zip", {{"a.txt", "new"}, {"sub/", ""}, {"sub/b.txt", "bee"}});
    QString error;
    QStringList files;
    ASSERT_TRUE(ResourceUnpacker::extractArchive(folder + "/cfg.zip", folder, &error, &files)) << error.toStdString();
    EXPECT_EQ(readAll(folder + "/a.txt"), "new");
    EXPECT_EQ(readAll(folder + "/sub/b.txt"), "bee");
    EXPECT_EQ(files.size(), 2);
    EXPECT_EQ(listTree(folder), QStringList({"a.txt", "cfg.zip", "sub", "sub/b.txt"}));
}

TEST(ResourceUnpacker, RefusesEntriesOutsideTheFolder)
{
    for (const char *bad : {"../evil.txt", "/tmp/abs.txt", "sub/../../evil.txt"}) {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("devices");
        writeAll(folder + "/keep.txt", "keep");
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
    for (int i = 0; i < 5000; ++i)
        big += QByteArray::number(i * 7919);
    makeZip(zipPath, {{"a.txt", "new"}, {"big.txt", big}});
    QByteArray bytes = readAll(zipPath);
    const int at = bytes.indexOf("big.txt") + 200; // inside the compressed data of the second entry
    for (int i = 0; i < 16; ++i)
        bytes[at + i] = char(bytes[at + i] ^ 0x5A);
    writeAll(zipPath, bytes);
    QString error;
    EXPECT_FALSE(ResourceUnpacker::extractArchive(zipPath, folder, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(folder + "/a.txt"), "old");
    EXPECT_EQ(listTree(folder), QStringList({"a.txt", "simulation.zip"}));

    writeAll(zipPath, "not a zip at all");
    EXPECT_FALSE(ResourceUnpacker::extractArchive(zipPath, folder, &error));
    EXPECT_EQ(listTree(folder), QStringList({"a.txt", "simulation.zip"}));
}
