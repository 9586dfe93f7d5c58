// What the blocks and conversions of the library compute, through the
// simulator's build (pouconv, iec2c, Tabwright, gcc) and on simulated time.
// Every expected value comes from IEC 61131-3 (the timing diagrams of the
// timers, the rounding of the conversions) or from what a special block's
// parameters name (an off delay, a pulse width, steps a second...).
#include "SteppedProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// A program of one task of `intervalMs` named main, instance0.
std::string withTask(const std::string &vars, const std::string &body, int intervalMs = 10)
{
    return "PROGRAM main\nVAR\n" + vars + "\nEND_VAR\n" + body
        + "\nEND_PROGRAM\nCONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n    TASK cyc(INTERVAL := T#"
        + std::to_string(intervalMs)
        + "ms,PRIORITY := 1);\n    PROGRAM instance0 WITH cyc : main;\n"
          "  END_RESOURCE\nEND_CONFIGURATION\n";
}

std::string var(const std::string &name) { return "CONFIG0.RES0.INSTANCE0." + name; }

// The tick of a cycle of the 10 ms task.
constexpr long long C(int cycle) { return 10LL * cycle; }

// One expected value at one tick: `path` below the program instance.
struct Row
{
    long long atMs;
    const char *path;
    long long want;
};

// Runs the program tick by tick and checks each row after the tasks of its tick ran.
void expectRows(SteppedProgram &p, std::vector<Row> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.atMs < b.atMs; });
    for (const Row &r : rows) {
        p.runUntil(uint64_t(r.atMs));
        EXPECT_EQ(p.value(var(r.path)), r.want) << r.path << " at " << r.atMs << " ms";
    }
}

// The values of each path below the program instance after each of the first
// `cycles` cycles of the 10 ms task of a program not run yet.
std::map<std::string, std::vector<long long>> record(
    SteppedProgram &p, int cycles, const std::vector<std::string> &paths)
{
    std::map<std::string, std::vector<long long>> rows;
    for (int c = 0; c < cycles; ++c) {
        p.runUntil(uint64_t(C(c)));
        for (const std::string &path : paths)
            rows[path].push_back(p.value(var(path)));
    }
    return rows;
}

using twtest::bits;

} // namespace

