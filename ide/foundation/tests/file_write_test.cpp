#include "foundation/FileWrite.h"
#include "foundation/FileWriteBatch.h"
#include "StepFaults.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

using testfiles::readAll;
using testfiles::writeAll;

using Files = QMap<QString, QByteArray>;

// Every file below the folder, hidden ones too, by relative path.
Files filesIn(const QString &folder)
{
    Files files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readAll(path));
    }
    return files;
}

void lay(const QString &folder, const Files &files)
{
    QDir(folder).removeRecursively();
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeAll(folder + QLatin1Char('/') + it.key(), it.value());
}

QString describe(const Files &files)
{
    QStringList out;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        out << it.key() + QStringLiteral("=") + QString::fromLatin1(it.value().left(16));
    return out.join(QStringLiteral(", "));
}

// The set a batch replaces: a file in a subfolder, one removed with the others.
const Files oldSet{{"a.txt", "old a"}, {"sub/b.bin", "old b"}, {"c.xml", "old c"}, {"gone.txt", "old gone"}};
const Files newSet{{"a.txt", "new a, longer"}, {"sub/b.bin", QByteArray(300000, 'b')}, {"c.xml", "new c"}};

bool commitNewSet(const QString &folder, QString *error = nullptr);

// The folder with the old set, and the number of steps the batch takes on it.
int stepsOfTheBatch(const QString &folder)
{
    lay(folder, oldSet);
    StepFaults count;
    EXPECT_TRUE(commitNewSet(folder));
    EXPECT_EQ(filesIn(folder), newSet);
    return count.count();
}

bool commitNewSet(const QString &folder, QString *error)
{
    FileWriteBatch batch(folder);
    batch.add(folder + QStringLiteral("/a.txt"), newSet.value("a.txt"));
    batch.add(folder + QStringLiteral("/sub/b.bin"), newSet.value("sub/b.bin"));
    batch.remove(folder + QStringLiteral("/gone.txt"));
    batch.add(folder + QStringLiteral("/c.xml"), newSet.value("c.xml"));
    const bool ok = batch.commit();
    if (error)
        *error = batch.errorString();
    return ok;
}

} // namespace

// Each step of one file's write failing as a disk fails: the old file stays whole
// (the folder sync comes after the rename: the new one is then in place), the error
// names the file and says why in the system's words, and no part is left beside it.
TEST(FileWrite, AFailedStepLeavesTheOldFileAndSaysWhy)
{
    struct Case
    {
        StepFaults::Action action;
        FileWriteFaults::Step step;
        int error;
        const char *expected; // %1 the file, %2 its folder
        bool replaced;
    };
    const Case cases[] = {
        {StepFaults::Fail, FileWriteFaults::Create, ENOSPC, "Cannot write %1: No space left on device", false},
        {StepFaults::Fail, FileWriteFaults::Write, ENOSPC, "Cannot write %1: No space left on device", false},
        {StepFaults::FillDisk, FileWriteFaults::Write, ENOSPC, "Cannot write %1: No space left on device", false},
        {StepFaults::Fail, FileWriteFaults::Write, EIO, "Cannot write %1: Input/output error", false},
        {StepFaults::Fail, FileWriteFaults::Sync, EIO, "Cannot write %1: Input/output error", false},
        {StepFaults::Fail, FileWriteFaults::Rename, EIO, "Cannot replace %1: Input/output error", false},
        {StepFaults::Fail, FileWriteFaults::SyncFolder, EIO, "Cannot write %2: Input/output error", true},
    };
    const QByteArray large(1 << 20, 'x'); // four pieces: the fault meets it inside
    for (const Case &c : cases) {
        for (int piece = 1; piece <= (c.step == FileWriteFaults::Write ? 4 : 1); ++piece) {
            SCOPED_TRACE(testing::Message() << "step " << c.step << " action " << c.action << " piece " << piece);
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("plc.xml"));
            writeAll(path, "old");
            // The step of the kind the case fails, counted among all steps.
            struct Finder : FileWriteFaults
            {
                Step wanted;
                int piece;
                int n = 0, found = 0, seen = 0;
                int before(Step step, const QString &, qint64 *) override
                {
                    ++n;
                    if (step == wanted && ++seen == piece)
                        found = n;
                    return 0;
                }
            } finder;
            finder.wanted = c.step;
            finder.piece = piece;
            FileWriteFaults::install(&finder);
            ASSERT_TRUE(writeFileWhole(path, large));
            FileWriteFaults::install(nullptr);
            const int at = finder.found;
            writeAll(path, "old");
            ASSERT_GT(at, 0);
            StepFaults faults(c.action, at, c.error);
            QString error;
            EXPECT_FALSE(writeFileWhole(path, large, &error));
            EXPECT_TRUE(faults.hit());
            const QString expected = QString::fromLatin1(c.expected)
                                         .replace(QLatin1String("%1"), path)
                                         .replace(QLatin1String("%2"), dir.path());
            EXPECT_EQ(error, expected);
            EXPECT_EQ(readAll(path), c.replaced ? large : QByteArray("old"));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plc.xml"});
        }
    }
}

