/*
 * Turns a DOM document into text in one recursive pass that appends to a single buffer, with
 * attributes sorted by name. An element may take a shortcut: text kept from an earlier write while
 * its stamp and surroundings still agree, or prepared text in place of missing children. A node
 * the writer does not handle makes each level return false, and the buffer is cut back to its
 * former length; xmlDocumentText then tries a namespace-free copy and at last the DOM's own
 * output.
 */
#include "XmlTextWriter.h"

#include <QAtomicInteger>
#include <QRegularExpression>
#include <QTextCodec>
#include <QVarLengthArray>

#include <algorithm>

// Sorts indices instead of names, so values can stay in the order they were set: the names type,
// id, name give the order 1, 2, 0.
XmlAttributeOrder::XmlAttributeOrder(const QStringList &namesAsSet) : m_names(namesAsSet)
{
    for (int i = 0; i < namesAsSet.size(); ++i)
        m_order << i;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) { return namesAsSet[a] < namesAsSet[b]; });
}

void XmlPreparedChildren::add(const QDomElement &element, const QString &text)
{
    m_entries.append({element, text});
    m_size += text.size();
}

// Equal elements means the same node, not equal content. A hit moves the cursor behind it; when
// the cursor's entry is not the one, the search runs from the start. The returned pointer refers
// to the stored entry, so clear() ends it.
const QString *XmlPreparedChildren::find(const QDomElement &element) const
{
    // The document is written in the order it was filled: the next entry is the usual one.
    if (m_next < m_entries.size() && m_entries[m_next].first == element)
        return &m_entries[m_next++].second;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == element) {
            m_next = i + 1;
            return &m_entries[i].second;
        }
    return nullptr;
}

void XmlPreparedChildren::fillDocument()
{
    for (const auto &entry : qAsConst(m_entries)) {
        // An element that has child nodes is left alone, so a second call does not add the
        // children twice.
        if (entry.second.isEmpty() || entry.first.hasChildNodes())
            continue;
        QDomDocument children;
        // The prepared text is a row of sibling elements without a root, which the parser would
        // refuse, hence the wrapping element.
        if (!children.setContent(QStringLiteral("<c>") + entry.second + QStringLiteral("</c>")))
            continue;
        QDomElement element = entry.first;
        // The nodes belong to the temporary document, so copies are imported; walking by elements
        // drops the line breaks and blanks between them.
        for (QDomElement c = children.documentElement().firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            element.appendChild(element.ownerDocument().importNode(c, true));
    }
}

void XmlPreparedChildren::clear()
{
    m_entries.clear();
    m_next = 0;
    m_size = 0;
}

// The entries of the last write become the pool that keep() takes texts from; what is not taken is
// dropped at the next call.
void XmlKeptElements::begin()
{
    m_previous = std::move(m_entries);
    m_entries.clear();
    m_tags.clear();
    m_next = 0;
    m_nextPrevious = 0;
}

// Carries the kept text and its textStamp over to the new entry and sets the new stamp;
// writeElement uses the text again only if the two stamps are equal.
void XmlKeptElements::keep(const QDomElement &element, quint64 stamp)
{
    Entry entry;
    // Named in the order of the write before: the next earlier entry is the usual one.
    for (int i = 0; i < m_previous.size(); ++i) {
        // The scan starts behind the last hit and wraps: with 5 entries and a cursor of 4 it
        // visits 4, 0, 1, 2, 3.
        const int at = (m_nextPrevious + i) % m_previous.size();
        if (m_previous[at].element == element) {
            entry = std::move(m_previous[at]);
            m_previous[at].element = QDomElement();
            m_nextPrevious = at + 1;
            break;
        }
    }
    entry.element = element;
    entry.stamp = stamp;
    m_entries.append(std::move(entry));
    if (!m_tags.contains(element.tagName()))
        m_tags.append(element.tagName());
}

quint64 XmlKeptElements::newStamp()
{
    static QAtomicInteger<quint64> last;
    // Counts from 1, so 0 stays free to mean no stamp, and being atomic it gives callers in
    // different threads different numbers.
    return ++last;
}

XmlKeptElements::Entry *XmlKeptElements::find(const QDomElement &element, const QString &tag)
{
    if (!m_tags.contains(tag) || m_entries.isEmpty())
        return nullptr;
    for (int i = 0; i < m_entries.size(); ++i) {
        const int at = (m_next + i) % m_entries.size();
        if (m_entries[at].element == element) {
            m_next = at + 1;
            return &m_entries[at];
        }
    }
    return nullptr;
}

XmlTextWriter::XmlTextWriter(const QDomDocument &document, int indent) : m_indent(indent)
{
    // The codec decides which characters go out as character references.
    const QDomNode first = document.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml")) {
        static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*((\"([^\"]*)\")|('([^']*)'))"));
        const QRegularExpressionMatch match = encoding.match(first.nodeValue());
        // Group 3 holds a name in double quotes, group 5 one in single quotes; an unknown name
        // leaves the codec null and UTF-8 is taken below.
        QString name = match.captured(3);
        if (name.isEmpty())
            name = match.captured(5);
        if (!name.isEmpty())
            m_codec = QTextCodec::codecForName(name.toLatin1());
    }
    if (!m_codec)
        m_codec = QTextCodec::codecForName("UTF-8");
    m_utf8 = m_codec && m_codec->mibEnum() == 106;
    for (int c = 0; c < 128; ++c)
        m_ascii[c] = !m_codec || m_codec->canEncode(QChar(c));
}

