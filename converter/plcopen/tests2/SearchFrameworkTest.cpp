// Compiled criteria, text search positions, and the search paths of a POU
// and of a whole project.
#include "ModelFixture.h"

using namespace plcopen2test;
using ::testing::ElementsAre;

namespace {

// Gives one string per match, as row,column of the start, row,column of the end, and the context,
// so that a failing test prints readable text.
std::vector<std::string> search(const std::string &text, const Value &criteria)
{
    std::vector<std::string> out;
    for (const TextMatch &m : TestTextElement(Value(text), criteria))
        out.push_back(std::to_string(m.start.row) + "," + std::to_string(m.start.column) + "|"
            + std::to_string(m.end.row) + "," + std::to_string(m.end.column) + "|" + m.context);
    return out;
}

TEST(TextSearch, WorkedExamplePositions)
{
    const std::string text = "x := start;\nstart2 := x;";
    // Rows and columns count from 0 and the end is the last matched character, not the one after
    // it: start fills columns 5 to 9 of row 0. The second hit begins a new row, so its column
    // starts again at 0.
    EXPECT_THAT(search(text, Criteria("START")), ElementsAre("0,5|0,9|x := start;", "1,0|1,4|start2 := x;"));
    // A match over a line break begins at the semicolon in 0,10 and ends at 1,0, so its context
    // holds both rows.
    EXPECT_THAT(search(text, Criteria(";\\ns", false, true)), ElementsAre("0,10|1,0|x := start;\nstart2 := x;"));
}

TEST(TextSearch, CriteriaOptions)
{
    // The pairs show what the flags change: a.b finds axb only as a regular expression, and an
    // opening bracket is a plain character when the flag is off.
    struct Case
    {
        std::string find, text;
        bool caseSensitive, regular;
        size_t count;
    } cases[] = {
        {"a.b", "axb", false, false, 0},
        {"a.b", "axb", false, true, 1},
        {"a.b", "a.b", false, false, 1},
        {"START", "start Start START", false, false, 3},
        {"START", "start Start START", true, false, 1},
        {"x", "", false, false, 0},
        {"(", "f(x)", false, false, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TestTextElement(Value(c.text), Criteria(c.find, c.caseSensitive, c.regular)).size(), c.count)
            << c.find << " in " << c.text;
}

TEST(TextSearch, EmptyMatchesStopTheSearch)
{
    // An empty match is reported with its end equal to its start.
    EXPECT_THAT(search("", Criteria("a*", false, true)), ElementsAre("0,0|0,0|"));
    // The pattern matches nothing before the b, and the search ends there, so the three letters
    // after it aren't reported.
    EXPECT_THAT(search("baaa", Criteria("a*", false, true)), ElementsAre("0,0|0,0|baaa"));
}

TEST(TextSearch, MatchEndingWithLineBreakEndsOnEarlierRow)
{
    // The line break itself sits at column 2 of row 0, so the end stays on that row and the
    // context leaves out cd.
    EXPECT_THAT(search("ab\ncd", Criteria("b\\n", false, true)), ElementsAre("0,1|0,2|ab"));
}

TEST(TextSearch, ColumnsCountCharacters)
{
    // The first letter takes two bytes in UTF-8 but one column, so x stands at column 1 and not at
    // 2.
    EXPECT_THAT(search("\xC3\xA4x := 1;", Criteria("x")), ElementsAre("0,1|0,1|\xC3\xA4x := 1;"));
    EXPECT_EQ(TextLenInRowColumn(""), (TextPosition {0, 0}));
    // One line break gives row 1, and the three characters after it give column 3.
    EXPECT_EQ(TextLenInRowColumn("ab\ncde"), (TextPosition {1, 3}));
}

TEST(TextSearch, FailuresAndNameComparison)
{
    // The record is made by hand because Criteria would compile it at once, and the failure of the
    // compile step is what is tested.
    auto r = xmlbinding::makeMap();
    r->set("find_pattern", Value("("));
    r->set("case_sensitive", Value(false));
    r->set("regular_expression", Value(true));
    EXPECT_THROW(CompilePattern(Value(r)), xmlbinding::ValueError);
    // A failed compile leaves no pattern behind, so the later search with this record throws
    // instead of matching.
    EXPECT_FALSE(r->has("pattern"));
    EXPECT_THROW(TestTextElement(Value("x"), Value(r)), xmlbinding::BindingError);
    EXPECT_THROW(TestTextElement(Value(3), Criteria("x")), xmlbinding::ValueError);

    // Names are compared without regard to case and as plain text, so a dot stands for itself. An
    // empty or missing name matches nothing, not even another empty one.
    EXPECT_TRUE(NamesMatch("abc", "ABC"));
    EXPECT_FALSE(NamesMatch("", ""));
    EXPECT_FALSE(NamesMatch(std::nullopt, "a"));
    EXPECT_FALSE(NamesMatch("a.c", "abc"));
}

TEST(PouSearch, WorkedExample)
{
    Element project = LoadFixture("search.xml");
    Element main = project.get("types").toElement().get("pous").toElement().call("getpou").toList()->front().toElement();
    // Body rows count from 0 and leading blanks count as columns: in the second row the word Limit
    // starts at column 11.
    EXPECT_THAT(Describe(main.call("Search", {ModelCriteria("li")})),
        ElementsAre("P::Main, var_local, 1, name|0,0|0,1|Limit", "P::Main, body, 0|1,11|1,12|  Count := Limit;"));
    // The option of a variable list is reported with a pair in the place where a variable has its
    // single index.
    EXPECT_THAT(Describe(main.call("Search", {ModelCriteria("const")})),
        ElementsAre("P::Main, var_local, (1, 2), constant|0,0|0,4|constant"));
    EXPECT_THAT(Describe(main.call("Search", {ModelCriteria("start")})),
        ElementsAre("P::Main, var_input, 0, name|0,0|0,4|Start", "P::Main, body, 0|0,3|0,7|IF Start THEN"));
    // A path of its own: no P:: tag.
    EXPECT_THAT(Describe(main.call("Search", {ModelCriteria("main"), Value(List {Value("X")})})),
        ElementsAre("X, name|0,0|0,3|Main"));
    // A filter without the POU's type: nothing at all.
    EXPECT_TRUE(main.call("Search", {ModelCriteria("i", false, false, Value(List {Value("function")}))}).toList()->empty());
    // Compiling works without a filter key, but the search of a POU reads it and throws when it is
    // missing.
    auto noFilter = xmlbinding::makeMap();
    noFilter->set("find_pattern", Value("x"));
    noFilter->set("case_sensitive", Value(false));
    noFilter->set("regular_expression", Value(false));
    CompilePattern(Value(noFilter));
    EXPECT_THROW(main.call("Search", {Value(noFilter)}), xmlbinding::LookupError);
}

TEST(ProjectSearch, PathsOfTypesConfigurationsAndResources)
{
    Element project = LoadFixture("search.xml");
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("9")})), ElementsAre("D::T, base, range, 0, upper|0,0|0,0|9"));
    // Case-sensitive search still finds parts of words, so SINT is hit from column 1 to 3.
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("INT", true)})),
        ElementsAre("D::T, base, base|0,0|0,2|INT", "D::Level, base, base|0,1|0,3|SINT",
            "P::Main, var_local, 1, type|0,0|0,2|INT", "C::Config0, var_local, 0, type|0,0|0,2|INT",
            "C::Config0, var_local, 1, type|0,0|0,2|INT", "R::Config0::Res0, var_local, 0, type|0,0|0,2|INT"));
    // Limits are searched as text: in -10 the digits stand at columns 1 and 2, after the sign.
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("10")})),
        ElementsAre("D::Level, base, lower|0,1|0,2|-10", "D::Level, base, upper|0,0|0,1|10",
            "P::Main, var_local, 1, initial value|0,0|0,1|10"));
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("auto")})), ElementsAre("D::Mode, base, value, 1|0,0|0,3|Auto"));
    // The elementary type is searched in its upper-case form, so the lower-case text finds it only
    // when case is ignored.
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("string", true)})), ElementsAre());
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("string")})), ElementsAre("D::Text, base|0,0|0,5|STRING"));
    // Task name matches once per place it shows; instances numbered across tasks.
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("taska")})),
        ElementsAre("R::Config0::Res0, task, 0, name|0,0|0,4|TaskA", "R::Config0::Res0, instance, 0, task|0,0|0,4|TaskA",
            "R::Config0::Res0, instance, 1, task|0,0|0,4|TaskA"));
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("i2")})),
        ElementsAre("R::Config0::Res0, instance, 2, name|0,0|0,1|i2"));
    // The configuration filter covers resources too, while the hits in data types and POUs are
    // left out, such as the initial value 10 in P::Main.
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("1", false, false, Value(List {Value("configuration")}))})),
        ElementsAre("C::Config0, var_local, 1, name|0,1|0,1|c1", "R::Config0::Res0, task, 0, priority|0,0|0,0|1",
            "R::Config0::Res0, instance, 1, name|0,1|0,1|i1"));
    // In a documentation of several rows the position counts within that text, and the context is
    // the matched row alone.
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("retain")})),
        ElementsAre("R::Config0::Res0, var_local, (0, 1), retain|0,0|0,5|retain",
            "R::Config0::Res0, var_local, 0, documentation|1,10|1,15|holds the retained level"));
    // Data types only: no configuration results even where names match.
    EXPECT_THAT(Describe(project.call("Search", {ModelCriteria("0", false, false, Value(List {Value("datatype")}))})),
        ElementsAre("D::T, base, range, 0, lower|0,0|0,0|0", "D::Level, base, lower|0,2|0,2|-10",
            "D::Level, base, upper|0,1|0,1|10"));
}

} // namespace
