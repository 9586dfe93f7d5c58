// Documents in the form that the PLCopen 2.01 format allows and other tools
// write, element by element: each validates against our schema and converts,
// or gets a message that names the element the generator cannot use.
#include "WalkSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace walktest;

namespace {

// A PLCopen project in parts, with defaults for the header and the configuration. A case changes
// only the parts it is about and takes the rest as it stands.
struct Document
{
    std::string contentHeader = "<coordinateInfo><fbd><scaling x=\"1\" y=\"1\"/></fbd>"
                                "<ld><scaling x=\"1\" y=\"1\"/></ld><sfc><scaling x=\"1\" y=\"1\"/></sfc>"
                                "</coordinateInfo>";
    std::string contentHeaderAttributes = "name=\"t\"";
    std::string dataTypes;
    std::string pous;
    // One resource without a task or a program instance, enough for the cases that look only at a
    // POU body or a data type.
    std::string configurations = "<configuration name=\"config\"><resource name=\"res\"/></configuration>";
    // Goes in after the instances, where the format has its place for the project's own addData
    // and documentation.
    std::string tail;

    // Joins the parts in the order the schema demands and escapes nothing, so the fragments must
    // be well formed by themselves. The default namespace and the xhtml prefix are declared on the
    // root, and fragments can use both without declaring them.
    std::string xml() const
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\" "
               "xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">\n"
               "<fileHeader companyName=\"other\" productName=\"tool\" productVersion=\"2\" "
               "creationDateTime=\"2026-01-01T00:00:00\"/>\n"
               "<contentHeader "
            + contentHeaderAttributes + ">" + contentHeader + "</contentHeader>\n<types><dataTypes>" + dataTypes
            + "</dataTypes><pous>" + pous + "</pous></types>\n<instances><configurations>" + configurations
            + "</configurations></instances>\n"
            + tail + "</project>\n";
    }
};

// The name is always main, which the instances in the configurations refer to by typeName. Text in
// after lands behind the body, still inside the pou.
std::string Program(const std::string &interface, const std::string &body, const std::string &after = {})
{
    return "<pou name=\"main\" pouType=\"program\"><interface>" + interface + "</interface>" + body + after
        + "</pou>";
}

// CDATA lets the ST text hold less-than signs and ampersands unescaped; only the end mark of CDATA
// itself must not occur in it.
std::string StBody(const std::string &text) { return "<body><ST><xhtml:p><![CDATA[" + text + "]]></xhtml:p></ST></body>"; }

const std::string kIntVars = "<localVars><variable name=\"a\"><type><INT/></type></variable>"
                             "<variable name=\"b\"><type><INT/></type></variable></localVars>";

// Data of another tool in a namespace of its own. It declares its prefix itself, so it can be put
// in at many places without a change to the root element. No case expects a message about it.
const std::string kForeignData = "<addData><data name=\"http://other.example/tool\" handleUnknown=\"preserve\">"
                                 "<o:Object xmlns:o=\"http://other.example/tool\" id=\"7\"><o:Part/></o:Object>"
                                 "</data></addData>";

// One document and the outcome of converting it. The fatal text, errors and warnings are compared
// whole and in order, so a message too many fails as well as one missing; only the program text is
// searched for parts.
struct Case
{
    const char *what;
    Document document;
    // Texts the program holds, in this order; the generator's messages.
    std::vector<std::string> expected;
    std::vector<std::string> errors;
    std::string fatal;
    // The default lets a case without warnings leave the field out, which still means that none
    // may appear.
    std::vector<std::string> warnings = {};
};

// Hands a fresh default Document to the change and returns the result, so that a Document can be
// built inside the initialiser list of the cases.
Document With(std::function<void(Document &)> change)
{
    Document d;
    change(d);
    return d;
}

} // namespace

