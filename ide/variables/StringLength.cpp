/*
 * Takes apart type texts of the form "STRING[n]" with one shared pattern, on which the length, the
 * bare type and the refusal all rest.
 */
#include "StringLength.h"

#include <QRegularExpression>

namespace {

// "STRING[" length "]", the length's text as typed.
bool splitStringType(const QString &type, QString *length)
{
    // Anchored, so text before or after the form fails the match; case is ignored, and "string [
    // 80 ]" yields "80".
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*STRING\\s*\\[([^\\]]*)\\]\\s*")),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(type);
    if (!m.hasMatch())
        return false;
    *length = m.captured(1).trimmed();
    return true;
}

} // namespace

int declaredStringLength(const QString &type)
{
    QString text;
    if (!splitStringType(type, &text))
        return 0;
    bool ok = false;
    const int length = text.toInt(&ok);
    // Zero stands for no usable length: "STRING[126]" gives 126, while "STRING[127]", "STRING[0]"
    // and "STRING[]" give 0 and so get a refusal.
    return ok && length >= 1 && length <= maxStringLength ? length : 0;
}

QString typeWithoutLength(const QString &type)
{
    QString text;
    return splitStringType(type, &text) ? QStringLiteral("STRING") : type;
}

QString stringLengthRefusal(const QString &type)
{
    QString text;
    if (!splitStringType(type, &text) || declaredStringLength(type) > 0)
        return QString();
    return QStringLiteral("The type \"%1\" is refused: the length of a STRING is a whole number from 1 to %2.")
        .arg(type.trimmed())
        .arg(maxStringLength);
}
