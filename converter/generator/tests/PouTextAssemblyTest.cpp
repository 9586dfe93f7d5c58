/*
 * Checks how the parts of a POU become its ST text, and the small helpers that work beside it.
 * Assemble runs the layout with a simple value renderer and gathers the chunks, their joined text,
 * the errors and the warnings, which the layout tests compare with fixed text and tag paths. A
 * body that is absent is reported through the lists and still gives text, while a bad name, type
 * or address ends the layout with a PLCGenException. The remaining tests call re-indenting,
 * position sorting, the keyword tables and chunk joining directly.
 */
#include "PouTextAssembly.h"
#include "GeneratorTables.h"
#include "PLCGenException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace plcgen;

namespace {

// Stands in for the converter's own rendering of initial values. It quotes only when the type is
// exactly STRING and escapes nothing, so the test values must not contain quotes.
std::string Render(const std::string &value, const std::string &type)
{
    return type == "STRING" ? "'" + value + "'" : value;
}

// Everything one layout gives back, so that a test can compare the text and the reports together.
struct Result
{
    std::string text;
    ChunkList chunks;
    std::vector<std::string> errors, warnings;
};

// Takes its own copy of the parts, so a caller can change one field and lay the same parts out
// again.
Result Assemble(PouTextParts parts)
{
    Result r;
    r.chunks = AssemblePouText(parts, Render, r.errors, r.warnings);
    r.text = ChunksToText(r.chunks);
    return r;
}

} // namespace

TEST(PouTextAssembly, EmptyProgramGetsReturn)
{
    // The fields are the name, the POU keyword, the first entry of the tag paths, the return type,
    // the interface and the body. Here the last two are empty.
    auto r = Assemble({"main", "PROGRAM", "P::main", std::nullopt, {}, {}});
    // RETURN; is put in as the only statement, so a program without a body still has one. It costs
    // a warning, not an error.
    EXPECT_EQ(r.text, "PROGRAM main\n\nRETURN;\nEND_PROGRAM\n\n");
    EXPECT_EQ(r.warnings, (std::vector<std::string> {"PROGRAM[main] No body defined"}));
    EXPECT_TRUE(r.errors.empty());
}

TEST(PouTextAssembly, EmptyFunctionBlockIsAnError)
{
    // The same empty body in a function block is an error and gets no RETURN;. The text is laid
    // out nevertheless, so a caller has to look at the errors and not only at the text.
    auto r = Assemble({"fb1", "FUNCTION_BLOCK", "P::fb1", std::nullopt, {}, {}});
    EXPECT_EQ(r.text, "FUNCTION_BLOCK fb1\n\nEND_FUNCTION_BLOCK\n\n");
    EXPECT_EQ(r.errors, (std::vector<std::string> {"pou[fb1] No body defined"}));
}

TEST(PouTextAssembly, SectionsVariablesAndTags)
{
    // The return type is set for a function only and appears after the name as ": INT".
    PouTextParts parts {"f", "FUNCTION", "P::f", std::string("INT"), {}, {{"  f := a;\n", {}}}};
    // A section holds its keyword, an optional qualifier, whether its variables are located, and
    // the variables with type, name, address and initial value.
    parts.interface.push_back(
        {"VAR_INPUT", std::string("RETAIN"), false, {{"INT", "a", std::nullopt, std::string("1")}}});
    // The same keyword and qualifier as the section before. The two are not merged: each gets its
    // own VAR_INPUT and END_VAR.
    parts.interface.push_back(
        {"VAR_INPUT", std::string("RETAIN"), true, {{"BOOL", "b", std::string("%IX0.1"), std::nullopt}}});
    parts.interface.push_back({"VAR", std::string("CONSTANT"), false,
        {{"STRING", "s", std::nullopt, std::string("hi")}, {"DINT", "d", std::nullopt, std::nullopt}}});
    auto r = Assemble(parts);
    EXPECT_EQ(r.text,
        "FUNCTION f : INT\n"
        "  VAR_INPUT RETAIN\n    a : INT := 1;\n  END_VAR\n"
        "  VAR_INPUT RETAIN\n    b AT %IX0.1 : BOOL;\n  END_VAR\n"
        "  VAR CONSTANT\n    s : STRING := 'hi';\n    d : DINT;\n  END_VAR\n"
        "\n  f := a;\nEND_FUNCTION\n\n");
    // The checks inside the loop run only for a chunk with the right text. The flags start as
    // false, so a chunk that isn't there fails the test too.
    bool sawLocation = false, sawQualifier = false;
    for (const auto &c : r.chunks) {
        // Variables are numbered through all sections, not anew in each: a is 0, so b in the
        // second section is 1.
        if (c.text == "%IX0.1")
            sawLocation
                = c.tag == TagPath {std::string("P::f"), std::string("var_input"), int64_t(1), std::string("location")};
        // A qualifier belongs to a whole section, so its tag has a range in place of one number.
        // The section holds s and d, numbers 2 and 3, and the range is written as 2 and 4, with
        // the end one past the last. The keyword VAR appears in tags as var_local.
        if (c.text == "CONSTANT")
            sawQualifier = c.tag
                == TagPath {std::string("P::f"), std::string("var_local"), std::make_pair(int64_t(2), int64_t(4)),
                    std::string("constant")};
    }
    EXPECT_TRUE(sawLocation);
    EXPECT_TRUE(sawQualifier);
}

