// Filling the template: descriptors, retain list, declarations, failures and
// the program entry with its files and streams.
#include "Tabwright.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>

using namespace tabwright;

namespace {

// The brackets make an empty fill visible as P[] and so on. The last line holds the percent rules:
// %% becomes one %, while a lone % and a placeholder that is never closed are copied as they
// stand.
const char *const SmallTemplate = "P[%(programs_declarations)s]\n"
                                  "E[%(extern_variables_declarations)s]\n"
                                  "V[%(variable_decl_array)s]\n"
                                  "R[%(retain_vardsc_index_array)s]\n"
                                  "100%% done, 5% stays, %(unclosed\n";

// What one in-process run left behind. The status starts at -1 so that an unset result matches
// neither 0 nor 1, and file stays empty when no table was written.
struct RunResult
{
    int status = -1;
    std::string out, err, file;
    bool fileWritten = false;
};

// Everything a test needs is copied into the result, because both scratch folders are local to
// this call.
RunResult run(const std::string &csv, const std::string &templ = SmallTemplate, bool writeCsv = true)
{
    twtest::ScratchDir build, dbg;
    if (writeCsv)
        twtest::writeFile(build.file("VARIABLES.csv"), csv);
    twtest::writeFile(dbg.file("plc_debug.c"), templ);
    std::ostringstream out, err;
    // This path ends in a slash, while other tests pass the folder without one, so both spellings
    // must work. The string needs a name of its own because argv keeps a pointer into it.
    const std::string dbgArg = dbg.path() + "/";
    const char *argv[] = {"Tabwright", build.path().c_str(), dbgArg.c_str()};
    RunResult r;
    r.status = runTabwright(3, argv, out, err);
    r.out = out.str();
    r.err = err.str();
    r.fileWritten = twtest::fileExists(build.file("plc_debugger.c"));
    if (r.fileWritten)
        r.file = twtest::readFile(build.file("plc_debugger.c"));
    return r;
}

// Builds the expected table text from plain \n literals. The input must hold no \r yet, or "\r\n"
// would turn into "\r\r\n".
std::string crlf(const std::string &lf)
{
    std::string s;
    for (char c : lf) {
        if (c == '\n')
            s += "\r\n";
        else
            s += c;
    }
    return s;
}

} // namespace

