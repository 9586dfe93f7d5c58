// The search paths of a POU and of a whole project.
#include "ModelFixture.h"

using namespace plcopen2test;
using ::testing::ElementsAre;

// Runs Search on one POU and then on a whole project and compares path, position and context of
// each result. Rows and columns count from zero and the end column is inclusive. A path starts
// with a tag for its owner: P for POUs, D for data types, C for configurations and R for
// resources. Project results come in that same order.
TEST(PouSearch, WorkedExample)
{
    Element project = LoadFixture("search.xml");
    Element main = project.get("types").toElement().get("pous").toElement().call("getpou").toList()->front().toElement();
    EXPECT_THAT(Describe(main.call("Search", {ModelCriteria("li")})),
        ElementsAre("P::Main, var_local, 1, name|0,0|0,1|Limit", "P::Main, body, 0|1,11|1,12|  Count := Limit;"));
    // A qualifier belongs to the variable list, so it is reported once, with the first and last
    // variable numbers (1, 2) in the path.
    EXPECT_THAT(Describe(main.call("Search", {ModelCriteria("const")})),
        ElementsAre("P::Main, var_local, (1, 2), constant|0,0|0,4|constant"));
    EXPECT_THAT(Describe(main.call("Search", {ModelCriteria("constant")})),
        ElementsAre("P::Main, var_local, (1, 2), constant|0,0|0,7|constant"));
    EXPECT_THAT(Describe(main.call("Search", {ModelCriteria("start")})),
        ElementsAre("P::Main, var_input, 0, name|0,0|0,4|Start", "P::Main, body, 0|0,3|0,7|IF Start THEN"));
    // A path of its own: no P:: tag.
    EXPECT_THAT(Describe(main.call("Search", {ModelCriteria("main"), Value(List {Value("X")})})),
        ElementsAre("X, name|0,0|0,3|Main"));
    // A filter without the POU's type: nothing at all.
    EXPECT_TRUE(main.call("Search", {ModelCriteria("i", false, false, Value(List {Value("function")}))}).toList()->empty());
    // A filter that is no value at all is refused and not read as "all".
    EXPECT_THROW(main.call("Search", {ModelCriteria("x", false, false, Value())}), xmlbinding::LookupError);
}

TEST(ProjectSearch, PathsOfTypesConfigurationsAndResources)
{
    Element project = LoadFixture("search.xml");
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("9")})), ElementsAre("D::T, base, range, 0, upper|0,0|0,0|9"));
    // Case-sensitive search still finds parts of words: SINT matches at columns 1 to 3.
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("INT", true)})),
        ElementsAre("D::T, base, base|0,0|0,2|INT", "D::Level, base, base|0,1|0,3|SINT",
            "P::Main, var_local, 1, type|0,0|0,2|INT", "C::Config0, var_local, 0, type|0,0|0,2|INT",
            "C::Config0, var_local, 1, type|0,0|0,2|INT", "R::Config0::Res0, var_local, 0, type|0,0|0,2|INT"));
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("10")})),
        ElementsAre("D::Level, base, lower|0,1|0,2|-10", "D::Level, base, upper|0,0|0,1|10",
            "P::Main, var_local, 1, initial value|0,0|0,1|10"));
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("auto")})), ElementsAre("D::Mode, base, value, 1|0,0|0,3|Auto"));
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("string", true)})), ElementsAre());
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("string")})), ElementsAre("D::Text, base|0,0|0,5|STRING"));
    // Task name matches once per place it shows; instances numbered across tasks.
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("taska")})),
        ElementsAre("R::Config0::Res0, task, 0, name|0,0|0,4|TaskA", "R::Config0::Res0, instance, 0, task|0,0|0,4|TaskA",
            "R::Config0::Res0, instance, 1, task|0,0|0,4|TaskA"));
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("i2")})),
        ElementsAre("R::Config0::Res0, instance, 2, name|0,0|0,1|i2"));
    // The configuration filter covers resources as well. The 10 in D::Level and in the POU's
    // initial value also contains a 1 but is left out.
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("1", false, false, Value(List {Value("configuration")}))})),
        ElementsAre("C::Config0, var_local, 1, name|0,1|0,1|c1", "R::Config0::Res0, task, 0, priority|0,0|0,0|1",
            "R::Config0::Res0, instance, 1, name|0,1|0,1|i1"));
    // The documentation match lies in the second line, hence row 1, and only that line is given as
    // context. "holds the " fills columns 0 to 9, so the match starts at 10.
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("retain")})),
        ElementsAre("R::Config0::Res0, var_local, (0, 1), retain|0,0|0,5|retain",
            "R::Config0::Res0, var_local, 0, documentation|1,10|1,15|holds the retained level"));
    // Data types only: no configuration results even where names match.
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("0", false, false, Value(List {Value("datatype")}))})),
        ElementsAre("D::T, base, range, 0, lower|0,0|0,0|0", "D::Level, base, lower|0,2|0,2|-10",
            "D::Level, base, upper|0,1|0,1|10"));
}
