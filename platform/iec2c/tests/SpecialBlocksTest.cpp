// The special-function blocks of the library run against traces of their
// documented behaviour: simulated tick, clock and random source.
#include "ProgramRunner.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Trace
{
    std::string vars; // declarations of the program (instances, inputs)
    std::string body; // ST run every cycle; k is the cycle number (INT)
    std::vector<std::string> outs; // DINT expressions recorded every cycle
    int cycles = 20;
    int stepMs = 10;
    std::string perCycle; // C run before each cycle ("cycle" is the number)
    std::string decls; // C at file scope
};

// one recorded row per expression, one value a cycle
std::vector<std::vector<long long>> record(const Trace &t)
{
    ProgramRun s;
    std::string vars = t.vars + "\nk : INT;";
    std::string body = t.body + "\n";
    for (size_t i = 0; i < t.outs.size(); ++i) {
        vars += "\ntr" + std::to_string(i) + " : ARRAY[0.." + std::to_string(t.cycles - 1) + "] OF DINT;";
        body += "tr" + std::to_string(i) + "[k] := " + t.outs[i] + ";\n";
    }
    body += "k := k + 1;";
    s.st = "PROGRAM main\nVAR\n" + vars + "\nEND_VAR\n" + body
        + "\nEND_PROGRAM\nCONFIGURATION Config0\n  RESOURCE Res0 ON PLC\n"
          "    TASK cyc(INTERVAL := T#10ms,PRIORITY := 1);\n    PROGRAM instance0 WITH cyc : main;\n"
          "  END_RESOURCE\nEND_CONFIGURATION\n";
    s.cycles = t.cycles;
    s.stepMs = t.stepMs;
    s.perCycle = t.perCycle;
    s.decls = t.decls;
    for (size_t i = 0; i < t.outs.size(); ++i)
        for (int c = 0; c < t.cycles; ++c)
            s.prints.push_back("RES0__INSTANCE0.TR" + std::to_string(i) + ".value.table[" + std::to_string(c) + "]");
    RunResult r = runProgram(s);
    std::vector<std::vector<long long>> rows(t.outs.size());
    EXPECT_TRUE(r.compiled) << joinedMessages(r);
    EXPECT_EQ(r.values.size(), t.outs.size() * size_t(t.cycles)) << r.buildLog;
    if (r.values.size() != t.outs.size() * size_t(t.cycles))
        return rows;
    for (size_t i = 0; i < t.outs.size(); ++i)
        for (int c = 0; c < t.cycles; ++c)
            rows[i].push_back(std::stoll(r.values[i * size_t(t.cycles) + size_t(c)]));
    return rows;
}

using twtest::bits;

// the values at chosen cycles
std::map<int, long long> at(const std::vector<long long> &row, std::initializer_list<int> cycles)
{
    std::map<int, long long> m;
    for (int c : cycles)
        m[c] = c < int(row.size()) ? row[size_t(c)] : -999999;
    return m;
}

std::string q(const std::string &inst) { return "BOOL_TO_DINT(" + inst + ".Q)"; }

} // namespace

TEST(SpecialBlocks, DelaysRetriggerAndReset)
{
    Trace t;
    t.vars = "a : On_Delay; b : Off_Delay; c : Wiping_Relay; d : Retentive_OnDelay; e : OnOff_Delay;";
    t.body = "a(Trg := (k >= 2 AND k < 12) OR (k >= 15 AND k < 18), T := T#0h0m0s50ms);\n"
             "b(Trg := (k >= 2 AND k < 5) OR k = 6 OR k = 13, R := k = 14, T := T#0h0m0s30ms);\n"
             "c(Trg := (k >= 2 AND k < 10) OR (k >= 12 AND k < 14) OR k >= 16, R := k = 17, T := T#0h0m0s40ms);\n"
             "d(Trg := k = 2 OR k = 4 OR k = 14, R := k = 12, T := T#0h0m0s50ms);\n"
             "e(Trg := (k >= 2 AND k < 8) OR (k >= 9 AND k < 12) OR (k >= 15 AND k < 22), R := k = 19 OR k = 20,"
             " TH := T#0h0m0s30ms, TL := T#0h0m0s20ms);";
    t.outs = {q("a"), q("b"), q("c"), q("d"), q("e")};
    t.cycles = 23;
    auto rows = record(t);
    ASSERT_EQ(rows.size(), 5u);
    // on 50 ms after the rise until the fall; the 30 ms pulse gives nothing
    EXPECT_EQ(bits(rows[0]), "00000001111100000000000");
    // 30 ms after the fall; the pulse at 6 starts the time again; R ends it at once
    EXPECT_EQ(bits(rows[1]), "00111111110001000000000");
    // at most 40 ms, ended early by Trg falling and by R
    EXPECT_EQ(bits(rows[2]), "00111100000011001000000");
    // the edge at 4 does not restart the time; only R clears Q
    EXPECT_EQ(bits(rows[3]), "00000001111100000001111");
    // the 10 ms gap at 8 is shorter than TL; R clears Q while Trg stays on
    EXPECT_EQ(bits(rows[4]), "00000111111111000010011");
}

