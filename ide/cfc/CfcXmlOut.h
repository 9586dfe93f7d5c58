// Where the items of a CFC body write their elements: into the DOM, or into a
// record of every element, attribute and text they would write, in order, or both. The
// body compares the record with the one of its last save and builds its
// elements again only when they differ; both come from the same writers, so
// nothing an item writes can change without the record changing too.
#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QString>

struct CfcXmlRecord
{
    QByteArray bytes;
    int elements = 0;
};

class CfcXmlOut
{
public:
    // Children of that element in the DOM.
    static CfcXmlOut into(const QDomElement &parent) { return CfcXmlOut(parent, nullptr, 0); }
    // Children of the body, recorded.
    static CfcXmlOut recordInto(CfcXmlRecord *record) { return CfcXmlOut(QDomElement(), record, 0); }
    // Children of that element in the DOM, recorded as they are written.
    static CfcXmlOut intoRecorded(const QDomElement &parent, CfcXmlRecord *record)
    {
        return CfcXmlOut(parent, record, 0);
    }

    CfcXmlOut appendChild(const QString &tag) const;
    void setAttribute(const QString &name, const QString &value) const;
    void setIntAttribute(const QString &name, int value) const;
    void appendText(const QString &text) const;
    void appendCDataSection(const QString &text) const;
    // Declares the XHTML prefix on the document root: done by the DOM's writer only,
    // the save of the whole document declares it as well.
    void declareXhtml() const;

private:
    CfcXmlOut(const QDomElement &element, CfcXmlRecord *record, int id)
        : m_element(element), m_record(record), m_id(id)
    { }
    void put(char op, const QString &text) const;
    void appendCharacters(const QString &text, bool cdata) const;

    QDomElement m_element;
    CfcXmlRecord *m_record;
    int m_id; // the recorded element's number; the body is 0
};
