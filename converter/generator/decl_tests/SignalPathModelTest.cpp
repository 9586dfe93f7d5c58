/*
 * Runs the same walk on a ladder rung loaded from a project file, with ModelDiagram answering
 * instead of hand-made elements. The model is set up first, then the project is loaded and its POU
 * "main" supplies the body that the diagram reads. The test checks kinds and modifiers, then
 * builds the statement of coil 5 and its trigger declaration.
 */
#include "SignalPathModel.h"

#include <gtest/gtest.h>

using namespace generator;

namespace {

TEST(SignalPathModel, LadderRungOfTheLoadedProject)
{
    plcopen::SetUpModel(std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen");
    auto [project, error] = plcopen::LoadProject(std::string(NOXA_TEST_DATA_DIR) + "/ld.xml");
    ASSERT_FALSE(error) << error->message;
    ASSERT_TRUE(project);
    const xmlbinding::Element pou = project.call("getpou", {xmlbinding::Value("main")}).toElement();
    ASSERT_TRUE(pou);
    const xmlbinding::Element body = plcopen::elementsOf(pou.call("getbody")).front();
    ModelDiagram diagram(body, {});
    PouBodyState state;
    state.Name = "main";
    state.TagName = "P::main";
    ExpressionGenerator gen(state, diagram);

    EXPECT_EQ(diagram.KindOf(1), ElementKind::LeftPowerRail);
    EXPECT_EQ(diagram.KindOf(5), ElementKind::Coil);
    EXPECT_EQ(diagram.KindOf(9), ElementKind::None);
    EXPECT_EQ(diagram.ModifiersOf(5).storage, "set");
    EXPECT_EQ(diagram.ModifiersOf(4).edge, "rising");

    // The body pass's coil statement.
    const auto value = gen.ComputeExpression(diagram.InputConnections(5));
    ASSERT_TRUE(value);
    const ChunkList modified = gen.ExtractModifier(diagram.ModifiersOf(5), *value, {state.TagName, "coil", int64_t(5)});
    // Appended only after ExtractModifier, which for a set coil has already written the IF line
    // and the extra indentation that must precede the target.
    state.Program.push_back(Chunk(state.CurrentIndent + "X := "));
    state.Program.insert(state.Program.end(), modified.begin(), modified.end());
    state.Program.push_back(Chunk(";\n"));
    EXPECT_EQ(ChunkText(state.Program),
        "  R_TRIG1(CLK := C);\n"
        "  IF B AND (A OR R_TRIG1.Q) THEN\n"
        "    X := TRUE; (*set*)\n"
        "  END_IF;\n");
    ASSERT_EQ(state.Interface.size(), 1u);
    EXPECT_EQ(state.Interface[0].variables[0].name, "R_TRIG1");
}

} // namespace
