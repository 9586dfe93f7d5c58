// A piece of generated text with the tag path of the item it belongs to.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace plcgen {

using TagMember = std::variant<std::string, int64_t, std::pair<int64_t, int64_t>>;
using TagPath = std::vector<TagMember>;

struct ProgramChunk
{
    std::string text;
    TagPath tag;
    bool operator==(const ProgramChunk &o) const { return text == o.text && tag == o.tag; }
};

using ChunkList = std::vector<ProgramChunk>;

// Text form of a chunk list, used to compare expression leaves.
std::string ChunkListText(const ChunkList &chunks);
std::string ChunksToText(const ChunkList &chunks);

ChunkList JoinList(const ChunkList &separator, const std::vector<ChunkList> &lists);

} // namespace plcgen
