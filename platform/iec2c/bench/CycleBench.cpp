// The code iec2c writes against hand-written C of the same logic, per PLC
// cycle, on programs typical of PLC work: integer and REAL arithmetic,
// array loops, 50 TON, CTU and R_TRIG instances, string handling, an
// insertion sort in WHILE and REPEAT loops with computed indexes (its inner
// loop once with both tests in its condition, once leaving by EXIT), a CRC-16
// over an ARRAY OF BYTE with SHL and XOR in a WHILE left by EXIT. Each
// program and its C twin (the floor) are built by gcc with the same flags,
// each in two translation units (the program, the loop that runs it), run for
// the same number of cycles against the same simulated tick, and must print
// the same results. Counters: "ns_per_cycle" of the generated code,
// "floor_ns_per_cycle" of the hand C, "x_floor" their ratio (goal: at most
// 1.2), medians of the rounds; "best_batch_x_floor" the ratio of their
// fastest batches of 200 cycles over all rounds.
#include "BenchFolder.h"
#include "Compiler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Used twice: iec2c::compile gets this folder as its library, and gcc finds the runtime's headers
// in its subfolder C.
const std::string kLibrary = std::string(NOXA_DIST_DIR) + "/xml2bin/matiec/lib";
// One string for every compile step of both programs, so a changed flag reaches the generated code
// and the hand C alike and their ratio stays a fair one. The two link steps do not use it.
const std::string kFlags = "-O2 -fPIC -w";

// Appended to the ST text of each case, so that text must define a program called main. The names
// used here come back in the C: Res0 in the file Res0.c, Res0 and instance0 together in
// RES0__INSTANCE0, which the glue and the print statements read. A rename has to be made in all
// these places. There is one task, hence index 0 in the glue's task table.
const char *const kConfig = "CONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n"
                            "    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n"
                            "    PROGRAM instance0 WITH cyc : main;\n  END_RESOURCE\nEND_CONFIGURATION\n";

// One row of the benchmark: the same logic in ST and in C, and how to print the state of the ST
// side. The two sides must print the same values in the same format, because their output is
// compared as text.
struct Case
{
    // Also the name of the case's subfolder, so two cases with one name would build over each
    // other. It ends up in shell commands between single quotes and must hold none itself.
    const char *name;
    // Keep this a multiple of 200, the batch size of the timing loop: 50000 cycles make 250 full
    // batches. With a remainder, the short last batch would count as the fastest one and make the
    // time per cycle too small.
    long cycles;
    std::string st; // the program "main"
    std::string hand; // C: bench_init, bench_cycle, bench_print, with `now_ms` the tick
    std::string prints; // C statements of bench_print over RES0__INSTANCE0
};

// The insertion sort around its inner loop, in ST and in C, and what both print.
const std::string kSortHead
    = "PROGRAM main\nVAR a : ARRAY[0..63] OF UDINT; i, j : INT; key : UDINT; seed : UDINT := 12345; s : UDINT; END_VAR\n"
      "i := 0;\nWHILE i < 64 DO\n  seed := seed * 1103515245 + 12345;\n  a[i] := seed / 65536;\n  i := i + 1;\n"
      "END_WHILE;\n"
      "i := 1;\nREPEAT\n  key := a[i];\n  j := i - 1;\n";
// Closes the REPEAT that the head opened; the case's inner loop goes between the two. That loop
// must leave j one below the free slot. With 5, 8 sorted and key 6 at i = 2, the 8 moves to a[2],
// j stops at 0 and the key lands in a[1]. A key smaller than all before it leaves j at -1 and
// lands in a[0].
const std::string kSortTail = "  a[j + 1] := key;\n  i := i + 1;\nUNTIL i >= 64\nEND_REPEAT;\n"
                              "s := s + a[0] + a[31] + a[63];\nEND_PROGRAM\n";
