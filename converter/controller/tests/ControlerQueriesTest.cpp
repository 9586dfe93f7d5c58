/*
 * Asks a controller about data types and blocks and compares the answers with fixed expectations.
 * A real project, types.xml, is loaded through the model, and the standard library is built from
 * the shared data folder. The controller is made on the first call of Controler() and then shared
 * by the three cases, which see it through a const reference and so depend on no order among
 * themselves. The first case runs a table of type names through the type questions, the second
 * looks at the details read for single types, and the third at blocks.
 */
#include "PLCControler.h"
#include "PLCOpenModel.h"
#include "StdLibrary.h"

#include <gtest/gtest.h>
#include <memory>

using namespace plcconv;

namespace {

// Keeps the library and the controller alive together. The controller is given a pointer into the
// library, so the library is declared first: members are destroyed in reverse order, and the
// dictionary outlives its user.
struct Loaded
{
    std::unique_ptr<StdLibrary> library;
    std::unique_ptr<PLCControler> controler;
    Loaded()
    {
        const std::string data = std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen";
        // The model is set up before anything is read with it: both the block library and the
        // project below go through the model's readers.
        plcopen::SetUpModel(data);
        library = BuildStdLibrary(data, ReadModelBlockLibrary);
        // The second constructor argument, the generator, is null because the cases here query and
        // do not generate.
        controler = std::make_unique<PLCControler>(
            [](const std::string &path) {
                auto [project, error] = plcopen::LoadProject(path);
                LoadOutcome o;
                // Success is judged by the project element alone; the error half of the pair is
                // not handed on.
                o.loaded = !project.isNull();
                o.project = project;
                return o;
            },
            nullptr, &library->StdBlckDct);
        controler->OpenXMLFile(std::string(NOXA_TEST_DATA_DIR) + "/types.xml");
    }
};

const PLCControler &Controler()
{
    // A function-local static is built once, on the first call, so the costly load of library and
    // project is not repeated for each case.
    static Loaded loaded;
    return *loaded.controler;
}

} // namespace

TEST(ControlerQueries, TypeQuestionsTable)
{
    // One type name with the expected answer to each question. An empty base means that no base
    // type is found, which is a different thing from not being declared: Mode is declared and has
    // none.
    struct Row
    {
        const char *name;
        bool declared;
        std::optional<std::string> base;
        bool anyNum, num, end, locatable, enumerated, subrange, subrangeNotReal;
    };
    const std::nullopt_t none = std::nullopt;
    // Undeclared and Twice expect the same answers in every column, as do the declared Rec and
    // Ring1. BOOL shows that IsNumType takes in more than ANY_NUM, and WSTRING that a type can be
    // locatable without having a base type.
    const Row rows[] = {
        {"INT", false, "INT", true, true, true, true, false, false, false},
        {"BOOL", false, "BOOL", false, true, true, true, false, false, false},
        {"TIME", false, "TIME", false, false, true, false, false, false, false},
        {"WSTRING", false, none, false, false, true, true, false, false, false},
        {"ANY_NUM", false, "ANY_NUM", true, true, false, true, false, false, false},
        {"Speed", true, "INT", true, true, true, true, false, false, false},
        {"Alias", true, "INT", true, true, true, true, false, false, false},
        {"Level", true, "INT", true, true, true, true, false, false, true},
        {"Mode", true, none, false, false, true, false, true, false, false},
        {"ModeAlias", true, none, false, false, true, false, true, false, false},
        {"Buf", true, "INT", true, true, true, true, false, false, false},
        {"Rec", true, none, false, false, true, false, false, false, false},
        {"Motor", false, none, false, false, true, false, false, false, false},
        {"TON", false, none, false, false, true, false, false, false, false},
        {"Undeclared", false, none, false, false, true, true, false, false, false},
        {"Ring1", true, none, false, false, true, false, false, false, false},
        {"Twice", false, none, false, false, true, true, false, false, false},
    };
    const auto &c = Controler();
    for (const auto &r : rows) {
        // Puts the type name into the message of a failing check, which would otherwise show only
        // the values. The checks in the loop are EXPECTs, so one bad row does not hide the later
        // ones.
        SCOPED_TRACE(r.name);
        EXPECT_EQ(!c.GetDataType(r.name).isNull(), r.declared);
        EXPECT_EQ(c.GetBaseType(r.name), r.base);
        EXPECT_EQ(c.IsOfType(r.name, std::string("ANY_NUM")), r.anyNum);
        EXPECT_EQ(c.IsNumType(r.name), r.num);
        EXPECT_EQ(PLCControler::IsEndType(std::string(r.name)), r.end);
        EXPECT_EQ(c.IsLocatableType(r.name), r.locatable);
        // GetDataType gives a null element for an undeclared name, so the question by element is
        // put only for declared types; it has to agree with the question by name.
        if (r.declared) {
            EXPECT_EQ(c.IsLocatableDataType(c.GetDataType(r.name)), r.locatable);
        }
        EXPECT_EQ(c.IsEnumeratedType(r.name), r.enumerated);
        EXPECT_EQ(c.IsSubrangeType(r.name), r.subrange);
        // The second argument names a type to leave out. Level has the base INT, which is no
        // ANY_REAL, so it counts as a subrange here; leaving out INT, or Level itself, makes the
        // answer false further down.
        EXPECT_EQ(c.IsSubrangeType(r.name, std::string("ANY_REAL")), r.subrangeNotReal);
    }
    // Without a reference type the answer is true even for a name that nobody declares.
    EXPECT_TRUE(c.IsOfType("Undeclared", std::nullopt));
    // A name is of its own type although Mode has no base type to follow.
    EXPECT_TRUE(c.IsOfType("Mode", std::string("Mode")));
    EXPECT_FALSE(c.IsSubrangeType("Level", std::string("INT")));
    EXPECT_FALSE(c.IsSubrangeType("Level", std::string("Level")));
    // ANYTHING is refused just as ANY_NUM is, while Undeclared in the table passes.
    EXPECT_FALSE(PLCControler::IsEndType(std::string("ANYTHING")));
    EXPECT_TRUE(PLCControler::IsEndType(std::nullopt));
}

