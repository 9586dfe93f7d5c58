/*
 * Turns ST source into a native process and hands its printed values back to the tests. runProgram
 * compiles the source into a fresh scratch folder and generates a C host whose main binds and
 * initialises the program, steps a simulated clock through the cycles and prints the requested
 * expressions; gcc then builds both and the result is run. Each stage needs the files of the one
 * before, and a failed one ends the run early with the messages or build log gathered so far. The
 * scratch folders share one root per process, removed at exit.
 */
#include "ProgramRunner.h"

#include "Compiler.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

std::string libraryDir() { return std::string(NOXA_SOURCE_DIR) + "/platform/runtime/iec/lib"; }

namespace {
// The process id keeps test processes that run at the same time out of each other's folders.
fs::path scratchRoot() { return fs::temp_directory_path() / ("iec2c_test_" + std::to_string(getpid())); }

// the scratch folders of one test run go when it ends
struct ScratchCleaner
{
    ~ScratchCleaner()
    {
        // The overload with an error code reports failure without throwing; an exception leaving a
        // destructor would end the process.
        std::error_code ec;
        fs::remove_all(scratchRoot(), ec);
    }
} scratchCleaner;
} // namespace

std::string scratchDir(const std::string &name)
{
    fs::path p = scratchRoot() / name;
    // A name used before starts again with an empty folder.
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string joinedMessages(const RunResult &r)
{
    std::string m;
    for (auto &x : r.messages)
        m += x + "\n";
    return m;
}

testing::AssertionResult hasErrorAt(
    const std::vector<std::string> &messages, const std::string &file, int line, const std::string &text)
{
    const std::string want = file + ":" + std::to_string(line) + ": error: ";
    std::string all;
    for (const std::string &m : messages) {
        // the location is the message's first word
        const size_t at = m.find(want);
        if (at != std::string::npos && (at == 0 || m[at - 1] == '/') && m.find(' ') > at
            && m.find(text, at + want.size()) != std::string::npos)
            return testing::AssertionSuccess();
        all += m + "\n";
    }
    return testing::AssertionFailure() << "wanted " << want << "... " << text << "\ngot:\n" << all;
}

RunResult runProgram(const ProgramRun &run)
{
    static int counter = 0;
    RunResult r;
    std::string dir = scratchDir("run" + std::to_string(++counter));
    {
        std::ofstream(dir + "/plc.st") << run.st;
    }
    iec2c::CompileRequest req {libraryDir(), dir, dir + "/plc.st"};
    iec2c::CompileResult cr = iec2c::compile(req);
    // Copied before the check, so a failed compile still hands its messages to the caller.
    r.messages = cr.messages;
    if (!cr.ok)
        return r;
    r.compiled = true;
    r.variables = readFile(dir + "/VARIABLES.csv");
    std::ostringstream h;
    h << "#include \"iec_types.h\"\n#include \"iec_runtime.h\"\n#include \"POUS.h\"\n#include <stdio.h>\n"
         "#include <string.h>\n#include <stdint.h>\n";
    // globals and instances are declared from the variable list's program section
    std::istringstream vl(r.variables);
    std::string line;
    int section = 0;
    while (std::getline(vl, line)) {
        if (line.rfind("//", 0) == 0) {
            ++section;
            continue;
        }
        if (section == 1 && !line.empty()) {
            // 0;CONFIG0.RES0.INSTANCE0;MAIN;
            std::string path = line.substr(line.find(';') + 1);
            std::string type = path.substr(path.find(';') + 1);
            path = path.substr(0, path.find(';'));
            type = type.substr(0, type.find(';'));
            // CONFIG0.RES0.INSTANCE0 loses its first part, and the next dot becomes two
            // underscores: RES0__INSTANCE0, declared with the type MAIN.
            std::string c = path.substr(path.find('.') + 1);
            c.replace(c.find('.'), 1, "__");
            h << "extern " << type << " " << c << ";\n";
        }
    }
    h << run.decls << "\n";
    // resolve unpacks a reference from the low bits up: 3 bits area, 5 bits element size, 8 bits
    // block, then the index. %MW1.4 is area 2, size 2, block 1, index 4, hence byte 8 of
    // areas[2][1]. config_bind__ comes before config_init__, which reports in init_rc an address
    // that did not resolve.
    h << "static uint64_t now_ms;\nstatic uint64_t tick(void) { return now_ms; }\n"
         "static int div0_count;\nstatic int div0(void) { ++div0_count; return 0; }\n"
         "static int32_t rtc_now[7] = {0, 0, 12, 15, 6, 2026, 1};\n"
         "static int getrtc(int32_t r[7]) { memcpy(r, rtc_now, sizeof rtc_now); return 0; }\n"
         "static uint32_t rand_next;\nstatic uint32_t rnd(uint32_t n) { (void)n; return rand_next; }\n"
         "static void *lookup(const char *n) { if (!strcmp(n, \"GetTick\")) return (void *)tick;"
         " if (!strcmp(n, \"div0\")) return (void *)div0; if (!strcmp(n, \"GetRTC\")) return (void *)getrtc;"
         " if (!strcmp(n, \"rand\")) return (void *)rnd; return 0; }\n"
         "static uint8_t areas[3][16][512];\n"
         "static void *resolve(uint32_t r) { unsigned a = r & 7, s = (r >> 3) & 31, b = (r >> 8) & 0xff,"
         " i = r >> 16; if (a > 2 || b > 15 || (i + 1) * s > 512) return 0; return &areas[a][b][i * s]; }\n"
         "#define IX(b, i) areas[0][b][i]\n#define QX(b, i) areas[1][b][i]\n"
         "static void pr(const char *s) { printf(\"%s\\n\", s); }\n"
         "static void prs(IEC_STRING s) { printf(\"%.*s\\n\", s.len, s.body); }\n"
         "static void prr(double d) { printf(\"%.6g\\n\", d); }\n"
         "int main(void)\n{\n    config_bind__(lookup, resolve);\n    int init_rc = config_init__();\n"
         "    (void)init_rc;\n";
    h << run.setup << "\n";
    // Tasks run in table order at a fixed tick, which moves on after them. With 10 ms steps a 20
    // ms task is due in cycles 0, 2, 4 and so on; a task whose kind is not 0 asks its condition
    // instead.
    h << "    for (int cycle = 0; cycle < " << run.cycles << "; ++cycle) {\n"
      << run.perCycle << "\n"
      << "        for (unsigned t = 0; t < __iec_task_count; ++t) {\n"
         "            const IEC_TASK_DESC *d = &__iec_tasks[t];\n"
         "            if (d->kind ? d->condition() : (now_ms % d->interval_ms) == 0) d->body();\n"
         "        }\n        now_ms += "
      << run.stepMs << ";\n    }\n";
    // The s: form prints an IEC string by its length, r: prints six significant digits, and the
    // rest is cast to long long.
    for (auto &p : run.prints) {
        if (p.rfind("s:", 0) == 0)
            h << "    prs(" << p.substr(2) << ");\n";
        else if (p.rfind("r:", 0) == 0)
            h << "    prr((double)(" << p.substr(2) << "));\n";
        else
            h << "    printf(\"%lld\\n\", (long long)(" << p << "));\n";
    }
    h << "    return 0;\n}\n";
    {
        std::ofstream(dir + "/host.c") << h.str();
    }
    std::string inc = "-I" + libraryDir() + "/C -I" + dir;
    // the runtime header declares the C library functions itself: one it misses fails here
    std::string cmd = "cd '" + dir + "' && gcc " + inc + " " + run.cflags
        + " -fPIC -O2 -Werror=implicit-function-declaration -c -o Res0.o Res0.c > build.log 2>&1 && gcc " + inc + " "
        + run.cflags + " -O2 -w -o host host.c Res0.o -lm >> build.log 2>&1 && ./host > out.txt 2>> build.log";
    // The steps are joined with &&, so rc is not 0 if either build or the host fails. values then
    // stays empty while compiled stays true, so compiled alone does not show that the program ran.
    int rc = std::system(cmd.c_str());
    r.buildLog = readFile(dir + "/build.log");
    if (rc != 0) {
        r.buildLog += "\n(command failed)\n" + readFile(dir + "/Res0.c");
        return r;
    }
    std::istringstream out(readFile(dir + "/out.txt"));
    while (std::getline(out, line))
        r.values.push_back(line);
    return r;
}