TEST(SpecialBlocks, PulsesRandomAndStopwatch)
{
    Trace t;
    t.vars = "a : EdgeTriggered_WipingRelay; b : Asynchronous_PulseGenerator; c : Random_Generator;"
             " d : Stopwatch; e : EdgeTriggered_WipingRelay;";
    t.body = "a(Trg := k = 2 OR k = 14 OR k = 16, R := k = 19, TH := T#0h0m0s20ms, TL := T#0h0m0s10ms,"
             " PulseCycles := 3);\n"
             "b(En := k >= 2 AND k < 12, Inv := k >= 8, TH := T#0h0m0s20ms, TL := T#0h0m0s10ms);\n"
             "c(En := (k >= 2 AND k < 10) OR (k >= 15 AND k < 17), TH := T#0h0m0s50ms, TL := T#0h0m0s100ms);\n"
             "d(En := k >= 1 AND k < 6, Lap := k = 3, R := k = 8, TimeBase := 3);\n"
             "e(Trg := k = 2, TH := T#0h0m0s20ms, TL := T#0h0m0s10ms, PulseCycles := 0);";
    t.outs = {q("a"), q("b"), q("c"), "INT_TO_DINT(d.AQ) * 100 + INT_TO_DINT(d.LapAQ)", q("e")};
    t.cycles = 22;
    t.perCycle = "rand_next = 30;";
    auto rows = record(t);
    ASSERT_EQ(rows.size(), 5u);
    // three pulses of 20 ms with 10 ms pauses; a new edge starts them again; R ends them
    EXPECT_EQ(bits(rows[0]), "0011011011000011110000");
    // 20 on, 10 off from the rise; inverted from 8
    EXPECT_EQ(bits(rows[1]), "0011011000100000000000");
    // 30 ms drawn for both delays; the short enable at 15 is cancelled
    EXPECT_EQ(bits(rows[2]), "0000011111111000000000");
    EXPECT_EQ(at(rows[3], {0, 1, 3, 5, 6, 7, 8}),
        (std::map<int, long long> {{0, 0}, {1, 100}, {3, 303}, {5, 503}, {6, 503}, {7, 503}, {8, 0}}));
    // fewer than one pulse cycle counts as one
    EXPECT_EQ(bits(rows[4]), "0011000000000000000000");
}

TEST(SpecialBlocks, SwitchesWithPreWarning)
{
    Trace t;
    t.vars = "a : StairwayLightingSwitch; b : StairwayLightingSwitch; m1, m2, m3 : MultipleFunctionSwitch;";
    t.body = "a(Trg := k = 1 OR k = 14 OR k = 18, T := T#0h0m0s100ms, TI := T#0h0m0s30ms, TIL := T#0h0m0s10ms);\n"
             "b(Trg := k = 1, R := k = 3, T := T#0h0m0s100ms);\n"
             "m1(Trg := k = 1, T := T#0h0m0s100ms, TL := T#0h0m0s50ms, TI := T#0h0m0s30ms, TIL := T#0h0m0s10ms);\n"
             "m2(Trg := (k >= 1 AND k < 8) OR k = 20, T := T#0h0m0s100ms, TL := T#0h0m0s50ms);\n"
             "m3(Trg := k = 1 OR k = 4, T := T#0h0m0s100ms, TL := T#0h0m0s50ms);";
    t.outs = {q("a"), q("b"), q("m1"), q("m2"), q("m3")};
    t.cycles = 30;
    auto rows = record(t);
    ASSERT_EQ(rows.size(), 5u);
    // T is an off delay from the release (cycle 2, 15, 19); off for TIL, TI before its end;
    // the press at 18 stops T until its release
    EXPECT_EQ(bits(rows[0]), "011111111011001111111111110110");
    EXPECT_EQ(bits(rows[1]), "011000000000000000000000000000");
    EXPECT_EQ(bits(rows[2]), "011111111011000000000000000000");
    // held for TL: permanent light until the next edge
    EXPECT_EQ(bits(rows[3]), "011111111111111111110000000000");
    // a second edge switches off
    EXPECT_EQ(bits(rows[4]), "011100000000000000000000000000");
}

