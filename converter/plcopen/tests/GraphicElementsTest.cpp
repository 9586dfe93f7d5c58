// Position, bounding box, move, connection filter and id renumbering of the
// graphical elements, and the comment's own text operations.
#include "GraphicElements.h"
#include "ModelTestSupport.h"
#include "Regex.h"

#include <functional>
#include <map>
#include <sstream>

using namespace plcopen;
using namespace plcopen::test;
using xmlbinding::List;

namespace {

// The FBD fixture's elements by local id; each call loads a fresh copy.
std::map<long, Element> fbdElements()
{
    // Loading anew matters because the tests move, filter and rename elements in place. A copy
    // shared between cases would let one case change what the next one reads.
    setUp();
    auto [items, error] = LoadPouInstances(readText(dataFile("fbd_graphics.xml")), "FBD");
    // An ASSERT macro returns without a value and cannot be used in a function that returns a map,
    // so a load error is reported here and the function carries on with whatever was loaded.
    EXPECT_FALSE(error) << (error ? error->message : "");
    std::map<long, Element> byId;
    // If two elements had the same local id, the later one would replace the earlier. The tests
    // read this map with operator[], which adds a default Element for an unknown id, so the ids
    // they use must be in the fixture.
    for (const Element &e : items)
        byId[long(e.call("getlocalId").toInt())] = e;
    return byId;
}

// An unset bound becomes "-", which keeps it apart from a real zero. Set bounds use the stream's
// default format of six significant digits without trailing zeros: 30.0 gives "30" and 20.25 gives
// "20.25".
std::string number(const Bound &b)
{
    if (!b)
        return "-";
    std::ostringstream out;
    out << *b;
    return out.str();
}

std::string boxText(const Value &box)
{
    auto b = RectOf(box).bounding_box();
    return "(" + number(b.x) + ", " + number(b.y) + ", " + number(b.width) + ", " + number(b.height) + ")";
}

// There is no space after the comma, so several points can be joined by spaces and still be told
// apart, as in "0,25 5,70".
std::string xy(const Value &x, const Value &y) { return number(x.toFloat()) + "," + number(y.toFloat()); }

std::string where(const Element &e) { return xy(e.call("getx"), e.call("gety")); }

// Points of every connection entering the element's single input, and the
// ids they refer to.
std::vector<Element> connections(const Element &e)
{
    // Works only for an element with its own connectionPointIn child. A block keeps its input
    // points under its variables, so its links are read with inputLinks instead.
    return elementsOf(childOf(e, "connectionPointIn").call("getconnections"));
}

// The links entering each input of a block, input by input.
std::vector<std::vector<Element>> inputLinks(const Element &block)
{
    // An input without links still adds an empty entry, so the index in the result matches the
    // order of the block's inputs.
    std::vector<std::vector<Element>> out;
    for (const Element &v : childrenOf(childOf(block, "inputVariables"), "variable"))
        out.push_back(elementsOf(childOf(v, "connectionPointIn").call("getconnections")));
    return out;
}

// Runs the points of all the links together in link order. The text does not show where one link
// ends and the next begins.
std::string pointsOf(const std::vector<Element> &links)
{
    std::string out;
    for (const Element &c : links) {
        // The named Value keeps the list alive during the loop. Before C++23, a temporary inside
        // the range expression would be destroyed before the first pass.
        Value points = c.call("getpoints");
        for (const Value &p : *points.toList())
            out += (out.empty() ? "" : " ") + xy(p.toList()->at(0), p.toList()->at(1));
    }
    return out;
}

std::string pointsText(const Element &e) { return pointsOf(connections(e)); }

// Repeated ids are kept in document order, so two links from the same source show up twice, as in
// "3 4 3".
std::string refsText(const std::vector<Element> &links)
{
    std::string out;
    for (const Element &c : links)
        out += (out.empty() ? "" : " ") + text(c.call("getrefLocalId"));
    return out;
}

// Builds a list of two-item lists, the form the tests pass both as the pairs to keep and as the
// old and new ids of a renumbering. Empty braces give an empty list, not a none value.
Value pairs(std::initializer_list<std::pair<long, long>> items)
{
    List out;
    for (const auto &[a, b] : items)
        out.push_back(Value(List {Value(a), Value(b)}));
    return Value(out);
}

// Writes each pair as "a:b", so the list ((7, 10), (7, 4)) reads "7:10 7:4". The order of the
// pairs is part of what the tests compare.
std::string pairsText(const Value &definitions)
{
    std::string out;
    for (const Value &d : *definitions.toList())
        out += (out.empty() ? "" : " ") + text(d.toList()->at(0)) + ":" + text(d.toList()->at(1));
    return out;
}

// Removes the whole connection point, which is a different case from a point that is there but
// holds no connections. The element is a handle, so the document changes even through a const
// reference.
void dropInput(const Element &e) { e.remove(childOf(e, "connectionPointIn")); }

} // namespace

