/*
 * Supplies the parts of an item's record that depend on the item and its page, and checks formats
 * by data type. An item's variable is looked up in the compiled variables of its display, and
 * visibilityIndex reduces the result to one number, with -1 for no variable. Errors are reported
 * under the page and item name and do not stop the caller.
 */
#include "DisplayImage.h"

#include "DisplayGraphicsObject.h"
#include "DisplayGraphicsScene.h"
#include "DisplayManager.h"
#include "foundation/SharedTables.h"

#include <QRegularExpression>

namespace DisplayImage {

QByteArray itemHead(const DisplayGraphicsObject *item, int kind, int x, int y, int width, int height,
                    qint32 visibility)
{
    // Only reports: the head is still built, five one-byte fields followed by the four-byte
    // visibility.
    if (width > 255 || height > 255 || width < 0 || height < 0)
        reportItemError(item, QStringLiteral("too large"));
    QByteArray out;
    putU8(out, kind);
    putU8(out, x);
    putU8(out, y);
    putU8(out, width);
    putU8(out, height);
    putI32(out, visibility);
    return out;
}

Binding resolveVariable(const DisplayGraphicsObject *item, const QString &name)
{
    const DisplayManager *display = item->display();
    return resolveVariable(display ? display->compiledVariables() : nullptr, name);
}

qint32 visibilityIndex(const DisplayGraphicsObject *item, bool skipExactTrue)
{
    if (item->isVisibleItemFalg())
        return -1;
    // The comparison is case-sensitive, so "True" goes on to the variable lookup.
    if (skipExactTrue && item->visibleItem() == QLatin1String("true"))
        return -1;
    const Binding b = resolveVariable(item, item->visibleItem());
    return b.bound && b.index >= 0 ? b.index : -1;
}

void reportItemError(const DisplayGraphicsObject *item, const QString &reason)
{
    const DisplayGraphicsScene *page = item->page();
    reportError((page ? page->pageName() : QString()) + QLatin1Char('.') + item->itemName(), reason);
}

bool isValidFormat(const QString &format, const QString &dataType)
{
    if (format.isEmpty())
        return true;
    // One or more conversions with nothing between them: "%04d" and "%d%x" match, "%d kg" does
    // not.
    static const QRegularExpression integer(QStringLiteral("^(%[+0]*\\d*(\\.\\d+)?[duxX])+$"));
    // Exactly one conversion, with free text around it and a percent sign written as %%:
    // "T=%5.1f%%" matches.
    static const QRegularExpression real(QStringLiteral("^([^%]|%%)*%[-+ #0]*\\d*(\\.\\d+)?[fFeEgG]([^%]|%%)*$"));
    // As for REAL, with an optional l before the letter, as in "%.2lf".
    static const QRegularExpression lreal(
        QStringLiteral("^([^%]|%%)*%[-+ #0]*\\d*(\\.\\d+)?l?[fFeEgG]([^%]|%%)*$"));
    static const QRegularExpression string(QStringLiteral("^([^%]|%%)*%-?\\d*(\\.\\d+)?s([^%]|%%)*$"));
    static const QRegularExpression time(QStringLiteral("^%[+0]*\\d*[Dhmst]"));
    switch (varTypeNameIndexes.value(dataType, 0)) {
    case VAR_TYPE_BOOL:
    case VAR_TYPE_SINT:
    case VAR_TYPE_INT:
    case VAR_TYPE_DINT:
    case VAR_TYPE_LINT:
    case VAR_TYPE_USINT:
    case VAR_TYPE_UINT:
    case VAR_TYPE_UDINT:
    case VAR_TYPE_ULINT:
    case VAR_TYPE_BYTE:
    case VAR_TYPE_WORD:
    case VAR_TYPE_DWORD:
    case VAR_TYPE_LWORD:
        return integer.match(format).hasMatch();
    case VAR_TYPE_REAL:
        return real.match(format).hasMatch();
    case VAR_TYPE_LREAL:
        return lreal.match(format).hasMatch();
    case VAR_TYPE_STRING:
        return string.match(format).hasMatch();
    case VAR_TYPE_TIME:
        return time.match(format).hasMatch();
    default:
        // DATE, TOD and DT ignore the text; for other types the controller's type decides.
        return true;
    }
}

} // namespace DisplayImage
