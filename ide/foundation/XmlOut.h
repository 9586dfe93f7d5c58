// Where a writer puts its elements: into the DOM, or into a record of every
// element, attribute and text it would write, in order, or both. An owner
// compares the record with the one of its last save and builds its elements
// again only when they differ; both come from the same writers, so nothing
// written can change without the record changing too.
#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QString>

struct XmlRecord
{
    QByteArray bytes;
    int elements = 0;
};

// Whether the children of `parent` are just what writing the record into it would make:
// the same elements in the same order with the same attributes and no others, the same
// texts and CDATA sections, nothing else. `skipped` children of `parent` itself (the
// parts of it another writer owns) are passed over. Any doubt is a mismatch.
bool xmlRecordMatches(const XmlRecord &record, const QDomElement &parent, bool (*skipped)(const QDomNode &) = nullptr);

class XmlOut
{
public:
    // Children of that element in the DOM.
    static XmlOut into(const QDomElement &parent) { return XmlOut(parent, nullptr, 0); }
    // Children of the owner's element, recorded.
    static XmlOut recordInto(XmlRecord *record) { return XmlOut(QDomElement(), record, 0); }
    // Children of that element in the DOM, recorded as they are written.
    static XmlOut intoRecorded(const QDomElement &parent, XmlRecord *record)
    {
        return XmlOut(parent, record, 0);
    }

    XmlOut appendChild(const QString &tag) const;
    void setAttribute(const QString &name, const QString &value) const;
    void setIntAttribute(const QString &name, int value) const;
    void appendText(const QString &text) const;
    void appendCDataSection(const QString &text) const;
    // Declares the XHTML prefix on the document root: done by the DOM's writer only,
    // the save of the whole document declares it as well.
    void declareXhtml() const;
    // The element written into the DOM; null when only recorded.
    const QDomElement &element() const { return m_element; }

private:
    XmlOut(const QDomElement &element, XmlRecord *record, int id)
        : m_element(element), m_record(record), m_id(id)
    { }
    void put(char op, const QString &text) const;
    void appendCharacters(const QString &text, bool cdata) const;

    QDomElement m_element;
    XmlRecord *m_record;
    int m_id; // the recorded element's number; the owner's element is 0
};