// TP, TON and TOF as the timing diagrams of 2.5.2.3.4 draw them: c is the
// cycle, 10 ms apart, counted from 0.
TEST(IecBlocksChain, TimersFollowTheTimingDiagrams)
{
    SteppedProgram p;
    ASSERT_TRUE(p.loadStructuredText(withTask("c : INT; tpA, tpB, tpC, tpD, tpE : TP; tonA : TON; tofA : TOF;",
        // A: a rising edge right after a pulse that ended while IN was FALSE
        "tpA(IN := c < 2 OR c >= 6, PT := T#50ms);\n"
        // B: edges during a pulse are not seen; the next edge after it starts one
        "tpB(IN := c MOD 2 = 0 AND c < 12, PT := T#50ms);\n"
        // C: IN longer than PT; D: IN rises again during the pulse and stays TRUE
        "tpC(IN := c >= 1 AND c < 9, PT := T#50ms);\n"
        "tpD(IN := c = 0 OR c >= 3, PT := T#50ms);\n"
        "tpE(IN := c >= 2, PT := T#0ms);\n"
        "tonA(IN := (c >= 2 AND c < 10) OR (c >= 12 AND c < 14), PT := T#30ms);\n"
        "tofA(IN := (c >= 2 AND c < 5) OR c = 7, PT := T#30ms);\n"
        "c := c + 1;")))
        << p.log();
    const auto rows = record(p, 15,
        {"TPA.Q", "TPA.ET", "TPB.Q", "TPB.ET", "TPC.Q", "TPC.ET", "TPD.Q", "TPD.ET", "TPE.Q", "TPE.ET", "TONA.Q",
            "TONA.ET", "TOFA.Q", "TOFA.ET"});
    struct Timeline
    {
        const char *block;
        const char *q; // one a cycle
        std::vector<long long> et;
    };
    const Timeline table[] = {
        // A: the pulse ends at 50 ms while IN is FALSE, so ET is 0, and the edge at 60 ms starts
        // a new pulse; at its end IN is TRUE and ET holds PT
        {"TPA", "111110111110000", {0, 10, 20, 30, 40, 0, 0, 10, 20, 30, 40, 50, 50, 50, 50}},
        // B: the edges at 20 and 40 ms fall in the pulse; the one at 60 ms starts the next
        {"TPB", "111110111110000", {0, 10, 20, 30, 40, 0, 0, 10, 20, 30, 40, 0, 0, 0, 0}},
        // C: IN longer than PT: ET holds PT until IN falls
        {"TPC", "011111000000000", {0, 0, 10, 20, 30, 40, 50, 50, 50, 0, 0, 0, 0, 0, 0}},
        // D: IN rises again during the pulse and stays TRUE
        {"TPD", "111110000000000", {0, 10, 20, 30, 40, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50}},
        // E: PT 0
        {"TPE", "000000000000000", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // TON: Q once IN has been TRUE for PT, ET held at PT; both 0 when IN falls
        {"TONA", "000001111100000", {0, 0, 0, 10, 20, 30, 30, 30, 30, 30, 0, 0, 0, 10, 0}},
        // TOF: Q PT after IN falls, a rise meanwhile starts over; ET held at PT until IN rises
        {"TOFA", "001111111110000", {0, 0, 0, 0, 0, 0, 10, 0, 0, 10, 20, 30, 30, 30, 30}},
    };
    for (const Timeline &t : table) {
        const std::string b = t.block;
        EXPECT_EQ(bits(rows.at(b + ".Q")), t.q) << b;
        EXPECT_EQ(rows.at(b + ".ET"), t.et) << b;
    }
}

namespace {

// A PLCopen project of one program "main" with these local variables and this FBD
// body, run by a 10 ms task.
std::string fbdProject(const std::string &variables, const std::string &body)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<project xmlns="http://www.plcopen.org/xml/tc6_0201" xmlns:xhtml="http://www.w3.org/1999/xhtml">
<fileHeader companyName="noxa" productName="fbd" productVersion="1" creationDateTime="2026-01-01T00:00:00"/>
<contentHeader name="fbd"><coordinateInfo><fbd><scaling x="1" y="1"/></fbd><ld><scaling x="1" y="1"/></ld>
<sfc><scaling x="1" y="1"/></sfc></coordinateInfo></contentHeader>
<types><dataTypes/><pous><pou name="main" pouType="program"><interface><localVars>
)" + variables + R"(
</localVars></interface><body><FBD>
)" + body + R"(</FBD></body></pou></pous></types>
<instances><configurations><configuration name="Config0"><resource name="Res0">
<task name="cyc" interval="T#10ms" priority="1"><pouInstance name="instance0" typeName="main"/></task>
</resource></configuration></configurations></instances></project>
)";
}

} // namespace

