/*
 * Covers edits that rewrite names and addresses throughout a project, and the removal of global
 * variables. Each test loads a fixture or an XML snippet, sends the edit by method name to a
 * project, body or resource, and reads the outcome back through XPath or getters. Text bodies are
 * rewritten word by word, while a graphical expression is renamed only when its whole value is the
 * name. Edits within one test act on the same model, so later checks build on earlier ones.
 */
#include "ModelTestSupport.h"

using namespace plcopen;
using namespace plcopen::test;

namespace {

Element pouOf(const Element &project, const char *name) { return project.call("getpou", {Value(name)}).toElement(); }

std::string stText(const Element &project, const char *pou) { return text(pouOf(project, pou).call("gettext")); }

// Searches the global lists of every owner and returns a null Element when nothing has the name,
// which is why the tests use isNull() as a presence check. The name is pasted into a quoted XPath
// string, so it must not contain a single quote.
Element globalVar(const Element &project, const char *name)
{
    auto found = project.xpath(std::string("//*[local-name()='globalVars']/*[@name='") + name + "']");
    return found.empty() ? Element() : found.front();
}

} // namespace

TEST(Rename, WholeWordsTypesAndInstances)
{
    Element project = loadFixture("plant_v201.xml");
    pouOf(project, "Main").call("settext", {Value("a := MOTOR + motor_1 + Motor.x; (* motor *)")});
    project.call("updateElementName", {Value("Motor"), Value("Drive")});
    // Case is ignored and text inside comments is renamed too. motor_1 stays because the
    // underscore makes it part of a longer word.
    EXPECT_EQ(stText(project, "Main"), "a := Drive + motor_1 + Drive.x; (* Drive *)");
    auto m1 = pouOf(project, "Main").xpath(".//*[local-name()='derived']");
    ASSERT_EQ(m1.size(), 1u);
    EXPECT_EQ(m1[0].attribute("name").value_or(""), "Drive");
    // The declaration keeps its own name.
    EXPECT_FALSE(project.call("getpou", {Value("Motor")}).isNone());

    project.call("updateElementName", {Value("Ring"), Value("Loop")});
    EXPECT_EQ(project.xpath("//*[local-name()='derived' and @name='Ring']").size(), 0u);
    EXPECT_EQ(project.xpath("//*[local-name()='derived' and @name='Loop']").size(), 2u);

    project.call("updateElementName", {Value("main"), Value("Entry")});
    auto instance = project.xpath("//*[local-name()='pouInstance']");
    EXPECT_EQ(instance.front().attribute("typeName").value_or(""), "Entry");

    project.call("updateElementName", {Value("Lamp"), Value("Light")});
    // Unlike the POU declaration above, a global variable is itself renamed.
    EXPECT_FALSE(globalVar(project, "Light").isNull());
}

TEST(Readdress, LeadingNumberOnlyAsWholeNumber)
{
    setUp();
    const std::string p0 = FilterAddressPattern("0");
    EXPECT_EQ(update_address("%IX0.1", p0, "3"), "%IX3.1");
    EXPECT_EQ(update_address("%QW0", p0, "3"), "%QW3");
    EXPECT_EQ(update_address("%MD0.2.5", p0, "3"), "%MD3.2.5");
    // The location letters are case-sensitive here, unlike names in a rename.
    EXPECT_EQ(update_address("%ix0.1", p0, "3"), "%ix0.1");
    EXPECT_EQ(update_address("%IX1.0", p0, "3"), "%IX1.0");
    const std::string p1 = FilterAddressPattern("1");
    EXPECT_EQ(update_address("%IX10.2", p1, "4"), "%IX10.2");
    EXPECT_EQ(update_address("%IX1.2", p1, "4"), "%IX4.2");
    // The trailing x means the text is not a complete address, so nothing is replaced even though
    // the leading 1 fits.
    EXPECT_EQ(update_address("%IX1.2x", p1, "4"), "%IX1.2x");
    // A leading part with pattern syntax is plain text.
    EXPECT_EQ(update_address("%IX7.2", FilterAddressPattern(".*"), "4"), "%IX7.2");

    Element project = loadFixture("plant_v201.xml");
    pouOf(project, "Main").call("settext", {Value("x := %IX0.1 AND %IX0.2 OR %QX1.0 OR %QX10.0;")});
    project.call("updateElementAddress", {Value("1"), Value("1")});
    EXPECT_EQ(stText(project, "Main"), "x := %IX0.1 AND %IX0.2 OR %QX1.0 OR %QX10.0;");
    project.call("updateElementAddress", {Value("0"), Value("3")});
    // Only the leading number counts: %QX1.0 and %QX10.0 keep their 0 because it stands after the
    // dot.
    EXPECT_EQ(stText(project, "Main"), "x := %IX3.1 AND %IX3.2 OR %QX1.0 OR %QX10.0;");
    EXPECT_EQ(globalVar(project, "Lamp").attribute("address").value_or(""), "%QX3.1");
}

