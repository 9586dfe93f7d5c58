// The one rule of files read in part: what a save would not write back is found at any
// depth, and the file is kept beside itself once, with one message, before a write.
#include "foundation/FileWriteFaults.h"
#include "foundation/PartlyReadFile.h"
#include "core/tests/ScriptedPrompts.h"
#include "TestFiles.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using testfiles::readAll;
using testfiles::writeAll;

// The caller owns the document, so the tree stays with it while the returned root is in use.
// EXPECT is used because ASSERT would need a function returning void; XML that does not parse
// fails the test but still returns an element.
QDomElement parsed(QDomDocument &document, const char *xml)
{
    EXPECT_TRUE(document.setContent(QByteArray(xml)));
    return document.documentElement();
}

// The copies fail to be made while failing is set.
struct NoCopies : FileWriteFaults
{
    NoCopies() { install(this); }
    // A result other than 0 is the errno the step fails with. Only the creation of a file with
    // ".unread" in its path is refused, so the tests can still write their other files while
    // copies fail.
    int before(Step step, const QString &target, qint64 *) override
    {
        return failing && step == Create && target.contains(QLatin1String(".unread")) ? ENOSPC : 0;
    }
    // Starts set, so copies fail from construction on; a test clears it to let a later attempt
    // succeed.
    bool failing = true;
};

} // namespace