TEST(SpecialBlocks, WeeklyTimerCamsOverMidnightAndPulse)
{
    // one cycle a minute; "start" is the minute of the week the trace begins at (Monday 0:00 = 0)
    Trace t;
    t.vars = "a : Weekly_Timer; b : Weekly_Timer; c : Weekly_Timer;";
    t.body = "a(Monday_Cams1 := TRUE, Friday_Cams1 := TRUE, OnTimeHours_Cams1 := 8, OnTimeMinutes_Cams1 := 5,"
             " OffTimeHours_Cams1 := 8, OffTimeMinutes_Cams1 := 10,"
             " Saturday_Cams2 := TRUE, OnTimeHours_Cams2 := 8, OnTimeMinutes_Cams2 := 12, OffTimeDisabled_Cams2 := TRUE,"
             " Monday_Cams3 := TRUE, OnTimeDisabled_Cams3 := TRUE, OffTimeHours_Cams3 := 8, OffTimeMinutes_Cams3 := 14);\n"
             "b(Saturday_Cams1 := TRUE, OnTimeHours_Cams1 := 23, OnTimeMinutes_Cams1 := 58,"
             " OffTimeHours_Cams1 := 0, OffTimeMinutes_Cams1 := 2);\n"
             "c(Monday_Cams1 := TRUE, OnTimeHours_Cams1 := 8, OnTimeMinutes_Cams1 := 5,"
             " OffTimeHours_Cams1 := 8, OffTimeMinutes_Cams1 := 10, PulseOut_EN := TRUE);";
    t.outs = {q("a"), q("b"), q("c")};
    t.cycles = 18;
    t.stepMs = 60000;
    t.decls = "static int start_minute;\n"
              "static void set_clock(int32_t *r, int cycle) { int m = start_minute + cycle; r[1] = m % 60;"
              " r[2] = (m / 60) % 24; r[6] = (m / 1440) % 7 + 1; }";
    auto run = [&](int start) {
        Trace u = t;
        u.perCycle = "start_minute = " + std::to_string(start) + "; set_clock(rtc_now, cycle);";
        return record(u);
    };
    // Monday from 8:00
    auto mon = run(8 * 60);
    ASSERT_EQ(mon.size(), 3u);
    EXPECT_EQ(bits(mon[0]), "000001111100000000");
    EXPECT_EQ(bits(mon[2]), "000001000000000000");
    // Saturday 8:00: cam 2 switches the latch on at 8:12; Monday's off-only cam 3 does not act on Saturday
    auto sat = run(5 * 1440 + 8 * 60);
    ASSERT_EQ(sat.size(), 3u);
    EXPECT_EQ(bits(sat[0]), "000000000000111111");
    // Saturday 23:55 into Sunday: the cam crosses midnight and ends at 0:02
    auto night = run(5 * 1440 + 23 * 60 + 55);
    ASSERT_EQ(night.size(), 3u);
    EXPECT_EQ(bits(night[1]), "000111100000000000");
    // Sunday 23:55 into Monday: Sunday is not one of its days
    auto sunday = run(6 * 1440 + 23 * 60 + 55);
    ASSERT_EQ(sunday.size(), 3u);
    EXPECT_EQ(bits(sunday[1]), "000000000000000000");
}

