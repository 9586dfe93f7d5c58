// The types section's lookups and edits, global variables of a
// configuration and the type text of variables.
#include "ModelSupport.h"
#include "ModelTestSupport.h"

#include <functional>

using namespace plcopen;
using namespace plcopen::test;
using xmlbinding::List;

namespace {

// Parses a small POU around the given type XML, so the variable under test comes from the parser
// and not from hand-built elements. A parse error is reported with EXPECT because the ASSERT
// macros need a function that returns void.
Element variableOfType(const std::string &type)
{
    setUp();
    auto [pou, error]
        = LoadPou("<pou name=\"P\" pouType=\"program\"><interface><localVars><variable name=\"v\"><type>" + type
            + "</type></variable></localVars></interface><body><ST><xhtml:p "
              "xmlns:xhtml=\"http://www.w3.org/1999/xhtml\"/></ST></body></pou>");
    EXPECT_FALSE(error) << (error ? error->message : "") << " " << type;
    return pou.xpath(".//*[local-name()='variable']").at(0);
}

} // namespace

TEST(TypesSection, LookupsIgnoreCaseAndEditsReportMissingNames)
{
    Element project = loadFixture("plant_v201.xml");
    Element types = project.get("types").toElement();
    EXPECT_EQ(text(types.call("getpouElement", {Value("motor")}).toElement().call("getname")), "Motor");
    // An empty name finds nothing and raises no error; removing by an empty name, in the table
    // below, does report one.
    EXPECT_TRUE(types.call("getpouElement", {Value("")}).isNone());
    EXPECT_TRUE(types.call("getdataTypeElement", {Value("")}).isNone());
    // The rows run in order on one model. "no POU" has to come before "new POU", which creates
    // Pump, and the checks after the loop rely on the grid and Pump entries added here. An empty
    // message means that the call succeeded.
    const struct
    {
        const char *what;
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {"POU twice",
            [&] {
                // Motor already exists, and the check ignores case. The message quotes the name as
                // the caller wrote it.
                types.call("appendpouElement", {Value("MOTOR"), Value("program"), Value("ST")});
            },
            "\"MOTOR\" POU already exists !!!"},
        {"no POU", [&] { types.call("removepouElement", {Value("Pump")}); }, "\"Pump\" POU doesn't exist !!!"},
        {"empty POU name", [&] { types.call("removepouElement", {Value("")}); }, "\"\" POU doesn't exist !!!"},
        {"no data type", [&] { types.call("removedataTypeElement", {Value("Nope")}); },
            "\"Nope\" Data Type doesn't exist !!!"},
        {"data type twice", [&] { types.call("appenddataTypeElement", {Value("grid")}); }, ""},
        {"new POU",
            [&] {
                types.call("appendpouElement", {Value("Pump"), Value("functionBlock"), Value("ST")});
            },
            ""},
    };
    // messageOf runs the call and returns its error text, so failing and succeeding rows share one
    // comparison.
    for (const auto &c : cases)
        EXPECT_EQ(messageOf(c.call), c.message) << c.what;

    // A new data type is a BOOL; a new POU has one empty body of its language.
    Element added = elementsOf(types.call("getdataTypeElements")).back();
    // Despite the label "data type twice", adding grid next to Grid is accepted, unlike a second
    // POU whose name differs only in case. The new entry goes to the end of the list.
    EXPECT_EQ(text(added.call("getname")), "grid");
    EXPECT_EQ(added.get("baseType").toElement().call("getcontent").toElement().getLocalTag(), "BOOL");
    Element pump = types.call("getpouElement", {Value("pump")}).toElement();
    EXPECT_EQ(text(pump.call("getbodyType")), "ST");
    EXPECT_EQ(text(pump.call("gettext")), "");
    EXPECT_TRUE(pump.get("interface").isNone());

    // Two names that differ in case: the first is found and removed.
    EXPECT_EQ(text(types.call("getdataTypeElement", {Value("GRID")}).toElement().call("getname")), "Grid");
    types.call("removedataTypeElement", {Value("GRID")});
    // Grid stood before grid, so it is the one removed, and the added type remains last.
    EXPECT_EQ(names(types.call("getdataTypeElements")), (std::vector<std::string> {"Mode", "Ring", "Level", "grid"}));

    // Removing and inserting again at the old index restores the order.
    Element motor = types.call("getpouElement", {Value("Motor")}).toElement();
    types.call("removepouElement", {Value("Motor")});
    // The element fetched before the removal stays usable afterwards and is put back as it was.
    // Index 1 counts from zero, which places Motor between Scale and Main.
    types.call("insertpouElement", {Value(1), Value(motor)});
    EXPECT_EQ(names(project.call("getpous")), (std::vector<std::string> {"Scale", "Motor", "Main", "Pump"}));
}

