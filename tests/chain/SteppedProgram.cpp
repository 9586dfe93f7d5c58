/*
 * Builds a program into a shared library, loads it into the test process and drives it on a tick
 * that the test sets. Both load functions write their source into the scratch folder, generate the
 * C code and end in build(), which maps IEC paths to debug indices and lets InitIecPro fill the
 * table pointers and counts. After that runAt() and runUntil() call the task bodies, and value()
 * reads through the table. The tick is a file-wide variable shared by all instances, and loading a
 * program sets it back to 0, so two programs cannot be stepped side by side.
 */
#include "SteppedProgram.h"

#include "ChainSupport.h"
#include "Tabwright.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <sstream>

namespace {

const std::string A = NOXA_DIST_DIR;

// the firmware's services as the loaded program sees them: one program at a time
uint64_t g_tick;

uint64_t getTick() { return g_tick; }
int div0() { return 0; }
int logToHost(const char *, ...) { return 0; }
void *resolve(uint32_t) { return nullptr; }
// chance always draws the longest time: a random delay of at most TH is TH
uint32_t longestChance(uint32_t n) { return n == 0 ? 0 : n - 1; }

// The program finds its services here by name; any other name gives null.
void *lookup(const char *name)
{
    if (std::strcmp(name, "GetTick") == 0)
        return reinterpret_cast<void *>(&getTick);
    if (std::strcmp(name, "div0") == 0)
        return reinterpret_cast<void *>(&div0);
    if (std::strcmp(name, "rand") == 0)
        return reinterpret_cast<void *>(&longestChance);
    return nullptr;
}

// where an entry's value stands: inputs, outputs and located variables through a cell
const void *valueOf(const DebugVarDescriptor &d)
{
    // From 20 upward the entry points to a cell that holds the value's address, so one more step
    // is needed. Code 35, for example, is base type 15 behind a cell.
    return d.typeCode >= 20 ? *static_cast<void *const *>(d.value) : d.value;
}

} // namespace

SteppedProgram::~SteppedProgram()
{
    // Runs before the members are destroyed, so the library is unloaded while m_dir still exists.
    if (m_lib)
        ::dlclose(m_lib);
}

bool SteppedProgram::loadStructuredText(const std::string &st)
{
    twtest::writeFile(m_dir.file("source.st"), st);
    twtest::generateFromSource(A, m_dir.path(), m_dir.file("source.st"));
    // A fatal failure inside a helper only leaves that helper, so it has to be asked for here
    // before going on.
    return !::testing::Test::HasFatalFailure() && build();
}

bool SteppedProgram::loadProject(const std::string &xml)
{
    twtest::writeFile(m_dir.file("plc.xml"), xml);
    const twtest::StepResult converted
        = twtest::runStep(A + "/xml2bin/pouconv/pouconv", {m_dir.file("plc.xml"), m_dir.file("plc.st")});
    m_log += converted.output;
    twtest::expectStep(converted, "pouconv");
    if (::testing::Test::HasFatalFailure())
        return false;
    twtest::generateFromSource(A, m_dir.path(), m_dir.file("plc.st"));
    return !::testing::Test::HasFatalFailure() && build();
}