// The pulse of case A above, drawn in an FBD body and converted by pouconv.
TEST(IecBlocksChain, PulseOfAnFbdBody)
{
    const std::string in = "<connectionPointIn><connection refLocalId=\"";
    auto input = [](int id, const std::string &expr) {
        return "<inVariable localId=\"" + std::to_string(id) + "\"><position x=\"10\" y=\"" + std::to_string(id * 30)
            + "\"/><connectionPointOut/><expression>" + expr + "</expression></inVariable>\n";
    };
    auto block = [&](int id, const std::string &type, const std::string &instance,
                     const std::vector<std::pair<std::string, int>> &ins, const std::vector<std::string> &outs) {
        std::string b = "<block localId=\"" + std::to_string(id) + "\" typeName=\"" + type + "\""
            + (instance.empty() ? "" : " instanceName=\"" + instance + "\"") + "><position x=\"100\" y=\""
            + std::to_string(id * 30) + "\"/><inputVariables>";
        for (const auto &i : ins)
            b += "<variable formalParameter=\"" + i.first + "\">" + in + std::to_string(i.second)
                + "\"/></connectionPointIn></variable>";
        b += "</inputVariables><inOutVariables/><outputVariables>";
        for (const auto &o : outs)
            b += "<variable formalParameter=\"" + o + "\"><connectionPointOut/></variable>";
        return b + "</outputVariables></block>\n";
    };
    auto output = [&](int id, int from, const std::string &pin, const std::string &expr) {
        return "<outVariable localId=\"" + std::to_string(id) + "\"><position x=\"300\" y=\"" + std::to_string(id * 30)
            + "\"/>" + in + std::to_string(from) + "\" formalParameter=\"" + pin
            + "\"/></connectionPointIn><expression>" + expr + "</expression></outVariable>\n";
    };
    // IN := c < 2 OR c >= 6; the pulse, then c := c + 1
    const std::string fbd = input(1, "c") + input(2, "2") + input(3, "6") + input(4, "T#50ms") + input(5, "1")
        + block(6, "LT", "", {{"IN1", 1}, {"IN2", 2}}, {"OUT"}) + block(7, "GE", "", {{"IN1", 1}, {"IN2", 3}}, {"OUT"})
        + block(8, "OR", "", {{"IN1", 6}, {"IN2", 7}}, {"OUT"})
        + block(9, "TP", "pulse", {{"IN", 8}, {"PT", 4}}, {"Q", "ET"}) + output(10, 9, "Q", "q")
        + output(11, 9, "ET", "et") + block(12, "ADD", "", {{"IN1", 1}, {"IN2", 5}}, {"OUT"})
        + output(13, 12, "OUT", "c");
    const std::string xml = fbdProject(R"(<variable name="c"><type><INT/></type></variable>
<variable name="q"><type><BOOL/></type></variable><variable name="et"><type><TIME/></type></variable>
<variable name="pulse"><type><derived name="TP"/></type></variable>)", fbd);
    SteppedProgram p;
    ASSERT_TRUE(p.loadProject(xml)) << p.log();
    // q and et as in case A, cycle by cycle (2.5.2.3.4, the timing diagram of TP)
    const auto rows = record(p, 15, {"Q", "ET"});
    EXPECT_EQ(bits(rows.at("Q")), "111110111110000") << p.log();
    EXPECT_EQ(rows.at("ET"), (std::vector<long long> {0, 10, 20, 30, 40, 0, 0, 10, 20, 30, 40, 50, 50, 50, 50}))
        << p.log();
}

// A STRING of declared length 5 in an FBD body keeps the first five characters of
// what is stored in it (2.3.3.1, the declared length of a string).
TEST(IecBlocksChain, DeclaredStringLengthInAnFbdBody)
{
    const std::string xml = fbdProject(R"(<variable name="s"><type><string length="5"/></type></variable>
<variable name="l"><type><INT/></type></variable><variable name="same"><type><BOOL/></type></variable>)", R"(
<inVariable localId="1"><position x="10" y="30"/><connectionPointOut/><expression>'abcdefgh'</expression></inVariable>
<outVariable localId="2"><position x="300" y="30"/><connectionPointIn><connection refLocalId="1"/></connectionPointIn><expression>s</expression></outVariable>
<inVariable localId="3"><position x="10" y="90"/><connectionPointOut/><expression>s</expression></inVariable>
<inVariable localId="4"><position x="10" y="120"/><connectionPointOut/><expression>'abcde'</expression></inVariable>
<block localId="5" typeName="LEN"><position x="100" y="90"/><inputVariables><variable formalParameter="IN"><connectionPointIn><connection refLocalId="3"/></connectionPointIn></variable></inputVariables><inOutVariables/><outputVariables><variable formalParameter="OUT"><connectionPointOut/></variable></outputVariables></block>
<outVariable localId="6"><position x="300" y="90"/><connectionPointIn><connection refLocalId="5" formalParameter="OUT"/></connectionPointIn><expression>l</expression></outVariable>
<block localId="7" typeName="EQ"><position x="100" y="150"/><inputVariables><variable formalParameter="IN1"><connectionPointIn><connection refLocalId="3"/></connectionPointIn></variable><variable formalParameter="IN2"><connectionPointIn><connection refLocalId="4"/></connectionPointIn></variable></inputVariables><inOutVariables/><outputVariables><variable formalParameter="OUT"><connectionPointOut/></variable></outputVariables></block>
<outVariable localId="8"><position x="300" y="150"/><connectionPointIn><connection refLocalId="7" formalParameter="OUT"/></connectionPointIn><expression>same</expression></outVariable>
)");    SteppedProgram p;
    ASSERT_TRUE(p.loadProject(xml)) << p.log();
    p.runUntil(30);
    EXPECT_EQ(p.value("CONFIG0.RES0.INSTANCE0.L"), 5) << p.log();
    EXPECT_EQ(p.value("CONFIG0.RES0.INSTANCE0.SAME"), 1) << p.log();
}

