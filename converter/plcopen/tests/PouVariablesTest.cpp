// Where a new variable goes, and which typed variables are renamed or removed.
#include "ModelTestSupport.h"

#include <string>
#include <vector>

using namespace plcopen;
using namespace plcopen::test;

namespace {

// A program with the given interface lists and an SFC body with step S1.
Element pouWith(const std::string &lists)
{
    // Setting up and loading anew for each call lets a case change its POU without touching the
    // next one.
    setUp();
    auto [pou, error] = LoadPou("<pou name=\"P\" pouType=\"program\"><interface>" + lists
        + "</interface><body><SFC><step localId=\"1\" name=\"S1\"><position x=\"0\" "
          "y=\"0\"/></step></SFC></body></pou>");
    // ASSERT_FALSE can't be used here because it returns without a value, which a function
    // returning an Element doesn't allow.
    EXPECT_FALSE(error) << (error ? error->message : "");
    return pou;
}

// "INT" becomes an elementary type element and any other name a derived reference, so even "TON"
// and "BOOL" are stored as derived names. Without an address the attribute is left out.
std::string var(const char *name, const char *type, const char *address = nullptr)
{
    std::string t = std::string(type) == "INT" ? "<INT/>" : std::string("<derived name=\"") + type + "\"/>";
    return std::string("<variable name=\"") + name + "\"" + (address ? std::string(" address=\"") + address + "\"" : "")
        + "><type>" + t + "</type></variable>";
}

// "kind=names" per list, lists joined by " ".
std::string layout(const Element &pou)
{
    std::string out;
    Value vars = pou.call("getvars");
    for (const Value &p : *vars.toList()) {
        // Names are joined without a separator, so two variables T1 read "T1T1". One without a
        // name shows as "?".
        std::string l = p.toList()->at(0).toText() + "=";
        for (const Element &v : p.toList()->at(1).toElement().xpath("*[local-name()='variable']"))
            l += v.attribute("name").value_or("?");
        out += (out.empty() ? "" : " ") + l;
    }
    return out;
}

// Builds a new type element on each call, so every added variable gets its own.
Value intType()
{
    Element type = PLCOpenParser().CreateElement("type", std::string("variable"));
    type.call("setcontent", {Value(PLCOpenParser().CreateElement("INT", std::string("dataType")))});
    return Value(type);
}

} // namespace

// A variable joins the last list if that has the wanted kind, carries no constant or retain mark,
// and doesn't begin with an addressed variable. Otherwise a new list is opened at the end.
TEST(PouVariables, NewVariablesGoIntoAPlainLastListOfTheirKind)
{
    // Just the first variable's address counts: a list starting with a at %MW0 is passed over,
    // while a followed by b at %MW0 still takes n. The new variable's own address plays no part,
    // and an empty list is filled.
    const struct
    {
        std::string lists;
        const char *kind, *location;
        const char *after;
    } cases[] = {
        {"", "localVars", "", "Local=n"},
        {"<localVars>" + var("a", "INT") + "</localVars>", "localVars", "", "Local=an"},
        {"<localVars>" + var("a", "INT") + "</localVars><inputVars>" + var("i", "INT") + "</inputVars>", "localVars",
            "", "Local=a Input=i Local=n"},
        {"<localVars constant=\"true\">" + var("a", "INT") + "</localVars>", "localVars", "", "Local=a Local=n"},
        {"<localVars retain=\"true\">" + var("a", "INT") + "</localVars>", "localVars", "", "Local=a Local=n"},
        {"<localVars>" + var("a", "INT", "%MW0") + "</localVars>", "localVars", "", "Local=a Local=n"},
        {"<localVars>" + var("a", "INT") + var("b", "INT", "%MW0") + "</localVars>", "localVars", "", "Local=abn"},
        {"<localVars>" + var("a", "INT") + "</localVars>", "localVars", "%MW2", "Local=an"},
        {"<localVars/>", "localVars", "", "Local=n"},
        {"<localVars>" + var("a", "INT") + "</localVars>", "externalVars", "", "Local=a External=n"},
    };
    for (const auto &c : cases) {
        Element pou = pouWith(c.lists);
        pou.call("addpouVar", {intType(), Value("n"), Value(c.kind), Value(c.location)});
        EXPECT_EQ(layout(pou), c.after) << c.lists << " " << c.kind;
    }
    Element pou = pouWith("");
    // The two shorthands fix the kind of list. As no description or initial value is given,
    // neither element may be created, not even an empty one.
    pou.call("addpouLocalVar", {intType(), Value("n")});
    pou.call("addpouExternalVar", {intType(), Value("x")});
    EXPECT_EQ(layout(pou), "Local=n External=x");
    EXPECT_TRUE(pou.xpath(".//*[local-name()='documentation' or local-name()='initialValue']").empty());
}