TEST(GraphicElements, PositionsAreReadAndWrittenAsStored)
{
    auto e = fbdElements();
    EXPECT_EQ(e[1].call("getx"), Value(10.5));
    EXPECT_EQ(e[1].call("gety"), Value(20.25));
    const struct
    {
        // The middle case shows that a written coordinate keeps three decimals: 10.12345 reads
        // back as 10.123. Negative values are accepted and keep their sign.
        double written, read;
    } cases[] = {{12, 12}, {10.12345, 10.123}, {-3.5, -3.5}};
    for (const auto &c : cases) {
        e[2].call("setx", {Value(c.written)});
        e[2].call("sety", {Value(c.written)});
        EXPECT_EQ(e[2].call("getx").toFloat(), c.read) << c.written;
        EXPECT_EQ(e[2].call("gety").toFloat(), c.read) << c.written;
    }
    // No position: a failure, never a default.
    e[3].remove(childOf(e[3], "position"));
    // Writing fails just as reading does: setx does not create the missing position element.
    EXPECT_THROW(e[3].call("getx"), xmlbinding::BindingError);
    EXPECT_THROW(e[3].call("setx", {Value(1)}), xmlbinding::BindingError);
}

// The expected boxes are unions of the element's own rectangle and the points of its incoming
// links. Element 2 stands at 10,20 and its link runs through 0,25 and 5,70, so the left edge drops
// to 0 and the bottom reaches 70, a height of 50 from y 20. For block 9 the first input's route
// sets the left edge at 60 and the second input's route sets the bottom at 240, a height of 140
// from y 100.
TEST(GraphicElements, BoundingBoxesCoverIncomingConnections)
{
    const struct
    {
        long id;
        bool withoutInput;
        const char *box;
    } cases[] = {
        {1, false, "(10.5, 20.25, 30, 40)"}, // kind "none"
        {2, false, "(0, 20, 40, 50)"}, // one connection widens the box
        {3, false, "(10, 20, -, -)"}, // an input without connections
        {3, true, "(10, 20, -, -)"}, // no input at all
        {4, false, "(10, 5, 40, 35)"}, // the connection completes unset bounds
        {9, false, "(60, 100, 80, 140)"}, // a block's inputs only
        {10, false, "(300, 100, 40, 60)"}, // a block without inputs
        {11, false, "(0, 300, 80, 20)"}, // a comment
    };
    // The fixture is loaded for each case because dropInput changes it, and element 3 is checked
    // both with and without its input point.
    for (const auto &c : cases) {
        auto e = fbdElements();
        if (c.withoutInput)
            dropInput(e[c.id]);
        EXPECT_EQ(boxText(e[c.id].call("getBoundingBox")), c.box) << c.id;
    }
}

TEST(GraphicElements, BoxesOfElementsWithSeveralInputs)
{
    setUp();
    auto [items, error] = LoadPouInstances(readText(dataFile("ld_graphics.xml")), "LD");
    // Stops the test before the items are indexed. The message is evaluated only when the
    // assertion fails, so error is set whenever it is dereferenced.
    ASSERT_FALSE(error) << error->message;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(boxText(items[0].call("getBoundingBox")), "(0, 0, 2, 100)"); // left rail, kind "none"
    EXPECT_EQ(boxText(items[1].call("getBoundingBox")), "(2, -5, 200, 105)"); // right rail, both inputs
    EXPECT_EQ(boxText(items[2].call("getBoundingBox")), "(300, 0, 2, 100)"); // a rail without inputs
    // From here each step works on the result of the one before. The rail and its routes move
    // together, so the box goes from 2,-5 to 3,-4 and keeps its size.
    items[1].call("translate", {Value(1), Value(1)});
    EXPECT_EQ(boxText(items[1].call("getBoundingBox")), "(3, -4, 200, 105)");
    // The pair is listed once although the rail has two inputs: the list covers the whole element,
    // not one input at a time.
    EXPECT_EQ(pairsText(items[1].call("updateConnectionsId", {pairs({{1, 8}})})), "4:8");
    // An empty list keeps nothing, so both inputs lose their links and the box shrinks to the rail
    // itself. Its corner is at 201,1 because the earlier move by 1,1 still counts.
    items[1].call("filterConnections", {pairs({})});
    EXPECT_EQ(boxText(items[1].call("getBoundingBox")), "(201, 1, 2, 100)");
}

