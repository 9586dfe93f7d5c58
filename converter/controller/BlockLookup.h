// Finding a callable block by type name: the standard library first (with
// overload choice by input types), then the project's own POUs.
#pragma once

#include "StdFunctionTable.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plcconv {

struct BlockInputs
{
    enum Kind { Whatever, Undefined, Types };
    Kind kind = Whatever;
    std::vector<std::string> types; // for Types; "ANY" for an unknown input

    static BlockInputs whatever() { return {}; }
    static BlockInputs undefined() { return {Undefined, {}}; }
    static BlockInputs of(std::vector<std::string> t) { return {Types, std::move(t)}; }

    // One text for a type name and these inputs: the key of the answers kept.
    std::string keyFor(const std::string &typeName) const
    {
        std::string key = typeName;
        key += '\0';
        key += char('0' + kind);
        for (const auto &t : types) {
            key += '\0';
            key += t;
        }
        return key;
    }
};

// The controller's type test (user types reduced to their base type).
using TypeTest = std::function<bool(const std::string &type, const std::string &reference)>;
// The description of the project POU of that name, when there is exactly one.
using PouBlockSource = std::function<std::optional<BlockInfos>(const std::string &name)>;

std::optional<BlockInfos> GetBlockType(const StdBlockIndex &library, const std::string &typeName,
    const BlockInputs &inputs, const TypeTest &isOfType, const PouBlockSource &projectPou);

// A library POU's description: CU and CD become rising-edge inputs.
BlockInfos GetBlockInfos(BlockInfos pouInfos);

} // namespace plcconv