TEST(SpecialBlocks, YearlyTimerCalendarEnds)
{
    // one cycle a day; the dates come from a table
    Trace t;
    t.vars = "y : Yearly_Timer; mo : Yearly_Timer; once : Yearly_Timer; p : Yearly_Timer;";
    t.body = "y(RecurrencePattern_Yearly := TRUE, RecurrenceRange_Begin := 2026, RecurrenceRange_End := 2027,"
             " OnDate_Month := 12, OnDate_Day := 25, OffDate_Month := 1, OffDate_Day := 6);\n"
             "mo(RecurrencePattern_Monthly := TRUE, RecurrencePattern_Yearly := TRUE, RecurrenceRange_Begin := 2026,"
             " RecurrenceRange_End := 2026, OnDate_Day := 28, OffDate_Day := 3);\n"
             "once(RecurrenceRange_Begin := 2026, RecurrenceRange_End := 2027, OnDate_Month := 3, OnDate_Day := 1,"
             " OffDate_Month := 2, OffDate_Day := 1);\n"
             "p(RecurrencePattern_Yearly := TRUE, OnDate_Month := 6, OnDate_Day := 1, OffDate_Month := 6,"
             " OffDate_Day := 3, PulseOut_EN := TRUE);";
    t.outs = {q("y"), q("mo"), q("once"), q("p")};
    t.decls = "static const int dates[][3] = {{2025, 12, 25}, {2026, 1, 5}, {2026, 12, 24}, {2026, 12, 25},"
              " {2027, 1, 5}, {2027, 1, 6}, {2027, 12, 25}, {2028, 1, 3}, {2028, 12, 25},"
              " {2026, 1, 30}, {2026, 2, 2}, {2026, 2, 3}, {2026, 12, 31}, {2027, 1, 2}, {2027, 1, 29},"
              " {2026, 2, 28}, {2026, 3, 1}, {2027, 1, 31}, {2027, 2, 1},"
              " {2026, 5, 31}, {2026, 6, 1}, {2026, 6, 2}};";
    t.cycles = 22;
    t.stepMs = 1000;
    t.perCycle = "rtc_now[5] = dates[cycle][0]; rtc_now[4] = dates[cycle][1]; rtc_now[3] = dates[cycle][2];";
    auto rows = record(t);
    ASSERT_EQ(rows.size(), 4u);
    // over the year end, only in the range; the off date is off
    EXPECT_EQ(bits(rows[0]).substr(0, 9), "000110110");
    // over the month end; December's run goes on into January of the next year
    EXPECT_EQ(bits(rows[1]).substr(9, 6), "110110");
    // once: from the on date of the first year to the off date of the last
    EXPECT_EQ(bits(rows[2]).substr(15, 4), "0110");
    EXPECT_EQ(bits(rows[2]).substr(12, 3), "111");
    // one cycle at the start
    EXPECT_EQ(bits(rows[3]).substr(19, 3), "010");
}