TEST(PartlyReadFile, WhatASaveWouldNotWriteBackIsFoundAtAnyDepth)
{
    struct Case
    {
        const char *what;
        const char *read;
        const char *written;
        const char *reason;
    };
    // The comparison runs one way: what was read must have a place in what was written, while
    // additions do not matter. Values are not compared either, so a="1" against a="2" is no loss.
    // Elements of one tag pair up in order, so with two "p" read and one written the second has no
    // partner and is reported. Comments count wherever they stand in the parent, and a long name
    // is cut with "..." in the reason.
    const Case cases[] = {
        {"the same", "<r a=\"1\"><p><q>t</q></p><p/></r>", "<r a=\"2\"><p><q>u</q></p><p/></r>", ""},
        {"more written", "<r><p/></r>", "<r b=\"1\"><p><q/></p><s/></r>", ""},
        {"other order of tags", "<r><p/><s/></r>", "<r><s/><p/></r>", ""},
        {"an element", "<r><p/><x/></r>", "<r><p/></r>", "it holds the element \"x\" in \"r\", which is not read"},
        {"a second of a tag", "<r><p/><p/></r>", "<r><p/></r>", "it holds the element \"p\" in \"r\", which is not read"},
        {"deep down", "<r><p><q><s><x/></s></q></p></r>", "<r><p><q><s/></q></p></r>",
         "it holds the element \"x\" in \"s\", which is not read"},
        {"in the second of a tag", "<r><p/><p><x/></p></r>", "<r><p/><p/></r>",
         "it holds the element \"x\" in \"p\", which is not read"},
        {"an attribute", "<r><p a=\"1\" b=\"2\"/></r>", "<r><p a=\"1\"/></r>",
         "it holds the attribute \"b\" on \"p\", which is not read"},
        {"text", "<r><p>mine</p></r>", "<r><p/></r>", "it holds text in \"p\", which is not read"},
        {"a comment", "<r><p><!-- mine --></p></r>", "<r><p/></r>", "it holds a comment in \"p\", which is not read"},
        {"a comment written too", "<r><!-- mine --><p/></r>", "<r><p/><!-- mine --></r>", ""},
        {"a long name", "<r><xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx/></r>", "<r/>",
         "it holds the element \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" in \"r\", which is not read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDomDocument read, written;
        PartlyReadFile notes;
        // The first argument is what the file held and the second what a save would produce;
        // swapping them would report additions instead of losses.
        notes.compareWritten(parsed(read, c.read), parsed(written, c.written));
        EXPECT_EQ(notes.reason(), QLatin1String(c.reason));
        EXPECT_EQ(notes.isWhole(), QByteArray(c.reason).isEmpty());
    }
    // The first part noted is the one told.
    PartlyReadFile notes;
    // The value and its name are worked into the reason's text, unlike notRead, which takes the
    // reason as it is.
    notes.unreadValue(QStringLiteral("xDim"), QStringLiteral("big"));
    notes.notRead(QStringLiteral("later"));
    EXPECT_EQ(notes.reason(), QStringLiteral("the value \"big\" of \"xDim\" is not read"));
}

// Parts the writer works out itself are not compared; elements with a key are matched by
// it (the n-th holding a key twice with the n-th there), the others in their order.
TEST(PartlyReadFile, DerivedPartsAndKeyedElements)
{
    // In order: the attributes the writer derives, the elements it derives, and the attribute that
    // serves as key.
    const PartlyReadFile::WrittenParts parts {{"width"}, {"relPosition"}, "id"};
    // Pairing by key matters in "keyed, one missing": the read "p" with id 2 has "a", and the
    // written one with id 2 does not, so "a" is reported although the written "p" with id 1 has
    // one. Pairing by position would match the two wrongly. In "a key not written" both sides have
    // one "p", but id 7 finds no partner and the element itself is reported.
    const struct
    {
        const char *what;
        const char *read;
        const char *written;
        const char *reason;
    } cases[] = {
        {"derived parts", "<r><p id=\"1\" width=\"3\"><relPosition x=\"1\"/></p></r>", "<r><p id=\"1\"/></r>", ""},
        {"keyed in another order", "<r><p id=\"1\" a=\"x\"/><p id=\"2\"/></r>", "<r><p id=\"2\"/><p id=\"1\" a=\"y\"/></r>", ""},
        {"keyed, one missing", "<r><p id=\"1\"/><p id=\"2\" a=\"x\"/></r>", "<r><p id=\"2\"/><p id=\"1\" a=\"x\"/></r>",
         "it holds the attribute \"a\" on \"p\", which is not read"},
        {"a key held twice", "<r><p id=\"1\"/><p id=\"1\" a=\"x\"/></r>", "<r><p id=\"1\"/><p id=\"1\" a=\"x\"/></r>", ""},
        {"without a key among keyed", "<r><p id=\"1\"/><p b=\"x\"/></r>", "<r><p id=\"1\"/><p b=\"y\"/></r>", ""},
        {"a key not written", "<r><p id=\"7\"/></r>", "<r><p id=\"1\"/></r>", "it holds the element \"p\" in \"r\", which is not read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDomDocument read, written;
        PartlyReadFile notes;
        notes.compareWritten(parsed(read, c.read), parsed(written, c.written), parts);
        EXPECT_EQ(notes.reason(), QLatin1String(c.reason));
    }
    // A comment beside the root of a document.
    QDomDocument read, written;
    ASSERT_TRUE(read.setContent(QByteArray("<!-- mine --><r/>")));
    ASSERT_TRUE(written.setContent(QByteArray("<r/>")));
    PartlyReadFile notes;
    // The documents themselves are passed, not their root elements, since a comment beside the
    // root is a child of the document and would not be seen from the root.
    notes.compareWritten(read, written);
    EXPECT_EQ(notes.reason(), QStringLiteral("it holds a comment beside \"r\", which is not read"));
}

// A part handed back to the save as it stands is told, with no copy made; one lost too
// is told as a file read in part.
TEST(PartlyReadFile, APartKeptAsItStandsIsToldWithoutACopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.xml"));
    writeAll(path, "<page/>");
    ScriptedPrompts prompts;
    PartlyReadFile kept;
    // Of two parts kept as read, the message names the first only.
    kept.keptAsRead(QStringLiteral("the gauge"));
    kept.keptAsRead(QStringLiteral("the dial"));
    // A part that goes back into the save is not lost, so the file still counts as whole and gets
    // no copy, just a message.
    EXPECT_TRUE(kept.isWhole());
    kept.keep(path, &prompts);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".unread")));
    EXPECT_EQ(prompts.asked, QStringList {QStringLiteral("warning: warning: The file \"page.xml\" holds what the IDE "
                                                         "does not show (the gauge); a save writes it back as it stands.")});
    // With both kinds noted, the lost part decides: a copy is made and the message gives its
    // reason.
    PartlyReadFile both;
    both.keptAsRead(QStringLiteral("the gauge"));
    both.notRead(QStringLiteral("it holds odd things"));
    both.keep(path, &prompts);
    EXPECT_EQ(both.keptPath(), path + QStringLiteral(".unread"));
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_TRUE(prompts.asked.last().contains(QLatin1String("(it holds odd things)")));
}