TEST(FileWrite, KeepsThePermissionsAndWritesThroughALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    writeAll(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(writeFileWhole(path, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(writeFileWhole(link, "through"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(path), "through");

    // A folder in the file's place is not replaced.
    QString error;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("plc.xml")));
    EXPECT_FALSE(writeFileWhole(dir.filePath(QStringLiteral("plc.xml")), "x", &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot replace ") + dir.filePath(QStringLiteral("plc.xml"))))
        << error.toStdString();
}

// SQLite's way: the nth step of a whole batch fails, for every n until none is
// left to fail. Whatever failed, after recover() the folder holds the old set or
// the new one, nothing of both and no strays.
TEST(FileWriteBatch, EveryFailedStepLeavesTheOldSetOrTheNew)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("p"));
    const int steps = stepsOfTheBatch(folder);
    int asOld = 0, asNew = 0;
    for (int n = 1; n <= steps; ++n) {
        for (const int code : {EIO, ENOSPC}) {
            SCOPED_TRACE(testing::Message() << "step " << n << " errno " << code);
            lay(folder, oldSet);
            QString error;
            bool committed = false;
            QString seen;
            {
                StepFaults faults(StepFaults::Fail, n, code);
                committed = commitNewSet(folder, &error);
                EXPECT_TRUE(faults.hit());
                seen = faults.seen();
            }
            // Only the journal's own removal may fail unseen: everything is in place by then.
            if (!committed)
                EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(code)))) << error.toStdString();
            QString reason;
            ASSERT_TRUE(FileWriteBatch::recover(folder, &reason)) << reason.toStdString();
            const Files now = filesIn(folder);
            EXPECT_TRUE(now == oldSet || now == newSet) << describe(now).toStdString() << "\n" << seen.toStdString();
            if (committed)
                EXPECT_EQ(now, newSet);
            (now == oldSet ? asOld : asNew) += 1;
        }
    }
    // Failures before the journal keep the old set; after it the new one is finished.
    EXPECT_GT(asOld, 0);
    EXPECT_GT(asNew, 0);
}

// Run by the test below in a process of its own, which it kills before a step.
TEST(FileWriteBatchChild, DISABLED_CommitsTheNewSet)
{
    const QString folder = qEnvironmentVariable("NOXA_FILE_WRITE_FOLDER");
    ASSERT_FALSE(folder.isEmpty()) << "run by FileWriteBatch.AProcessKilledAtAnyStepLeavesTheOldSetOrTheNew";
    StepFaults faults(StepFaults::Kill, qEnvironmentVariableIntValue("NOXA_FILE_WRITE_KILL_AT"));
    EXPECT_TRUE(commitNewSet(folder));
}

TEST(FileWriteBatch, AProcessKilledAtAnyStepLeavesTheOldSetOrTheNew)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("p"));
    const int steps = stepsOfTheBatch(folder);
    for (int n = 1; n <= steps + 1; ++n) {
        SCOPED_TRACE(testing::Message() << "killed before step " << n);
        lay(folder, oldSet);
        const ChildRun child = runChildTests(QStringLiteral("FileWriteBatchChild.*"), dir.filePath(QStringLiteral("tmp")),
            {{QStringLiteral("NOXA_FILE_WRITE_FOLDER"), folder}, {QStringLiteral("NOXA_FILE_WRITE_KILL_AT"), QString::number(n)}});
        ASSERT_TRUE(child.finished) << child.output.toStdString();
        // Past the last step the child ends on its own, with everything written.
        if (n <= steps)
            EXPECT_TRUE(child.killed) << child.output.toStdString();
        else
            EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
        QString reason;
        ASSERT_TRUE(FileWriteBatch::recover(folder, &reason)) << reason.toStdString();
        const Files now = filesIn(folder);
        EXPECT_TRUE(now == oldSet || now == newSet) << describe(now).toStdString();
        if (n > steps)
            EXPECT_EQ(now, newSet);
    }
}

