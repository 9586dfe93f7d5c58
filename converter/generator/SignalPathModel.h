/*
 * Indexes the elements of one diagram body by local id and answers the walk's questions about
 * them. An id is looked up with find, and the element is then read either by an operation the
 * caller supplied or by the plain model reader. Connections carry a pointer to their model element
 * as an opaque handle, which comes back in GenerateBlock and GetUsedEno and is cast there. The
 * pointers made here refer to m_links, so they must not outlive the diagram.
 */
#pragma once

// The diagram of an FBD or LD body of the loaded PLCopen project as the walk
// sees it. Block lookup and block calls stay with the POU compiler, which hands
// them in as operations. Header only, like the other model readers.

#include "DiagramReads.h"
#include "Expression.h"

#include "MemberReads.h"
#include "ModelSupport.h"
#include "PLCOpenModel.h"

#include <deque>
#include <functional>
#include <unordered_map>

namespace generator {

class ModelDiagram : public DiagramHost
{
public:
    // Any of these may be left empty. Readers then fall back to the model, while block operations
    // give no types, no description, no output or no ENO, and generatePou is skipped.
    struct BlockOperations
    {
        std::function<std::vector<std::string>(const xmlbinding::Element &block)> inputTypes;
        std::function<void(const std::string &typeName)> generatePou;
        std::function<BlockDescription(const std::string &, const std::vector<std::string> *)> getBlockType;
        // Receives an empty link element when the connection has no handle.
        std::function<std::optional<ChunkList>(const xmlbinding::Element &block, const BlockDescription &,
            const xmlbinding::Element &link, bool order, bool toInout)>
            generateBlock;
        std::function<std::optional<std::string>(const std::vector<xmlbinding::Element> &connections)> usedEno;
        // Optional: the connections of a point as a reader that keeps them gives them.
        std::function<std::vector<Connection>(const xmlbinding::Element &point)> connections;
        // Optional: an element's expression and a block's type name, likewise.
        std::function<std::string(const xmlbinding::Element &)> expression;
        std::function<std::string(const xmlbinding::Element &)> typeName;
        // Optional: the kind of an element of the body, likewise.
        std::function<ElementKind(const xmlbinding::Element &)> kind;
    };

    // The elements with a local id, as the body lists them.
    struct Elements
    {
        // Keeps an entry for each element added, so an id used twice appears twice here although
        // byId holds one element for it.
        std::vector<int64_t> order;
        std::unordered_map<int64_t, xmlbinding::Element> byId; // the first element of an id counts
        // Holds all ids under a name so that ambiguity shows: connectors 4 and 9 both named C give
        // {4, 9}, which continuationTerm refuses.
        std::unordered_map<std::string, std::vector<int64_t>> connectors;

        // connectorName is null for elements that are no connector; the pointer is read during the
        // call and not kept.
        void add(int64_t id, const xmlbinding::Element &e, const std::string *connectorName)
        {
            order.push_back(id);
            byId.emplace(id, e);
            if (connectorName)
                connectors[*connectorName].push_back(id);
        }
    };

    static Elements ElementsOf(const xmlbinding::Element &body)
    {
        Elements elements;
        for (const auto &e : plcopen::elementsOf(body.call("getcontentInstances"))) {
            const xmlbinding::Value id = plcopen::reads::localId.call(e);
            // Wires refer to elements by integer id, so an element without one cannot be reached
            // and is left out.
            if (!id.isInt())
                continue;
            if (e.getLocalTag() == "connector") {
                const std::string name = plcopen::textOr(plcopen::reads::name.call(e));
                elements.add(id.toInt(), e, &name);
            } else {
                elements.add(id.toInt(), e, nullptr);
            }
        }
        return elements;
    }

    ModelDiagram(const xmlbinding::Element &body, BlockOperations blocks)
        : ModelDiagram(ElementsOf(body), std::move(blocks))
    {
    }
    // Takes a ready index, so a caller that already has the elements need not scan the body again.
    ModelDiagram(Elements elements, BlockOperations blocks)
        : m_blocks(std::move(blocks)), m_order(std::move(elements.order)), m_byId(std::move(elements.byId)),
          m_connectors(std::move(elements.connectors))
    {
    }

    // The connections of an element's input point, in document order.
    std::vector<Connection> Connections(const xmlbinding::Element &point) const
    {
        std::vector<Connection> out;
        // An element without an input point has no connections, which is no error here.
        if (!point)
            return out;
        // Handles in this result must also point to xmlbinding::Element objects that live long
        // enough, because GenerateBlock and GetUsedEno cast them to that type. m_links is not
        // filled on this route.
        if (m_blocks.connections)
            return m_blocks.connections(point);
        for (const auto &c : plcopen::elementsOf(point.call("getconnections"))) {
            // The element is stored first so that the handle set below points into m_links and not
            // to the loop variable, which is gone after the pass.
            m_links.push_back(c);
            Connection link;
            const xmlbinding::Value ref = plcopen::reads::refLocalId.call(c);
            // A reference that is no integer becomes -1. With no element of that id, KindOf gives
            // None and GeneratePaths passes over the wire.
            link.refLocalId = ref.isInt() ? ref.toInt() : -1;
            link.formalParameter = plcopen::textOf(plcopen::reads::formalParameter.call(c));
            link.handle = &m_links.back();
            out.push_back(std::move(link));
        }
        return out;
    }

