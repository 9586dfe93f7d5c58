/*
 * Holds the XML text writer against the DOM's own output, which serves as the reference once its
 * attributes are sorted by name. The same documents go through both sides: parsed ones, ones built
 * with the shared helpers, and ones the writer must refuse. Two further tests cover the ways to
 * save work. Prepared children are text written beforehand and put in place of an element's own
 * children, and kept elements are reused from an earlier write for as long as the caller's stamp
 * says they are unchanged.
 */
#include "foundation/XmlTextWriter.h"

#include "foundation/Utils.h"

#include <QDomDocument>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// The DOM writer's text with each start tag's attributes put in the order of their names.
QByteArray inNameOrder(const QByteArray &domText)
{
    // Captures the whole run of attributes in a start tag. The first character class rules out end
    // tags, declarations, comments and instructions, so the order inside an XML declaration is
    // left alone. A value may be matched up to the next double quote because a quote inside it is
    // written as an entity.
    static const QRegularExpression tag(QStringLiteral("<[^\\s/>!?]+((?:\\s+[^\\s=<>\"]+=\"[^\"]*\")+)"));
    static const QRegularExpression attribute(QStringLiteral("\\s+([^\\s=<>\"]+=\"[^\"]*\")"));
    QString text = QString::fromUtf8(domText);
    QString out;
    int done = 0;
    for (auto m = tag.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch t = m.next();
        QStringList names;
        for (auto a = attribute.globalMatch(t.captured(1)); a.hasNext();)
            names << a.next().captured(1);
        // Compares the names alone, without the equals sign. With it, a-b would come before a,
        // since the dash sorts below the equals sign.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.left(a.indexOf(QLatin1Char('='))) < b.left(b.indexOf(QLatin1Char('=')));
        });
        // Copies everything up to the first attribute, then the sorted run with single blanks
        // between. Moving done behind the run leaves the end of the tag for the next copy, or for
        // the tail after the loop.
        out += text.mid(done, t.capturedStart(1) - done) + QLatin1Char(' ') + names.join(QLatin1Char(' '));
        done = t.capturedEnd(1);
    }
    out += text.mid(done);
    return out.toUtf8();
}

// Writes the document with a fresh writer, so no text is carried over from one call to the next. A
// refused document is reported as a failure, but the text is still returned, since the function
// can't use ASSERT.
QByteArray written(const QDomDocument &document, int indent, const XmlPreparedChildren *prepared = nullptr)
{
    XmlTextWriter writer(document, indent);
    EXPECT_TRUE(writer.writeDocument(document, prepared));
    return writer.toUtf8();
}

struct Case {
    const char *what;
    const char *xml;
};
} // namespace

// Whatever the document holds, the text is the document writer's own, byte for byte,
// but for the attributes, which come in the order of their names.
TEST(XmlTextWriter, WritesParsedDocumentsAsTheDocumentWriterDoes)
{
    const Case cases[] = {
        {"empty root", "<r/>"},
        {"nesting", "<r><a><b/><c x=\"1\"/></a><d/></r>"},
        {"many attributes", "<r a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"7\" h=\"8\" i=\"9\" j=\"10\"/>"},
        {"escapes in attributes", "<r v=\"a&lt;b&amp;c&quot;d&gt;e]]&gt;f'g\" w=\"tab&#9;nl&#10;cr&#13;\"/>"},
        {"escapes in text", "<r>a&lt;b&amp;c\"d&gt;e]]&gt;f ]&gt; ]]]&gt;</r>"},
        {"carriage return in text", "<r>one&#13;two\nthree\tfour</r>"},
        {"mixed content", "<r>lead<a/>middle<b>in</b>tail</r>"},
        {"text between elements", "<r><a/>x<b/></r>"},
        {"only text", "<r><a>t</a><b> </b></r>"},
        {"non-ASCII", "<r n=\"Grüße ∑ 𝄞 中文\">Grüße ∑ 𝄞 中文</r>"},
        {"comments", "<r><!--one--><a/><!-- two --><b>t<!--in text-->u</b></r>"},
        {"CDATA", "<r><![CDATA[a<b&c]]><a/><b>x<![CDATA[y]]>z</b></r>"},
        {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"1\"><b/></r>"},
        {"latin-1 declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"é€\">é€</r>"},
        {"instruction inside", "<r><?target some data?><a/></r>"},
        {"prefixed names", "<project xmlns:xhtml=\"http://www.w3.org/1999/xhtml\"><xhtml:p>d</xhtml:p></project>"},
        {"a project", "<project deviceName=\"NOXA-2DE-16124\">\n <prjProperties>\n  <generalProperties>\n"
                      "   <createInfo>Studio V1.14(Tue Dec 15 05:09:09 2026)</createInfo>\n  </generalProperties>\n"
                      " </prjProperties>\n <files/>\n <configuration deviceTypeName=\"NOXA-2DE-16124\"/>\n</project>\n"},
    };
    for (const Case &c : cases) {
        QDomDocument document;
        // Stops the whole test if a literal does not parse, as comparing two empty documents would
        // prove nothing.
        ASSERT_TRUE(document.setContent(QByteArray(c.xml))) << c.what;
        for (int indent : {0, 1, 2})
            EXPECT_EQ(written(document, indent), inNameOrder(document.toByteArray(indent))) << c.what << " indent " << indent;
    }
}