// The seed is not reset between cycles, so each cycle sorts new numbers, and both sides get the
// same ones as long as seed and constants agree. The product wraps at 32 bits and the division
// keeps the upper 16: the first seed becomes 3554416254, which puts 54236 into a[0] before the
// sort. The text stops inside the outer loop, with key and j set for the inner loop.
const std::string kSortHeadC
    = "static uint32_t a[64], seed = 12345, s;\n"
      "void bench_init(void) { }\n"
      "void bench_cycle(void)\n{\n"
      "    for (int i = 0; i < 64; ++i) {\n        seed = seed * 1103515245u + 12345u;\n        a[i] = seed / 65536;\n"
      "    }\n"
      "    for (int i = 1; i < 64; ++i) {\n        uint32_t key = a[i];\n        int j = i - 1;\n";
// The sum s carries over from cycle to cycle and wraps as an unsigned 32-bit value, so a wrong
// smallest, middle or largest element in an earlier cycle still shows in the final output. Order
// and format of the three numbers must match kSortPrints.
const std::string kSortTailC
    = "        a[j + 1] = key;\n    }\n"
      "    s += a[0] + a[31] + a[63];\n}\n"
      "void bench_print(void) { printf(\"%lu %lu %lu\\n\", (unsigned long)s, (unsigned long)a[0], (unsigned long)a[63]); }\n";
// Reads the generated program's variables: names in upper case, the plain value in .value, array
// elements in .value.table. The table indexes equal the ST indexes here because the array starts
// at 0.
const std::string kSortPrints
    = "printf(\"%lu %lu %lu\\n\", (unsigned long)RES0__INSTANCE0.S.value, (unsigned long)RES0__INSTANCE0.A.value.table[0], "
      "(unsigned long)RES0__INSTANCE0.A.value.table[63]);";

