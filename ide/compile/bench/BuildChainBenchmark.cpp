// The IDE's whole simulator build (pouconv, iec2c, Tabwright, gcc compiling
// and linking plc.dll), step by step from the step list the build worker
// runs, with the program folder's tools: on the Blinker template, on a
// program of five special-function blocks, and on the floor, a program of one
// assignment (the fixed cost of every build: process starts, the runtime
// headers, the link). Each row gives the median wall and processor time of
// one build, the share of gcc, the lines of the C that iec2c wrote (Res0.c
// and POUS.h), and the floor beside them.
#include "compile/BuildSteps.h"
#include "compile/bench/PlainSteps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

// NOXA_BENCH_DIST names another program folder, to set one build of the tools beside another.
QString programFolder()
{
    // The variable is read at the first call and then kept, so all rows of a run use the same
    // tools.
    static const QString dist = qEnvironmentVariable("NOXA_BENCH_DIST", QStringLiteral(NOXA_DIST_DIR));
    return dist;
}

QString readText(const QString &path)
{
    // A file that cannot be opened reads as empty text, which runChain reports as a missing
    // plc.xml and lineCount counts as 0 lines.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Counts line ends, so a last line without one is left out: "a\nb" counts as 1.
int lineCount(const QString &path) { return int(readText(path).count(QLatin1Char('\n'))); }

// A program "main" of these variables and FBD body in task0 of Config0.
QString project(const QString &variables, const QString &fbd)
{
    // Both strings go in through one arg call, which does not search the inserted text for place
    // markers. With two chained calls, a marker such as %2 inside the variables would be replaced
    // by the body.
    return QStringLiteral(R"(<project xmlns="http://www.plcopen.org/xml/tc6_0201" xmlns:xhtml="http://www.w3.org/1999/xhtml">
 <fileHeader/>
 <contentHeader/>
 <types>
  <dataTypes/>
  <pous>
   <pou pouType="program" name="main">
    <interface>
     <localVars>%1</localVars>
    </interface>
    <body>
     <FBD>%2</FBD>
    </body>
   </pou>
  </pous>
 </types>
 <instances>
  <configurations>
   <configuration name="Config0">
    <resource name="Res0">
     <task interval="T#20ms" name="task0" priority="0">
      <pouInstance name="instance0" typeName="main"/>
     </task>
    </resource>
   </configuration>
  </configurations>
 </instances>
</project>
)")
        .arg(variables, fbd);
}

QString variable(const QString &name, const QString &type, const QString &address = QString())
{
    const QString at = address.isEmpty() ? QString() : QStringLiteral(" address=\"%1\"").arg(address);
    // BOOL, INT and DINT are written as elements of their own name, and any other type as a
    // derived type, which is how the block instances are declared. Another elementary type, such
    // as REAL, has to be added here or it is written as derived.
    static const QStringList elementary = {QStringLiteral("BOOL"), QStringLiteral("INT"), QStringLiteral("DINT")};
    const QString t = elementary.contains(type) ? QStringLiteral("<%1/>").arg(type)
                                                : QStringLiteral("<derived name=\"%1\"/>").arg(type);
    return QStringLiteral("<variable name=\"%1\"%2><type>%3</type></variable>").arg(name, at, t);
}

QString inVariable(int id, const QString &expression)
{
    // The id also sets the height on the page: 40 units per id, so id 3 sits at y 120 and elements
    // do not share a row.
    return QStringLiteral("<inVariable localId=\"%1\" height=\"30\" width=\"60\"><position x=\"40\" y=\"%2\"/>"
                          "<connectionPointOut><relPosition x=\"60\" y=\"15\"/></connectionPointOut>"
                          "<expression>%3</expression></inVariable>")
        .arg(id)
        .arg(40 * id)
        .arg(expression);
}

QString outVariable(int id, int from, const QString &pin, const QString &expression, int order)
{
    // A block's output has to be named by its pin, while an inVariable has a single unnamed
    // output; for that case the pin is empty and the attribute is left out.
    const QString formal = pin.isEmpty() ? QString() : QStringLiteral(" formalParameter=\"%1\"").arg(pin);
    return QStringLiteral("<outVariable localId=\"%1\" height=\"30\" width=\"60\" executionOrderId=\"%2\">"
                          "<position x=\"400\" y=\"%3\"/><connectionPointIn><relPosition x=\"0\" y=\"15\"/>"
                          "<connection refLocalId=\"%4\"%5/></connectionPointIn><expression>%6</expression>"
                          "</outVariable>")
        .arg(id)
        .arg(order)
        .arg(40 * id)
        .arg(from)
        .arg(formal, expression);
}

// Floor: lamp := sw.
QString onePinProject()
{
    return project(variable(QStringLiteral("sw"), QStringLiteral("BOOL"), QStringLiteral("%IX0.0"))
                       + variable(QStringLiteral("lamp"), QStringLiteral("BOOL"), QStringLiteral("%QX0.0")),
                   inVariable(1, QStringLiteral("sw")) + outVariable(2, 1, QString(), QStringLiteral("lamp"), 1));
}

// Five special-function blocks as the CFC editor saves them, each with one input and one output wired.
QString fiveBlocksProject()
{
    struct Block
    {
        const char *type, *input, *inputVar, *inputType, *output, *outputVar, *outputType;
    };
    // The type and pin names must match those the program folder's tools know, and the variable
    // types must suit the pins. The variable names must differ from each other, since all of them
    // land in one program.
    const Block blocks[] = {
        {"On_Delay", "Trg", "sw0", "BOOL", "Q", "q0", "BOOL"},
        {"UpDown_Counter", "Cnt", "sw1", "BOOL", "Cv", "count", "DINT"},
        {"Analog_Comparator", "Ax", "level", "INT", "Q", "q2", "BOOL"},
        {"PWM", "Ax", "duty", "INT", "Q", "q3", "BOOL"},
        {"Stopwatch", "En", "sw4", "BOOL", "AQ", "elapsed", "INT"},
    };
    QString vars, fbd;
    int id = 1, order = 1, k = 0;
    for (const Block &b : blocks) {
        const QString instance = QStringLiteral("Block%1").arg(k++);
        vars += variable(QString::fromLatin1(b.inputVar), QString::fromLatin1(b.inputType))
                + variable(QString::fromLatin1(b.outputVar), QString::fromLatin1(b.outputType))
                + variable(instance, QString::fromLatin1(b.type));
        // Each block takes three ids in a row and two order numbers: Block0 has ids 1, 2 and 3
        // with orders 1 and 2, and Block4 has ids 13, 14 and 15 with orders 9 and 10. The
        // connections refer to these ids, so they must be unique in the whole body.
        const int in = id++, block = id++, out = id++;
        fbd += inVariable(in, QString::fromLatin1(b.inputVar));
        fbd += QStringLiteral("<block localId=\"%1\" typeName=\"%2\" instanceName=\"%3\" isLogoFB=\"true\" height=\"80\" "
                              "width=\"70\" executionOrderId=\"%4\"><position x=\"160\" y=\"%5\"/><inputVariables>"
                              "<variable formalParameter=\"%6\"><connectionPointIn><relPosition x=\"0\" y=\"30\"/>"
                              "<connection refLocalId=\"%7\"/></connectionPointIn></variable></inputVariables>"
                              "<inOutVariables/><outputVariables><variable formalParameter=\"%8\"><connectionPointOut>"
                              "<relPosition x=\"70\" y=\"30\"/></connectionPointOut></variable></outputVariables>"
                                  "</block>")
                   .arg(block)
                   .arg(QString::fromLatin1(b.type), instance)
                   .arg(order++)
                   .arg(40 * block)
                   .arg(QString::fromLatin1(b.input))
                   .arg(in)
                   .arg(QString::fromLatin1(b.output));
        // Takes the next order number after its block, so the output is copied once the block has
        // run in the same cycle.
        fbd += outVariable(out, block, QString::fromLatin1(b.output), QString::fromLatin1(b.outputVar), order++);
    }
    return project(vars, fbd);
}

QString blinkerProject() { return readText(programFolder() + QStringLiteral("/cfg/Templates/Blinker/plc.xml")); }

// Medians in seconds; the counters multiply them by 1e3 to show milliseconds.
struct Figures
{
    double wall = 0, cpu = 0;
};
// Shared by the rows of one run: the floor row fills it and the later rows read it. It stays zero
// when the floor was filtered out or failed.
Figures &floorFigures()
{
    static Figures f;
    return f;
}

double median(std::vector<double> v)
{
    // Of nine values this takes index 4, the fifth smallest; for an even number it takes the upper
    // of the middle two. The vector is passed by value, so sorting leaves the caller's order
    // alone.
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void runChain(benchmark::State &state, const QString &plcXml, bool isFloor)
{
    QTemporaryDir projectDir;
    QFile xml(projectDir.filePath(QStringLiteral("plc.xml")));
    if (plcXml.isEmpty() || !xml.open(QIODevice::WriteOnly) || xml.write(plcXml.toUtf8()) < 0) {
        state.SkipWithError("no plc.xml");
        return;
    }
    // Closing writes out the buffered text before the tools, which are other processes, read the
    // file.
    xml.close();
    QDir().mkpath(projectDir.filePath(QStringLiteral("buildx86")));
    const QList<CompileStep> steps = BuildSteps::simulatorBuild(programFolder(), projectDir.path());
    const QString log = projectDir.filePath(QStringLiteral("build.log"));
    std::vector<double> walls, cpus, gccCpus;
    // One list of times per step, in step order, so that each step gets its own median.
    std::vector<std::vector<double>> stepCpus(size_t(steps.size()));
    for (auto _ : state) {
        double wall = 0, cpu = 0, gcc = 0;
        for (int i = 0; i < steps.size(); ++i) {
            StepTime t;
            if (!runPlainStep(steps[i], log, t)) {
                const std::string text = readText(log).toStdString();
                // The log is appended to, so this prints the output of the earlier builds as well,
                // with the failed step's at the end.
                std::fprintf(stderr, "%s\n", text.c_str());
                state.SkipWithError("a build step failed");
                return;
            }
            wall += t.wall;
            cpu += t.cpu;
            stepCpus[size_t(i)].push_back(t.cpu);
            // Steps 0 to 2 are pouconv, iec2c and Tabwright, and everything from index 3 on counts
            // as gcc. A step added or moved in the simulator build's list changes what this sum
            // and the names below stand for.
            if (i >= 3)
                gcc += t.cpu;
        }
        walls.push_back(wall);
        cpus.push_back(cpu);
        gccCpus.push_back(gcc);
    }
    const QString b = projectDir.filePath(QStringLiteral("buildx86"));
    Figures f {median(walls), median(cpus)};
    // Stored before the counters are filled, so the floor's own row shows an x_floor of 1.
    if (isFloor)
        floorFigures() = f;
    state.counters["wall_ms"] = 1e3 * f.wall;
    state.counters["cpu_ms"] = 1e3 * f.cpu;
    // A ratio of two medians, which may come from different builds: a gcc median of 0.6 s beside a
    // total of 0.8 s gives 75.
    state.counters["gcc_share_pct"] = 100 * median(gccCpus) / f.cpu;
    // Counted once after the loop, from the files the last build left behind.
    state.counters["c_lines"] = lineCount(b + QStringLiteral("/Res0.c")) + lineCount(b + QStringLiteral("/POUS.h"));
    // processor time of each step: pouconv, iec2c, Tabwright, gcc (both units and the link)
    static const char *const names[] = {"pouconv_ms", "iec2c_ms", "tabwright_ms", "gcc_ms"};
    // Stops at the shorter of the two lists, so a step list of another length cannot read past the
    // names.
    for (size_t i = 0; i < stepCpus.size() && i < std::size(names); ++i)
        state.counters[names[i]] = 1e3 * median(stepCpus[i]);
    state.counters["floor_wall_ms"] = 1e3 * floorFigures().wall;
    // Wall time as a multiple of the floor's: 1.5 s beside 0.5 s gives 3. Without a floor figure
    // it is 0 rather than a division by zero.
    state.counters["x_floor"] = floorFigures().wall > 0 ? f.wall / floorFigures().wall : 0;
}

void BM_BuildChainFloor(benchmark::State &state) { runChain(state, onePinProject(), true); }
void BM_BuildChainBlinker(benchmark::State &state) { runChain(state, blinkerProject(), false); }
void BM_BuildChainFiveSpecialBlocks(benchmark::State &state) { runChain(state, fiveBlocksProject(), false); }

// The floor first: the other rows print it beside them.
BENCHMARK(BM_BuildChainFloor)->Iterations(9)->Unit(benchmark::kMillisecond);
// With a fixed count the library does not run the function again to find a suitable one, so each
// row is nine builds in one project folder.
BENCHMARK(BM_BuildChainBlinker)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildChainFiveSpecialBlocks)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::printf("program folder: %s\n", programFolder().toLocal8Bit().constData());
    // Takes the library's own flags out of the arguments, so whatever is left afterwards is
    // unknown and ends the program with code 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
