#include "XmlTextWriter.h"

#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>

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
        if (entry.second.isEmpty() || entry.first.hasChildNodes())
            continue;
        QDomDocument children;
        if (!children.setContent(QStringLiteral("<c>") + entry.second + QStringLiteral("</c>")))
            continue;
        QDomElement element = entry.first;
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

XmlTextWriter::XmlTextWriter(const QDomDocument &document, int indent) : m_indent(indent)
{
    // The codec decides which characters go out as character references.
    const QDomNode first = document.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml")) {
        static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*((\"([^\"]*)\")|('([^']*)'))"));
        const QRegularExpressionMatch match = encoding.match(first.nodeValue());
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
    const int start = m_out.size();
    // The prepared lists are most of a project: one buffer for all, not one growth after another.
    if (prepared)
        m_out.reserve(start + prepared->textSize() + 65536);
    bool ok = m_indent >= 0 && document.doctype().name().isEmpty();
    for (QDomNode n = document.firstChild(); ok && !n.isNull(); n = n.nextSibling())
        ok = writeNode(n, 0, prepared);
    if (!ok)
        m_out.truncate(start);
    return ok;
}

int XmlTextWriter::depthOf(const QDomNode &node)
{
    int depth = 0;
    for (QDomNode p = node.parentNode(); !p.isNull() && !p.isDocument(); p = p.parentNode())
        ++depth;
    return depth;
}

void XmlTextWriter::indentation(int depth)
{
    if (m_indent > 0 && depth > 0)
        m_out.append(QString(depth * m_indent, QLatin1Char(' ')));
}

bool XmlTextWriter::encodable(QChar c) const
{
    if (c.unicode() < 128)
        return m_ascii[c.unicode()];
    if (!m_codec)
        return true;
    if (m_utf8 && !c.isSurrogate())
        return true;
    return m_codec->canEncode(c);
}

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
            flush(i);
            m_out.append(QLatin1String("&gt;"));
        } else if (normalize && (u == 0xA || u == 0xD || u == 0x9)) {
            flush(i);
            reference(u);
        } else if (lineEnds && u == 0xD) {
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

bool XmlTextWriter::writeNode(const QDomNode &node, int depth, const XmlPreparedChildren *prepared)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode:
        return writeElement(node.toElement(), depth, prepared);
    case QDomNode::TextNode:
        escaped(node.nodeValue(), !node.parentNode().isElement(), false, true);
        return true;
    case QDomNode::CDATASectionNode:
        m_out.append(QLatin1String("<![CDATA["));
        m_out.append(node.nodeValue());
        m_out.append(QLatin1String("]]>"));
        return true;
    case QDomNode::CommentNode: {
        const QDomNode previous = node.previousSibling();
        const QDomNode next = node.nextSibling();
        if (previous.isNull() || !previous.isText())
            indentation(depth);
        const QString value = node.nodeValue();
        m_out.append(QLatin1String("<!--"));
        m_out.append(value);
        if (value.endsWith(QLatin1Char('-')))
            m_out.append(QLatin1Char(' '));
        m_out.append(QLatin1String("-->"));
        if (next.isNull() || !next.isText())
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

bool XmlTextWriter::writeElement(const QDomElement &element, int depth, const XmlPreparedChildren *prepared)
{
    if (!element.namespaceURI().isNull())
        return false;
    const QDomNode previous = element.previousSibling();
    if (previous.isNull() || !previous.isText())
        indentation(depth);
    const QString tag = element.tagName();
    m_out.append(QLatin1Char('<'));
    m_out.append(tag);
    // The attribute map is a hash seeded per process: sorted by name, the same content
    // gives the same bytes in every process.
    const QDomNamedNodeMap attributes = element.attributes();
    const int count = attributes.count();
    QVector<QDomAttr> sorted;
    sorted.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        if (!a.namespaceURI().isNull())
            return false;
        sorted.append(a);
    }
    if (count > 1)
        std::sort(sorted.begin(), sorted.end(), [](const QDomAttr &a, const QDomAttr &b) { return a.name() < b.name(); });
    for (const QDomAttr &a : qAsConst(sorted)) {
        m_out.append(QLatin1Char(' '));
        m_out.append(a.name());
        m_out.append(QLatin1String("=\""));
        escaped(a.value(), true, true, false);
        m_out.append(QLatin1Char('"'));
    }
    const QDomNode first = element.firstChild();
    const QString *text = first.isNull() && prepared ? prepared->find(element) : nullptr;
    if (!first.isNull()) {
        m_out.append(QLatin1Char('>'));
        if (!first.isText())
            m_out.append(QLatin1Char('\n'));
        for (QDomNode c = first; !c.isNull(); c = c.nextSibling())
            if (!writeNode(c, depth + 1, prepared))
                return false;
        if (!element.lastChild().isText())
            indentation(depth);
        m_out.append(QLatin1String("</"));
        m_out.append(tag);
        m_out.append(QLatin1Char('>'));
    } else if (text && !text->isEmpty()) {
        // Prepared children are whole lines of elements.
        m_out.append(QLatin1String(">\n"));
        m_out.append(*text);
        indentation(depth);
        m_out.append(QLatin1String("</"));
        m_out.append(tag);
        m_out.append(QLatin1Char('>'));
    } else {
        m_out.append(QLatin1String("/>"));
    }
    const QDomNode next = element.nextSibling();
    if (next.isNull() || !next.isText())
        m_out.append(QLatin1Char('\n'));
    return true;
}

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

QString xmlDocumentText(const QDomDocument &document, int indent)
{
    XmlTextWriter writer(document, indent);
    if (writer.writeDocument(document))
        return writer.takeText();
    // Namespaced nodes: read back as plain names and attributes, which the writer takes.
    QDomDocument plain;
    if (plain.setContent(document.toString(indent), false)) {
        XmlTextWriter again(plain, indent);
        if (again.writeDocument(plain))
            return again.takeText();
    }
    return document.toString(indent);
}

QByteArray xmlDocumentBytes(const QDomDocument &document, int indent) { return xmlDocumentText(document, indent).toUtf8(); }
