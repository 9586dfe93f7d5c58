/*
 * Checks how array bounds become an array definition, how variables report address, attribute and
 * tool tip, and how they pass to XML and back. The writing tests create a document with a root
 * element, let writeVariableElement add the variable under it, then inspect that element or read
 * it into a fresh variable. The reading tests parse literal XML through parseElement and call
 * readXml on the element or on one inside it. Tests share no state, and table-driven ones build
 * new objects for each case, so nothing carries over between cases.
 */
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QTextStream>

#include "foundation/PartlyReadFile.h"
#include "variables/ArrayDefine.h"
#include "variables/Variable.h"
#include "variables/VariableXml.h"
#include "XmlCanonical.h"

namespace {
// The caller supplies the document so that it outlives the returned element. A parse error is
// recorded as a failure but does not stop the test.
QDomElement parseElement(QDomDocument &doc, const QString &xml)
{
    EXPECT_TRUE(doc.setContent(xml));
    return doc.documentElement();
}
} // namespace

TEST(ArrayDefine, RangesAndText)
{
    struct Case
    {
        // Pairs of lower and upper bound, in dimension order.
        QList<QPair<qint32, qint32>> ranges;
        bool isArray;
        QString text;
    };
    // A size is upper - lower + 1, so 3..3 is an array of one element while 5..4 gives 0 and is
    // refused, as are an empty list and a fourth dimension. 0..2147483646 has 2147483647 elements,
    // the largest signed 32-bit value. Two dimensions of 0..65535 fit singly, but 65536 * 65536 =
    // 4294967296 does not.
    const QList<Case> cases = {
        {{{0, 9}}, true, "[0..9]"},
        {{{0, 9}, {1, 2}, {-1, 1}}, true, "[0..9 ,1..2 ,-1..1]"},
        {{{0, 9}, {1, 2}}, true, "[0..9 ,1..2]"},
        {{{3, 3}}, true, "[3..3]"},
        {{{5, 4}}, false, "No"},
        {{}, false, "No"},
        {{{0, 1}, {0, 1}, {0, 1}, {0, 1}}, false, "No"},
        // Sizes and element totals must fit 32 bits.
        {{{-2147483647 - 1, 2147483647}}, false, "No"},
        {{{0, 2147483646}}, true, "[0..2147483646]"},
        {{{0, 65535}, {0, 65535}}, false, "No"},
    };
    for (const Case &c : cases) {
        ArrayDefine a;
        EXPECT_EQ(a.fromRanges(c.ranges), c.isArray);
        EXPECT_EQ(a.isArray, c.isArray);
        EXPECT_EQ(a.toText(), c.text);
    }
    ArrayDefine a;
    a.fromRanges({{0, 9}, {1, 2}, {-1, 1}});
    EXPECT_EQ(a.dims[0].count, 10);
    EXPECT_EQ(a.dims[1].count, 2);
    // -1..1 counts -1, 0 and 1.
    EXPECT_EQ(a.dims[2].count, 3);
}

TEST(Variable, ReportedAddressAndAttribute)
{
    Variable v;
    EXPECT_TRUE(v.address().isEmpty());
    // AUTO means that no address was chosen, so address() reports it as empty, just as for a new
    // variable. storedAddress() still gives the word itself.
    v.setAddress("AUTO");
    EXPECT_TRUE(v.address().isEmpty());
    v.setAddress("%MB1.22");
    EXPECT_EQ(v.address(), "%MB1.22");

    FBVariable fb;
    fb.setAddress("%MW1.15");
    // For this kind an empty address() does not mean that none is stored: the tool tip still shows
    // it.
    EXPECT_TRUE(fb.address().isEmpty());
    EXPECT_TRUE(fb.toolTip().contains("\nAddress: %MW1.15\n"));

    // The match is case-sensitive: lower-case "constant" is no attribute here, although it is the
    // very name that "CONSTANT" is written as.
    for (const char *text : {"---", "", "constant"}) {
        v.setAttribute(text);
        EXPECT_TRUE(v.attributeXml().isEmpty());
    }
    v.setAttribute("CONSTANT");
    EXPECT_EQ(v.attributeXml(), "constant");
    v.setAttribute("RETAIN");
    EXPECT_EQ(v.attributeXml(), "retain");
}

TEST(Variable, CopyKeepsOwnerKindButBecomesPlain)
{
    FCVariable fc;
    fc.setName("a");
    fc.setVarClass("VAR_INPUT");
    EXPECT_TRUE(fc.toolTip().startsWith("Class:   VAR_INPUT\nName:   a\nType: "));
    // Copying into a Variable drops the derived type, so the base class's tool tip layout is used
    // afterwards, while the owner kind is data and stays 3.
    Variable copy(fc);
    EXPECT_EQ(copy.ownerKind(), 3);
    EXPECT_EQ(copy.name(), "a");
    EXPECT_TRUE(copy.toolTip().startsWith("pinName:\ta\nClass:\tVAR_INPUT\n"));
}

