// The one reader of outside XML: hostile inputs end in a located message, never
// in a crash, an expansion or a fetch; ordinary documents read as before.
#include "foundation/XmlDocumentReader.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// The innermost element stands at level depth, counted from 1 for the root, so nested(256) is
// exactly 256 levels deep. There are no line breaks in it, which keeps the whole input on one line
// for the error positions.
QByteArray nested(int depth, const QByteArray &tag = "a")
{
    return QByteArray("<" + tag + ">").repeated(depth) + QByteArray("</" + tag + ">").repeated(depth);
}

// The names are numbered because a repeated attribute name would already make the element
// malformed. Each starts with a blank, so the result can follow a tag name directly.
QByteArray attributes(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += " a" + QByteArray::number(i) + "=\"1\"";
    return out;
}

// One input that must be refused, with a fragment the error has to contain. The input is a
// QByteArray, not a C string, as it may hold zero bytes.
struct Hostile
{
    const char *what;
    QByteArray input;
    const char *message; // part of the reader's error
};

} // namespace

TEST(XmlDocumentReader, RefusesHostileInputWithALocatedMessage)
{
    // Each entity repeats the one before it, so expanding the last would multiply the text at
    // every step. The error expected names the document type, not the size of an expansion.
    const QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lol [\n <!ENTITY lol \"lol\">\n"
                              " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
                              " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n"
                              "<lolz>&lol3;</lolz>\n";
    const Hostile cases[] = {
        {"30 000 nested elements", nested(30000), "too many nested elements (limit is 256)"},
        {"one level past the limit", nested(XmlDocumentReader::MaxDepth + 1), "too many nested elements"},
        {"deep inside a normal document", "<project>\n<types>\n" + nested(5000, "x") + "</types></project>",
         "Line 3"},
        {"entities declared in a DTD", laughs, "document type"},
        {"an external entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>", "document type"},
        {"a bare DTD", "<!DOCTYPE project><project/>", "document type"},
        {"an undeclared entity", "<r>&x;</r>", "Line 1"},
        {"truncated", "<project><types><pous><pou name=\"a\"", "Line 1"},
        {"unclosed elements", "<project>\n<types>\n", "Line 3"},
        {"not XML", "plain text, not a document", "Line 1"},
        {"empty", "", "Line 1"},
        {"binary", QByteArray("\x00\xff\xfe\x01<", 5), "Line 1"},
        {"two roots", "<a/><b/>", "Line 1"},
        {"mismatched tags", "<a><b></a></b>", "Line 1"},
        {"a POU name of 2 MB", "<project>\n<pou name=\"" + QByteArray(2 << 20, 'P') + "\"/></project>",
         "Line 2, column"},
        {"one character past the name limit", "<r><pou name=\"" + QByteArray(1025, 'a') + "\"/></r>",
         "has 1025 characters (limit is 1024)"},
        {"a type name", "<r><block typeName=\"" + QByteArray(5000, 't') + "\"/></r>", "the typeName \"ttt"},
        {"a pin name", "<r><variable formalParameter=\"" + QByteArray(5000, 'i') + "\"/></r>", "formalParameter"},
        {"200 000 attributes on one element", "<project>\n<pou" + attributes(200000) + "/></project>",
         "Line 2: the element 'pou' has more than 1024 attributes."},
        {"an element name of 5 000 characters", "<project><" + QByteArray(5000, 'x') + "/></project>",
         "Line 1: an element has a name of more than 1024 characters."},
    };
    for (const Hostile &c : cases) {
        // Adds the name of the case to any failure in this round of the loop.
        SCOPED_TRACE(c.what);
        QDomDocument document;
        // The document starts with known content, so that a refused input which still touched it
        // would show up below.
        document.setContent(QStringLiteral("<kept/>"));
        QString error;
        EXPECT_FALSE(XmlDocumentReader::parse(c.input, &document, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Line "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
        // The document given is left as it was.
        EXPECT_EQ(document.documentElement().tagName(), QStringLiteral("kept"));
        // The same verdict through the text form and the check alone.
        QString textError;
        // Bytes that are not valid UTF-8 become replacement characters here, so the text form sees
        // other input than the byte form; it must refuse it all the same.
        EXPECT_FALSE(XmlDocumentReader::parse(QString::fromUtf8(c.input), &document, &textError));
        EXPECT_FALSE(XmlDocumentReader::check(c.input));
        EXPECT_FALSE(textError.isEmpty());
    }
}

// The message of a refused name quotes a few words of it, not the name.
TEST(XmlDocumentReader, AHugeNameIsQuotedCut)
{
    QString error;
    EXPECT_FALSE(XmlDocumentReader::check("<r name=\"" + QByteArray(2 << 20, 'P') + "\"/>", &error));
    // The name has 2 << 20 = 2097152 characters, so a bound of 200 on the whole error shows that
    // only a piece of it was copied.
    EXPECT_LT(error.size(), 200) << error.left(300).toStdString();
    // 61 letters and three dots make 64, the same cut that quotedForMessage makes.
    EXPECT_TRUE(error.contains(QStringLiteral("\"") + QString(61, QLatin1Char('P')) + QStringLiteral("...\"")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("has 2097152 characters (limit is 1024)"))) << error.toStdString();
}

TEST(XmlDocumentReader, TheLimitIsOnNestingNotOnSize)
{
    QDomDocument document;
    QString error;
    // A depth equal to the limit is accepted; the case with one level more is among the refused
    // inputs.
    ASSERT_TRUE(XmlDocumentReader::parse(nested(XmlDocumentReader::MaxDepth), &document, &error))
        << error.toStdString();
    int depth = 0;
    // Each element has a single child, so following the first children counts the levels.
    for (QDomElement e = document.documentElement(); !e.isNull(); e = e.firstChildElement())
        ++depth;
    EXPECT_EQ(depth, XmlDocumentReader::MaxDepth);
    // Many siblings are no nesting.
    const QByteArray wide = "<r>" + QByteArray("<a><b/></a>").repeated(20000) + "</r>";
    // The same document is used again: a successful parse replaces what it held.
    ASSERT_TRUE(XmlDocumentReader::parse(wide, &document, &error));
    EXPECT_EQ(document.documentElement().childNodes().size(), 20000);
    EXPECT_TRUE(XmlDocumentReader::check(QString::fromUtf8(wide)));
    // Names up to the limit, and long values of other attributes and texts, pass.
    const QByteArray names = "<r name=\"" + QByteArray(XmlDocumentReader::MaxNameLength, 'n') + "\" value=\""
        + QByteArray(100000, 'v') + "\" Name=\"" + QByteArray(5000, 'x') + "\">" + QByteArray(100000, 't') + "</r>";
    EXPECT_TRUE(XmlDocumentReader::check(names, &error)) << error.left(200).toStdString();
    // As many attributes as taken on one element, and many elements of a few, pass.
    EXPECT_TRUE(XmlDocumentReader::check("<r" + attributes(1024) + ">" + ("<a" + attributes(10) + "/>").repeated(2000)
            + "</r>", &error))
        << error.left(200).toStdString();
}

TEST(XmlDocumentReader, ReadsDocumentsAsTheDomDoes)
{
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- note -->\n"
                            "<project a=\"1\" xmlns:x=\"urn:x\"><x:item>t&amp;u</x:item>\n  <empty/>"
                            "<![CDATA[<raw>]]><?pi data?></project>\n";
    QDomDocument ours;
    QString error;
    ASSERT_TRUE(XmlDocumentReader::parse(text, &ours, &error)) << error.toStdString();
    QDomDocument dom;
    // The DOM's own parser gives the reference, so the comparison covers comment, entity, blank
    // text, CDATA and processing instruction at once.
    ASSERT_TRUE(dom.setContent(text));
    EXPECT_EQ(ours.toString(1), dom.toString(1));
    EXPECT_EQ(ours.documentElement().firstChildElement().text(), QStringLiteral("t&u"));
    // Decoded text takes the same path; an encoding declaration in it is ignored.
    QDomDocument fromText;
    ASSERT_TRUE(XmlDocumentReader::parse(QString::fromUtf8(text), &fromText, &error));
    EXPECT_EQ(fromText.toString(1), dom.toString(1));
    // Bytes follow their declaration.
    QDomDocument latin;
    // The byte e4 alone is not valid UTF-8, so this passes only if the declared encoding is used.
    ASSERT_TRUE(XmlDocumentReader::parse(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe4</r>"),
                                         &latin, &error));
    EXPECT_EQ(latin.documentElement().text(), QString(QChar(0xe4)));
    // Prefixes need no declaration, as the DOM reads them.
    QDomDocument prefixed;
    // No xmlns stands behind the prefix. A parser that insists on namespaces would refuse this,
    // while here the prefix stays part of the tag name.
    ASSERT_TRUE(XmlDocumentReader::parse(QByteArray("<r><xhtml:p>t</xhtml:p></r>"), &prefixed, &error))
        << error.toStdString();
    EXPECT_EQ(prefixed.documentElement().firstChildElement().tagName(), QStringLiteral("xhtml:p"));
    // No error wanted, no document wanted.
    EXPECT_TRUE(XmlDocumentReader::parse(text, nullptr));
    EXPECT_FALSE(XmlDocumentReader::parse(nested(30000), nullptr));
}

TEST(XmlDocumentReader, StreamReadersMayTakeACutFileButNoTypeOrDepth)
{
    // The same cut input is accepted here and refused by check: this form looks for a document
    // type and for depth, and does not ask for a complete document.
    EXPECT_TRUE(XmlDocumentReader::checkTypeAndNesting("<project><types><pous><pou name=\"a\""));
    EXPECT_FALSE(XmlDocumentReader::check(QByteArray("<project><types><pous><pou name=\"a\"")));
    QString error;
    EXPECT_FALSE(XmlDocumentReader::checkTypeAndNesting("<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", &error));
    EXPECT_TRUE(error.contains("document type"));
    EXPECT_FALSE(XmlDocumentReader::checkTypeAndNesting(QByteArray("<a>").repeated(30000), &error));
    // Each start tag is 3 characters long, and the 257th is one too many: 257 times 3 is 771.
    // Reading thus stops at that tag and does not go through all 30000.
    EXPECT_EQ(error, QStringLiteral("Line 1, column 771: too many nested elements (limit is 256)."));
}
