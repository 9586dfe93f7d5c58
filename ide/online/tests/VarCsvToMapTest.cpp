// Reading "VARIABLES.csv" with the debug-table generator's numbering.
#include "online/VarCsvToMap.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The number that starts a line is not the index expected below. Counting runs COUNT 0, TON0.IN 1,
// STEP1 2, G1 3, TON0.Q 4, G2 5, M 6. The FB lines, the structure S, the array A and low, with its
// type in small letters, take no number. M also shows that blanks and a carriage return at the
// line end do no harm, and LATE lies past the variables section.
const char *const sample = "// Programs\n"
                           "0;CONFIG0.RES0.INSTANCE0;MAIN;\n"
                           "\n"
                           "// Variables\n"
                           "0;FB;CONFIG0.RES0.INSTANCE0;CONFIG0.RES0.INSTANCE0;MAIN;;\n"
                           "1;VAR;CONFIG0.RES0.INSTANCE0.COUNT;CONFIG0.RES0.INSTANCE0.COUNT;INT;INT;\n"
                           "2;FB;CONFIG0.RES0.INSTANCE0.TON0;CONFIG0.RES0.INSTANCE0.TON0;TON;;\n"
                           "3;IN;CONFIG0.RES0.INSTANCE0.TON0.IN;CONFIG0.RES0.INSTANCE0.TON0.IN;BOOL;BOOL;\n"
                           "4;VAR;CONFIG0.RES0.INSTANCE0.S;CONFIG0.RES0.INSTANCE0.S;MYSTRUCT;MYSTRUCT;\n"
                           "5;VAR;CONFIG0.RES0.INSTANCE0.STEP1;CONFIG0.RES0.INSTANCE0.STEP1;STEP;STEP;\n"
                           "6;VAR;CONFIG0.G1;CONFIG0.G1;DINT;DINT;\n"
                           "7;OUT;CONFIG0.RES0.INSTANCE0.TON0.Q;CONFIG0.RES0.INSTANCE0.TON0.Q;BOOL;BOOL;\n"
                           "8;VAR;CONFIG0.RES0.G2;CONFIG0.RES0.G2;REAL;REAL;1\n"
                           "9;ARRAY;CONFIG0.RES0.INSTANCE0.A;CONFIG0.RES0.INSTANCE0.A;INT;;\n"
                           "  10;VAR;CONFIG0.RES0.INSTANCE0.low;CONFIG0.RES0.INSTANCE0.low;bool;bool;\n"
                           "11;MEM;CONFIG0.RES0.INSTANCE0.M;CONFIG0.RES0.INSTANCE0.M;WORD;WORD;  \r\n"
                           "// Ticktime\n"
                           "12;VAR;CONFIG0.RES0.LATE;CONFIG0.RES0.LATE;INT;INT;\n";

TEST(VarCsvToMap, NumbersAsTheDebugTableGeneratorDoes)
{
    VarCsvToMap table;
    table.parseText(QString::fromLatin1(sample));
    struct Case
    {
        const char *path;
        int index;
        int type;
        int kind;
    };
    // STEP1 and the configuration global G1 take numbers in the controller's
    // table but are not shown; the next variables keep their places.
    for (const Case &c : {Case{"MAIN.COUNT", 0, 3, 3}, Case{"MAIN.TON0.IN", 1, 15, 1}, Case{"MAIN.TON0.Q", 4, 15, 2},
             Case{"G2", 5, 0, 3}, Case{"MAIN.M", 6, 12, 5}}) {
        // Paths are looked up by program name, not instance: CONFIG0.RES0.INSTANCE0.COUNT becomes
        // MAIN.COUNT. G2 sits directly in the resource, so it has no program in front.
        ASSERT_TRUE(table.varsByName.contains(QString::fromLatin1(c.path))) << c.path;
        const CompiledVarInfo info = table.varsByName.value(QString::fromLatin1(c.path));
        EXPECT_EQ(info.index, c.index) << c.path;
        EXPECT_EQ(info.type, c.type) << c.path;
        EXPECT_EQ(info.kind, c.kind) << c.path;
        // The same variable must be reachable by its number, as both maps are filled from one
        // line.
        EXPECT_EQ(table.varsByIndex.value(c.index).index, c.index);
    }
    // Exactly the five cases above, so none of the skipped lines has slipped in under another
    // name.
    EXPECT_EQ(table.varsByName.size(), 5);
    EXPECT_FALSE(table.varsByName.contains(QStringLiteral("LATE")));
    // A block instance has no index of its own but is still recorded under its type.
    EXPECT_EQ(table.fbInstances.value(QStringLiteral("TON")), QStringList{QStringLiteral("MAIN.TON0")});
    EXPECT_EQ(table.instancePaths(QStringLiteral("MAIN")), QStringList{QStringLiteral("MAIN")});
}

