// The converter program as the build runs it: arguments, standard output,
// exit code and the two files it writes.
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The code is the program's own exit code from 0 to 255, or a value no program can return: -1000
// when no pipe could be made, -1 when the program did not exit normally, such as on a signal.
struct Result
{
    int code = 0;
    std::string out;
};

// Runs the program in a forked child with its standard output on a pipe, gathers that output to
// the end, then waits for the exit code. The program's name is put in front here, so args holds
// only what follows it.
Result RunPouconv(const std::vector<std::string> &args)
{
    const std::string program = std::string(NOXA_DIST_DIR) + "/xml2bin/pouconv/pouconv";
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {-1000, {}};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        // Standard error carries only the description of an unexpected failure.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            ::dup2(quiet, 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // The pointers refer to the strings of program and args themselves, which stay alive in
        // the child until execv replaces it. The casts are there because execv takes pointers to
        // non-const characters.
        std::vector<char *> argv {const_cast<char *>(program.c_str())};
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        // execv finds the end of the list by this null pointer. It returns only when the program
        // could not be started, and the child then leaves with 127, so that it never goes on to
        // run tests as a second copy.
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent's own write end has to be closed by now: while it is open, the read loop below
    // would never see the end of the output.
    Result r;
    char buffer[4096];
    ssize_t n;
    // The output is read to its end before waitpid. Waiting first could hang, since a program that
    // has filled the pipe stops until somebody reads. Both end of file (0) and an error (negative)
    // end the loop.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        r.out.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit code keeps only its low eight bits, so a program that ends with -1 is seen here as
    // 255.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Gives the bytes unchanged, with no line end conversion. A file that cannot be opened gives an
// empty string, so tests about a file being absent ask fs::exists instead.
std::string ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The unnamed stream is closed at the end of the statement, so the whole text is in the file
// before a program is started on it. Earlier content is replaced.
void WriteFile(const fs::path &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

// Gives each test an empty folder of its own for inputs and outputs and removes it afterwards. The
// fixtures in data are only read.
struct PouconvCommand : ::testing::Test
{
    // The process id keeps test processes that run side by side out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("pouconv_cmd" + std::to_string(::getpid()));
    // Built from dir, so it has to stay declared after it: members are initialised in the order of
    // declaration.
    std::string st = (dir / "plc.st").string();
    std::string data = NOXA_TEST_DATA_DIR;
    void SetUp() override
    {
        // A folder may be left from a run that died before TearDown and had the same process id.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

} // namespace

// Far down a large project, the validator's report and the converter's
// refusal both name the line the element stands on in the file.
TEST_F(PouconvCommand, RefusalFarDownNamesItsLine)
{
    const std::string text = ReadFile(data + "/walk.xml");
    // 6 is the length of "<pous>", so this is the offset just behind the tag, where the foreign
    // element becomes the first child.
    const size_t pous = text.find("<pous>") + 6;
    // One newline each, which is enough to push the line number past 65535, the largest that fits
    // in 16 bits.
    const size_t blank = 131072;
    const std::string line
        = std::to_string(1 + std::count(text.begin(), text.begin() + long(pous), '\n') + long(blank));
    const std::string project = (dir / "far.xml").string();
    WriteFile(project,
        text.substr(0, pous) + std::string(blank, '\n') + "<pou xmlns=\"urn:other\" name=\"o\" pouType=\"program\"/>"
            + text.substr(pous));
    const auto r = RunPouconv({project, st});
    EXPECT_EQ(r.code, 255) << r.out;
    EXPECT_NE(r.out.find(st + "\n(" + line + ", \"Element '{urn:other}pou'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("error: line " + line + ": The element '{urn:other}pou' among the pous"), std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(st));
}

TEST_F(PouconvCommand, TooFewArgumentsEndAtOnce)
{
    // With no argument or only one, the program stops before it even echoes what it was given, and
    // no file appears in the folder.
    for (const auto &args : {std::vector<std::string> {}, std::vector<std::string> {data + "/walk.xml"}}) {
        auto r = RunPouconv(args);
        EXPECT_EQ(r.code, 255);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PouconvCommand, ConvertsAProject)
{
    // The third argument is echoed like the others and otherwise changes nothing.
    auto r = RunPouconv({data + "/walk.xml", st, "extra"});
    EXPECT_EQ(r.code, 0);
    // The whole output is compared, so the order counts: the arguments, the collecting steps, data
    // types before POUs, then the table and the configuration.
    EXPECT_EQ(r.out,
        data + "/walk.xml\n" + st
            + "\nextra\n"
              "Collecting data types\nCollecting POUs\nCollecting global vars\n"
              "Generate Data Type Alias\nGenerate Data Type Speed\nGenerate Data Type Point\n"
              "Generate POU main\nGenerate POU Counter\n"
              "{'Counter': [], 'main': []}\n"
              "Generate Config(s)\n"
              "Program was successfully generated!\n");
    EXPECT_EQ(ReadFile(st), ReadFile(data + "/walk.st"));
    // The table file holds the same text as the printed line, but without a line end.
    EXPECT_EQ(ReadFile(st + ".lst"), "{'Counter': [], 'main': []}");
}

TEST_F(PouconvCommand, ConvertsDiagrams)
{
    // The body pass's own fixtures sit beside its tests.
    const std::string body = std::string(NOXA_SOURCE_DIR) + "/converter/generator/body_tests/data";
    // Each path has no extension, because ".xml" gives the input and ".st" the expected program.
    const std::pair<std::string, std::string> cases[] = {
        {data + "/fbd", "{'main': [5, 10, 7, 11]}"},
        {data + "/ld", "{'main': []}"},
        {body + "/fbd_calls", "{'main': [5, 6, 8, 13, 15, 16, 19, 20, 21, 22]}"},
        {body + "/ld_rungs", "{'main': []}"},
        {body + "/st_bodies", "{'twice': [], 'main': []}"},
    };
    for (const auto &[name, table] : cases) {
        auto r = RunPouconv({name + ".xml", st});
        EXPECT_EQ(r.code, 0) << r.out;
        // The line ends around the table make it match as a whole line, directly followed by the
        // last two messages.
        EXPECT_NE(
            r.out.find("\n" + table + "\nGenerate Config(s)\nProgram was successfully generated!\n"), std::string::npos)
            << r.out;
        // All cases write to the same st, so a match also shows that each run replaced the program
        // of the one before.
        EXPECT_EQ(ReadFile(st), ReadFile(name + ".st")) << name;
        EXPECT_EQ(ReadFile(st + ".lst"), table);
    }
}

TEST_F(PouconvCommand, LocatedDiagramErrorsLeaveNoProgram)
{
    const std::string body = std::string(NOXA_SOURCE_DIR) + "/converter/generator/body_tests/data";
    const std::pair<std::string, std::string> cases[] = {
        {"fbd_storage_pin", "pou[main] Id[2] block[TON1(TON)] IN[IN] Storage modifier is not allowed on a block pin"},
        {"fbd_unnamed_fb", "pou[main] Id[2] block[TON] Function block instance has no name"},
    };
    for (const auto &[name, error] : cases) {
        // An old program is planted so that its absence afterwards proves the run removed it, not
        // merely that none was written.
        WriteFile(st, "old");
        auto r = RunPouconv({body + "/" + name + ".xml", st});
        EXPECT_EQ(r.code, 255);
        const std::string tail = "error: " + error + "\nCan't generate program to file!\n";
        // Without this check a shorter output would make the unsigned subtraction below wrap, and
        // substr would throw instead of showing a failed comparison.
        ASSERT_GE(r.out.size(), tail.size());
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
        EXPECT_FALSE(fs::exists(st));
    }
}

TEST_F(PouconvCommand, WarningsComeBeforeTheVerdict)
{
    auto r = RunPouconv({data + "/warning.xml", st});
    EXPECT_EQ(r.code, 0);
    // Warnings are held back until the configuration is done, and they leave the exit code at 0
    // and the program in place.
    const std::string tail = "Generate Config(s)\nwarning: PROGRAM[main] No body defined\n"
                             "Program was successfully generated!\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_NE(ReadFile(st).find("PROGRAM main\n"), std::string::npos);
}

TEST_F(PouconvCommand, ProjectThatDoesNotValidateIsStillGenerated)
{
    auto r = RunPouconv({data + "/noheader.xml", st});
    // rfind with position 0 can match only at the start, so a result of 0 means that the output
    // begins with this text.
    EXPECT_EQ(r.code, 0) << r.out;
    // The validator's line and message, then the run as for a valid project.
    EXPECT_EQ(r.out.rfind(data + "/noheader.xml\n" + st + "\n(3, \"Element ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\")\nCollecting data types\n"), std::string::npos) << r.out;
    const std::string tail = "Generate Config(s)\nProgram was successfully generated!\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_EQ(ReadFile(st), ReadFile(data + "/walk.st"));
}

TEST_F(PouconvCommand, BrokenProjectReportsNoProject)
{
    WriteFile(st, "old");
    WriteFile(st + ".lst", "{}");
    auto r = RunPouconv({data + "/broken.xml", st});
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out.rfind(data + "/broken.xml\n" + st + "\nProject file syntax error:\n\n", 0), 0u) << r.out;
    const std::string tail = "error: No project opened\nCan't generate program to file!\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    // The run stops at the syntax error, before the first step of the walk is announced.
    EXPECT_EQ(r.out.find("Collecting"), std::string::npos);
    EXPECT_FALSE(fs::exists(st));
    EXPECT_FALSE(fs::exists(st + ".lst"));
}

TEST_F(PouconvCommand, ProjectWithoutConfigurationLeavesNoProgram)
{
    WriteFile(st, "old");
    auto r = RunPouconv({data + "/empty.xml", st});
    EXPECT_EQ(r.code, 255);
    // The error comes only at the configuration step, after the empty table has been printed, and
    // still neither of the two files stays behind.
    EXPECT_EQ(r.out,
        data + "/empty.xml\n" + st
            + "\nCollecting data types\nCollecting POUs\nCollecting global vars\n{}\nGenerate Config(s)\n"
              "error: The project has no configuration!\nCan't generate program to file!\n");
    EXPECT_FALSE(fs::exists(st));
    EXPECT_FALSE(fs::exists(st + ".lst"));
}

TEST_F(PouconvCommand, TextsInOtherToolsXhtmlMarkup)
{
    auto r = RunPouconv({data + "/xhtmlbody.xml", st});
    EXPECT_EQ(r.code, 0) << r.out;
    const std::string program = ReadFile(st);
    EXPECT_NE(program.find("  c1(inc := TRUE);\n"), std::string::npos) << program;
    EXPECT_NE(program.find("  IF inc THEN\n"), std::string::npos) << program;
    EXPECT_NE(program.find("value := value + 1;END_IF;"), std::string::npos) << program;
}

TEST_F(PouconvCommand, DocumentThatIsNoProjectSaysSo)
{
    WriteFile(st, "old");
    auto r = RunPouconv({data + "/notproject.xml", st});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("Project file syntax error:\n\nthe document is not a PLCopen project: its root element is "
                         "'{http://www.plcopen.org/xml/tc6_0201}projekt'"),
        std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("object has no attribute"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(st));
}

TEST_F(PouconvCommand, FatalErrorLeavesNoProgram)
{
    WriteFile(st, "old");
    WriteFile(st + ".lst", "{}");
    auto r = RunPouconv({data + "/badtype.xml", st});
    EXPECT_EQ(r.code, 255);
    // The document does not validate: the line and message come first.
    EXPECT_NE(r.out.find(st + "\n("), std::string::npos) << r.out;
    // The error follows main's line directly: Counter is refused before a "Generate POU" line of
    // its own is written.
    EXPECT_NE(r.out.find("Generate POU main\nerror: pou[Counter] Undefined pou type[class]\n"
                         "Can't generate program to file!\n"),
        std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(st));
    EXPECT_FALSE(fs::exists(st + ".lst"));
}

TEST_F(PouconvCommand, UnexpectedFailuresEndWithCodeOne)
{
    // These end with 1, where refused projects and too few arguments end with 255.
    const std::pair<std::string, std::string> cases[] = {
        {data + "/missing.xml", st}, // the project file cannot be read
        {data, st}, // a folder is no project file
        {data + "/latin1.xml", st}, // nor a file that is not UTF-8 text
        {data + "/walk.xml", (dir / "no" / "plc.st").string()}, // nor the program written
    };
    for (const auto &[project, output] : cases) {
        // The folder "no" of the last case does not exist, so no old program can be planted there.
        if (fs::exists(fs::path(output).parent_path()))
            WriteFile(output, "old");
        auto r = RunPouconv({project, output});
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_EQ(r.out.rfind(project + "\n" + output + "\n", 0), 0u) << r.out;
        EXPECT_EQ(r.out.find("Program was successfully generated!"), std::string::npos);
        EXPECT_FALSE(fs::exists(output));
    }
}

TEST_F(PouconvCommand, ProjectThroughAPipeConvertsAsFromItsFile)
{
    const std::string fifo = (dir / "project.xml").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = ReadFile(data + "/walk.xml");
    // Opening a pipe for writing waits until a reader opens it, so the writer has to be a process
    // of its own; in this one it would block before RunPouconv starts.
    pid_t writer = ::fork();
    if (writer == 0) {
        std::ofstream(fifo, std::ios::binary) << text;
        ::_exit(0);
    }
    auto r = RunPouconv({fifo, st});
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(ReadFile(st), ReadFile(data + "/walk.st"));
}

TEST_F(PouconvCommand, TextIsCheckedAcrossThePiecesItIsReadIn)
{
    const std::string text = ReadFile(data + "/walk.xml");
    // The filler goes behind the XML declaration, which must stay the first thing in the document.
    const size_t declaration = text.find("?>") + 2;
    const size_t piece = size_t(1) << 20;
    // A two-byte character whose first byte ends the first megabyte read.
    std::string padded = text.substr(0, declaration) + "<!--";
    // Fills up to 1048575 bytes, so 0xC3 becomes the last byte of the first 1048576 and 0xA9 the
    // first of the next piece. It all sits in an XML comment, so the program must equal that of
    // walk.xml.
    padded.append(piece - 1 - padded.size(), ' ');
    padded += "\xC3\xA9-->" + text.substr(declaration);
    const std::string project = (dir / "padded.xml").string();
    WriteFile(project, padded);
    auto r = RunPouconv({project, st});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(ReadFile(st), ReadFile(data + "/walk.st"));
    // A character cut off by the end of the file.
    WriteFile(project, text + "\xC3");
    // The first run left a program in st, which this failing run has to remove.
    r = RunPouconv({project, st});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_FALSE(fs::exists(st));
}

// An element of absurdly many attributes or an absurdly long name is refused
// as the project is read, from a file and through a pipe, before any parser
// compares the attributes with each other; an earlier program does not stay.
TEST_F(PouconvCommand, MarkupBeyondItsLimitsIsRefusedAtLoad)
{
    const std::string text = ReadFile(data + "/walk.xml");
    const size_t root = text.find("<project");
    std::string many;
    // The names a0 to a199999 are all different, so it is the number of attributes that is refused
    // and not a repeated name.
    for (int i = 0; i < 200000; ++i)
        many += " a" + std::to_string(i) + "=\"1\"";
    const struct
    {
        std::string project, message;
    } cases[] = {
        {text.substr(0, root + 8) + many + text.substr(root + 8), "the element 'project' has more than 1024 attributes"},
        {text.substr(0, root) + "<" + std::string(5000, 'x') + "/>\n" + text.substr(root),
            "an element has a name of more than 1024 characters"},
    };
    const std::string project = (dir / "project.xml").string();
    const std::string fifo = (dir / "fifo.xml").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto &c : cases) {
        WriteFile(project, c.project);
        for (const std::string &path : {project, fifo}) {
            SCOPED_TRACE(path + ": " + c.message);
            WriteFile(st, "old");
            pid_t writer = -1;
            // Only the pipe needs a writer. It may be ended by SIGPIPE when the program stops
            // reading early, which is why its exit status is not looked at.
            if (path == fifo) {
                writer = ::fork();
                if (writer == 0) {
                    std::ofstream(fifo, std::ios::binary) << c.project;
                    ::_exit(0);
                }
            }
            const auto r = RunPouconv({path, st});
            if (writer > 0)
                ::waitpid(writer, nullptr, 0);
            EXPECT_EQ(r.code, 255) << r.out;
            EXPECT_NE(r.out.find("Project file syntax error:\n\nline 2: " + c.message), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("Collecting"), std::string::npos);
            EXPECT_FALSE(fs::exists(st));
        }
    }
}