TEST(PartlyReadFile, AFileReadInPartIsKeptOnceWhenRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xml"));
    writeAll(path, "<list><odd/></list>");
    // Takes the first name a copy would use, so the new one has to move on to ".unread.1".
    writeAll(path + QStringLiteral(".unread"), "an older copy");
    ScriptedPrompts prompts;

    // Without notes, keep neither copies nor asks, and the kept path stays empty.
    PartlyReadFile whole;
    whole.keep(path, &prompts);
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(whole.keptPath().isEmpty());

    PartlyReadFile notes;
    notes.notRead(QStringLiteral("it holds odd things"));
    // A file that does not exist has nothing to copy. This passes in silence and does not use up
    // the one copy, which the next call still makes.
    notes.keep(dir.filePath(QStringLiteral("missing.xml")), &prompts);
    EXPECT_TRUE(prompts.asked.isEmpty());
    notes.keep(path, &prompts);
    // The second call changes nothing: the checks below find one message and the first copy's
    // path.
    notes.keep(path, &prompts);
    // Beside an older copy, which stays.
    EXPECT_EQ(notes.keptPath(), path + QStringLiteral(".unread.1"));
    EXPECT_EQ(readAll(path + QStringLiteral(".unread.1")), QByteArray("<list><odd/></list>"));
    EXPECT_EQ(readAll(path + QStringLiteral(".unread")), QByteArray("an older copy"));
    EXPECT_EQ(prompts.asked, QStringList{QStringLiteral(
                                 "warning: warning: The file \"list.xml\" could not be read whole (it holds odd "
                                 "things); it is kept as \"list.xml.unread.1\", and a save writes only what was read.")});
    QString error;
    // The copy made by keep already covers this write, so no second copy and no further message
    // follow.
    EXPECT_TRUE(notes.keepBeforeWrite(path, &prompts, &error));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".unread.2")));
    EXPECT_EQ(prompts.asked.size(), 1);
}

