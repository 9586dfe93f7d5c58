/*
 * Checks a text against one pattern and rebuilds it with all five units, putting 0 for those left
 * out, so T#1h30m becomes T#0d1h30m0s0ms.
 */
#include "TimeLiteral.h"

#include <QRegExp>

QString normalizeTimeLiteral(const QString &text, bool *matched)
{
    QRegExp pattern(QStringLiteral("[Tt]#(-?)(?:(\\d+)[Dd])?(?:(\\d+)[Hh])?(?:(\\d+)[Mm])?(?:(\\d+)[Ss])?"
                                   "(?:(\\d+(\\.\\d+)?)[Mm][Ss])?"),
                    Qt::CaseSensitive, QRegExp::RegExp);
    const bool ok = pattern.exactMatch(text);
    if (matched)
        *matched = ok;
    if (!ok)
        return QStringLiteral("T#0d0h0m0s0ms");
    static const char *const units[] = {"d", "h", "m", "s", "ms"};
    // A negative duration keeps its sign.
    QString result = QStringLiteral("T#") + pattern.cap(1);
    for (int i = 0; i < 5; ++i) {
        // Captures 2 to 6 hold the unit values; digits are copied as they stand, so 90m stays 90m
        // and nothing carries into hours.
        const QString part = pattern.cap(i + 2);
        result += (part.isEmpty() ? QStringLiteral("0") : part) + QLatin1String(units[i]);
    }
    return result;
}
