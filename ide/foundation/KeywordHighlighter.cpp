#include "KeywordHighlighter.h"

#include <QRegularExpression>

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
    for (const QString &word : keywords()) {
        const QRegularExpression re(word, QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatchIterator it = re.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            setFormat(m.capturedStart(), m.capturedLength(), matchFormat);
        }
    }
}
