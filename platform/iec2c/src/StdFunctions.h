// The table of standard functions, read from the converter's "iec_std.csv" (built
// into the compiler) and expanded the way the converter expands it, so that both
// accept the same set of functions.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace iec2c {

struct StdParam
{
    std::string name;
    std::string type; // concrete or generic (ANY_NUM ...)
};

struct StdFunction
{
    std::string name;
    std::string baseName; // name without its type parts: TO, ADD, NOT ...
    std::vector<StdParam> inputs;
    std::string outType;
    bool extensible = false;
    int baseInput = 1;
};

class StdFunctions
{
public:
    bool load(const std::string &csvText, std::string &error);
    const std::vector<StdFunction> &all() const { return m_all; }
    std::vector<const StdFunction *> find(const std::string &name) const;

    static const StdFunctions &builtin(); // the table built into the compiler, with the compiler's own beside it
    void add(const StdFunction &f);

private:
    std::vector<StdFunction> m_all;
    std::map<std::string, std::vector<size_t>> m_byName;
};

extern const char *const iecStdCsvText;

} // namespace iec2c
