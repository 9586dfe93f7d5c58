/*
 * Loads types.xml through the real project model and checks that ModelDataTypes feeds
 * DataTypeDeclGenerator with what it needs to write every declaration.
 */
#include "DataTypeDeclModel.h"

#include <gtest/gtest.h>

#include <map>

using namespace generator;

namespace {

TEST(DataTypeDeclModel, ProjectTypesGiveTheirDeclarations)
{
    plcopen::SetUpModel(std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen");
    auto [project, error] = plcopen::LoadProject(std::string(NOXA_TEST_DATA_DIR) + "/types.xml");
    ASSERT_FALSE(error) << error->message;
    ASSERT_TRUE(project);

    // Supplies base types by name. Title has to resolve to STRING, or its initial value would not
    // be known to need quotes.
    ModelDataTypes types(project, [](const std::string &name) -> std::optional<std::string> {
        if (name == "STRING" || name == "Title")
            return std::string("STRING");
        if (name == "INT")
            return name;
        return std::nullopt;
    });
    EXPECT_EQ(types.Names(), (std::vector<std::string> {"Grid", "Ring", "Level", "Pct", "Title"}));

    std::map<std::string, bool> flags;
    for (const auto &n : types.Names())
        flags[n] = false;
    ChunkList program;
    // The flags tell the generator what is still to be written and are set through the second
    // callback.
    DataTypeDeclGenerator gen(
        types, program, [&](const std::string &n) { return flags.count(n) && !flags[n]; },
        [&](const std::string &n) { flags[n] = true; });
    for (const auto &n : types.Names())
        gen.GenerateDataType(n);
    // Level precedes Grid, although Grid is asked for first, because Grid uses it as element type.
    EXPECT_EQ(ChunkText(program),
        "  Level : (Low, High);\n"
        "  Grid : ARRAY [0..9,1..3] OF Level;\n"
        "  Ring : STRUCT\n"
        "    Head : INT := 3;\n"
        "    Label : STRING := 'it$'s';\n"
        "  END_STRUCT;\n"
        "  Pct : INT (0..100);\n"
        "  Title : STRING := 'hello';\n");
}

} // namespace
