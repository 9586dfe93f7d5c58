#include "BodyGenerator.h"

#include "BodyParts.h"

#include <cstring>

namespace generator {

BodyGenerator::BodyGenerator(BodyHost &host) : m_host(host), m_state(host.State()) { }

BodyGenerator::~BodyGenerator() = default;

BodyGenerator::BodyIndex &BodyGenerator::indexFor(const Element &body)
{
    if (m_index && m_index->body == body)
        return *m_index;
    m_diagram.reset();
    m_expression.reset();
    m_index = std::make_unique<BodyIndex>();
    m_index->body = body;
    m_index->elements = plcopen::elementsOf(plcopen::reads::contentInstances.call(body));
    // Each element, and about three pins or points of each, gets its reads.
    m_index->reads.reserve(4 * m_index->elements.size());
    m_index->byId.reserve(m_index->elements.size());
    for (const Element &e : m_index->elements) {
        const xmlbinding::Value id = plcopen::reads::localId.call(e);
        Reads &reads = m_index->reads[e.node()];
        reads.id = id;
        reads.tag = tagOf(e);
        if (id.isInt())
            m_index->byId.emplace(id.toInt(), e); // the first element of an id counts
        if (*reads.tag == Tag::Connector) {
            const std::string name = plcopen::textOr(plcopen::reads::name.call(e));
            m_index->connectors[name].push_back(e);
            if (id.isInt())
                m_index->diagram.add(id.toInt(), e, &name);
        } else if (id.isInt()) {
            m_index->diagram.add(id.toInt(), e, nullptr);
        }
    }
    return *m_index;
}

const BodyGenerator::Link *BodyGenerator::keptLink(const Element &link) const
{
    if (!m_index)
        return nullptr;
    auto it = m_index->linkOf.find(link.node());
    return it == m_index->linkOf.end() ? nullptr : it->second;
}

BodyGenerator::Link BodyGenerator::readLink(const Element &link)
{
    Link read;
    read.element = link;
    const xmlbinding::Value ref = plcopen::reads::refLocalId.call(link);
    read.hasRef = ref.isInt();
    read.refLocalId = read.hasRef ? ref.toInt() : 0;
    read.formal = plcopen::textOf(plcopen::reads::formalParameter.call(link));
    return read;
}

const std::vector<BodyGenerator::Link> &BodyGenerator::linksOf(const Element &point)
{
    const bool indexed = m_index && point && m_index->holds(point);
    if (indexed) {
        auto it = m_index->links.find(point.node());
        if (it != m_index->links.end())
            return it->second;
    }
    const std::vector<Element> connections = connectionsOf(point);
    std::vector<Link> links;
    links.reserve(connections.size());
    for (const Element &c : connections)
        links.push_back(readLink(c));
    if (!indexed) {
        m_readLinks.push_back(std::move(links));
        return m_readLinks.back();
    }
    const std::vector<Link> &kept = m_index->links.emplace(point.node(), std::move(links)).first->second;
    for (const Link &link : kept)
        m_index->linkOf.emplace(link.element.node(), &link);
    return kept;
}


const std::vector<Element> &BodyGenerator::pinsOf(const Element &block, bool inputs) const
{
    const auto read = inputs ? generator::inputPins : generator::outputPins;
    if (!m_index || !m_index->holds(block)) {
        m_readPins.push_back(read(block));
        return m_readPins.back();
    }
    auto &kept = inputs ? m_index->inputPins : m_index->outputPins;
    auto it = kept.find(block.node());
    if (it == kept.end())
        it = kept.emplace(block.node(), read(block)).first;
    return it->second;
}

BodyGenerator::Reads *BodyGenerator::readsOf(const Element &e) const
{
    if (!m_index || !e)
        return nullptr;
    auto it = m_index->reads.find(e.node());
    if (it != m_index->reads.end())
        return &it->second;
    if (!m_index->holds(e))
        return nullptr;
    return &m_index->reads[e.node()];
}

namespace {

// A value kept in `slot`, read at its first use; read as it is without one.
template<typename T, typename Read> T kept(std::optional<T> *slot, Read read)
{
    if (!slot)
        return read();
    if (!*slot)
        slot->emplace(read());
    return **slot;
}

} // namespace

BodyGenerator::Tag BodyGenerator::tagOf(const Element &e) const
{
    Reads *r = readsOf(e);
    return kept<Tag>(r ? &r->tag : nullptr, [&] {
        static const struct
        {
            const char *name;
            Tag tag;
        } tags[] = {{"inVariable", Tag::InVariable}, {"outVariable", Tag::OutVariable},
            {"inOutVariable", Tag::InOutVariable}, {"block", Tag::Block}, {"contact", Tag::Contact},
            {"coil", Tag::Coil}, {"leftPowerRail", Tag::LeftPowerRail}, {"rightPowerRail", Tag::RightPowerRail},
            {"continuation", Tag::Continuation}, {"connector", Tag::Connector}, {"jump", Tag::Jump},
            {"return", Tag::Return}, {"vendorElement", Tag::VendorElement}};
        // The node's own name, without a copy; an empty handle reports as getLocalTag does.
        const xmlNode *n = e.node();
        const std::string copied = n ? std::string() : e.getLocalTag();
        const char *name = n ? (n->name ? reinterpret_cast<const char *>(n->name) : "") : copied.c_str();
        for (const auto &t : tags)
            if (name[0] == t.name[0] && std::strcmp(name, t.name) == 0)
                return t.tag;
        return Tag::Other;
    });
}

int64_t BodyGenerator::idOf(const Element &e) const
{
    Reads *r = readsOf(e);
    const xmlbinding::Value id
        = kept<xmlbinding::Value>(r ? &r->id : nullptr, [&] { return plcopen::reads::localId.call(e); });
    return id.isInt() ? id.toInt() : 0;
}

int64_t BodyGenerator::orderOf(const Element &e) const
{
    Reads *r = readsOf(e);
    return kept<int64_t>(r ? &r->order : nullptr, [&] { return executionOrderOf(e); });
}

std::string BodyGenerator::typeNameOf(const Element &block) const
{
    Reads *r = readsOf(block);
    return kept<std::string>(
        r ? &r->typeName : nullptr, [&] { return plcopen::textOr(plcopen::reads::typeName.call(block)); });
}

std::optional<std::string> BodyGenerator::instanceNameOf(const Element &block) const
{
    Reads *r = readsOf(block);
    return kept<std::optional<std::string>>(
        r ? &r->instanceName : nullptr, [&] { return plcopen::textOf(plcopen::reads::instanceName.call(block)); });
}

const std::string &BodyGenerator::expressionText(const Element &variable) const
{
    Reads *r = readsOf(variable);
    if (!r) {
        m_readFormals.push_back(plcopen::textOr(plcopen::reads::expression.call(variable)));
        return m_readFormals.back();
    }
    if (!r->expression)
        r->expression.emplace(plcopen::textOr(plcopen::reads::expression.call(variable)));
    return *r->expression;
}

Element BodyGenerator::pointIn(const Element &e) const
{
    Reads *r = readsOf(e);
    return kept<Element>(
        r ? &r->pointIn : nullptr, [&] { return plcopen::childOf(e, plcopen::reads::connectionPointIn); });
}

Element BodyGenerator::pointOut(const Element &e) const
{
    Reads *r = readsOf(e);
    return kept<Element>(
        r ? &r->pointOut : nullptr, [&] { return plcopen::childOf(e, plcopen::reads::connectionPointOut); });
}

const Modifiers &BodyGenerator::modifiersRead(const Element &e) const
{
    Reads *r = readsOf(e);
    if (!r) {
        m_readModifiers.push_back(modifiersOf(e));
        return m_readModifiers.back();
    }
    if (!r->modifiers)
        r->modifiers.emplace(modifiersOf(e));
    return *r->modifiers;
}

const std::string &BodyGenerator::formalOf(const Element &pin) const
{
    // Asked for again and again by every pass: lent, not copied.
    Reads *r = readsOf(pin);
    if (!r) {
        m_readFormals.push_back(generator::formalOf(pin));
        return m_readFormals.back();
    }
    if (!r->formal)
        r->formal.emplace(generator::formalOf(pin));
    return *r->formal;
}

ExpressionGenerator &BodyGenerator::expressionFor(const Element &body)
{
    indexFor(body);
    if (m_expression)
        return *m_expression;
    ModelDiagram::BlockOperations ops;
    ops.inputTypes = [this](const Element &block) {
        std::vector<std::string> types;
        for (const Element &pin : inputPins(block)) {
            if (formalOf(pin) == "EN")
                continue;
            types.push_back(ConnectionType(pointIn(pin)).value_or("ANY"));
        }
        return types;
    };
    ops.generatePou = [this](const std::string &name) { m_host.GeneratePouProgram(name); };
    ops.getBlockType = [this](const std::string &name, const std::vector<std::string> *types) -> BlockDescription {
        return blockType(name, types ? plcconv::BlockInputs::of(*types) : plcconv::BlockInputs::whatever());
    };
    ops.generateBlock = [this, body](const Element &block, const BlockDescription &description, const Element &link,
                            bool order, bool toInout) {
        const auto &infos = *std::static_pointer_cast<const plcconv::BlockInfos>(description);
        return GenerateBlock(block, infos, body, link, order, toInout);
    };
    ops.usedEno = [this, body](const std::vector<Element> &links) { return GetUsedEno(body, links); };
    ops.connections = [this](const Element &point) {
        std::vector<Connection> out;
        for (const Link &l : linksOf(point)) {
            Connection link;
            link.refLocalId = l.hasRef ? l.refLocalId : -1;
            link.formalParameter = l.formal;
            link.handle = &l.element;
            out.push_back(std::move(link));
        }
        return out;
    };
    ops.expression = [this](const Element &e) { return expressionText(e); };
    ops.typeName = [this](const Element &e) { return typeNameOf(e); };
    ops.kind = [this](const Element &e) {
        switch (tagOf(e)) {
        case Tag::LeftPowerRail:
            return ElementKind::LeftPowerRail;
        case Tag::InVariable:
            return ElementKind::InVariable;
        case Tag::InOutVariable:
            return ElementKind::InOutVariable;
        case Tag::Block:
            return ElementKind::Block;
        case Tag::Continuation:
            return ElementKind::Continuation;
        case Tag::Contact:
            return ElementKind::Contact;
        case Tag::Coil:
            return ElementKind::Coil;
        case Tag::Connector:
            return ElementKind::Connector;
        default:
            return ElementKind::Other;
        }
    };
    m_diagram = std::make_unique<ModelDiagram>(std::move(m_index->diagram), std::move(ops));
    m_expression = std::make_unique<ExpressionGenerator>(m_state, *m_diagram);
    return *m_expression;
}

Element BodyGenerator::elementOf(const Element &body, const xmlbinding::Value &localId)
{
    if (!localId.isInt())
        return {};
    const BodyIndex &index = indexFor(body);
    auto it = index.byId.find(localId.toInt());
    return it == index.byId.end() ? Element() : it->second;
}

std::optional<std::string> BodyGenerator::ConnectionType(const Element &point) const
{
    if (!point)
        return std::nullopt;
    auto it = m_connectionTypes.find(point.node());
    if (it == m_connectionTypes.end())
        return std::nullopt;
    return it->second;
}

bool BodyGenerator::hasType(const Element &point) const { return point && m_connectionTypes.count(point.node()); }

void BodyGenerator::setType(const Element &point, const std::string &type)
{
    if (point)
        m_connectionTypes[point.node()] = type;
}

void BodyGenerator::typeThroughGroup(const Element &point, const std::string &type)
{
    if (!point)
        return;
    for (const Element &p : ExtractRelatedConnections(point))
        setType(p, type);
}

std::shared_ptr<const plcconv::BlockInfos> BodyGenerator::blockType(
    const std::string &name, const plcconv::BlockInputs &inputs)
{
    std::string key = inputs.keyFor(name);
    auto known = m_blockTypes.find(key);
    if (known == m_blockTypes.end()) {
        auto infos = m_host.GetBlockType(name, inputs);
        known = m_blockTypes
                    .emplace(std::move(key),
                        infos ? std::make_shared<const plcconv::BlockInfos>(std::move(*infos)) : nullptr)
                    .first;
    }
    return known->second;
}

std::string BodyGenerator::where(int64_t localId, const std::string &name) const
{
    return "pou[" + m_state.Name + "] Id[" + std::to_string(localId) + "] block[" + name + "] ";
}

} // namespace generator
