#pragma once

// The generator's chunk and interface records as the data-type, signal-path and
// expression generators use them, with a few small helpers.

#include "PLCGenException.h"
#include "PouTextAssembly.h"
#include "ProgramChunk.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace generator {

using plcgen::ChunkList;
using plcgen::InterfaceSection;
using plcgen::InterfaceVariable;
using plcgen::JoinList;
using plcgen::ProgramChunk;
using plcgen::TagMember;
using plcgen::TagPath;
using PLCGenException = plcgen::PLCGenException;

inline ProgramChunk Chunk(std::string text, TagPath tag = {}) { return ProgramChunk {std::move(text), std::move(tag)}; }

// A tag of these members, each converted once into a list of that size.
template<typename... Members> TagPath MakeTag(const Members &...members)
{
    std::vector<TagMember> path;
    path.reserve(sizeof...(Members));
    (path.emplace_back(members), ...);
    return TagPath(std::move(path));
}

inline TagPath Extend(const TagPath &path, TagMember member) { return path.extended(std::move(member)); }

inline std::string ChunkText(const ChunkList &chunks) { return plcgen::ChunksToText(chunks); }

// Located failure of a block call; the walk turns it into PLCGenException.
class BlockValueError : public std::runtime_error
{
public:
    explicit BlockValueError(const std::string &message) : std::runtime_error(message) { }
};

} // namespace generator