// A row's position is its benchmark argument, and a new row is registered by itself through
// std::size. The twins keep their variables static, so gcc may drop work whose result is neither
// printed nor used by a later cycle; print something that depends on all of it. REAL values are
// printed with %.9g, enough digits to tell any two floats apart. In the timers case a 50 ms timer
// starts at tick 0, fires in cycle 5, is reset in 6 and restarts in 7, so each counter gets one
// edge every 7 cycles.
const Case kCases[] = {
    {"arithmetic", 200000,
        "PROGRAM main\nVAR i : DINT; acc : DINT; k : DINT; x : REAL := 1.0; y : REAL; END_VAR\n"
        "FOR i := 1 TO 200 DO\n"
        "  acc := acc + i * 3 - k;\n"
        "  k := k + 1;\n"
        "  IF k > 100 THEN k := 0; END_IF;\n"
        "  x := x * 0.999 + 0.25;\n"
        "  y := y + x * 0.5 - DINT_TO_REAL(k);\n"
        "END_FOR;\n"
        "IF acc > 1000000 THEN acc := acc - 1000000; END_IF;\nEND_PROGRAM\n",
        "static int32_t acc, k;\nstatic float x = 1.0f, y;\n"
        "void bench_init(void) { }\n"
        "void bench_cycle(void)\n{\n"
        "    for (int32_t i = 1; i <= 200; ++i) {\n"
        "        acc = acc + i * 3 - k;\n"
        "        if (++k > 100) k = 0;\n"
        "        x = x * 0.999f + 0.25f;\n"
        "        y = y + x * 0.5f - (float)k;\n"
        "    }\n"
        "    if (acc > 1000000) acc -= 1000000;\n}\n"
        "void bench_print(void) { printf(\"%ld %ld %.9g %.9g\\n\", (long)acc, (long)k, x, y); }\n",
        "printf(\"%ld %ld %.9g %.9g\\n\", (long)RES0__INSTANCE0.ACC.value, (long)RES0__INSTANCE0.K.value, "
        "RES0__INSTANCE0.X.value, RES0__INSTANCE0.Y.value);"},
    {"arrays", 200000,
        "PROGRAM main\nVAR a : ARRAY[0..99] OF DINT; b : ARRAY[0..99] OF DINT; i : INT; s : DINT; END_VAR\n"
        "FOR i := 0 TO 99 DO\n  b[i] := b[i] + INT_TO_DINT(i);\n  IF b[i] > 100000 THEN b[i] := 0; END_IF;\nEND_FOR;\n"
        "FOR i := 0 TO 98 DO\n  a[i] := a[i + 1] + b[i];\n  IF a[i] > 1000000 THEN a[i] := a[i] - 1000000; END_IF;\n"
        "END_FOR;\n"
        "a[99] := s;\ns := 0;\nFOR i := 0 TO 99 DO s := s + a[i]; END_FOR;\n"
        "IF s > 1000000 THEN s := s - 1000000; END_IF;\nEND_PROGRAM\n",
        "static int32_t a[100], b[100], s;\n"
        "void bench_init(void) { }\n"
        "void bench_cycle(void)\n{\n"
        "    for (int i = 0; i <= 99; ++i) {\n        b[i] += i;\n        if (b[i] > 100000) b[i] = 0;\n    }\n"
        "    for (int i = 0; i <= 98; ++i) {\n        a[i] = a[i + 1] + b[i];\n"
        "        if (a[i] > 1000000) a[i] -= 1000000;\n    }\n"
        "    a[99] = s;\n    s = 0;\n    for (int i = 0; i <= 99; ++i) s += a[i];\n"
        "    if (s > 1000000) s -= 1000000;\n}\n"
        "void bench_print(void) { printf(\"%ld %ld %ld\\n\", (long)s, (long)a[0], (long)b[99]); }\n",
        "printf(\"%ld %ld %ld\\n\", (long)RES0__INSTANCE0.S.value, (long)RES0__INSTANCE0.A.value.table[0], "
        "(long)RES0__INSTANCE0.B.value.table[99]);"},
    {"timers", 100000,
        "PROGRAM main\nVAR t : ARRAY[0..49] OF TON; c : ARRAY[0..49] OF CTU; r : ARRAY[0..49] OF R_TRIG;\n"
        "  i : INT; q : DINT; END_VAR\n"
        "FOR i := 0 TO 49 DO\n"
        "  t[i](IN := NOT t[i].Q, PT := T#50ms);\n"
        "  r[i](CLK := t[i].Q);\n"
        "  c[i](CU := r[i].Q, R := c[i].CV >= 100, PV := 10);\n"
        "  IF c[i].Q THEN q := q + 1; END_IF;\n"
        "END_FOR;\nEND_PROGRAM\n",
        "extern uint64_t now_ms;\n"
        "typedef struct { int in, q, running; int32_t pt, et, start; } ton_t;\n"
        "typedef struct { int clk, q, m; } rtrig_t;\n"
        "typedef struct { int q; int16_t cv, pv; rtrig_t cu_t; } ctu_t;\n"
        "static ton_t t[50];\nstatic rtrig_t r[50];\nstatic ctu_t c[50];\nstatic int32_t q;\n"
        "static int32_t tick(void) { return (int32_t)(uint32_t)now_ms; }\n"
        "static void ton(ton_t *f, int in, int32_t pt)\n{\n"
        "    f->in = in;\n    f->pt = pt;\n"
        "    if (!in) {\n        f->q = 0;\n        f->et = 0;\n        f->running = 0;\n        return;\n    }\n"
        "    if (!f->running) {\n        f->running = 1;\n        f->start = tick();\n    }\n"
        "    if (!f->q) {\n        f->et = (int32_t)((uint32_t)tick() - (uint32_t)f->start);\n"
        "        if (f->et >= f->pt) {\n            f->et = f->pt;\n            f->q = 1;\n        }\n    }\n}\n"
        "static void rtrig(rtrig_t *f, int clk)\n{\n    f->clk = clk;\n    f->q = clk && !f->m;\n    f->m = clk;\n}\n"
        "static void ctu(ctu_t *f, int cu, int reset, int16_t pv)\n{\n"
        "    f->pv = pv;\n    rtrig(&f->cu_t, cu);\n"
        "    if (reset)\n        f->cv = 0;\n    else if (f->cu_t.q && f->cv < 32767)\n        ++f->cv;\n"
        "    f->q = f->cv >= f->pv;\n}\n"
        "void bench_init(void) { }\n"
        "void bench_cycle(void)\n{\n"
        "    for (int i = 0; i <= 49; ++i) {\n"
        "        ton(&t[i], !t[i].q, 50);\n"
        "        rtrig(&r[i], t[i].q);\n"
        "        ctu(&c[i], r[i].q, c[i].cv >= 100, 10);\n"
        "        if (c[i].q) ++q;\n"
        "    }\n}\n"
        "void bench_print(void) { printf(\"%ld %d %ld\\n\", (long)q, c[7].cv, (long)t[3].et); }\n",
        "printf(\"%ld %d %ld\\n\", (long)RES0__INSTANCE0.Q.value, RES0__INSTANCE0.C.value.table[7].CV.fvalue, "
        "(long)RES0__INSTANCE0.T.value.table[3].ET.fvalue);"},
    {"strings", 100000,
        "PROGRAM main\nVAR a : STRING := 'hello world'; b : STRING; c : STRING; p : INT; n : DINT; i : INT; END_VAR\n"
        "FOR i := 1 TO 20 DO\n"
        "  b := CONCAT(LEFT(a, 5), '!');\n"
        "  c := b;\n"
        "  p := FIND(a, 'wor');\n"
        "  n := n + INT_TO_DINT(p + LEN(c));\n"
        "END_FOR;\n"
        "IF n > 1000000 THEN n := n - 1000000; END_IF;\nEND_PROGRAM\n",
        "#include <string.h>\n"
        "typedef struct { uint8_t len; char body[126]; } str_t;\n"
        "static str_t a = {11, \"hello world\"}, b, c;\nstatic int16_t p;\nstatic int32_t n;\n"
        "static int16_t find(const str_t *s, const char *w, unsigned nw)\n{\n"
        "    for (unsigned i = 0; i + nw <= s->len; ++i)\n"
        "        if (memcmp(s->body + i, w, nw) == 0)\n            return (int16_t)(i + 1);\n    return 0;\n}\n"
        "void bench_init(void) { }\n"
        "void bench_cycle(void)\n{\n"
        "    for (int i = 1; i <= 20; ++i) {\n"
        "        unsigned l = a.len < 5 ? a.len : 5;\n"
        "        memcpy(b.body, a.body, l);\n        b.body[l] = '!';\n        b.len = (uint8_t)(l + 1);\n"
        "        c.len = b.len;\n        memcpy(c.body, b.body, b.len);\n"
        "        p = find(&a, \"wor\", 3);\n"
        "        n = n + p + c.len;\n"
        "    }\n"
        "    if (n > 1000000) n -= 1000000;\n}\n"
        "void bench_print(void) { printf(\"%ld %d %.*s\\n\", (long)n, p, c.len, c.body); }\n",
        "printf(\"%ld %d %.*s\\n\", (long)RES0__INSTANCE0.N.value, RES0__INSTANCE0.P.value, "
        "RES0__INSTANCE0.C.value.len, RES0__INSTANCE0.C.value.body);"},
    {"sorting", 50000,
        kSortHead
            + "  WHILE j >= 0 AND a[j] > key DO\n    a[j + 1] := a[j];\n    j := j - 1;\n  END_WHILE;\n" + kSortTail,
        kSortHeadC
            + "        while (j >= 0 && a[j] > key) {\n            a[j + 1] = a[j];\n            --j;\n        }\n"
            + kSortTailC,
        kSortPrints},
    // the same sort as users write it: the inner loop tests one bound and leaves by EXIT
    {"sortingExit", 50000,
        kSortHead
            + "  WHILE j >= 0 DO\n    IF a[j] > key THEN\n      a[j + 1] := a[j];\n      j := j - 1;\n    ELSE\n"
              "      EXIT;\n    END_IF;\n  END_WHILE;\n"
            + kSortTail,
        kSortHeadC
            + "        while (j >= 0) {\n            if (a[j] > key) {\n                a[j + 1] = a[j];\n"
              "                --j;\n            } else {\n                break;\n            }\n        }\n"
            + kSortTailC,
        kSortPrints},
    // a CRC-16 as users write it for Modbus RTU checks: bits shifted by SHL, the bytes by a WHILE left by EXIT
    {"crc16", 50000,
        "PROGRAM main\nVAR buf : ARRAY[0..63] OF BYTE; crc : WORD; i, bit : INT; s : UDINT; END_VAR\n"
        "FOR i := 0 TO 63 DO buf[i] := INT_TO_BYTE(i) XOR WORD_TO_BYTE(crc); END_FOR;\n"
        "crc := 16#FFFF;\ni := 0;\nWHILE TRUE DO\n  IF i >= 64 THEN EXIT; END_IF;\n"
        "  crc := crc XOR SHL(BYTE_TO_WORD(buf[i]), 8);\n  bit := 0;\n  WHILE bit < 8 DO\n"
        "    IF (crc AND 16#8000) <> 0 THEN crc := SHL(crc, 1) XOR 16#1021; ELSE crc := SHL(crc, 1); END_IF;\n"
        "    bit := bit + 1;\n  END_WHILE;\n  i := i + 1;\nEND_WHILE;\n"
        "s := s + WORD_TO_UDINT(crc);\nEND_PROGRAM\n",
        "static uint8_t buf[64];\nstatic uint16_t crc;\nstatic uint32_t s;\n"
        "void bench_init(void) { }\n"
        "void bench_cycle(void)\n{\n"
        "    for (int i = 0; i < 64; ++i)\n        buf[i] = (uint8_t)i ^ (uint8_t)crc;\n"
        "    crc = 0xFFFF;\n"
        "    for (int i = 0;; ++i) {\n        if (i >= 64)\n            break;\n"
        "        crc ^= (uint16_t)(buf[i] << 8);\n"
        "        for (int bit = 0; bit < 8; ++bit)\n"
        "            crc = (crc & 0x8000) ? (uint16_t)((crc << 1) ^ 0x1021) : (uint16_t)(crc << 1);\n"
        "    }\n"
        "    s += crc;\n}\n"
        "void bench_print(void) { printf(\"%lu %u\\n\", (unsigned long)s, (unsigned)crc); }\n",
        "printf(\"%lu %u\\n\", (unsigned long)RES0__INSTANCE0.S.value, (unsigned)RES0__INSTANCE0.CRC.value);"},
};

