// The output window through its widget: lines appended together, colours, and
// what a double click opens.
#include <gtest/gtest.h>

#include "foundation/CompileErrors.h"
#include "compile/CompileStateLable.h"
#include "compile/OutputWidget.h"
#include "foundation/KeywordHighlighter.h"
#include "project/PouPosition.h"

#include <QMovie>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {
// Keeps what the window's two signals delivered last. The count covers both signals together, and
// the other fields hold their old values between clicks, so only the count can show that a click
// opened nothing.
struct Opened
{
    QString pou, global;
    PouPosition position;
    int calls = 0;
};

// Clicks a little to the right of where the line's first character begins. The cursor's rectangle
// is in viewport coordinates, so the event goes to the viewport and not to the widget itself.
// Nothing is scrolled here: the line must already be in sight.
void doubleClickLine(OutputWidget &w, int block)
{
    QTextCursor c(w.document()->findBlockByNumber(block));
    const QRect r = w.cursorRect(c);
    QTest::mouseDClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, r.center() + QPoint(4, 0));
}
} // namespace

TEST(OutputWidget, DimmedOldTextAndBlackNewText)
{
    OutputWidget w;
    w.myAppendText(QStringLiteral("first"));
    // Asked for between the two appends, so only the line already there may turn grey.
    w.dimExistingText();
    w.myAppendText(QStringLiteral("second"));
    // Colours are read from the first fragment of a paragraph, that is from the document's own
    // formats.
    const QTextBlock first = w.document()->firstBlock();
    EXPECT_EQ(first.begin().fragment().charFormat().foreground().color(), QColor(Qt::gray));
    EXPECT_EQ(first.next().begin().fragment().charFormat().foreground().color(), QColor(Qt::black));
}

// Fills one window through appendLines and a second one line by line as the reference, then
// compares the two documents. Only the first has a highlighter: its colours live in the text
// layout and do not show in the HTML.
TEST(OutputWidget, LinesAppendedTogetherAreParagraphsAsTheViewAppendsThem)
{
    // Plain lines, an empty one, the memory report's kind of table and an error line.
    const QStringList lines = {"first", "", "<table><tr><td>Used code size:1H</td></tr></table>", "error: x",
                               "a < b"};
    OutputWidget together, alone;
    KeywordHighlighter highlighter(together.document());
    // Split so that the second batch begins with the table and meets a document that ends in an
    // empty paragraph.
    together.appendLines(lines.mid(0, 2));
    together.appendLines(lines.mid(2));
    // Each line as the text view's own append adds it, the colour reset before.
    for (const QString &line : lines) {
        alone.resetTextColor();
        alone.append(line);
    }
    // The table's cell counts as a block too, so equal counts already show that neither window has
    // a stray paragraph around the table.
    ASSERT_EQ(together.document()->blockCount(), alone.document()->blockCount());
    EXPECT_EQ(together.toPlainText(), alone.toPlainText());
    EXPECT_EQ(together.toHtml(), alone.toHtml());
    // An empty paragraph has no fragment to read a colour from, hence the check on the text.
    for (QTextBlock b = together.document()->firstBlock(); b.isValid(); b = b.next())
        if (!b.text().isEmpty())
            EXPECT_EQ(b.begin().fragment().charFormat().foreground().color(), QColor(Qt::black)) << b.text().toStdString();
    // The last line holds a bare "<" and must come in as one plain paragraph, which leaves the
    // error line directly before it.
    EXPECT_EQ(together.document()->lastBlock().previous().text(), QStringLiteral("error: x"));
    // With undo off the document keeps no history of the lines appended to it.
    EXPECT_FALSE(together.document()->isUndoRedoEnabled());
}

// Runs the same comparison over mixtures of plain and rich lines. The batches of a case go into
// the same window one after the other, so each also tests how a batch joins onto what the one
// before it left at the end.
TEST(OutputWidget, BatchesOfPlainAndHtmlLinesMakeTheDocumentOfOneLineAtATime)
{
    // Each case: the batches, one window filled with them, another by the view's own append.
    const QString table = QStringLiteral("<table><tr><td>Used code size:1H</td></tr></table>");
    const QVector<QVector<QStringList>> cases = {
        {{"", "", "first", "second"}},                               // empty lines into the empty window
        {{table, "after", "error: x"}, {"next", table}},             // plain after the table in one batch
        {{"a", table, "b", table, table, "c"}},                      // runs between tables
        {{"one\ntwo", "three\r", "four"}, {"\r", "five"}},          // breaks inside a line
        {{"<b>bold</b>", "a < b", ""}, {"", "error: y"}, {"last"}}, // rich text the view's way, empty lines
    };
    for (const QVector<QStringList> &batches : cases) {
        OutputWidget together, alone;
        // Both windows have a highlighter here, because the layout formats are compared as well.
        KeywordHighlighter highlighterTogether(together.document()), highlighterAlone(alone.document());
        for (const QStringList &batch : batches) {
            together.appendLines(batch);
            for (const QString &line : batch) {
                alone.resetTextColor();
                alone.append(line);
            }
        }
        const std::string name = batches.first().join('|').toStdString();
        // Must stop the test on a difference: the loop below steps through both documents at once
        // and checks only the first for its end, so equal counts keep the second iterator valid.
        ASSERT_EQ(together.document()->blockCount(), alone.document()->blockCount()) << name;
        EXPECT_EQ(together.toHtml(), alone.toHtml()) << name;
        for (QTextBlock t = together.document()->firstBlock(), a = alone.document()->firstBlock(); t.isValid();
             t = t.next(), a = a.next()) {
            EXPECT_EQ(t.text(), a.text()) << name;
            EXPECT_EQ(t.blockFormat(), a.blockFormat()) << name;
            // The block's own character format matters for empty paragraphs, which have no
            // fragment to carry one.
            EXPECT_EQ(t.charFormat(), a.charFormat()) << name;
            // These are the highlighter's ranges, which the HTML comparison above cannot see. Only
            // their number is compared.
            ASSERT_EQ(t.layout()->formats().size(), a.layout()->formats().size()) << name;
        }
    }
}