TEST(GraphicElements, TranslateMovesTheElementAndItsIncomingConnections)
{
    // The connections that leave an element are stored at other elements
    // and stay; the one source element stays where it is.
    const struct
    {
        // A null points or otherPoints skips that comparison. Block 9 needs this because it has no
        // connectionPointIn of its own; its routes are checked after the loop.
        long id;
        double dx, dy;
        const char *position, *points;
        long other;
        const char *otherPosition, *otherPoints;
    } cases[] = {
        {2, 5, -3, "15,17", "5,22 10,67", 1, "10.5,20.25", nullptr},
        {1, 5, -3, "15.5,17.25", nullptr, 2, "10,20", "0,25 5,70"}, // kind "none": the element alone
        {9, 10, 10, "110,110", nullptr, 2, "10,20", "0,25 5,70"},
    };
    // In the first case 10,20 moves by 5,-3 to 15,17 and the route 0,25 5,70 becomes 5,22 10,67.
    // The other element is checked as well, so a move that spilled over to a neighbour would show.
    for (const auto &c : cases) {
        auto e = fbdElements();
        e[c.id].call("translate", {Value(c.dx), Value(c.dy)});
        EXPECT_EQ(where(e[c.id]), c.position) << c.id;
        if (c.points) {
            EXPECT_EQ(pointsText(e[c.id]), c.points) << c.id;
        }
        EXPECT_EQ(where(e[c.other]), c.otherPosition) << c.id;
        if (c.otherPoints) {
            EXPECT_EQ(pointsText(e[c.other]), c.otherPoints) << c.id;
        }
    }
    auto e = fbdElements();
    e[2].call("translate", {Value(5), Value(-3)});
    Element rel = childOf(childOf(e[2], "connectionPointIn"), "relPosition");
    // The input's relPosition is an offset from the element, so it must stay the same when the
    // element moves. Shifting it too would move the input twice.
    EXPECT_EQ(where(rel), "0,10");
    // A block moves the routes of all its inputs.
    e[9].call("translate", {Value(10), Value(10)});
    std::vector<std::string> routes;
    for (const auto &links : inputLinks(e[9]))
        routes.push_back(pointsOf(links));
    // Both inputs shift by 10,10: the first route was 60,110 100,110 and the second 100,240
    // 100,150. Keeping one string per input shows that neither was skipped or moved twice.
    EXPECT_EQ(routes, (std::vector<std::string> {"70,120 110,120", "110,250 110,160"}));
}

// Element 7 starts with links to 3, 4 and 3. A link stays when a listed pair holds both its source
// and the element's own id, so the pair 7,3 keeps both links to 3. With 7,4 and 9,3 only the link
// to 4 stays, since 9,3 does not name element 7.
TEST(GraphicElements, FilterKeepsListedPairsInEitherOrder)
{
    const struct
    {
        long id;
        Value keep;
        const char *left;
    } cases[] = {
        {7, pairs({{7, 3}}), "3 3"},
        {7, pairs({{3, 7}}), "3 3"},
        {7, pairs({{7, 4}, {9, 3}}), "4"},
        {7, pairs({{3, 4}}), ""},
        {7, pairs({}), ""},
        {3, pairs({}), ""},
    };
    for (const auto &c : cases) {
        auto e = fbdElements();
        e[c.id].call("filterConnections", {c.keep});
        EXPECT_EQ(refsText(connections(e[c.id])), c.left) << c.id << " " << c.keep.repr();
        // Filtering removes the links but leaves the connection point, even when no link is left
        // in it.
        EXPECT_FALSE(childOf(e[c.id], "connectionPointIn").isNull());
    }
    auto e = fbdElements();
    e[7].call("filterConnections", {pairs({})});
    EXPECT_EQ(where(childOf(childOf(e[7], "connectionPointIn"), "relPosition")), "1,2");
    // A block filters each input with its own id.
    e[9].call("filterConnections", {pairs({{9, 1}})});
    // The pair 9,1 keeps the link of the first input. The second input loses its link but still
    // counts as an input, hence the empty second string.
    std::vector<std::string> inputs;
    for (const auto &links : inputLinks(e[9]))
        inputs.push_back(refsText(links));
    EXPECT_EQ(inputs, (std::vector<std::string> {"1", ""}));
    e[1].call("filterConnections", {pairs({})}); // kind "none": nothing to do
    // Nothing is compared after this call or the one before it; the check is that neither throws
    // for an element without inputs to filter.
    e[10].call("filterConnections", {pairs({})});
}

