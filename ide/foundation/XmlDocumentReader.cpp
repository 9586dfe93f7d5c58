/*
 * Reads XML bytes or text into a DOM after refusing input that breaks fixed limits. The input is
 * first scanned as plain text by MarkupLimits, then walked token by token with a stream reader,
 * and a parse lets QDomDocument read the same input again once both have passed. The limits must
 * hold before the next pass starts, so the order matters. Calls share no state, and the error
 * pointer may be null.
 */
#include "XmlDocumentReader.h"

#include "MarkupLimits.h"
#include "MessageText.h"

#include <QXmlStreamReader>

namespace {

// Enough of a name to quote it cut.
constexpr int MaxQuoted = 80;

// The size test leaves out an attribute called just "Name": "typeName" has 8 characters and
// counts, "Name" has 4 and does not. Case matters.
bool isNameAttribute(const QStringRef &name)
{
    return name == QLatin1String("name") || name == QLatin1String("formalParameter")
        || (name.size() > 4 && name.endsWith(QLatin1String("Name")));
}

// The first name of the element that is too long; null when none is.
const QXmlStreamAttribute *overlongName(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.value().size() > XmlDocumentReader::MaxNameLength && isNameAttribute(a.qualifiedName()))
            return &a;
    return nullptr;
}

QString located(const QXmlStreamReader &xml, const QString &message)
{
    // The message goes in last, since a later arg() would take a "%1" inside it for a place
    // marker.
    return QStringLiteral("Line %1, column %2: %3").arg(xml.lineNumber()).arg(xml.columnNumber()).arg(message);
}

// Walks the whole stream once; stops at the first refused token.
bool checkStream(QXmlStreamReader &xml, QString *error, bool wellFormed = true)
{
    // As the DOM reads: a prefix need not be declared.
    xml.setNamespaceProcessing(false);
    int depth = 0;
    // An error ends the loop too, because atEnd() is then true; it is looked at after the loop.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (error)
                *error = located(xml, QStringLiteral("the document declares a document type, which is not accepted."));
            return false;
        case QXmlStreamReader::StartElement:
            // The root element has depth 1, so 256 nested elements pass and the 257th is refused.
            if (++depth > XmlDocumentReader::MaxDepth) {
                if (error)
                    *error = located(xml, QStringLiteral("too many nested elements (limit is %1).")
                                              .arg(XmlDocumentReader::MaxDepth));
                return false;
            }
            if (const QXmlStreamAttribute *a = overlongName(xml.attributes())) {
                if (error)
                    *error = located(xml, QStringLiteral("the %1 \"%2\" has %3 characters (limit is %4).")
                                              .arg(a->qualifiedName().toString(),
                                                   quotedForMessage(a->value().left(MaxQuoted).toString()))
                                              .arg(a->value().size())
                                              .arg(XmlDocumentReader::MaxNameLength));
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // With wellFormed false a syntax error or a cut end still gives true, as everything before it
    // has passed.
    if (xml.hasError() && wellFormed) {
        if (error)
            *error = located(xml, xml.errorString());
        return false;
    }
    return true;
}

// Before the stream reader, which compares every attribute of an element with
// the others: a scan of the text refuses elements of absurdly many attributes.
bool refusedByLimits(const xmlbinding::MarkupLimits &limits, QString *error)
{
    // The result is false in each case, so a caller can put this after || and the message is built
    // just when feed() fails.
    if (error)
        *error = QStringLiteral("Line %1: %2.").arg(limits.line()).arg(QString::fromStdString(limits.reason()));
    return false;
}

bool withinMarkupLimits(const QByteArray &data, QString *error)
{
    xmlbinding::MarkupLimits limits;
    return limits.feed(data.constData(), size_t(data.size())) || refusedByLimits(limits, error);
}

bool withinMarkupLimits(const QString &text, QString *error)
{
    xmlbinding::MarkupLimits limits;
    return limits.feed(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()))
        || refusedByLimits(limits, error);
}

template<typename Input> bool parseChecked(const Input &input, QDomDocument *document, QString *error)
{
    if (!XmlDocumentReader::check(input, error))
        return false;
    QString message;
    int line = 0;
    int column = 0;
    QDomDocument parsed;
    // Namespace processing is off as in the stream pass, so "a:b" stays a plain tag name and an
    // undeclared prefix is no error.
    if (!parsed.setContent(input, false, &message, &line, &column)) {
        if (error)
            *error = QStringLiteral("Line %1, column %2: %3").arg(line).arg(column).arg(message);
        return false;
    }
    // Assigned last, so a failed parse leaves the caller's document as it was; with a null
    // document the call just tests that the DOM can be built.
    if (document)
        *document = parsed;
    return true;
}

} // namespace

bool XmlDocumentReader::check(const QByteArray &data, QString *error)
{
    if (!withinMarkupLimits(data, error))
        return false;
    QXmlStreamReader xml(data);
    return checkStream(xml, error);
}

bool XmlDocumentReader::check(const QString &text, QString *error)
{
    if (!withinMarkupLimits(text, error))
        return false;
    QXmlStreamReader xml(text);
    return checkStream(xml, error);
}

bool XmlDocumentReader::checkTypeAndNesting(const QByteArray &data, QString *error)
{
    if (!withinMarkupLimits(data, error))
        return false;
    QXmlStreamReader xml(data);
    // The markup scan and the limit on names apply here too; what is let through is a stream error
    // such as a missing end tag.
    return checkStream(xml, error, false);
}

bool XmlDocumentReader::parse(const QByteArray &data, QDomDocument *document, QString *error)
{
    return parseChecked(data, document, error);
}

bool XmlDocumentReader::parse(const QString &text, QDomDocument *document, QString *error)
{
    return parseChecked(text, document, error);
}
