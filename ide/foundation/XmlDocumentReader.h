// The one way the IDE reads XML from outside (project files, plc.xml,
// display.xml, libraries, clipboards, catalogues, register files, ...):
// no document type (so no entity expansion and nothing fetched) and a limit on
// nesting and on the length of names, checked by a stream pass before the DOM is
// built, and on the attributes of an element and the length of XML names,
// checked on the text before that pass, so a hostile file ends in a located
// message instead of a crash or a window that takes minutes to show.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QString>

class XmlDocumentReader
{
public:
    // Far above what a person writes or the IDE itself produces.
    static constexpr int MaxDepth = 256;
    // The longest name (attributes "name", "formalParameter" and "...Name") taken.
    static constexpr int MaxNameLength = 1024;

    // Bytes are decoded as their XML declaration says (UTF-8 by default).
    static bool parse(const QByteArray &data, QDomDocument *document, QString *error = nullptr);
    // Text that is already decoded (its encoding declaration is ignored).
    static bool parse(const QString &text, QDomDocument *document, QString *error = nullptr);
    // Only the checks, without building a document.
    static bool check(const QByteArray &data, QString *error = nullptr);
    static bool check(const QString &text, QString *error = nullptr);
    // The document type and the nesting only, for stream readers that take
    // what they can of a file that is cut short.
    static bool checkTypeAndNesting(const QByteArray &data, QString *error = nullptr);
};