TEST(TabwrightWriter, FillsDescriptorsRetainsAndDeclarations)
{
    // The fifth column without a type suffix in the template shows up in the descriptors: VAR
    // gives INT_ENUM, IN and EXT give _P_ENUM, OUT and MEM give _O_ENUM. The FB and MYSTRUCT rows
    // get no descriptor. Paths directly under CONFIG0 become CONFIG0__G, while
    // CONFIG0.RES0.INSTANCE0.E becomes the member RES0__INSTANCE0.E, reached through the program's
    // own declaration and so without an extern line.
    const RunResult r = run("// Programs\n"
                            "0;CONFIG0.RES0.INSTANCE0;MAIN;\n"
                            "// Variables\n"
                            "0;VAR;CONFIG0.G;CONFIG0.G;INT;;0\n"
                            "1;IN;CONFIG0.GI;CONFIG0.GI;BOOL;;1\n"
                            "2;EXT;CONFIG0.RES0.INSTANCE0.E;CONFIG0.RES0.INSTANCE0.E;REAL;;0\n"
                            "3;OUT;CONFIG0.RES0.INSTANCE0.O;CONFIG0.RES0.INSTANCE0.O;STRING;;1\n"
                            "4;MEM;CONFIG0.RES0.INSTANCE0.M;CONFIG0.RES0.INSTANCE0.M;WORD;;0\n"
                            "5;FB;CONFIG0.TON1;CONFIG0.TON1;TON;;1\n"
                            "6;OUT;CONFIG0.TON1.Q;CONFIG0.TON1.Q;BOOL;;0\n"
                            "7;VAR;CONFIG0.RES0.INSTANCE0.T;CONFIG0.RES0.INSTANCE0.T;TIME;;1\n"
                            "8;VAR;CONFIG0.RES0.INSTANCE0.S;CONFIG0.RES0.INSTANCE0.S;MYSTRUCT;;1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The total is BOOL 1 + STRING 127 + TIME 4 = 132. Rows 5 and 8 also carry the retain flag,
    // but a TON and a MYSTRUCT add nothing.
    EXPECT_EQ(r.out, "retain_mem_size:132\nend ....\n");
    EXPECT_EQ(r.err, "");
    // Retain indices count positions in the V table, not the row numbers of the list. Row 5 has no
    // descriptor, so T from row 7 stands at position 6.
    EXPECT_EQ(r.file,
        crlf("P[extern MAIN RES0__INSTANCE0;]\n"
             "E[extern __IEC_INT_t CONFIG0__G;\n"
             "extern __IEC_BOOL_p CONFIG0__GI;\n"
             "extern       TON   CONFIG0__TON1;]\n"
             "V[{&(CONFIG0__G), INT_ENUM},\n"
             "{&(CONFIG0__GI), BOOL_P_ENUM},\n"
             "{&(RES0__INSTANCE0.E), REAL_P_ENUM},\n"
             "{&(RES0__INSTANCE0.O), STRING_O_ENUM},\n"
             "{&(RES0__INSTANCE0.M), WORD_O_ENUM},\n"
             "{&(CONFIG0__TON1.Q), BOOL_O_ENUM},\n"
             "{&(RES0__INSTANCE0.T), TIME_ENUM}]\n"
             "R[/* CONFIG0__GI */ 1,\n"
             "/* RES0__INSTANCE0.O */ 3,\n"
             "/* RES0__INSTANCE0.T */ 6]\n"
             "100% done, 5% stays, %(unclosed\n"));
}

TEST(TabwrightWriter, NoDebugVariablesLeavesTheTablesEmpty)
{
    // The block lies four names deep, inside an instance, so it needs no extern line. Its retain
    // flag adds nothing to the total either.
    const RunResult r = run("// Programs\n// Variables\n0;FB;A.B.I.F;A.B.I.F;TON;;1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "retain_mem_size:0\nend ....\n");
    EXPECT_EQ(r.file, crlf("P[]\nE[]\nV[]\nR[]\n100% done, 5% stays, %(unclosed\n"));
}

TEST(TabwrightWriter, RetainSizesAndIndicesPerType)
{
    struct Case
    {
        const char *type;
        int size;
    };
    const Case cases[]
        = {{"STRING", 127}, {"TIME", 4}, {"DATE", 4}, {"TOD", 4}, {"DT", 4}, {"BOOL", 1}, {"LREAL", 8}, {"INT", 2}};
    for (const Case &c : cases) {
        const std::string t = c.type;
        // The row numbered 9 is the third descriptor, so its index must be 2. The second row has
        // an empty retain field, which has to count as not retained; otherwise both the total and
        // the index list would grow.
        const RunResult r = run("// Programs\n// Variables\n"
                                "0;VAR;A.B.X;A.B.X;INT;;0\n"
                                "1;VAR;A.B.Y;A.B.Y;INT;;\n"
                                "9;VAR;A.B.Z;A.B.Z;"
                + t + ";;1\n",
            "%(retain_vardsc_index_array)s");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "retain_mem_size:" + std::to_string(c.size) + "\nend ....\n") << t;
        EXPECT_EQ(r.file, "/* B__Z */ 2") << t;
    }
}

TEST(TabwrightWriter, TemplateLineEndsBecomeCrLf)
{
    // The three kinds of line end, \r\n, \n and a lone \r, each become one \r\n. An existing pair
    // must not be doubled, and the last line gets no end it did not have.
    const RunResult r = run("// Programs\n// Variables\n", "a\r\nb\nc\rd");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.file, "a\r\nb\r\nc\r\nd");
}

TEST(TabwrightWriter, TopLevelArrayIsDeclaredOrSkippedButNeverStops)
{
    // The array itself gets the extern line but no descriptor. Its element gets the descriptor,
    // spelled with the fourth column, the C path: CONFIG0.RES0.ARR.value.table[0] becomes
    // RES0__ARR.value.table[0].
    const RunResult typed = run("// Programs\n// Variables\n"
                                "0;ARRAY;CONFIG0.RES0.ARR;CONFIG0.RES0.ARR;__ARRAY_OF_INT_4;;0\n"
                                "1;VAR;CONFIG0.RES0.ARR[0];CONFIG0.RES0.ARR.value.table[0];INT;;0\n",
        "%(extern_variables_declarations)s|%(variable_decl_array)s");
    ASSERT_EQ(typed.status, 0) << typed.err;
    EXPECT_EQ(typed.file, "extern       __ARRAY_OF_INT_4   RES0__ARR;|{&(RES0__ARR.value.table[0]), INT_ENUM}");

    // Two rows that give no usable C type: one ends before the type column, the other holds the
    // source spelling of the array. Both are passed over with status 0, leaving just the
    // template's dot.
    for (const char *line : {"0;ARRAY;CONFIG0.RES0.ARR;CONFIG0.RES0.ARR\n",
             "0;ARRAY;CONFIG0.RES0.ARR;CONFIG0.RES0.ARR;ARRAY[0..1] OF INT;;0\n"}) {
        const RunResult untyped
            = run(std::string("// Programs\n// Variables\n") + line, "%(extern_variables_declarations)s.");
        ASSERT_EQ(untyped.status, 0) << untyped.err;
        EXPECT_EQ(untyped.file, ".") << line;
    }
}