// Every tagged chunk of a declaration, in order: the listing maps them back to the project.
TEST(PouTextAssembly, EveryDeclarationPartIsTagged)
{
    PouTextParts parts {"fb", "FUNCTION_BLOCK", "P::fb", std::nullopt, {}, {{"  ;\n", {}}}};
    parts.interface.push_back(
        {"VAR_INPUT", std::nullopt, true, {{"BOOL", "a", std::string("%IX0.1"), std::string("TRUE")}}});
    // The fifth field is the type as written in the declaration. The renderer still gets the plain
    // STRING, which is why the value comes out quoted although the text says STRING(8).
    InterfaceVariable s {"STRING", "s", std::nullopt, std::string("hi"), "STRING(8)"};
    parts.interface.push_back({"VAR_OUTPUT", std::nullopt, false, {s}});
    auto r = Assemble(parts);
    EXPECT_EQ(r.text,
        "FUNCTION_BLOCK fb\n  VAR_INPUT\n    a AT %IX0.1 : BOOL := TRUE;\n  END_VAR\n"
        "  VAR_OUTPUT\n    s : STRING(8) := 'hi';\n  END_VAR\n\n  ;\nEND_FUNCTION_BLOCK\n\n");
    auto part = [](const char *kind, int64_t number, const char *what) {
        return TagPath {std::string("P::fb"), std::string(kind), number, std::string(what)};
    };
    // The order is that of the text: name, address, type, initial value. The output s has number
    // 1, as the count goes on from the input a.
    const ChunkList expected
        = {{"fb", {std::string("P::fb"), std::string("name")}}, {"a", part("var_input", 0, "name")},
            {"%IX0.1", part("var_input", 0, "location")}, {"BOOL", part("var_input", 0, "type")},
            {"TRUE", part("var_input", 0, "initial value")}, {"s", part("var_output", 1, "name")},
            {"STRING(8)", part("var_output", 1, "type")}, {"'hi'", part("var_output", 1, "initial value")}};
    // Keywords, blanks and punctuation have an empty tag and are dropped, so the comparison covers
    // only what points back to the project.
    ChunkList tagged;
    for (const auto &c : r.chunks)
        if (!c.tag.empty())
            tagged.push_back(c);
    EXPECT_EQ(tagged, expected);
}

