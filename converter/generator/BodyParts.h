#pragma once

// Shared pieces of the body pass's source files: the index of one body and
// the readers of diagram elements and block pins.

#include "BodyGenerator.h"
#include "DiagramReads.h"
#include "MemberReads.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace generator {

// A connection of a point with what the passes read of it.
struct BodyGenerator::Link
{
    Element element;
    bool hasRef = false;
    int64_t refLocalId = 0;
    std::optional<std::string> formal;
};

// What is read of a diagram element or of a block pin, while the index is
// made or on first use; only a block's type name changes, and is then
// forgotten. Kept small: a large body keeps one for each element and pin, and its passes go
// through them again and again. Strings, pins and modifiers are kept in the
// index, by their number there.
struct BodyGenerator::Reads
{
    enum : uint16_t {
        HasTag = 1 << 0,
        HasId = 1 << 1,
        HasOrder = 1 << 2,
        HasTypeName = 1 << 3,
        HasExpression = 1 << 4,
        HasFormal = 1 << 5,
        HasInstanceName = 1 << 6,
        HasPointIn = 1 << 7,
        HasPointOut = 1 << 8,
        HasModifiers = 1 << 9,
        HasInputPins = 1 << 10,
        HasOutputPins = 1 << 11,
    };
    static constexpr uint32_t None = UINT32_MAX;

    uint16_t read = 0; // the fields read
    Tag tag = Tag::Other;
    bool idIsInt = false;
    int64_t id = 0, order = 0;
    uint32_t typeName = None, expression = None, formal = None, instanceName = None; // None: no instance name
    uint32_t modifiers = None, inputPins = None, outputPins = None;
    Element pointIn, pointOut;
};

// What is read of a connection point of the indexed body, on first use.
struct BodyGenerator::PointReads
{
    static constexpr uint32_t None = UINT32_MAX;

    bool hasConnected = false;
    uint32_t links = None; // in the index's links
    Element connected; // the output point feeding it through its only wire
    const std::string *type = nullptr; // its connection type, once given
};

// Dense numbers for the nodes of one body that the passes ask about, given
// in the order they are first asked for, one set for each of a few kinds of
// record.
// Open addressing on the node's address: the nodes of one element lie close
// together in memory, and so do their slots, as the passes go through the
// body in order.
class NodeNumbers
{
public:
    static constexpr uint32_t None = UINT32_MAX;
    static constexpr uint32_t Kinds = 3;

    uint32_t find(const xmlNode *node, uint32_t kind) const
    {
        // A pass mostly asks several things of one node in a row, in between
        // asking of its points or links: the last node of each kind is kept.
        Slot *last = kind < Kinds ? &m_last[kind] : nullptr;
        if (last && node == last->node && node)
            return last->number;
        if (m_slots.empty())
            return None;
        for (size_t i = start(node);; i = (i + 1) & m_mask) {
            const Slot &slot = m_slots[i];
            if (!slot.node)
                return None;
            if (slot.node == node && slot.kind == kind) {
                if (last)
                    *last = slot;
                return slot.number;
            }
        }
    }
    // Gives a node that has no number of that kind one; it is the one asked of next.
    void add(const xmlNode *node, uint32_t kind, uint32_t number)
    {
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        place({node, number, kind});
        ++m_count;
        if (kind < Kinds)
            m_last[kind] = {node, number, kind};
    }
    // Calls f(node, number) for each node numbered with that kind.
    template<typename F> void forEach(uint32_t kind, F f) const
    {
        for (const Slot &slot : m_slots)
            if (slot.node && slot.kind == kind)
                f(slot.node, slot.number);
    }

private:
    struct Slot
    {
        const xmlNode *node = nullptr;
        uint32_t number = 0, kind = 0;
    };

    size_t start(const xmlNode *node) const
    {
        // Each stretch of addresses as long as the table starts at a spread
        // place of its own: nodes far apart that share the low bits of their
        // address part ways, nodes close together stay close.
        const uint64_t line = reinterpret_cast<uintptr_t>(node) >> 6;
        return size_t(line + (line >> m_bits) * 0x9E3779B97F4A7C15ull) & m_mask;
    }
    void place(const Slot &slot)
    {
        size_t i = start(slot.node);
        while (m_slots[i].node)
            i = (i + 1) & m_mask;
        m_slots[i] = slot;
    }
    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_bits = old.empty() ? 6 : m_bits + 1;
        m_slots.assign(size_t(1) << m_bits, Slot {});
        m_mask = m_slots.size() - 1;
        for (const Slot &slot : old)
            if (slot.node)
                place(slot);
    }

    std::vector<Slot> m_slots;
    mutable Slot m_last[Kinds]; // the slot found last, by kind
    size_t m_mask = 0;
    unsigned m_bits = 0;
    uint32_t m_count = 0;
};

