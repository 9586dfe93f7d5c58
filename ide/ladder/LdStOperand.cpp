/*
 * Decides by form alone whether a text may stand as one operand. A text that starts with % must
 * parse as an address; any other must be a dotted path of identifiers or match one literal pattern
 * from start to end. The text is neither trimmed nor changed.
 */
#include "LdStOperand.h"

#include <QRegularExpression>
#include <QStringList>

#include "foundation/IecAddress.h"
#include "foundation/Utils.h"

namespace {
bool isIdentifierPath(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    for (const QString &p : parts) {
        if (!isValidIdentifierWithIndex(p))
            return false;
    }
    return true;
}

bool isLiteral(const QString &text)
{
    // Only the shape is tested, not the range of the type. Accepted are for example 16#FF, T#1h30m
    // and 'it$'s', where $ takes the next character into the string; a bare quote inside does not
    // match.
    static const QRegularExpression literals[] = {
        QRegularExpression(QStringLiteral("^(BOOL#)?(TRUE|FALSE|0|1)$"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^((S|D|L|US|U|UD|UL)?INT#|BYTE#|L?WORD#|DWORD#|L?REAL#)?"
                                          "[+-]?(\\d[\\d_]*(\\.\\d[\\d_]*)?([eE][+-]?\\d+)?"
                                          "|2#[01_]+|8#[0-7_]+|16#[0-9A-Fa-f_]+)$"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^(T|TIME)#-?(\\d+(\\.\\d+)?(ms|d|h|m|s)_?)+$"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^(D|DATE)#\\d{4}-\\d{1,2}-\\d{1,2}$"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^(TOD|TIME_OF_DAY)#\\d{1,2}:\\d{1,2}(:\\d{1,2}(\\.\\d+)?)?$"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^(DT|DATE_AND_TIME)#\\d{4}-\\d{1,2}-\\d{1,2}-\\d{1,2}:\\d{1,2}(:\\d{1,2}(\\.\\d+)?)?$"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^'([^'$\\x{0}-\\x{1f}\\x{7f}]|\\$[^\\x{0}-\\x{1f}\\x{7f}])*'$")),
    };
    for (const QRegularExpression &re : literals) {
        if (re.match(text).hasMatch())
            return true;
    }
    return false;
}
} // namespace

bool isValidStOperand(const QString &text)
{
    // The $ of a pattern also matches before a final line break, so line breaks have to be refused
    // here.
    if (text.isEmpty() || text.contains(QLatin1Char('\n')))
        return false;
    if (text.startsWith(QLatin1Char('%')))
        return IecAddress(text).isValid();
    return isIdentifierPath(text) || isLiteral(text);
}