TEST(TabwrightWriter, FailuresWriteNothingAndRemoveTheEarlierTable)
{
    struct Case
    {
        const char *what;
        std::string csv;
        std::string templ;
        bool writeCsv;
        // Expected standard output, which tells how far the run came: empty when it failed before
        // the retain total was printed, the total line when it failed later. The closing "end
        // ...." never appears on failure.
        std::string out;
    };
    const std::string empty = "// Programs\n// Variables\n";
    // The kind XYZ fails at two stages: with type INT before the total is printed, with MYTYPE
    // after it.
    const Case cases[] = {
        {"no list", "", SmallTemplate, false, ""},
        {"list without sections", "nothing here\n", SmallTemplate, true, ""},
        {"debug variable of an unknown kind", empty + "0;XYZ;A.B.X;A.B.X;INT;;1\n", SmallTemplate, true, ""},
        {"template missing", empty, "", true, "retain_mem_size:0\n"},
        {"unknown placeholder", empty, "%(programs_declarations)s %(other)s", true, "retain_mem_size:0\n"},
        {"program without type", "// Programs\n0;A.B\n// Variables\n", SmallTemplate, true, "retain_mem_size:0\n"},
        {"instance without type", empty + "0;FB;A.F;A.F\n", SmallTemplate, true, "retain_mem_size:0\n"},
        {"global of an unknown kind", empty + "0;XYZ;A.X;A.X;MYTYPE\n", SmallTemplate, true, "retain_mem_size:0\n"},
        {"program path deeper than an instance", "// Programs\n0;a.b.c.d;T\n// Variables\n", SmallTemplate, true,
            "retain_mem_size:0\n"},
        {"program path without a resource", "// Programs\n0;A;T\n// Variables\n", SmallTemplate, true,
            "retain_mem_size:0\n"},
        {"global named void", empty + "0;VAR;void;void;INT;;0\n", SmallTemplate, true, ""},
    };
    for (const Case &c : cases) {
        twtest::ScratchDir build, dbg;
        if (c.writeCsv)
            twtest::writeFile(build.file("VARIABLES.csv"), c.csv);
        // An empty template text means that the template file is not created at all, which is the
        // "template missing" case.
        if (!c.templ.empty())
            twtest::writeFile(dbg.file("plc_debug.c"), c.templ);
        // Planted so that a failing run which merely skips writing is caught as well: the old
        // table must be removed.
        twtest::writeFile(build.file("plc_debugger.c"), "earlier build");
        std::ostringstream out, err;
        const char *argv[] = {"Tabwright", build.path().c_str(), dbg.path().c_str()};
        EXPECT_EQ(runTabwright(3, argv, out, err), 1) << c.what;
        EXPECT_EQ(out.str(), c.out) << c.what;
        EXPECT_FALSE(err.str().empty()) << c.what;
        // The earlier table is gone: the build cannot compile it as this run's.
        EXPECT_FALSE(twtest::fileExists(build.file("plc_debugger.c"))) << c.what;
        // Only the list may remain, or nothing when none was written, so a leftover temporary file
        // fails here too.
        EXPECT_EQ(twtest::listDir(build.path()).size(), c.writeCsv ? 1u : 0u) << c.what;
    }
}

TEST(TabwrightWriter, ProgramsWithoutACNameAreRefusedAtTheirLine)
{
    for (const char *program : {"0;a.b.c.d;T", "0;A;T"}) {
        const RunResult r = run(std::string("// Programs\n0;A.B;MAIN\n") + program + "\n// Variables\n");
        EXPECT_EQ(r.status, 1) << program;
        EXPECT_NE(r.err.find("line 3: "), std::string::npos) << program << ": " << r.err;
        EXPECT_FALSE(r.fileWritten) << program;
    }
}

// A global may not take a name the template declares.
TEST(TabwrightWriter, GlobalsNamedLikeTheTemplatesOwnAreRefused)
{
    // One name is declared in the template and the other occurs only inside a comment. Only the
    // declared one may block a global.
    const std::string templ = std::string("static int plc_var_store[1];\n/* ignored_word */\n") + SmallTemplate;
    for (const char *name : {"plc_var_store", "ignored_word"}) {
        const RunResult r = run(std::string("// Programs\n// Variables\n0;VAR;") + name + ";" + name + ";INT\n", templ);
        if (std::string(name) == "ignored_word") {
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("line 3: plc_var_store is a name"), std::string::npos) << r.err;
        EXPECT_FALSE(r.fileWritten);
    }
}

