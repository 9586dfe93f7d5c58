/*
 * Sets a text on a document with a KeywordHighlighter and compares the red ranges of each line
 * with the expected start and length.
 */
#include "foundation/KeywordHighlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// Red ranges (start, length) of one block.
QList<QPair<int, int>> redRanges(const QTextBlock &block)
{
    QList<QPair<int, int>> out;
    // The colours are read from the block's layout, where a syntax highlighter puts them without
    // changing the document's own formats.
    for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
        if (r.format.foreground().color() == QColor(Qt::red))
            out.append({r.start, r.length});
    }
    return out;
}

} // namespace

TEST(KeywordHighlighter, ColoursErrorWordOnly)
{
    QTextDocument doc;
    KeywordHighlighter highlighter(&doc);
    doc.setPlainText("Error: x\n"
                     "error: pou[a] and ERROR: again\n"
                     "\n"
                     "nothing here\n"
                     "errors: error : xerror:");
    highlighter.rehighlight();
    QTextBlock b = doc.firstBlock();
    EXPECT_EQ(redRanges(b), (QList<QPair<int, int>> {{0, 6}}));
    b = b.next();
    EXPECT_EQ(redRanges(b), (QList<QPair<int, int>> {{0, 6}, {18, 6}}));
    b = b.next();
    EXPECT_TRUE(redRanges(b).isEmpty());
    b = b.next();
    EXPECT_TRUE(redRanges(b).isEmpty());
    b = b.next();
    // The colon must follow directly, but the word may start inside another: "xerror:" begins at
    // 16, so its match begins at 17.
    EXPECT_EQ(redRanges(b), (QList<QPair<int, int>> {{17, 6}}));
    EXPECT_EQ(KeywordHighlighter::keywords(), QStringList({"error:"}));
}
