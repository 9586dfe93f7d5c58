// The names declared in one name space, letter case aside, as the compiler
// reads names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plcgen {

// Keeps views of the names entered, which must outlive it: one is asked
// about every variable of a project, so no name is copied.
class DeclaredNames
{
public:
    explicit DeclaredNames(size_t expected = 0);

    // Enters the name with its line, or throws PLCGenException "line <n>:
    // <where> Duplicate <what> [<name>] (first at line <m>)" when a name equal
    // to it in all but letter case is in already.
    void enter(const std::string &where, const char *what, const std::string &name, int line);

private:
    struct Slot
    {
        std::string_view name;
        size_t hash = 0;
        int line = 0;
        bool used = false;
    };

    void grow();

    std::vector<Slot> m_slots; // open addressing, a power of two long
    size_t m_count = 0;
};

} // namespace plcgen
