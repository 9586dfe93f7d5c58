// The program folder must be laid out as the IDE looks for its tools.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The paths below append a string that starts with a slash, so the macro's folder needs no slash
// at its end.
const std::string A = NOXA_DIST_DIR;

// stat follows links, so a link to a program passes. The regular-file test matters because folders
// usually carry the execute bit too, and access alone would accept them.
bool isExecutableFile(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The command goes through the shell, which splits it at spaces. std::system gives a raw wait
// status, so the exit code has to be unpacked; -1 stands for a shell that could not be started or
// did not exit normally.
int runStatus(const std::string &command)
{
    const int raw = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A new folder under TMPDIR (or /tmp), removed when the case ends, also when it fails.
struct TempDir
{
    TempDir()
    {
        const char *base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/noxa_dist_XXXXXX";
        // mkdtemp writes the final name over the X characters in tmpl. On failure path stays
        // empty, which the test cases assert on and the destructor checks.
        if (::mkdtemp(tmpl.data()))
            path = tmpl;
    }
    ~TempDir()
    {
        // With an error_code, remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

} // namespace

TEST(DistLayout, ProgramsStandWhereTheIdeLooks)
{
    for (const char *rel : {"/Vantrel", "/xml2bin/pouconv/pouconv", "/xml2bin/pouconv/Tabwright",
                            "/xml2bin/matiec/iec2c", "/xml2bin/mingw/bin/gcc",
                            "/xml2bin/gcc/bin/arm-none-eabi-gcc", "/xml2bin/gcc/bin/arm-none-eabi-objcopy",
                            "/xml2bin/gcc/bin/arm-none-eabi-size", "/simulation/Kordaview"})
        EXPECT_TRUE(isExecutableFile(A + rel)) << rel;
}

TEST(DistLayout, EveryModelFolderHasItsFirmwareAndItLoads)
{
    for (const char *model : {"noxa1", "noxa2", "noxa3"}) {
        const std::string lib = A + "/simulation/" + model + "/Kordasim.dll";
        // RTLD_NOW resolves the library's undefined functions at load, so a missing one fails here
        // and not at its first call. RTLD_LOCAL keeps one model's symbols from serving the next.
        void *handle = ::dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << lib << ": " << ::dlerror();
        EXPECT_NE(::dlsym(handle, "main"), nullptr) << lib;
        ::dlclose(handle);
    }
}

TEST(DistLayout, PouconvWithoutBothPathsEndsWithMinusOne)
{
    // An exit status keeps only its low eight bits, so -1 arrives as 255.
    EXPECT_EQ(runStatus(A + "/xml2bin/pouconv/pouconv"), 255);
    EXPECT_EQ(runStatus(A + "/xml2bin/pouconv/pouconv only-one"), 255);
}

TEST(DistLayout, HostWrapperBuildsALoadableSharedObject)
{
    const TempDir scratch;
    const std::string &dir = scratch.path;
    ASSERT_FALSE(dir.empty());
    // The temporary stream closes at the end of this statement, so the source is on disk before
    // gcc reads it.
    std::ofstream(dir + "/t.c") << "int answer(void) { return 42; }\n";
    ASSERT_EQ(runStatus(A + "/xml2bin/mingw/bin/gcc -shared -fPIC -o " + dir + "/t.so " + dir + "/t.c"), 0);
    void *handle = ::dlopen((dir + "/t.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    auto answer = reinterpret_cast<int (*)()>(::dlsym(handle, "answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    ::dlclose(handle);
}

TEST(DistLayout, ArmWrappersBuildForCortexM4WithHardFloat)
{
    const TempDir scratch;
    const std::string &dir = scratch.path;
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/t.c") << "float scale(float x) { return x * 1.5f; }\n";
    const std::string bin = A + "/xml2bin/gcc/bin/";
    // With -c the run stops before linking, so it needs no startup code or linker script. Both
    // tools below read t.o, hence ASSERT here and EXPECT there.
    ASSERT_EQ(runStatus(bin + "arm-none-eabi-gcc -mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16 -c -o "
                        + dir + "/t.o " + dir + "/t.c"),
              0);
    EXPECT_EQ(runStatus(bin + "arm-none-eabi-size " + dir + "/t.o"), 0);
    EXPECT_EQ(runStatus(bin + "arm-none-eabi-objcopy -O binary " + dir + "/t.o " + dir + "/t.bin"), 0);
}