TEST(SpecialBlocks, CountersThresholdsAndHours)
{
    Trace t;
    t.vars = "h1, h2, h0 : Hours_Counter; f, f0 : Threshold_Trigger; u1, u2, u3 : UpDown_Counter;";
    t.body = "h1(En := k >= 1 AND k < 8, R := k = 10, Ral := k = 12, MaintenanceInterval_Minutes := 5,"
             " StartTimeForOT_Hours := 1);\n"
             "h2(En := k >= 1 AND k < 8, R := k = 10, MaintenanceInterval_Minutes := 5, Output_Set := TRUE);\n"
             "h0(En := TRUE);\n";
    t.outs = {"h1.MN", "BOOL_TO_DINT(h1.Q)", "BOOL_TO_DINT(h2.Q)", "h1.OT", "BOOL_TO_DINT(h0.Q)"};
    t.cycles = 14;
    t.stepMs = 60000;
    auto hours = record(t);
    ASSERT_EQ(hours.size(), 5u);
    EXPECT_EQ(hours[0], (std::vector<long long> {5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 5, 5, 5, 5}));
    EXPECT_EQ(bits(hours[1]), "00000111000000");
    EXPECT_EQ(bits(hours[2]), "00000111110000"); // stays high while En is 0
    EXPECT_EQ(at(hours[3], {7, 11, 12}), (std::map<int, long long> {{7, 67}, {11, 67}, {12, 60}}));
    EXPECT_EQ(bits(hours[4]), "00000000000000"); // no interval, no maintenance

    Trace c;
    c.vars = "f, f0 : Threshold_Trigger; u1, u2, u3 : UpDown_Counter;";
    c.body = "f(Fre := (k < 20 AND k MOD 2 = 1) OR (k >= 20 AND k < 30 AND k MOD 4 = 1) OR (k >= 30 AND k MOD 10 = 3),"
             " Threshold_On := 4, Threshold_Off := 2, TimeParameter := T#0h0m0s100ms);\n"
             "f0(Fre := k MOD 2 = 1, Threshold_On := 0);\n"
             "u1(Cnt := k MOD 2 = 1, Dir := k >= 10, R := k = 16, StartValue := 2, Threshold_On := 4, Threshold_Off := 3);\n"
             "u2(Cnt := k MOD 2 = 1, Dir := k >= 10, StartValue := 2, Threshold_On := 3, Threshold_Off := 5);\n"
             "u3(Cnt := k MOD 2 = 1, Dir := TRUE, StartValue := 1);";
    c.outs = {"INT_TO_DINT(f.Fa) * 10 + BOOL_TO_DINT(f.Q)", "INT_TO_DINT(f0.Fa) * 10 + BOOL_TO_DINT(f0.Q)",
        "u1.Cv * 10 + BOOL_TO_DINT(u1.Q)", "BOOL_TO_DINT(u2.Q)", "u3.Cv"};
    c.cycles = 41;
    auto counts = record(c);
    ASSERT_EQ(counts.size(), 5u);
    // above On switches on, between keeps, at most Off switches off
    EXPECT_EQ(at(counts[0], {9, 10, 20, 30, 40}),
        (std::map<int, long long> {{9, 0}, {10, 51}, {20, 51}, {30, 31}, {40, 10}}));
    EXPECT_EQ(counts[1][40], 0); // no gate time, no measurement
    EXPECT_EQ(at(counts[2], {0, 1, 3, 9, 15, 16}),
        (std::map<int, long long> {{0, 20}, {1, 30}, {3, 41}, {9, 71}, {15, 41}, {16, 20}}));
    EXPECT_EQ(bits(counts[3]).substr(0, 16), "0111100000000001"); // window 3 <= Cv < 5
    EXPECT_EQ(at(counts[4], {0, 1, 3, 40}), (std::map<int, long long> {{0, 1}, {1, 0}, {3, 0}, {40, 0}}));
}

TEST(SpecialBlocks, RelaysAndShiftRegister)
{
    Trace t;
    t.vars = "l : Latching_Relay; p1, p2 : Pulse_Relay; sr : Shift_Register;";
    t.body = "l(S := (k >= 2 AND k < 4) OR k = 10 OR k = 11, R := (k >= 6 AND k < 8) OR k = 10);\n"
             "p1(Trg := k = 1 OR k = 3, S := k = 5 OR k = 9, R := k = 7 OR k = 9);\n"
             "p2(Trg := k = 1 OR k = 3, S := k = 5 OR k = 9, R := k = 7 OR k = 9, Priority_Set := TRUE);\n"
             "sr(In := k = 1 OR k = 3, Trg := k MOD 2 = 1, Dir := k >= 8);";
    t.outs = {q("l"), q("p1"), q("p2"),
        "BOOL_TO_DINT(sr.S1) + BOOL_TO_DINT(sr.S2) * 2 + BOOL_TO_DINT(sr.S3) * 4 + BOOL_TO_DINT(sr.S4) * 8"
        " + BOOL_TO_DINT(sr.S5) * 16 + BOOL_TO_DINT(sr.S8) * 128"};
    t.cycles = 12;
    auto rows = record(t);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(bits(rows[0]), "001111000001"); // R has priority at 10
    EXPECT_EQ(bits(rows[1]), "011001100000"); // toggles, S, R; R priority at 9
    EXPECT_EQ(bits(rows[2]), "011001100111"); // S priority at 9
    EXPECT_EQ(at(rows[3], {1, 3, 5, 7, 9}), (std::map<int, long long> {{1, 1}, {3, 3}, {5, 6}, {7, 12}, {9, 6}}));
}