// Appends 200 lines in ten quick batches to a window that is really shown, and checks that the
// scroll bar is at its end after each batch, even when the drawing itself is put off.
TEST(OutputWidget, ShownItIsScrolledToTheEndAndDrawnAgain)
{
    OutputWidget w;
    w.resize(400, 120);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // Reads one after the other: drawn for the first, the others within the interval.
    for (int i = 0; i < 10; ++i) {
        w.appendLines(lines.mid(20 * i, 20));
        EXPECT_EQ(w.verticalScrollBar()->value(), w.verticalScrollBar()->maximum());
    }
    // Without a real scroll range the checks in the loop would hold trivially, with value and
    // maximum both 0.
    EXPECT_GT(w.verticalScrollBar()->maximum(), 0);
    // The wait runs the event loop, which lets put-off drawing finish; the viewport has to accept
    // updates again within five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.viewport()->updatesEnabled(); }, 5000));
    EXPECT_EQ(w.document()->lastBlock().text(), QStringLiteral("line 199"));
}

// Shows that dimming is a request carried out later: at the next myAppendText, or from the event
// loop when nothing is appended. It covers the text present when it was asked for, not lines that
// came in between.
TEST(OutputWidget, DimmingGreysTheTextOfThenWhateverFollows)
{
    OutputWidget w;
    KeywordHighlighter highlighter(w.document());
    // Reads the colour stored in the document, so the highlighter's red does not appear here.
    const auto colour = [&w](int block) {
        return w.document()->findBlockByNumber(block).begin().fragment().charFormat().foreground().color();
    };
    w.appendLines({"error: one", "two"});
    w.dimExistingText();
    // A line the view's plain append adds before the dim is done stays as it is.
    w.append(QStringLiteral("Project Saved!"));
    w.myAppendText(QStringLiteral("three"));
    EXPECT_EQ(colour(0), QColor(Qt::gray));
    EXPECT_EQ(colour(1), QColor(Qt::gray));
    // Only "not grey" is asked of this line, since it came in by the plain append and not by
    // myAppendText.
    EXPECT_NE(colour(2), QColor(Qt::gray));
    EXPECT_EQ(colour(3), QColor(Qt::black));
    // The highlighter's red stays on dimmed text.
    const QVector<QTextLayout::FormatRange> red = w.document()->firstBlock().layout()->formats();
    ASSERT_EQ(red.size(), 1);
    EXPECT_EQ(red.first().format.foreground().color(), QColor(Qt::red));

    // Asked again with nothing appended after: done once the window gets to it, and only once.
    w.dimExistingText();
    w.dimExistingText();
    // Still black, because no event has been handled since the request.
    EXPECT_EQ(colour(3), QColor(Qt::black));
    EXPECT_TRUE(QTest::qWaitFor([&] { return colour(3) == QColor(Qt::gray); }, 5000));
    // The line that escaped the first dim was there when the second was asked for, so it turns
    // grey now.
    EXPECT_EQ(colour(2), QColor(Qt::gray));
    // A line appended after the dim starts in black again and does not take over the grey of the
    // line before it.
    w.myAppendText(QStringLiteral("four"));
    EXPECT_EQ(colour(4), QColor(Qt::black));

    // Dimming what was emptied meanwhile leaves the new text black.
    w.dimExistingText();
    w.clear();
    w.myAppendText(QStringLiteral("five"));
    // Gives a left-over dim the chance to run. Acting on the old extent, it would grey the new
    // line, which now stands in block 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(colour(0), QColor(Qt::black));
}