    // Keeps None, for an id not in the body, apart from Other, for an element whose tag is not in
    // the table. GeneratePaths skips both.
    ElementKind KindOf(int64_t id) const override
    {
        const xmlbinding::Element e = find(id);
        if (!e)
            return ElementKind::None;
        // Asked after the lookup, so the supplied operation does not see an empty element here.
        if (m_blocks.kind)
            return m_blocks.kind(e);
        static const std::unordered_map<std::string, ElementKind> kinds {{"leftPowerRail", ElementKind::LeftPowerRail},
            {"inVariable", ElementKind::InVariable}, {"inOutVariable", ElementKind::InOutVariable},
            {"block", ElementKind::Block}, {"continuation", ElementKind::Continuation},
            {"contact", ElementKind::Contact}, {"coil", ElementKind::Coil}, {"connector", ElementKind::Connector}};
        auto it = kinds.find(e.getLocalTag());
        return it == kinds.end() ? ElementKind::Other : it->second;
    }
    std::string ExpressionOf(int64_t id) const override
    {
        // An unknown id hands an empty element to whichever reader is used; callers are expected
        // to have checked KindOf first.
        return m_blocks.expression ? m_blocks.expression(find(id))
                                   : plcopen::textOr(plcopen::reads::expression.call(find(id)));
    }
    std::string ContactVariable(int64_t id) const override { return plcopen::textOr(find(id).call("getvariable")); }
    Modifiers ModifiersOf(int64_t id) const override { return DiagramReads::modifiers(find(id)); }
    std::vector<Connection> InputConnections(int64_t id) const override
    {
        return Connections(plcopen::childOf(find(id), plcopen::reads::connectionPointIn));
    }
    std::string ConnectorName(int64_t id) const override { return plcopen::textOr(plcopen::reads::name.call(find(id))); }
    std::vector<int64_t> ElementsInOrder() const override { return m_order; }
    // Gives an empty list for an unknown name, leaving it to the caller to report a missing or
    // ambiguous connector.
    std::vector<int64_t> ConnectorsNamed(const std::string &name) const override
    {
        auto it = m_connectors.find(name);
        return it == m_connectors.end() ? std::vector<int64_t> {} : it->second;
    }
    std::string BlockTypeName(int64_t id) const override
    {
        return m_blocks.typeName ? m_blocks.typeName(find(id))
                                 : plcopen::textOr(plcopen::reads::typeName.call(find(id)));
    }
    std::vector<std::string> BlockInputTypes(int64_t id) const override
    {
        return m_blocks.inputTypes ? m_blocks.inputTypes(find(id)) : std::vector<std::string> {};
    }
    void GeneratePouProgram(const std::string &typeName) override
    {
        if (m_blocks.generatePou)
            m_blocks.generatePou(typeName);
    }
    // A null inputTypes asks for a match by name alone. A null result makes blockTerm report an
    // undefined block type.
    BlockDescription GetBlockType(const std::string &typeName, const std::vector<std::string> *inputTypes) override
    {
        return m_blocks.getBlockType ? m_blocks.getBlockType(typeName, inputTypes) : nullptr;
    }
    std::optional<ChunkList> GenerateBlock(
        int64_t id, const BlockDescription &description, const Connection &link, bool order, bool toInout) override
    {
        if (!m_blocks.generateBlock)
            return std::nullopt;
        // The cast relies on the handle having been set from an xmlbinding::Element, as
        // Connections does. The link tells the operation which wire, and so which output, is being
        // read.
        const auto *element = static_cast<const xmlbinding::Element *>(link.handle);
        return m_blocks.generateBlock(
            find(id), description, element ? *element : xmlbinding::Element(), order, toInout);
    }
    // Without an ENO name, AssignVariable writes its statement with no IF around it.
    std::optional<std::string> GetUsedEno(const std::vector<Connection> &connections) const override
    {
        if (!m_blocks.usedEno)
            return std::nullopt;
        std::vector<xmlbinding::Element> links;
        // Connections without a handle have no model element to pass on and are left out, so links
        // can be shorter than connections.
        for (const auto &c : connections)
            if (c.handle)
                links.push_back(*static_cast<const xmlbinding::Element *>(c.handle));
        return m_blocks.usedEno(links);
    }

    // Returns an empty element for an unknown id, which tests as false in KindOf and Connections.
    xmlbinding::Element find(int64_t id) const
    {
        auto it = m_byId.find(id);
        return it == m_byId.end() ? xmlbinding::Element() : it->second;
    }

private:
    BlockOperations m_blocks;
    std::vector<int64_t> m_order;
    std::unordered_map<int64_t, xmlbinding::Element> m_byId;
    std::unordered_map<std::string, std::vector<int64_t>> m_connectors;
    // A deque, since push_back leaves its existing elements in place; a vector could move them and
    // leave earlier handles dangling. Mutable because the const Connections adds to it, and each
    // call adds new entries even for a point read before.
    mutable std::deque<xmlbinding::Element> m_links; // stable addresses for Connection::handle
};

} // namespace generator
