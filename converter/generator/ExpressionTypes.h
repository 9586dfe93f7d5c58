#pragma once

// The generator's chunk and interface records as the data-type, signal-path and
// expression generators use them, with a few small helpers.

#include "PLCGenException.h"
#include "PouTextAssembly.h"
#include "ProgramChunk.h"

#include <cstdint>
#include <stdexcept>
#include <string>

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

inline TagPath Extend(const TagPath &path, TagMember member) { return path.extended(std::move(member)); }

inline std::string ChunkText(const ChunkList &chunks) { return plcgen::ChunksToText(chunks); }

// Located failure of a block call; the walk turns it into PLCGenException.
class BlockValueError : public std::runtime_error
{
public:
    explicit BlockValueError(const std::string &message) : std::runtime_error(message) { }
};

} // namespace generator
