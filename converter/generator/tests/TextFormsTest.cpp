// A text element's value is all its text and CDATA in document order:
// comments and processing instructions add nothing and references give their
// text, in an ST body's paragraph and in an FBD element's expression alike.
// Every form converts to the text of the plain document.
#include "WalkSupport.h"

#include <gtest/gtest.h>

#include <exception>

using namespace walktest;

namespace {

// The interface both project builders share: x and y, both INT. It stays one constant so that
// every form is compared with a plain document whose declarations are identical.
const char *const kInterface = "<localVars><variable name=\"x\"><type><INT/></type></variable>"
                               "<variable name=\"y\"><type><INT/></type></variable></localVars>";

// The document with a document type declaration that declares these entities.
std::string withEntities(const std::string &xml, const std::string &entities)
{
    // The declaration has to stand after the XML declaration and before the root element, so it
    // goes directly in front of the project start tag. The text must contain that tag: without it
    // find gives npos and the second substr throws. The added line break moves everything from the
    // root element on down by one line, which the line numbers expected further down rely on.
    const size_t at = xml.find("<project");
    return xml.substr(0, at) + "<!DOCTYPE project [" + entities + "]>\n" + xml.substr(at);
}

// References nest here: both gives x := 1; and then the text of second, so it stands for the whole
// plain body, and plus gives a space, a plus sign, a space and the text of one. Changing a value
// changes what the form tables below must equal.
const char *const kEntities = "<!ENTITY second \"y := 2;\"><!ENTITY both \"x := 1;&second;\">"
                              "<!ENTITY one \"1\"><!ENTITY plus \" + &one;\">";

// The paragraph goes in as raw XML, not escaped and not wrapped in CDATA as StPou does, because
// the markup inside it is what the tests vary.
std::string stProject(const std::string &paragraph)
{
    return withEntities(ProjectXml("<pou name=\"main\" pouType=\"program\"><interface>" + std::string(kInterface)
                                   + "</interface><body><ST><xhtml:p>" + paragraph + "</xhtml:p></ST></body></pou>"),
        kEntities);
}

// x + 1 -> y through an inVariable and an outVariable
std::string fbdProject(const std::string &expression)
{
    // The one inVariable is wired to both inputs of the ADD block, so its expression shows up
    // twice in the result: x + 1 becomes ADD(x + 1, x + 1). The expression is inserted as raw XML,
    // like the paragraph above.
    return withEntities(
        ProjectXml("<pou name=\"main\" pouType=\"program\"><interface>" + std::string(kInterface)
            + "</interface><body><FBD>"
              "<inVariable localId=\"1\"><position x=\"10\" y=\"10\"/><connectionPointOut/><expression>"
            + expression
            + "</expression></inVariable>"
              "<block localId=\"5\" typeName=\"ADD\"><position x=\"100\" y=\"10\"/><inputVariables>"
              "<variable formalParameter=\"IN1\"><connectionPointIn><connection refLocalId=\"1\"/></connectionPointIn></variable>"
              "<variable formalParameter=\"IN2\"><connectionPointIn><connection refLocalId=\"1\"/></connectionPointIn></variable>"
              "</inputVariables><inOutVariables/><outputVariables><variable formalParameter=\"OUT\"><connectionPointOut/>"
              "</variable></outputVariables></block>"
              "<outVariable localId=\"10\"><position x=\"200\" y=\"10\"/><connectionPointIn>"
              "<connection refLocalId=\"5\" formalParameter=\"OUT\"/></connectionPointIn><expression>y</expression>"
              "</outVariable></FBD></body></pou>"),
        kEntities);
}

// The converted text, or what stopped the conversion.
struct Outcome
{
    // An empty failure means that loading and conversion reported nothing. It gathers the load
    // error, the fatal message and the listed errors, so a test needs to check one string only.
    std::string text, failure;
};

// Loads and converts in one go and turns each way of failing into the failure text, so that no
// standard exception leaves it and a test can compare outcomes.
Outcome convert(const std::string &xml)
{
    Outcome o;
    try {
        // The first call of Library also sets up the plcopen model, so it comes before loading;
        // its result is not needed here.
        Library();
        auto [project, error] = plcopen::LoadProjectXML(xml);
        // A null project without an error still counts as a failure, with a text of its own, so
        // that it cannot pass for an empty but successful conversion.
        if (project.isNull() || error) {
            o.failure = error ? error->message : "not loaded";
            return o;
        }
        walktest::Run run = Convert(project);
        o.text = run.text;
        // The fatal message comes first and the collected errors are appended without separators;
        // a test should search this text for a part instead of matching it whole when several may
        // occur.
        o.failure = run.fatal;
        for (auto &e : run.errors)
            o.failure += e;
    } catch (const std::exception &e) {
        // Convert itself catches PLCGenException only, so this takes the other standard
        // exceptions, from loading as well as from the walk. The text stays empty then.
        o.failure = e.what();
    }
    return o;
}

struct Form
{
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char *name;
    const char *text; // the value written in this form
};

// Each form of "x := 1;y := 2;" in a paragraph.
const Form kBodyForms[] = {
    {"commentFirst", "<!-- c -->x := 1;y := 2;"},
    {"commentBetween", "x := 1;<!-- c -->y := 2;"},
    {"commentLast", "x := 1;y := 2;<!-- c -->"},
    {"processingInstruction", "x := 1;<?noxa keep?>y := 2;"},
    {"entityReference", "x := 1;&second;"},
    {"nestedEntityReferences", "&both;"},
    {"characterReferences", "x := 1;&#121; &#x3A;= 2;"},
    {"cdataAroundAComment", "<![CDATA[x := 1;]]><!-- c --><![CDATA[y := 2;]]>"},
    {"textAndCdata", "x := <![CDATA[1;]]>y := 2;"},
    {"everything", "<?pi?><!--a-->x<![CDATA[ := ]]>1;<!--b-->&second;<!--c-->"},
};

// Each form of "x + 1" in an expression.
const Form kExpressionForms[] = {
    {"commentFirst", "<!-- c -->x + 1"},
    {"commentBetween", "x<!-- c --> + 1"},
    {"processingInstruction", "x + <?noxa keep?>1"},
    {"entityReference", "x&plus;"},
    {"characterReference", "x &#43; 1"},
    {"cdata", "x<![CDATA[ + ]]><!-- c -->1"},
};

// Each table has a fixture class of its own because GoogleTest runs every parameter of a suite
// through every TEST_P of that suite; with one shared class the expression forms would also be
// placed in ST bodies.
class BodyForms : public ::testing::TestWithParam<Form>
{
};
class ExpressionForms : public ::testing::TestWithParam<Form>
{
};

} // namespace

