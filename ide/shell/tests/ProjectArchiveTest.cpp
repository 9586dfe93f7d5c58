// The project archive of the download image: the project file and the XML files
// beside it packed flat and read back, the cases without an archive, a disk that
// fills while it is written, and the archive joined to the image as its last part.
#include "shell/ProjectArchive.h"

#include "compile/ProgramCompiler.h"
#include "foundation/tests/StepFaults.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtEndian>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each entry of the archive's bytes by name; empty when they are no archive.
QMap<QString, QByteArray> unpack(QByteArray bytes)
{
    QMap<QString, QByteArray> entries;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        entries.insert(zip.getCurrentFileName(), f.readAll());
    }
    return entries;
}

// What a project folder holds for the cases below.
const QMap<QString, QByteArray> projectFiles = {{"demo.vantrelprj", "<project deviceName=\"x\"/>"},
                                                {"plc.xml", "<project/>"},
                                                {"a.xml", "<a/>"},
                                                {"B.XML", "<b/>"},
                                                {"c.txt", "text"},
                                                {"sub/inner.xml", "<inner/>"}};

void writeProject(const QString &folder)
{
    for (auto it = projectFiles.cbegin(); it != projectFiles.cend(); ++it)
        ASSERT_NO_FATAL_FAILURE(writeFile(folder + QLatin1Char('/') + it.key(), it.value()));
}

// A project folder "demo" with an archive of an earlier state in it.
class ProjectArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath("demo");
        ASSERT_NO_FATAL_FAILURE(writeProject(folder));
        ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/demo.zip", "an old archive"));
    }
    ProjectArchive archive() const { return ProjectArchive(folder + "/demo.vantrelprj", dir.filePath("ide")); }

    QTemporaryDir dir;
    QString folder;
};

} // namespace

TEST_F(ProjectArchiveTest, PacksTheProjectFileAndTheXmlFilesBesideItFlat)
{
    QString error;
    const QString archive = this->archive().zipProjectFiles(&error);
    ASSERT_EQ(archive, folder + "/demo.zip");
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const QMap<QString, QByteArray> entries = unpack(readFile(archive));
    EXPECT_EQ(entries.keys(), QStringList({"B.XML", "a.xml", "demo.vantrelprj", "plc.xml"}));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        EXPECT_EQ(it.value(), projectFiles.value(it.key())) << it.key().toStdString();
    // Packed again: the same archive, no part file beside it.
    ASSERT_EQ(this->archive().zipProjectFiles(), archive);
    EXPECT_EQ(unpack(readFile(archive)), entries);
    EXPECT_EQ(QDir(folder).entryList({"*.writing-*"}, QDir::Files), QStringList());
}

TEST(ProjectArchive, NoArchiveWithoutAProjectForATemplateOrWithNothingToPack)
{
    struct Case
    {
        const char *what;
        QString project; // below the temporary folder; empty for no project
        bool files; // the project's files are there
    };
    const QList<Case> cases = {
        {"no project file", QString(), true},
        {"a template of the program", "ide/cfg/Templates/Blinker/demo.vantrelprj", true},
        {"a folder without XML files", "bare/demo.vantrelprj", false},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString project = c.project.isEmpty() ? QString() : dir.filePath(c.project);
        const QString folder = project.isEmpty() ? dir.filePath("demo") : QFileInfo(project).absolutePath();
        if (c.files)
            ASSERT_NO_FATAL_FAILURE(writeProject(folder));
        else
            ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/c.txt", "text"));
        QString error;
        const ProjectArchive archive(project, dir.filePath("ide"));
        EXPECT_EQ(archive.zipProjectFiles(&error), QString()) << c.what;
        EXPECT_TRUE(error.isEmpty()) << c.what;
        EXPECT_FALSE(QFile::exists(folder + "/demo.zip")) << c.what;
        // Nothing to join: the image is left as it is and that is no failure.
        ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/build/prog.bin", "image"));
        EXPECT_TRUE(archive.appendProjectArchive(&error)) << c.what << ": " << error.toStdString();
        EXPECT_EQ(readFile(folder + "/build/prog.bin"), QByteArray("image")) << c.what;
    }
}

TEST_F(ProjectArchiveTest, ADiskThatFillsLeavesNoArchiveAndSaysWhy)
{
    QString error;
    {
        StepFaults faults(StepFaults::FillDisk, 1, ENOSPC, true);
        EXPECT_EQ(archive().zipProjectFiles(&error), QString());
        EXPECT_TRUE(faults.hit()) << faults.seen().toStdString();
    }
    EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
    EXPECT_TRUE(error.contains("demo.zip")) << error.toStdString();
    // The old archive was of another state of the project: it does not stay either.
    EXPECT_FALSE(QFile::exists(folder + "/demo.zip"));
    EXPECT_EQ(QDir(folder).entryList({"*.writing-*"}, QDir::Files), QStringList());

    // Joined to the image, the same failure fails the join with that reason.
    error.clear();
    {
        StepFaults faults(StepFaults::FillDisk, 1, ENOSPC, true);
        EXPECT_FALSE(archive().appendProjectArchive(&error));
    }
    EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
}

TEST_F(ProjectArchiveTest, JoinsTheDownloadImageAsItsLastPartAndGoes)
{
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/build/plc.bin", QByteArray(100, '\x5a')));
    ASSERT_TRUE(ProgramCompiler::assembleDownloadImage(folder, true));
    const QByteArray image = readFile(folder + "/build/prog.bin");
    ASSERT_GE(image.size(), 7);
    ASSERT_EQ(qFromLittleEndian<quint16>(image.constData() + 5), 5);

    QString error;
    ASSERT_TRUE(archive().appendProjectArchive(&error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/demo.zip"));
    const QByteArray joined = readFile(folder + "/build/prog.bin");
    ASSERT_EQ(qFromLittleEndian<quint16>(joined.constData() + 5), 6);
    // The sixth entry: a zero byte, the tag, its CRC, length and offset.
    const char *f = joined.constData() + 7 + 12 * 5;
    EXPECT_EQ(f[1], 'f');
    const quint32 length = qFromLittleEndian<quint32>(f + 4);
    ASSERT_EQ(joined.size(), image.size() + 12 + int(length));
    const QMap<QString, QByteArray> entries = unpack(joined.right(int(length)));
    EXPECT_EQ(entries.keys(), QStringList({"B.XML", "a.xml", "demo.vantrelprj", "plc.xml"}));

    // Without a build folder there is no image to join: the failure is said.
    QDir(folder + "/build").removeRecursively();
    error.clear();
    EXPECT_FALSE(archive().appendProjectArchive(&error));
    EXPECT_TRUE(error.contains("prog.bin")) << error.toStdString();
}
