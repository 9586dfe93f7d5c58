// Compile time of generated programs: the program iec2c, started as the build
// starts it (a process of its own, the library folder and an output folder),
// over 1 000 to 100 000 lines, and gcc over the C that iec2c wrote, with the
// flags of the simulator build. The compiler should grow linearly: the
// summary at the end gives the processor time per line at each size, without
// the fixed cost (its floor: the same compile of a program of no lines), and
// the largest ratio between two sizes (goal: at most 1.5). Each size runs in a
// fresh process, so a small program does not find the memory of the one
// before it ready. BM_GccOnShapes measures gcc's growth the same way.
#include "BenchFolder.h"
#include "childrun.h"
#include "Compiler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kIec2c = std::string(NOXA_DIST_DIR) + "/xml2bin/matiec/iec2c";
const std::string kLibrary = std::string(NOXA_DIST_DIR) + "/xml2bin/matiec/lib";

// A program instance holds this many blocks: far below the controller's memory.
constexpr int kBlocksPerProgram = 100;

// About 100 lines per function block; programs of 100 blocks hold one
// instance of each, every program runs in the one task.
std::string generateProgram(int lines)
{
    std::ostringstream os;
    int blocks = lines / 100;
    for (int b = 0; b < blocks; ++b) {
        os << "FUNCTION_BLOCK Block" << b << "\n  VAR_INPUT run : BOOL; setpoint : INT; END_VAR\n"
           << "  VAR_OUTPUT done : BOOL; value : DINT; END_VAR\n  VAR\n";
        for (int v = 0; v < 10; ++v)
            os << "    x" << v << " : INT := " << v << ";\n";
        os << "    acc : DINT;\n    t : TON;\n    e : R_TRIG;\n    r : REAL := 1.5;\n    s : STRING := 'abc';\n"
           << "    a : ARRAY[0..9] OF INT;\n  END_VAR\n";
        for (int k = 0; k < 12; ++k) {
            os << "  x" << k % 10 << " := x" << (k + 1) % 10 << " + setpoint * " << k + 1 << ";\n"
               << "  IF x" << k % 10 << " > " << 100 * k << " AND run THEN\n"
               << "    acc := acc + INT_TO_DINT(x" << (k + 3) % 10 << ");\n"
               << "    a[" << k % 10 << "] := LIMIT(0, x" << k % 10 << ", 1000);\n  ELSE\n"
               << "    r := r * 1.01 + INT_TO_REAL(a[" << (k + 1) % 10 << "]);\n  END_IF;\n";
        }
        os << "  t(IN := run, PT := T#100ms);\n  e(CLK := t.Q);\n  done := e.Q;\n  value := acc;\n"
           << "  s := CONCAT(LEFT(s, 2), 'x');\nEND_FUNCTION_BLOCK\n\n";
    }
    int programs = std::max(1, (blocks + kBlocksPerProgram - 1) / kBlocksPerProgram);
    for (int p = 0; p < programs; ++p) {
        int first = p * kBlocksPerProgram, last = std::min(blocks, first + kBlocksPerProgram);
        os << "PROGRAM main" << p << "\n  VAR\n";
        for (int b = first; b < last; ++b)
            os << "    b" << b << " : Block" << b << ";\n";
        os << "    total : DINT;\n  END_VAR\n";
        for (int b = first; b < last; ++b)
            os << "  b" << b << "(run := TRUE, setpoint := " << b % 50 << ");\n  total := total + b" << b
               << ".value;\n";
        os << "END_PROGRAM\n\n";
    }
    os << "CONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n";
    for (int p = 0; p < programs; ++p)
        os << "    PROGRAM instance" << p << " WITH cyc : main" << p << ";\n";
    os << "  END_RESOURCE\nEND_CONFIGURATION\n";
    return os.str();
}

int lineCount(const std::string &text) { return int(std::count(text.begin(), text.end(), '\n')); }

BenchFolder &TempFolder()
{
    static BenchFolder folder("iec2c_bench");
    return folder;
}

