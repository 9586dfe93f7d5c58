// Test helper: compiles ST with the compiler, builds the C with the system gcc
// against a small host that plays the runtime (simulated tick, div0, IO
// areas, the clock "rtc_now" (s, min, h, day, month, year, weekday) and the
// random source that answers "rand_next"), runs the tasks and prints chosen
// C expressions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ProgramRun
{
    std::string st;
    int cycles = 1;
    int stepMs = 10;
    std::vector<std::string> prints; // C expressions, printed as long long (or "%s:" prefix for strings)
    std::string decls; // C declarations at file scope
    std::string setup; // C statements run after config_init__
    std::string perCycle; // C statements run before each cycle (variable "cycle" is the number)
    std::string cflags; // further gcc options for the program and the host
};

struct RunResult
{
    bool compiled = false;
    std::vector<std::string> messages;
    std::string buildLog;
    std::vector<std::string> values;
    std::string variables;
};

RunResult runProgram(const ProgramRun &run);
std::string libraryDir();
std::string scratchDir(const std::string &name);
// The whole file, or "" when it cannot be read.
std::string readFile(const std::string &path);
// Every compiler message, one a line, for a failed assertion.
std::string joinedMessages(const RunResult &r);
// Whether one of the messages is an error of `file` (a path that ends in it)
// at that line whose text holds `text`; the messages when none is.
testing::AssertionResult hasErrorAt(
    const std::vector<std::string> &messages, const std::string &file, int line, const std::string &text);