// No file is no build: nothing of the table read before stays.
TEST(VarCsvToMap, AMissingFileEmptiesTheTableAReloadReplacesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VARIABLES.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sample);
    f.close();
    VarCsvToMap table;
    table.parseCsv(path);
    // The sample again, now through a file, so the same five variables are expected.
    EXPECT_EQ(table.varsByIndex.size(), 5);
    // The name does not exist in the fresh directory, so opening it must fail. All three views are
    // checked, since a leftover in one of them would show variables of a build that is gone.
    table.parseCsv(dir.filePath(QStringLiteral("none.csv")));
    EXPECT_TRUE(table.varsByIndex.isEmpty());
    EXPECT_TRUE(table.varsByName.isEmpty());
    EXPECT_TRUE(table.instancePaths(QStringLiteral("MAIN")).isEmpty());
    table.parseCsv(path);
    EXPECT_EQ(table.varsByIndex.size(), 5);
    // Truncate drops the old content; otherwise the rest of the longer sample would remain behind
    // the new text.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("// Programs\n// Variables\n0;VAR;CONFIG0.RES0.X;CONFIG0.RES0.X;INT;INT;\n");
    f.close();
    table.parseCsv(path);
    // One key is left of the five. An index of 1 or above here would mean that the reload had
    // added to the table or gone on counting.
    EXPECT_EQ(table.varsByIndex.keys(), QList<qint32>{0});
    EXPECT_EQ(table.varsByName.value(QStringLiteral("X")).index, 0);
}

TEST(VarCsvToMap, TwoInstancesOfOneProgram)
{
    VarCsvToMap table;
    table.parseText(QStringLiteral("// Programs\n0;CONFIG0.RES0.I0;MAIN;\n1;CONFIG0.RES0.I1;MAIN;\n// Variables\n"
                                   "0;VAR;CONFIG0.RES0.I0.X;CONFIG0.RES0.I0.X;INT;INT;\n"
                                   "1;VAR;CONFIG0.RES0.I1.X;CONFIG0.RES0.I1.X;INT;INT;\n"));
    // Both variables keep their own index, but they share the name MAIN.X because the instance is
    // not part of it. The later line wins in the map by name, so index 0 can be found only by
    // number.
    EXPECT_EQ(table.varsByIndex.size(), 2);
    EXPECT_EQ(table.varsByName.value(QStringLiteral("MAIN.X")).index, 1);
}

// The editors offer a program's instance as they offer a block's: the compiler
// lists program instances only in the programs section.
TEST(VarCsvToMap, ProgramsListTheirInstances)
{
    VarCsvToMap table;
    // MAIN is used in two ways here: as the program of two instances and as the type of block M
    // inside PUMP. The sixth field of the variable line is empty, and X is loaded all the same.
    table.parseText(QStringLiteral("// Programs\n0;CONFIG0.RES0.INSTANCE0;MAIN;\n1;CONFIG0.RES0.INSTANCE1;PUMP;\n"
                                   "2;CONFIG0.RES0.INSTANCE2;MAIN;\n// Variables\n"
                                   "0;VAR;CONFIG0.RES0.INSTANCE0.X;CONFIG0.RES0.INSTANCE0.X;INT;;0\n"
                                   "1;FB;CONFIG0.RES0.INSTANCE1.T1;CONFIG0.RES0.INSTANCE1.T1;TON;;0\n"
                                   "2;FB;CONFIG0.RES0.INSTANCE1.M;CONFIG0.RES0.INSTANCE1.M;MAIN;;0\n"));
    struct Case
    {
        const char *type;
        QStringList paths;
    };
    // MAIN is listed once despite its two program instances, and before the block PUMP.M. PUMP has
    // no block of that type, TON has no program, and an unknown type gives an empty list.
    for (const Case &c : {Case{"MAIN", {"MAIN", "PUMP.M"}}, Case{"PUMP", {"PUMP"}}, Case{"TON", {"PUMP.T1"}},
                          Case{"NONE", {}}})
        EXPECT_EQ(table.instancePaths(QLatin1String(c.type)), c.paths) << c.type;
    EXPECT_EQ(table.varsByName.value(QStringLiteral("MAIN.X")).index, 0);
    // Empty text clears the program instances as well, just as a missing file does.
    table.parseText(QString());
    EXPECT_TRUE(table.instancePaths(QStringLiteral("MAIN")).isEmpty());
}

TEST(VarCsvToMap, WithoutAVariablesSectionNothingIsLoaded)
{
    VarCsvToMap table;
    // The program line is valid, but without the variables heading there is nothing to number and
    // no block to record.
    table.parseText(QStringLiteral("// Programs\n0;CONFIG0.RES0.I0;MAIN;\n"));
    EXPECT_TRUE(table.varsByName.isEmpty());
    EXPECT_TRUE(table.fbInstances.isEmpty());
}

} // namespace