// REAL and LREAL to every integer type round to the nearest integer, a tie to
// the even one (2.5.1.5.1, table 22 note b, after IEC 60559). Out of range
// results are kept at the type's limit and NaN gives 0.
TEST(IecBlocksChain, RealToIntegerRoundsHalfToEven)
{
    struct Conversion
    {
        const char *type;
        const char *expr;
        long long want;
    };
    const std::vector<Conversion> table = {
        {"SINT", "REAL_TO_SINT(REAL#0.5)", 0},
        {"SINT", "REAL_TO_SINT(REAL#1.5)", 2},
        {"SINT", "REAL_TO_SINT(REAL#-2.5)", -2},
        {"SINT", "LREAL_TO_SINT(LREAL#-3.5)", -4},
        {"SINT", "LREAL_TO_SINT(LREAL#126.5)", 126},
        {"SINT", "REAL_TO_SINT(REAL#1000.0)", 127},
        {"SINT", "REAL_TO_SINT(REAL#-128.5)", -128},
        {"INT", "REAL_TO_INT(REAL#2.5)", 2},
        {"INT", "REAL_TO_INT(REAL#-2.5)", -2},
        {"INT", "REAL_TO_INT(REAL#3.5)", 4},
        {"INT", "REAL_TO_INT(REAL#2.4999)", 2},
        {"INT", "REAL_TO_INT(REAL#2.5001)", 3},
        {"INT", "REAL_TO_INT(REAL#-2.6)", -3},
        {"INT", "LREAL_TO_INT(LREAL#0.5)", 0},
        {"INT", "LREAL_TO_INT(LREAL#1.5)", 2},
        {"INT", "LREAL_TO_INT(LREAL#-0.5)", 0},
        {"INT", "LREAL_TO_INT(LREAL#-1.5)", -2},
        {"INT", "LREAL_TO_INT(LREAL#32766.5)", 32766},
        {"INT", "LREAL_TO_INT(LREAL#32767.5)", 32767},
        {"INT", "LREAL_TO_INT(LREAL#-40000.0)", -32768},
        {"DINT", "REAL_TO_DINT(REAL#8388606.5)", 8388606},
        {"DINT", "REAL_TO_DINT(REAL#8388607.5)", 8388608},
        {"DINT", "REAL_TO_DINT(REAL#-10.5)", -10},
        {"DINT", "LREAL_TO_DINT(LREAL#-11.5)", -12},
        {"DINT", "LREAL_TO_DINT(LREAL#2147483646.5)", 2147483646},
        {"DINT", "LREAL_TO_DINT(LREAL#1.0E12)", 2147483647},
        {"LINT", "REAL_TO_LINT(REAL#-0.5)", 0},
        {"LINT", "REAL_TO_LINT(REAL#5.5)", 6},
        {"LINT", "LREAL_TO_LINT(LREAL#4503599627370494.5)", 4503599627370494LL},
        {"LINT", "LREAL_TO_LINT(LREAL#4503599627370495.5)", 4503599627370496LL},
        {"LINT", "LREAL_TO_LINT(LREAL#-4503599627370495.5)", -4503599627370496LL},
        {"USINT", "REAL_TO_USINT(REAL#0.5)", 0},
        {"USINT", "REAL_TO_USINT(REAL#2.5)", 2},
        {"USINT", "LREAL_TO_USINT(LREAL#254.5)", 254},
        {"USINT", "LREAL_TO_USINT(LREAL#255.5)", 255},
        {"USINT", "REAL_TO_USINT(REAL#-0.5)", 0},
        {"USINT", "REAL_TO_USINT(REAL#-7.0)", 0},
        {"UINT", "REAL_TO_UINT(REAL#1.5)", 2},
        {"UINT", "REAL_TO_UINT(REAL#4.5)", 4},
        {"UINT", "LREAL_TO_UINT(LREAL#65534.5)", 65534},
        {"UINT", "LREAL_TO_UINT(LREAL#70000.0)", 65535},
        {"UDINT", "REAL_TO_UDINT(REAL#6.5)", 6},
        {"UDINT", "LREAL_TO_UDINT(LREAL#7.5)", 8},
        {"UDINT", "LREAL_TO_UDINT(LREAL#4294967294.5)", 4294967294LL},
        {"ULINT", "REAL_TO_ULINT(REAL#8.5)", 8},
        {"ULINT", "LREAL_TO_ULINT(LREAL#9.5)", 10},
        {"ULINT", "LREAL_TO_ULINT(LREAL#4503599627370495.5)", 4503599627370496LL},
        {"INT", "LREAL_TO_INT(SQRT(LREAL#-1.0))", 0},
    };
    std::string vars = "k : INT;", body;
    for (size_t i = 0; i < table.size(); ++i) {
        vars += "\nv" + std::to_string(i) + " : " + table[i].type + ";";
        body += "v" + std::to_string(i) + " := " + table[i].expr + ";\n";
    }
    // the analog blocks convert their scaled value the same way: 13 x 0.5 is 6.5, so 6
    vars += "\namp, ampN, ampO : Analog_Amplifier; thr : Analog_ThresholdTrigger; dif : Analog_DifferentialTrigger;"
            "\ncmp : Analog_Comparator; wd : Analog_Watchdog; ramp : Analog_Ramp; pwm : PWM;";
    body += "amp(Ax := 13, Gain := 0.50); ampN(Ax := -13, Gain := 0.50); ampO(Ax := 15, Gain := 0.50);\n"
            "thr(Ax := 13, Gain := 0.50); dif(Ax := 13, Gain := 0.50); cmp(Ax := 14, Ay := 1, Gain := 0.50);\n"
            "wd(En := TRUE, Ax := 13, Gain := 0.50);\n"
            "ramp(En := TRUE, Level1 := 13, LargestOutputValue := 13, StartStopOffset := 13, Gain := 0.50);\n"
            // half of a 5 ms period is 2.5 ms: on for 2 ms of each period
            "pwm(En := TRUE, Ax := 50, PeriodicTime := T#5ms, Range_Max := 100, Gain := 1.00);\n"
            "k := k + 1;";
    SteppedProgram p;
    ASSERT_TRUE(p.loadStructuredText(withTask(vars, body, 1))) << p.log();
    p.runAt(0);
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string v = var("V" + std::to_string(i));
        if (std::string(table[i].type) == "ULINT")
            EXPECT_EQ((unsigned long long)p.value(v), (unsigned long long)table[i].want) << table[i].expr;
        else
            EXPECT_EQ(p.value(v), table[i].want) << table[i].expr;
    }
    expectRows(p,
        {
            {0, "AMP.AQ", 6},
            {0, "AMPN.AQ", -6},
            {0, "AMPO.AQ", 8},
            {0, "THR.AQ", 6},
            {0, "DIF.AQ", 6},
            {0, "CMP.AQ", 6},
            {0, "WD.AQ", 6},
            {0, "RAMP.AQ", 6},
            {0, "PWM.Q", 1},
            {1, "PWM.Q", 1},
            {2, "PWM.Q", 0},
            {4, "PWM.Q", 0},
            {5, "PWM.Q", 1},
            {6, "PWM.Q", 1},
            {7, "PWM.Q", 0},
        });
}

