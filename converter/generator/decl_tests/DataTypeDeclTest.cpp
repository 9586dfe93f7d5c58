/*
 * Checks the text and tags that DataTypeDeclGenerator writes for data types, and the rules for
 * names, bounds and initial values. The tests build type contents by hand and add them to Project,
 * an in-memory type source that also holds the flags of what is already written and the chunk list
 * for the output. generateAll asks for each type in the order it was added, and the generator
 * pulls in referenced types itself. The last tests call IsIdentifier and IsConstantExpression
 * directly, without a project.
 */
#include "DataTypeDecl.h"
#include "ConstantExpression.h"
#include "ExpressionCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace generator;

namespace {

using Content = DataTypeContent;

std::shared_ptr<Content> Elem(const std::string &kind)
{
    auto c = std::make_shared<Content>();
    c->kind = kind;
    return c;
}

std::shared_ptr<Content> Derived(const std::string &name)
{
    auto c = Elem("derived");
    c->name = name;
    return c;
}

// Each dimension is a pair of lower and upper bound, kept as text so that tests can also pass
// bounds that are not numbers.
std::shared_ptr<Content> Array(std::shared_ptr<Content> base, std::vector<std::pair<std::string, std::string>> dims)
{
    auto c = Elem("array");
    c->base = std::move(base);
    c->dimensions = std::move(dims);
    return c;
}

// Type source and output in one. The generators it hands out refer back to it, so it must outlive
// them.
class Project : public DataTypeSource
{
public:
    std::vector<DataTypeRecord> types;
    std::vector<std::string> order;
    std::map<std::string, bool> flags;
    ChunkList program;

    void add(const std::string &name, const Content &base, std::optional<std::string> init = {})
    {
        types.push_back(DataTypeRecord {name, base, std::move(init)});
        // A name added twice gives two records but one place in the order. That is how the
        // duplicate test reaches the generator with a name that FindDataTypes answers twice.
        if (!flags.count(name))
            order.push_back(name);
        flags[name] = false;
    }

    // The pointers lead into the types vector, so they hold only until the next add.
    std::vector<const DataTypeRecord *> FindDataTypes(const std::string &name) const override
    {
        std::vector<const DataTypeRecord *> out;
        for (const auto &t : types)
            if (t.name == name)
                out.push_back(&t);
        return out;
    }
    // Follows a type down to an elementary name. T_SUB, a subrange over INT, gives INT, and a user
    // type of kind "string" gives STRING.
    std::optional<std::string> GetBaseType(const std::string &name) const override
    {
        static const char *elementary[] = {"BOOL", "INT", "DINT", "STRING", "TIME", "TOD", "DT"};
        for (const char *e : elementary)
            if (name == e)
                return name;
        const auto found = FindDataTypes(name);
        // An unknown name and a duplicated one both have no base type.
        if (found.size() != 1)
            return std::nullopt;
        const Content &b = found.front()->base;
        if (b.kind == "derived")
            return GetBaseType(b.name);
        // Arrays and both subrange kinds answer with the base of their element or range type, so
        // an array of INT also gives INT.
        if ((b.kind == "array" || b.kind.rfind("subrange", 0) == 0) && b.base)
            return GetBaseType(b.base->kind == "derived" ? b.base->name : b.base->kind);
        std::string up;
        for (char c : b.kind)
            up += char(std::toupper((unsigned char)c));
        // The content kind is tried as a type name in upper case. "string" ends at STRING in the
        // list above, while "enum" becomes ENUM, which is neither listed nor a type of the
        // project, and gives nothing.
        return GetBaseType(up);
    }

    DataTypeDeclGenerator generator()
    {
        // A name is wanted only if it is known and not yet written. Unknown names answer false as
        // well, so they are skipped rather than reported.
        return DataTypeDeclGenerator(
            *this, program, [this](const std::string &n) { return flags.count(n) && !flags[n]; },
            [this](const std::string &n) { flags[n] = true; });
    }

