// Elements compared with their attributes in name order: the files give that order no meaning.
#pragma once

#include <QDomElement>
#include <QStringList>

inline QString canonical(const QDomElement &e)
{
    QStringList attributes;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes << map.item(i).nodeName() + "=" + map.item(i).nodeValue();
    attributes.sort();
    QString text = e.tagName() + "[" + attributes.join(",") + "](";
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        text += canonical(c);
    return text + ")";
}
