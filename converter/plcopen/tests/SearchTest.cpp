/*
 * Checks searching, from a single text up to a whole project. Criteria are compiled first, then
 * given to TestTextElement or to an element's Search, which returns a list of matches. A text
 * match holds a start position, an end position and the matched lines; a match from an element has
 * a path in front that says where in the model it was found. The helpers flatten each match into
 * one string, so the expected lists check path, positions, text and order together. Rows and
 * columns count from zero, and the end column is the last character of the match.
 */
#include "ModelTestSupport.h"

using namespace plcopen;
using namespace plcopen::test;
using xmlbinding::List;

namespace {

// Turns a match into text such as "(0,5)(0,9)|x := start;", or with a path
// "block/7/name/(0,0)(0,0)|T1". Four entries mean that a path comes first; otherwise the start
// position is entry 0.
std::string describe(const Value &match)
{
    const auto &m = *match.toList();
    auto pos = [](const Value &p) {
        return "(" + xmlbinding::integerToString(p.toList()->at(0).toInt()) + ","
            + xmlbinding::integerToString(p.toList()->at(1).toInt()) + ")";
    };
    size_t first = m.size() == 4 ? 1 : 0;
    std::string out;
    // Path entries are of mixed kinds: integers such as local ids and indexes are printed in
    // decimal, and a nested list is reduced to the word "pair", so its contents are not compared.
    if (m.size() == 4)
        for (const Value &item : *m[0].toList())
            out += (item.isInt()           ? xmlbinding::integerToString(item.toInt())
                           : item.isList() ? std::string("pair")
                                           : text(item))
                + "/";
    return out + pos(m[first]) + pos(m[first + 1]) + "|" + text(m[first + 2]);
}

std::vector<std::string> describeAll(const Value &list)
{
    std::vector<std::string> out;
    for (const Value &m : *list.toList())
        out.push_back(describe(m));
    return out;
}

} // namespace

TEST(TextSearch, RowsColumnsAndLines)
{
    setUp();
    EXPECT_EQ(describeAll(TestTextElement("x := start;\nstart2 := x;", criteria("START"))),
        (std::vector<std::string> {"(0,5)(0,9)|x := start;", "(1,0)(1,4)|start2 := x;"}));
    // The match starts at the semicolon in column 10 of row 0 and ends on the s in column 0 of row
    // 1. Because it spans two rows, the reported text contains both lines.
    EXPECT_EQ(describeAll(TestTextElement("x := start;\nstart2 := x;", criteria(";\\ns", false, true))),
        std::vector<std::string> {"(0,10)(1,0)|x := start;\nstart2 := x;"});
    // Without the regular expression flag the dot is an ordinary character, so "axb" does not
    // match.
    EXPECT_TRUE(TestTextElement("axb", criteria("a.b")).toList()->empty());
    EXPECT_EQ(TestTextElement("axb", criteria("a.b", false, true)).toList()->size(), 1u);
    EXPECT_EQ(TestTextElement("start Start START", criteria("START", true)).toList()->size(), 1u);
    // a* matches the empty string at the start of "bbb". That yields one match, not one for each
    // position.
    EXPECT_EQ(TestTextElement("bbb", criteria("a*", false, true)).toList()->size(), 1u);
    auto bad = xmlbinding::makeMap();
    bad->set("find_pattern", Value("("));
    bad->set("case_sensitive", Value(false));
    bad->set("regular_expression", Value(true));
    EXPECT_THROW(CompilePattern(bad), xmlbinding::ValueError);
    // A failed compile must not leave a pattern entry behind in the criteria.
    EXPECT_FALSE(bad->has("pattern"));
}

TEST(TextSearch, LineBreakEndsAndCharacterColumns)
{
    // The result is the index of the last row and the number of characters in that row. "ab\n"
    // gives (1,0) since the break opens an empty row, and the last text gives column 2 although
    // its second row takes three bytes.
    const std::pair<const char *, const char *> lengths[]
        = {{"", "(0,0)"}, {"abc", "(0,3)"}, {"ab\ncd", "(1,2)"}, {"ab\n", "(1,0)"}, {"\xC3\xA4\n\xC3\xA4x", "(1,2)"}};
    for (const auto &[t, at] : lengths) {
        Value p = TextLenInRowColumn(t);
        EXPECT_EQ("(" + text(p.toList()->at(0)) + "," + text(p.toList()->at(1)) + ")", at) << t;
    }
    setUp();
    // A match that ends with a line break ends on the row before it.
    EXPECT_EQ(describeAll(TestTextElement("ab\ncd", criteria("b\\n", false, true))),
        std::vector<std::string> {"(0,1)(0,2)|ab"});
    // Columns count characters, not bytes.
    EXPECT_EQ(describeAll(TestTextElement("\xC3\xA4x := 1;", criteria("x"))),
        std::vector<std::string> {"(0,1)(0,1)|\xC3\xA4x := 1;"});
    // The first match is empty and sits before the b. The search ends there, so the run "aaa" from
    // column 1 is not reported; an empty match has equal start and end.
    EXPECT_EQ(describeAll(TestTextElement("baaa", criteria("a*", false, true))),
        std::vector<std::string> {"(0,0)(0,0)|baaa"});
}

