// Element-order table: POU name to the local ids of its diagram statements,
// in insertion order, and its text form (the ".lst" file).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plcconv {

class ActSeq
{
public:
    // The list of a POU, created at its first use.
    std::vector<int64_t> &operator[](const std::string &pou);
    const std::vector<std::pair<std::string, std::vector<int64_t>>> &entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }
    std::string text() const;

private:
    std::vector<std::pair<std::string, std::vector<int64_t>>> m_entries;
    std::vector<std::pair<std::string, size_t>> m_index; // sorted by name
};

// A name written as a quoted, escaped text literal.
std::string QuotedName(const std::string &name);

} // namespace plcconv