TEST(VariableXml, WritesElementForm)
{
    QDomDocument doc;
    QDomElement root = doc.createElement("r");
    doc.appendChild(root);
    Variable v;
    v.setName("x");
    v.setType("BOOL");
    v.setInitValue("TRUE");
    v.setDescription("x");
    v.setAttribute("RETAIN");
    v.setAddress("AUTO");
    QDomElement e = writeVariableElement(root, v, "variable");
    // The attribute's lower-case name becomes an XML attribute with the value "true".
    EXPECT_EQ(e.attribute("retain"), "true");
    // AUTO is left out of the element; a reader takes the missing attribute as AUTO again.
    EXPECT_FALSE(e.hasAttribute("address"));
    EXPECT_EQ(e.firstChildElement("type").firstChildElement().tagName(), "BOOL");
    EXPECT_EQ(e.firstChildElement("initialValue").firstChildElement("simpleValue").attribute("value"), "TRUE");
    // The description is written as CDATA, so characters such as < in it need no escaping.
    const QDomNode cdata = e.firstChildElement("documentation").firstChildElement("xhtml:p").firstChild();
    EXPECT_TRUE(cdata.isCDATASection());
    EXPECT_EQ(cdata.toCDATASection().data(), "x");
    // type, initialValue, documentation in this order
    EXPECT_EQ(e.firstChildElement().tagName(), "type");
    EXPECT_EQ(e.lastChildElement().tagName(), "documentation");
}

TEST(VariableXml, TypesRoundTrip)
{
    struct Case
    {
        QString type;
        QList<QPair<qint32, qint32>> ranges;
        QString written;
    };
    // INT and STRING become an element of their own name, but a STRING with a length becomes a
    // lower-case string element with a length attribute. Other names, WSTRING among them, are
    // written as derived. With ranges, the same type element moves into baseType behind one
    // dimension element per range.
    const QList<Case> cases = {
        {"INT", {}, "<type><INT/></type>"},
        {"TON", {}, "<type><derived name=\"TON\"/></type>"},
        {"WSTRING", {}, "<type><derived name=\"WSTRING\"/></type>"},
        {"STRING", {}, "<type><STRING/></type>"},
        {"STRING[10]", {}, "<type><string length=\"10\"/></type>"},
        {"STRING[126]", {{1, 3}},
            "<type><array><dimension lower=\"1\" upper=\"3\"/><baseType><string length=\"126\"/></baseType>"
            "</array></type>"},
        {"BOOL", {{0, 9}},
            "<type><array><dimension lower=\"0\" upper=\"9\"/><baseType><BOOL/></baseType></array></type>"},
        {"TON", {{0, 9}, {-2, 2}},
            "<type><array><dimension lower=\"0\" upper=\"9\"/><dimension lower=\"-2\" upper=\"2\"/>"
            "<baseType><derived name=\"TON\"/></baseType></array></type>"},
    };
    for (const Case &c : cases) {
        QDomDocument doc;
        QDomElement root = doc.createElement("r");
        doc.appendChild(root);
        Variable v;
        v.setName("v");
        v.setType(c.type);
        ArrayDefine a;
        // An empty list is refused and leaves a scalar, so scalar and array cases can share this
        // path.
        a.fromRanges(c.ranges);
        v.setArrayDefine(a);
        QDomElement e = writeVariableElement(root, v, "variable");
        QDomDocument expected;
        // ASSERT ends the test here, because a comparison with an expectation that did not parse
        // would mean nothing.
        ASSERT_TRUE(expected.setContent(c.written));
        // Compared in canonical form because QDom does not promise an order of attributes. That
        // form leaves out text, which these type elements do not have.
        EXPECT_EQ(canonical(e.firstChildElement("type")), canonical(expected.documentElement()));
        Variable back;
        back.readXml(e);
        EXPECT_EQ(back.type(), c.type);
        EXPECT_EQ(back.arrayInfo(), a);
        EXPECT_EQ(back.storedAddress(), "AUTO");
    }
}

// The string type as other tools write it, with its length or without.
TEST(VariableXml, ReadsTheSchemasStringType)
{
    // type() holds the element type and its length but not the bounds: the array of two strings
    // reads as STRING[8].
    const QList<QPair<QString, QString>> cases = {
        {"<type><string/></type>", "STRING"},
        {"<type><string length=\"5\"/></type>", "STRING[5]"},
        {"<type><array><dimension lower=\"0\" upper=\"1\"/><baseType><string length=\"8\"/></baseType></array>"
         "</type>",
            "STRING[8]"},
    };
    for (const auto &c : cases) {
        QDomDocument doc;
        Variable v;
        v.readXml(parseElement(doc, "<variable name=\"s\">" + c.first + "</variable>"));
        EXPECT_EQ(v.type(), c.second) << c.first.toStdString();
    }
}