TEST(ProjectSearch, TagsOfTheWalk)
{
    Element project = loadFixture("plant_v201.xml");
    Value results = project.call("Search", {criteria("o")});
    std::vector<std::string> firsts;
    for (const Value &r : *results.toList())
        firsts.push_back(text(r.toList()->at(0).toList()->front()));
    // rfind with position 0 can only match at the start, so this is a prefix test. The letters
    // tell data types, POUs, configurations and resources apart.
    for (const std::string &f : firsts)
        EXPECT_TRUE(
            f.rfind("D::", 0) == 0 || f.rfind("P::", 0) == 0 || f.rfind("C::", 0) == 0 || f.rfind("R::", 0) == 0)
            << f;
    EXPECT_NE(std::find(firsts.begin(), firsts.end(), "P::Motor"), firsts.end());
    EXPECT_NE(std::find(firsts.begin(), firsts.end(), "C::Config0"), firsts.end());
    Value onlyTypes = project.call("Search", {criteria("o", false, false, Value(List {Value("datatype")}))});
    for (const Value &r : *onlyTypes.toList())
        EXPECT_EQ(text(r.toList()->at(0).toList()->front()).rfind("D::", 0), 0u);
}

TEST(ProjectSearch, ModifierWordsOfPouAndGlobalLists)
{
    // A POU's list is searched for its first modifier only, a global list for
    // every modifier it carries.
    Element project = loadFixture("plant_v201.xml");
    Element config = project.call("getconfiguration", {Value("Config0")}).toElement();
    for (const std::vector<const char *> &flags :
        {std::vector<const char *> {"constant", "retain"}, std::vector<const char *> {"nonretain"}}) {
        Element list = PLCOpenParser().CreateElement("globalVars", std::string("configuration"));
        for (const char *flag : flags)
            list.setAttribute(flag, "true");
        config.call("appendglobalVars", {Value(list)});
    }
    // Called on the configuration itself, Search takes a second argument, here an empty list, and
    // the path still begins with the configuration's own tag. The modifier is searched as
    // "non_retain" although the attribute is nonretain, so "retain" starts at column 4.
    EXPECT_EQ(describeAll(config.call("Search", {criteria("retain"), Value(List {})})),
        (std::vector<std::string> {"C::Config0/var_local/pair/retain/(0,0)(0,5)|retain",
            "C::Config0/var_local/pair/non_retain/(0,4)(0,9)|non_retain"}));

    auto [pou, error] = LoadPou("<pou name=\"P\" pouType=\"program\"><interface>"
                                "<localVars constant=\"true\" retain=\"true\"><variable name=\"a\"><type><INT/></type>"
                                "</variable></localVars><localVars nonretain=\"true\"><variable name=\"b\"><type><INT/>"
                                "</type></variable></localVars></interface><body><ST><xhtml:p><![CDATA[]]></xhtml:p>"
                                "</ST></body></pou>");
    ASSERT_FALSE(error) << error->message;
    // The first list carries both constant and retain, but only "constant" is searched, which does
    // not contain "retain". Only the second list is found.
    EXPECT_EQ(describeAll(pou.call("Search", {criteria("retain")})),
        std::vector<std::string> {"P::P/var_local/pair/non_retain/(0,4)(0,9)|non_retain"});
}

TEST(ElementSearch, BlockAndLadderPaths)
{
    setUp();
    auto [items, error] = LoadPouInstances(
        "<block localId=\"7\" typeName=\"TON\" instanceName=\"T1\"><position x=\"0\" y=\"0\"/><inputVariables>"
        "<variable formalParameter=\"IN\"><connectionPointIn/></variable><variable formalParameter=\"PT\">"
        "<connectionPointIn/></variable></inputVariables><inOutVariables/><outputVariables>"
        "<variable formalParameter=\"Q\"><connectionPointOut/></variable><variable formalParameter=\"ET\">"
        "<connectionPointOut/></variable></outputVariables></block>",
        "FBD");
    ASSERT_FALSE(error) << error->message;
    // The number after "block" is the localId, while the one after "input" or "output" is a
    // zero-based index. PT and ET are second in their lists and so get 1; IN and Q contain no t.
    EXPECT_EQ(describeAll(items[0].call("Search", {criteria("t")})),
        (std::vector<std::string> {"block/7/name/(0,0)(0,0)|T1", "block/7/type/(0,0)(0,0)|TON",
            "block/7/input/1/(0,1)(0,1)|PT", "block/7/output/1/(0,1)(0,1)|ET"}));
    auto [rung, rerror] = LoadPouInstances("<contact localId=\"2\"><position x=\"0\" y=\"0\"/><connectionPointIn/>"
                                           "<connectionPointOut/><variable>Start</variable></contact>",
        "LD");
    ASSERT_FALSE(rerror) << rerror->message;
    // The contact's variable text is reported under "reference", the same word that the transition
    // test below gets for a named condition.
    EXPECT_EQ(describeAll(rung[0].call("Search", {criteria("art")})),
        std::vector<std::string> {"contact/2/reference/(0,2)(0,4)|Start"});
}

