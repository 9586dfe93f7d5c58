#include "HugePages.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace pouconv {

namespace {

constexpr const char *kSetting = "glibc.malloc.hugetlb";

// "always [madvise] never": huge pages only for memory that asks for them.
bool hugePagesOnRequest()
{
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(mode, line) && line.find("[madvise]") != std::string::npos;
}

} // namespace

void RequestHugePages(char **argv)
{
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    const std::string before = tunables ? tunables : "";
    if (before.find(kSetting) != std::string::npos || !hugePagesOnRequest())
        return;
    const std::string request = std::string(kSetting) + "=1";
    const std::string after = before.empty() ? request : before + ":" + request;
    if (setenv("GLIBC_TUNABLES", after.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not started again: on as it is, with the environment it was given.
    if (tunables)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

} // namespace pouconv