TEST(XmlTextWriter, WritesBuiltDocumentsAsTheDocumentWriterDoes)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("project"));
    document.appendChild(root);
    // The remainders mix the kinds of children: element 0 gets text, comment and CDATA together,
    // 21 gets text and a comment, 33 gets text and CDATA, and 1 gets none and is written as an
    // empty element.
    for (int i = 0; i < 50; ++i) {
        QDomElement e = xmlCreateElement(root, QStringLiteral("item"));
        xmlSetAttribute(e, QStringLiteral("name"), QStringLiteral("n%1").arg(i));
        xmlSetIntAttribute(e, QStringLiteral("index"), i);
        xmlSetAttribute(e, QStringLiteral("name"), QStringLiteral("again%1").arg(i)); // set twice: one attribute
        xmlSetBoolAttribute(e, QStringLiteral("flag"), i % 2);
        if (i % 3 == 0)
            xmlAppendText(e, QStringLiteral("text <%1>").arg(i));
        // XML does not allow a comment to end in a dash right before its closing mark, so this
        // text is an edge case for a writer, and both sides must treat it alike.
        if (i % 7 == 0)
            e.appendChild(document.createComment(QStringLiteral("ends with a dash -")));
        // The blank keeps the brackets and the angle bracket from forming the end mark of the
        // section, so the text may stand there unescaped.
        if (i % 11 == 0)
            e.appendChild(document.createCDATASection(QStringLiteral("raw ]] > & <")));
    }
    EXPECT_EQ(written(document, 1), inNameOrder(document.toByteArray(1)));
}