TEST(GraphicElements, UpdateConnectionsIdRenumbersAndListsEachEndOnce)
{
    // The renumbering may also be a map with the old ids as text keys. It must give the same
    // result as the list of integer pairs in the first case.
    auto record = xmlbinding::makeMap();
    record->set("3", Value(10));
    record->set("5", Value(11));
    const struct
    {
        long id;
        bool withoutInput;
        Value translation;
        const char *definitions, *refs;
    } cases[] = {
        {7, false, pairs({{3, 10}, {5, 11}}), "7:10 7:4", "10 4 10"},
        {7, false, Value(record), "7:10 7:4", "10 4 10"},
        {7, false, pairs({}), "7:3 7:4", "3 4 3"},
        {9, false, pairs({{1, 20}, {5, 21}}), "9:20 9:21", ""},
        {10, false, pairs({{1, 20}}), "", ""},
        {1, false, pairs({{1, 20}}), "", ""},
        {3, true, pairs({{1, 20}}), "", ""},
    };
    // Element 7's links 3, 4, 3 become 10, 4, 10. Id 4 is not in the translation and stays, and id
    // 5 matches no link and has no effect. The returned list names each connection once, so the
    // two links to 10 give a single 7:10. With an empty translation the links are still listed,
    // under their old ids.
    for (const auto &c : cases) {
        auto e = fbdElements();
        if (c.withoutInput)
            dropInput(e[c.id]);
        EXPECT_EQ(pairsText(e[c.id].call("updateConnectionsId", {c.translation})), c.definitions) << c.id;
        // Only the rows for element 7 have their links read back. Elsewhere the refs column is a
        // filler, and a block or an element without its input point has no connectionPointIn to
        // read.
        if (c.id == 7) {
            EXPECT_EQ(refsText(connections(e[c.id])), c.refs);
        }
    }
}

TEST(GraphicElements, EveryGraphicalClassAnswersTheSharedOperations)
{
    setUp();
    const std::pair<const char *, const char *> classes[] = {{"comment", "commonObjects"}, {"block", "fbdObjects"},
        {"leftPowerRail", "ldObjects"}, {"rightPowerRail", "ldObjects"}, {"contact", "ldObjects"},
        {"coil", "ldObjects"}, {"step", "sfcObjects"}, {"transition", "sfcObjects"},
        {"selectionDivergence", "sfcObjects"}, {"selectionConvergence", "sfcObjects"},
        {"simultaneousDivergence", "sfcObjects"}, {"simultaneousConvergence", "sfcObjects"}, {"jumpStep", "sfcObjects"},
        {"actionBlock", "commonObjects"}, {"inVariable", "fbdObjects"}, {"outVariable", "fbdObjects"},
        {"inOutVariable", "fbdObjects"}, {"continuation", "commonObjects"}, {"connector", "commonObjects"}};
    const char *operations[] = {"getx", "gety", "setx", "sety", "updateElementName", "updateElementAddress",
        "getBoundingBox", "translate", "filterConnections", "updateConnectionsId", "Search"};
    for (const auto &[name, parent] : classes) {
        // Classes are looked up by element name and parent together, since one tag can stand for
        // different classes under different parents. The assertion comes first because the class
        // is dereferenced below.
        auto cls = ClassOf(name, std::string(parent));
        ASSERT_TRUE(cls) << name;
        for (const char *op : operations)
            EXPECT_TRUE(cls->classmembers.contains(op)) << name << " " << op;
    }
    // The parent is part of the key: a POU's transition has none of them.
    auto pouTransition = ClassOf("transition", std::string("transitions"));
    ASSERT_TRUE(pouTransition);
    EXPECT_FALSE(pouTransition->classmembers.contains("getBoundingBox"));
    EXPECT_FALSE(pouTransition->classmembers.contains("getx"));
    // An unknown element gives an empty result, while an unknown kind such as "double" throws, so
    // callers have to handle the two failures differently.
    EXPECT_FALSE(_initElementClass("noSuchElement", "fbdObjects", "single"));
    EXPECT_THROW(_initElementClass("block", "fbdObjects", "double"), xmlbinding::ValueError);
}