// Appends one line of each form, double clicks them by block number and checks which signal came
// and with what position.
TEST(OutputWidget, DoubleClickOpensWhatTheLineNames)
{
    Opened opened;
    // The map is shared by the whole process, so entries of other tests must go; the line for
    // plc.st:77 relies on having none.
    clearCompileErrorMap();
    // The key is the file name without its folder plus the line number; the value is a readable
    // error line, which is opened in place of the raw one.
    compileErrorMap.insert(QStringLiteral("plc.st:6"), QStringLiteral("error: pou[main]  (\"x := 'oops';\" at st:6)"));
    OutputWidget w;
    QObject::connect(&w, &OutputWidget::pouElementRequested, [&opened](const QString &pou, const PouPosition &p) {
        opened.pou = pou;
        opened.position = p;
        ++opened.calls;
    });
    QObject::connect(&w, &OutputWidget::globalVariableRequested, [&opened](const QString &v) {
        opened.global = v;
        ++opened.calls;
    });
    w.resize(600, 400);
    w.show();
    // A line's place in this list is the block number used below, so new lines belong at the end.
    for (const char *line : {"error: pou[Main] Id[12] (\"T1(); (*FBD id[12]*)\" at st:9)", "error: pou[Main] var[x] (\"x : INT;\" at st:3)",
                             "error: global[] var[g] (\"g : BOOL;\" at st:14)", "/p/buildx86/plc.st:6: error: mismatch",
                             "error: pou[Main] Id[-3] x", "just a line", "/p/plc.st:77: error: not mapped",
                             "error: pou[Rung] network[2] (\"MSV[0] := a;\" at st:23): undeclared identifier 'a'",
                             "warning: pou[Main] Id[5] (\"x := 1; (*FBD id[5]*)\" at st:8): unused"})
        w.myAppendText(QLatin1String(line));

    doubleClickLine(w, 0);
    EXPECT_EQ(opened.pou, QStringLiteral("Main"));
    EXPECT_EQ(opened.position.kind, 1);
    EXPECT_EQ(opened.position.elementId, 12);
    EXPECT_TRUE(opened.position.hasStLine);
    // The whole line ends up selected, where a plain text view would select only the word under
    // the mouse.
    EXPECT_EQ(w.textCursor().selectedText(), w.document()->findBlockByNumber(0).text());

    doubleClickLine(w, 1);
    EXPECT_EQ(opened.position.kind, 0);
    EXPECT_EQ(opened.position.variableName, QStringLiteral("x"));
    // A global variable is told by the other signal, so only that field changes.
    doubleClickLine(w, 2);
    EXPECT_EQ(opened.global, QStringLiteral("g"));
    doubleClickLine(w, 3); // the raw compiler line opens what the map holds for it
    // The lower-case name can only come from the map's text, as the lines in the window write
    // "Main".
    EXPECT_EQ(opened.pou, QStringLiteral("main"));
    doubleClickLine(w, 4); // a negative id is no element
    EXPECT_EQ(opened.pou, QStringLiteral("Main"));
    EXPECT_EQ(opened.position.kind, 0);
    // The next two lines open nothing, one having no position and the other no entry in the map.
    // An unchanged count proves it.
    const int calls = opened.calls;
    doubleClickLine(w, 5);
    doubleClickLine(w, 6);
    EXPECT_EQ(opened.calls, calls);
    EXPECT_EQ(w.textCursor().selectedText(), QStringLiteral("/p/plc.st:77: error: not mapped"));
    doubleClickLine(w, 7); // a ladder line opens its network
    EXPECT_EQ(opened.pou, QStringLiteral("Rung"));
    EXPECT_EQ(opened.position.kind, 2);
    EXPECT_EQ(opened.position.network, 2);
    // No element id is left over from earlier clicks: a network position carries -1 there, and an
    // element position carries network 0.
    EXPECT_EQ(opened.position.elementId, -1);
    doubleClickLine(w, 8); // a warning opens as an error does
    EXPECT_EQ(opened.pou, QStringLiteral("Main"));
    EXPECT_EQ(opened.position.elementId, 5);
    EXPECT_EQ(opened.position.network, 0);
}

// Takes the label through its states. A QLabel shows either a text or a movie, so each check of
// one also tells that the other has been replaced.
TEST(CompileStateLable, StatesAndTheirLook)
{
    // Declared before the label, so it is destroyed after it; the label only points to the movie.
    QMovie movie;
    CompileStateLable label(&movie);
    EXPECT_EQ(label.size(), QSize(70, 18));
    EXPECT_EQ(label.styleSheet(), QStringLiteral("QLabel { background-color: #a0a0a4; border: 2px inset gray;}"));
    label.setState(LabelIdle);
    EXPECT_TRUE(label.text().isEmpty());
    label.setText(QStringLiteral("Uncompiled"));
    label.setState(LabelBusy);
    EXPECT_EQ(label.movie(), &movie);
    label.setState(LabelFailed);
    EXPECT_EQ(label.movie(), nullptr);
    EXPECT_EQ(label.text(), QStringLiteral("Failed!"));
    EXPECT_TRUE(label.styleSheet().contains(QStringLiteral("color: red")));
    // Numbers that are no state leave the label as the last valid state made it.
    for (int bad : {5, -1}) {
        label.setState(bad);
        EXPECT_EQ(label.text(), QStringLiteral("Failed!"));
    }
    label.setState(LabelSucceeded);
    EXPECT_EQ(label.text(), QStringLiteral("Success!"));
}
