/*
 * Turns the body of one POU into chunks of Structured Text in m_state.Program. ComputeProgram
 * chooses by the tag of the body's content: IL and ST text is taken over and re-indented, SFC is
 * only logged, and everything else is treated as a diagram. generateGraphicalBody puts the
 * diagram's elements in statement order, then hands each to the generator for its tag. Variables,
 * coils and connectors get their value through expressionOf and write nothing when there is none.
 * refuseUnheldLinks stands apart from this path: it only checks connections, over the same index
 * of the body.
 */
#include "BodyParts.h"

#include "ModelSupport.h"
#include "TypeTables.h"
#include "XmlLibrary.h"

#include <algorithm>
#include <set>

namespace generator {

namespace {

// An element without a position child keeps the default position, so it still takes part in the
// sort.
plcgen::ElementPosition positionOf(const Element &e)
{
    plcgen::ElementPosition p;
    const Element position = plcopen::childOf(e, plcopen::reads::position);
    if (position) {
        p.x = plcopen::reads::x.call(position).toFloat();
        p.y = plcopen::reads::y.call(position).toFloat();
    }
    return p;
}

struct Placed
{
    Element element;
    plcgen::ElementPosition position;
};

void sortByPosition(std::vector<Placed> &items)
{
    // Only the positions are compared; the element just travels along with its own.
    plcgen::StableSortThreeWay(
        items, [](const Placed &a, const Placed &b) { return plcgen::SortInstances(a.position, b.position); });
}

} // namespace

void BodyGenerator::ComputeProgram(const Element &pou)
{
    const Element body = firstBody(pou);
    if (!body)
        return;
    const std::string kind = contentTag(body);
    if (kind == "IL" || kind == "ST") {
        const std::string text = plcopen::textOr(plcopen::reads::content.call(body).toElement().call("getanyText"));
        // The host gets an upper-cased copy to look through, while the program below keeps the
        // letter case of the text.
        m_host.GeneratePouProgramInText(plcconv::AsciiUpper(text));
        const size_t width = m_state.CurrentIndent.size();
        // The text replaces whatever Program held, as one chunk. Its tag carries the indent width,
        // by which positions in the chunk are shifted against the source text.
        m_state.Program = {Chunk(plcgen::ReIndentText(text, width), m_state.ChunkTag("body", int64_t(width)))};
        return;
    }
    if (kind == "SFC") {
        m_host.Log("SFC is not supported");
        return;
    }
    generateGraphicalBody(body);
}

// Statement order has four groups: elements with a positive execution order, by that number; then
// outputs and coils by position; then blocks and in-out variables by position; then connectors in
// document order. With a block of order 2, an output of order 1 and a coil, the output comes
// first, then the block, then the coil. A coil's own execution order is not looked at.
void BodyGenerator::generateGraphicalBody(const Element &body)
{
    std::vector<std::pair<int64_t, Element>> ordered;
    std::vector<Placed> outputsAndCoils, blocks;
    std::vector<Element> connectors;
    std::set<int64_t> foreign;
    for (const Element &e : indexFor(body).elements) {
        const Tag tag = tagOf(e);
        // A jump or a return changes the flow that the statements follow.
        if (tag == Tag::Jump || tag == Tag::Return)
            throw PLCGenException(where(idOf(e), tag == Tag::Jump ? "jump" : "return")
                + "Jumps and returns are not supported in diagrams");
        if (tag == Tag::VendorElement)
            foreign.insert(idOf(e));
        if (tag == Tag::OutVariable || tag == Tag::InOutVariable || tag == Tag::Block) {
            const int64_t order = orderOf(e);
            if (order > 0)
                ordered.emplace_back(order, e);
            else if (tag == Tag::OutVariable)
                outputsAndCoils.push_back({e, positionOf(e)});
            else
                blocks.push_back({e, positionOf(e)});
        } else if (tag == Tag::Connector) {
            connectors.push_back(e);
        } else if (tag == Tag::Coil) {
            outputsAndCoils.push_back({e, positionOf(e)});
        }
    }
    // Another tool's element stays out of the program; nothing may take its outputs.
    if (!foreign.empty()) {
        const Element content = plcopen::reads::content.call(body).toElement();
        // This waits until the loop above has seen every element, as a connection may name one
        // that stands later in the document. The search takes connections at any depth, so those
        // of block pins are covered too.
        for (const Element &link : plcopen::PLCOpen_XPath(content, ".//ppx:connection")) {
            const xmlbinding::Value ref = plcopen::reads::refLocalId.call(link);
            if (ref.isInt() && foreign.count(int64_t(ref.toInt())))
                throw PLCGenException(where(int64_t(ref.toInt()), "vendorElement")
                    + "The element of another tool has no meaning here and can't be connected");
        }
    }
    // Being stable, the sort leaves elements with the same order number in document order.
    // Comparing only the number matters, as the elements themselves have no order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    sortByPosition(outputsAndCoils);
    sortByPosition(blocks);

    std::vector<Element> sequence;
    sequence.reserve(ordered.size() + outputsAndCoils.size() + blocks.size() + connectors.size());
    for (const auto &o : ordered)
        sequence.push_back(o.second);
    for (const auto &p : outputsAndCoils)
        sequence.push_back(p.element);
    for (const auto &p : blocks)
        sequence.push_back(p.element);
    sequence.insert(sequence.end(), connectors.begin(), connectors.end());

    // Elements of other tags, such as contacts, are not in the sequence and get no statement of
    // their own.
    for (const Element &e : sequence) {
        const Tag tag = tagOf(e);
        if (tag == Tag::OutVariable || tag == Tag::InOutVariable) {
            generateVariable(e, body, tag == Tag::InOutVariable);
        } else if (tag == Tag::Block) {
            // A false result means the error is already recorded. The rest of the body is given
            // up, but statements written so far stay in the program.
            if (!generateBlockStatement(e, body))
                return;
        } else if (tag == Tag::Connector) {
            generateConnector(e, body);
        } else if (tag == Tag::Coil) {
            generateCoil(e, body);
        }
    }
}

// Each connection with a reference must name exactly one element of the body; the first that does
// not raises an exception. Two elements sharing an id are accepted as long as no checked
// connection names that id.
void BodyGenerator::refuseUnheldLinks(const Element &body)
{
    const BodyIndex &index = indexFor(body);
    const auto line = [](const Element &e) { return std::to_string(xmlbinding::sourceLine(e.node())); };
    const auto check = [&](const Element &owner, const Element &point) {
        if (!point)
            return;
        for (const Link &link : linksOf(point)) {
            if (!link.hasRef)
                continue;
            const auto held = index.byId.find(link.refLocalId);
            const auto hidden = index.hiddenById.find(link.refLocalId);
            // byId finds an element of that id and hiddenById a second one. Id 4 held twice is
            // found in both and refused with both lines; id 9 held by none is in neither and
            // refused as missing.
            if (held != index.byId.end() && hidden == index.hiddenById.end())
                continue;
            const std::string named = "The connection names the element Id[" + std::to_string(link.refLocalId) + "], ";
            throw PLCGenException("line " + line(link.element) + ": " + where(idOf(owner), tagOf(owner) == Tag::Block ? typeNameOf(owner) : owner.getLocalTag()) + named
                + (held == index.byId.end() ? std::string("which the body does not hold")
                                            : "which two elements of the body hold (lines " + line(held->second)
                                                  + " and " + line(hidden->second) + ")"));
        }
    };
    for (const Element &e : index.elements) {
        switch (tagOf(e)) {
        case Tag::Block:
            // A block is connected through its input pins, each with a point of its own; the tags
            // below have one point on the element itself.
            for (const Element &pin : inputPins(e))
                check(e, pointIn(pin));
            break;
        case Tag::OutVariable:
        case Tag::InOutVariable:
        case Tag::Contact:
        case Tag::Coil:
        case Tag::Connector:
            check(e, pointIn(e));
            break;
        default:
            break;
        }
    }
}

std::optional<ChunkList> BodyGenerator::expressionOf(
    const Element &body, const Element &point, bool order, bool toInout)
{
    // m_diagram has to be set by the time the connections are asked for.
    ExpressionGenerator &expression = expressionFor(body);
    return expression.ComputeExpression(m_diagram->Connections(point), order, toInout);
}

void BodyGenerator::generateVariable(const Element &element, const Element &body, bool isInOut)
{
    const int64_t id = idOf(element);
    if (isInOut) {
        if (m_state.ComputedInOutVariables.count(id))
            return;
        // The id is noted before the value is worked out, so a further call for the same in-out
        // variable returns at once, even while this one is still running or if it ends without a
        // value.
        m_state.ComputedInOutVariables.insert(id);
    }
    const Element input = pointIn(element);
    auto value = expressionOf(body, input, orderOf(element) > 0);
    if (!value)
        return;
    std::vector<Element> links;
    for (const Link &link : linksOf(input))
        links.push_back(link.element);
    expressionFor(body).AssignVariable(id, expressionText(element), std::move(*value), GetUsedEno(body, links));
}

bool BodyGenerator::generateBlockStatement(const Element &block, const Element &body)
{
    const std::string type = typeNameOf(block);
    const int64_t id = idOf(block);
    m_host.GeneratePouProgram(type);
    std::vector<std::string> types;
    for (const Element &pin : inputPins(block)) {
        const std::string &formal = formalOf(pin);
        // EN takes no part in choosing the block type: pins EN, IN1 and IN2 with two INT inputs
        // give the list INT, INT.
        if (formal == "EN")
            continue;
        const auto t = ConnectionType(pointIn(pin));
        if (!t) {
            m_host.Print("Block: " + type + " self: " + m_state.Name);
            m_host.Errors().push_back(where(id, type) + "IN[" + formal + "] connection_type is uncertain");
            return false;
        }
        m_host.Print(*t);
        types.push_back(*t);
    }
    // The input types are tried first, so that an overloaded block gets the matching variant. Only
    // if that finds nothing is the name looked up with any inputs.
    auto infos = blockType(type, plcconv::BlockInputs::of(types));
    if (!infos)
        infos = blockType(type, plcconv::BlockInputs::whatever());
    if (!infos)
        throw PLCGenException(where(id, type) + "Undefined block type");
    try {
        // No link is given, since nothing asks for an output here: the block is called as a
        // statement.
        generateBlock(block, *infos, body, {}, false, false, false);
    } catch (const BlockValueError &e) {
        throw PLCGenException(e.what());
    }
    return true;
}

void BodyGenerator::generateConnector(const Element &element, const Element &body)
{
    const std::string name = plcopen::textOr(plcopen::reads::name.call(element));
    auto stored = m_state.ComputedConnectors.find(name);
    // The first value stored under a name stays. An entry that exists but is empty counts as not
    // computed and is tried again.
    if (stored != m_state.ComputedConnectors.end() && !stored->second.empty())
        return;
    if (auto value = expressionOf(body, pointIn(element)))
        m_state.ComputedConnectors[name] = std::move(*value);
}

void BodyGenerator::generateCoil(const Element &element, const Element &body)
{
    const int64_t id = idOf(element);
    auto value = expressionOf(body, pointIn(element));
    if (!value)
        return;
    ExpressionGenerator &expression = expressionFor(body);
    const std::string variable = expression.CheckedTarget(id, plcopen::textOr(element.call("getvariable")));
    // The value is complete, modifiers included, before the first chunk of the assignment is
    // added, so anything added to the program meanwhile cannot land inside the line.
    ChunkList modified
        = expression.ExtractModifier(modifiersRead(element), std::move(*value), m_state.ChunkTag("coil", id));
    ChunkList &program = m_state.Program;
    program.push_back(Chunk(m_state.CurrentIndent));
    program.push_back(Chunk(variable, m_state.ChunkTag("coil", id, "reference")));
    program.push_back(Chunk(" := "));
    program.insert(program.end(), std::make_move_iterator(modified.begin()), std::make_move_iterator(modified.end()));
    program.push_back(Chunk(";\n"));
}

} // namespace generator