struct BodyGenerator::BodyIndex
{
    // The kinds of numbered nodes.
    enum : uint32_t { ReadsKind, PointKind, ConnectionKind };
    static_assert(ConnectionKind < NodeNumbers::Kinds, "each kind keeps its last node");

    Element body;
    std::vector<Element> elements; // document order
    std::unordered_map<int64_t, Element> byId;
    std::unordered_map<int64_t, Element> hiddenById; // the second element of an id
    std::unordered_map<std::string, std::vector<Element>> connectors; // by name, document order
    NodeNumbers numbers;
    std::vector<Reads> reads; // of elements and pins
    std::vector<PointReads> points;
    std::vector<const Link *> connections; // the kept reading of a connection element
    // Read on first use; the passes do not change pins or their names.
    std::deque<std::vector<Element>> pins;
    std::deque<std::vector<Link>> links;
    std::deque<std::string> strings;
    std::deque<Modifiers> modifiers; // the first one unmodified, shared
    ModelDiagram::Elements diagram; // handed to the body's diagram when it is made

    bool holds(const Element &e) const
    {
        for (const xmlNode *n = e.node(); n; n = n->parent)
            if (n == body.node())
                return true;
        return false;
    }
    // The number of a node of the body, given on first use; none for a node
    // outside it.
    uint32_t number(const Element &e, uint32_t kind)
    {
        if (!e)
            return NodeNumbers::None;
        const uint32_t known = numbers.find(e.node(), kind);
        if (known != NodeNumbers::None || !holds(e))
            return known;
        uint32_t next = 0;
        if (kind == ReadsKind) {
            next = uint32_t(reads.size());
            reads.emplace_back();
        } else if (kind == PointKind) {
            next = uint32_t(points.size());
            points.emplace_back();
        } else {
            next = uint32_t(connections.size());
            connections.push_back(nullptr);
        }
        numbers.add(e.node(), kind, next);
        return next;
    }
    uint32_t keep(std::string text)
    {
        strings.push_back(std::move(text));
        return uint32_t(strings.size() - 1);
    }
};

// One block call being generated.
struct BodyGenerator::CallParts
{
    // The block's pins as the body pass keeps them.
    const std::vector<Element> &inputs;
    const std::vector<Element> &outputs;
    Element block;
    const plcconv::BlockInfos *infos = nullptr;
    Element body;
    Element link;
    bool order = false;
    bool toInout = false;
    bool valueUsed = true; // false: the caller drops the output's value

    std::optional<std::string> name; // instance name
    std::string type;
    int64_t id = 0;
    int64_t executionOrderId = 0;
    std::vector<std::string> inoutVariables; // a handful: a list, not a set

    bool inout(const std::string &formal) const
    {
        return std::find(inoutVariables.begin(), inoutVariables.end(), formal) != inoutVariables.end();
    }
    // The position of a declared input or output, or the count of them.
    static size_t positionIn(const std::vector<plcconv::BlockParameter> &declared, const std::string &name)
    {
        size_t i = 0;
        while (i < declared.size() && declared[i].name != name)
            ++i;
        return i;
    }
    size_t inputPosition(const std::string &name) const { return positionIn(infos->inputs, name); }
    size_t outputPosition(const std::string &name) const { return positionIn(infos->outputs, name); }
    bool hasInput(const std::string &name) const { return inputPosition(name) < infos->inputs.size(); }
    bool hasOutput(const std::string &name) const { return outputPosition(name) < infos->outputs.size(); }

    std::string blockName() const { return name && !name->empty() ? *name + "(" + type + ")" : type; }
};

inline std::vector<Element> inputPins(const Element &block) { return DiagramReads::inputPins(block); }

inline std::vector<Element> outputPins(const Element &block) { return DiagramReads::outputPins(block); }

inline std::string formalOf(const Element &pin) { return DiagramReads::formalParameter(pin).value_or(std::string()); }

inline int64_t localIdOf(const Element &e) { return DiagramReads::localId(e).value_or(0); }

inline int64_t executionOrderOf(const Element &e)
{
    const std::optional<int64_t> id = DiagramReads::executionOrderId(e);
    return id && *id > 0 ? *id : 0;
}

inline std::vector<Element> connectionsOf(const Element &point)
{
    if (!point)
        return {};
    return plcopen::PointConnections(point);
}

inline Element firstBody(const Element &pou)
{
    const auto bodies = plcopen::elementsOf(plcopen::reads::body.call(pou));
    return bodies.empty() ? Element() : bodies.front();
}

inline std::string contentTag(const Element &body)
{
    const xmlbinding::Value content = plcopen::reads::content.call(body);
    return content.isElement() ? content.toElement().getLocalTag() : std::string();
}

inline bool isGeneric(const std::string &type) { return type.rfind("ANY", 0) == 0; }

} // namespace generator