TEST(ProjectSearch, ResourcesTasksAndInstances)
{
    Element project = loadFixture("plant_v201.xml");
    std::vector<std::string> got = describeAll(project.call("Search", {criteria("fast")}));
    // The same word is found twice: as the name of the task and as the task that the instance
    // refers to. A resource's tag includes its configuration, since the path starts there.
    EXPECT_EQ(got,
        (std::vector<std::string> {
            "R::Config0::Res0/task/0/name/(0,0)(0,3)|Fast", "R::Config0::Res0/instance/0/task/(0,0)(0,3)|Fast"}));
    got = describeAll(project.call("Search", {criteria("lamp")}));
    // Global variables of a resource are reported under "var_local" too, followed by their index.
    EXPECT_EQ(got, std::vector<std::string> {"R::Config0::Res0/var_local/0/name/(0,0)(0,3)|Lamp"});
    EXPECT_EQ(describeAll(project.call("Search", {criteria("instance0")})),
        std::vector<std::string> {"R::Config0::Res0/instance/0/name/(0,0)(0,8)|instance0"});
}

TEST(ProjectSearch, DataTypePaths)
{
    Element project = loadFixture("plant_v201.xml");
    Value onlyTypes = Value(List {Value("datatype")});
    // The criteria's filter keeps the walk to data types. The path leads to the upper limit of the
    // first dimension of Grid.
    EXPECT_EQ(describeAll(project.call("Search", {criteria("9", false, false, onlyTypes)})),
        std::vector<std::string> {"D::Grid/base/range/0/upper/(0,0)(0,0)|9"});
    EXPECT_EQ(describeAll(project.call("Search", {criteria("INT", true, false, onlyTypes)})),
        (std::vector<std::string> {"D::Grid/base/base/(0,0)(0,2)|INT", "D::Ring/struct/0/type/(0,0)(0,2)|INT"}));
    EXPECT_EQ(describeAll(project.call("Search", {criteria("low", false, false, onlyTypes)})),
        std::vector<std::string> {"D::Level/base/value/0/(0,0)(0,2)|Low"});
}

TEST(ElementSearch, SfcStepsJumpsAndConditions)
{
    Element project = loadFixture("legacy_v10.xml");
    Element seq = project.call("getpou", {Value("Seq")}).toElement();
    EXPECT_EQ(describeAll(seq.call("Search", {criteria("init")})),
        std::vector<std::string> {"P::Seq/step/1/name/(0,0)(0,3)|Init"});
    seq.call("updateElementName", {Value("work"), Value("Job")});
    // Two references change, although the new name was given for "work" in lower case.
    EXPECT_EQ(seq.xpath(".//*[local-name()='reference' and @name='Job']").size(), 2u);
}

TEST(ElementSearch, SfcConditionsThroughTheModel)
{
    setUp();
    // The transition is built on its own, outside any POU, so its path begins with the element and
    // has no "P::" tag.
    Element transition = PLCOpenParser().CreateElement("transition", std::string("sfcObjects"));
    transition.setAttribute("localId", "4");
    transition.call("setconditionContent", {Value("reference"), Value("Ready")});
    EXPECT_EQ(describeAll(transition.call("Search", {criteria("ready")})),
        std::vector<std::string> {"transition/4/reference/(0,0)(0,4)|Ready"});
    transition.call("updateElementName", {Value("READY"), Value("Done")});
    EXPECT_EQ(transition.xpath(".//*[local-name()='reference']").front().attribute("name").value_or(""), "Done");
}

TEST(TextSearch, EmptyTextsAndUncompiledCriteria)
{
    setUp();
    // An empty text still gives one match when the pattern can match nothing, as a* and ^ do. An
    // empty plain find text also counts once, not once per position.
    const struct
    {
        const char *text, *find;
        bool regex;
        size_t matches;
    } cases[] = {
        {"", "a", false, 0},
        {"", "a*", true, 1},
        {"", "^", true, 1},
        {"x", "", false, 1},
        {"ab", "B", false, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TestTextElement(c.text, criteria(c.find, false, c.regex)).toList()->size(), c.matches)
            << c.text << " / " << c.find;
    Value empty = TestTextElement("", criteria("a*", false, true));
    const List &match = *empty.toList()->front().toList();
    EXPECT_EQ(describe(empty.toList()->front()).substr(0, 5), "(0,0)");
    EXPECT_EQ(text(match.at(2)), "");

    auto uncompiled = xmlbinding::makeMap();
    uncompiled->set("find_pattern", Value("x"));
    // The search does not compile the criteria itself. Without a compiled pattern it throws, even
    // though the find text is set.
    EXPECT_THROW(TestTextElement("x", Value(uncompiled)), xmlbinding::BindingError);
    // Changing the find text does nothing until the criteria are compiled again.
    Value c = criteria("x");
    c.toRecord()->set("find_pattern", Value("y"));
    EXPECT_EQ(TestTextElement("xy", c).toList()->size(), 1u);
    EXPECT_EQ(describe(TestTextElement("xy", c).toList()->front()), "(0,0)(0,0)|xy");
}