TEST(CommentElement, TextRenameReaddressAndSearch)
{
    auto e = fbdElements();
    Element comment = e[11];
    // Both operations below work on words within this text. The rename ignores case, so "start"
    // and "Start" both become "Go", and the address change turns %IX1.2 into %IX7.2 and keeps the
    // part after the dot.
    EXPECT_EQ(text(comment.call("getcontentText")), "Pump start\nwaits for %IX1.2 and Start");
    comment.call("updateElementName", {Value("start"), Value("Go")});
    comment.call("updateElementAddress", {addressModel("1"), Value("7")});
    EXPECT_EQ(text(comment.call("getcontentText")), "Pump Go\nwaits for %IX7.2 and Go");

    // The body's search reaches the comment: its path ends with "content".
    Element body = comment.parent().parent();
    // The second argument is the path that the results start with. The search runs after the
    // rename, so "go" finds the two new words, again ignoring case.
    Value results = body.call("Search", {criteria("go"), Value(List {Value("P::paste_pou")})});
    std::vector<std::string> found;
    // Each result is a list whose item 0 is the path and item 1 the start of the match as line and
    // column, both counted from zero. In "waits for %IX7.2 and Go" the match starts after 21
    // characters, hence 1,21.
    for (const Value &r : *results.toList()) {
        std::string path;
        const List &items = *r.toList()->at(0).toList();
        for (const Value &item : items)
            path += (path.empty() ? "" : "/") + text(item);
        found.push_back(
            path + " " + text(r.toList()->at(1).toList()->at(0)) + "," + text(r.toList()->at(1).toList()->at(1)));
    }
    EXPECT_EQ(found,
        (std::vector<std::string> {"P::paste_pou/comment/11/content 0,5", "P::paste_pou/comment/11/content 1,21"}));

    // The new text replaces the old one completely. The line break, ampersand and angle brackets
    // must come back unchanged.
    comment.call("setcontentText", {Value("two\nlines & <marks>")});
    EXPECT_EQ(text(comment.call("getcontentText")), "two\nlines & <marks>");
    // The path argument may be left out. With no match the result is an empty list.
    Value alone = comment.call("Search", {criteria("go")});
    EXPECT_TRUE(alone.toList()->empty());
}

namespace {

// The path of each result, items joined by "/".
std::vector<std::string> resultPaths(const Value &results)
{
    // Leaves out where each match starts, so two matches in the same text give the same path
    // twice.
    std::vector<std::string> out;
    for (const Value &r : *results.toList()) {
        std::string path;
        const List &items = *r.toList()->at(0).toList();
        for (const Value &item : items)
            path += (path.empty() ? "" : "/") + text(item);
        out.push_back(path);
    }
    return out;
}

// Builds one contact or coil, with local id 3 fixed, which is where the 3 in the expected search
// paths comes from. The variable goes into the XML without escaping, so it must not contain markup
// characters.
Element ldElement(const char *tag, const char *variable)
{
    setUp();
    std::string xml = std::string("<") + tag + " localId=\"3\"><position x=\"0\" y=\"0\"/><connectionPointIn/>"
        + "<connectionPointOut/><variable>" + variable + "</variable></" + tag + ">";
    auto [items, error] = LoadPouInstances(xml, "LD");
    EXPECT_FALSE(error) << (error ? error->message : "");
    // Throws if nothing was loaded, since the EXPECT above does not end the function.
    return items.at(0);
}

} // namespace

