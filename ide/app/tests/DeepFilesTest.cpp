// Project files nested far deeper than anyone writes: each is refused with the
// reader's located message, and nothing on disk or in the IDE is lost.
#include "ShellFixture.h"

#include "online/WatchWindowManager.h"

#include <QFileInfo>

namespace {

QByteArray deepDocument(const QByteArray &root)
{
    const int depth = 30000;
    // The root may carry attributes but an end tag may not, so the closing name stops at the first
    // space: a root of project deviceName="x" closes as project, while Watch, which has no space,
    // is used whole.
    return "<" + root + ">\n" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + "</"
        + root.left(root.indexOf(' ') < 0 ? root.size() : root.indexOf(' ')) + ">\n";
}

// A failed open returns from this helper only: the failure is recorded and the calling test runs
// on. WriteOnly empties an existing file first, and the QFile closes as it goes out of scope, so
// the caller can read the bytes back at once.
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
        // The project is closed before its file is overwritten, so that the open below has to read
        // the damaged bytes from disk.
        ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
        const QString folder = QFileInfo(path).absolutePath();
        const QByteArray deep = deepDocument(QByteArray(c.file) == "plc.xml" ? "project" : "project deviceName=\"x\"");
        writeFile(folder + QLatin1Char('/') + QLatin1String(c.file), deep);
        // Both snapshots are taken after the damage is written, so one of them is the deep
        // document itself. Comparing them after the refused open shows that neither the bad file
        // nor its good neighbour was rewritten.
        const QByteArray project = readAll(path);
        const QByteArray plc = readAll(folder + QStringLiteral("/plc.xml"));
        // Drops whatever creating and closing the project reported, so the count of one below
        // belongs to this open alone.
        ShellEnv::warnings.clear();
        control->openProjectFile(path);
        EXPECT_FALSE(control->isProjectOpen());
        ASSERT_EQ(ShellEnv::warnings.size(), 1);
        EXPECT_TRUE(ShellEnv::warnings.first().contains(QLatin1String(c.message))) << ShellEnv::warnings.first().toStdString();
        EXPECT_TRUE(ShellEnv::warnings.first().contains(QLatin1String("too many nested elements (limit is 256)")));
        EXPECT_EQ(readAll(path), project);
        EXPECT_EQ(readAll(folder + QStringLiteral("/plc.xml")), plc);
        // The next round creates a project named "Deep" again, so this one's folder is cleared
        // away first.
        QDir(folder).removeRecursively();
    }
}

// "watch.xml": the project opens with an empty watch list; the unread file is kept
// beside when the project opens, before any save, and the user told why.
TEST_F(ShellTest, ADeepWatchListIsKeptWhenOpened)
{
    const QString path = newProject(QStringLiteral("Watch"), QStringLiteral("NOXA-1DN-08042"));
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray deep = deepDocument("Watch");
    writeFile(folder + QStringLiteral("/watch.xml"), deep);
    ShellEnv::warnings.clear();
    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
    WatchWindowManager *watch = control->getAppManager()->getWatchManager();
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->topLevelCount(), 0);
    EXPECT_EQ(readAll(folder + QStringLiteral("/watch.xml.unread")), deep);
    // The unread file is copied, not moved: the original stays in place until the save below
    // replaces it.
    EXPECT_EQ(readAll(folder + QStringLiteral("/watch.xml")), deep);
    ASSERT_EQ(ShellEnv::warnings.size(), 1);
    EXPECT_TRUE(ShellEnv::warnings.first().contains(QLatin1String("watch.xml.unread")));
    EXPECT_TRUE(ShellEnv::warnings.first().contains(QLatin1String("Line 2, column")));
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_EQ(readXml(folder + QStringLiteral("/watch.xml")).documentElement().tagName(), QStringLiteral("Watch"));
    // Saves write the list and keep nothing more.
    ASSERT_TRUE(control->saveOpenProject());
    // A copy under this numbered name would show that a save had set the list aside again. Two
    // saves are made because the second one meets a file the IDE has just written itself.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/watch.xml.unread.1")));
    EXPECT_EQ(ShellEnv::warnings.size(), 1);
    control->closeProject();
}