// A parser's message ends with its own full stop, which the bracket in the warning drops.
TEST(PartlyReadFile, TheReasonStandsInTheWarningWithoutItsFullStop)
{
    // One closing full stop is dropped, as the message goes on after the bracket, but an ending of
    // three dots marks cut text and stays whole.
    const QList<QPair<QString, QString>> cases {
        {QStringLiteral("Line 4, column 8: Premature end of document."),
         QStringLiteral("Line 4, column 8: Premature end of document")},
        {QStringLiteral("it holds odd things"), QStringLiteral("it holds odd things")},
        {QStringLiteral("the value \"12345...\" of \"x\" is cut..."), QStringLiteral("the value \"12345...\" of \"x\" is cut...")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        // Each case gets a fresh folder; in a shared one the second copy would be named
        // ".unread.1" and the expected text would not match.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.xml"));
        writeAll(path, "<list>");
        ScriptedPrompts prompts;
        PartlyReadFile notes;
        notes.notRead(c.first);
        notes.keep(path, &prompts);
        EXPECT_EQ(prompts.asked, QStringList{QStringLiteral("warning: warning: The file \"list.xml\" could not be read "
                                                            "whole (%1); it is kept as \"list.xml.unread\", and a save "
                                                            "writes only what was read.")
                                                 .arg(c.second)});
    }
}

// A number that does not read is 0 and noted; the first one noted is told.
TEST(PartlyReadFile, ANumberThatDoesNotReadIsNoted)
{
    PartlyReadFile notes;
    EXPECT_EQ(readNumber(QStringLiteral("x"), QStringLiteral("-12"), &notes), -12);
    EXPECT_TRUE(notes.isWhole());
    EXPECT_EQ(readNumber(QStringLiteral("x"), QStringLiteral("left"), &notes), 0);
    // 99999999999 is above 2147483647, the largest 32-bit int, so it gives 0 like text that is no
    // number. The reason still names "x", which was noted first.
    EXPECT_EQ(readNumber(QStringLiteral("y"), QStringLiteral("99999999999"), &notes), 0);
    EXPECT_EQ(notes.reason(), QStringLiteral("the value \"left\" of \"x\" is not read"));
    // The notes may be null when the caller does not want failures recorded; empty text then gives
    // 0.
    EXPECT_EQ(readNumber(QStringLiteral("x"), QStringLiteral("7"), nullptr), 7);
    EXPECT_EQ(readNumber(QStringLiteral("x"), QString(), nullptr), 0);
}

// A copy that cannot be made is told, and no write goes over the file until it is made.
TEST(PartlyReadFile, AFileThatCannotBeKeptIsNotWrittenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xml"));
    writeAll(path, "<list><odd/></list>");
    ScriptedPrompts prompts;
    // Created after the file was written; from here until failing is cleared no ".unread" copy can
    // be created.
    NoCopies faults;
    PartlyReadFile notes;
    notes.notRead(QStringLiteral("it holds odd things"));
    notes.keep(path, &prompts);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked.first().startsWith(
        QStringLiteral("warning: warning: The file \"list.xml\" could not be read whole (it holds odd things), and it "
                       "could not be kept: ")))
        << prompts.asked.first().toStdString();
    // The system's own text for ENOSPC has to reach the user.
    EXPECT_TRUE(prompts.asked.first().contains(QLatin1String("No space left on device")));
    EXPECT_TRUE(prompts.asked.first().endsWith(QLatin1String(". No save writes over it until it is kept.")));
    // An empty kept path shows that the copy is still owed, which is why the write below is
    // refused.
    EXPECT_TRUE(notes.keptPath().isEmpty());

    QString error;
    // A save to another path does not overwrite the partly read file, so it may go on without a
    // copy.
    EXPECT_TRUE(notes.keepBeforeWrite(dir.filePath(QStringLiteral("elsewhere.xml")), &prompts, &error));
    // The refusal comes back through the return value and the error text; the user was told when
    // keep failed and is not asked again.
    EXPECT_FALSE(notes.keepBeforeWrite(path, &prompts, &error));
    EXPECT_TRUE(error.contains(QLatin1String("No space left on device"))) << error.toStdString();
    EXPECT_EQ(prompts.asked.size(), 1);

    // The copy is tried again on the next write. Once it succeeds the write is allowed, the user
    // gets a second message with the copy's name, and later writes pass in silence.
    faults.failing = false;
    EXPECT_TRUE(notes.keepBeforeWrite(path, &prompts, &error));
    EXPECT_EQ(readAll(path + QStringLiteral(".unread")), QByteArray("<list><odd/></list>"));
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_TRUE(prompts.asked.last().contains(QLatin1String("it is kept as \"list.xml.unread\"")));
    EXPECT_TRUE(notes.keepBeforeWrite(path, &prompts, &error));
    EXPECT_EQ(prompts.asked.size(), 2);
}

// The prompts are reached only where the user is told: a save with nothing to tell of
// needs none, one that keeps a copy stops, with the seam's name, when nobody handed them.
TEST(PartlyReadFile, APromptsObjectIsNeededOnlyWhenACopyIsToldOf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xml"));
    writeAll(path, "<list><odd/></list>");
    PartlyReadFile notes;
    QString error;
    // Nothing has been noted yet, so null prompts are never reached.
    EXPECT_TRUE(notes.keepBeforeWrite(path, nullptr, &error));

    ScriptedPrompts prompts;
    NoCopies faults;
    notes.notRead(QStringLiteral("it holds odd things"));
    // This attempt fails and leaves the copy owed, so that the later call with null prompts has
    // something to tell.
    notes.keep(path, &prompts);
    ASSERT_TRUE(notes.keptPath().isEmpty());
    faults.failing = false;
    // The other path needs no copy and so no prompts, even with one still owed for the first file.
    EXPECT_TRUE(notes.keepBeforeWrite(dir.filePath(QStringLiteral("elsewhere.xml")), nullptr, &error));
    // EXPECT_DEATH runs the call in a child process and matches the text against its error output,
    // so what the call changes in memory is not seen by this test.
    EXPECT_DEATH(notes.keepBeforeWrite(path, nullptr, &error),
                 "Keeping a partly read file asks its user, but its owner handed it no prompts");
}
