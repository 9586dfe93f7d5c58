/*
 * Gives the connection points of an FBD or LD body their types; bodies of other kinds are left as
 * they are. ComputeConnectionTypes goes through the elements once, spreading types from variables,
 * contacts, coils, rails, continuations and blocks that resolve without input types. A second loop
 * then resolves the remaining blocks by the types their inputs have gained. Points that must agree
 * but have no type yet wait together in a group until typeOrGroup finds a type for them.
 * GetUsedEno stands apart from this and names the ENO of a block feeding a connection.
 */
#include "BodyParts.h"

#include "GeneratorTables.h"
#include "TypeTables.h"

#include <algorithm>

namespace generator {

namespace {

// A single name keeps a trailing comma: INT alone gives ('INT',), while INT and REAL give ('INT',
// 'REAL').
std::string tupleText(const std::vector<std::string> &types)
{
    std::string out = "(";
    for (size_t i = 0; i < types.size(); ++i)
        out += (i ? ", '" : "'") + types[i] + "'";
    if (types.size() == 1)
        out += ",";
    return out + ")";
}

// An ordered map of generic type names to the points that carry them.
struct GenericPins
{
    // Kept in the order in which the types were first added, which is also the order in which they
    // are settled.
    std::vector<std::pair<std::string, std::vector<Element>>> entries;
    void add(const std::string &type, const Element &point)
    {
        for (auto &e : entries)
            if (e.first == type) {
                e.second.push_back(point);
                return;
            }
        entries.push_back({type, {point}});
    }
};

} // namespace

std::optional<std::string> BodyGenerator::variableType(const std::string &expression)
{
    // Inside a FUNCTION its own name stands for the result, so this test comes before the declared
    // variables.
    if (m_host.Type() == "FUNCTION" && expression == m_state.Name)
        return m_host.ReturnType();
    if (auto declared = m_host.GetVariableType(expression))
        return declared;
    // A string literal may hold "#" itself, so quotes are read first.
    if (!expression.empty() && expression.front() == '\'')
        return std::string("STRING");
    if (!expression.empty() && expression.front() == '"')
        return std::string("WSTRING");
    // INT#5 is read as a typed literal here, while a bare 5 that is no known variable has no type
    // of its own and falls through to nullopt.
    if (expression.find('#') != std::string::npos)
        return plcgen::LiteralType(expression);
    return std::nullopt;
}

// An in-variable has just an output to type and an out-variable just an input; an in-out variable
// passes both tests. An expression of unknown type leaves its points for other elements to settle.
void BodyGenerator::typeVariable(const Element &body, const Element &element, Tag tag)
{
    const auto type = variableType(expressionText(element));
    if (!type)
        return;
    if (tag != Tag::OutVariable)
        typeThroughGroup(pointOut(element), *type);
    if (tag != Tag::InVariable) {
        const Element input = pointIn(element);
        setType(input, *type);
        const Element feeding = GetConnectedConnector(input, body);
        // A source that already has a type keeps it, so the first type to reach it stays.
        if (feeding && !hasType(feeding))
            typeThroughGroup(feeding, *type);
    }
}

// Several wires may join at such an input, so each link is followed on its own;
// GetConnectedConnector would give nothing for more than one.
void BodyGenerator::typeBoolInput(const Element &point, const Element &body)
{
    setType(point, "BOOL");
    for (const Link &link : linksOf(point)) {
        const Element feeding = linkedConnector(link, body);
        if (feeding && !hasType(feeding))
            typeThroughGroup(feeding, "BOOL");
    }
}

// A continuation carries on the signal of the connector with the same name in this body. Its
// output, the connector's input and the source of that input must therefore share one type.
// Exactly one connector may bear the name, otherwise an exception ends the run.
void BodyGenerator::typeContinuation(const Element &element, const Element &body)
{
    const std::string name = plcopen::textOr(plcopen::reads::name.call(element));
    const BodyIndex &index = indexFor(body);
    auto found = index.connectors.find(name);
    if (found == index.connectors.end())
        throw PLCGenException(where(idOf(element), name) + "No connector found corresponding to continuation");
    if (found->second.size() > 1)
        throw PLCGenException(
            where(idOf(element), name) + "More than one connector found corresponding to continuation.");
    const Element connectorInput = pointIn(found->second.front());
    std::vector<Element> points {pointOut(element), connectorInput};
    if (const Element feeding = GetConnectedConnector(connectorInput, body))
        points.push_back(feeding);

    points.erase(std::remove_if(points.begin(), points.end(), [](const Element &p) { return !p; }), points.end());
    // ANY is just the starting value: with onlyConcrete false, whatever type a point already has
    // replaces it.
    typeOrGroup("ANY", points, false);
}

// Settles one type for points that must agree. A typed point supplies the type, the last one
// winning, and an untyped point brings in its whole group. If one point is INT and another is
// untyped and grouped with a third, the latter two become INT. With onlyConcrete set, a point with
// an empty or generic type counts as untyped.
void BodyGenerator::typeOrGroup(std::string type, const std::vector<Element> &points, bool onlyConcrete)
{
    std::vector<Element> related;
    for (const Element &p : points) {
        const auto t = ConnectionType(p);
        if (t && (!onlyConcrete || (!t->empty() && !isGeneric(*t))))
            type = *t;
        else
            for (Element &r : ExtractRelatedConnections(p))
                related.push_back(std::move(r));
    }
    // The old groups were dissolved while collecting, so the points must either be stored again as
    // one merged group or be typed now; otherwise their tie would be lost.
    if (isGeneric(type) && !related.empty())
        AddRelatedConnections(std::move(related));
    else
        for (const Element &p : related)
            setType(p, type);
}

void BodyGenerator::ComputeConnectionTypes(const Element &pou)
{
    const Element body = firstBody(pou);
    if (!body)
        return;
    const std::string kind = contentTag(body);
    if (kind != "FBD" && kind != "LD")
        return;
    refuseUnheldLinks(body);
    // These blocks wait until each element has been visited, because the types of their inputs may
    // come from elements listed later.
    std::vector<Element> undefinedBlocks;
    for (const Element &element : indexFor(body).elements) {
        const Tag tag = tagOf(element);
        if (tag == Tag::InVariable || tag == Tag::OutVariable || tag == Tag::InOutVariable) {
            typeVariable(body, element, tag);
        } else if (tag == Tag::Contact || tag == Tag::Coil) {
            // Power flow is BOOL, so contacts, coils and rails need no lookup.
            typeThroughGroup(pointOut(element), "BOOL");
            typeBoolInput(pointIn(element), body);
        } else if (tag == Tag::LeftPowerRail) {
            for (const Element &p : plcopen::childrenOf(element, plcopen::reads::connectionPointOut))
                typeThroughGroup(p, "BOOL");
        } else if (tag == Tag::RightPowerRail) {
            for (const Element &p : plcopen::childrenOf(element, plcopen::reads::connectionPointIn))
                typeBoolInput(p, body);
        } else if (tag == Tag::Continuation) {
            typeContinuation(element, body);
        } else if (tag == Tag::Block) {
            const std::string type = typeNameOf(element);
            if (const auto infos = blockType(type, plcconv::BlockInputs::undefined())) {
                ComputeBlockInputTypes(element, *infos, body);
                continue;
            }
            // Until the block is resolved, each wired input follows its source: it copies the
            // source's type or joins its group, so that a type found later reaches the input as
            // well.
            for (const Element &pin : inputPins(element)) {
                const Element input = pointIn(pin);
                const Element feeding = GetConnectedConnector(input, body);
                if (!feeding)
                    continue;
                if (auto t = ConnectionType(feeding)) {
                    setType(input, *t);
                } else {
                    std::vector<Element> group = ExtractRelatedConnections(feeding);
                    group.push_back(input);
                    AddRelatedConnections(std::move(group));
                }
            }
            undefinedBlocks.push_back(element);
        }
    }
    for (const Element &block : undefinedBlocks) {
        const std::string type = typeNameOf(block);
        // EN is no argument of the block and is left out. Inputs EN, IN1 as INT and an untyped IN2
        // give INT, ANY.
        std::vector<std::string> types;
        for (const Element &pin : inputPins(block))
            if (formalOf(pin) != "EN")
                types.push_back(ConnectionType(pointIn(pin)).value_or("ANY"));
        if (const auto infos = blockType(type, plcconv::BlockInputs::of(types))) {
            ComputeBlockInputTypes(block, *infos, body);
            continue;
        }
        // This lookup serves to choose the message: a name that resolves here exists but does not
        // fit the input types.
        if (blockType(type, plcconv::BlockInputs::whatever()))
            throw PLCGenException(where(idOf(block), type) + tupleText(types)
                + " Unable to resolve which overloaded function is being invoked.");
        throw PLCGenException(where(idOf(block), type) + "Undefined block type.");
    }
}

// Applies the declared types to the pins of one block. Concrete types are set at once, while
// generic ones are gathered by name and settled together at the end. If two inputs and the output
// are declared ANY_NUM and just one source is INT, the untyped points among them all become INT.
void BodyGenerator::ComputeBlockInputTypes(
    const Element &instance, const plcconv::BlockInfos &blockInfos, const Element &body)
{
    GenericPins undefined;
    for (const Element &pin : outputPins(instance)) {
        const std::string &formal = formalOf(pin);
        const Element output = pointOut(pin);
        if (formal == "ENO") {
            typeThroughGroup(output, "BOOL");
            continue;
        }
        for (const auto &declared : blockInfos.outputs) {
            if (declared.name != formal)
                continue;
            if (isGeneric(declared.type))
                undefined.add(declared.type, output);
            else if (!hasType(output))
                typeThroughGroup(output, declared.type);
        }
    }
    for (const Element &pin : inputPins(instance)) {
        const std::string &formal = formalOf(pin);
        const Element input = pointIn(pin);
        if (formal == "EN") {
            typeThroughGroup(input, "BOOL");
            continue;
        }
        std::optional<Element> feedingRead; // read for the first declared input that takes the pin
        for (const auto &declared : blockInfos.inputs) {
            // For an extensible block names are not compared, so an added pin such as IN3 is still
            // taken by the declared inputs.
            if (!blockInfos.extensible && declared.name != formal)
                continue;
            if (!feedingRead)
                feedingRead = GetConnectedConnector(input, body);
            const Element &feeding = *feedingRead;
            if (isGeneric(declared.type)) {
                undefined.add(declared.type, input);
                if (feeding)
                    undefined.add(declared.type, feeding);
            } else {
                setType(input, declared.type);
                if (feeding && !hasType(feeding))
                    typeThroughGroup(feeding, declared.type);
            }
        }
    }
    // A generic type found on a point must not replace the declared one, hence the last argument.
    for (const auto &[declared, points] : undefined.entries)
        typeOrGroup(declared, points, true);
}

// Gives a name only if there is exactly one connection, it leads to a block, and that block's EN
// is wired.
std::optional<std::string> BodyGenerator::GetUsedEno(const Element &body, const std::vector<Element> &connections)
{
    if (connections.size() != 1)
        return std::nullopt;
    Element block;
    if (const Link *kept = keptLink(connections.front()))
        block = kept->hasRef ? elementOf(body, xmlbinding::Value(kept->refLocalId)) : Element();
    else
        block = elementOf(body, plcopen::reads::refLocalId.call(connections.front()));
    if (!block || tagOf(block) != Tag::Block)
        return std::nullopt;
    for (const Element &pin : inputPins(block)) {
        if (formalOf(pin) != "EN" || linksOf(pointIn(pin)).empty())
            continue;
        const auto instance = instanceNameOf(block);
        // Without an instance name, the type and id form the name: ADD with id 12 gives
        // _TMP_ADD12_ENO, whereas an instance T1 gives T1.ENO.
        if (!instance || instance->empty())
            return "_TMP_" + typeNameOf(block) + std::to_string(idOf(block)) + "_ENO";
        return *instance + ".ENO";
    }
    return std::nullopt;
}

} // namespace generator