TEST(SpecialBlocks, AnalogScalingTriggersAndWatchdog)
{
    Trace t;
    t.vars = "amp, big : Analog_Amplifier; cmp : Analog_Comparator; dh, dw : Analog_DifferentialTrigger;"
             " th : Analog_ThresholdTrigger; wa, wb : Analog_Watchdog; x : INT; w : INT;";
    t.body = "IF k <= 10 THEN x := k * 10; ELSE x := (20 - k) * 10; END_IF;\n"
             "amp(Ax := k * 100, Gain := 1.50, Offset := -10);\n"
             "IF k MOD 2 = 0 THEN w := 5000; ELSE w := -5000; END_IF;\n"
             "big(Ax := w, Gain := 10.00);\n"
             "cmp(Ax := x, Ay := 20, Threshold_On := 50, Threshold_Off := 30);\n"
             "dh(Ax := x, Delta_On := 50, Delta_Differential := -20);\n"
             "dw(Ax := x, Delta_On := 20, Delta_Differential := 30);\n"
             "th(Ax := x, Gain := 2.00, Threshold_On := 100, Threshold_Off := 40);\n"
             "IF k < 5 OR k >= 10 THEN w := 100; ELSE w := 100 + (k - 4) * 10; END_IF;\n"
             "wa(En := k >= 2 AND k < 12, Ax := w, Threshold_Upper := 30, Threshold_Lower := 20);\n"
             "IF k < 5 OR k >= 10 THEN w := 100; ELSE w := 100 - (k - 4) * 10; END_IF;\n"
             "wb(En := k >= 2 AND k < 12, Ax := w, Threshold_Upper := 30, Threshold_Lower := 20);";
    t.outs = {"INT_TO_DINT(amp.AQ)", "INT_TO_DINT(big.AQ)", q("cmp"), "INT_TO_DINT(cmp.AQ)", q("dh"), q("dw"), q("th"),
        q("wa"), q("wb")};
    t.cycles = 20;
    auto rows = record(t);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(at(rows[0], {0, 2}), (std::map<int, long long> {{0, -10}, {2, 290}}));
    EXPECT_EQ(at(rows[1], {0, 1}), (std::map<int, long long> {{0, 32767}, {1, -32768}})); // kept in INT
    EXPECT_EQ(bits(rows[2]), "00000000111111100000"); // on above 50, off at 30
    EXPECT_EQ(rows[3][8], 60);
    EXPECT_EQ(bits(rows[4]), "00000011111111111000"); // hysteresis 50 / 30
    EXPECT_EQ(bits(rows[5]), "00011100000000011100"); // window 20 < v <= 50
    EXPECT_EQ(bits(rows[6]), "00000011111111111100"); // doubled: on above 100, off at 40
    EXPECT_EQ(bits(rows[7]).substr(0, 14), "00000000111100"); // more than 30 above the value at the enable
    EXPECT_EQ(bits(rows[8]).substr(0, 14), "00000001111100"); // more than 20 below it
}