// Both operations match on type and name together, regardless of case, but they differ in reach: a
// rename stops at the first match, while a removal goes through all lists.
TEST(PouVariables, TypedRenameAndRemoval)
{
    // Unchanged, this reads "Input=T1T1 Local=t1T1 Output=T1Keep". The two T1 inputs differ in
    // type, so the results tell them apart.
    const std::string lists = "<inputVars>" + var("T1", "TON") + var("T1", "INT") + "</inputVars><localVars>"
        + var("t1", "ton") + var("T1", "TON") + "</localVars><outputVars>" + var("T1", "TOF") + var("Keep", "INT")
        + "</outputVars>";
    // Renaming TON t1 changes the first input alone, to Ci. Removing TON T1 takes one variable
    // from the inputs and one from the locals, where the second T1 stays. Asking for INT matches
    // nothing even though Keep is an INT, because elementary types aren't compared.
    const struct
    {
        const char *op, *type, *name;
        const char *after;
    } cases[] = {
        // The first match in document order only.
        {"changepouVar", "ton", "t1", "Input=CiT1 Local=t1T1 Output=T1Keep"},
        {"changepouVar", "INT", "T1", "Input=T1T1 Local=t1T1 Output=T1Keep"},
        {"changepouVar", "TOF", "Keep", "Input=T1T1 Local=t1T1 Output=T1Keep"},
        // One per list, every list; a list left empty goes.
        {"removepouVar", "TON", "T1", "Input=T1 Local=T1 Output=T1Keep"},
        {"removepouVar", "TOF", "t1", "Input=T1T1 Local=t1T1 Output=Keep"},
        {"removepouVar", "INT", "Keep", "Input=T1T1 Local=t1T1 Output=T1Keep"},
    };
    for (const auto &c : cases) {
        Element pou = pouWith(lists);
        // A rename needs two further arguments, the new type and then the new name.
        if (std::string(c.op) == "changepouVar")
            pou.call(c.op, {Value(c.type), Value(c.name), Value("CTU"), Value("Ci")});
        else
            pou.call(c.op, {Value(c.type), Value(c.name)});
        EXPECT_EQ(layout(pou), c.after) << c.op << " " << c.type << " " << c.name;
    }
    // Each list holds one matching variable, so both lists become empty and have to disappear
    // along with it.
    Element pou
        = pouWith("<localVars>" + var("T1", "TON") + "</localVars><inputVars>" + var("T1", "TON") + "</inputVars>");
    pou.call("removepouVar", {Value("TON"), Value("T1")});
    EXPECT_EQ(layout(pou), "");
    // The interface edits leave the SFC body alone. Step names match regardless of case, and a
    // call without a name finds no step.
    EXPECT_EQ(pou.call("hasstep", {Value("s1")}), Value(true));
    EXPECT_EQ(pou.call("hasstep"), Value(false));
    EXPECT_EQ(pou.call("hasstep", {Value("S2")}), Value(false));
}

// Pins keep document order across lists, so a second input list adds its pins after an in-out
// variable standing before it. In-out variables appear on both sides, locals on neither, and a
// return type becomes an output named OUT, for function blocks too.
TEST(PouInterface, BlockInfosOfEveryInterfaceShape)
{
    // With a, the in-out io, then b and c in a later input list, the left side reads a, io, b, c
    // and the right side io, o.
    const struct
    {
        const char *pouType;
        std::string iface;
        const char *usage;
    } cases[] = {
        {"function", "<interface><returnType><INT/></returnType></interface>", "\n () => (INT:OUT)"},
        {"function", "<interface><inputVars>" + var("a", "INT") + "</inputVars></interface>", "\n (INT:a) => ()"},
        {"functionBlock", "<interface><returnType><BOOL/></returnType></interface>", "\n () => (BOOL:OUT)"},
        {"functionBlock",
            "<interface><inOutVars>" + var("io", "Buf") + "</inOutVars><inputVars>" + var("i", "INT")
                + "</inputVars><outputVars>" + var("o", "INT") + "</outputVars></interface>",
            "\n (Buf:io, INT:i) => (Buf:io, INT:o)"},
        {"functionBlock",
            "<interface><inputVars>" + var("a", "INT") + "</inputVars><localVars>" + var("l", "INT")
                + "</localVars><inOutVars>" + var("io", "Buf") + "</inOutVars><outputVars>" + var("o", "INT")
                + "</outputVars><inputVars>" + var("b", "BOOL") + var("c", "INT") + "</inputVars></interface>",
            "\n (INT:a, Buf:io, BOOL:b, INT:c) => (Buf:io, INT:o)"},
        {"program", "", "\n () => ()"},
    };
    for (const auto &c : cases) {
        setUp();
        auto [pou, error] = LoadPou(std::string("<pou name=\"B\" pouType=\"") + c.pouType + "\">" + c.iface
            + "<body><ST><xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\"/></ST></body></pou>");
        // Without a loaded POU the checks below mean nothing, so the first case that fails to load
        // ends the test.
        ASSERT_FALSE(error) << error->message;
        auto infos = pou.call("getblockInfos").toRecord();
        EXPECT_EQ(text(infos->get("usage")), c.usage) << c.iface;
        EXPECT_EQ(text(infos->get("type")), c.pouType);
        EXPECT_EQ(infos->get("extensible"), Value(false));
        // The keys are compared as a sequence, which makes the order of the record's fields part
        // of the result.
        std::vector<std::string> keys;
        for (const auto &[key, value] : infos->fields())
            keys.push_back(key);
        EXPECT_EQ(
            keys, (std::vector<std::string> {"name", "type", "extensible", "inputs", "outputs", "comment", "usage"}));
    }
}
