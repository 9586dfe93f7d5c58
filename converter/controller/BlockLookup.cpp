/*
 * Looks a block type up in the library first and then among the project's POUs, returning a copy
 * of the description. The kind of the inputs decides how overloads are told apart; given types
 * that fit no library candidate lead on to the project.
 */
#include "BlockLookup.h"

namespace plcconv {

// Only the inputs both sides have are compared, so a differing count does not rule a candidate
// out, and an empty list accepts any.
static bool accepts(const BlockInfos &candidate, const std::vector<std::string> &given, const TypeTest &isOfType)
{
    size_t n = std::min(given.size(), candidate.inputs.size());
    for (size_t i = 0; i < n; ++i) {
        if (given[i] != "ANY" && !isOfType(given[i], candidate.inputs[i].type))
            return false;
    }
    return true;
}

std::optional<BlockInfos> GetBlockType(const StdBlockIndex &library, const std::string &typeName,
    const BlockInputs &inputs, const TypeTest &isOfType, const PouBlockSource &projectPou)
{
    auto it = library.entries.find(typeName);
    if (it != library.entries.end()) {
        const auto &candidates = it->second;
        if (inputs.kind == BlockInputs::Types) {
            for (const auto &candidate : candidates) {
                if (accepts(*candidate.second, inputs.types, isOfType))
                    return *candidate.second;
            }
        } else if (!candidates.empty()) {
            // A copy, because the types are overwritten below and the library must keep its own.
            BlockInfos held = *candidates.front().second;
            if (candidates.size() == 1)
                return held;
            if (inputs.kind == BlockInputs::Undefined)
                return std::nullopt;
            // Overloaded: a generic description on the first one's names.
            for (auto &p : held.inputs)
                p.type = "ANY";
            for (auto &p : held.outputs)
                p.type = "ANY";
            return held;
        }
    }
    if (!projectPou)
        return std::nullopt;
    auto pou = projectPou(typeName);
    if (!pou || inputs.kind != BlockInputs::Types)
        return pou;
    // Stricter than accepts(): the count and each type name must be equal, and "ANY" is no
    // wildcard.
    if (pou->inputs.size() != inputs.types.size())
        return std::nullopt;
    for (size_t i = 0; i < inputs.types.size(); ++i) {
        if (pou->inputs[i].type != inputs.types[i])
            return std::nullopt;
    }
    return pou;
}

BlockInfos GetBlockInfos(BlockInfos pouInfos)
{
    for (auto &input : pouInfos.inputs) {
        if (input.name == "CU" || input.name == "CD")
            input.modifier = "rising";
    }
    return pouInfos;
}

} // namespace plcconv
