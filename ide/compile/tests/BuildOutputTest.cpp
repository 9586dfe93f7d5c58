// What the tools print: sizes, the dropped header, lines split between reads,
// and compiler errors mapped to the POU, variable or element of plc.st.
#include <gtest/gtest.h>

#include "foundation/CompileErrors.h"
#include "compile/ProgramCompilerWorker.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct Parser
{
    QTemporaryDir dir;
    ProgramCompilerWorker worker{QString(), {}};
    QStringList shown;

    Parser()
    {
        QObject::connect(&worker, &ProgramCompilerWorker::outputLines, [this](const QStringList &l) { shown << l; });
        clearCompileErrorMap();
    }
    void writeSt(const QByteArray &text)
    {
        QFile f(dir.filePath("plc.st"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    QString error(const QString &where) { return dir.path() + "/plc.st:" + where + ": error: mismatched types"; }
};

const QByteArray St = "PROGRAM main\n"          // 1
                      "  VAR\n"                 // 2
                      "    x : INT;\n"          // 3
                      "    PROGRAM_STEP : INT;\n" // 4
                      "  END_VAR\n"             // 5
                      "  x := 'oops';\n"        // 6
                      "  T1(IN := x > 1); (*FBD id[17]*)\n" // 7
                      "END_PROGRAM\n"           // 8
                      "FUNCTION F : INT\n"      // 9
                      "  F := 1;\n"             // 10
                      "END_FUNCTION\n"          // 11
                      "CONFIGURATION config\n"  // 12
                      "  VAR_GLOBAL\n"          // 13
                      "    g : BOOL;\n"         // 14
                      "  END_VAR\n"             // 15
                      "  RESOURCE res ON PLC\n" // 16
                      "END_CONFIGURATION\n"     // 17
                      "PROGRAM rung\n"          // 18
                      "  VAR\n"                 // 19
                      "    (*LD network[1]*) : BOOL;\n" // 20
                      "  END_VAR\n"             // 21
                      "  (*LD network[1]*)\n"   // 22
                      "  MSV[0] := a;\n"        // 23
                      "  (*LD network[2]*)\n"   // 24
                      "  IF MSV[0] THEN\n"      // 25
                      "      y := F(EN:=MSV[0]);\n" // 26
                      "  END_IF;\n"             // 27
                      "END_PROGRAM\n"           // 28
                      "PROGRAM after\n"         // 29
                      "  x := 1;\n";            // 30

} // namespace

TEST(BuildOutput, ErrorsMapToPouVariableElementOrGlobal)
{
    Parser p;
    p.writeSt(St);
    const QList<QPair<QString, QString>> cases = {
        {"3", "error: pou[main] var[x] (\"x : INT;\" at st:3)"},
        // A variable whose name begins with a header word is no header.
        {"4", "error: pou[main] var[PROGRAM_STEP] (\"PROGRAM_STEP : INT;\" at st:4)"},
        {"6", "error: pou[main]  (\"x := 'oops';\" at st:6)"},
        {"6-3..6-12", "error: pou[main]  (\"x := 'oops';\" at st:6)"},
        {"7", "error: pou[main] Id[17] (\"T1(IN := x > 1); (*FBD id[17]*)\" at st:7)"},
        // A function is attributed to the closing line before it: no message.
        {"10", ""},
        {"14", "error: global[] var[g] (\"g : BOOL;\" at st:14)"},
        {"16", "error: global[]  (\"RESOURCE res ON PLC\" at st:16)"},
        {"0", ""},
        {"99", ""},
        // Ladder text: the network of the mark line before it, in its own program only.
        {"23", "error: pou[rung] network[1] (\"MSV[0] := a;\" at st:23)"},
        {"26", "error: pou[rung] network[2] (\"y := F(EN:=MSV[0]);\" at st:26)"},
        {"20", "error: pou[rung] var[(*LD] (\"(*LD network[1]*) : BOOL;\" at st:20)"},
        {"30", "error: pou[after]  (\"x := 1;\" at st:30)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(p.worker.mapErrorToSource(p.error(c.first)), c.second) << c.first.toStdString();
    EXPECT_EQ(p.worker.mapErrorToSource(QStringLiteral("/nowhere/plc.st:3: error: x")), QString());
    // A warning is mapped as an error is, and says it is a warning.
    EXPECT_EQ(p.worker.mapErrorToSource(p.dir.path() + "/plc.st:23: warning: unused"),
              "warning: pou[rung] network[1] (\"MSV[0] := a;\" at st:23)");
}

// The build log shows a line it can map by the place it names and what the
// compiler said; any other line as the compiler wrote it.
TEST(BuildOutput, MappedLinesNameTheirPlaceInTheLog)
{
    Parser p;
    p.writeSt(St);
    const QString undeclared = p.dir.path() + "/plc.st:23: error: undeclared identifier 'a'";
    const QString ranged = p.dir.path() + "/plc.st:26-7..26-8: error: undeclared identifier 'F'";
    const QString warning = p.dir.path() + "/plc.st:7: warning: condition is always true";
    const QString unmapped = p.dir.path() + "/plc.st:10: error: type mismatch";
    for (const QString &l : {undeclared, ranged, warning, unmapped})
        p.worker.handleOutputText((l + "\n").toUtf8());
    EXPECT_EQ(p.shown, QStringList({
                           "error: pou[rung] network[1] (\"MSV[0] := a;\" at st:23): undeclared identifier 'a'",
                           "error: pou[rung] network[2] (\"y := F(EN:=MSV[0]);\" at st:26): undeclared identifier 'F'",
                           "warning: pou[main] Id[17] (\"T1(IN := x > 1); (*FBD id[17]*)\" at st:7): condition is always true",
                           unmapped,
                       }));
    EXPECT_EQ(compileErrorMap.value(QStringLiteral("plc.st:23")),
              QStringLiteral("error: pou[rung] network[1] (\"MSV[0] := a;\" at st:23)"));
}

TEST(BuildOutput, LinesAreJoinedAcrossReadsAndSortedOut)
{
    Parser p;
    p.writeSt(St);
    const QByteArray out = "text\tdata\tbss\tdec\thex\tfilename\n"
                           "  1200\t  34\t  56\t1290\t50a\t/p/build/plc.elf\n"
                           "retain_mem_size: 1 024\n"
                           + p.error("6").toUtf8() + "\n"
                           "plain line\n"
                           "unfinished";
    // Fed in pieces of 7 bytes: a line never falls apart.
    for (int i = 0; i < out.size(); i += 7)
        p.worker.handleOutputText(out.mid(i, 7));
    EXPECT_EQ(p.shown, QStringList({"error: pou[main]  (\"x := 'oops';\" at st:6): mismatched types", "plain line"}));
    p.worker.flushOutput();
    EXPECT_EQ(p.shown.last(), QStringLiteral("unfinished"));
    EXPECT_EQ(p.worker.dataSize(), 34);
    EXPECT_EQ(p.worker.bssSize(), 56);
    EXPECT_EQ(p.worker.retainSize(), 1024);
    EXPECT_EQ(compileErrorMap.value(QStringLiteral("plc.st:6")), QStringLiteral("error: pou[main]  (\"x := 'oops';\" at st:6)"));
    // A size line of three fields changes nothing.
    p.worker.parseSizeLine(QStringLiteral("1\t2\t3 /plc.elf"));
    EXPECT_EQ(p.worker.dataSize(), 34);
}