TEST(VariableXml, ReadsAttributesLeniently)
{
    QDomDocument doc;
    Variable v;
    v.readXml(parseElement(doc,
        "<variable name=\"k\" retain=\"false\" constant=\"true\"><type><INT/></type>"
        "<initialValue><structValue/></initialValue></variable>"));
    // retain="false" is present but does not count, so constant="true" decides.
    EXPECT_EQ(v.attribute(), "CONSTANT");
    // A structValue is not taken as an initial value.
    EXPECT_TRUE(v.initValue().isEmpty());

    Variable w;
    w.readXml(parseElement(doc,
        "<variable name=\"a\"><type><array><dimension lower=\"x\" upper=\"3\"/>"
        "<baseType><INT/></baseType></array></type></variable>"));
    EXPECT_TRUE(w.arrayInfo().isArray);
    // A bound that is not a number reads as 0 here, giving 0..3. The paste check in VarTableModel
    // is stricter and refuses such text.
    EXPECT_EQ(w.arrayInfo().dims[0].lower, 0);
    EXPECT_EQ(w.arrayInfo().dims[0].upper, 3);
}

TEST(VariableXml, InterfaceFormTakesClassFromSection)
{
    QDomDocument doc;
    QDomElement iface = parseElement(doc,
        "<interface><localVars><variable name=\"p\"><type><INT/></type></variable>"
        "</localVars><inputVars constant=\"x\"><variable name=\"i\"><type><INT/>"
        "</type></variable></inputVars></interface>");
    // The element stays inside its section, since readXml takes the class from the parent element.
    const QDomElement local = iface.firstChildElement("localVars").firstChildElement();
    ProgramVariable pv;
    pv.readXml(local);
    // The same element gives a program variable no class but a function block variable VAR.
    EXPECT_TRUE(pv.varClass().isEmpty());
    FBVariable fbv;
    fbv.readXml(local);
    EXPECT_EQ(fbv.varClass(), "VAR");
    FCVariable in;
    in.readXml(iface.firstChildElement("inputVars").firstChildElement());
    EXPECT_EQ(in.varClass(), "VAR_INPUT");
    // The section's constant attribute passes to the variable inside it, and here a value other
    // than "true" is enough.
    EXPECT_EQ(in.attribute(), "CONSTANT");
}

// A comment as the IDE writes it (CDATA) and as other tools write it (plain text, with or
// without its paragraph) is read; one with more than text in it is read as its text and
// noted as not read whole, as is an element a variable does not hold.
TEST(VariableXml, CommentsInEveryForm)
{
    struct Case
    {
        const char *what;
        const char *inside; // the variable's elements after its type
        const char *comment;
        const char *unread; // what the notes say, empty when all was read
    };
    // Pieces of text are joined without a separator, so paragraphs a and b read as "ab". Text
    // inside inner markup is kept too, but the loss of the markup is noted.
    const Case cases[] = {
        {"CDATA", "<documentation><xhtml:p><![CDATA[a <b>]]></xhtml:p></documentation>", "a <b>", ""},
        {"plain text", "<documentation><xhtml:p>a &lt;b&gt;</xhtml:p></documentation>", "a <b>", ""},
        {"text and CDATA", "<documentation><xhtml:p>a <![CDATA[<b>]]></xhtml:p></documentation>", "a <b>", ""},
        {"no paragraph", "<documentation>a b</documentation>", "a b", ""},
        {"empty", "<documentation><xhtml:p/></documentation>", "kept", ""},
        {"markup", "<documentation><xhtml:p>a <xhtml:b>b</xhtml:b></xhtml:p></documentation>", "a b",
         "the comment of the variable \"v\" holds more than text, which is not read"},
        {"two paragraphs", "<documentation><xhtml:p>a</xhtml:p><xhtml:p>b</xhtml:p></documentation>", "ab",
         "the comment of the variable \"v\" holds more than text, which is not read"},
        {"text beside the paragraph", "<documentation>a<xhtml:p>b</xhtml:p></documentation>", "ab",
         "the comment of the variable \"v\" holds more than text, which is not read"},
        {"another element", "<addData/>", "kept", "the variable \"v\" holds the element \"addData\", which is not read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDomDocument doc;
        const QDomElement e = parseElement(
            doc, QStringLiteral("<variable xmlns:xhtml=\"http://www.w3.org/1999/xhtml\" name=\"v\"><type><INT/></type>%1"
                                "</variable>")
                     .arg(QLatin1String(c.inside)));
        Variable v;
        // Set beforehand to show that readXml leaves the description alone when the paragraph is
        // empty or there is no documentation element.
        v.setDescription("kept");
        v.readXml(e);
        EXPECT_EQ(v.description(), QLatin1String(c.comment));
        PartlyReadFile notes;
        // Notes come from a separate pass over the element, not from readXml, so a caller that
        // wants them must ask for them.
        noteUnreadVariableParts(e, notes);
        EXPECT_EQ(notes.reason(), QLatin1String(c.unread));
        // Written as the IDE writes it, the comment reads back the same and whole.
        QDomDocument out;
        QDomElement root = out.createElement("r");
        out.appendChild(root);
        const QDomElement written = writeVariableElement(root, v, "variable");
        Variable back;
        back.readXml(written);
        EXPECT_EQ(back.description(), v.description());
        PartlyReadFile again;
        noteUnreadVariableParts(written, again);
        // Holds for the markup cases too: what was lost in the first reading is not written again,
        // so nothing is left to note.
        EXPECT_TRUE(again.isWhole());
    }
}
