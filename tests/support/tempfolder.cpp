#include "tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace testfolders {
namespace {

// Every firmware test starts its own data folder with a program library in it;
// left behind they fill the disk run after run.
struct Made {
    std::mutex lock;
    std::vector<std::string> folders;
    pid_t owner = getpid();
    ~Made()
    {
        // a forked child that exits must not remove its parent's folders
        if (getpid() != owner)
            return;
        std::error_code ec;
        for (const std::string &f : folders)
            std::filesystem::remove_all(f, ec);
    }
};

Made &made()
{
    static Made m;
    return m;
}

} // namespace

std::string makeTempFolder(const std::string &prefix)
{
    const char *base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
        return std::string();
    Made &m = made();
    std::lock_guard<std::mutex> g(m.lock);
    m.folders.emplace_back(buf.data());
    return m.folders.back();
}

} // namespace testfolders