TEST_P(BodyForms, ReadAsThePlainText)
{
    // The plain document is converted first and checked by itself. Without these two checks a form
    // and the plain text that both fail, or both lose the body, would compare as equal.
    const Outcome plain = convert(stProject("x := 1;y := 2;"));
    ASSERT_EQ(plain.failure, "");
    ASSERT_NE(plain.text.find("x := 1;y := 2;"), std::string::npos) << plain.text;
    const Outcome form = convert(stProject(GetParam().text));
    EXPECT_EQ(form.failure, "");
    EXPECT_EQ(form.text, plain.text);
}

// The generator names each case after its form, so a failure shows commentFirst or
// cdataAroundAComment instead of an index.
INSTANTIATE_TEST_SUITE_P(Forms, BodyForms, ::testing::ValuesIn(kBodyForms),
    [](const ::testing::TestParamInfo<Form> &i) { return std::string(i.param.name); });

TEST_P(ExpressionForms, ReadAsThePlainText)
{
    const Outcome plain = convert(fbdProject("x + 1"));
    ASSERT_EQ(plain.failure, "");
    // Shows that the expression reached both block inputs before any form is compared with this
    // result.
    ASSERT_NE(plain.text.find("ADD(x + 1, x + 1)"), std::string::npos) << plain.text;
    const Outcome form = convert(fbdProject(GetParam().text));
    EXPECT_EQ(form.failure, "");
    EXPECT_EQ(form.text, plain.text);
}

