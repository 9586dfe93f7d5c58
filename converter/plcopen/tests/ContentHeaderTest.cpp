// Page size and per-language scaling of a project's content header.
#include "ModelTestSupport.h"

using namespace plcopen;
using namespace plcopen::test;
using xmlbinding::List;

namespace {

// Sets and reads the page size and the scaling per language of a loaded project's content header.
// Values are compared as text, which also tells an integer 0 from a stored 0.0.
std::string pairText(const Value &p) { return text(p.toList()->at(0)) + "," + text(p.toList()->at(1)); }

Value xy(double x, double y) { return Value(List {Value(x), Value(y)}); }

std::string scalingText(const Element &header)
{
    std::string out;
    Value table = header.call("getscaling");
    for (const auto &[language, value] : table.toRecord()->fields())
        out += (out.empty() ? "" : " ") + language + "=" + pairText(value);
    return out;
}

} // namespace

TEST(ContentHeader, PageSize)
{
    const struct
    {
        double width, height;
        const char *read;
        bool element;
    } cases[]
        = {{0, 0, "0,0", false}, {0, 10, "0.0,10.0", true}, {210, 297, "210.0,297.0", true}, {0, 0, "0,0", false}};
    Element project = loadFixture("plant_v201.xml");
    Element header = project.get("contentHeader").toElement();
    for (const auto &c : cases) {
        // The cases share one header, so the last one shows that setting 0,0 removes the stored
        // element. One non-zero side is enough to keep it.
        header.call("setpageSize", {Value(c.width), Value(c.height)});
        EXPECT_EQ(pairText(header.call("getpageSize")), c.read) << c.width << "," << c.height;
        EXPECT_EQ(!project.xpath("//*[local-name()='pageSize']").empty(), c.element);
    }
}

TEST(ContentHeader, ScalingByLanguage)
{
    Element project = loadFixture("plant_v201.xml");
    Element header = project.get("contentHeader").toElement();
    Element info = header.get("coordinateInfo").toElement();
    EXPECT_EQ(scalingText(header), "FBD=10.0,10.0 LD=0.0,0.0 SFC=0.0,0.0");
    // Language names are case-sensitive: "fbd" reads as 0,0 and setting it changes nothing.
    EXPECT_EQ(pairText(info.call("getscaling", {Value("fbd")})), "0,0");
    info.call("setscaling", {Value("fbd"), Value(5), Value(5)});
    EXPECT_EQ(scalingText(header), "FBD=10.0,10.0 LD=0.0,0.0 SFC=0.0,0.0");

    auto table = xmlbinding::makeMap();
    table->set("LD", xy(4, 8));
    table->set("IL", xy(1, 1));
    // Languages absent from the table keep their scaling, and the unknown IL is ignored.
    header.call("setscaling", {Value(table)});
    EXPECT_EQ(scalingText(header), "FBD=10.0,10.0 LD=4.0,8.0 SFC=0.0,0.0");
}