// The times of the special blocks as their parameters name them: c is the
// cycle of the 10 ms task.
TEST(IecBlocksChain, SpecialBlocksKeepTheirTimes)
{
    SteppedProgram p;
    ASSERT_TRUE(p.loadStructuredText(withTask(
        "c : INT; od : On_Delay; fd, fd2 : Off_Delay; wr : Wiping_Relay; ro : Retentive_OnDelay; oo : OnOff_Delay;\n"
        "ew : EdgeTriggered_WipingRelay; ap : Asynchronous_PulseGenerator; rg : Random_Generator; sw : Stopwatch;\n"
        "st1, st2, st3, st4 : StairwayLightingSwitch; mf1, mf2, mf3, mf4 : MultipleFunctionSwitch;\n"
        "hc : Hours_Counter; tt : Threshold_Trigger; ud : UpDown_Counter; av : AverageValue; pwm : PWM;",
        "od(Trg := (c >= 2 AND c < 12) OR (c >= 15 AND c < 18), T := T#50ms);\n"
        "fd(Trg := (c >= 2 AND c < 5) OR c = 7, T := T#30ms);\n"
        "fd2(Trg := c >= 2 AND c < 4, R := c = 5, T := T#50ms);\n"
        "wr(Trg := (c >= 2 AND c < 10) OR (c >= 12 AND c < 14), T := T#40ms);\n"
        "ro(Trg := c = 2 OR c = 4, R := c = 12, T := T#50ms);\n"
        "oo(Trg := (c >= 2 AND c < 8) OR (c >= 9 AND c < 12), TH := T#30ms, TL := T#20ms);\n"
        "ew(Trg := c = 2, TH := T#20ms, TL := T#10ms, PulseCycles := 3);\n"
        "ap(En := c >= 2 AND c < 12, TH := T#20ms, TL := T#10ms);\n"
        "rg(En := c >= 2 AND c < 10, TH := T#30ms, TL := T#50ms);\n"
        "sw(En := c >= 1 AND c < 6, Lap := c = 3, R := c = 10, TimeBase := 3);\n"
        // the button held for 150 ms: the light stays on while it is held and T runs from the release
        "st1(Trg := c >= 1 AND c < 16, T := T#100ms);\n"
        "st2(Trg := c = 1 OR c = 6, T := T#100ms);\n"
        "st3(Trg := c = 1, T := T#100ms, TI := T#30ms, TIL := T#10ms);\n"
        "st4(Trg := c >= 1 AND c < 5, R := c = 3, T := T#100ms);\n"
        "mf1(Trg := c >= 1 AND c < 4, T := T#100ms, TL := T#50ms);\n"
        "mf2(Trg := (c >= 1 AND c < 8) OR c = 20, T := T#100ms, TL := T#50ms);\n"
        "mf3(Trg := c = 1 OR c = 4, T := T#100ms, TL := T#50ms);\n"
        "mf4(Trg := c = 1, T := T#100ms, TI := T#30ms, TIL := T#10ms);\n"
        "hc(En := TRUE, MaintenanceInterval_Minutes := 2, StartTimeForOT_Hours := 1);\n"
        "tt(Fre := c MOD 2 = 1, Threshold_On := 4, Threshold_Off := 2, TimeParameter := T#100ms);\n"
        "ud(Cnt := c MOD 2 = 1, Dir := c >= 8, Threshold_On := 3, Threshold_Off := 2);\n"
        "av(Enable := TRUE, Ax := c, SamplingTime_Value := 1, SamplingTime_Type := 3, NumberOfSamples := 4);\n"
        "pwm(En := TRUE, Ax := 300, PeriodicTime := T#100ms, Range_Max := 1000, Gain := 1.00);\n"
        "c := c + 1;")))
        << p.log();
    const auto rows = record(p, 30,
        {"OD.Q", "FD.Q", "FD2.Q", "WR.Q", "RO.Q", "OO.Q", "EW.Q", "AP.Q", "RG.Q", "ST1.Q", "ST2.Q", "ST3.Q", "ST4.Q",
            "MF1.Q", "MF2.Q", "MF3.Q", "MF4.Q", "UD.Q", "PWM.Q", "SW.AQ", "SW.LAPAQ", "TT.FA", "TT.Q", "UD.CV"});
    const std::pair<const char *, const char *> outputs[] = {
        // On_Delay: Q T after the rise, with Trg; a pulse shorter than T gives nothing
        {"OD.Q", "000000011111000000000000000000"},
        // Off_Delay: Q with Trg and T after its fall; a new rise starts over; R ends it
        {"FD.Q", "001111111110000000000000000000"},
        {"FD2.Q", "001110000000000000000000000000"},
        // Wiping_Relay: at most T from the rise, less when Trg falls first
        {"WR.Q", "001111000000110000000000000000"},
        // Retentive_OnDelay: T from the first rise whatever Trg does, held until R
        {"RO.Q", "000000011111000000000000000000"},
        // OnOff_Delay: on TH after the rise, off TL after the fall; the 10 ms gap is shorter than TL
        {"OO.Q", "000001111111110000000000000000"},
        // EdgeTriggered_WipingRelay: three pulses of TH with TL between them
        {"EW.Q", "001101101100000000000000000000"},
        // Asynchronous_PulseGenerator: TH on, TL off from the rise of En
        {"AP.Q", "001101101101000000000000000000"},
        // Random_Generator, chance drawing the longest: on TH after the rise, off TL after the fall
        {"RG.Q", "000001111111111000000000000000"},
        // StairwayLightingSwitch: T is the off delay from the release (160 ms), not from the press
        {"ST1.Q", "011111111111111111111111110000"},
        // a new press stops T, its release (70 ms) starts it again
        {"ST2.Q", "011111111111111110000000000000"},
        // pre-warning: off for TIL, TI before the end of T (released at 20 ms, T ends at 120 ms)
        {"ST3.Q", "011111111011000000000000000000"},
        {"ST4.Q", "011000000000000000000000000000"},
        // MultipleFunctionSwitch: the off delay T from the release; held for TL, permanent light
        // until the next press; a press while on switches off; pre-warning as above
        {"MF1.Q", "011111111111110000000000000000"},
        {"MF2.Q", "011111111111111111110000000000"},
        {"MF3.Q", "011100000000000000000000000000"},
        {"MF4.Q", "011111111011000000000000000000"},
        // UpDown_Counter: on when Cv reaches On (3), off when it falls below Off (2)
        {"UD.Q", "000001111111100000000000000000"},
        // PWM: 30 % of each 100 ms period
        {"PWM.Q", "111000000011100000001110000000"},
    };
    for (const auto &o : outputs)
        EXPECT_EQ(bits(rows.at(o.first)), o.second) << o.first;
    EXPECT_EQ(rows.at("UD.CV"),
        (std::vector<long long> {
            0, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Stopwatch in 10 ms: En for 50 ms, the lap at 30 ms, R at cycle 10
    EXPECT_EQ(rows.at("SW.LAPAQ")[3], 3);
    EXPECT_EQ(rows.at("SW.AQ")[6], 5);
    EXPECT_EQ(rows.at("SW.AQ")[9], 5);
    EXPECT_EQ(rows.at("SW.AQ")[10], 0);
    // Threshold_Trigger: five rising edges in the first gate time of 100 ms, above On
    EXPECT_EQ(rows.at("TT.FA")[9], 0);
    EXPECT_EQ(rows.at("TT.FA")[10], 5);
    EXPECT_EQ(bits(rows.at("TT.Q")).substr(0, 12), "000000000011");
    expectRows(p,
        {
            // AverageValue: four samples a second (at 250, 500, 750 and 1000 ms), their mean at its end
            {C(99), "AV.AQ", 0},
            {C(100), "AV.AQ", 62},
            // Hours_Counter: a maintenance interval of 2 minutes, the operating time from 1 h
            {59990, "HC.MN", 2},
            {59990, "HC.OT", 60},
            {60000, "HC.MN", 1},
            {60000, "HC.OT", 61},
            {119990, "HC.MN", 1},
            {119990, "HC.Q", 0},
            {120000, "HC.MN", 0},
            {120000, "HC.Q", 1},
            {120000, "HC.OT", 62},
        });
}

// Analog_Ramp moves SpeedOfChange steps a second at any level and on any
// task interval: after t ms of ramp the level is the start plus
// SpeedOfChange * t / 1000 whole steps, up to its target.
TEST(IecBlocksChain, AnalogRampHoldsItsRate)
{
    struct Ramp
    {
        int from, to, speed;
    };
    const std::vector<Ramp> ramps
        = {{0, 50, 5}, {8000, 8050, 5}, {19950, 20000, 5}, {19990, 20000, 1}, {0, 20000, 10000}, {20000, 0, 3}};
    const int intervals[] = {1, 10, 100};
    std::string vars, bodies[3];
    for (size_t i = 0; i < ramps.size(); ++i)
        for (int t = 0; t < 3; ++t) {
            const std::string n = "r" + std::to_string(i) + "_" + std::to_string(intervals[t]);
            vars += n + " : Analog_Ramp;\n";
            bodies[t] += n + "(En := TRUE, Level1 := " + std::to_string(ramps[i].to)
                + ", LargestOutputValue := 20000, StartStopOffset := " + std::to_string(ramps[i].from)
                + ", SpeedOfChange := " + std::to_string(ramps[i].speed) + ", Gain := 1.00);\n";
        }
    std::string st;
    for (int t = 0; t < 3; ++t)
        st += "PROGRAM p" + std::to_string(intervals[t]) + "\nVAR_EXTERNAL\n" + vars + "END_VAR\n" + bodies[t]
            + "END_PROGRAM\n";
    st += "CONFIGURATION Config0\nVAR_GLOBAL\n" + vars + "END_VAR\n  RESOURCE Res0 ON PLC\n";
    for (int t = 0; t < 3; ++t)
        st += "    TASK t" + std::to_string(intervals[t]) + "(INTERVAL := T#" + std::to_string(intervals[t])
            + "ms,PRIORITY := " + std::to_string(t + 1) + ");\n    PROGRAM i" + std::to_string(intervals[t]) + " WITH t"
            + std::to_string(intervals[t]) + " : p" + std::to_string(intervals[t]) + ";\n";
    st += "  END_RESOURCE\nEND_CONFIGURATION\n";
    SteppedProgram p;
    ASSERT_TRUE(p.loadStructuredText(st)) << p.log();
    for (long long at : {0LL, 100LL, 1000LL, 2000LL, 5000LL, 9900LL, 10000LL, 12000LL, 60000LL}) {
        p.runUntil(uint64_t(at));
        for (size_t i = 0; i < ramps.size(); ++i) {
            const Ramp &r = ramps[i];
            const long long moved = std::min<long long>(r.speed * at / 1000, std::abs(r.to - r.from));
            const long long want = r.to >= r.from ? r.from + moved : r.from - moved;
            for (int interval : intervals) {
                const std::string n = "R" + std::to_string(i) + "_" + std::to_string(interval) + ".AQ";
                EXPECT_EQ(p.value("CONFIG0." + n), want) << n << " at " << at << " ms";
            }
        }
    }
}