    std::string generateAll()
    {
        // The flags and the program belong to the project, so a generator made later sees what
        // this one has written.
        auto gen = generator();
        for (const auto &n : order)
            gen.GenerateDataType(n);
        return ChunkText(program);
    }
};

TEST(DataTypeDecl, TextFormsByKind)
{
    Project p;
    p.add("T_DER", *Derived("INT"));
    Content sub;
    sub.kind = "subrangeSigned";
    sub.base = Elem("INT");
    sub.lower = "0";
    sub.upper = "100";
    p.add("T_SUB", sub);
    Content en;
    en.kind = "enum";
    en.values = {"RED", "GREEN", "BLUE"};
    p.add("T_ENUM", en);
    p.add("T_ARR", *Array(Elem("INT"), {{"0", "9"}, {"1", "2"}}));
    Content st;
    st.kind = "struct";
    st.members.push_back({"a", Elem("BOOL"), std::nullopt});
    st.members.push_back({"b", Elem("string"), std::string("hi")});
    st.members.push_back({"c", Array(Derived("T_ENUM"), {{"0", "9"}}), std::nullopt});
    p.add("T_STRUCT", st);
    p.add("T_STR", *Elem("string"), std::string("hello"));
    p.add("T_WSTR", *Elem("wstring"));
    // The empty forms come last: an enumeration without values, an array without dimensions and a
    // structure without members still give their brackets or keywords.
    Content emptyEnum;
    emptyEnum.kind = "enum";
    p.add("T_E0", emptyEnum);
    // The kind is given in lower case here and is expected in upper case in the text.
    p.add("T_A0", *Array(Elem("dint"), {}));
    Content emptyStruct;
    emptyStruct.kind = "struct";
    p.add("T_S0", emptyStruct);
    EXPECT_EQ(p.generateAll(),
        "  T_DER : INT;\n"
        "  T_SUB : INT (0..100);\n"
        "  T_ENUM : (RED, GREEN, BLUE);\n"
        "  T_ARR : ARRAY [0..9,1..2] OF INT;\n"
        "  T_STRUCT : STRUCT\n"
        "    a : BOOL;\n"
        "    b : STRING := 'hi';\n"
        "    c : ARRAY [0..9] OF T_ENUM;\n"
        "  END_STRUCT;\n"
        "  T_STR : STRING := 'hello';\n"
        "  T_WSTR : WSTRING;\n"
        "  T_E0 : ();\n"
        "  T_A0 : ARRAY [] OF DINT;\n"
        "  T_S0 : STRUCT\n"
        "  END_STRUCT;\n");
}

TEST(DataTypeDecl, TagPathsOfTheChunks)
{
    Project p;
    p.add("T_ARR", *Array(Elem("INT"), {{"0", "9"}}));
    p.generateAll();
    const TagPath tag {std::string("D::T_ARR")};
    // Keyed by text, so a repeated text would keep only its last tag. The one-dimensional array is
    // chosen so that the name, both bounds and the base type each occur once.
    std::map<std::string, TagPath> byText;
    for (const auto &c : p.program)
        byText[c.text] = c.tag;
    EXPECT_EQ(byText["T_ARR"], Extend(tag, "name"));
    // The number in the path is the index of the dimension, counted from 0, so a bound can be
    // traced to its place in the type.
    EXPECT_EQ(byText["0"], (TagPath {"D::T_ARR", "range", int64_t(0), "lower"}));
    EXPECT_EQ(byText["9"], (TagPath {"D::T_ARR", "range", int64_t(0), "upper"}));
    EXPECT_EQ(byText["INT"], Extend(tag, "base"));
    // Separators belong to no element of the project and carry an empty tag.
    EXPECT_TRUE(byText[" : "].empty());
}

TEST(DataTypeDecl, ReferencedTypesComeFirstAndOnce)
{
    Project p;
    // A is asked for first but needs B, so B must come out before it. S reaches C only through the
    // element type of an array member, and C names a type that nobody declares: the name is
    // written, but no declaration is made for it.
    p.add("A", *Derived("B"));
    p.add("B", *Elem("INT"));
    Content st;
    st.kind = "struct";
    st.members.push_back({"m", Array(Derived("C"), {{"0", "9"}}), std::nullopt});
    p.add("S", st);
    p.add("C", *Derived("UNKNOWN_T"));
    const std::string all = p.generateAll();
    EXPECT_EQ(all, "  B : INT;\n  A : B;\n  C : UNKNOWN_T;\n  S : STRUCT\n    m : ARRAY [0..9] OF C;\n  END_STRUCT;\n");
    // Later calls (interface pass) add nothing; unknown names add nothing.
    auto gen = p.generator();
    gen.GenerateDataType("A");
    gen.GenerateDataType("NOT_A_TYPE");
    EXPECT_EQ(ChunkText(p.program), all);
}

TEST(DataTypeDecl, TypeCyclesAndDuplicatesAreLocatedErrors)
{
    struct Case
    {
        const char *label;
        std::function<void(Project &)> build;
        const char *message;
    };
    const Case cases[] = {
        {"two types",
            [](Project &p) {
                p.add("A", *Derived("B"));
                p.add("B", *Derived("A"));
            },
            "dataType[A] Type cycle [A -> B -> A]"},
        {"itself", [](Project &p) { p.add("A", *Derived("A")); }, "dataType[A] Type cycle [A -> A]"},
        {"struct member",
            [](Project &p) {
                Content st;
                st.kind = "struct";
                st.members.push_back({"next", Derived("S"), std::nullopt});
                p.add("S", st);
            },
            "dataType[S] Type cycle [S -> S]"},
        {"duplicate",
            [](Project &p) {
                p.add("D", *Elem("INT"));
                p.add("D", *Elem("BOOL"));
            },
            "dataType[D] Duplicate data type name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Project p;
        c.build(p);
        try {
            p.generateAll();
            // Reached only if nothing was thrown. FAIL ends the whole test, so later rows do not
            // run.
            FAIL();
        } catch (const PLCGenException &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(DataTypeDecl, NamesBoundsAndValuesAreCheckedBeforeTheyAreWritten)
{
    struct Case
    {
        std::function<void(Project &)> build;
        const char *message;
    };
    auto subrange = [](const std::string &lo, const std::string &hi) {
        Content s;
        s.kind = "subrangeUnsigned";
        s.base = Elem("UINT");
        s.lower = lo;
        s.upper = hi;
        return s;
    };
    // Each bad text would change the meaning of the declaration if it were copied out. "9);x"
    // closes the range early and starts something new, and "a..b" brings a second range separator
    // into an array bound. The message quotes the offending part only, after the name of the type.
    const Case cases[] = {
        {[](Project &p) { p.add("T; END_TYPE", *Elem("INT")); }, "dataType[T; END_TYPE] Invalid name[T; END_TYPE]"},
        {[](Project &p) { p.add("T", *Derived("X Y")); }, "dataType[T] Invalid type name[X Y]"},
        {[&](Project &p) { p.add("T", subrange("0", "9);x")); }, "dataType[T] Invalid subrange bound[9);x]"},
        {[](Project &p) {
             p.add("T", *Array(Elem("INT"), {{"0", "a..b"}}));
         },
            "dataType[T] Invalid array bound[a..b]"},
        {[](Project &p) {
             Content e;
             e.kind = "enum";
             e.values = {"A", "B)"};
             p.add("T", e);
         },
            "dataType[T] Invalid enumerated value[B)]"},
        {[](Project &p) { p.add("T", *Elem("INT"), std::string("1; x := 2")); },
            "dataType[T] Invalid initial value[1; x := 2]"},
    };
    for (const auto &c : cases) {
        Project p;
        c.build(p);
        try {
            p.generateAll();
            // Unlike FAIL, this notes the failure and goes on with the next row.
            ADD_FAILURE() << c.message;
        } catch (const PLCGenException &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    Project ok;
    // A sign in front of a bound is allowed and kept as written, the plus too. The bounds are not
    // compared with the unsigned base type.
    ok.add("T", subrange("-5", "+5"));
    EXPECT_EQ(ok.generateAll(), "  T : UINT (-5..+5);\n");
}

TEST(DataTypeDecl, ComputeValueQuotesAndEscapesStrings)
{
    Project p;
    p.add("MYSTR", *Elem("string"));
    auto gen = p.generator();
    struct Case
    {
        const char *value, *type, *result;
    };
    // A matching outer pair of quotes is taken as delimiters, and what lies inside is escaped only
    // where needed: 'it's' and 'it$'s' give the same result. A lone opening quote is content and
    // gets escaped. A final $ is doubled, since it would otherwise escape the closing quote. Types
    // that do not resolve to a string leave the value alone.
    const Case cases[] = {
        {"hello", "STRING", "'hello'"},
        {"'hello'", "STRING", "'hello'"},
        {"hello", "MYSTR", "'hello'"},
        {"it's", "STRING", "'it$'s'"},
        {"'it's'", "STRING", "'it$'s'"},
        {"'it$'s'", "STRING", "'it$'s'"},
        {"'open", "STRING", "'$'open'"},
        {"end$", "STRING", "'end$$'"},
        {"a$Nb", "STRING", "'a$Nb'"},
        {"two\nlines", "STRING", "'two$Nlines'"},
        {"say \"hi\"", "WSTRING", "\"say $\"hi$\"\""},
        {"5", "INT", "5"},
        {"x", "NO_SUCH_TYPE", "x"},
        {"[1, 2]", "ARRAY [0..1] OF INT", "[1, 2]"},
        {"TOD#12:00:00", "TOD", "TOD#12:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gen.ComputeValue(c.value, c.type), c.result) << c.value << " " << c.type;
    // The written value must also count as a constant. The raw text with a line break would not,
    // but its form with $N does.
    for (const auto &c : cases)
        EXPECT_TRUE(IsConstantExpression(gen.ComputeValue(c.value, c.type))) << c.value;
}

TEST(ExpressionCheck, Identifiers)
{
    for (const char *ok : {"A", "_TMP_ADD5_OUT", "R_TRIG1", "x9"})
        EXPECT_TRUE(IsIdentifier(ok)) << ok;
    // Only one plain ASCII name passes: a dotted path is refused, and so is a letter with an
    // umlaut.
    for (const char *bad : {"", "9x", "a b", "a;", "a.b", "ä"})
        EXPECT_FALSE(IsIdentifier(bad)) << bad;
}

} // namespace

// Only constant expressions and initialisers pass into the program as initial values.
TEST(ExpressionCheck, InitialValuesAreConstantExpressions)
{
    // The structured forms depend on their place. A repetition such as 3(0) is valid inside an
    // array list but refused alone below, and a := 1 needs the parentheses of a structure
    // initialiser.
    for (const char *ok : {"5", "-5", "+1_000", "16#FF", "2#1010_1010", "8#17", "INT#-3", "INT#16#7F", "1.5",
             "1.0E-5", "3e2", "T#1s", "T#-1h2m3s4ms", "TIME#1.5s", "t#100ms", "D#2024-01-31",
             "DT#2024-01-31-12:30:00", "TOD#12:00:00.5", "TRUE", "false", "BOOL#1", "'it$'s'", "\"wide\"",
             "STRING#'abc'", "''", "cMax", "Color#Red", "cMax * 2 + (1 - 3) MOD 4", "NOT TRUE AND FALSE OR x XOR y",
             "a & b", "a = b", "a <> b", "a <= 3", "2 ** 3", "T#1s - T#500ms", "[1, 2, 3]", "[3(0), 2()]",
             "[(a := 1), (a := 2)]", "(a := 1, b := [1, 2], c := (x := 'q'))", "((1))"})
        EXPECT_TRUE(IsConstantExpression(ok)) << ok;
    for (const char *bad : {"", " ", "7 END_VAR X", "1; x := 2", "{attribute 'x'} 1", "1 (* c *)", "1 // c",
             "two\nlines", "f(1)", "VAR", "IF", "END_STRUCT", "1 +", "(1", "[1, 2", "[]", "'open", "'end$",
             "a b", "a := 1", "(a := 1", "(a := 1,)", "1.", "9#12", "16#", "T#", "x.y", "a[1]", "@", "$", "1 AND",
             "NOT", "MOD 2", "3(0)", "[3(0]", "1 2"})
        EXPECT_FALSE(IsConstantExpression(bad)) << bad;
    // Nesting far beyond what a person writes is refused, not a stack overflow.
    EXPECT_FALSE(IsConstantExpression(std::string(100000, '(') + "1" + std::string(100000, ')')));
    // Brackets are tried separately from parentheses, since each form can nest on its own.
    EXPECT_FALSE(IsConstantExpression(std::string(100000, '[') + "1" + std::string(100000, ']')));
    // Fifty levels still pass, so the limit must not be lowered to that depth.
    EXPECT_TRUE(IsConstantExpression(std::string(50, '(') + "1" + std::string(50, ')')));
}