TEST(Configuration, GlobalVariablesGoToTheLastList)
{
    Element project = loadFixture("plant_v201.xml");
    project.call("addconfiguration", {Value("Config1")});
    Element config = project.call("getconfiguration", {Value("Config1")}).toElement();
    // Builds a new type element for each call, so no two variables share one.
    auto intType = [] {
        Element type = CreateElement("type", std::string("variable"));
        type.call("setcontent", {Value(CreateElement("INT", std::string("dataType")))});
        return Value(type);
    };
    // Address and description are optional. When they are left out, the variable gets no address
    // and no documentation element, as the checks on a show.
    config.call("addglobalVar", {intType(), Value("a")});
    config.call("addglobalVar", {intType(), Value("b"), Value("%MW4"), Value("Second\nline")});
    auto lists = childrenOf(config, "globalVars");
    // The second variable joined the list that already held the first; a list is not created per
    // variable.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(names(lists[0].call("getvariable")), (std::vector<std::string> {"a", "b"}));
    Element a = childrenOf(lists[0], "variable")[0];
    Element b = childrenOf(lists[0], "variable")[1];
    EXPECT_TRUE(a.call("getaddress").isNone());
    EXPECT_TRUE(a.get("documentation").isNone());
    EXPECT_EQ(text(b.call("getaddress")), "%MW4");
    EXPECT_EQ(text(b.get("documentation").toElement().call("getanyText")), "Second\nline");

    // An empty list at the end becomes the target for the next variable. The name a is accepted
    // there although the first list already has an a.
    config.call("appendglobalVars", {Value(CreateElement("globalVars", std::string("configuration")))});
    config.call("addglobalVar", {intType(), Value("a")});
    lists = childrenOf(config, "globalVars");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(names(lists[1].call("getvariable")), std::vector<std::string> {"a"});
}

TEST(VariableTypes, TypeTextsOfEveryKind)
{
    const struct
    {
        // asText is the full type as a declaration would spell it; typeInfos is the short form,
        // where an array is just "ARRAY". A derived type gives its own name in both. The string
        // length is dropped, and struct, enum and subrange types fall back to their tag, in upper
        // case for typeInfos.
        const char *type, *asText, *typeInfos;
    } cases[] = {
        {"<derived name=\"T\"/>", "T", "T"},
        {"<string length=\"20\"/>", "STRING", "STRING"},
        {"<wstring/>", "WSTRING", "WSTRING"},
        {"<INT/>", "INT", "INT"},
        {"<array><dimension lower=\"0\" upper=\"9\"/><dimension lower=\"1\" "
         "upper=\"3\"/><baseType><INT/></baseType></array>",
            "ARRAY [0..9,1..3] OF INT", "ARRAY"},
        {"<array><dimension lower=\"-5\" upper=\"5\"/><baseType><INT/></baseType></array>", "ARRAY [-5..5] OF INT",
            "ARRAY"},
        {"<array><dimension lower=\"0\" upper=\"9\"/><baseType><derived name=\"T\"/></baseType></array>",
            "ARRAY [0..9] OF T", "ARRAY"},
        {"<array><dimension lower=\"0\" upper=\"9\"/><baseType><string/></baseType></array>", "ARRAY [0..9] OF STRING",
            "ARRAY"},
        {"<array><dimension lower=\"0\" upper=\"9\"/><baseType><array><dimension lower=\"0\" upper=\"1\"/>"
         "<baseType><INT/></baseType></array></baseType></array>",
            "ARRAY [0..9] OF ARRAY [0..1] OF INT", "ARRAY"},
        {"<struct><variable name=\"m\"><type><INT/></type></variable></struct>", "struct", "STRUCT"},
        {"<enum><values><value name=\"A\"/></values></enum>", "enum", "ENUM"},
        {"<subrangeSigned><range lower=\"-1\" upper=\"1\"/><baseType><INT/></baseType></subrangeSigned>",
            "subrangeSigned", "SUBRANGESIGNED"},
    };
    for (const auto &c : cases) {
        // Each row gets a freshly parsed variable, so no state carries over from one type to the
        // next.
        Element v = variableOfType(c.type);
        EXPECT_EQ(text(v.call("gettypeAsText")), c.asText) << c.type;
        // This helper takes the type element, whereas gettypeAsText is called on the variable that
        // contains it.
        EXPECT_EQ(_getvariableTypeinfos(v.get("type").toElement()), c.typeInfos) << c.type;
    }
}