TEST(ControlerQueries, DataTypeInfos)
{
    const auto &c = Controler();
    auto speed = c.GetDataTypeInfos("D::Speed");
    // An assertion that ends the case, since the lines after it dereference the optional.
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->type, "Directly");
    EXPECT_EQ(speed->base_type, "INT");
    EXPECT_EQ(speed->initial, "");

    auto level = c.GetDataTypeInfos("D::Level");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->type, "Subrange");
    EXPECT_EQ(level->min, "0");
    EXPECT_EQ(level->max, "100");
    EXPECT_EQ(level->base_type, "INT");

    auto rec = c.GetDataTypeInfos("D::Rec");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->type, "Structure");
    ASSERT_EQ(rec->elements.size(), 3u);
    EXPECT_EQ(rec->elements[0].Name, "table");
    // An array element is reported twice: as a pair of item type and bounds, and as the text built
    // of the same parts, here INT with 0 and 3 as "ARRAY [0..3] OF INT".
    ASSERT_TRUE(rec->elements[0].Array);
    EXPECT_EQ(rec->elements[0].Array->first, "INT");
    EXPECT_EQ(rec->elements[0].Array->second, (std::vector<Bounds> {{"0", "3"}}));
    EXPECT_EQ(rec->elements[0].Type, "ARRAY [0..3] OF INT");
    // A structure nested in an element is given as the bare word STRUCT, without a name or an
    // initial value.
    EXPECT_EQ(rec->elements[1].Type, "STRUCT");
    EXPECT_EQ(rec->elements[1].InitialValue, "");
    EXPECT_EQ(rec->elements[2].Type, "Speed");
    EXPECT_EQ(rec->elements[2].InitialValue, "5");

    auto buf = c.GetDataTypeInfos("D::Buf");
    ASSERT_TRUE(buf);
    EXPECT_EQ(buf->type, "Array");
    EXPECT_EQ(buf->dimensions, (std::vector<Bounds> {{"1", "10"}}));

    auto mode = c.GetDataTypeInfos("D::Mode");
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->values, (std::vector<std::string> {"A", "B"}));
    EXPECT_TRUE(c.GetDataTypeInfos("D::Empty")->values.empty());
    EXPECT_EQ(c.GetDataTypeInfos("D::Text")->initial, "hi");

    // The lookup gives an empty result rather than failing for the tag of a program unit, for an
    // undeclared type and for Twice, which the table above also expects to be undeclared.
    EXPECT_FALSE(c.GetDataTypeInfos("P::Motor"));
    EXPECT_FALSE(c.GetDataTypeInfos("D::Undeclared"));
    EXPECT_FALSE(c.GetDataTypeInfos("D::Twice"));
}

TEST(ControlerQueries, ProjectBlocks)
{
    const auto &c = Controler();
    auto motor = c.GetBlockType("Motor");
    ASSERT_TRUE(motor);
    EXPECT_EQ(motor->type, "functionBlock");
    ASSERT_EQ(motor->inputs.size(), 1u);
    EXPECT_EQ(motor->inputs[0].name, "speed");
    EXPECT_EQ(motor->outputs[0].type, "BOOL");
    // With inputs given, the name alone is not enough: the same block is found for INT and not
    // found for ANY.
    EXPECT_TRUE(c.GetBlockType("Motor", BlockInputs::of({"INT"})));
    EXPECT_FALSE(c.GetBlockType("Motor", BlockInputs::of({"ANY"})));
    EXPECT_TRUE(c.GetBlockType("TON"));
    // Speed is a declared data type, but the block lookup does not answer for data types.
    EXPECT_FALSE(c.GetBlockType("Speed"));
    EXPECT_TRUE(c.GetConfigurationExtraVariables().empty());
}