TEST(SpecialBlocks, AnalogFilterMuxRampAndPwm)
{
    Trace t;
    t.vars = "f : Analog_Filter; f0 : Analog_Filter; mux : Analog_MUX; ramp : Analog_Ramp;"
             " p, pe, p0 : PWM;";
    t.body = "f(Ax := k * 8, NumberOfSamples := 8);\n"
             "f0(Ax := k * 8, NumberOfSamples := 0);\n"
             "mux(En := k >= 4, S1 := k MOD 4 >= 2, S2 := k MOD 2 = 1, V1 := 1, V2 := 2, V3 := 3, V4 := 32767);\n"
             "ramp(En := k >= 1, Sel := k >= 20, St := k = 40, Level1 := 100, Level2 := 300, SpeedOfChange := 1000,"
             " LargestOutputValue := 200, StartStopOffset := 20);\n"
             "p(En := TRUE, Ax := 300, PeriodicTime := T#0h0m0s100ms, Range_Max := 1000);\n"
             "pe(En := TRUE, Ax := 150, PeriodicTime := T#0h0m0s100ms, Range_Min := 100, Range_Max := 100);\n"
             "p0(En := TRUE, Ax := 300, Range_Max := 1000);";
    t.outs = {"INT_TO_DINT(f.AQ)", "INT_TO_DINT(f0.AQ)", "INT_TO_DINT(mux.AQ)", "INT_TO_DINT(ramp.AQ)", q("p"), q("pe"),
        q("p0")};
    t.cycles = 60;
    auto rows = record(t);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(at(rows[0], {0, 1, 7, 8, 20}), (std::map<int, long long> {{0, 0}, {1, 4}, {7, 28}, {8, 36}, {20, 132}}));
    EXPECT_EQ(rows[1][20], 160); // no samples counts as one
    EXPECT_EQ(at(rows[2], {3, 4, 5, 6, 7}),
        (std::map<int, long long> {{3, 0}, {4, 1}, {5, 2}, {6, 3}, {7, 32767}}));
    // 10 steps a cycle from 20 to 100, to the largest output value 200, down to 20 and off
    EXPECT_EQ(at(rows[3], {0, 1, 5, 9, 15, 20, 29, 35, 40, 56, 57, 59}),
        (std::map<int, long long> {{0, 0}, {1, 20}, {5, 60}, {9, 100}, {15, 100}, {20, 110}, {29, 200}, {35, 200},
            {40, 190}, {56, 30}, {57, 0}, {59, 0}}));
    EXPECT_EQ(bits(rows[4]).substr(0, 21), "111000000011100000001"); // 30 % of 100 ms
    EXPECT_EQ(bits(rows[5]).substr(0, 10), "1111111111"); // equal range ends: above them is all on
    EXPECT_EQ(bits(rows[6]).substr(0, 10), "0000000000"); // no period
}

