/*
 * Answers the generator's questions from a map in memory, so that walks can be tested without
 * loading a project. Tests fill the map through add or change its entries directly, and the
 * generator reads it through the DiagramHost overrides. Nothing is cached, so a change shows at
 * the next query. Requests for POUs and block types are also logged, which lets a test check which
 * were made and in what order.
 */
#pragma once

// A diagram of hand-made elements for the walk and the modifiers.

#include "Expression.h"

#include <map>
#include <string>
#include <vector>

namespace generator {

struct FakeElement
{
    ElementKind kind = ElementKind::Other;
    std::string text; // expression, contact variable, connector name or block type
    Modifiers modifiers;
    std::vector<int64_t> inputs;
    std::optional<std::string> usedEno;
};

class FakeDiagram : public DiagramHost
{
public:
    // The map sorts by id, so ElementsInOrder lists elements by ascending id and not in the order
    // they were added.
    std::map<int64_t, FakeElement> elements;
    std::vector<std::string> knownBlocks {"ADD"};
    std::vector<std::string> generatedPous;
    std::vector<std::string> blockLookups;
    bool blockFails = false;

    void add(int64_t id, ElementKind kind, std::string text = {}, std::vector<int64_t> inputs = {}, Modifiers m = {})
    {
        // The assignment replaces an existing element completely and clears usedEno, so a test has
        // to set that field after calling add.
        elements[id] = FakeElement {kind, std::move(text), m, std::move(inputs), std::nullopt};
    }
    static std::vector<Connection> links(const std::vector<int64_t> &ids)
    {
        std::vector<Connection> out;
        for (int64_t id : ids)
            out.push_back(Connection {id, std::nullopt, nullptr});
        return out;
    }

    ElementKind KindOf(int64_t id) const override
    {
        // An unknown id is a valid question here and gives None. The other getters use at(), which
        // throws std::out_of_range, so the kind has to be asked first.
        auto it = elements.find(id);
        return it == elements.end() ? ElementKind::None : it->second.kind;
    }
    std::string ExpressionOf(int64_t id) const override { return elements.at(id).text; }
    std::string ContactVariable(int64_t id) const override { return elements.at(id).text; }
    Modifiers ModifiersOf(int64_t id) const override { return elements.at(id).modifiers; }
    std::vector<Connection> InputConnections(int64_t id) const override { return links(elements.at(id).inputs); }
    std::string ConnectorName(int64_t id) const override { return elements.at(id).text; }
    std::vector<int64_t> ElementsInOrder() const override
    {
        std::vector<int64_t> ids;
        for (const auto &e : elements)
            ids.push_back(e.first);
        return ids;
    }
    std::string BlockTypeName(int64_t id) const override { return elements.at(id).text; }
    std::vector<std::string> BlockInputTypes(int64_t) const override { return {"INT", "INT"}; }
    void GeneratePouProgram(const std::string &type) override { generatedPous.push_back(type); }
    BlockDescription GetBlockType(const std::string &type, const std::vector<std::string> *types) override
    {
        // The suffix records whether input types were passed, which shows the order of typed and
        // plain lookups.
        blockLookups.push_back(type + (types ? "(typed)" : ""));
        if (types && type == "PLAIN")
            return nullptr; // no overload by input types, only the plain one
        for (const auto &k : knownBlocks)
            if (k == type || type == "PLAIN")
                return std::make_shared<int>(1);
        return nullptr;
    }
    std::optional<ChunkList> GenerateBlock(
        int64_t id, const BlockDescription &, const Connection &, bool, bool) override
    {
        if (blockFails)
            throw BlockValueError(
                "pou[main] Id[" + std::to_string(id) + "] bolck[ADD] output[] No found. Connection must be broken");
        // Block ADD with id 5 gives _TMP_ADD5_OUT, so the expected text shows which block was
        // read.
        return ChunkList {Chunk("_TMP_" + elements.at(id).text + std::to_string(id) + "_OUT")};
    }
    std::optional<std::string> GetUsedEno(const std::vector<Connection> &c) const override
    {
        // An ENO is reported for exactly one link; with none or several there is no single block
        // to ask.
        if (c.size() != 1)
            return std::nullopt;
        auto it = elements.find(c.front().refLocalId);
        return it == elements.end() ? std::nullopt : it->second.usedEno;
    }
};

} // namespace generator
