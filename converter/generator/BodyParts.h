#pragma once

// Shared pieces of the body pass's source files: the index of one body and
// the readers of diagram elements and block pins.

#include "BodyGenerator.h"
#include "MemberReads.h"

#include <libxml/tree.h>

#include <algorithm>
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

// What is read of a diagram element (at indexing) or of a block pin (on
// first use); only a block's type name changes, and is then forgotten.
struct BodyGenerator::Reads
{
    std::optional<Tag> tag;
    std::optional<xmlbinding::Value> id;
    std::optional<int64_t> order;
    std::optional<std::string> typeName, expression, formal;
    std::optional<std::optional<std::string>> instanceName;
    std::optional<Element> pointIn, pointOut;
    std::optional<Modifiers> modifiers;
};

struct BodyGenerator::BodyIndex
{
    Element body;
    std::vector<Element> elements; // document order
    std::unordered_map<int64_t, Element> byId;
    std::unordered_map<std::string, std::vector<Element>> connectors; // by name, document order
    // Read on first use; the passes do not change pins or their names.
    std::unordered_map<const xmlNode *, std::vector<Element>> inputPins, outputPins;
    std::unordered_map<const xmlNode *, Reads> reads;
    std::unordered_map<const xmlNode *, Element> connected; // by connection point
    std::unordered_map<const xmlNode *, std::vector<Link>> links; // by connection point
    std::unordered_map<const xmlNode *, const Link *> linkOf; // by connection element
    ModelDiagram::Elements diagram; // handed to the body's diagram when it is made

    bool holds(const Element &e) const
    {
        for (const xmlNode *n = e.node(); n; n = n->parent)
            if (n == body.node())
                return true;
        return false;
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

inline std::vector<Element> inputPins(const Element &block)
{
    return plcopen::childrenOf(plcopen::childOf(block, plcopen::reads::inputVariables), plcopen::reads::variable);
}

inline std::vector<Element> outputPins(const Element &block)
{
    return plcopen::childrenOf(plcopen::childOf(block, plcopen::reads::outputVariables), plcopen::reads::variable);
}

inline std::string formalOf(const Element &pin) { return plcopen::textOr(plcopen::reads::formalParameter.call(pin)); }

inline int64_t localIdOf(const Element &e)
{
    const xmlbinding::Value id = plcopen::reads::localId.call(e);
    return id.isInt() ? id.toInt() : 0;
}

inline int64_t executionOrderOf(const Element &e)
{
    const xmlbinding::Value id = plcopen::reads::executionOrderId.call(e);
    return id.isInt() && id.toInt() > 0 ? id.toInt() : 0;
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