// Runs the tasks (or the twin's cycle) `cycles` times, the tick 10 ms a cycle,
// in batches of 200 cycles; prints the nanoseconds of all cycles, those of
// the fastest batch (which a time slice of another process rarely splits)
// and the results.
const char *const kLoop
    = "#include <stdint.h>\n#include <stdio.h>\n#include <stdlib.h>\n#include <time.h>\n"
      "void bench_init(void);\nvoid bench_cycle(void);\nvoid bench_print(void);\n"
      "uint64_t now_ms;\n"
      "static long long ns(void)\n{\n    struct timespec t;\n    clock_gettime(CLOCK_MONOTONIC, &t);\n"
      "    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;\n}\n"
      "int main(int argc, char **argv)\n{\n"
      "    long cycles = argc > 1 ? atol(argv[1]) : 1;\n"
      "    bench_init();\n"
      "    long long start = ns(), best = -1;\n"
      "    for (long i = 0; i < cycles;) {\n"
      "        long long a = ns();\n"
      "        for (int j = 0; j < 200 && i < cycles; ++j, ++i) {\n            bench_cycle();\n            now_ms += 10;\n"
      "        }\n"
      "        long long d = ns() - a;\n"
      "        if (best < 0 || d < best)\n            best = d;\n"
      "    }\n"
      "    printf(\"%lld %lld\\n\", ns() - start, best);\n"
      "    bench_print();\n    return 0;\n}\n";