// The same attributes set in any order, on documents built or parsed, give the same
// text, names in order; the shared helper writes what the writer writes.
TEST(XmlTextWriter, AttributesComeInTheOrderOfTheirNames)
{
    // Each attribute gets its index in this list as its value, so the expected text shows where
    // every name went. Z comes first because capitals sort before small letters, a comes before
    // a-b because it is the shorter beginning, y10 comes before y2 because characters and not
    // numbers are compared, and the accented name comes last.
    const QStringList names = {QStringLiteral("name"), QStringLiteral("x"), QStringLiteral("a-b"),
        QStringLiteral("a"), QStringLiteral("deviceTypeName"), QStringLiteral("Z"), QStringLiteral("y2"),
        QStringLiteral("y10"), QStringLiteral("\u00e9t\u00e9")};
    const QByteArray expected = "<r>\n <e Z=\"5\" a=\"3\" a-b=\"2\" deviceTypeName=\"4\" name=\"0\" x=\"1\" "
                                "y10=\"7\" y2=\"6\" \xc3\xa9t\xc3\xa9=\"8\"/>\n</r>\n";
    QList<int> order;
    for (int i = 0; i < names.size(); ++i)
        order << i;
    // The orders are as listed, reversed and shuffled. Each is a permutation of the 9 indices, so
    // the same attributes are set every time.
    const QList<QList<int>> orders = {order, QList<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}, QList<int>{4, 0, 8, 2, 6, 1, 5, 3, 7}};
    for (const QList<int> &set : orders) {
        QDomDocument document;
        document.appendChild(document.createElement(QStringLiteral("r")));
        QDomElement e = xmlCreateElement(document.documentElement(), QStringLiteral("e"));
        for (int i : set)
            xmlSetIntAttribute(e, names[i], i);
        EXPECT_EQ(written(document, 1), expected);
        EXPECT_EQ(xmlDocumentBytes(document), expected);
        // Parsing the DOM's text builds the attributes up anew, in whatever order that text had
        // them.
        QDomDocument parsed;
        ASSERT_TRUE(parsed.setContent(document.toByteArray(1)));
        EXPECT_EQ(xmlDocumentBytes(parsed), expected);
    }
    // The attributes set through the prepared pieces follow the same order.
    QDomDocument document;
    document.appendChild(document.createElement(QStringLiteral("r")));
    XmlTextWriter pieces(document, 1);
    QVector<QString> values;
    for (int i = 0; i < names.size(); ++i)
        values << QString::number(i);
    // The values come as a bare pointer without a length, so there must be one for each name. They
    // follow the order of the names as given to XmlAttributeOrder, not the sorted one.
    pieces.emptyElement(1, QStringLiteral("e"), XmlAttributeOrder(names), values.constData());
    // Cuts off the root around the element: 4 bytes for its start tag with the line break and 5
    // for its end tag with the line break. The piece therefore carries its own indentation and its
    // own line end.
    EXPECT_EQ(pieces.toUtf8(), expected.mid(4, expected.size() - 4 - 5));
}

// Namespaced nodes, which the writer leaves, still come out in the order of their names.
TEST(XmlTextWriter, TheHelperWritesNamespacedDocumentsInOrderToo)
{
    QDomDocument document;
    QDomElement root = document.createElementNS(QStringLiteral("urn:x"), QStringLiteral("x:r"));
    document.appendChild(root);
    root.setAttribute(QStringLiteral("b"), QStringLiteral("2"));
    root.setAttribute(QStringLiteral("a"), QStringLiteral("1"));
    root.setAttributeNS(QStringLiteral("urn:x"), QStringLiteral("x:c"), QStringLiteral("3"));
    const QString text = xmlDocumentText(document);
    EXPECT_EQ(text.toUtf8(), inNameOrder(document.toByteArray(1)));
    // Checks the order directly as well, so that the result does not rest on the sorting in
    // inNameOrder alone.
    EXPECT_LT(text.indexOf(QLatin1String(" a=")), text.indexOf(QLatin1String(" b=")));
}

TEST(XmlTextWriter, NodesItDoesNotWriteAreRefused)
{
    QDomDocument typed;
    ASSERT_TRUE(typed.setContent(QByteArray("<!DOCTYPE r><r/>")));
    QDomDocument spaced;
    // A name made with createElementNS carries a namespace. A prefixed name read by a plain
    // setContent does not, which is why the prefixed case among the parsed documents can be
    // written and this one can't.
    QDomElement root = spaced.createElementNS(QStringLiteral("urn:x"), QStringLiteral("x:r"));
    spaced.appendChild(root);
    QDomDocument attributed;
    QDomElement plain = attributed.createElement(QStringLiteral("r"));
    attributed.appendChild(plain);
    // The element itself is plain here, so the check has to look at the attributes too.
    plain.setAttributeNS(QStringLiteral("urn:x"), QStringLiteral("x:a"), QStringLiteral("1"));
    QDomDocument referenced;
    QDomElement holder = referenced.createElement(QStringLiteral("r"));
    referenced.appendChild(holder);
    holder.appendChild(referenced.createEntityReference(QStringLiteral("e")));
    for (const QDomDocument &d : {typed, spaced, attributed, referenced}) {
        EXPECT_FALSE(XmlTextWriter::canWrite(d));
        XmlTextWriter writer(d, 1);
        EXPECT_FALSE(writer.writeDocument(d));
        // A refusal leaves no half-written text, even where the node at fault lies inside a root
        // that could be written.
        EXPECT_TRUE(writer.text().isEmpty());
    }
}

