#include "DisplayImage.h"

#include "DisplayGraphicsObject.h"
#include "DisplayGraphicsScene.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "online/VarCsvToMap.h"

#include <QRegularExpression>

#include <cstring>

namespace DisplayImage {

void putU8(QByteArray &out, int value) { out.append(char(quint8(value & 0xFF))); }

void putU16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void putU32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

void putI32(QByteArray &out, qint32 value) { putU32(out, quint32(value)); }

void putF32(QByteArray &out, float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(out, bits);
}

Binding resolveVariable(const QString &name)
{
    Binding b;
    const auto &table = VarCsvToMap::instance()->varsByName;
    const auto it = table.constFind(name.toUpper());
    if (it == table.cend())
        return b;
    b.bound = true;
    b.index = it->index;
    b.typeCode = it->type;
    return b;
}

QByteArray itemHead(const DisplayGraphicsObject *item, int kind, int x, int y, int width, int height,
                    qint32 visibility)
{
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

qint32 visibilityIndex(const DisplayGraphicsObject *item, bool skipExactTrue)
{
    if (item->isVisibleItemFalg())
        return -1;
    if (skipExactTrue && item->visibleItem() == QLatin1String("true"))
        return -1;
    const Binding b = resolveVariable(item->visibleItem());
    return b.bound && b.index >= 0 ? b.index : -1;
}

void reportError(const QString &where, const QString &reason)
{
    compileWarningLists.addDisplayWarning(QStringLiteral("error: display \"%1\" %2!").arg(where, reason));
}

void reportItemError(const DisplayGraphicsObject *item, const QString &reason)
{
    const DisplayGraphicsScene *page = item->page();
    reportError((page ? page->pageName() : QString()) + QLatin1Char('.') + item->itemName(), reason);
}

QByteArray resourceRecord(const QList<QByteArray> &entries)
{
    QByteArray out;
    putU32(out, quint32(entries.size()));
    quint32 offset = 0;
    for (const QByteArray &e : entries) {
        putU32(out, offset);
        offset += quint32(e.size());
    }
    for (const QByteArray &e : entries)
        out.append(e);
    return out;
}

void padToFour(QByteArray &section)
{
    while (section.size() % 4)
        section.append(char(0xFF));
}

QByteArray resourceSection(const QList<QByteArray> &records)
{
    QByteArray out = resourceRecord(records);
    padToFour(out);
    return out;
}

bool isValidFormat(const QString &format, const QString &dataType)
{
    if (format.isEmpty())
        return true;
    static const QRegularExpression integer(QStringLiteral("^(%[+0]*\\d*(\\.\\d+)?[duxX])+$"));
    static const QRegularExpression real(QStringLiteral("^([^%]|%%)*%[-+ #0]*\\d*(\\.\\d+)?[fFeEgG]([^%]|%%)*$"));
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