// The generated program's side of the loop: binds and starts it, runs its task.
std::string glue(const Case &c)
{
    // Gives the generated code the three functions that the loop calls. Binding comes before
    // config_init__, so that the host functions are in place when the program is initialised.
    // lookup knows two names and answers null for others; resolve always answers null, as no case
    // declares a variable at a fixed address. bench_cycle calls the task body directly without
    // looking at its interval, which fits because the loop moves the tick by 10 ms per call, the
    // interval in kConfig.
    return std::string("#include \"iec_types.h\"\n#include \"iec_runtime.h\"\n#include \"POUS.h\"\n"
                       "#include <stdio.h>\n#include <string.h>\n#include <stdint.h>\n"
                       "extern MAIN RES0__INSTANCE0;\nextern uint64_t now_ms;\n"
                       "static uint64_t tick(void) { return now_ms; }\n"
                       "static int div0(void) { return 0; }\n"
                       "static void *lookup(const char *n)\n{\n"
                       "    if (!strcmp(n, \"GetTick\")) return (void *)tick;\n"
                       "    if (!strcmp(n, \"div0\")) return (void *)div0;\n    return 0;\n}\n"
                       "static void *resolve(uint32_t r) { (void)r; return 0; }\n"
                       "void bench_init(void) { config_bind__(lookup, resolve); config_init__(); }\n"
                       "void bench_cycle(void) { __iec_tasks[0].body(); }\n"
                       "void bench_print(void) { ")
        + c.prints + " }\n";
}

