#pragma once

// Records shared by the data-type, signal-path and expression generators:
// text chunks with their tag paths, interface sections and the two error kinds.

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace generator {

// One member of a tag path: a text or an integer (local ids, indexes).
using TagMember = std::variant<std::string, long long>;
using TagPath = std::vector<TagMember>;

struct ProgramChunk
{
    std::string text;
    TagPath tag;

    bool operator==(const ProgramChunk &o) const { return text == o.text && tag == o.tag; }
    bool operator!=(const ProgramChunk &o) const { return !(*this == o); }
};

using ChunkList = std::vector<ProgramChunk>;

inline ProgramChunk Chunk(std::string text, TagPath tag = {}) { return ProgramChunk {std::move(text), std::move(tag)}; }

inline TagPath Extend(TagPath path, TagMember member)
{
    path.push_back(std::move(member));
    return path;
}

// The lists in order with the separator chunks between neighbours.
inline ChunkList JoinList(const ChunkList &separator, const std::vector<ChunkList> &lists)
{
    ChunkList out;
    for (size_t i = 0; i < lists.size(); ++i) {
        if (i > 0)
            out.insert(out.end(), separator.begin(), separator.end());
        out.insert(out.end(), lists[i].begin(), lists[i].end());
    }
    return out;
}

inline std::string ChunkText(const ChunkList &chunks)
{
    std::string s;
    for (const auto &c : chunks)
        s += c.text;
    return s;
}

struct InterfaceVariable
{
    std::string type;
    std::string name;
    std::optional<std::string> address;
    std::optional<std::string> initialValue;
};

struct InterfaceSection
{
    std::string keyword;
    std::optional<std::string> qualifier;
    bool located = false;
    std::vector<InterfaceVariable> variables;
};

// Fatal generator error: ends the generation, its text goes to the error list.
class PLCGenException : public std::runtime_error
{
public:
    explicit PLCGenException(const std::string &message) : std::runtime_error(message) { }
};

// Located failure of a block call; the walk turns it into PLCGenException.
class BlockValueError : public std::runtime_error
{
public:
    explicit BlockValueError(const std::string &message) : std::runtime_error(message) { }
};

} // namespace generator
