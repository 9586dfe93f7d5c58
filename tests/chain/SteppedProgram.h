// A program built as the simulator build does (pouconv for a PLCopen project,
// iec2c, Tabwright, the simulator's gcc into plc.dll), loaded into the test
// and run on simulated time: the test sets the tick, runs the tasks that are
// due and reads variables through the debug table by their IEC paths. The
// program has no clock, and its chance always draws the largest number.
#pragma once

#include "TestSupport.h"

#include "iec_runtime_interface.h"

#include <cstdint>
#include <map>
#include <string>

class SteppedProgram
{
public:
    SteppedProgram() = default;
    ~SteppedProgram();
    SteppedProgram(const SteppedProgram &) = delete;
    SteppedProgram &operator=(const SteppedProgram &) = delete;

    // Builds and loads Structured Text; false (with the failure recorded) when a step failed.
    bool loadStructuredText(const std::string &st);
    // The same from a PLCopen project through pouconv.
    bool loadProject(const std::string &xml);

    // Runs every cyclic task due at tick `ms` (its interval divides it), the
    // tick set to `ms` first. Ticks are run in rising order from 0.
    void runAt(uint64_t ms);
    // Runs the ticks from the next one up to and including `ms`, one a millisecond.
    void runUntil(uint64_t ms);

    // The value of the variable with this IEC path ("CONFIG0.RES0.INSTANCE0.T1.Q"),
    // integers, BOOL and TIME as they are, REAL and LREAL cut toward zero.
    long long value(const std::string &path) const;
    // Everything the build printed, for a failed assertion.
    const std::string &log() const { return m_log; }

private:
    bool build();
    const DebugVarDescriptor *descriptor(const std::string &path) const;

    twtest::ScratchDir m_dir;
    std::string m_log;
    void *m_lib = nullptr;
    PlcTaskEntry *m_tasks = nullptr;
    uint32_t m_taskCount = 0;
    DebugVarDescriptor *m_vars = nullptr;
    uint32_t m_varCount = 0;
    uint32_t *m_retain = nullptr;
    uint32_t m_retainCount = 0;
    uint32_t m_extra = 0;
    std::map<std::string, uint32_t> m_index;
    uint64_t m_next = 0;
};