// Reads in binary mode, so the bytes come back unchanged. A file that cannot be opened gives an
// empty text, the same as an empty file.
std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Created at the first call and shared by all cases, each in a subfolder of its own. Being static,
// it lives until the program exits, and its destructor then removes everything built in it.
BenchFolder &TempFolder()
{
    static BenchFolder folder("iec2c_cycle_bench");
    return folder;
}

// Waits for the command to end, so files it wrote can be read right after. A non-zero exit status
// and a death by signal both count as failure.
bool shell(const std::string &cmd) { return std::system(cmd.c_str()) == 0; }

// Builds both programs of the case; an empty text, or what went wrong.
std::string build(const Case &c, const fs::path &dir)
{
    fs::create_directories(dir);
    // The stream is a temporary: it is flushed and closed at the end of the statement, before the
    // compiler opens the file. The C files below rely on the same.
    std::ofstream(dir / "plc.st") << c.st << kConfig;
    // Library folder, output folder, source file. The compiler runs inside this process here, and
    // its C goes into the case's folder, where the gcc commands look for Res0.c.
    iec2c::CompileRequest req {kLibrary, dir.string(), (dir / "plc.st").string()};
    iec2c::CompileResult r = iec2c::compile(req);
    if (!r.ok) {
        std::string all;
        for (auto &m : r.messages)
            all += m + "\n";
        return "iec2c refused the program:\n" + all;
    }
    std::ofstream(dir / "glue.c") << glue(c);
    std::ofstream(dir / "loop.c") << kLoop;
    // The twin gets these two headers for free; a case that needs more, such as string.h or the
    // declaration of now_ms, brings it in its own text.
    std::ofstream(dir / "hand.c") << "#include <stdint.h>\n#include <stdio.h>\n" << c.hand;
    // Quoted for the shell, so a temporary folder with spaces in its path stays one argument.
    const std::string d = "'" + dir.string() + "'";
    const std::string inc = "-I'" + kLibrary + "/C' -I" + d;
    // The file names are relative, hence the cd first, and each && stops the chain at the first
    // step that fails. loop.o is compiled once and linked into both programs, so both are timed by
    // identical machine code. As a separate unit without link-time optimisation, it also keeps gcc
    // from inlining bench_cycle into the loop and shortening the work across cycles.
    const std::string cmd = "cd " + d + " && gcc " + kFlags + " " + inc + " -c Res0.c -o Res0.o && gcc " + kFlags + " "
        + inc + " -c glue.c -o glue.o && gcc " + kFlags + " -c loop.c -o loop.o && gcc " + kFlags
        + " -c hand.c -o hand.o && gcc -o generated Res0.o glue.o loop.o -lm && gcc -o hand hand.o loop.o -lm"
        + " > build.log 2>&1";
    if (!shell(cmd))
        return "gcc failed:\n" + readAll(dir / "build.log");
    // An empty text means success; BM_Cycle tests for just that.
    return {};
}

