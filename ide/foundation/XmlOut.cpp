/*
 * Writes elements, attributes and text into a DOM, into a byte record, or into both, and can
 * replay a record against an existing DOM. Each entry holds an operation letter, the number of the
 * element it applies to and a text, followed by a value for attributes. Elements are numbered from
 * 1 in the order of their creation, with 0 for the owner, and the replay counts the same way, so
 * writer and reader must change together.
 */
#include "XmlOut.h"

#include <QDomDocument>
#include <QVector>

#include <cstring>

#include "Utils.h"

namespace {
// The int goes out in the machine's own layout and is read back the same way; the record is no
// portable format.
void putInt(QByteArray &bytes, int value) { bytes.append(reinterpret_cast<const char *>(&value), sizeof value); }

// Length first: no two sequences of texts give the same bytes.
void putText(QByteArray &bytes, const QString &text)
{
    putInt(bytes, text.size());
    bytes.append(reinterpret_cast<const char *>(text.constData()), int(text.size() * sizeof(QChar)));
}
// Reads back what put(), putInt() and putText() wrote.
class RecordReader
{
public:
    explicit RecordReader(const QByteArray &bytes) : m_at(bytes.constData()), m_end(bytes.constData() + bytes.size()) { }
    bool atEnd() const { return m_at == m_end; }
    bool op(char *value) { return take(value, 1); }
    bool integer(int *value) { return take(value, sizeof *value); }
    bool text(QString *value)
    {
        int size = 0;
        // Checked before the resize, so a damaged length neither allocates nor reads too much:
        // with 5 bytes left, 5 / 2 = 2 characters fit and a size of 3 is refused.
        if (!integer(&size) || size < 0 || (m_end - m_at) / qint64(sizeof(QChar)) < size)
            return false;
        // Into the caller's text, whose room is used again for every piece.
        value->resize(size);
        std::memcpy(value->data(), m_at, size_t(size) * sizeof(QChar));
        m_at += size * qint64(sizeof(QChar));
        return true;
    }

private:
    bool take(void *value, size_t size)
    {
        if (size_t(m_end - m_at) < size)
            return false;
        std::memcpy(value, m_at, size);
        m_at += size;
        return true;
    }
    const char *m_at;
    const char *m_end;
};
} // namespace

bool xmlRecordMatches(const XmlRecord &record, const QDomElement &parent, bool (*skipped)(const QDomNode &))
{
    struct Open
    {
        QDomElement element;
        QDomNode next; // the child the record comes to next
        int attributes = 0;
    };
    // Slot 0 is the parent, hence the extra one. The size is fixed here, so the reference taken in
    // the loop stays valid while slots are filled.
    QVector<Open> open(record.elements + 1);
    open[0] = {parent, parent.firstChild(), 0};
    const auto nextOf = [&](int id) {
        QDomNode n = open[id].next;
        while (id == 0 && skipped && !n.isNull() && skipped(n))
            n = n.nextSibling();
        return n;
    };
    int made = 0;
    RecordReader in(record.bytes);
    QString text;
    QString value;
    while (!in.atEnd()) {
        char op = 0;
        int id = -1;
        if (!in.op(&op) || !in.integer(&id) || id < 0 || id > made || !in.text(&text))
            return false;
        Open &at = open[id];
        switch (op) {
        case 'E': {
            const QDomNode n = nextOf(id);
            // The last test keeps made within the slots when the bytes hold more elements than the
            // count says.
            if (!n.isElement() || n.toElement().tagName() != text || made == record.elements)
                return false;
            at.next = n.nextSibling();
            open[++made] = {n.toElement(), n.firstChild(), 0};
            break;
        }
        case 'A':
        case 'I': {
            int number = 0;
            if (op == 'A' ? !in.text(&value) : !in.integer(&number))
                return false;
            // Numbers are compared as decimal text: 7 matches "7" but not "07".
            if (op == 'I')
                value.setNum(number);
            const QDomAttr attribute = id == 0 ? QDomAttr() : at.element.attributeNode(text);
            if (attribute.isNull() || attribute.value() != value)
                return false;
            // An attribute recorded twice counts twice while the DOM holds it once, so the final
            // count then differs.
            ++at.attributes;
            break;
        }
        case 'T':
        case 'C': {
            const QDomNode n = nextOf(id);
            // A comment is character data too and is ruled out separately. One entry stands for
            // one node: two texts recorded in a row do not match a single node holding both.
            if (id == 0 || n.isCDATASection() != (op == 'C') || !n.isCharacterData() || n.isComment()
                || n.toCharacterData().data() != text)
                return false;
            at.next = n.nextSibling();
            break;
        }
        default:
            return false;
        }
    }
    if (made != record.elements || !nextOf(0).isNull())
        return false;
    // Children or attributes left over in a matched element are a mismatch; the loop starts at 1
    // because the parent's own attributes are not compared.
    for (int id = 1; id <= made; ++id)
        if (!open[id].next.isNull() || open[id].element.attributes().count() != open[id].attributes)
            return false;
    return true;
}

void XmlOut::put(char op, const QString &text) const
{
    m_record->bytes.append(op);
    putInt(m_record->bytes, m_id);
    putText(m_record->bytes, text);
}

// The entry names the parent, then the new element takes the next number: a first child writes 'E'
// with 0 and becomes 1, its own child writes 'E' with 1 and becomes 2.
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
    // The letter differs from 'A', so 5 set as a number and "5" set as text give different
    // records.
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