namespace {
// Goes through the whole subtree; one namespace on an element or attribute is enough to refuse,
// and so is a node kind that writeNode has no case for.
bool writableNode(const QDomNode &node)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        if (!node.namespaceURI().isNull())
            return false;
        const QDomNamedNodeMap attributes = node.attributes();
        for (int i = 0; i < attributes.count(); ++i)
            if (!attributes.item(i).namespaceURI().isNull())
                return false;
        for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
            if (!writableNode(c))
                return false;
        return true;
    }
    case QDomNode::TextNode:
    case QDomNode::CDATASectionNode:
    case QDomNode::CommentNode:
    case QDomNode::ProcessingInstructionNode:
        return true;
    default:
        return false;
    }
}
} // namespace

bool XmlTextWriter::canWrite(const QDomDocument &document)
{
    if (!document.doctype().name().isEmpty())
        return false;
    for (QDomNode n = document.firstChild(); !n.isNull(); n = n.nextSibling())
        if (!writableNode(n))
            return false;
    return true;
}

bool XmlTextWriter::writeDocument(const QDomDocument &document, const XmlPreparedChildren *prepared)
{
    // The buffer may already hold pieces, so a failure cuts it back to this length and not to
    // nothing.
    const int start = m_out.size();
    // The prepared lists are most of a project: one buffer for all, not one growth after another.
    if (prepared)
        m_out.reserve(start + prepared->textSize() + 65536);
    bool lastIsText = false;
    // To the DOM's own writer a negative indent means no added white space at all; the line breaks
    // written here cannot follow that, so it is refused.
    const bool ok = m_indent >= 0 && document.doctype().name().isEmpty()
        && writeChildren(document.firstChild(), 0, false, prepared, &lastIsText);
    if (!ok)
        m_out.truncate(start);
    return ok;
}

int XmlTextWriter::depthOf(const QDomNode &node)
{
    int depth = 0;
    // The document itself is not counted: the root element gives 0, its child 1, a grandchild 2.
    for (QDomNode p = node.parentNode(); !p.isNull() && !p.isDocument(); p = p.parentNode())
        ++depth;
    return depth;
}

void XmlTextWriter::indentation(int depth)
{
    if (m_indent <= 0 || depth <= 0)
        return;
    // Appended from one run of blanks, not a string made for each line.
    static const QString blanks(256, QLatin1Char(' '));
    for (int n = depth * m_indent; n > 0; n -= blanks.size())
        m_out.append(blanks.constData(), qMin(n, blanks.size()));
}

bool XmlTextWriter::encodable(QChar c) const
{
    if (c.unicode() < 128)
        return m_ascii[c.unicode()];
    if (!m_codec)
        return true;
    // UTF-8 covers every character but half of a surrogate pair, which is left to the codec.
    if (m_utf8 && !c.isSurrogate())
        return true;
    return m_codec->canEncode(c);
}

// Copies plain stretches whole and breaks them at a character that needs replacing: for "a<b"
// flush(1) appends "a" and sets plain to 2, the entity follows, and the remaining "b" is appended
// after the loop.
void XmlTextWriter::escaped(const QString &value, bool quotes, bool normalize, bool lineEnds)
{
    const QChar *data = value.constData();
    const int size = value.size();
    int plain = 0; // start of the run not yet copied
    auto flush = [&](int i) {
        if (i > plain)
            m_out.append(data + plain, i - plain);
        plain = i + 1;
    };
    auto reference = [&](ushort code) {
        m_out.append(QLatin1String("&#x"));
        m_out.append(QString::number(code, 16));
        m_out.append(QLatin1Char(';'));
    };
    for (int i = 0; i < size; ++i) {
        const QChar c = data[i];
        const ushort u = c.unicode();
        if (u == '<') {
            flush(i);
            m_out.append(QLatin1String("&lt;"));
        } else if (quotes && u == '"') {
            flush(i);
            m_out.append(QLatin1String("&quot;"));
        } else if (u == '&') {
            flush(i);
            m_out.append(QLatin1String("&amp;"));
        } else if (u == '>' && i >= 2 && data[i - 1] == QLatin1Char(']') && data[i - 2] == QLatin1Char(']')) {
            // XML does not allow "]]>" in text, so the sign is replaced after two closing brackets
            // and kept as it is elsewhere.
            flush(i);
            m_out.append(QLatin1String("&gt;"));
        } else if (normalize && (u == 0xA || u == 0xD || u == 0x9)) {
            // A parser turns raw line breaks and tabs in attribute values into blanks; as
            // references they survive.
            flush(i);
            reference(u);
        } else if (lineEnds && u == 0xD) {
            // A raw carriage return would be read back as a line feed.
            flush(i);
            m_out.append(QLatin1String("&#xd;"));
        } else if (!encodable(c)) {
            flush(i);
            reference(u);
        }
    }
    if (size > plain)
        m_out.append(data + plain, size - plain);
}