// Runs a program; its nanoseconds for all cycles, per cycle of its fastest
// batch, and the results it printed.
bool runOnce(const fs::path &program, long cycles, double &ns, double &bestNs, std::string &results)
{
    // generated.out or hand.out beside the program, overwritten in each round.
    const fs::path out = program.string() + ".out";
    if (!shell("'" + program.string() + "' " + std::to_string(cycles) + " > '" + out.string() + "'"))
        return false;
    // The loop prints the two times on the first line and bench_print the results on the second.
    // Only that second line is compared, so a bench_print that wrote more lines would have the
    // rest ignored.
    std::istringstream text(readAll(out));
    std::string first;
    std::getline(text, first);
    std::istringstream times(first);
    times >> ns >> bestNs;
    // The loop reports the whole batch; 200 must equal the batch size in kLoop. A fastest batch of
    // 400000 ns gives 2000 ns per cycle.
    bestNs /= 200;
    std::getline(text, results);
    return true;
}

// Takes a copy, so sorting leaves the caller's order alone. With the 7 rounds registered below it
// returns element 3, the fourth smallest; an even count would give the upper of the two middle
// values, an empty list 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Builds the case once, before the measured loop, then runs both programs once per round. Each run
// is a fresh process that starts from the initial state, so every round must print the same
// results.
void BM_Cycle(benchmark::State &state)
{
    const Case &c = kCases[state.range(0)];
    state.SetLabel(c.name);
    const fs::path dir = TempFolder().path() / c.name;
    const std::string failure = build(c, dir);
    if (!failure.empty()) {
        // The full compiler text goes to stderr; the benchmark's own report carries only the short
        // message.
        std::fprintf(stderr, "%s\n", failure.c_str());
        state.SkipWithError("the programs do not build");
        return;
    }
    std::vector<double> generated, hand;
    // Zero stands for no batch seen yet, so the first round's figure is taken as it is.
    double gBest = 0, hBest = 0;
    // The two programs take turns within a round, so a slow change in the machine's load touches
    // both sides instead of one.
    for (auto _ : state) {
        double gNs = 0, hNs = 0, gB = 0, hB = 0;
        std::string gOut, hOut;
        if (!runOnce(dir / "generated", c.cycles, gNs, gB, gOut) || !runOnce(dir / "hand", c.cycles, hNs, hB, hOut)) {
            state.SkipWithError("a program failed");
            // SkipWithError only marks the run as failed; leaving the loop is up to the caller.
            return;
        }
        // A ratio means something only if both sides did the same work, so one differing character
        // ends the case.
        if (gOut != hOut) {
            std::fprintf(
                stderr, "%s: generated code gives \"%s\", hand C \"%s\"\n", c.name, gOut.c_str(), hOut.c_str());
            state.SkipWithError("the programs give different results");
            return;
        }
        // In seconds, and from the generated program alone: the time column shows its whole run,
        // while the hand C appears only in the counters. At 2000 ns per cycle, 50000 cycles are
        // reported as 0.1 s.
        state.SetIterationTime(gNs / 1e9);
        generated.push_back(gNs / double(c.cycles));
        hand.push_back(hNs / double(c.cycles));
        gBest = gBest > 0 ? std::min(gBest, gB) : gB;
        hBest = hBest > 0 ? std::min(hBest, hB) : hB;
    }
    // Each side's median is taken on its own, so x_floor is a ratio of medians and its two figures
    // may come from different rounds. Medians of 1100 and 1000 ns give 1.1.
    const double g = median(generated), h = median(hand);
    state.counters["ns_per_cycle"] = g;
    state.counters["floor_ns_per_cycle"] = h;
    state.counters["x_floor"] = h > 0 ? g / h : 0;
    // the fastest batches of all rounds: the figure a loaded machine disturbs least
    state.counters["best_batch_x_floor"] = hBest > 0 ? gBest / hBest : 0;
}
// DenseRange includes both ends, hence the minus one: seven cases give the arguments 0 to 6.
// UseManualTime takes the time from SetIterationTime instead of the clock around the loop body,
// which would add the hand C and the shell. The fixed count of 7 is odd, so the median is a real
// middle value.
BENCHMARK(BM_Cycle)->DenseRange(0, int(std::size(kCases)) - 1)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to the main function, so it stands outside the unnamed namespace.
BENCHMARK_MAIN();
