/*
 * Answers the DiagramHost queries from a map that a test fills by id, so that code written against
 * that interface runs without a project document. Elements are wired by the ids in their input
 * lists, which the host hands out as connections. Block lookups and requests to generate a POU are
 * recorded in public lists for the test to read afterwards. Generating a block gives a made-up
 * variable name, or an error when the test asks for one.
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
    // Other marks an element that exists but has no special kind; KindOf gives None for an id that
    // is not in the map.
    ElementKind kind = ElementKind::Other;
    std::string text; // expression, contact variable, connector name or block type
    Modifiers modifiers;
    std::vector<long long> inputs;
    // Not set by add; a test that needs it assigns it in the elements map afterwards.
    std::optional<std::string> usedEno;
};

class FakeDiagram : public DiagramHost
{
public:
    std::map<long long, FakeElement> elements;
    std::vector<std::string> knownBlocks {"ADD"};
    std::vector<std::string> generatedPous;
    std::vector<std::string> blockLookups;
    // Makes each GenerateBlock call throw BlockValueError, to test how a caller deals with a
    // broken connection.
    bool blockFails = false;

    // Adding an id a second time replaces the earlier element.
    void add(
        long long id, ElementKind kind, std::string text = {}, std::vector<long long> inputs = {}, Modifiers m = {})
    {
        elements[id] = FakeElement {kind, std::move(text), m, std::move(inputs), std::nullopt};
    }
    static std::vector<Connection> links(const std::vector<long long> &ids)
    {
        std::vector<Connection> out;
        for (long long id : ids)
            out.push_back(Connection {id, std::nullopt, nullptr});
        return out;
    }

    // Unknown ids are allowed here, so a dangling connection can be tested. The text, modifier and
    // input queries use at() and throw std::out_of_range for them.
    ElementKind KindOf(long long id) const override
    {
        auto it = elements.find(id);
        return it == elements.end() ? ElementKind::None : it->second.kind;
    }
    std::string ExpressionOf(long long id) const override { return elements.at(id).text; }
    std::string ContactVariable(long long id) const override { return elements.at(id).text; }
    Modifiers ModifiersOf(long long id) const override { return elements.at(id).modifiers; }
    std::vector<Connection> InputConnections(long long id) const override { return links(elements.at(id).inputs); }
    std::string ConnectorName(long long id) const override { return elements.at(id).text; }
    // The map gives ascending ids, whatever the order in which the test added the elements.
    std::vector<long long> ElementsInOrder() const override
    {
        std::vector<long long> ids;
        for (const auto &e : elements)
            ids.push_back(e.first);
        return ids;
    }
    std::string BlockTypeName(long long id) const override { return elements.at(id).text; }
    std::vector<std::string> BlockInputTypes(long long) const override { return {"INT", "INT"}; }
    void GeneratePouProgram(const std::string &type) override { generatedPous.push_back(type); }
    // Each lookup is logged, typed ones with a suffix: ADD with input types is recorded as
    // ADD(typed). PLAIN fails when types are given and succeeds without them, so a test can see a
    // caller fall back to the second lookup. The int stands in for a description; only null or not
    // null matters here.
    BlockDescription GetBlockType(const std::string &type, const std::vector<std::string> *types) override
    {
        blockLookups.push_back(type + (types ? "(typed)" : ""));
        if (types && type == "PLAIN")
            return nullptr; // no overload by input types, only the plain one
        for (const auto &k : knownBlocks)
            if (k == type || type == "PLAIN")
                return std::make_shared<int>(1);
        return nullptr;
    }
    std::optional<ChunkList> GenerateBlock(
        long long id, const BlockDescription &, const Connection &, bool, bool) override
    {
        if (blockFails)
            throw BlockValueError(
                "pou[main] Id[" + std::to_string(id) + "] bolck[ADD] output[] No found. Connection must be broken");
        // Element 5 with the text ADD gives _TMP_ADD5_OUT, so the expected text shows which
        // element was generated.
        return ChunkList {Chunk("_TMP_" + elements.at(id).text + std::to_string(id) + "_OUT")};
    }
    // Several connections, or none, give no value, even if one of the elements has it set.
    std::optional<std::string> GetUsedEno(const std::vector<Connection> &c) const override
    {
        if (c.size() != 1)
            return std::nullopt;
        auto it = elements.find(c.front().refLocalId);
        return it == elements.end() ? std::nullopt : it->second.usedEno;
    }
};

} // namespace generator
