// Projects the IEC compiler would refuse are refused by the converter, with a
// message of its own that names the element: an ST keyword as an enumeration
// value, two tasks or program instances of one name, and a program instance of
// a type that is no program.
#include "WalkSupport.h"

#include <gtest/gtest.h>

using namespace walktest;

namespace {

const std::string kMain = StPou("main", "program", "x := 1;",
    "<localVars><variable name=\"x\"><type><INT/></type></variable></localVars>");
const std::string kCounter = "<pou name=\"Counter\" pouType=\"functionBlock\"><interface/><body><ST><xhtml:p>"
                             "<![CDATA[;]]></xhtml:p></ST></body></pou>";

std::string enumType(const std::string &values)
{
    std::string v;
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

const char *const kTask = "<task name=\"fast\" priority=\"1\" interval=\"T#10ms\">";

struct Case
{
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
};

class RefusedProjects : public ::testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(RefusedProjects, WithTheirOwnMessage)
{
    const Case &c = GetParam();
    const walktest::Run run = ConvertXml(ProjectXml(c.pous, c.dataTypes, c.configurations));
    std::string failure = run.fatal;
    for (const std::string &e : run.errors)
        failure += e + "\n";
    if (!*c.message) {
        EXPECT_EQ(failure, "");
        EXPECT_FALSE(run.text.empty());
        return;
    }
    EXPECT_NE(failure.find(c.message), std::string::npos) << "wanted: " << c.message << "\ngot: " << failure;
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedProjects, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });
