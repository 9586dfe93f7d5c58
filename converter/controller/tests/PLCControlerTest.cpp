/*
 * Drives the controller through opening a project and generating a program, with small functions
 * in place of the real loader and generator. Each loader returns a fixed outcome, and each
 * generator succeeds, reports errors or throws, so the cases can check what is returned and what
 * is left on disk. The rule behind most of them is that a failed run must not leave an earlier
 * program or its .lst table in place.
 */
#include "PLCControler.h"
#include "OutputFiles.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace plcconv;
namespace fs = std::filesystem;

namespace {

// Gives each case an empty folder named after the process id, so that test processes running at
// once do not meet. SetUp clears it first, in case an earlier run with the same id was cut short.
struct Fixture : ::testing::Test
{
    fs::path dir = fs::temp_directory_path() / ("pouconv_ctl" + std::to_string(::getpid()));
    std::string program = (dir / "plc.st").string();
    void SetUp() override
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

// A load without complaint: loaded, no error text, no validation pair and a null project, which is
// enough because the generators here do not look at it.
LoadOutcome Loaded(const std::string &) { return {true, {}, std::nullopt, {}}; }

} // namespace

TEST_F(Fixture, ErrorsLeaveNoProgramButTheTextIsReturned)
{
    // Both files exist before the run, so their absence afterwards proves that they were removed
    // and not merely never written.
    WriteFileReplacing(program, "old");
    WriteFileReplacing(program + ".lst", "{}");
    PLCControler c(Loaded, [](auto &, auto &errors, auto &) {
        errors.push_back("Only one configuration is supported!");
        GeneratedProgram p;
        p.text = "PROGRAM main\nEND_PROGRAM\n";
        p.actSeq["main"] = {3, 7, 5};
        return p;
    });
    // The empty alternative of the report means that there was neither a syntax error nor a
    // validation message.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(c.OpenXMLFile("/x/plc.xml")));
    EXPECT_EQ(c.GetFileName(), "plc");
    auto r = c.GenerateProgram(program);
    EXPECT_EQ(r.errors.size(), 1u);
    // Errors keep the text off the disk but not from the caller, who still gets it in full.
    EXPECT_EQ(r.program, "PROGRAM main\nEND_PROGRAM\n");
    EXPECT_FALSE(fs::exists(program));
    EXPECT_FALSE(fs::exists(program + ".lst"));
    EXPECT_FALSE(c.ProgramFilePath);
}

TEST_F(Fixture, FatalErrorRemovesTheEarlierProgram)
{
    WriteFileReplacing(program, "old");
    WriteFileReplacing(program + ".lst", "{}");
    PLCControler c(Loaded, [](auto &, auto &, auto &warnings) -> GeneratedProgram {
        // The warning is added before the throw and must still be in the result, while the
        // exception's message becomes the only error.
        warnings.push_back("w");
        throw FatalGenerationError("pou[main] Undefined pou type[class]");
    });
    c.OpenXMLFile("plc.xml");
    auto r = c.GenerateProgram(program);
    EXPECT_EQ(r.program, "");
    EXPECT_EQ(r.errors, (std::vector<std::string> {"pou[main] Undefined pou type[class]"}));
    EXPECT_EQ(r.warnings, (std::vector<std::string> {"w"}));
    EXPECT_FALSE(fs::exists(program));
    EXPECT_FALSE(fs::exists(program + ".lst"));
}

TEST_F(Fixture, UnexpectedFailurePassesAndRemovesTheEarlierProgram)
{
    WriteFileReplacing(program, "old");
    WriteFileReplacing(program + ".lst", "{}");
    PLCControler c(Loaded, [](auto &, auto &, auto &) -> GeneratedProgram { throw std::runtime_error("bad value"); });
    c.OpenXMLFile("plc.xml");
    // An exception of another type is not turned into an error entry; it reaches the caller, but
    // only after the old files are gone.
    EXPECT_THROW(c.GenerateProgram(program), std::runtime_error);
    EXPECT_FALSE(fs::exists(program));
    EXPECT_FALSE(fs::exists(program + ".lst"));
}

TEST_F(Fixture, BrokenProjectReportsSyntaxErrorAndNoProject)
{
    WriteFileReplacing(program, "old");
    // Shows that the generator is not even called when no project is open.
    bool generated = false;
    PLCControler c(
        [](const std::string &) {
            return LoadOutcome {false, "line 1: bad", std::nullopt, {}};
        },
        [&](auto &, auto &, auto &) {
            generated = true;
            return GeneratedProgram {};
        });
    auto report = c.OpenXMLFile("plc.xml");
    ASSERT_TRUE(std::holds_alternative<std::string>(report));
    EXPECT_EQ(std::get<std::string>(report), "Project file syntax error:\n\nline 1: bad");
    auto r = c.GenerateProgram(program);
    EXPECT_EQ(r.errors, (std::vector<std::string> {"No project opened"}));
    EXPECT_FALSE(generated);
    EXPECT_FALSE(fs::exists(program));
}

TEST_F(Fixture, ValidationPairAndNoOutputPath)
{
    PLCControler c(
        [](const std::string &) {
            // The project is loaded but fails validation. That is reported as a number and a
            // message, and generating still works afterwards.
            return LoadOutcome {true, {}, std::make_pair(4, std::string("bad")), {}};
        },
        [](auto &, auto &, auto &) {
            return GeneratedProgram {"text", {}};
        });
    auto report = c.OpenXMLFile("a/b.c.xml");
    ASSERT_TRUE((std::holds_alternative<std::pair<int, std::string>>(report)));
    // Only the last extension is cut off, so b.c.xml becomes b.c.
    EXPECT_EQ(c.GetFileName(), "b.c");
    // Without a path the text is only returned, and the folder stays empty.
    auto r = c.GenerateProgram();
    EXPECT_EQ(r.program, "text");
    EXPECT_TRUE(fs::is_empty(dir));
    c.SetFilePath("");
    EXPECT_EQ(c.GetFileName(), "Unnamed1");
}
