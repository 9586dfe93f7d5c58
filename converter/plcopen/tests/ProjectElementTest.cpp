// Header tables and the configuration, resource, data type and POU edits of
// the project element, with their messages.
#include "ModelTestSupport.h"

#include <functional>

using namespace plcopen;
using namespace plcopen::test;
using xmlbinding::List;

namespace {

// Writes a record as "key=value" pairs in field order. Lists and tables show as markers and other
// values that aren't text as "*", so the expected strings needn't hold a date or nested numbers.
std::string tableText(const Value &table)
{
    std::string out;
    for (const auto &[key, value] : table.toRecord()->fields()) {
        std::string v = value.isText() ? value.toText()
            : value.isList()           ? "(list)"
            : value.isRecord()         ? "(table)"
                                       : "*";
        out += (out.empty() ? "" : " ") + key + "=" + v;
    }
    return out;
}

} // namespace

// Reads both header tables, writes partial ones and reads them again. Keys missing from the
// written table must keep their old values.
TEST(ProjectElement, HeaderTables)
{
    Element project = loadFixture("plant_v201.xml");
    EXPECT_EQ(tableText(project.call("getfileHeader")),
        "companyName=Plant Co companyURL= productName=Vantrel productVersion=1.0 productRelease= "
        "creationDateTime=* contentDescription=");
    // Only productVersion is expected to change. A key the header doesn't know is ignored without
    // an error.
    auto file = xmlbinding::makeMap();
    file->set("productVersion", Value("2.1"));
    file->set("unknown", Value("x"));
    project.call("setfileHeader", {Value(file)});
    EXPECT_EQ(tableText(project.call("getfileHeader")),
        "companyName=Plant Co companyURL= productName=Vantrel productVersion=2.1 productRelease= "
        "creationDateTime=* contentDescription=");

    EXPECT_EQ(tableText(project.call("getcontentHeader")),
        "projectName=plant projectVersion= modificationDateTime= organization=Works authorName= language= "
        "pageSize=(list) scaling=(table)");
    // None clears organization, which then reads as empty, but leaves projectName as it was, since
    // a project has to keep its name.
    auto content = xmlbinding::makeMap();
    content->set("projectName", Value());
    content->set("organization", Value());
    content->set("authorName", Value("Ann"));
    // A page size of zero by zero removes the element, yet the table read back still has a
    // pageSize entry.
    content->set("pageSize", Value(List {Value(0), Value(0)}));
    project.call("setcontentHeader", {Value(content)});
    EXPECT_EQ(tableText(project.call("getcontentHeader")),
        "projectName=plant projectVersion= modificationDateTime= organization= authorName=Ann language= "
        "pageSize=(list) scaling=(table)");
    EXPECT_TRUE(project.xpath("//*[local-name()='pageSize']").empty());
    // The project's name is the projectName of the content header, read and written here through a
    // shorter way.
    project.call("setname", {Value("works")});
    EXPECT_EQ(text(project.call("getname")), "works");
}

// Runs a row of edits against one project and compares the message of each, where an empty message
// means that the call went through. Afterwards the lookups must agree with the edits that
// succeeded.
TEST(ProjectElement, EditsAndTheirMessages)
{
    Element project = loadFixture("plant_v201.xml");
    // The lambdas capture the project by reference and run in table order, so Config1 has to be
    // added before the case that puts Res1 into it.
    const struct
    {
        const char *what;
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {"data type twice", [&] { project.call("appenddataType", {Value("Grid")}); },
            "\"Grid\" Data Type already exists !!!"},
        {"configuration twice", [&] { project.call("addconfiguration", {Value("Config0")}); },
            "\"Config0\" configuration already exists !!!"},
        {"no configuration", [&] { project.call("removeconfiguration", {Value("Config9")}); },
            "\"Config9\" configuration doesn't exist !!!"},
        {"resource twice",
            [&] {
                project.call("addconfigurationResource", {Value("Config0"), Value("Res0")});
            },
            "\"Res0\" resource already exists in \"Config0\" configuration !!!"},
        {"resource of no configuration",
            [&] {
                project.call("removeconfigurationResource", {Value("Config9"), Value("Res0")});
            },
            "\"Res0\" resource doesn't exist in \"Config9\" configuration !!!"},
        {"no resource",
            [&] {
                project.call("removeconfigurationResource", {Value("Config0"), Value("Res9")});
            },
            "\"Res9\" resource doesn't exist in \"Config0\" configuration !!!"},
        {"resource in no configuration",
            [&] {
                // Adding to an unknown configuration passes without a message and stores nothing,
                // as the lookup in Config9 further down confirms. Removing from an unknown one
                // does raise an error.
                project.call("addconfigurationResource", {Value("Config9"), Value("Res1")});
            },
            ""},
        {"new configuration", [&] { project.call("addconfiguration", {Value("Config1")}); }, ""},
        {"new resource",
            [&] {
                project.call("addconfigurationResource", {Value("Config1"), Value("Res1")});
            },
            ""},
        {"new data type", [&] { project.call("appenddataType", {Value("Extra")}); }, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(messageOf(c.call), c.message) << c.what;
    EXPECT_EQ(names(project.call("getconfigurations")), (std::vector<std::string> {"Config0", "Config1"}));
    EXPECT_FALSE(project.call("getconfigurationResource", {Value("Config1"), Value("Res1")}).isNone());
    EXPECT_TRUE(project.call("getconfigurationResource", {Value("Config9"), Value("Res1")}).isNone());
    // The resource goes first, which shows that its removal works by itself before the whole
    // configuration is dropped.
    project.call("removeconfigurationResource", {Value("Config1"), Value("Res1")});
    EXPECT_TRUE(project.call("getconfigurationResource", {Value("Config1"), Value("Res1")}).isNone());
    project.call("removeconfiguration", {Value("Config1")});
    EXPECT_EQ(names(project.call("getconfigurations")), std::vector<std::string> {"Config0"});

    // A name held twice is found by no single lookup.
    project.call("addconfiguration", {Value("Config2")});
    // addconfiguration could refuse the second Config2, so the copy is appended to the list
    // element directly. It has to be a deep copy because a node can stand in just one place in a
    // tree.
    project.get("instances")
        .toElement()
        .get("configurations")
        .toElement()
        .call("appendconfiguration",
            {Value(project.call("getconfiguration", {Value("Config2")}).toElement().deepcopy())});
    // The lookup answers only for exactly one match. With two it gives none, so the removal
    // reports the configuration as missing.
    EXPECT_TRUE(project.call("getconfiguration", {Value("Config2")}).isNone());
    EXPECT_EQ(messageOf([&] { project.call("removeconfiguration", {Value("Config2")}); }),
        "\"Config2\" configuration doesn't exist !!!");
    // The duplicate check uses the same lookup and therefore lets a third Config2 in. Together
    // with Config0 that makes four.
    EXPECT_EQ(messageOf([&] { project.call("addconfiguration", {Value("Config2")}); }), "");
    EXPECT_EQ(names(project.call("getconfigurations")).size(), 4u);
    // The fixture's four data types and the added Extra make five. An empty name to leave out
    // excludes nothing.
    EXPECT_EQ(names(project.call("getdataTypes", {Value("")})).size(), 5u);
}
