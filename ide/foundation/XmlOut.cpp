#include "XmlOut.h"

#include <QDomDocument>

#include "Utils.h"

const QString XhtmlNamespace = QStringLiteral("http://www.w3.org/1999/xhtml");

namespace {
void putInt(QByteArray &bytes, int value) { bytes.append(reinterpret_cast<const char *>(&value), sizeof value); }

// Length first: no two sequences of texts give the same bytes.
void putText(QByteArray &bytes, const QString &text)
{
    putInt(bytes, text.size());
    bytes.append(reinterpret_cast<const char *>(text.constData()), int(text.size() * sizeof(QChar)));
}
} // namespace

void XmlOut::put(char op, const QString &text) const
{
    m_record->bytes.append(op);
    putInt(m_record->bytes, m_id);
    putText(m_record->bytes, text);
}

XmlOut XmlOut::appendChild(const QString &tag) const
{
    int id = 0;
    if (m_record) {
        put('E', tag);
        id = ++m_record->elements;
    }
    QDomElement e;
    if (!m_element.isNull()) {
        e = m_element.ownerDocument().createElement(tag);
        QDomElement parent = m_element;
        parent.appendChild(e);
    }
    return XmlOut(e, m_record, id);
}

void XmlOut::setAttribute(const QString &name, const QString &value) const
{
    if (m_record) {
        put('A', name);
        putText(m_record->bytes, value);
    }
    if (!m_element.isNull())
        xmlSetAttribute(m_element, name, value);
}

void XmlOut::setIntAttribute(const QString &name, int value) const
{
    if (m_record) {
        put('I', name);
        putInt(m_record->bytes, value);
    }
    if (!m_element.isNull())
        xmlSetIntAttribute(m_element, name, value);
}

void XmlOut::appendText(const QString &text) const { appendCharacters(text, false); }

void XmlOut::appendCDataSection(const QString &text) const { appendCharacters(text, true); }

void XmlOut::appendCharacters(const QString &text, bool cdata) const
{
    if (m_record)
        put(cdata ? 'C' : 'T', text);
    if (m_element.isNull())
        return;
    QDomElement e = m_element;
    QDomDocument document = e.ownerDocument();
    e.appendChild(cdata ? QDomNode(document.createCDATASection(text)) : QDomNode(document.createTextNode(text)));
}

void XmlOut::declareXhtml() const
{
    if (!m_element.isNull())
        ensureXhtmlNamespace(m_element.ownerDocument());
}

void ensureXhtmlNamespace(QDomDocument document)
{
    QDomElement root = document.documentElement();
    if (!root.isNull() && !root.hasAttribute(QStringLiteral("xmlns:xhtml")))
        root.setAttribute(QStringLiteral("xmlns:xhtml"), XhtmlNamespace);
}
