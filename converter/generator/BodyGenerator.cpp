/*
 * Holds what the body passes read of one diagram body, in an index that indexFor() replaces when
 * another body is asked for. The accessors ask readsOf() for an element's number, read a field at
 * its first use and answer from the index afterwards; an element without a number is read anew
 * each time. Point types follow a second path: setType() writes them to the index or to
 * m_connectionTypes, and typeOf() looks in both. expressionFor() builds the expression generator
 * on top, and its callbacks come back to these same accessors. Leaving a body ends the references
 * and pointers taken from its index, but its point types are carried over.
 */
#include "BodyGenerator.h"

#include "BodyParts.h"

#include <cstring>

namespace generator {

// The host and its state are held by reference, so both must outlive this object.
BodyGenerator::BodyGenerator(BodyHost &host) : m_host(host), m_state(host.State()) { }

// Defined here because the header only declares BodyIndex, and unique_ptr needs the complete type
// to delete it.
BodyGenerator::~BodyGenerator() = default;

namespace {

// The tag of a diagram element, from the node's own name without a copy; an
// empty handle reports as getLocalTag does.
template<typename Tag> Tag tagNamed(const Element &e)
{
    static const struct
    {
        const char *name;
        Tag tag;
    } tags[] = {{"inVariable", Tag::InVariable}, {"outVariable", Tag::OutVariable},
        {"inOutVariable", Tag::InOutVariable}, {"block", Tag::Block}, {"contact", Tag::Contact}, {"coil", Tag::Coil},
        {"leftPowerRail", Tag::LeftPowerRail}, {"rightPowerRail", Tag::RightPowerRail},
        {"continuation", Tag::Continuation}, {"connector", Tag::Connector}, {"jump", Tag::Jump},
        {"return", Tag::Return}, {"vendorElement", Tag::VendorElement}};
    const xmlNode *n = e.node();
    // Filled only for an empty handle, and kept as a named local because `name` may point into it
    // until the function returns.
    const std::string copied = n ? std::string() : e.getLocalTag();
    const char *name = n ? (n->name ? reinterpret_cast<const char *>(n->name) : "") : copied.c_str();
    // Comparing first letters spares most strcmp calls: "coil" is compared in full with "contact",
    // then with itself. An empty name differs in its first character from each entry and ends as
    // Other.
    for (const auto &t : tags)
        if (name[0] == t.name[0] && std::strcmp(name, t.name) == 0)
            return t.tag;
    return Tag::Other;
}

} // namespace

BodyGenerator::BodyIndex &BodyGenerator::indexFor(const Element &body)
{
    // Asking again for the body already indexed costs one comparison, so methods can call this
    // without checking first. For another body the old index is destroyed, and references into it
    // must not be used past that point.
    if (m_index && m_index->body == body)
        return *m_index;
    // Must come before the new index is made: the types of the old body's points stand in the old
    // index and would be lost with it.
    keepTypesOutsideIndex();
    // Both were built for the old body, and expressionFor() takes an existing m_expression as
    // belonging to the current one.
    m_diagram.reset();
    m_expression.reset();
    m_index = std::make_unique<BodyIndex>();
    m_index->body = body;
    m_index->elements = plcopen::BodyInstances(body);
    // Each element gets its reads, and about one pin and two points of each theirs.
    m_index->reads.reserve(2 * m_index->elements.size());
    m_index->points.reserve(2 * m_index->elements.size());
    // Slot 0 is the unmodified entry that modifiersRead() gives to each element or pin without
    // modifiers.
    m_index->modifiers.emplace_back();
    m_index->byId.reserve(m_index->elements.size());
    for (const Element &e : m_index->elements) {
        const std::optional<int64_t> id = DiagramReads::localId(e);
        const uint32_t number = m_index->number(e, BodyIndex::ReadsKind);
        Reads &reads = m_index->reads[number];
        reads.read |= Reads::HasId | Reads::HasTag;
        // A missing id is stored as 0, so idIsInt is what tells it from a real id of 0.
        reads.idIsInt = id.has_value();
        reads.id = id.value_or(0);
        reads.tag = tagNamed<Tag>(e);
        // With two elements of id 7, byId keeps the first and elementOf() finds that one; the
        // second goes to hiddenById.
        if (id && !m_index->byId.emplace(*id, e).second) // the first element of an id counts
            m_index->hiddenById.emplace(*id, e);
        // Connectors are also listed by name, and several may share one. A connector without an id
        // is listed too, though it can't enter the diagram, which is keyed by id.
        if (reads.tag == Tag::Connector) {
            const std::string name = plcopen::textOr(plcopen::reads::name.call(e));
            m_index->connectors[name].push_back(e);
            if (id)
                m_index->diagram.add(*id, e, &name);
        } else if (id) {
            m_index->diagram.add(*id, e, nullptr);
        }
    }
    // A second loop, so that each element already has its slot and tag before pins and points are
    // numbered.
    for (const Element &e : m_index->elements)
        readAhead(e, m_index->reads[m_index->number(e, BodyIndex::ReadsKind)].tag);
    return *m_index;
}

// The results are dropped on purpose: each call counts for what it leaves in the index.
void BodyGenerator::readAhead(const Element &e, Tag tag)
{
    // A point gets its number now, an input point its links too.
    const auto output = [this](const Element &point) { m_index->number(point, BodyIndex::PointKind); };
    const auto input = [this](const Element &point) {
        if (point)
            linksOf(point);
    };
    // A failing read ends the reading ahead of this element only. If a block's type name throws,
    // its order and pins stay unread until a pass asks for them, while fields read earlier are
    // kept. Exceptions other than BindingError leave this method.
    try {
        switch (tag) {
        case Tag::InVariable:
            expressionText(e);
            output(pointOut(e));
            break;
        case Tag::Continuation:
            output(pointOut(e));
            break;
        case Tag::OutVariable:
            expressionText(e);
            orderOf(e);
            input(pointIn(e));
            break;
        case Tag::InOutVariable:
            expressionText(e);
            orderOf(e);
            output(pointOut(e));
            input(pointIn(e));
            break;
        case Tag::Block:
            typeNameOf(e);
            instanceNameOf(e);
            orderOf(e);
            // The loop runs over a list stored in the index; nothing in its body adds to the
            // stored pin lists.
            for (const Element &pin : inputPins(e)) {
                formalOf(pin);
                modifiersRead(pin);
                input(pointIn(pin));
            }
            for (const Element &pin : outputPins(e)) {
                formalOf(pin);
                modifiersRead(pin);
                output(pointOut(pin));
            }
            break;
        case Tag::Contact:
        case Tag::Coil:
            modifiersRead(e);
            output(pointOut(e));
            input(pointIn(e));
            break;
        case Tag::Connector:
            input(pointIn(e));
            break;
        default:
            break;
        }
    } catch (const xmlbinding::BindingError &) {
        // Left to the pass that reads it, which fails as it would have.
    }
}

void BodyGenerator::keepTypesOutsideIndex()
{
    if (!m_index)
        return;
    // The index holds pointers to type names, here copied to strings keyed by node. When the body
    // is indexed again its points start without a type there, and typeOf() falls back on these
    // copies until setType() gives a newer one.
    m_index->numbers.forEach(BodyIndex::PointKind, [this](const xmlNode *node, uint32_t number) {
        if (const std::string *type = m_index->points[number].type)
            m_connectionTypes[node] = *type;
    });
}

const BodyGenerator::Link *BodyGenerator::keptLink(const Element &link) const
{
    if (!m_index || !link)
        return nullptr;
    // Looks the number up without giving a new one. The answer is also none when linksOf() has not
    // yet read the point that holds this connection.
    const uint32_t number = m_index->numbers.find(link.node(), BodyIndex::ConnectionKind);
    return number == NodeNumbers::None ? nullptr : m_index->connections[number];
}

BodyGenerator::Link BodyGenerator::readLink(const Element &link)
{
    Link read;
    read.element = link;
    const std::optional<int64_t> ref = DiagramReads::refLocalId(link);
    // hasRef tells a missing reference from a reference to id 0, since both leave refLocalId at 0.
    read.hasRef = ref.has_value();
    read.refLocalId = ref.value_or(0);
    read.formal = DiagramReads::formalParameter(link);
    return read;
}

const std::vector<BodyGenerator::Link> &BodyGenerator::linksOf(const Element &point)
{
    const uint32_t number = m_index ? m_index->number(point, BodyIndex::PointKind) : NodeNumbers::None;
    // PointReads::None means not read yet; a point without connections has an empty list of its
    // own and is not read again.
    if (number != NodeNumbers::None && m_index->points[number].links != PointReads::None)
        return m_index->links[m_index->points[number].links];
    const std::vector<Element> connections = connectionsOf(point);
    std::vector<Link> links;
    links.reserve(connections.size());
    for (const Element &c : connections)
        links.push_back(readLink(c));
    // A point without a number has no slot to remember its list, so each call reads and stores
    // another one. Appending to a deque does not move the lists already lent out.
    if (number == NodeNumbers::None) {
        m_readLinks.push_back(std::move(links));
        return m_readLinks.back();
    }
    m_index->links.push_back(std::move(links));
    // The list is appended first, then its position noted: the first list stored gets 0.
    m_index->points[number].links = uint32_t(m_index->links.size() - 1);
    const std::vector<Link> &kept = m_index->links.back();
    // Lets keptLink() go from a connection element straight to its reading. The pointers lead into
    // the stored list, so that list must not change while the index lives.
    for (const Link &link : kept) {
        const uint32_t c = m_index->number(link.element, BodyIndex::ConnectionKind);
        if (c != NodeNumbers::None && !m_index->connections[c])
            m_index->connections[c] = &link; // the first point of a connection counts
    }
    return kept;
}

const std::vector<Element> &BodyGenerator::pinsOf(const Element &block, bool inputs) const
{
    // The qualified names pick the free functions that read the document; unqualified, they would
    // name the members that call this method.
    const auto read = inputs ? generator::inputPins : generator::outputPins;
    const uint32_t number = readsOf(block);
    if (number == NodeNumbers::None) {
        m_readPins.push_back(read(block));
        return m_readPins.back();
    }
    const uint16_t bit = inputs ? Reads::HasInputPins : Reads::HasOutputPins;
    // Inputs and outputs have a bit each, so asking for one side does not read the other.
    if (!(m_index->reads[number].read & bit)) {
        m_index->pins.push_back(read(block));
        // The slot is fetched after the read and the bit set last, so a read that throws leaves
        // the pins marked as unread.
        Reads &r = m_index->reads[number];
        (inputs ? r.inputPins : r.outputPins) = uint32_t(m_index->pins.size() - 1);
        r.read |= bit;
    }
    const Reads &r = m_index->reads[number];
    return m_index->pins[inputs ? r.inputPins : r.outputPins];
}

uint32_t BodyGenerator::readsOf(const Element &e) const
{
    // May number an element seen for the first time. That is possible in a const method because
    // const covers the pointer m_index, not the index behind it, which is how the const accessors
    // fill it.
    return m_index ? m_index->number(e, BodyIndex::ReadsKind) : NodeNumbers::None;
}

namespace {

// A field of the reads of a node numbered `number` in the index, read at its
// first use with `read` and kept with `keep`; read as it is for a node
// outside the index.
template<typename Reads, typename Read, typename Keep, typename Get>
auto kept(std::vector<Reads> *reads, uint32_t number, uint16_t bit, Read read, Keep keep, Get get)
{
    // Without a slot the value still passes through keep and get, so both paths answer alike:
    // idOf() gives 0 for a missing id either way.
    if (!reads || number == NodeNumbers::None) {
        Reads once;
        keep(once, read());
        return get(once);
    }
    // The slot is addressed by number each time and not held by reference, so it stays right even
    // if the vector grows during read(). The bit is set only after the value is kept; if read()
    // throws, the next call tries again.
    if (!((*reads)[number].read & bit)) {
        auto value = read();
        keep((*reads)[number], std::move(value));
        (*reads)[number].read |= bit;
    }
    return get((*reads)[number]);
}

} // namespace

// Points to the vector itself, not to its slots, so callers may pass it beside readsOf(e) in one
// argument list, whichever is evaluated first.
std::vector<BodyGenerator::Reads> *BodyGenerator::keptReads() const { return m_index ? &m_index->reads : nullptr; }

BodyGenerator::Tag BodyGenerator::tagOf(const Element &e) const
{
    return kept(
        keptReads(), readsOf(e), Reads::HasTag, [&] { return tagNamed<Tag>(e); },
        [](Reads &r, Tag tag) { r.tag = tag; }, [](const Reads &r) { return r.tag; });
}

int64_t BodyGenerator::idOf(const Element &e) const
{
    // Gives 0 both for a missing id and for a real 0; a caller that must tell them apart needs
    // idIsInt.
    return kept(
        keptReads(), readsOf(e), Reads::HasId, [&] { return DiagramReads::localId(e); },
        [](Reads &r, std::optional<int64_t> id) {
            r.idIsInt = id.has_value();
            r.id = id.value_or(0);
        },
        [](const Reads &r) { return r.id; });
}

int64_t BodyGenerator::orderOf(const Element &e) const
{
    return kept(
        keptReads(), readsOf(e), Reads::HasOrder, [&] { return executionOrderOf(e); },
        [](Reads &r, int64_t order) { r.order = order; }, [](const Reads &r) { return r.order; });
}

std::string BodyGenerator::typeNameOf(const Element &block) const
{
    const uint32_t number = readsOf(block);
    // A missing type name comes back as an empty string on both paths.
    if (number == NodeNumbers::None)
        return DiagramReads::typeName(block).value_or(std::string());
    if (!(m_index->reads[number].read & Reads::HasTypeName)) {
        const uint32_t text = m_index->keep(DiagramReads::typeName(block).value_or(std::string()));
        m_index->reads[number].typeName = text;
        m_index->reads[number].read |= Reads::HasTypeName;
    }
    return m_index->strings[m_index->reads[number].typeName];
}

void BodyGenerator::forgetTypeName(const Element &block)
{
    const uint32_t number = readsOf(block);
    // Only this bit is cleared, so the next typeNameOf() reads the element again and replaces the
    // text number. The cast is needed because ~ widens to int. Elements without a number need
    // nothing, as they are read afresh anyway.
    if (number != NodeNumbers::None)
        m_index->reads[number].read &= uint16_t(~Reads::HasTypeName);
}

std::optional<std::string> BodyGenerator::instanceNameOf(const Element &block) const
{
    const uint32_t number = readsOf(block);
    if (number == NodeNumbers::None)
        return DiagramReads::instanceName(block);
    if (!(m_index->reads[number].read & Reads::HasInstanceName)) {
        std::optional<std::string> name = DiagramReads::instanceName(block);
        // Reads::None records that the block was read and has no instance name; the bit is set in
        // that case too, so the absence is remembered and not looked up again.
        const uint32_t text = name ? m_index->keep(std::move(*name)) : Reads::None;
        m_index->reads[number].instanceName = text;
        m_index->reads[number].read |= Reads::HasInstanceName;
    }
    const uint32_t text = m_index->reads[number].instanceName;
    return text == Reads::None ? std::nullopt : std::optional<std::string>(m_index->strings[text]);
}

const std::string &BodyGenerator::expressionText(const Element &variable) const
{
    const uint32_t number = readsOf(variable);
    if (number == NodeNumbers::None) {
        // Shares its deque with the formal names read outside the index; the returned reference
        // survives later appends.
        m_readFormals.push_back(DiagramReads::expression(variable));
        return m_readFormals.back();
    }
    if (!(m_index->reads[number].read & Reads::HasExpression)) {
        const uint32_t text = m_index->keep(DiagramReads::expression(variable));
        m_index->reads[number].expression = text;
        m_index->reads[number].read |= Reads::HasExpression;
    }
    return m_index->strings[m_index->reads[number].expression];
}

Element BodyGenerator::pointIn(const Element &e) const
{
    // The bit is set whatever was found, so an element without an input point is searched once.
    return kept(
        keptReads(), readsOf(e), Reads::HasPointIn, [&] { return DiagramReads::pointIn(e); },
        [](Reads &r, Element point) { r.pointIn = std::move(point); }, [](const Reads &r) { return r.pointIn; });
}

Element BodyGenerator::pointOut(const Element &e) const
{
    return kept(
        keptReads(), readsOf(e), Reads::HasPointOut, [&] { return DiagramReads::pointOut(e); },
        [](Reads &r, Element point) { r.pointOut = std::move(point); }, [](const Reads &r) { return r.pointOut; });
}

const Modifiers &BodyGenerator::modifiersRead(const Element &e) const
{
    const uint32_t number = readsOf(e);
    if (number == NodeNumbers::None) {
        m_readModifiers.push_back(DiagramReads::modifiers(e));
        return m_readModifiers.back();
    }
    if (!(m_index->reads[number].read & Reads::HasModifiers)) {
        Modifiers m = DiagramReads::modifiers(e);
        // Two plain pins both get 0, while the first negated one is appended behind the shared
        // entry and gets 1.
        uint32_t at = 0; // the unmodified ones share the first
        if (m.negated || !m.storage.empty() || !m.edge.empty()) {
            m_index->modifiers.push_back(std::move(m));
            at = uint32_t(m_index->modifiers.size() - 1);
        }
        m_index->reads[number].modifiers = at;
        m_index->reads[number].read |= Reads::HasModifiers;
    }
    return m_index->modifiers[m_index->reads[number].modifiers];
}

const std::string &BodyGenerator::formalOf(const Element &pin) const
{
    // Asked for again and again by every pass: lent, not copied.
    const uint32_t number = readsOf(pin);
    if (number == NodeNumbers::None) {
        m_readFormals.push_back(generator::formalOf(pin));
        return m_readFormals.back();
    }
    if (!(m_index->reads[number].read & Reads::HasFormal)) {
        const uint32_t text = m_index->keep(generator::formalOf(pin));
        m_index->reads[number].formal = text;
        m_index->reads[number].read |= Reads::HasFormal;
    }
    return m_index->strings[m_index->reads[number].formal];
}

ExpressionGenerator &BodyGenerator::expressionFor(const Element &body)
{
    // Must run before m_expression is tested: a change of body resets it, so one that is still
    // there belongs to this body.
    indexFor(body);
    if (m_expression)
        return *m_expression;
    ModelDiagram::BlockOperations ops;
    // One type for each input except EN, in pin order, with "ANY" for a pin not typed yet. A block
    // with EN, an INT pin and an untyped pin gives {"INT", "ANY"}.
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
        // A null list asks for the block by name whatever its inputs; an empty list still counts
        // as given input types.
        return blockType(name, types ? plcconv::BlockInputs::of(*types) : plcconv::BlockInputs::whatever());
    };
    // body is captured by value, since the callback runs after the parameter of expressionFor() is
    // gone.
    ops.generateBlock = [this, body](const Element &block, const BlockDescription &description, const Element &link,
                            bool order, bool toInout) {
        // The cast is right because getBlockType above hands out descriptions made by blockType().
        // That one can be null, and a null description must not be passed in here.
        const auto &infos = *std::static_pointer_cast<const plcconv::BlockInfos>(description);
        return GenerateBlock(block, infos, body, link, order, toInout);
    };
    ops.usedEno = [this, body](const std::vector<Element> &links) { return GetUsedEno(body, links); };
    ops.connections = [this](const Element &point) {
        std::vector<Connection> out;
        for (const Link &l : linksOf(point)) {
            Connection link;
            // A missing reference goes out as -1 here, unlike the 0 kept in Link, because
            // Connection is given no separate flag.
            link.refLocalId = l.hasRef ? l.refLocalId : -1;
            link.formalParameter = l.formal;
            // Points into the list linksOf() keeps, not to a copy, so the handle of an indexed
            // point is good as long as the index.
            link.handle = &l.element;
            out.push_back(std::move(link));
        }
        return out;
    };
    ops.expression = [this](const Element &e) { return expressionText(e); };
    ops.typeName = [this](const Element &e) { return typeNameOf(e); };
    ops.kind = [this](const Element &e) {
        // Output variables, right power rails, jumps, returns and vendor elements all become Other
        // here.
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
    // Empties the index's diagram, so this may happen once per index. The test of m_expression
    // above ensures it, and a new index brings a new diagram.
    m_diagram = std::make_unique<ModelDiagram>(std::move(m_index->diagram), std::move(ops));
    m_expression = std::make_unique<ExpressionGenerator>(m_state, *m_diagram);
    return *m_expression;
}

Element BodyGenerator::elementOf(const Element &body, const xmlbinding::Value &localId)
{
    // An id that is not an integer finds nothing, and the index is then left as it is. Otherwise a
    // different body replaces the current index.
    if (!localId.isInt())
        return {};
    const BodyIndex &index = indexFor(body);
    auto it = index.byId.find(localId.toInt());
    return it == index.byId.end() ? Element() : it->second;
}

const std::string *BodyGenerator::typeOf(const Element &point) const
{
    if (!point)
        return nullptr;
    // The index is asked first because its type is the newer one; m_connectionTypes may still hold
    // what the point had when the body was last left.
    if (m_index) {
        const uint32_t number = m_index->numbers.find(point.node(), BodyIndex::PointKind);
        if (number != NodeNumbers::None && m_index->points[number].type)
            return m_index->points[number].type;
    }
    auto it = m_connectionTypes.find(point.node());
    return it == m_connectionTypes.end() ? nullptr : &it->second;
}

std::optional<std::string> BodyGenerator::ConnectionType(const Element &point) const
{
    const std::string *type = typeOf(point);
    // Returns a copy, so the caller's value stays the same if the point is given another type
    // later.
    return type ? std::optional<std::string>(*type) : std::nullopt;
}

bool BodyGenerator::hasType(const Element &point) const { return typeOf(point) != nullptr; }

void BodyGenerator::setType(const Element &point, const std::string &type)
{
    if (!point)
        return;
    const uint32_t number = m_index ? m_index->number(point, BodyIndex::PointKind) : NodeNumbers::None;
    // Without a slot the type is stored under the node, where typeOf() looks last.
    if (number == NodeNumbers::None) {
        m_connectionTypes[point.node()] = type;
        return;
    }
    // Most points of a body take one of a few types, often the one just given.
    if (!m_lastType || *m_lastType != type)
        m_lastType = &*m_typeNames.insert(type).first;
    // Points share one stored string per type name, and unordered_set does not move its elements
    // when it grows. For INT, INT, BOOL in a row the set is searched twice, not three times.
    m_index->points[number].type = m_lastType;
}

void BodyGenerator::typeThroughGroup(const Element &point, const std::string &type)
{
    if (!point)
        return;
    // The group is taken out of the waiting ones, so it is settled once. Each of its points gets
    // the type, replacing one it may already have; a point in no group comes back alone and is
    // still typed.
    for (const Element &p : ExtractRelatedConnections(point))
        setType(p, type);
}

std::shared_ptr<const plcconv::BlockInfos> BodyGenerator::blockType(
    const std::string &name, const plcconv::BlockInputs &inputs)
{
    // The key is made from the inputs as well as the name, as the description asked for depends on
    // both.
    std::string key = inputs.keyFor(name);
    auto known = m_blockTypes.find(key);
    if (known == m_blockTypes.end()) {
        // An answer of none is stored as a null pointer, so the host is not asked again for an
        // unknown block; callers must test the result.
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
    // Ends in a space so that a message can follow directly: id 7 and block TON in POU Main give
    // "pou[Main] Id[7] block[TON] ".
    return "pou[" + m_state.Name + "] Id[" + std::to_string(localId) + "] block[" + name + "] ";
}

} // namespace generator