bool XmlTextWriter::writeChildren(const QDomNode &first, int depth, bool inElement,
                                  const XmlPreparedChildren *prepared, bool *lastIsText)
{
    Place place {depth, inElement, false, false};
    QDomNode next;
    for (QDomNode c = first; !c.isNull(); c = next) {
        // The next sibling is fetched first, because a node must know whether text follows before
        // it writes its own line break.
        next = c.nextSibling();
        const bool isText = c.isText();
        place.beforeText = !next.isNull() && next.isText();
        if (!writeNode(c, place, prepared))
            return false;
        place.afterText = isText;
        *lastIsText = isText;
    }
    return true;
}

bool XmlTextWriter::writeNode(const QDomNode &node, const Place &place, const XmlPreparedChildren *prepared)
{
    const int depth = place.depth;
    switch (node.nodeType()) {
    case QDomNode::ElementNode:
        return writeElement(node.toElement(), place, prepared);
    case QDomNode::TextNode:
        escaped(node.nodeValue(), !place.inElement, false, true);
        return true;
    case QDomNode::CDATASectionNode:
        m_out.append(QLatin1String("<![CDATA["));
        m_out.append(node.nodeValue());
        m_out.append(QLatin1String("]]>"));
        return true;
    case QDomNode::CommentNode: {
        // White space next to text would become part of that text, so the indentation and the line
        // break are left out there.
        if (!place.afterText)
            indentation(depth);
        const QString value = node.nodeValue();
        m_out.append(QLatin1String("<!--"));
        m_out.append(value);
        // A comment must not end in "--->", so a value "a-" gets a blank before the closing mark.
        if (value.endsWith(QLatin1Char('-')))
            m_out.append(QLatin1Char(' '));
        m_out.append(QLatin1String("-->"));
        if (!place.beforeText)
            m_out.append(QLatin1Char('\n'));
        return true;
    }
    case QDomNode::ProcessingInstructionNode:
        m_out.append(QLatin1String("<?"));
        m_out.append(node.nodeName());
        m_out.append(QLatin1Char(' '));
        m_out.append(node.nodeValue());
        m_out.append(QLatin1String("?>\n"));
        return true;
    default:
        return false;
    }
}

bool XmlTextWriter::writeElement(const QDomElement &element, const Place &place, const XmlPreparedChildren *prepared)
{
    if (!element.namespaceURI().isNull())
        return false;
    const QString tag = element.tagName();
    XmlKeptElements::Entry *kept = m_kept && !prepared ? m_kept->find(element, tag) : nullptr;
    if (!kept)
        return writeElementText(element, tag, place, prepared);
    // Packs the surroundings into bits: inside an element (1), no text before, text after (4)
    // gives 5.
    const int where = int(place.inElement) | int(place.afterText) << 1 | int(place.beforeText) << 2;
    // Depth, place, indent and codec must agree because the kept text includes its own
    // indentation, line break and escapes.
    if (kept->textStamp == kept->stamp && kept->stamp != 0 && kept->depth == place.depth && kept->place == where
        && kept->indent == m_indent && kept->codec == m_codec) {
        m_out.append(kept->text);
        return true;
    }
    const int start = m_out.size();
    // The entry pointer is held across the nested writes, which look up entries but must not add
    // any. A failure leaves before the entry is touched.
    if (!writeElementText(element, tag, place, prepared))
        return false;
    kept->text = m_out.mid(start);
    kept->textStamp = kept->stamp;
    kept->depth = place.depth;
    kept->place = where;
    kept->indent = m_indent;
    kept->codec = m_codec;
    return true;
}

