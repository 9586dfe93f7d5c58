/*
 * Exercises importing, copying and pasting POUs, and reading and writing project files, against
 * real files in temporary folders, the clipboard, and the external converter. Failing input comes
 * back as an empty list, a null pointer or false with an error text, and the tests then look at
 * the project or folder to see that nothing changed. Projects borrow a PouInterfaceStore by
 * pointer, so the store is declared before the project and is destroyed after it. Text prompts are
 * answered by scripted ones, so no dialog waits for a user.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>

#include "foundation/EncryptedFile.h"
#include "project/PlcDocumentFile.h"
#include "project/PouCommands.h"
#include "core/tests/ScriptedPrompts.h"
#include "TestSupport.h"
#include "project/plc_pou.h"

TEST(PouCommands, ImportNumbersExistingNames)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store));
    p->addCfcFunction("Scale");
    p->addCfcProgram("Prog");
    const QList<PlcPou *> imported = PouCommands::importPous(p.get(), QString(NOXA_TEST_DATA_DIR) + "/library.poulib");
    QStringList names;
    for (const PlcPou *pou : imported)
        names << pou->name();
    // "NoType" has no pouType the IDE knows.
    EXPECT_EQ(names, (QStringList {"Scale_1", "Block", "Prog_1"}));
    // A new project already holds "main"; with the two added above and the three imported that
    // makes 6.
    EXPECT_EQ(p->pouList().size(), 6);
    EXPECT_TRUE(PouCommands::importPous(p.get(), "/nonexistent.poulib").isEmpty());
    // A library nested 30 000 deep imports nothing and leaves the project as it was.
    QTemporaryDir dir;
    QFile deep(dir.filePath("deep.poulib"));
    ASSERT_TRUE(deep.open(QIODevice::WriteOnly));
    // The POU "Deep" before the nesting is complete and of a known type, so an import that kept
    // what it had read up to the limit would show up as a seventh POU.
    deep.write("<project><types><pous><pou name=\"Deep\" pouType=\"function\"/>" + QByteArray("<pou>").repeated(30000)
               + QByteArray("</pou>").repeated(30000) + "</pous></types></project>");
    deep.close();
    const QByteArray before = p->document().toByteArray();
    EXPECT_TRUE(PouCommands::importPous(p.get(), deep.fileName()).isEmpty());
    EXPECT_EQ(p->pouList().size(), 6);
    // Comparing the document's bytes also catches a change that leaves the number of POUs alone.
    EXPECT_EQ(p->document().toByteArray(), before);
}

TEST(PouCommands, CopyAndPaste)
{
    PouInterfaceStore store;
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store));
    p->pouList().first()->setDocumentation("the program");
    // The POU is called "main"; the lookup ignores case.
    const QByteArray text = PouCommands::clipboardText(p.get(), "MAIN");
    EXPECT_TRUE(text.startsWith("<root>\n <pou"));
    EXPECT_TRUE(PouCommands::clipboardText(p.get(), "nothing").isEmpty());
    EXPECT_EQ(PouCommands::pasteText(p.get(), text)->name(), "main_1");
    // The text ends at the first NUL byte, so the junk behind it does not spoil the XML. "main"
    // and "main_1" are taken by now, which gives "main_2".
    EXPECT_EQ(PouCommands::pasteText(p.get(), text + QByteArray(1, '\0') + "junk")->name(), "main_2");
    // No POU, two POUs, text cut off within a tag and nesting too deep are all answered with null.
    EXPECT_EQ(PouCommands::pasteText(p.get(), "<root/>"), nullptr);
    EXPECT_EQ(PouCommands::pasteText(p.get(), "<root><pou/><pou/></root>"), nullptr);
    EXPECT_EQ(PouCommands::pasteText(p.get(), "<root><pou"), nullptr);
    EXPECT_EQ(PouCommands::pasteText(p.get(), "<root>" + QByteArray("<pou>").repeated(30000)
                                                   + QByteArray("</pou>").repeated(30000) + "</root>"),
              nullptr);
    // A name that cannot be stored as it stands is refused with the reason, not rewritten.
    QStringList refusals;
    const int pous = p->pouList().size();
    // QByteArray::replace works in place, so it is given a copy and the text stays usable for the
    // pastes below.
    EXPECT_EQ(PouCommands::pasteText(p.get(), QByteArray(text).replace("name=\"main\"", "name=\"../../evil_pou\""),
                                     &refusals),
              nullptr);
    EXPECT_EQ(refusals, QStringList("the POU \"../../evil_pou\" is not taken, since a POU name is a letter or \"_\" "
                                    "followed by letters, digits and \"_\""));
    EXPECT_EQ(p->pouList().size(), pous);

    QMimeData plain;
    plain.setText(QString::fromUtf8(text));
    // The same XML as plain text is not taken from mime data, although pasteText accepts it.
    EXPECT_EQ(PouCommands::pasteMimeData(p.get(), &plain), nullptr);
    // The clipboard is the only link between these two calls. The refused pastes used up no
    // number, so the next name is "main_3".
    PouCommands::copyPou(p.get(), "main");
    PlcPou *pasted = PouCommands::pastePou(p.get());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->name(), "main_3");
}

TEST(PlcDocumentFile, RefusesWhatItCannotRead)
{
    QDomDocument doc;
    QString error;
    EXPECT_FALSE(PlcDocumentFile::read("/nonexistent/plc.xml", &doc, &error));
    EXPECT_TRUE(error.contains("plc.xml"));
    QTemporaryDir dir;
    const QString path = dir.filePath("plc.xml");
    struct Case
    {
        QByteArray content;
        QString part;
    };
    // The last case can be counted out: "<project>" has 9 characters and each "<types>" 7, so the
    // 256th "<types>", which is element level 257, ends at column 9 + 256 * 7 = 1801.
    const QList<Case> cases = {
        {"<project><types>", "Line"},
        {"<!DOCTYPE project [<!ENTITY e \"x\">]><project>&e;</project>", "document type"},
        {"<other/>", "not a PLCopen project"},
        {"<project>" + QByteArray("<types>").repeated(30000) + QByteArray("</types>").repeated(30000) + "</project>",
         "Line 1, column 1801: too many nested elements (limit is 256)"},
    };
    for (const Case &c : cases) {
        // All cases share one path; Truncate keeps the tail of a longer earlier case out of a
        // shorter one.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        // Without this, the message of the case before could satisfy the check.
        error.clear();
        EXPECT_FALSE(PlcDocumentFile::read(path, &doc, &error));
        EXPECT_TRUE(error.contains(c.part)) << error.toStdString();
    }
}

TEST(PlcDocumentFile, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plc.xml");
    QString error;
    ASSERT_TRUE(PlcDocumentFile::write(path, QByteArray("old"), &error));
    // A disk that fills up halfway: writes beyond 1 KiB fail, for every user.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ ends the process by default. Ignored, it lets the write return an error that the
    // code can report.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without privileges.
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = PlcDocumentFile::write(path, QByteArray(64 * 1024, 'x'), &error);
    // The limit holds for the whole process, so it is lifted before the checks, whose own output
    // may go to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "Cannot write " + path + ": File too large");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // The old file is the only one left, so the failed write leaves no partial or temporary file
    // beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {"plc.xml"});
}

TEST(PlcDocumentFile, FailedWriteReportsAndLeavesNoFile)
{
    QString error;
    EXPECT_FALSE(PlcDocumentFile::write("/nonexistent-folder/plc.xml", QByteArray("x"), &error));
    EXPECT_EQ(error, "Cannot write /nonexistent-folder/plc.xml: No such file or directory");
}

// The converter of the program folder reads what the model writes.
TEST(PlcDocumentFile, ConverterAcceptsTheWrittenProject)
{
    const QString pouconv = QStringLiteral(NOXA_DIST_DIR) + "/xml2bin/pouconv/pouconv";
    ASSERT_TRUE(QFile::exists(pouconv)) << pouconv.toStdString();
    PouInterfaceStore store;
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store));
    p->addCfcFunctionBlock("Motor")->addVariable("speed", "INT");
    // Brings the document up to date with the model, since the document is what gets written
    // below.
    p->save();
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(PlcDocumentFile::write(dir.filePath("plc.xml"), p->document(), &error));
    QProcess run;
    run.start(pouconv, {dir.filePath("plc.xml"), dir.filePath("plc.st")});
    ASSERT_TRUE(run.waitForFinished(60000));
    // Both streams are joined, so the checks do not depend on which one the converter uses for a
    // message.
    const QString output = QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
    // The stem matches "validate" as well as "validation".
    EXPECT_FALSE(output.contains("validat", Qt::CaseInsensitive)) << output.toStdString();
    // The new POUs have no statements yet, which the converter reports after
    // reading the whole project; a program with errors is not written.
    EXPECT_TRUE(output.contains("Generate Config(s)")) << output.toStdString();
    EXPECT_TRUE(output.contains("error: pou[Motor] No body defined")) << output.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("plc.st")));
}

TEST(PlcDocumentFile, ReadsProtectedFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plc.xml");
    PouInterfaceStore store;
    std::unique_ptr<Project> p(Project::createNew(nullptr, &store));
    QString error;
    ASSERT_TRUE(PlcDocumentFile::write(path, p->document(), &error));
    // Encrypts the file in place, so the path now holds what readProtected has to decode.
    ASSERT_TRUE(encryptFile(path, "secret"));
    // Given, wrong, and asked for through the caller's prompts when none is given.
    const struct
    {
        const char *given;
        bool read;
        QStringList asked;
    } cases[] = {
        {"secret", true, {}},
        {"wrong", false, {"warning: warning!: The password for the encrypted project \"plc.xml\" is not correct"}},
        {"", true, {"text: Decode: Password:"}},
    };
    for (const auto &c : cases) {
        ScriptedPrompts prompts;
        // Stands in for a user who types the right password and confirms. Only the case with an
        // empty password gets here; a wrong one brings a warning and no second question.
        prompts.onText = [](const QString &, const QString &, const QString &, bool *accepted) {
            *accepted = true;
            return QStringLiteral("secret");
        };
        QString password = c.given;
        QDomDocument doc;
        error.clear();
        EXPECT_EQ(PlcDocumentFile::readProtected(path, password, &prompts, &doc, &error), c.read) << c.given;
        EXPECT_EQ(prompts.asked, c.asked) << c.given;
        if (c.read)
            EXPECT_EQ(doc.documentElement().tagName(), "project") << c.given;
        else
            EXPECT_TRUE(error.contains("plc.xml")) << c.given;
    }
}