TEST(TabwrightEntry, TooFewArguments)
{
    std::ostringstream out, err;
    // The count includes the program name, so this call lacks the template folder.
    const char *argv[] = {"Tabwright", "/tmp"};
    EXPECT_EQ(runTabwright(2, argv, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(err.str().empty());
}

TEST(TabwrightEntry, UnwritableTableLeavesNoHalfWrittenFile)
{
    twtest::ScratchDir build, dbg;
    twtest::writeFile(build.file("VARIABLES.csv"), "// Programs\n// Variables\n0;VAR;A.B.X;A.B.X;INT;;0\n");
    twtest::writeFile(dbg.file("plc_debug.c"), "%(variable_decl_array)s");
    // A folder in the place of the file: the final replace fails.
    ASSERT_EQ(::mkdir(build.file("plc_debugger.c").c_str(), 0755), 0);
    std::ostringstream out, err;
    const char *argv[] = {"Tabwright", build.path().c_str(), dbg.path().c_str()};
    EXPECT_EQ(runTabwright(3, argv, out, err), 1);
    // The total is printed before the table is put in place and "end ...." only after, so a failed
    // replace leaves just the first line.
    EXPECT_EQ(out.str(), "retain_mem_size:0\n");
    EXPECT_NE(err.str().find("plc_debugger.c"), std::string::npos);
    EXPECT_EQ(twtest::listDir(build.path()).size(), 2u); // VARIABLES.csv and the folder, no leftovers

    // With no build folder there is no list to read, so the run must stop before the total. Only
    // status and out are filled in here.
    const RunResult missingFolder = [] {
        twtest::ScratchDir dbg2;
        twtest::writeFile(dbg2.file("plc_debug.c"), "x");
        std::ostringstream o, e;
        const char *args[] = {"Tabwright", "/nonexistent/build", dbg2.path().c_str()};
        RunResult r;
        r.status = runTabwright(3, args, o, e);
        r.out = o.str();
        return r;
    }();
    EXPECT_EQ(missingFolder.status, 1);
    EXPECT_EQ(missingFolder.out, "");
}

// Runs the built program as a separate process with the shipped template, where the other tests
// call the entry function with templates of their own.
TEST(TabwrightEntry, ProgramRunsFromTheProgramFolder)
{
    twtest::ScratchDir build;
    twtest::writeFile(build.file("VARIABLES.csv"), "// Programs\n// Variables\n0;VAR;A.B.X;A.B.X;INT;;1\n");
    const std::string tool = std::string(NOXA_DIST_DIR) + "/xml2bin/pouconv/Tabwright";
    const twtest::StepResult ok
        = twtest::runStep(tool, {build.path(), std::string(NOXA_DIST_DIR) + "/xml2bin/pouconv/dbg/"});
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_EQ(ok.output, "retain_mem_size:2\nend ....\n");
    EXPECT_TRUE(twtest::fileExists(build.file("plc_debugger.c")));

    twtest::ScratchDir empty;
    const twtest::StepResult bad
        = twtest::runStep(tool, {empty.path(), std::string(NOXA_DIST_DIR) + "/xml2bin/pouconv/dbg/"});
    EXPECT_EQ(bad.exitCode, 1);
    // rfind with start 0 can match only at the very beginning, so this checks that the output
    // opens with the message.
    EXPECT_EQ(bad.output.rfind("Cannot open/parse VARIABLES.csv!", 0), 0u) << bad.output;
    EXPECT_EQ(twtest::listDir(empty.path()).size(), 0u);
}

// Stricter than the filling code, which lets a lone percent through: in the shipped template a
// percent must be doubled or open a placeholder.
TEST(TabwrightTemplate, ShippedTemplateHasTheFourPlaceholdersAndDoubledPercents)
{
    const std::string templ = twtest::readFile(std::string(NOXA_DIST_DIR) + "/xml2bin/pouconv/dbg/plc_debug.c");
    ASSERT_FALSE(templ.empty());
    std::vector<std::string> names;
    for (size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] != '%')
            continue;
        ASSERT_LT(i + 1, templ.size());
        if (templ[i + 1] == '%') {
            // Steps over the second percent of the pair, which would otherwise be taken as the
            // start of a new placeholder.
            ++i;
            continue;
        }
        ASSERT_EQ(templ[i + 1], '(') << "lone percent at " << i;
        const size_t close = templ.find(")s", i);
        ASSERT_NE(close, std::string::npos);
        // For "%(ab)s" at i = 0, close is 4, so two characters are taken from position 2: "ab".
        names.push_back(templ.substr(i + 2, close - i - 2));
        // Lands on the final s; the loop's own increment then moves past it.
        i = close + 1;
    }
    // Sorting makes the order in the template irrelevant, while a missing, extra or repeated
    // placeholder still fails the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
        (std::vector<std::string> {"extern_variables_declarations", "programs_declarations",
            "retain_vardsc_index_array", "variable_decl_array"}));
}
