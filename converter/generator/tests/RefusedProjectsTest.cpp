// Projects the IEC compiler would refuse are refused by the converter, with a
// message of its own that names the element: an ST keyword as an enumeration
// value or a name, two tasks or program instances of one name, a program
// instance of a type that is no program or none at all, an FBD value without
// text, POUs and data types of another namespace, elements of its own namespace
// that the schema does not know (misspelt), a variable without a name or
// of a name taken; the line a message names is the text's own, also past the
// lines libxml2 keeps in an element.
#include "WalkSupport.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace walktest;

namespace {

const std::string kMain = StPou("main", "program", "x := 1;",
    "<localVars><variable name=\"x\"><type><INT/></type></variable></localVars>");
// A function block with one empty statement, used as the wrong type for a program instance. Like
// kMain it has no line break, so appending it moves no line number.
const std::string kCounter = "<pou name=\"Counter\" pouType=\"functionBlock\"><interface/><body><ST><xhtml:p>"
                             "<![CDATA[;]]></xhtml:p></ST></body></pou>";

// x + <empty> -> x: the first input's expression has no text.
const std::string kFbdWithEmptyInput
    = "<pou name=\"main\" pouType=\"program\"><interface><localVars><variable name=\"x\"><type><INT/></type>"
      "</variable></localVars></interface><body><FBD>"
      "<inVariable localId=\"1\"><position x=\"10\" y=\"10\"/><connectionPointOut/><expression> </expression>"
      "</inVariable><inVariable localId=\"2\"><position x=\"10\" y=\"40\"/><connectionPointOut/>"
      "<expression>x</expression></inVariable>"
      "<block localId=\"5\" typeName=\"ADD\"><position x=\"100\" y=\"10\"/><inputVariables>"
      "<variable formalParameter=\"IN1\"><connectionPointIn><connection refLocalId=\"1\"/></connectionPointIn>"
      "</variable><variable formalParameter=\"IN2\"><connectionPointIn><connection refLocalId=\"2\"/>"
      "</connectionPointIn></variable></inputVariables><inOutVariables/><outputVariables>"
      "<variable formalParameter=\"OUT\"><connectionPointOut/></variable></outputVariables></block>"
      "<outVariable localId=\"10\"><position x=\"200\" y=\"10\"/><connectionPointIn>"
      "<connection refLocalId=\"5\" formalParameter=\"OUT\"/></connectionPointIn><expression>x</expression>"
      "</outVariable></FBD></body></pou>";

// Each piece between commas becomes one value element, in the order given. Names go in unescaped,
// so they must hold nothing that XML reserves. An empty list still gives one value, with an empty
// name.
std::string enumType(const std::string &values)
{
    std::string v;
    // With <= an empty piece after a trailing comma counts too. For "Off,On" the comma is at 3 and
    // start becomes 4; then none is found, comma becomes 6, and start becomes 7, which ends the
    // loop.
    for (size_t start = 0; start <= values.size();) {
        size_t comma = values.find(',', start);
        if (comma == std::string::npos)
            comma = values.size();
        v += "<value name=\"" + values.substr(start, comma - start) + "\"/>";
        start = comma + 1;
    }
    return "<dataType name=\"Mode\"><baseType><enum><values>" + v + "</values></enum></baseType></dataType>";
}

std::string resource(const std::string &content)
{
    return "<configuration name=\"config\"><resource name=\"res\">\n" + content + "</resource></configuration>";
}

// Only the start tag, so that a case can put program instances inside; whoever uses it must add
// the end tag.
const char *const kTask = "<task name=\"fast\" priority=\"1\" interval=\"T#10ms\">";

// One project in fragments, which ProjectXml joins, and what must become of it. The message is
// dereferenced without a check, so it must not be null.
struct Case
{
    // Becomes the suffix of the GoogleTest name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    std::string pous, dataTypes, configurations;
    const char *message; // part of the failure; empty: converts
};

const Case kCases[] = {
    {"keywordAsEnumValue", kMain, enumType("Off,On"), resource(""),
        "dataType[Mode] Enumerated value [On] is a keyword of Structured Text"},
    {"keywordInOtherCase", kMain, enumType("a,mod"), resource(""), "Enumerated value [mod] is a keyword"},
    {"literalAsEnumValue", kMain, enumType("TRUE,b"), resource(""), "Enumerated value [TRUE] is a keyword"},
    {"wordsThatAreNoKeywords", kMain, enumType("Off,Run,Online,Onset"), resource(""), ""},
    {"duplicateTask", kMain, "",
        resource(std::string(kTask) + "</task>\n<task name=\"FAST\" priority=\"2\" interval=\"T#20ms\"></task>\n"),
        "line 8: resource[config.res] Duplicate task [FAST] (first at line 7)"},
    {"duplicateInstanceInOneTask", kMain, "",
        resource(std::string(kTask) + "\n<pouInstance name=\"p\" typeName=\"main\"/>\n"
                                      "<pouInstance name=\"p\" typeName=\"main\"/></task>\n"),
        "line 9: resource[config.res] Duplicate program instance [p] (first at line 8)"},
    {"duplicateInstanceAcrossTasks", kMain, "",
        resource(std::string(kTask) + "<pouInstance name=\"p\" typeName=\"main\"/></task>\n"
            + "<task name=\"slow\" priority=\"2\" interval=\"T#100ms\"><pouInstance name=\"P\" typeName=\"main\"/></task>\n"),
        "Duplicate program instance [P]"},
    {"duplicateInstanceOutsideTasks", kMain, "",
        resource(std::string(kTask) + "<pouInstance name=\"p\" typeName=\"main\"/></task>\n"
                                      "<pouInstance name=\"p\" typeName=\"main\"/>\n"),
        "Duplicate program instance [p]"},
    {"functionBlockAsProgramInstance", kMain + kCounter, "",
        resource(std::string(kTask) + "\n<pouInstance name=\"c\" typeName=\"Counter\"/></task>\n"),
        "line 8: resource[config.res] Program instance [c] has the type [Counter], which is a function block, "
        "not a program"},
    {"libraryBlockAsProgramInstance", kMain, "",
        resource(std::string(kTask) + "<pouInstance name=\"t\" typeName=\"TON\"/></task>\n"),
        "Program instance [t] has the type [TON], which is a function block, not a program"},
    {"unknownProgramType", kMain, "",
        resource(std::string(kTask) + "\n<pouInstance name=\"p\" typeName=\"nothere\"/></task>\n"),
        "line 8: resource[config.res] Program instance [p] has the type [nothere], which is no program of the "
        "project or its libraries"},
    {"keywordAsInstanceName", kMain, "",
        resource(std::string(kTask) + "\n<pouInstance name=\"then\" typeName=\"main\"/></task>\n"),
        "line 8: resource[config.res] The instance name [then] is a keyword of Structured Text"},
    {"keywordAsVariableName",
        StPou("main", "program", "x := 1;",
            "<localVars><variable name=\"x\"><type><INT/></type></variable>"
            "<variable name=\"WHILE\"><type><INT/></type></variable></localVars>"),
        "", resource(""), "pou[main] The variable name [WHILE] is a keyword of Structured Text"},
    {"keywordAsGlobalName", kMain, "",
        "<configuration name=\"config\"><globalVars><variable name=\"Mod\"><type><INT/></type></variable>"
        "</globalVars><resource name=\"res\"/></configuration>",
        "The variable name [Mod] is a keyword of Structured Text"},
    {"duplicateVariable",
        StPou("main", "program", "a := 1;",
            "<localVars><variable name=\"a\"><type><INT/></type></variable>\n"
            "<variable name=\"A\"><type><INT/></type></variable></localVars>"),
        "", resource(""), "line 6: pou[main] Duplicate variable [A] (first at line 5)"},
    {"unnamedVariable",
        StPou("main", "program", ";", "<localVars>\n<variable><type><INT/></type></variable></localVars>"), "",
        resource(""), "line 6: pou[main] A variable of VAR has no name"},
    {"emptyFbdExpression", kFbdWithEmptyInput, "", resource(""), "pou[main] Id[1] The expression is empty"},
    {"pouOfAnotherNamespace", kMain + "<pou xmlns=\"urn:other\" name=\"other\" pouType=\"program\"/>", "",
        resource(""), "line 5: The element '{urn:other}pou' among the pous is not of the project's namespace"},
    {"dataTypeOfNoNamespace", kMain, "<dataType xmlns=\"\" name=\"T\"/>", resource(""),
        "The element '{}dataType' among the dataTypes is not of the project's namespace"},
    // Misspelt in the project's own namespace: the schema knows no such element there.
    {"misspeltBody",
        "<pou name=\"main\" pouType=\"program\"><interface/><Body><ST><xhtml:p><![CDATA[;]]></xhtml:p></ST></Body>"
        "</pou>",
        "", resource(""),
        "line 5: The element '{http://www.plcopen.org/xml/tc6_0201}Body' in the pou is not an element of the schema "
        "there"},
    {"misspeltTask", kMain, "", resource("<Task name=\"fast\" priority=\"1\" interval=\"T#10ms\"/>"),
        "line 7: The element '{http://www.plcopen.org/xml/tc6_0201}Task' in the resource is not an element of the "
        "schema there"},
    {"misspeltPouInstance", kMain, "",
        resource(std::string(kTask) + "<PouInstance name=\"i\" typeName=\"main\"/></task>"),
        "line 7: The element '{http://www.plcopen.org/xml/tc6_0201}PouInstance' in the task is not an element of "
        "the schema there"},
    {"misspeltConnection",
        [] {
            // Starts from the diagram with the empty expression and fills that in, so that the
            // misspelt element is what gets refused and not the missing text.
            std::string pou = kFbdWithEmptyInput;
            // Both texts must occur in kFbdWithEmptyInput exactly as spelt here. If find returned
            // npos, replace would throw std::out_of_range while kCases is being initialised.
            const std::string empty = "<expression> </expression>", link = "<connection refLocalId=\"2\"/>";
            pou.replace(pou.find(empty), empty.size(), "<expression>x</expression>");
            pou.replace(pou.find(link), link.size(), "<Connection refLocalId=\"2\"/>");
            return pou;
        }(),
        "", resource(""),
        "line 5: The element '{http://www.plcopen.org/xml/tc6_0201}Connection' in the connectionPointIn is not an "
        "element of the schema there"},
};

class RefusedProjects : public ::testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(RefusedProjects, WithTheirOwnMessage)
{
    const Case &c = GetParam();
    const walktest::Run run = ConvertXml(ProjectXml(c.pous, c.dataTypes, c.configurations));
    // A refusal may end the conversion or be collected as an error, so both are joined and
    // searched as one text.
    std::string failure = run.fatal;
    for (const std::string &e : run.errors)
        failure += e + "\n";
    // An empty message means the project must convert without any error and give some program
    // text. Warnings are not looked at.
    if (!*c.message) {
        EXPECT_EQ(failure, "");
        EXPECT_FALSE(run.text.empty());
        return;
    }
    // A substring is enough, so further errors beside the wanted one do not fail the case.
    EXPECT_NE(failure.find(c.message), std::string::npos) << "wanted: " << c.message << "\ngot: " << failure;
}

namespace {

// The message with every "line N" moved down by `lines`.
std::string MovedDown(const std::string &message, int lines)
{
    std::string out;
    size_t from = 0;
    for (size_t at; (at = message.find("line ", from)) != std::string::npos;) {
        size_t end = at + 5;
        while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end])))
            ++end;
        out += message.substr(from, at + 5 - from);
        // Where no digit follows "line " nothing is added and the text stays as it was; std::stoi
        // would throw on the empty string.
        out += end > at + 5 ? std::to_string(std::stoi(message.substr(at + 5, end - at - 5)) + lines) : "";
        // Goes on behind the old digits, which keeps them out of the result and makes the search
        // move forward each round.
        from = end;
    }
    return out + message.substr(from);
}

} // namespace

// The same refusals in a document of more lines than libxml2 keeps in an
// element: blank lines after the declaration move every element down.
TEST(RefusedProjectsFarDown, NameTheirLine)
{
    for (const Case &c : kCases) {
        if (std::string(c.message).find("line ") == std::string::npos)
            continue;
        // A libxml2 node keeps its line in 16 bits, at most 65535. The first count is past that
        // limit and the second past twice the limit, so a line corrected for a single overflow
        // would still fail.
        for (const int lines : {70000, 140000}) {
            SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(lines) + " blank lines");
            std::string xml = ProjectXml(c.pous, c.dataTypes, c.configurations);
            // The XML declaration must stay at the very start of the document, so the blank lines
            // go in after the first newline. The elements below then move down by exactly the
            // count that MovedDown adds to the wanted numbers.
            xml.insert(xml.find('\n') + 1, size_t(lines), '\n');
            const walktest::Run run = ConvertXml(xml);
            std::string failure = run.fatal;
            for (const std::string &e : run.errors)
                failure += e + "\n";
            const std::string wanted = MovedDown(c.message, lines);
            EXPECT_NE(failure.find(wanted), std::string::npos) << "wanted: " << wanted << "\ngot: " << failure;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedProjects, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