// median processor seconds of one compile and the program's lines, by the lines asked for
struct Size
{
    double cpuSeconds = 0;
    int lines = 0;
};
std::map<int, Size> &Sizes()
{
    static std::map<int, Size> sizes;
    return sizes;
}

std::string readLibrary()
{
    std::ifstream in(std::string(NOXA_SOURCE_DIR) + "/platform/runtime/iec/lib/standard_fbs.st");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void BM_Iec2c(benchmark::State &state)
{
    const int asked = int(state.range(0));
    const std::string src = generateProgram(asked);
    const fs::path dir = TempFolder().path() / ("p" + std::to_string(asked));
    fs::create_directories(dir);
    const fs::path file = dir / "plc.st";
    std::ofstream(file, std::ios::binary) << src;
    std::vector<double> cpu;
    for (auto _ : state) {
        const noxatest::ChildRun run = noxatest::runChild({kIec2c, "-I", kLibrary, "-T", dir.string(), file.string()});
        if (!run.ok) {
            state.SkipWithError("iec2c does not compile the generated program");
            return;
        }
        cpu.push_back(run.cpu);
    }
    std::sort(cpu.begin(), cpu.end());
    Size &size = Sizes()[asked];
    size.cpuSeconds = cpu[cpu.size() / 2];
    size.lines = asked ? lineCount(src) : 0;
    state.counters["lines"] = size.lines;
    state.counters["cpu_ms"] = 1e3 * size.cpuSeconds;
}
// 0: the configuration alone, the fixed cost of every compile; the small
// sizes run more often, their share beside the fixed cost being small
BENCHMARK(BM_Iec2c)->Arg(0)->Arg(1000)->Arg(6250)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iec2c)->Arg(25000)->Arg(50000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

// Cost per line without the fixed cost, and the spread between the sizes.
void printPerLine()
{
    auto &m = Sizes();
    if (!m.count(0) || m.size() < 3)
        return;
    const double fixed = m[0].cpuSeconds;
    double lo = 0, hi = 0;
    std::printf(
        "\niec2c processor time per line (the floor, a program of no lines, %.1f ms, subtracted):\n", fixed * 1e3);
    for (auto &[asked, size] : m) {
        if (!asked)
            continue;
        const double perLine = 1e6 * (size.cpuSeconds - fixed) / size.lines;
        lo = lo ? std::min(lo, perLine) : perLine;
        hi = std::max(hi, perLine);
        std::printf("  %7d lines: %8.1f ms, %6.2f us per line\n", size.lines, size.cpuSeconds * 1e3, perLine);
    }
    std::printf("largest / smallest cost per line: %.2fx (goal: at most 1.5x)\n", hi / lo);
}

void BM_GccOnTheOutput(benchmark::State &state)
{
    std::string src = generateProgram(int(state.range(0)));
    iec2c::TextOutput out;
    iec2c::compileText("plc.st", src, {{"standard_fbs.st", readLibrary()}}, out);
    fs::path dir = fs::temp_directory_path() / ("iec2c_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "Res0.c") << out.source;
    std::ofstream(dir / "POUS.h") << out.header;
    std::string cmd = "gcc -I" + std::string(NOXA_SOURCE_DIR) + "/platform/runtime/iec/lib/C -I" + dir.string()
        + " -fPIC -O2 -w -c -o " + (dir / "Res0.o").string() + " " + (dir / "Res0.c").string();
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("gcc failed");
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_GccOnTheOutput)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// gcc on the C of three shapes of program, with the flags of the simulator
// build and of the device build: one long body, one POU of many variables
// (each with an initial value and a statement), many POUs of some 80 lines.
// Its time should grow with the lines alone: the floor is gcc on the C of a
// program of no lines (the headers, the configuration), subtracted from each
// figure; the summary gives the cost per line at 1 000 and 10 000 lines and
// their ratio (goal: at most 1.5).
const char *const kShapeConfig = "CONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n"
                                 "    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n"
                                 "    PROGRAM instance0 WITH cyc : main;\n  END_RESOURCE\nEND_CONFIGURATION\n";
const char *const kShapes[] = {"long body", "many variables", "many POUs"};

std::string shapeProgram(int shape, int lines)
{
    std::ostringstream os;
    if (shape == 0) {
        os << "PROGRAM main\nVAR x0, x1, x2, x3, x4, x5, x6, x7, x8, x9 : INT; a : ARRAY[0..9] OF INT; END_VAR\n";
        for (int k = 0; k < lines; ++k) {
            const int x = k % 10, y = (k + 1) % 10, z = (k + 2) % 10;
            switch (k % 4) {
            case 0: os << "x" << x << " := x" << y << " + " << k % 50 << " * x" << z << ";\n"; break;
            case 1: os << "IF x" << x << " > " << k % 1000 << " THEN x" << x << " := 0; END_IF;\n"; break;
            case 2: os << "a[" << x << "] := LIMIT(0, x" << x << ", 1000);\n"; break;
            default: os << "x" << x << " := a[" << (k + 3) % 10 << "] - x" << (k + 5) % 10 << ";\n"; break;
            }
        }
        os << "END_PROGRAM\n";
    } else if (shape == 1) {
        const int n = std::max(1, lines / 2);
        os << "PROGRAM main\nVAR\n";
        for (int k = 0; k < n; ++k)
            os << "v" << k << " : INT := " << k % 100 << ";\n";
        os << "END_VAR\n";
        for (int k = 0; k < n; ++k)
            os << "v" << k << " := v" << (k + 1) % n << " + " << k % 7 << ";\n";
        os << "END_PROGRAM\n";
    } else {
        const int blocks = lines / 80;
        for (int b = 0; b < blocks; ++b) {
            os << "FUNCTION_BLOCK B" << b << "\nVAR_INPUT run : BOOL; sp : INT; END_VAR\nVAR_OUTPUT q : DINT; END_VAR\nVAR\n";
            for (int v = 0; v < 10; ++v)
                os << "x" << v << " : INT := " << v << ";\n";
            os << "acc : DINT; t : TON; END_VAR\n";
            for (int k = 0; k < 16; ++k)
                os << "x" << k % 10 << " := x" << (k + 1) % 10 << " + sp * " << k + 1 << ";\nIF x" << k % 10 << " > "
                   << 100 * k << " AND run THEN\n  acc := acc + INT_TO_DINT(x" << (k + 3) % 10 << ");\nEND_IF;\n";
            os << "t(IN := run, PT := T#100ms);\nq := acc;\nEND_FUNCTION_BLOCK\n";
        }
        os << "PROGRAM main\nVAR\n";
        for (int b = 0; b < blocks; ++b)
            os << "b" << b << " : B" << b << ";\n";
        os << "END_VAR\n";
        for (int b = 0; b < blocks; ++b)
            os << "b" << b << "(run := TRUE, sp := " << b % 50 << ");\n";
        os << "END_PROGRAM\n";
    }
    if (lines == 0)
        return std::string("PROGRAM main\nEND_PROGRAM\n") + kShapeConfig;
    return os.str() + kShapeConfig;
}

// gcc as the simulator build and the device build run it, on Res0.c alone
std::vector<std::string> gccCommand(bool device, const fs::path &dir)
{
    const std::string lib = std::string(NOXA_SOURCE_DIR) + "/platform/runtime/iec/lib/C";
    std::vector<std::string> cmd;
    if (device)
        cmd = {"/usr/bin/arm-none-eabi-gcc", "-std=gnu11", "-mcpu=cortex-m4", "-mthumb", "-mfpu=fpv4-sp-d16",
            "-mfloat-abi=hard", "-ffunction-sections", "-fdata-sections"};
    else
        cmd = {"/usr/bin/gcc", "-fPIC"};
    for (const std::string &a : {"-I" + lib, "-I" + dir.string(), std::string("-O2"), std::string("-w"),
             std::string("-pipe"), std::string("-c"), "-o" + (dir / "Res0.o").string(), (dir / "Res0.c").string()})
        cmd.push_back(a);
    return cmd;
}

struct ShapeFigure
{
    double cpuSeconds = 0;
    int lines = 0;
};
// by (device, shape), then by the lines asked for
std::map<std::pair<int, int>, std::map<int, ShapeFigure>> &ShapeFigures()
{
    static std::map<std::pair<int, int>, std::map<int, ShapeFigure>> figures;
    return figures;
}

void BM_GccOnShapes(benchmark::State &state)
{
    const bool device = state.range(0) != 0;
    const int shape = int(state.range(1)), asked = int(state.range(2));
    state.SetLabel(std::string(device ? "device" : "simulator") + ", " + kShapes[shape]);
    if (device && access("/usr/bin/arm-none-eabi-gcc", X_OK) != 0) {
        state.SkipWithError("no arm-none-eabi-gcc");
        return;
    }
    const std::string src = shapeProgram(shape, asked);
    iec2c::TextOutput out;
    if (!iec2c::compileText("plc.st", src, {{"standard_fbs.st", readLibrary()}}, out).ok) {
        state.SkipWithError("iec2c refuses the program");
        return;
    }
    const fs::path dir = TempFolder().path() / ("gcc" + std::to_string(shape) + "_" + std::to_string(asked));
    fs::create_directories(dir);
    std::ofstream(dir / "Res0.c") << out.source;
    std::ofstream(dir / "POUS.h") << out.header;
    std::vector<double> cpu;
    const fs::path log = dir / "gcc.log";
    for (auto _ : state) {
        fs::remove(log);
        const noxatest::ChildRun run = noxatest::runChild(gccCommand(device, dir), nullptr, log.string());
        if (!run.ok) {
            // How it failed, for a failure that a later run does not repeat.
            std::string first;
            std::getline(std::ifstream(log), first);
            const std::string how = run.status == -1 ? "not started"
                : WIFSIGNALED(run.status)            ? "killed by signal " + std::to_string(WTERMSIG(run.status))
                                                     : "exit status " + std::to_string(WEXITSTATUS(run.status));
            state.SkipWithError(("gcc fails on the generated C (" + how + "): " + first).c_str());
            return;
        }
        cpu.push_back(run.cpu);
    }
    std::sort(cpu.begin(), cpu.end());
    ShapeFigure &f = ShapeFigures()[{int(device), shape}][asked];
    f.cpuSeconds = cpu[cpu.size() / 2];
    f.lines = asked ? lineCount(src) - lineCount(kShapeConfig) : 0;
    state.counters["lines"] = f.lines;
    state.counters["cpu_ms"] = 1e3 * f.cpuSeconds;
}
BENCHMARK(BM_GccOnShapes)
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1000}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GccOnShapes)->ArgsProduct({{0, 1}, {0, 1, 2}, {10000}})->Iterations(3)->Unit(benchmark::kMillisecond);

void printShapes()
{
    if (ShapeFigures().empty())
        return;
    std::printf("\ngcc processor time per line of the program (the floor, gcc on a program of no lines, subtracted):\n");
    for (auto &entry : ShapeFigures()) {
        const auto &key = entry.first;
        auto &sizes = entry.second;
        if (!sizes.count(0) || !sizes.count(1000) || !sizes.count(10000))
            continue;
        const double fixed = sizes[0].cpuSeconds;
        auto perLine = [&](int asked) { return 1e6 * (sizes[asked].cpuSeconds - fixed) / sizes[asked].lines; };
        std::printf("  %-9s %-14s floor %6.1f ms, %5d lines %7.1f us/line, %5d lines %7.1f us/line: %.2fx "
                    "(goal: at most 1.5x)\n",
            key.first ? "device" : "simulator", kShapes[key.second], fixed * 1e3, sizes[1000].lines, perLine(1000),
            sizes[10000].lines, perLine(10000), perLine(10000) / perLine(1000));
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printPerLine();
    printShapes();
    return 0;
}