// Files that are well-formed but no project, or hold names no one writes: the
// project does not open, the one warning says why in a few words, and the files
// stay as they were.
TEST_F(ShellTest, AProjectFileThatIsNoProjectIsRefusedAndKept)
{
    // 1 << 20 is 1048576, the length the warning is expected to quote against its limit of 1024.
    const QByteArray hugeName(1 << 20, 'P');
    struct Case
    {
        // Besides labelling the trace, this text picks the damage done to "plc.xml": a label
        // starting with "200 000" gets the attributes, another one gets the huge name. Rewording
        // it can change what is tested.
        const char *what;
        const char *file; // the file written, beside the project file
        // Written as it stands for the project file, where an empty array really means an empty
        // file. For "plc.xml" the loop ignores it and edits the bytes the new project wrote.
        QByteArray content;
        const char *message;
    };
    const Case cases[] = {
        {"empty project file", "Odd.vantrelprj", QByteArray(),
         "\"Odd.vantrelprj\" is not a readable project file. The file is empty."},
        {"project file of another root", "Odd.vantrelprj", "<Watch>\n <varItem name=\"a\"/>\n</Watch>\n",
         "\"Odd.vantrelprj\" is not a readable project file. Its root element is \"Watch\", not \"project\"."},
        {"huge model name", "Odd.vantrelprj",
         "<project deviceName=\"x\">\n <configuration deviceTypeName=\"" + hugeName + "\"/>\n</project>\n",
         "\"Odd.vantrelprj\" is not a readable project file. Line 2, column"},
        {"huge POU name", "plc.xml", QByteArray(), "\"plc.xml\" is not a readable program file. Line"},
        {"200 000 attributes on a POU", "plc.xml", QByteArray(),
         "\"plc.xml\" is not a readable program file. Line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = newProject(QStringLiteral("Odd"), QStringLiteral("NOXA-1DN-08042"));
        ASSERT_TRUE(control->isProjectOpen());
        ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
        const QString folder = QFileInfo(path).absolutePath();
        const QString target = folder + QLatin1Char('/') + QLatin1String(c.file);
        QByteArray content = c.content;
        if (QByteArray(c.file) == "plc.xml") {
            content = readAll(target);
            // The trailing space keeps a "pous" element from matching, and it makes at + 4 the
            // position right after the tag name.
            const int at = content.indexOf("<pou ");
            ASSERT_GE(at, 0);
            if (QByteArray(c.what).startsWith("200 000")) {
                QByteArray attributes;
                // XML forbids repeating an attribute within a tag, so each gets its own number.
                // The last is a199999, by which the check further down recognises this case.
                for (int i = 0; i < 200000; ++i)
                    attributes += " a" + QByteArray::number(i) + "=\"1\"";
                content.insert(at + 4, attributes);
            } else {
                // The 6 skips name=" itself, so the replacement covers just the value, up to its
                // closing quote.
                const int name = content.indexOf("name=\"", at) + 6;
                content.replace(name, content.indexOf('"', name) - name, hugeName);
            }
        }
        writeFile(target, content);
        const QByteArray project = readAll(path);
        ShellEnv::warnings.clear();
        control->openProjectFile(path);
        EXPECT_FALSE(control->isProjectOpen());
        ASSERT_EQ(ShellEnv::warnings.size(), 1);
        const QString warning = ShellEnv::warnings.first();
        EXPECT_TRUE(warning.contains(QLatin1String(c.message))) << warning.left(300).toStdString();
        // Quoted, a name is cut to a few words.
        EXPECT_LT(warning.size(), 300) << warning.left(300).toStdString();
        EXPECT_EQ(readAll(target), content);
        // Tells the cases apart by the bytes written, so the huge name is covered in either file.
        // The empty file and the one with the other root match neither branch.
        if (content.contains(hugeName))
            EXPECT_TRUE(warning.contains(QLatin1String("has 1048576 characters (limit is 1024)"))) << warning.toStdString();
        else if (content.contains(" a199999=\"1\""))
            EXPECT_TRUE(warning.contains(QLatin1String("the element 'pou' has more than 1024 attributes.")))
                << warning.toStdString();
        EXPECT_EQ(readAll(path), project);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".unread")));
        QDir(folder).removeRecursively();
    }
}

// A well-formed "watch.xml" of another root: its items are read, and the file is
// kept beside when the project opens, and the user told so, once.
TEST_F(ShellTest, AWatchListOfAnotherRootIsKeptWhenOpened)
{
    const QString path = newProject(QStringLiteral("Other"), QStringLiteral("NOXA-1DN-08042"));
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray other = "<WatchList>\n <varItem name=\"n\">\n  <varIndex>3</varIndex>\n  <varName>main.n</varName>\n"
                             "  <varCanWrite>true</varCanWrite>\n </varItem>\n <notes>mine</notes>\n</WatchList>\n";
    writeFile(folder + QStringLiteral("/watch.xml"), other);
    ShellEnv::warnings.clear();
    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
    // The root has two children, yet one item is expected: "notes" does not count as a watch
    // entry.
    EXPECT_EQ(control->getAppManager()->getWatchManager()->topLevelCount(), 1);
    EXPECT_EQ(readAll(folder + QStringLiteral("/watch.xml.unread")), other);
    ASSERT_EQ(ShellEnv::warnings.size(), 1);
    EXPECT_TRUE(ShellEnv::warnings.first().contains(QLatin1String("its root is \"WatchList\", not \"Watch\"")))
        << ShellEnv::warnings.first().toStdString();
    EXPECT_TRUE(ShellEnv::warnings.first().contains(QLatin1String("watch.xml.unread")));
    ASSERT_TRUE(control->saveOpenProject());
    const QDomDocument saved = readXml(folder + QStringLiteral("/watch.xml"));
    EXPECT_EQ(saved.documentElement().tagName(), QStringLiteral("Watch"));
    // The item read from under the foreign root has to survive into the file saved under the
    // proper one.
    EXPECT_EQ(saved.documentElement().firstChildElement().attribute(QStringLiteral("name")), QStringLiteral("n"));
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/watch.xml.unread.1")));
    EXPECT_EQ(ShellEnv::warnings.size(), 1);
    control->closeProject();
}
