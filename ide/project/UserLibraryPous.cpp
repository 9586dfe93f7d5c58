#include "UserLibraryPous.h"

#include <QFile>

#include "foundation/XmlDocumentReader.h"
#include "foundation/Utils.h"

namespace {
// Tag without a namespace prefix: the library reader matches local names.
QStringRef localName(const QDomElement &e)
{
    const QString &tag = e.tagName();
    const int colon = tag.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? QStringRef(&tag) : tag.midRef(colon + 1);
}

// The "pous" element the library reader (PouLibraryReader::readPouLibrary) takes:
// the first one at any depth, in document order. A .poulib holds it directly below
// the root, a standard PLCopen document inside "types"; copying only from the root's
// children would link and show the blocks of the latter but never write them.
QDomElement firstPous(const QDomElement &root)
{
    QDomElement e = root;
    while (!e.isNull()) {
        if (localName(e) == QLatin1String("pous"))
            return e;
        QDomElement next = e.firstChildElement();
        while (next.isNull() && !e.isNull() && e != root) {
            next = e.nextSiblingElement();
            if (next.isNull())
                e = e.parentNode().toElement();
        }
        e = next;
    }
    return QDomElement();
}
} // namespace

QStringList writeUserLibraryPous(QDomElement pous, const QStringList &libraryPaths)
{
    QStringList unreadable;
    if (pous.isNull())
        return unreadable;
    for (QDomNode n = pous.lastChild(); !n.isNull();) {
        QDomNode previous = n.previousSibling();
        const QDomElement e = n.toElement();
        if (!e.isNull() && e.attribute(QStringLiteral("isUserImpot")) == QLatin1String("true"))
            pous.removeChild(n);
        n = previous;
    }
    for (const QString &path : libraryPaths) {
        QFile file(path);
        QDomDocument library;
        if (!file.open(QIODevice::ReadOnly) || !XmlDocumentReader::parse(file.readAll(), &library, nullptr)) {
            unreadable << path;
            continue;
        }
        const QDomElement libraryPous = firstPous(library.documentElement());
        for (QDomElement pou = libraryPous.firstChildElement(); !pou.isNull(); pou = pou.nextSiblingElement()) {
            if (localName(pou) != QLatin1String("pou"))
                continue;
            QDomElement copy = pous.ownerDocument().importNode(pou, true).toElement();
            copy.setTagName(QStringLiteral("pou"));
            copy.setAttribute(QStringLiteral("isUserImpot"), QStringLiteral("true"));
            pous.appendChild(copy);
        }
    }
    return unreadable;
}
