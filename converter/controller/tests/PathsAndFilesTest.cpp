/*
 * Checks the helpers around the converter's files: the text form of the .lst table, the folders
 * derived from the running executable, the replacing and removing of output files, and the
 * building of the standard library from a folder. Cases that write do so in a TempDir of their
 * own, so they share no files and can run in any order.
 */
#include "ActSeq.h"
#include "OutputFiles.h"
#include "Paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace plcconv;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that the bytes are compared as they were written. A file that cannot be
// opened gives an empty string, not a failure.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A new folder in the temporary folder, removed with everything in it when the
// case ends, also when it fails.
struct TempDir
{
    explicit TempDir(const char *name)
        : path(fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir()
    {
        // The overload with an error code reports trouble without throwing, which matters in a
        // destructor that may run while another exception is under way.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    const fs::path path;
};

} // namespace

TEST(ActSeqText, LstForm)
{
    ActSeq seq;
    EXPECT_EQ(seq.text(), "{}");
    // Naming a key is enough to create it; it is printed with an empty list.
    seq["fb1"];
    seq["main"] = {3, 7};
    seq["main"].push_back(5);
    EXPECT_EQ(seq.text(), "{'fb1': [], 'main': [3, 7, 5]}");
}

TEST(ActSeqText, NameQuoting)
{
    // Single quotes are the rule. A name with a single quote gets double ones, and if it holds
    // both kinds it goes back to single quotes with the inner single one escaped.
    EXPECT_EQ(QuotedName("it's"), "\"it's\"");
    EXPECT_EQ(QuotedName("a'\""), "'a\\'\"'");
    EXPECT_EQ(QuotedName("a\\b\tc\n"), "'a\\\\b\\tc\\n'");
    EXPECT_EQ(QuotedName(std::string("\x01", 1)), "'\\x01'");
    // A printable letter outside ASCII stays as its UTF-8 bytes, whereas the invisible U+200B in
    // the next line is written as an escape.
    EXPECT_EQ(QuotedName("\xc3\xa4"), "'\xc3\xa4'");
    EXPECT_EQ(QuotedName("\xe2\x80\x8b"), "'\\u200b'");
}

TEST(Paths, FoldersFromTheExecutable)
{
    std::string exeDir = AbsDir(fs::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(ProgramFolder(), exeDir);
    EXPECT_EQ(DataFolder(), (fs::path(exeDir) / "plcopen").string());
    EXPECT_EQ(AbsParentDir(ProgramAnchor("util"), 1), exeDir);
    // The count is of folders above the file's own: 0 gives that folder itself, and a count larger
    // than the depth stops at the root.
    EXPECT_EQ(AbsParentDir("/a/b/c", 0), AbsDir("/a/b/c"));
    EXPECT_EQ(AbsParentDir("/a", 5), "/");
    EXPECT_EQ(AbsNeighbourFile("/x/y/anchor", {"plcopen", "tc6_xml_v201.xsd"}), "/x/y/plcopen/tc6_xml_v201.xsd");
    // An absolute part replaces what was put together before it.
    EXPECT_EQ(AbsNeighbourFile("/x/y/anchor", {"/abs"}), "/abs");
    // The double slash and the ".." are resolved first, giving /x/z/f, and then the last part is
    // dropped.
    EXPECT_EQ(AbsDir("/x//y/../z/f"), "/x/z");
    EXPECT_EQ(NoTranslate(""), "");
}

TEST(Paths, LinksAreResolved)
{
    const TempDir scratch("pouconv_paths");
    const fs::path &dir = scratch.path;
    fs::create_directories(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "link");
    // The expected path is made canonical too, because the temporary folder may itself lie behind
    // a link.
    EXPECT_EQ(AbsDir((dir / "link" / "anchor").string()), fs::canonical(dir / "real").string());
}

TEST(OutputFiles, ReplaceAndRemove)
{
    const TempDir scratch("pouconv_out");
    const fs::path &dir = scratch.path;
    std::string program = (dir / "plc.st").string();
    WriteFileReplacing(program, "first\n");
    WriteFileReplacing(TablePath(program), "{}");
    WriteFileReplacing(program, "second\n");
    EXPECT_EQ(ReadAll(program), "second\n");
    EXPECT_EQ(ReadAll(program + ".lst"), "{}");
    // The folder is counted because a replacement left half done would show up as a third file.
    size_t files = 0;
    for (auto &e : fs::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 2u); // no temporary left behind
    RemoveProgramFiles(program);
    EXPECT_FALSE(fs::exists(program));
    EXPECT_FALSE(fs::exists(program + ".lst"));
    EXPECT_THROW(WriteFileReplacing((dir / "missing" / "plc.st").string(), "x"), std::system_error);
}

#include "StdLibrary.h"

TEST(StdLibrary, BuildsFromTheDataFolder)
{
    const TempDir scratch("pouconv_lib");
    const fs::path &dir = scratch.path;
    fs::copy_file(fs::path(NOXA_SOURCE_DIR) / "platform/data/xml2bin/pouconv/plcopen/iec_std.csv", dir / "iec_std.csv");
    // Zlib is written before Alib so that the expected order below can only come from sorting. The
    // .xsd file must not reach the reader.
    std::ofstream(dir / "Zlib.xml") << "<x/>";
    std::ofstream(dir / "Alib.xml") << "<x/>";
    std::ofstream(dir / "schema.xsd") << "<x/>";
    std::vector<std::string> read;
    auto lib = BuildStdLibrary(dir.string(), [&](const std::string &path) {
        read.push_back(fs::path(path).filename().string());
        BlockInfos ton;
        ton.name = "TON";
        ton.type = "functionBlock";
        ton.comment = "timer";
        return std::vector<BlockInfos> {ton};
    });
    EXPECT_EQ(read, (std::vector<std::string> {"Alib.xml", "Zlib.xml"}));
    // The categories of the two library files come first, in the order they were read, and the
    // table's own follow from index 2. TON was returned for both files, so its entry holds two
    // blocks.
    ASSERT_GE(lib->StdBlckLst.size(), 3u);
    EXPECT_EQ(lib->StdBlckLst[0].name, "Alib");
    EXPECT_EQ(lib->StdBlckLst[2].name, "Type conversion");
    EXPECT_EQ(lib->StdBlckDct.order.front(), "TON");
    EXPECT_EQ(lib->StdBlckDct.entries.at("TON").size(), 2u);
    fs::remove(dir / "iec_std.csv");
    // The reader is empty here, and calling an empty std::function throws std::bad_function_call.
    // The expected StdLibraryError therefore has to come from the lacking table.
    EXPECT_THROW(BuildStdLibrary(dir.string(), nullptr), StdLibraryError);
    EXPECT_THROW(BuildStdLibrary((dir / "missing").string(), nullptr), StdLibraryError);
}

TEST(StdLibrary, ProjectFileNames)
{
    EXPECT_EQ(ProjectFileName("/a/b/plc.xml"), "plc");
    // A backslash separates folders as a slash does, whatever the platform. Dots at the start of a
    // name do not begin an extension, as the next two lines show.
    EXPECT_EQ(ProjectFileName("C:\\p\\x.tar.gz"), "x.tar");
    EXPECT_EQ(ProjectFileName("/a/.hidden"), ".hidden");
    EXPECT_EQ(ProjectFileName("..x"), "..x");
    EXPECT_EQ(ProjectFileName("noext"), "noext");
}