// For a caller that keeps the text only: the same text, errors and warnings,
// and no chunks besides the body's.
TEST(PouTextAssembly, UntaggedLayoutHasTheSameText)
{
    // Covers a warning, an error, several sections with a tagged body chunk, and a located
    // variable without a name, so each kind of output is compared in both modes.
    std::vector<PouTextParts> cases = {
        {"main", "PROGRAM", "P::main", std::nullopt, {}, {}},
        {"fb1", "FUNCTION_BLOCK", "P::fb1", std::nullopt, {}, {}},
        {"f", "FUNCTION", "P::f", std::string("INT"),
            {{"VAR_INPUT", std::string("RETAIN"), false,
                 {{"INT", "a", std::nullopt, std::string("1")}, {"STRING", "s", std::nullopt, std::string("x")}}},
                {"VAR", std::nullopt, true, {{"BOOL", "b", std::string("%QX0.1"), std::nullopt}}}},
            {{"  f := a;\n", {}}, {"  f := f + 1;\n", {std::string("P::f"), std::string("body")}}}},
        {"p", "PROGRAM", "P::p", std::nullopt,
            {{"VAR", std::nullopt, true, {{"INT", "", std::string("%IW2"), std::nullopt}}}}, {{"  ;\n", {}}}},
    };
    for (auto &parts : cases) {
        auto tagged = Assemble(parts);
        // The first layout ran with the default, which is tagged. Only this flag differs in the
        // second.
        parts.tagged = false;
        auto untagged = Assemble(parts);
        EXPECT_EQ(untagged.text, tagged.text);
        EXPECT_EQ(untagged.errors, tagged.errors);
        EXPECT_EQ(untagged.warnings, tagged.warnings);
        // Without tags the text around the body isn't split into chunks of its own: f has two body
        // chunks and gives two. An empty body still gives one, as the text has to be held
        // somewhere.
        EXPECT_EQ(untagged.chunks.size(), std::max<size_t>(parts.program.size(), 1)) << parts.name;
    }
}

TEST(PouTextAssembly, ProjectTextCannotInjectStatements)
{
    struct Case
    {
        // An empty address stands for a variable that isn't located.
        std::string name, type, address;
    } cases[] = {
        {"a; b", "INT", ""},
        {"a", "INT; END_VAR", ""},
        {"a", "INT", "%IX0.0 : BOOL; x"},
        {"a", "ARRAY [0..9] OF INT;", ""},
    };
    // Each row has a semicolon in one field. Copied as it is, the name a; b would give the line
    // "a; b : INT;" and so end one statement and begin another.
    for (const auto &c : cases) {
        PouTextParts parts {"p", "PROGRAM", "P::p", std::nullopt, {}, {}};
        parts.interface.push_back({"VAR", std::nullopt, !c.address.empty(),
            {{c.type, c.name, c.address.empty() ? std::nullopt : std::optional<std::string>(c.address),
                std::nullopt}}});
        try {
            Assemble(parts);
            // Reached only when the layout accepted the text, because a refusal leaves the try
            // block before it.
            ADD_FAILURE() << c.name << " / " << c.type << " / " << c.address;
        } catch (const PLCGenException &e) {
            // The message has to begin with the POU, so a user can find the place. The rest of the
            // wording is left open.
            EXPECT_EQ(std::string(e.what()).rfind("pou[p] ", 0), 0u) << e.what();
        }
    }
    EXPECT_THROW(Assemble({"bad name", "PROGRAM", "P::x", std::nullopt, {}, {}}), PLCGenException);
    PouTextParts ok {"p", "PROGRAM", "P::p", std::nullopt, {}, {}};
    // The counterpart to the refused types: commas, brackets, dots and a negative bound are part
    // of a valid array type and must pass.
    ok.interface.push_back(
        {"VAR", std::nullopt, false, {{"ARRAY [0..9,-1..1] OF INT", "arr", std::nullopt, std::nullopt}}});
    EXPECT_NO_THROW(Assemble(ok));
}

