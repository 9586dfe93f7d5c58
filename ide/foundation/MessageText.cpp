#include "MessageText.h"

QString quotedForMessage(const QString &text)
{
    constexpr int longest = 64;
    if (text.size() <= longest)
        return text;
    return text.left(longest - 3) + QStringLiteral("...");
}

QString asClause(const QString &sentence)
{
    if (sentence.endsWith(QLatin1Char('.')) && !sentence.endsWith(QLatin1String("..")))
        return sentence.chopped(1);
    return sentence;
}

QString shortenedMessage(const QString &text)
{
    // Long enough for a path, short enough for a box.
    constexpr int longestQuote = 256;
    constexpr int longest = 2048;
    // Quoted parts are names, paths and values: a huge one must not fill the box.
    QString out;
    int done = 0;
    for (int open = text.indexOf(QLatin1Char('"')); open >= 0;) {
        const int close = text.indexOf(QLatin1Char('"'), open + 1);
        if (close < 0)
            break;
        if (close - open - 1 > longestQuote) {
            out += text.midRef(done, open + 1 - done);
            out += text.midRef(open + 1, longestQuote - 3);
            out += QStringLiteral("...");
            done = close;
        }
        open = text.indexOf(QLatin1Char('"'), close + 1);
    }
    out += text.midRef(done);
    if (out.size() > longest)
        out = out.left(longest - 3) + QStringLiteral("...");
    return out;
}