// Prepared children written in place of an element's own give the same text as the
// elements would, set attribute by attribute; an empty preparation leaves the element empty.
TEST(XmlTextWriter, PreparedChildrenStandForTheirElements)
{
    const QStringList names = {QStringLiteral("name"), QStringLiteral("dataType"), QStringLiteral("label"),
                               QStringLiteral("modbusAddress"), QStringLiteral("dataBlock"),
                               QStringLiteral("description"), QStringLiteral("isInvalidVar")};
    // Worked out once and used for every register below, so the names are not sorted again for
    // each element.
    const XmlAttributeOrder order(names);
    QDomDocument full;
    QDomElement root = full.createElement(QStringLiteral("project"));
    full.appendChild(root);
    QDomElement list = xmlCreateElement(xmlCreateElement(root, QStringLiteral("device")), QStringLiteral("list"));
    xmlCreateElement(root, QStringLiteral("empty"));
    // The deep copy has to be made before the blocks are added: its list stays empty, while the
    // one in full is filled. The two then differ in just the part that is prepared as text.
    QDomDocument light = full.cloneNode(true).toDocument();
    XmlTextWriter children(light, 1);
    // The root counts as depth 0, the device as 1 and the list as 2, so the blocks belong at 3. A
    // wrong depth would give the prepared text the wrong indentation.
    const int depth = XmlTextWriter::depthOf(list) + 1;
    ASSERT_EQ(depth, 3);
    for (int b = 0; b < 3; ++b) {
        QDomElement block = xmlCreateElement(list, QStringLiteral("block"));
        const QStringList blockNames = {QStringLiteral("code"), QStringLiteral("start")};
        const QString blockValues[] = {QStringLiteral("FC_0%1").arg(b), QString::number(b * 16)};
        for (int k = 0; k < 2; ++k)
            xmlSetAttribute(block, blockNames[k], blockValues[k]);
        // A block without registers has to be written as an empty element, since the DOM does so
        // for an element without children. An open and close pair would give other text.
        if (b == 1) {
            children.emptyElement(depth, QStringLiteral("block"), XmlAttributeOrder(blockNames), blockValues);
            continue;
        }
        children.openElement(depth, QStringLiteral("block"), XmlAttributeOrder(blockNames), blockValues);
        for (int r = 0; r < 4; ++r) {
            // The values are handed over raw, with a quote, an angle bracket, an ampersand and a
            // tab among them. Escaping them is left to the writer, just as the DOM does it for the
            // same values set as attributes.
            const QString values[] = {QStringLiteral("Register"), QStringLiteral("INT"), QStringLiteral("F\"%1").arg(r),
                                      QString::number(r), QStringLiteral("%MW0.%1").arg(r),
                                      QStringLiteral("a<b & c\td"), QStringLiteral("false")};
            QDomElement reg = xmlCreateElement(block, QStringLiteral("register"));
            for (int k = 0; k < names.size(); ++k)
                xmlSetAttribute(reg, names[k], values[k]);
            children.emptyElement(depth + 1, QStringLiteral("register"), order, values);
        }
        // Closes the element opened above, with the same depth and name, once its registers are
        // written.
        children.closeElement(depth, QStringLiteral("block"));
    }
    XmlPreparedChildren prepared;
    const QDomElement lightList = light.documentElement().firstChildElement().firstChildElement();
    // The text is tied to the element in light, the document that gets written, and not to its
    // counterpart in full.
    prepared.add(lightList, children.takeText());
    prepared.add(light.documentElement().lastChildElement(), QString());
    EXPECT_EQ(written(light, 1, &prepared), inNameOrder(full.toByteArray(1)));
    // Written a second time from the same preparation: the same text.
    EXPECT_EQ(written(light, 1, &prepared), inNameOrder(full.toByteArray(1)));
    // Without it, the element is written as it stands: empty.
    EXPECT_EQ(written(light, 1), inNameOrder(light.toByteArray(1)));
    // Put in as nodes, for the DOM's own writer: the same elements and values.
    prepared.fillDocument();
    const QDomNodeList registers = light.elementsByTagName(QStringLiteral("register"));
    // Two of the three blocks hold 4 registers each, which makes 8; the middle block has none.
    ASSERT_EQ(registers.count(), 8);
    EXPECT_EQ(registers.item(1).toElement().attribute(QStringLiteral("label")), "F\"1");
    // A parser turns a bare tab in an attribute value into a blank, so the tab comes back only
    // because the prepared text held it as a character reference.
    EXPECT_EQ(registers.item(1).toElement().attribute(QStringLiteral("description")), "a<b & c\td");
    EXPECT_EQ(light.elementsByTagName(QStringLiteral("block")).count(), 3);
    EXPECT_TRUE(light.documentElement().lastChildElement().firstChild().isNull());
}

