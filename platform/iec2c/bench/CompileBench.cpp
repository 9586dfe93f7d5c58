// Compile time of generated programs: iec2c over 6 250 to 50 000 lines (it
// should grow linearly), and gcc over the C that iec2c wrote for the same
// program, with the flags of the simulator build.
#include "Compiler.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// About 100 lines per function block; the program holds one instance of each.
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
    os << "PROGRAM main\n  VAR\n";
    for (int b = 0; b < blocks; ++b)
        os << "    b" << b << " : Block" << b << ";\n";
    os << "    total : DINT;\n  END_VAR\n";
    for (int b = 0; b < blocks; ++b)
        os << "  b" << b << "(run := TRUE, setpoint := " << b % 50 << ");\n  total := total + b" << b << ".value;\n";
    os << "END_PROGRAM\n\nCONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n"
          "    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n    PROGRAM instance0 WITH cyc : main;\n"
          "  END_RESOURCE\nEND_CONFIGURATION\n";
    return os.str();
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
    std::string src = generateProgram(int(state.range(0)));
    std::vector<std::pair<std::string, std::string>> libs = {{"standard_fbs.st", readLibrary()}};
    for (auto _ : state) {
        iec2c::TextOutput out;
        iec2c::CompileResult r = iec2c::compileText("plc.st", src, libs, out);
        if (!r.ok)
            state.SkipWithError("the generated program does not compile");
        benchmark::DoNotOptimize(out.source.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Iec2c)->RangeMultiplier(2)->Range(6250, 50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_GccOnTheOutput(benchmark::State &state)
{
    namespace fs = std::filesystem;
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

} // namespace

BENCHMARK_MAIN();