INSTANTIATE_TEST_SUITE_P(Forms, ExpressionForms, ::testing::ValuesIn(kExpressionForms),
    [](const ::testing::TestParamInfo<Form> &i) { return std::string(i.param.name); });

// A reference the converter cannot resolve, or references that grow beyond
// any program (one text, or the whole document through many texts each within
// its own bound), stop the conversion: it never gives a body without its text.
TEST(TextForms, UnresolvableOrHugeReferencesAreRefused)
{
    // Each level holds ten references to the level below, so l9 stands for 10 to the power 9
    // copies of l0. At 7 characters each that is 7,000,000,000 characters from a declaration of a
    // few hundred, which must be refused and not expanded.
    std::string laughs = "<!ENTITY l0 \"x := 1;\">";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    // A single use of big is only 100,000 characters. The two cases built from it go too far by
    // repetition: 200 uses give 20,000,000 characters, more than the 16,777,216 of 16 MiB.
    const std::string big = "<!ENTITY big \"" + std::string(100000, 'x') + "\">";
    std::string manyTexts, manyValues;
    for (int i = 0; i < 200; ++i) {
        // The references stand in ST comments of one paragraph, so it is the text of a single
        // element that grows.
        manyTexts += "(*&big;*)";
        // Here each reference has an element and an attribute of its own, so no single value is
        // large and only the sum over the document can stop it.
        manyValues += "<variable name=\"v" + std::to_string(i)
            + "\"><type><STRING/></type><initialValue><simpleValue value=\"&big;\"/></initialValue></variable>";
    }
    const std::string st = "<pou name=\"main\" pouType=\"program\"><interface>" + std::string(kInterface)
        + "</interface><body><ST><xhtml:p>";
    const std::string values = "<pou name=\"main\" pouType=\"program\"><interface><localVars>" + manyValues
        + "</localVars></interface><body><ST><xhtml:p>;</xhtml:p></ST></body></pou>";
    const struct
    {
        // Owns its text, since the documents are put together from temporaries in the table below.
        std::string xml;
        const char *message;
    } cases[] = {
        {withEntities(ProjectXml(st + "x := 1;&outside;</xhtml:p></ST></body></pou>"),
             "<!ENTITY outside SYSTEM \"/nonexistent/part.st\">"),
            "cannot be resolved"},
        {withEntities(ProjectXml(st + "&l9;</xhtml:p></ST></body></pou>"), laughs), "line 6"},
        {withEntities(ProjectXml(st + manyTexts + "</xhtml:p></ST></body></pou>"), big),
            "line 6: the element 'p' takes the entity references of the document beyond 16 MiB"},
        {withEntities(ProjectXml(values), big), "the element 'simpleValue' takes the entity references"},
    };
    for (const auto &c : cases) {
        const Outcome o = convert(c.xml);
        // Only the first 300 characters of the text are printed, so that a case that wrongly
        // converts does not flood the log with its expansion.
        EXPECT_NE(o.failure.find(c.message), std::string::npos) << o.failure << "\n" << o.text.substr(0, 300);
        // A refused document must give no text at all, not even the part in front of the
        // reference.
        EXPECT_EQ(o.text, "");
    }
    // Below the bounds a reference in an attribute value gives its text.
    const Outcome small = convert(withEntities(
        ProjectXml("<pou name=\"main\" pouType=\"program\"><interface><localVars><variable name=\"v\"><type><INT/>"
                   "</type><initialValue><simpleValue value=\"&one;&one;\"/></initialValue></variable></localVars>"
                   "</interface><body><ST><xhtml:p>;</xhtml:p></ST></body></pou>"),
        kEntities));
    EXPECT_EQ(small.failure, "");
    // The entity one is the text 1, so two references side by side give 11: the texts are joined,
    // not added.
    EXPECT_NE(small.text.find("v : INT := 11;"), std::string::npos) << small.text;
}