bool SteppedProgram::build()
{
    m_log += twtest::readFile(m_dir.file("plc.st"));
    twtest::buildSimulatorLibrary(A, m_dir.path());
    if (::testing::Test::HasFatalFailure())
        return false;
    std::ostringstream out, err;
    tabwright::Tabwright reader(m_dir.path(), m_dir.path(), out, err);
    if (!reader.GetIECProgramsAndVariables()) {
        ADD_FAILURE() << "the debug table cannot be read: " << err.str();
        return false;
    }
    // The position in the reader's list becomes the index into m_vars, so both must have the same
    // order.
    uint32_t i = 0;
    for (const tabwright::Record &r : *reader.debugVariables())
        m_index[r.at("IEC_path")] = i++;
    // RTLD_NOW binds every function at load, so a missing symbol fails here and not in the middle
    // of a run.
    m_lib = ::dlopen(m_dir.file("plc.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_lib) {
        ADD_FAILURE() << ::dlerror();
        return false;
    }
    auto init = reinterpret_cast<InitIecProFunction>(::dlsym(m_lib, "InitIecPro"));
    if (!init) {
        ADD_FAILURE() << "plc.dll exports no InitIecPro";
        return false;
    }
    g_tick = 0;
    IecRuntimeInterface record {IEC_RUNTIME_MARKER, IEC_RUNTIME_VERSION, &logToHost, &resolve, &lookup, &m_tasks,
        &m_taskCount, &m_vars, &m_varCount, &m_retain, &m_retainCount, &m_extra, IEC_RUNTIME_MARKER};
    IecRuntimeInterface *cell = &record;
    // With differing counts, paths would lead to the wrong entries, so this is treated as a failed
    // load.
    if (init(1, &cell) != 0 || m_varCount != m_index.size()) {
        ADD_FAILURE() << "InitIecPro refused the program or its table differs from VARIABLES.csv";
        return false;
    }
    return true;
}

void SteppedProgram::runAt(uint64_t ms)
{
    g_tick = ms;
    // The test for a zero interval must come before the modulo, which would otherwise divide by
    // zero. An interval of 10 is due at 0, 10, 20.
    for (uint32_t t = 0; t < m_taskCount; ++t)
        if (m_tasks[t].kind == 0 && m_tasks[t].trigger.intervalMs != 0 && ms % m_tasks[t].trigger.intervalMs == 0)
            m_tasks[t].body();
    // runUntil() carries on from here: after runAt(50), runUntil(52) runs 51 and 52.
    m_next = ms + 1;
}

void SteppedProgram::runUntil(uint64_t ms)
{
    while (m_next <= ms)
        runAt(m_next);
}

const DebugVarDescriptor *SteppedProgram::descriptor(const std::string &path) const
{
    const auto at = m_index.find(path);
    // The index is filled before the library is loaded, so a path can be known while m_vars is
    // still null.
    if (at == m_index.end() || !m_vars) {
        ADD_FAILURE() << "no variable " << path;
        return nullptr;
    }
    return &m_vars[at->second];
}

long long SteppedProgram::value(const std::string &path) const
{
    const DebugVarDescriptor *d = descriptor(path);
    if (!d)
        return -999999;
    const void *p = valueOf(*d);
    // The remainder strips the pointer forms: 15, 35 and 55 all read as base type 15.
    switch (d->typeCode % 20) {
    case IEC_BASE_REAL:
        return (long long)*static_cast<const float *>(p);
    case IEC_BASE_LREAL:
        return (long long)*static_cast<const double *>(p);
    case IEC_BASE_SINT:
        return *static_cast<const int8_t *>(p);
    case IEC_BASE_INT:
        return *static_cast<const int16_t *>(p);
    case IEC_BASE_DINT:
    case IEC_BASE_TIME:
        return *static_cast<const int32_t *>(p);
    case IEC_BASE_LINT:
        return *static_cast<const int64_t *>(p);
    case IEC_BASE_USINT:
    case IEC_BASE_BYTE:
    case IEC_BASE_BOOL:
        return *static_cast<const uint8_t *>(p);
    case IEC_BASE_UINT:
    case IEC_BASE_WORD:
        return *static_cast<const uint16_t *>(p);
    case IEC_BASE_UDINT:
    case IEC_BASE_DWORD:
    case IEC_BASE_TOD:
    case IEC_BASE_DATE:
    case IEC_BASE_DT:
        return *static_cast<const uint32_t *>(p);
    case IEC_BASE_ULINT:
    case IEC_BASE_LWORD:
        return (long long)*static_cast<const uint64_t *>(p);
    default:
        ADD_FAILURE() << path << " has no number type";
        return -999999;
    }
}
