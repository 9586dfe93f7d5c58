/*
 * Derives directories from the location of the running executable and from given file paths.
 * ProgramAnchor names a file that need not exist, so that AbsDir, which drops the last path
 * component, yields the folder holding it.
 */
#include "Paths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace plcconv {

std::string AbsFile(const std::string &file) { return file; }

std::string AbsDir(const std::string &file)
{
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::absolute(fs::path(file)), ec);
    // If links cannot be resolved, the path is at least made absolute and freed of "." and ".." by
    // text alone.
    if (ec)
        canonical = fs::absolute(fs::path(file)).lexically_normal();
    std::string text = canonical.string();
    // Without this, "/a/b/" would give "/a/b" as its parent instead of "/a".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    fs::path parent = fs::path(text).parent_path();
    return parent.empty() ? std::string("/") : parent.string();
}

std::string AbsNeighbourFile(const std::string &file, const std::vector<std::string> &args)
{
    fs::path result = AbsDir(file);
    for (const auto &part : args)
        result /= part;
    return result.string();
}

std::string AbsParentDir(const std::string &file, int level)
{
    fs::path dir = AbsDir(file);
    // Climbing stops at the root, however large level is.
    for (int i = 0; i < level; ++i)
        dir = dir.has_relative_path() ? dir.parent_path() : dir;
    return dir.string();
}

std::string ProgramFolder()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return AbsDir(".");
    return AbsDir(exe.string());
}

std::string ProgramAnchor(const std::string &subfolder)
{
    fs::path anchor = ProgramFolder();
    if (!subfolder.empty())
        anchor /= subfolder;
    return (anchor / "anchor").string();
}

std::string DataFolder() { return AbsDir(ProgramAnchor("plcopen")); }

std::string ThirdPartyPath(const std::string &name)
{
    // With the executable in /opt/x/bin, two levels above bin/util is /opt/x; Bpath climbs one and
    // starts from /opt/x/bin.
    return (fs::path(AbsParentDir(ProgramAnchor("util"), 2)) / name).string();
}

std::string Bpath(const std::vector<std::string> &names)
{
    fs::path result = AbsParentDir(ProgramAnchor("util"), 1);
    for (const auto &n : names)
        result /= n;
    return result.string();
}

} // namespace plcconv
