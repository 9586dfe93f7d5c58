#include "KeywordHighlighter.h"

KeywordHighlighter::KeywordHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    matchFormat.setForeground(QBrush(Qt::red));
}

const QStringList &KeywordHighlighter::keywords()
{
    static const QStringList list = {QStringLiteral("error:")};
    return list;
}

void KeywordHighlighter::highlightBlock(const QString &text)
{
    // The words are plain text: a search per line, not a pattern compiled for each of the
    // thousands of lines a build prints.
    for (const QString &word : keywords()) {
        for (int at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(word, at + word.size(), Qt::CaseInsensitive))
            setFormat(at, word.size(), matchFormat);
    }
}