// A name the compiler would refuse is refused here, naming the POU and the
// variable (or, without a name, its list) at the variable's line; a located
// variable of a program's VAR goes without a name and gives none.
TEST(PouTextAssembly, NamesOfOnePouAreOneNameSpace)
{
    struct Case
    {
        const char *type; // of the POU
        std::vector<InterfaceSection> interface;
        const char *refusal; // empty: laid out
    };
    auto variable = [](const char *name, int line, std::optional<std::string> address = std::nullopt) {
        InterfaceVariable v {"INT", name, std::move(address), std::nullopt};
        v.line = line;
        return v;
    };
    // A variable may go without a name only if it stands in VAR of a PROGRAM and has a complete
    // address. The rows break these conditions one at a time; %I* counts as incomplete. Names are
    // compared across sections and without regard to case, so Speed and SPEED clash, and the
    // message gives the second spelling with the line of the first.
    const Case cases[] = {
        {"PROGRAM", {{"VAR", std::nullopt, false, {variable("", 7)}}}, "line 7: pou[p] A variable of VAR has no name"},
        {"PROGRAM", {{"VAR", std::nullopt, true, {variable("", 7, "%I*")}}},
            "line 7: pou[p] A variable of VAR has no name"},
        {"FUNCTION_BLOCK", {{"VAR_OUTPUT", std::nullopt, true, {variable("", 0, "%QW1")}}},
            "pou[p] A variable of VAR_OUTPUT has no name"},
        {"FUNCTION", {{"VAR", std::nullopt, true, {variable("", 3, "%MW1")}}},
            "line 3: pou[p] A variable of VAR has no name"},
        {"PROGRAM", {{"VAR", std::nullopt, false, {variable("a", 4), variable("b", 5), variable("a", 6)}}},
            "line 6: pou[p] Duplicate variable [a] (first at line 4)"},
        {"FUNCTION_BLOCK",
            {{"VAR_INPUT", std::nullopt, false, {variable("Speed", 4)}},
                {"VAR", std::nullopt, false, {variable("SPEED", 9)}}},
            "line 9: pou[p] Duplicate variable [SPEED] (first at line 4)"},
        {"PROGRAM",
            {{"VAR", std::nullopt, false, {variable("a", 0)}}, {"VAR", std::nullopt, false, {variable("A", 0)}}},
            "pou[p] Duplicate variable [A]"},
        {"PROGRAM",
            {{"VAR", std::nullopt, false, {variable("a", 4)}},
                {"VAR", std::nullopt, true, {variable("", 5, "%IW2"), variable("", 6, "%IW3")}}},
            ""},
    };
    for (const auto &c : cases) {
        PouTextParts parts {"p", c.type, "P::p", std::nullopt, c.interface, {{"  ;\n", {}}}};
        // The expected text is fixed, so it fits just one accepted row. Another one would need its
        // own text.
        if (!*c.refusal) {
            EXPECT_EQ(Assemble(parts).text,
                "PROGRAM p\n  VAR\n    a : INT;\n  END_VAR\n  VAR\n    AT %IW2 : INT;\n    AT %IW3 : INT;\n"
                "  END_VAR\n\n  ;\nEND_PROGRAM\n\n");
            continue;
        }
        try {
            Assemble(parts);
            ADD_FAILURE() << "laid out: " << c.refusal;
        } catch (const PLCGenException &e) {
            // Compares the whole message, since the line numbers are part of what is checked.
            EXPECT_EQ(std::string(e.what()), c.refusal);
        }
    }
}

TEST(ReIndent, Rules)
{
    // The indent of the first line with text is taken off each line and the new one put in front,
    // so b stays two blanks deeper than a.
    EXPECT_EQ(ReIndentText("a := 1;\n  b := 2;", 2), "  a := 1;\n    b := 2;\n");
    // Four common blanks are replaced by two. The line ends \r\n and \r both come out as \n.
    EXPECT_EQ(ReIndentText("    a;\r\n    b;\r", 2), "    a;\n    b;\n");
    // Blank lines before the text don't set the indent. The empty line stays empty, while the one
    // with two blanks gets two more.
    EXPECT_EQ(ReIndentText("\n  \nx;", 2), "\n    \n  x;\n");
    // A tab isn't counted as indent to take off; it stays behind the added blanks.
    EXPECT_EQ(ReIndentText("\tx;", 2), "  \tx;\n");
    EXPECT_EQ(ReIndentText(" \n\n", 2), "");
    EXPECT_EQ(ReIndentText("", 2), "");
    // The three bytes are the UTF-8 form of the line separator U+2028, which ends a line as well.
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // last escape.
    EXPECT_EQ(ReIndentText("a\xe2\x80\xa8"
                           "b",
                  0),
        "a\nb\n");
}

TEST(SortInstances, RowsThenColumns)
{
    // Nine apart in y is still the same row, so x decides and 50 comes after 10. In the next check
    // the distance is ten, the rows differ and y decides.
    EXPECT_EQ(SortInstances({50, 100}, {10, 109}), 1);
    EXPECT_EQ(SortInstances({50, 100}, {10, 110}), -1);
    EXPECT_EQ(SortInstances({20.4, 5}, {20.9, 5}), 0);
    // These differ by less than one and compare as equal. Rounding down would turn -5.7 into -6
    // and tell it apart from -5.
    EXPECT_EQ(SortInstances({-5.7, 0}, {-5, 0}), 0);
    // Positions read from a document may be infinite, huge or not numbers at all.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(SortInstances({0, inf}, {0, 0}), 1);
    EXPECT_EQ(SortInstances({0, -inf}, {0, 1e300}), -1);
    EXPECT_EQ(SortInstances({inf, 0}, {-inf, 0}), 1);
    // No order can be given for a value that isn't a number, so the answer is 0 and a stable sort
    // leaves the two as they were.
    EXPECT_EQ(SortInstances({std::nan(""), 0}, {0, 0}), 0);
}