TEST(SpecialBlocks, AverageValueMathematicInstructionAndMaxMin)
{
    Trace t;
    t.vars = "av, av0 : AverageValue; m1, m2, m3, m4, m5, m6 : MathematicInstruction;"
             " mn, mx, mxr, m2s, ax : MaxMin; x : INT;";
    t.body = "av(Enable := TRUE, Reset := k = 210, Ax := k, SamplingTime_Value := 1, SamplingTime_Type := 3,"
             " NumberOfSamples := 4);\n"
             "av0(Enable := TRUE, Ax := k, SamplingTime_Value := 1, SamplingTime_Type := 3, NumberOfSamples := 0);\n"
             "m1(En := TRUE, V1 := 10, V2 := 5, V3 := 3, V4 := 4, Operator_V2 := 2, Priority_V2 := 2,"
             " Operator_V3 := 1, Priority_V3 := 1);\n"
             "m2(En := TRUE, V1 := 10, V2 := 5, V3 := 3, V4 := 4, Operator_V2 := 2, Operator_V3 := 1);\n"
             "m3(En := TRUE, V1 := 10, V2 := 0, V3 := 1, V4 := 1, Operator_V1 := 3);\n"
             "m4(En := k < 3, V1 := -7, V2 := 2, V3 := 0, V4 := 0, Operator_V1 := 3, Output_Set := TRUE);\n"
             "m5(En := k < 3, V1 := -7, V2 := 2, Operator_V1 := 3);\n"
             "m6(En := TRUE, V1 := 300, V2 := 300, Operator_V1 := 2);\n"
             "CASE k OF 0: x := 50; 1: x := 80; 2: x := 20; 3: x := 60; ELSE x := 40; END_CASE;\n"
             "mn(Enable := k < 5, Ax := x);\n"
             "mx(Enable := k < 5, Ax := x, Mode := 1);\n"
             "mxr(Enable := k < 5, Ax := x, Mode := 1, Reset_Control := TRUE);\n"
             "m2s(Enable := k < 5, S1 := k >= 3, Ax := x, Mode := 2);\n"
             "ax(Enable := k < 5, Ax := x, Mode := 3);";
    t.outs = {"INT_TO_DINT(av.AQ)", "INT_TO_DINT(av0.AQ)", "INT_TO_DINT(m1.AQ)", "INT_TO_DINT(m2.AQ)",
        "INT_TO_DINT(m3.AQ) * 10 + BOOL_TO_DINT(m3.E)", "INT_TO_DINT(m4.AQ)", "INT_TO_DINT(m5.AQ)",
        "INT_TO_DINT(m6.AQ) * 10 + BOOL_TO_DINT(m6.E)", "INT_TO_DINT(mn.AQ)", "INT_TO_DINT(mx.AQ)",
        "INT_TO_DINT(mxr.AQ)", "INT_TO_DINT(m2s.AQ)", "INT_TO_DINT(ax.AQ)"};
    t.cycles = 212;
    auto rows = record(t);
    ASSERT_EQ(rows.size(), 13u);
    // four samples a second, at 250, 500, 750 and 1000 ms; Reset clears
    EXPECT_EQ(at(rows[0], {99, 100, 199, 200, 210, 211}),
        (std::map<int, long long> {{99, 0}, {100, 62}, {199, 62}, {200, 162}, {210, 0}, {211, 0}}));
    EXPECT_EQ(at(rows[1], {99, 100, 200}), (std::map<int, long long> {{99, 0}, {100, 100}, {200, 200}}));
    EXPECT_EQ(rows[2][0], 21); // 10 + 5 x 3 - 4 by priority
    EXPECT_EQ(rows[3][0], 41); // ((10 + 5) x 3) - 4 from the left
    EXPECT_EQ(rows[4][5], 1); // division by zero: E, AQ unchanged
    EXPECT_EQ(at(rows[5], {2, 5}), (std::map<int, long long> {{2, -3}, {5, -3}})); // kept while En is 0
    EXPECT_EQ(at(rows[6], {2, 5}), (std::map<int, long long> {{2, -3}, {5, 0}}));
    EXPECT_EQ(rows[7][1], 1); // 90000 is no INT
    EXPECT_EQ(at(rows[8], {0, 1, 2, 6}), (std::map<int, long long> {{0, 50}, {1, 50}, {2, 20}, {6, 20}}));
    EXPECT_EQ(at(rows[9], {0, 1, 2, 6}), (std::map<int, long long> {{0, 50}, {1, 80}, {2, 80}, {6, 80}}));
    EXPECT_EQ(at(rows[10], {4, 6}), (std::map<int, long long> {{4, 80}, {6, 40}})); // reset while disabled
    EXPECT_EQ(at(rows[11], {2, 3}), (std::map<int, long long> {{2, 20}, {3, 80}}));
    EXPECT_EQ(rows[12][3], 60);
}

TEST(SpecialBlocks, ClockAndRandomBuiltins)
{
    Trace t;
    t.vars = "r : DINT; n : UDINT;";
    t.body = "r := __GET_RTC(k);\nn := __RANDOM(UDINT#10);";
    t.outs = {"r", "UDINT_TO_DINT(n)", "UDINT_TO_DINT(__RANDOM(0))"};
    t.cycles = 9;
    t.perCycle = "rtc_now[0] = 7; rand_next = 23;";
    auto rows = record(t);
    ASSERT_EQ(rows.size(), 3u);
    // s, min, h, day, month, year, weekday; no field 7 or 8
    EXPECT_EQ(rows[0], (std::vector<long long> {7, 0, 12, 15, 6, 2026, 1, 0, 0}));
    EXPECT_EQ(rows[1][0], 3); // below n
    EXPECT_EQ(rows[2][0], 0);
}

TEST(SpecialBlocks, BuiltinsCheckTheirArguments)
{
    ProgramRun s;
    s.st = "PROGRAM main\nVAR r : DINT; END_VAR\nr := __GET_RTC();\nr := UDINT_TO_DINT(__RANDOM(1, 2));\n"
           "r := __GET_RTC(T#1s);\nEND_PROGRAM\n";
    RunResult r = runProgram(s);
    EXPECT_FALSE(r.compiled);
    const std::string m = joinedMessages(r);
    EXPECT_NE(m.find("__GET_RTC takes one argument"), std::string::npos) << m;
    EXPECT_NE(m.find("__RANDOM takes one argument"), std::string::npos) << m;
    EXPECT_NE(m.find("__GET_RTC"), m.rfind("__GET_RTC")) << m;
}
