#include "UserLibraryPous.h"

#include <QFile>

#include "PlcDocumentFile.h"
#include "Utils.h"

QStringList writeUserLibraryPous(QDomElement pous, const QStringList &libraryPaths)
{
    QStringList unreadable;
    if (pous.isNull())
        return unreadable;
    for (QDomNode n = pous.lastChild(); !n.isNull();) {
        QDomNode previous = n.previousSibling();
        const QDomElement e = n.toElement();
        if (e.tagName() == QLatin1String("pou") && e.attribute(QStringLiteral("isUserImpot")) == QLatin1String("true"))
            pous.removeChild(n);
        n = previous;
    }
    for (const QString &path : libraryPaths) {
        QFile file(path);
        QDomDocument library;
        if (!file.open(QIODevice::ReadOnly) || !PlcDocumentFile::parseXml(file.readAll(), &library, nullptr)) {
            unreadable << path;
            continue;
        }
        const QDomElement root = library.documentElement();
        for (QDomElement p = root.firstChildElement(QStringLiteral("pous")); !p.isNull();
             p = p.nextSiblingElement(QStringLiteral("pous"))) {
            for (QDomElement pou = p.firstChildElement(QStringLiteral("pou")); !pou.isNull();
                 pou = pou.nextSiblingElement(QStringLiteral("pou"))) {
                QDomElement copy = pous.ownerDocument().importNode(pou, true).toElement();
                copy.setAttribute(QStringLiteral("isUserImpot"), QStringLiteral("true"));
                pous.appendChild(copy);
            }
        }
    }
    return unreadable;
}