// A kept element is written from its text while its stamp stays, and anew when the
// stamp changes, it stands at another depth or place, or is not named for the write.
TEST(XmlTextWriter, KeptElementsAreWrittenFromTheirTextWhileTheirStampStays)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral(
        "<project><pous><pou name=\"a\"><body><FBD><in localId=\"1\"/></FBD></body></pou>"
        "<pou name=\"b\"><body><FBD><in localId=\"2\"/></FBD></body></pou></pous></project>")));
    const QDomNodeList bodies = document.elementsByTagName(QStringLiteral("FBD"));
    QDomElement a = bodies.at(0).toElement();
    QDomElement b = bodies.at(1).toElement();
    XmlKeptElements kept;
    // One round of writing: begin drops the names of the round before, keep names each element
    // with its stamp, and only then is the document written. An element that is not named again
    // after begin is not taken from its kept text.
    const auto write = [&](quint64 stampA, quint64 stampB) {
        kept.begin();
        // Named out of document order: found all the same.
        kept.keep(b, stampB);
        kept.keep(a, stampA);
        return xmlDocumentText(document, 1, &kept);
    };
    const quint64 first = XmlKeptElements::newStamp();
    const quint64 second = XmlKeptElements::newStamp();
    EXPECT_NE(first, second);
    // Nothing is kept yet, so this write fills the store, and its text must equal that of a write
    // without one.
    EXPECT_EQ(write(first, second), xmlDocumentText(document));
    // Changed behind a stamp that stays: the kept text is what is written.
    a.firstChildElement().setAttribute(QStringLiteral("localId"), 7);
    const QString stale = write(first, second);
    EXPECT_TRUE(stale.contains(QStringLiteral("localId=\"1\""))) << stale.toStdString();
    // A new stamp: written anew.
    const QString fresh = write(XmlKeptElements::newStamp(), second);
    EXPECT_EQ(fresh, xmlDocumentText(document));
    EXPECT_TRUE(fresh.contains(QStringLiteral("localId=\"7\"")));
    // Not named for the write: written anew, and its text forgotten.
    b.firstChildElement().setAttribute(QStringLiteral("localId"), 8);
    kept.begin();
    EXPECT_EQ(xmlDocumentText(document, 1, &kept), xmlDocumentText(document));
    // Another indentation or depth: written anew.
    const quint64 third = XmlKeptElements::newStamp();
    kept.begin();
    kept.keep(b, third);
    EXPECT_EQ(xmlDocumentText(document, 1, &kept), xmlDocumentText(document));
    // There is no begin in between, so the element is still named with the same stamp. Its text
    // was kept with an indent of 1, and using it here would leave the wrong indentation.
    EXPECT_EQ(xmlDocumentText(document, 2, &kept), xmlDocumentText(document, 2));
    QDomElement pous = document.documentElement().firstChildElement();
    QDomElement wrap = document.createElement(QStringLiteral("folder"));
    pous.appendChild(wrap);
    // Appending a node that already has a parent moves it. The pou two levels above b goes into
    // the folder, so b is one level deeper under an unchanged stamp, and its text must be written
    // with the new indentation.
    wrap.appendChild(b.parentNode().parentNode());
    EXPECT_EQ(xmlDocumentText(document, 2, &kept), xmlDocumentText(document, 2));
}