TEST(SortInstances, StableAndSafeForChainedRows)
{
    struct E
    {
        ElementPosition p;
        int id;
    };
    // Rows can chain: y 0 and 8 share a row, 8 and 16 do too, but 0 and 16 don't. Equality is
    // therefore not transitive, which std::sort and std::stable_sort require, so the sort has its
    // own function. Items 3 and 4 compare as equal and must keep their order.
    std::vector<E> items = {{{30, 0}, 1}, {{10, 8}, 2}, {{20, 16}, 3}, {{20.5, 16}, 4}, {{0, 200}, 5}};
    StableSortThreeWay(items, [](const E &a, const E &b) { return SortInstances(a.p, b.p); });
    std::vector<int> ids;
    for (auto &e : items)
        ids.push_back(e.id);
    // Must stop the test if items were lost, as back() on an empty list is undefined.
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids.back(), 5);
    auto pos3 = std::find(ids.begin(), ids.end(), 3), pos4 = std::find(ids.begin(), ids.end(), 4);
    EXPECT_LT(pos3, pos4);
    // Any answers at all: still a permutation.
    std::vector<int> many(257);
    for (int i = 0; i < 257; ++i)
        many[i] = i;
    // The result depends on a alone, as it comes down to a % 3 - 1. It says that 0 goes before 3
    // and also that 3 goes before 0, so no order can satisfy it.
    StableSortThreeWay(many, [](int a, int b) { return ((a * 7 + b * 3) % 3) - 1; });
    // Once sorted, the list must be 0 to 256 again, which shows that no element was lost or
    // doubled.
    std::sort(many.begin(), many.end());
    for (int i = 0; i < 257; ++i)
        EXPECT_EQ(many[i], i);
}

TEST(GeneratorTables, Keywords)
{
    EXPECT_EQ(*VarTypeName("inOutVars"), "VAR_IN_OUT");
    EXPECT_FALSE(VarTypeName("other"));
    EXPECT_EQ(*PouTypeName("functionBlock"), "FUNCTION_BLOCK");
    EXPECT_FALSE(PouTypeName("class"));
    // VAR_GLOBAL has no word of its own in the tags and shares var_local with VAR.
    EXPECT_EQ(ErrorVarType("VAR_GLOBAL"), "var_local");
    EXPECT_EQ(ErrorVarType("VAR_IN_OUT"), "var_inout");
    EXPECT_EQ(*LiteralType("t#5s"), "TIME");
    EXPECT_EQ(*LiteralType("TOD#12:00:00"), "TOD");
    EXPECT_EQ(*LiteralType("dt#2020-01-01-00:00:00"), "DT");
    EXPECT_EQ(*LiteralType("BOOL#1"), "BOOL");
    // The 16 before the # is a number base and not a type, so the literal says nothing about its
    // type, just like the plain 42.
    EXPECT_FALSE(LiteralType("16#FF"));
    EXPECT_FALSE(LiteralType("42"));
}

TEST(ChunkText, LeafForm)
{
    ChunkList chunks = {{"a", {std::string("P::m"), std::string("x")}}, {"b", {std::string("P::m")}}, {"c", {}}};
    // The form is that of Python tuples: a path with one entry keeps its comma, and an empty path
    // is ().
    EXPECT_EQ(ChunkListText(chunks), "[('a', ('P::m', 'x')), ('b', ('P::m',)), ('c', ())]");
    // The separator goes between the items only, so two items get one and an empty list, as in the
    // next check, gets none.
    EXPECT_EQ(ChunksToText(JoinList({{" OR ", {}}}, {{{"x", {}}}, {{"y", {}}}})), "x OR y");
    EXPECT_TRUE(JoinList({{",", {}}}, {}).empty());
}