TEST(RemoveVariables, ByAddressAndByPattern)
{
    Element project = loadFixture("plant_v201.xml");
    project.call("removeVariableByAddress", {Value("%qx0.1")});
    EXPECT_FALSE(globalVar(project, "Lamp").isNull()); // global lists compare exactly
    project.call("removeVariableByFilter", {Value("1")});
    EXPECT_FALSE(globalVar(project, "Lamp").isNull());
    // The project reaches each configuration's own lists; a resource has its own call.
    project.call("removeVariableByFilter", {Value("0")});
    EXPECT_FALSE(globalVar(project, "Lamp").isNull());
    Element resource = project.xpath("//*[local-name()='resource']").front();
    resource.call("removeVariableByAddress", {Value("%QX0.1")});
    EXPECT_TRUE(globalVar(project, "Lamp").isNull());
}

TEST(GraphicElements, WholeValueRenameReaddressAndSearch)
{
    setUp();
    auto [items, error] = LoadPouInstances(
        "<inVariable localId=\"1\"><position x=\"0\" y=\"0\"/><connectionPointOut/><expression>Counter</expression>"
        "</inVariable><inVariable localId=\"2\"><position x=\"0\" y=\"0\"/><connectionPointOut/>"
        "<expression>counter + 1</expression></inVariable><inVariable localId=\"3\"><position x=\"0\" y=\"0\"/>"
        "<connectionPointOut/><expression>%QX10.2</expression></inVariable><inVariable localId=\"4\">"
        "<position x=\"0\" y=\"0\"/><connectionPointOut/><expression>%QX1.2</expression></inVariable>",
        "FBD");
    ASSERT_FALSE(error) << error->message;
    // The first step up reaches the FBD element and the second its body, so the calls below cover
    // all four variables.
    Element body = items[0].parent().parent();
    body.call("updateElementName", {Value("counter"), Value("Total")});
    // The body takes the result of addressModel("1"), whereas the project call in the test above
    // takes the plain text "1".
    body.call("updateElementAddress", {addressModel("1"), Value("5")});
    std::vector<std::string> expressions;
    for (const Element &e : items)
        expressions.push_back(text(e.call("getexpression")));
    // "counter + 1" survives because the whole expression has to equal the name, and %QX10.2
    // because its leading number is 10, not 1.
    EXPECT_EQ(expressions, (std::vector<std::string> {"Total", "counter + 1", "%QX10.2", "%QX5.2"}));
}

// Letters outside ASCII must fold as well. An empty or missing name matches nothing, not even
// another empty name.
TEST(Rename, NamesMatchIgnoringCaseOfEveryLetter)
{
    const struct
    {
        Value a, b;
        bool matched;
    } cases[] = {
        {Value("abc"), Value("ABC"), true},
        {Value("Motor_1"), Value("MOTOR_1"), true},
        {Value("äpfel"), Value("ÄPFEL"), true},
        {Value("скорость"), Value("СКОРОСТЬ"), true},
        {Value("abc"), Value("abd"), false},
        {Value(""), Value(""), false},
        {Value(), Value("x"), false},
        {Value("x"), Value(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextMatched(c.a, c.b), c.matched) << c.a.repr() << " " << c.b.repr();
}