TEST(LadderElements, RenameAndReaddressTheWholeVariable)
{
    const struct
    {
        const char *tag, *variable, *renamed, *readdressed;
    } cases[] = {
        {"contact", "START", "Run", "START"},
        {"contact", "start_1", "start_1", "start_1"},
        {"coil", "%QX1.3", "%QX1.3", "%QX2.3"},
        {"coil", "%QX10.2", "%QX10.2", "%QX10.2"},
        {"coil", "Motor", "Motor", "Motor"},
        {"contact", "%IX1", "%IX1", "%IX2"},
    };
    // The rename ignores case but must match the whole variable: START becomes Run and start_1
    // stays. The address change matches the complete leading number, so %QX1.3 becomes %QX2.3
    // while %QX10.2 is left alone.
    for (const auto &c : cases) {
        Element e = ldElement(c.tag, c.variable);
        e.call("updateElementName", {Value("start"), Value("Run")});
        EXPECT_EQ(text(e.call("getvariable")), c.renamed) << c.variable;
        // A fresh element is loaded so that the address change sees the original variable and not
        // the renamed one.
        e = ldElement(c.tag, c.variable);
        e.call("updateElementAddress", {addressModel("1"), Value("2")});
        EXPECT_EQ(text(e.call("getvariable")), c.readdressed) << c.variable;
    }
    Element e = ldElement("contact", "Start");
    // An empty old name matches nothing, so the variable keeps its value.
    e.call("updateElementName", {Value(""), Value("Run")});
    EXPECT_EQ(text(e.call("getvariable")), "Start");
    // "Motor" holds the letter o twice, which gives two results with the same path.
    EXPECT_EQ(resultPaths(ldElement("coil", "Motor").call("Search", {criteria("o")})),
        (std::vector<std::string> {"coil/3/reference", "coil/3/reference"}));
}

TEST(FbdElements, WholeValueRenamesAndSearchTags)
{
    auto e = fbdElements();
    // Block 10 keeps its new type name for the last check of this test, where "Total" holds one o
    // and so gives exactly one result.
    e[10].call("updateElementName", {Value("counter"), Value("Total")});
    EXPECT_EQ(text(e[10].call("gettypeName")), "Total");
    e[9].call("updateElementName", {Value("t1"), Value("Total")});
    EXPECT_EQ(text(e[9].call("getinstanceName")), "T1"); // an instance name never changes
    EXPECT_EQ(text(e[9].call("gettypeName")), "TON");

    setUp();
    auto [items, error] = LoadPouInstances(
        "<connector localId=\"20\" name=\"Link\"><position x=\"0\" y=\"0\"/><connectionPointIn/></connector>"
        "<continuation localId=\"21\" name=\"link\"><position x=\"0\" y=\"0\"/><connectionPointOut/></continuation>"
        "<continuation localId=\"22\" name=\"Link2\"><position x=\"0\" y=\"0\"/><connectionPointOut/></continuation>",
        "FBD");
    ASSERT_FALSE(error) << error->message;
    std::vector<std::string> paths;
    for (const Element &c : items) {
        // The search matches parts of a name, so "Link2" is found as well. Continuations 21 and 22
        // report the tag "connector", not their own tag.
        auto found = resultPaths(c.call("Search", {criteria("link"), Value(List {Value("P::M")})}));
        paths.insert(paths.end(), found.begin(), found.end());
    }
    EXPECT_EQ(paths,
        (std::vector<std::string> {"P::M/connector/20/name", "P::M/connector/21/name", "P::M/connector/22/name"}));
    // Unlike the search, the rename needs the whole name, ignoring case: "Link" and "link" become
    // "Wire" and "Link2" stays.
    for (const Element &c : items)
        c.call("updateElementName", {Value("LINK"), Value("Wire")});
    std::vector<std::string> names;
    for (const Element &c : items)
        names.push_back(text(c.call("getname")));
    EXPECT_EQ(names, (std::vector<std::string> {"Wire", "Wire", "Link2"}));
    // A block without an instance name: no "name" results; with no path the tag comes first.
    EXPECT_EQ(resultPaths(e[10].call("Search", {criteria("o")})), (std::vector<std::string> {"block/10/type"}));
}