// What recover() meets: a journal whose renames were cut off is finished; one whose
// parts are gone (a batch that ended) removes nothing; one that is not whole, or names
// paths outside the folder or parts of other files, is not acted on. Strays go.
TEST(FileWriteBatch, RecoverFinishesItsOwnJournalsOnly)
{
    struct Case
    {
        const char *name;
        QByteArray journal;
        Files expected;
    };
    const QByteArray part = "a.txt.writing-abc123";
    const Files before{{"a.txt", "old a"}, {"gone.txt", "old gone"}, {"a.txt.writing-abc123", "new a"},
                       {"sub/b.bin.writing-zz9999", "stray"}};
    const Files cutOff{{"a.txt", "new a"}};
    const Files untouched{{"a.txt", "old a"}, {"gone.txt", "old gone"}};
    const Case cases[] = {
        {"cut off", "vantrel-save 1\nremove\tgone.txt\nreplace\t" + part + "\ta.txt\nend\n", cutOff},
        {"stale", "vantrel-save 1\nremove\tgone.txt\nreplace\ta.txt.writing-000000\ta.txt\nend\n", untouched},
        {"not whole", "vantrel-save 1\nremove\tgone.txt\nreplace\t" + part + "\ta.txt\n", untouched},
        {"other version", "vantrel-save 2\nreplace\t" + part + "\ta.txt\nend\n", untouched},
        {"outside", "vantrel-save 1\nremove\t../gone.txt\nreplace\t" + part + "\ta.txt\nend\n", untouched},
        {"absolute", "vantrel-save 1\nreplace\t" + part + "\t/tmp/a.txt\nend\n", untouched},
        {"part of another file", "vantrel-save 1\nreplace\t" + part + "\tgone.txt\nend\n", untouched},
        {"not a part", "vantrel-save 1\nreplace\ta.txt.old\ta.txt\nend\n", untouched},
        {"garbage", QByteArray("\x00\xff\nend\n", 6), untouched},
        {"empty", "", untouched},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        lay(dir.path(), before);
        writeAll(FileWriteBatch::journalPath(dir.path()), c.journal);
        QString error;
        EXPECT_TRUE(FileWriteBatch::recover(dir.path(), &error)) << error.toStdString();
        EXPECT_EQ(filesIn(dir.path()), c.expected) << describe(filesIn(dir.path())).toStdString();
    }
    // A folder of the project that links elsewhere does not take the journal there.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("p"));
    lay(folder, before);
    writeAll(dir.filePath(QStringLiteral("elsewhere/victim.txt")), "victim");
    writeAll(dir.filePath(QStringLiteral("elsewhere/x.txt.writing-abc123")), "not ours");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), folder + QStringLiteral("/link")));
    writeAll(FileWriteBatch::journalPath(folder),
        "vantrel-save 1\nremove\tlink/victim.txt\nreplace\t" + part + "\ta.txt\nend\n");
    QString error;
    EXPECT_TRUE(FileWriteBatch::recover(folder, &error)) << error.toStdString();
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("elsewhere/victim.txt"))), "victim");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere/x.txt.writing-abc123"))));
    EXPECT_EQ(readAll(folder + QStringLiteral("/a.txt")), "old a");
}

TEST(FileWriteBatch, AFolderInAFilesPlaceFailsItBeforeAnythingIsReplaced)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("p"));
    lay(folder, oldSet);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/c.xml")));
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("c.xml/in")));
    QString error;
    EXPECT_FALSE(commitNewSet(folder, &error));
    EXPECT_EQ(error, QStringLiteral("Cannot replace %1/c.xml: Is a directory").arg(folder));
    Files expected = oldSet;
    expected.remove("c.xml");
    EXPECT_EQ(filesIn(folder), expected);
}

// A comparing batch writes, replaces and removes nothing; it tells whether a save of
// those files would change any of them.
TEST(FileWriteBatch, ComparingFindsWhatASaveWouldChangeAndWritesNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("p"));
    lay(folder, oldSet);
    const struct
    {
        const char *what;
        std::function<void(FileWriteBatch &)> stage;
        bool differs;
    } cases[] = {
        {"the same bytes", [&](FileWriteBatch &b) {
             for (auto it = oldSet.cbegin(); it != oldSet.cend(); ++it)
                 b.add(folder + QLatin1Char('/') + it.key(), it.value());
         }, false},
        {"other bytes", [&](FileWriteBatch &b) { b.add(folder + QStringLiteral("/a.txt"), "other"); }, true},
        {"a new file", [&](FileWriteBatch &b) { b.add(folder + QStringLiteral("/d.txt"), "d"); }, true},
        {"a removal", [&](FileWriteBatch &b) { b.remove(folder + QStringLiteral("/a.txt")); }, true},
        {"a removal of nothing", [&](FileWriteBatch &b) { b.remove(folder + QStringLiteral("/none.txt")); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FileWriteBatch batch(folder, FileWriteBatch::Compare);
        c.stage(batch);
        EXPECT_TRUE(batch.commit()) << batch.errorString().toStdString();
        EXPECT_EQ(batch.differs(), c.differs);
        EXPECT_EQ(filesIn(folder), oldSet) << describe(filesIn(folder)).toStdString();
    }
}