bool XmlTextWriter::writeElementText(const QDomElement &element, const QString &tag, const Place &place,
                                     const XmlPreparedChildren *prepared)
{
    const int depth = place.depth;
    if (!place.afterText)
        indentation(depth);
    m_out.append(QLatin1Char('<'));
    m_out.append(tag);
    // The attribute map is a hash seeded per process: sorted by name, the same content
    // gives the same bytes in every process.
    const QDomNamedNodeMap attributes = element.attributes();
    const int count = attributes.count();
    // Name and value read once; most elements have a few attributes, kept on the stack.
    QVarLengthArray<QPair<QString, QString>, 8> sorted;
    for (int i = 0; i < count; ++i) {
        const QDomNode a = attributes.item(i);
        if (!a.namespaceURI().isNull())
            return false;
        sorted.append({a.nodeName(), a.nodeValue()});
    }
    if (count > 1)
        std::sort(sorted.begin(), sorted.end(), [](const QPair<QString, QString> &a, const QPair<QString, QString> &b) {
            return a.first < b.first;
        });
    for (const QPair<QString, QString> &a : qAsConst(sorted)) {
        m_out.append(QLatin1Char(' '));
        m_out.append(a.first);
        m_out.append(QLatin1String("=\""));
        escaped(a.second, true, true, false);
        m_out.append(QLatin1Char('"'));
    }
    const QDomNode first = element.firstChild();
    // Prepared text is looked up just for an element without child nodes, so real children win.
    const QString *text = first.isNull() && prepared ? prepared->find(element) : nullptr;
    if (!first.isNull()) {
        m_out.append(QLatin1Char('>'));
        if (!first.isText())
            m_out.append(QLatin1Char('\n'));
        bool lastIsText = false;
        if (!writeChildren(first, depth + 1, true, prepared, &lastIsText))
            return false;
        if (!lastIsText)
            indentation(depth);
        m_out.append(QLatin1String("</"));
        m_out.append(tag);
        m_out.append(QLatin1Char('>'));
    } else if (text && !text->isEmpty()) {
        // Prepared children are whole lines of elements.
        m_out.append(QLatin1String(">\n"));
        // Goes in unescaped: it must be built for depth + 1 and end with a line break, or the end
        // tag lands on its last line.
        m_out.append(*text);
        indentation(depth);
        m_out.append(QLatin1String("</"));
        m_out.append(tag);
        m_out.append(QLatin1Char('>'));
    } else {
        m_out.append(QLatin1String("/>"));
    }
    if (!place.beforeText)
        m_out.append(QLatin1Char('\n'));
    return true;
}

// Needs a value for each name, in the order the names were set: the names type, id with the values
// INT, 7 are written as id="7" type="INT".
void XmlTextWriter::startTag(int depth, const QString &tag, const XmlAttributeOrder &attributes, const QString *values)
{
    indentation(depth);
    m_out.append(QLatin1Char('<'));
    m_out.append(tag);
    const QStringList &names = attributes.names();
    for (int i : attributes.order()) {
        m_out.append(QLatin1Char(' '));
        m_out.append(names[i]);
        m_out.append(QLatin1String("=\""));
        escaped(values[i], true, true, false);
        m_out.append(QLatin1Char('"'));
    }
}

void XmlTextWriter::emptyElement(int depth, const QString &tag, const XmlAttributeOrder &attributes,
                                 const QString *values)
{
    startTag(depth, tag, attributes, values);
    m_out.append(QLatin1String("/>\n"));
}

// Nothing tracks open elements; the caller must close with the same depth and tag.
void XmlTextWriter::openElement(int depth, const QString &tag, const XmlAttributeOrder &attributes,
                                const QString *values)
{
    startTag(depth, tag, attributes, values);
    m_out.append(QLatin1String(">\n"));
}

void XmlTextWriter::closeElement(int depth, const QString &tag)
{
    indentation(depth);
    m_out.append(QLatin1String("</"));
    m_out.append(tag);
    m_out.append(QLatin1String(">\n"));
}

QString XmlTextWriter::takeText()
{
    QString text;
    text.swap(m_out);
    return text;
}

QString xmlDocumentText(const QDomDocument &document, int indent, XmlKeptElements *kept)
{
    XmlTextWriter writer(document, indent);
    writer.setKept(kept);
    if (writer.writeDocument(document))
        return writer.takeText();
    // Namespaced nodes: read back as plain names and attributes, which the writer takes.
    QDomDocument plain;
    // Read back without namespace processing, prefixes stay part of the names and xmlns becomes an
    // ordinary attribute. The kept elements belong to the first document, so this second writer
    // gets none.
    if (plain.setContent(document.toString(indent), false)) {
        XmlTextWriter again(plain, indent);
        if (again.writeDocument(plain))
            return again.takeText();
    }
    // Reached with a document type or a negative indent, for example; the attributes then come in
    // the DOM's own order.
    return document.toString(indent);
}

QByteArray xmlDocumentBytes(const QDomDocument &document, int indent) { return xmlDocumentText(document, indent).toUtf8(); }
