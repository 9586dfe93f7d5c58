// Project files nested far deeper than anyone writes: each is refused with the
// reader's located message, and nothing on disk or in the IDE is lost.
#include "ShellFixture.h"

#include "WatchWindowManager.h"

#include <QFileInfo>

namespace {

QByteArray deepDocument(const QByteArray &root)
{
    const int depth = 30000;
    return "<" + root + ">\n" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + "</"
        + root.left(root.indexOf(' ') < 0 ? root.size() : root.indexOf(' ')) + ">\n";
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The project file and "plc.xml": the project does not open, the warning says
// which file and where, and both files stay as they were.
TEST_F(ShellTest, ADeepProjectFileOrProgramPartIsRefusedAndKept)
{
    struct Case
    {
        const char *file;
        const char *message;
    };
    const Case cases[] = {{"Deep.vantrelprj", "\"Deep.vantrelprj\" is not a readable project file. Line 2"},
                          {"plc.xml", "\"plc.xml\" is not a readable program file. Line 2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = newProject(QStringLiteral("Deep"), QStringLiteral("NOXA-1DN-08042"));
        ASSERT_TRUE(control->isProjectOpen());
        ShellEnv::answers = {QMessageBox::No};
        control->menuColseProject();
        const QString folder = QFileInfo(path).absolutePath();
        const QByteArray deep = deepDocument(QByteArray(c.file) == "plc.xml" ? "project" : "project deviceName=\"x\"");
        writeFile(folder + QLatin1Char('/') + QLatin1String(c.file), deep);
        const QByteArray project = readAll(path);
        const QByteArray plc = readAll(folder + QStringLiteral("/plc.xml"));
        ShellEnv::warnings.clear();
        control->openProjectFile(path);
        EXPECT_FALSE(control->isProjectOpen());
        ASSERT_EQ(ShellEnv::warnings.size(), 1);
        EXPECT_TRUE(ShellEnv::warnings.first().contains(QLatin1String(c.message))) << ShellEnv::warnings.first().toStdString();
        EXPECT_TRUE(ShellEnv::warnings.first().contains(QLatin1String("too many nested elements (limit is 256)")));
        EXPECT_EQ(readAll(path), project);
        EXPECT_EQ(readAll(folder + QStringLiteral("/plc.xml")), plc);
        QDir(folder).removeRecursively();
    }
}

// "watch.xml": the project opens with an empty watch list; the first save keeps
// the unread file beside the new one and says why it could not be read.
TEST_F(ShellTest, ADeepWatchListIsKeptAtTheFirstSave)
{
    const QString path = newProject(QStringLiteral("Watch"), QStringLiteral("NOXA-1DN-08042"));
    ShellEnv::answers = {QMessageBox::No};
    control->menuColseProject();
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray deep = deepDocument("Watch");
    writeFile(folder + QStringLiteral("/watch.xml"), deep);
    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
    WatchWindowManager *watch = control->getAppManager()->getWatchManager();
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->topLevelCount(), 0);
    ShellEnv::warnings.clear();
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_EQ(readAll(folder + QStringLiteral("/watch.xml.unread")), deep);
    EXPECT_EQ(readXml(folder + QStringLiteral("/watch.xml")).documentElement().tagName(), QStringLiteral("Watch"));
    ASSERT_EQ(ShellEnv::warnings.size(), 1);
    EXPECT_TRUE(ShellEnv::warnings.first().contains(QLatin1String("watch.xml.unread")));
    EXPECT_TRUE(ShellEnv::warnings.first().contains(QLatin1String("Line 2, column")));
    // Later saves write the list and keep nothing more.
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/watch.xml.unread.1")));
    EXPECT_EQ(ShellEnv::warnings.size(), 1);
}