// The connections read without the call list what the point's operation
// lists; an operation put in its place is followed.
TEST(ConnectionPoints, ReadWithoutTheCallAsTheOperationLists)
{
    auto e = fbdElements();
    // Compares node addresses, so both ways must give the same document nodes in the same order,
    // not just links with equal content.
    auto nodes = [](const std::vector<Element> &list) {
        std::vector<const xmlNode *> out;
        for (const Element &c : list)
            out.push_back(c.node());
        return out;
    };
    for (long id : {3L, 7L}) {
        const Element point = childOf(e[id], "connectionPointIn");
        EXPECT_EQ(nodes(PointConnections(point)), nodes(elementsOf(point.call("getconnections")))) << id;
    }
    const Element three = childOf(e[7], "connectionPointIn");
    ASSERT_EQ(PointConnections(three).size(), 3u);
    // This is a reference to the class itself, so the operation replaced below changes for the
    // other elements that use this class object too. The size check above comes first, so a
    // failure there leaves nothing to undo.
    xmlbinding::ElementClass &cls = three.elementClass();
    // Puts the original operation back when the test leaves the scope, also after a failed
    // assertion or an exception. The Value is copied before addOperation replaces the member;
    // saving it later would store the replacement.
    struct Restore
    {
        xmlbinding::ElementClass &cls;
        Value saved;
        ~Restore() { cls.classmembers.set("getconnections", saved); }
    } restore {cls, *cls.findMember("getconnections")};
    cls.addOperation("getconnections", [](const xmlbinding::Args &) { return Value(List {}); });
    // The point still holds its three links, so an empty answer shows that PointConnections
    // follows the replaced operation instead of reading the nodes directly.
    EXPECT_TRUE(PointConnections(three).empty());
    EXPECT_TRUE(elementsOf(three.call("getconnections")).empty());
}

TEST(ConnectionPoints, WiresByIndex)
{
    auto e = fbdElements();
    Element empty = childOf(e[3], "connectionPointIn");
    EXPECT_TRUE(empty.call("getconnections").toList()->empty());
    EXPECT_TRUE(empty.call("getconnection", {Value(0)}).isNone());
    EXPECT_TRUE(empty.call("getconnectionId", {Value(0)}).isNone());
    EXPECT_TRUE(empty.call("getconnectionParameter", {Value(0)}).isNone());
    EXPECT_TRUE(empty.call("getconnectionPoints", {Value(0)}).toList()->empty());
    // Setting an id at an index that does not exist creates no connection, and clearing an empty
    // point is allowed.
    empty.call("setconnectionId", {Value(0), Value(5)});
    empty.call("removeconnections");
    EXPECT_TRUE(empty.call("getconnections").toList()->empty());

    Element three = childOf(e[7], "connectionPointIn");
    const struct
    {
        long index;
        // Index 3 is one past the end and gives none. So does -1, which does not count back from
        // the end.
        const char *id;
    } lookups[] = {{0, "3"}, {1, "4"}, {2, "3"}, {3, "None"}, {-1, "None"}};
    for (const auto &l : lookups)
        EXPECT_EQ(text(three.call("getconnectionId", {Value(l.index)})), l.id) << l.index;

    // Index 2 is the second of the two links from source 3. The ids read 3, 4, 8 afterwards, so
    // the index picks the link and the first one is untouched.
    three.call("setconnectionId", {Value(2), Value(8)});
    three.call("setconnectionParameter", {Value(2), Value("Q")});
    EXPECT_EQ(text(three.call("getconnectionParameter", {Value(2)})), "Q");
    three.call("setconnectionPoints",
        {Value(2), Value(List {Value(List {Value(10), Value(20)}), Value(List {Value(30), Value(20)})})});
    Value points = three.call("getconnectionPoints", {Value(2)});
    ASSERT_EQ(points.toList()->size(), 2u);
    EXPECT_EQ(points.toList()->at(0).toList()->at(0), Value(10.0));
    EXPECT_EQ(points.toList()->at(1).toList()->at(0), Value(30.0));
    // The element returned by getconnection is the wire itself: clearing its points there also
    // clears what the lookup by index reads.
    three.call("getconnection", {Value(2)}).toElement().call("setpoints", {Value(List {})});
    EXPECT_TRUE(three.call("getconnectionPoints", {Value(2)}).toList()->empty());

    three.call("addconnection");
    // The added connection goes to the end, and its source id reads 0 until one is set.
    EXPECT_EQ(refsText(elementsOf(three.call("getconnections"))), "3 4 8 0");
    // Removing index 1 takes out the link to 4 and moves the later ones down, leaving three. Index
    // 5 is then out of range and the second call changes nothing.
    three.call("removeconnection", {Value(1)});
    three.call("removeconnection", {Value(5)});
    EXPECT_EQ(refsText(elementsOf(three.call("getconnections"))), "3 8 0");
    three.call("removeconnections");
    EXPECT_TRUE(three.call("getconnections").toList()->empty());
    // Removing the connections leaves the point's own relPosition in place.
    EXPECT_EQ(where(childOf(three, "relPosition")), "1,2");
}
