// The text of a DOM document as QDomDocument::toByteArray writes it, but with every
// element's attributes in the order of their names, so the same content gives the same
// bytes in every process (the DOM's own writer follows a hash seeded per process). Made
// in one pass without its stream and copies, with the children of chosen childless
// elements given as text prepared beforehand (the bulky lists of a project are written
// straight from their model that way, without a DOM node each).
#pragma once

#include <QDomDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class QTextCodec;

// The order in which the document writer puts the attributes of an element that were set,
// in the given order and each once, through xmlSetAttribute: the order of their names.
class XmlAttributeOrder
{
public:
    explicit XmlAttributeOrder(const QStringList &namesAsSet);
    const QStringList &names() const { return m_names; }
    // Indices into the names as set, in written order.
    const QVector<int> &order() const { return m_order; }

private:
    QStringList m_names;
    QVector<int> m_order;
};

// Children text per element, made at the moment the document was filled.
class XmlPreparedChildren
{
public:
    // For a document written with that indentation.
    explicit XmlPreparedChildren(int indent = 1) : m_indent(indent) { }
    int indent() const { return m_indent; }
    void add(const QDomElement &element, const QString &text);
    // The text for that element, nullptr when there is none.
    const QString *find(const QDomElement &element) const;
    void clear();
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The characters of all prepared texts together.
    int textSize() const { return m_size; }
    // Puts the prepared children into their elements as nodes, for a writer of the whole DOM.
    void fillDocument();

private:
    int m_indent;
    int m_size = 0;
    QList<QPair<QDomElement, QString>> m_entries;
    mutable int m_next = 0;
};

// The written text of chosen elements, kept from one write of a document to the next.
// Before each write the owner of those elements names each with a stamp that it changes
// whenever the element or anything inside it changes; an element named with the stamp of
// its kept text, at the same depth and place, is written from that text.
class XmlKeptElements
{
public:
    // The elements of the next write, named in document order; one not named again is forgotten.
    void begin();
    void keep(const QDomElement &element, quint64 stamp);
    // No element is named for the next write.
    bool isEmpty() const { return m_entries.isEmpty(); }
    // A stamp that no element had before, for an owner whose element changed.
    static quint64 newStamp();

private:
    friend class XmlTextWriter;
    struct Entry
    {
        QDomElement element;
        quint64 stamp = 0;
        quint64 textStamp = 0;
        int depth = -1;
        int place = -1;
        int indent = -1;
        const void *codec = nullptr;
        QString text;
    };
    // The entry of an element being written; none for others.
    Entry *find(const QDomElement &element, const QString &tag);

    QList<Entry> m_entries;
    QList<Entry> m_previous;
    QStringList m_tags;
    int m_next = 0;
    int m_nextPrevious = 0;
};

class XmlTextWriter
{
public:
    // Escapes as the writer does for the encoding the document's declaration names (UTF-8 without one).
    explicit XmlTextWriter(const QDomDocument &document, int indent);

    // Whether every node of the document is one this writer writes: elements and attributes
    // without namespace, text, CDATA sections, comments, processing instructions, no document type.
    static bool canWrite(const QDomDocument &document);
    // False, with nothing written, when canWrite is false (found while writing).
    bool writeDocument(const QDomDocument &document, const XmlPreparedChildren *prepared = nullptr);
    // Elements whose text the writer takes from and keeps in there.
    void setKept(XmlKeptElements *kept) { m_kept = kept; }
    // The depth the document writer gives that element (the document element: 0).
    static int depthOf(const QDomNode &node);

    // Pieces for prepared children, each a whole line: values in the order of the names as set.
    void emptyElement(int depth, const QString &tag, const XmlAttributeOrder &attributes, const QString *values);
    void openElement(int depth, const QString &tag, const XmlAttributeOrder &attributes, const QString *values);
    void closeElement(int depth, const QString &tag);

    const QString &text() const { return m_out; }
    QString takeText();
    QByteArray toUtf8() const { return m_out.toUtf8(); }

private:
    // Where a node stands among its siblings, known to the loop over them.
    struct Place
    {
        int depth;
        bool inElement;
        bool afterText;
        bool beforeText;
    };
    // The children from `first` on; whether the last is text.
    bool writeChildren(const QDomNode &first, int depth, bool inElement, const XmlPreparedChildren *prepared,
                       bool *lastIsText);
    bool writeNode(const QDomNode &node, const Place &place, const XmlPreparedChildren *prepared);
    bool writeElement(const QDomElement &element, const Place &place, const XmlPreparedChildren *prepared);
    bool writeElementText(const QDomElement &element, const QString &tag, const Place &place,
                          const XmlPreparedChildren *prepared);
    void startTag(int depth, const QString &tag, const XmlAttributeOrder &attributes, const QString *values);
    void indentation(int depth);
    void escaped(const QString &value, bool quotes, bool normalize, bool lineEnds);
    bool encodable(QChar c) const;

    QString m_out;
    int m_indent;
    QTextCodec *m_codec = nullptr;
    XmlKeptElements *m_kept = nullptr;
    bool m_utf8 = true;
    bool m_ascii[128];
};

// The one way the IDE turns a whole document into the text of a file: UTF-8 (no
// declaration of its own), attributes in the order of their names.
QString xmlDocumentText(const QDomDocument &document, int indent = 1, XmlKeptElements *kept = nullptr);
QByteArray xmlDocumentBytes(const QDomDocument &document, int indent = 1);
