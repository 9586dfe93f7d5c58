// Helpers shared by the tests: scratch folders, files, child processes.
#pragma once

#include <string>
#include <vector>

namespace twtest {

// A fresh folder below TMPDIR (or /tmp), removed with everything in it on destruction.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::string &path() const { return dir; }
    std::string file(const std::string &name) const { return dir + "/" + name; }

private:
    std::string dir;
};

void writeFile(const std::string &path, const std::string &bytes);
std::string readFile(const std::string &path);
bool fileExists(const std::string &path);
// A trace of BOOL values (one a cycle) as a string of 0 and 1.
std::string bits(const std::vector<long long> &trace);
std::vector<std::string> listDir(const std::string &path);

struct StepResult
{
    int exitCode = -1;
    std::string output; // standard output and error, merged
};

// Starts program with exactly these arguments (no shell), PATH prefixed by
// pathPrefix when it is not empty, and waits for it.
StepResult runStep(
    const std::string &program, const std::vector<std::string> &args, const std::string &pathPrefix = std::string());

} // namespace twtest
