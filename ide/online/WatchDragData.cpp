#include "WatchDragData.h"

#include <QDataStream>
#include <QMimeData>

namespace {
QByteArray pathPayload(const QString &path)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << path;
    return payload;
}
} // namespace

QMimeData *WatchDragData::forShownValue(const QString &instance, const QString &name, const IndexLookup &indexOf)
{
    auto *mime = new QMimeData;
    const QString qualified = instance.isEmpty() ? name : instance + QLatin1Char('.') + name;
    // A global named in a body is found, as the value box finds it, under its own name.
    const bool global = !instance.isEmpty() && indexOf && indexOf(qualified.toUpper()) < 0
                        && indexOf(name.toUpper()) >= 0;
    if (global || instance.isEmpty())
        mime->setData(QStringLiteral("globalVariable"), pathPayload(name));
    else
        mime->setData(QStringLiteral("instanceVariable"), pathPayload(qualified));
    mime->setText(global || instance.isEmpty() ? name : qualified);
    return mime;
}