TEST(StandardForm, DocumentsOfOtherToolsValidateAndConvert)
{
    const Case cases[] = {
        {"content header with the tools' data and their descriptions", With([](Document &d) {
             // The name has spaces at both ends and doubled inside, and the version is no plain
             // number; neither may stop validation or cause a message.
             d.contentHeaderAttributes = "name=\"  two  words \" version=\"1.0 beta\" organization=\"o\" "
                                         "author=\"a\" language=\"en-GB\" modificationDateTime=\"2026-02-03T04:05:06\"";
             d.contentHeader += "<addDataInfo><info name=\"http://other.example/tool\" version=\"1.2\" "
                                "vendor=\"Other\"><description><xhtml:p>Objects</xhtml:p></description></info>"
                                "</addDataInfo>"
                 + kForeignData;
             d.pous = Program(kIntVars, StBody("a := b;"));
             d.tail = kForeignData + "<documentation><xhtml:div>About <xhtml:b>it</xhtml:b></xhtml:div></documentation>";
         }),
            {"PROGRAM main", "a := b;"}, {}, ""},
        {"tasks before the global lists of the resource", With([](Document &d) {
             d.pous = Program(kIntVars, StBody("a := b;"));
             // Tasks, global lists and a program instance are mixed here, but the expected texts
             // are searched in order: both globals come out before the first TASK, and both tasks
             // before the instances. The instance outside a task has no WITH clause.
             d.configurations = "<configuration name=\"config\"><resource name=\"res\">"
                                "<task name=\"cycle\" interval=\"T#10ms\" priority=\"1\">"
                                "<pouInstance name=\"inst\" typeName=\"main\"/></task>"
                                "<globalVars><variable name=\"g\"><type><BOOL/></type></variable></globalVars>"
                                "<task name=\"slow\" interval=\"T#1s\" priority=\"2\"/>"
                                "<globalVars constant=\"true\"><variable name=\"k\"><type><INT/></type>"
                                "<initialValue><simpleValue value=\"3\"/></initialValue></variable></globalVars>"
                                "<pouInstance name=\"free\" typeName=\"main\"/>"
                                "</resource></configuration>";
         }),
            {"g : BOOL;", "k : INT := 3;", "TASK cycle(INTERVAL := T#10ms,PRIORITY := 1);",
                "TASK slow(INTERVAL := T#1s,PRIORITY := 2);", "PROGRAM inst WITH cycle : main;",
                "PROGRAM free : main;"},
            {}, ""},
        {"text bodies in several paragraphs and markup", With([](Document &d) {
             // A new paragraph and a br element each start a new line, so these two paragraphs
             // become three statements on three lines, the later ones indented by two spaces.
             d.pous = Program(kIntVars,
                 "<body><ST><xhtml:p>a := 1;</xhtml:p><xhtml:p>b := a;<xhtml:br/>a := b;</xhtml:p></ST></body>");
         }),
            {"a := 1;\n  b := a;\n  a := b;"}, {}, ""},
        {"text bodies in an xhtml element of their own", With([](Document &d) {
             // Here the text sits in an element that makes xhtml its default namespace, without
             // the prefix. The newline in it stays a line break.
             d.pous = Program(kIntVars,
                 "<body><ST><xhtml xmlns=\"http://www.w3.org/1999/xhtml\">a := 2;\nb := a;</xhtml></ST></body>");
         }),
            {"a := 2;\n  b := a;"}, {}, ""},
        {"identifiers, data and documentation on every element", With([](Document &d) {
             // The range limits -5 and 5 must come out as INT (-5..5); the globalId, data and
             // documentation around them must not change the declaration.
             d.dataTypes = "<dataType name=\"Level\" globalId=\"t1\"><baseType><subrangeSigned><range lower=\"-5\" "
                           "upper=\"5\"/><baseType><INT/></baseType></subrangeSigned></baseType>"
                 + kForeignData + "<documentation><xhtml:p>level</xhtml:p></documentation></dataType>";
             // Written out whole, since Program has no place for the globalId of the pou. Variable
             // a has the type Level, so the type's declaration and its use are both covered.
             d.pous = "<pou name=\"main\" pouType=\"program\" globalId=\"p1\"><interface><localVars name=\"l\">"
                      "<variable name=\"a\" globalId=\"v1\"><type><derived name=\"Level\"/></type>"
                 + kForeignData
                 + "<documentation><xhtml:p>a</xhtml:p></documentation></variable>"
                   "<variable name=\"b\"><type><INT/></type></variable>"
                 + kForeignData + "<documentation><xhtml:p>list</xhtml:p></documentation></localVars>" + kForeignData
                 + "<documentation><xhtml:p>interface</xhtml:p></documentation></interface>"
                   "<body WorksheetName=\"w\" globalId=\"b1\"><ST><xhtml:p><![CDATA[b := a;]]></xhtml:p></ST>"
                 + kForeignData + "<documentation><xhtml:p>body</xhtml:p></documentation></body>" + kForeignData
                 + "<documentation><xhtml:p>pou</xhtml:p></documentation></pou>";
             // The instance itself names no task: WITH cycle in the expected text comes from its
             // place inside the task element.
             d.configurations = "<configuration name=\"config\" globalId=\"c1\"><resource name=\"res\" globalId=\"r1\">"
                                "<task name=\"cycle\" interval=\"T#10ms\" priority=\"0\" globalId=\"k1\">"
                                "<pouInstance name=\"inst\" typeName=\"main\" globalId=\"i1\">"
                 + kForeignData + "<documentation><xhtml:p>i</xhtml:p></documentation></pouInstance>" + kForeignData
                 + "<documentation><xhtml:p>task</xhtml:p></documentation></task>" + kForeignData
                 + "<documentation><xhtml:p>res</xhtml:p></documentation></resource>" + kForeignData
                 + "<documentation><xhtml:p>config</xhtml:p></documentation></configuration>";
         }),
            {"Level : INT (-5..5);", "a : Level;", "b := a;", "PROGRAM inst WITH cycle : main;"}, {}, ""},
        {"diagram with the elements of other tools", With([](Document &d) {
             // The comment, the error and the vendorElement are connected to nothing and drop out
             // without a message. What counts is the path from 4 through 5 to 6: b goes into ABS,
             // whose result is held in _TMP_ABS5_OUT, a name made of the block's type, its localId
             // and the pin, and from there into a.
             d.pous = Program(kIntVars,
                 "<body><FBD>"
                 "<comment localId=\"1\"><position x=\"0\" y=\"0\"/><content><xhtml:p>note</xhtml:p></content></comment>"
                 "<error localId=\"2\"><position x=\"0\" y=\"0\"/><content><xhtml:p>old</xhtml:p></content></error>"
                 "<vendorElement localId=\"3\"><position x=\"0\" y=\"0\"/><alternativeText><xhtml:p>picture"
                 "</xhtml:p></alternativeText><inputVariables/>"
                 + kForeignData
                 + "</vendorElement>"
                   "<inVariable localId=\"4\" globalId=\"g4\"><position x=\"0\" y=\"0\"/><connectionPointOut "
                   "globalId=\"o4\"><relPosition x=\"1\" y=\"1\"/></connectionPointOut><expression>b</expression>"
                 + kForeignData
                 + "</inVariable>"
                   "<block localId=\"5\" typeName=\"ABS\"><position x=\"10\" y=\"0\"/><inputVariables>"
                   "<variable formalParameter=\"IN\"><connectionPointIn><connection refLocalId=\"4\" globalId=\"w1\">"
                 + kForeignData + "</connection>" + kForeignData + "</connectionPointIn>" + kForeignData
                 + "<documentation><xhtml:p>pin</xhtml:p></documentation></variable></inputVariables><inOutVariables/>"
                   "<outputVariables><variable formalParameter=\"OUT\"><connectionPointOut/>"
                 + kForeignData
                 + "</variable></outputVariables></block>"
                   "<outVariable localId=\"6\"><position x=\"20\" y=\"0\"/><connectionPointIn><connection "
                   "refLocalId=\"5\" formalParameter=\"OUT\"/></connectionPointIn><expression>a</expression>"
                   "</outVariable>"
                   "</FBD></body>");
         }),
            {"_TMP_ABS5_OUT := ABS(b);", "a := _TMP_ABS5_OUT;"}, {}, ""},
        {"a diagram that uses the output of another tool's element", With([](Document &d) {
             // The same kind of element as above, but now outVariable 6 takes its input from it.
             // Dropping it would leave a without a source, so the conversion stops and names Id 3,
             // the source, not the element that reads it.
             d.pous = Program(kIntVars,
                 "<body><FBD><vendorElement localId=\"3\"><position x=\"0\" y=\"0\"/><alternativeText>"
                 "<xhtml:p>source</xhtml:p></alternativeText><outputVariables><variable formalParameter=\"OUT\">"
                 "<connectionPointOut/></variable></outputVariables>"
                 + kForeignData
                 + "</vendorElement><outVariable localId=\"6\"><position x=\"20\" y=\"0\"/><connectionPointIn>"
                   "<connection refLocalId=\"3\" formalParameter=\"OUT\"/></connectionPointIn><expression>a</expression>"
                   "</outVariable></FBD></body>");
         }),
            {}, {}, "pou[main] Id[3] block[vendorElement] The element of another tool has no meaning here and can't be connected"},
        {"ladder rung of the standard elements", With([](Document &d) {
             // The rung runs from the left rail through contact 2 and coil 3 to the right rail.
             // Storage set makes the coil an IF that writes only TRUE, so y keeps its value when x
             // is FALSE; a plain assignment would clear it. The attributes given as false or none
             // on the contact must change nothing.
             d.pous = Program("<localVars><variable name=\"x\"><type><BOOL/></type></variable>"
                              "<variable name=\"y\"><type><BOOL/></type></variable></localVars>",
                 "<body><LD><leftPowerRail localId=\"1\"><position x=\"0\" y=\"0\"/>"
                 "<connectionPointOut formalParameter=\"\"><relPosition x=\"2\" y=\"20\"/></connectionPointOut>"
                 "</leftPowerRail>"
                 "<contact localId=\"2\" negated=\"false\" edge=\"none\" storage=\"none\"><position x=\"20\" y=\"10\"/>"
                 "<connectionPointIn><relPosition x=\"0\" y=\"10\"/><connection refLocalId=\"1\"/></connectionPointIn>"
                 "<connectionPointOut><relPosition x=\"20\" y=\"10\"/></connectionPointOut><variable>x</variable>"
                 "</contact>"
                 "<coil localId=\"3\" storage=\"set\"><position x=\"60\" y=\"10\"/><connectionPointIn>"
                 "<connection refLocalId=\"2\"/></connectionPointIn><connectionPointOut/><variable>y</variable></coil>"
                 "<rightPowerRail localId=\"4\"><position x=\"100\" y=\"0\"/><connectionPointIn>"
                 "<connection refLocalId=\"3\"/></connectionPointIn></rightPowerRail></LD></body>");
         }),
            {"IF x THEN\n    y := TRUE; (*set*)\n  END_IF;"}, {}, ""},
        {"data types and initial values of every kind", With([](Document &d) {
             // The array has the bounds 1 to 4, and its initial value is three times 1 and once 2,
             // so 3 + 1 values fill it and the text is [3(1), 2]. The enumeration names INT as its
             // base type and Idle as its start value.
             d.dataTypes = "<dataType name=\"Mode\"><baseType><enum><values><value name=\"Idle\"/>"
                           "<value name=\"Busy\"/></values><baseType><INT/></baseType></enum></baseType>"
                           "<initialValue><simpleValue value=\"Idle\"/></initialValue></dataType>"
                           "<dataType name=\"Small\"><baseType><subrangeUnsigned><range lower=\"0\" upper=\"9\"/>"
                           "<baseType><UINT/></baseType></subrangeUnsigned></baseType></dataType>"
                           "<dataType name=\"Pair\"><baseType><struct><variable name=\"m\"><type><derived "
                           "name=\"Mode\"/></type></variable><variable name=\"w\"><type><wstring length=\"4\"/>"
                           "</type></variable></struct></baseType></dataType>"
                           "<dataType name=\"Row\"><baseType><array><dimension lower=\"1\" upper=\"4\"/>"
                           "<baseType><derived name=\"Small\"/></baseType></array></baseType><initialValue>"
                           "<arrayValue><value repetitionValue=\"3\"><simpleValue value=\"1\"/></value><value>"
                           "<simpleValue value=\"2\"/></value></arrayValue></initialValue></dataType>";
             d.pous = Program("<localVars><variable name=\"p\"><type><derived name=\"Pair\"/></type><initialValue>"
                              "<structValue><value member=\"m\"><simpleValue value=\"Busy\"/></value></structValue></initialValue>"
                              "</variable><variable name=\"r\"><type><derived name=\"Row\"/></type></variable>"
                              "</localVars>",
                 StBody("r[1] := 2;"));
         }),
            {"Mode : INT (Idle, Busy) := Idle;", "Small : UINT (0..9);", "w : WSTRING[4];",
                "Row : ARRAY [1..4] OF Small := [3(1), 2];", "p : Pair := (m := Busy);"},
            {}, ""},
        {"actions and transitions of a program", With([](Document &d) {
             d.pous = Program(kIntVars, StBody("a := b;"));
             // Written by hand because actions and transitions stand between interface and body,
             // where Program has no place for them. Their text is not in CDATA, so the
             // greater-than sign is escaped. Each is left out with a warning of its own and the
             // body still converts.
             d.pous = "<pou name=\"main\" pouType=\"program\"><interface>" + kIntVars
                 + "</interface><actions><action name=\"reset\"><body><ST><xhtml:p>a := 0;</xhtml:p></ST></body>"
                   "</action></actions><transitions><transition name=\"done\"><body><ST><xhtml:p>a &gt; 3"
                   "</xhtml:p></ST></body></transition></transitions>"
                 + StBody("a := b;") + "</pou>";
         }),
            {"a := b;"}, {}, "",
            {"pou[main] Action reset is left out: actions and transitions are not supported",
                "pou[main] Transition done is left out: actions and transitions are not supported"}},
        {"jumps, labels and returns in a diagram", With([](Document &d) {
             // The jump and the return are both fed by inVariable 2, but the error is fatal and
             // names Id 3 alone: the conversion ends with the jump, and nothing is reported for
             // the return.
             d.pous = Program(kIntVars,
                 "<body><FBD><label localId=\"1\" label=\"here\"><position x=\"0\" y=\"0\"/></label>"
                 "<inVariable localId=\"2\"><position x=\"0\" y=\"0\"/><connectionPointOut/>"
                 "<expression>TRUE</expression></inVariable>"
                 "<jump localId=\"3\" label=\"here\"><position x=\"0\" y=\"0\"/><connectionPointIn>"
                 "<connection refLocalId=\"2\"/></connectionPointIn></jump>"
                 "<return localId=\"4\"><position x=\"0\" y=\"0\"/><connectionPointIn>"
                 "<connection refLocalId=\"2\"/></connectionPointIn></return></FBD></body>");
         }),
            {}, {}, "pou[main] Id[3] block[jump] Jumps and returns are not supported in diagrams"},
        {"sequential function chart", With([](Document &d) {
             // The program is still declared, with a RETURN in its text, and the chart counts as a
             // missing body, which is a warning and not an error.
             d.pous = Program(kIntVars,
                 "<body><SFC><step localId=\"1\" name=\"init\" initialStep=\"true\"><position x=\"0\" y=\"0\"/>"
                 "</step></SFC></body>");
         }),
            {"PROGRAM main", "RETURN;"}, {}, "", {"PROGRAM[main] No body defined"}},
        {"configuration variables", With([](Document &d) {
             // The configuration variable comes out in a VAR_CONFIG block behind END_RESOURCE,
             // with its path as the name and 4 as its start value. The access variables in the
             // same configuration cost one warning and do not stop this.
             d.pous = Program(kIntVars, StBody("a := b;"));
             d.configurations
                 = "<configuration name=\"config\"><resource name=\"res\"><task name=\"cycle\" interval=\"T#10ms\" "
                   "priority=\"0\"><pouInstance name=\"inst\" typeName=\"main\"/></task></resource>"
                   "<accessVars><accessVariable alias=\"A\" instancePathAndName=\"res.inst.a\" direction=\"readOnly\">"
                   "<type><INT/></type>"
                 + kForeignData
                 + "</accessVariable></accessVars>"
                   "<configVars><configVariable instancePathAndName=\"res.inst.b\"><type><INT/></type>"
                   "<initialValue><simpleValue value=\"4\"/></initialValue>"
                 + kForeignData + "</configVariable></configVars></configuration>";
         }),
            {"PROGRAM inst WITH cycle : main;", "  END_RESOURCE\n  VAR_CONFIG\n    res.inst.b : INT := 4;\n  END_VAR\n"
                                                  "END_CONFIGURATION"},
            {}, "", {"config[config] Access variables (accessVars) are left out: they are not supported"}},
        {"access variables", With([](Document &d) {
             // Access variables alone, with documentation in place of another tool's data: the
             // warning is the same as in the case before.
             d.pous = Program(kIntVars, StBody("a := b;"));
             d.configurations
                 = "<configuration name=\"config\"><resource name=\"res\"><task name=\"cycle\" interval=\"T#10ms\" "
                   "priority=\"0\"><pouInstance name=\"inst\" typeName=\"main\"/></task></resource>"
                   "<accessVars><accessVariable alias=\"A\" instancePathAndName=\"res.inst.a\" direction=\"readOnly\">"
                   "<type><INT/></type><documentation><xhtml:p>a</xhtml:p></documentation></accessVariable>"
                   "</accessVars></configuration>";
         }),
            {"PROGRAM inst WITH cycle : main;"}, {}, "",
            {"config[config] Access variables (accessVars) are left out: they are not supported"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xml = c.document.xml();
        Library();
        auto [project, error] = plcopen::LoadProjectXML(xml);
        // A null project ends the whole test here, since the rest of the loop needs it; the cases
        // after it are then not run.
        ASSERT_FALSE(project.isNull()) << (error ? error->message : std::string());
        // The streamed part is evaluated only when the expectation fails, which means that error
        // is set, so it can be dereferenced.
        EXPECT_FALSE(error) << error->line << ": " << error->message;
        const walktest::Run run = Convert(project);
        EXPECT_EQ(run.fatal, c.fatal);
        EXPECT_EQ(run.warnings, c.warnings);
        EXPECT_EQ(run.errors, c.errors);
        // The search position moves behind each match, so the texts must appear in the order
        // listed and may not overlap.
        size_t at = 0;
        for (const std::string &text : c.expected) {
            const size_t found = run.text.find(text, at);
            EXPECT_NE(found, std::string::npos) << text << "\n" << run.text;
            // A missing text leaves the position where it was, so the texts after it are still
            // looked for from the last match and reported on their own.
            if (found != std::string::npos)
                at = found + text.size();
        }
    }
}
