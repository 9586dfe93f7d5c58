/*
 * Writes the Structured Text for one function or function block of a diagram and returns the
 * expression by which another element reads its output. generateBlock gathers pins, names and ids
 * in a CallParts, has functionCall or functionBlockCall append the statement to m_state.Program,
 * and then asks outputReference for the value. Because m_computedBlocks remembers which calls were
 * written, a block read by several links is called once and referred to many times. Inputs are
 * resolved before a call's own text is appended, so whatever they add to the program stands ahead
 * of it.
 */
#include "BodyParts.h"

#include "ExpressionCheck.h"
#include "ParameterLiteral.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace generator {

namespace {

bool contains(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Leaves the source with the same number of moved-from chunks; it is not cleared and should not be
// read again.
void moveAppend(ChunkList &to, ChunkList &from)
{
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// The arguments of a call, comma-separated.
void appendJoined(ChunkList &to, std::vector<ChunkList> &lists)
{
    for (size_t i = 0; i < lists.size(); ++i) {
        if (i)
            to.push_back(Chunk(", "));
        moveAppend(to, lists[i]);
    }
}

// A block's input pins by formal name, in first-seen order; a later pin of a
// name takes the place of the earlier one.
class PinsByName
{
public:
    void set(const std::string &name, const Element &pin)
    {
        for (auto &entry : m_pins)
            if (entry.first == name) {
                entry.second = pin;
                return;
            }
        m_pins.emplace_back(name, pin);
    }
    // The pointer leads into the vector and can dangle after a further set, so all pins have to be
    // entered before the first search. Null means that the block has no such pin.
    const Element *find(const std::string &name) const
    {
        for (const auto &entry : m_pins)
            if (entry.first == name)
                return &entry.second;
        return nullptr;
    }

private:
    std::vector<std::pair<std::string, Element>> m_pins;
};

// A missing attribute and an empty one both give an empty string. libxml2 returns a copy that the
// caller has to free, hence the std::string made in between.
std::string attributeOf(xmlNode *node, const char *name)
{
    xmlChar *v = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    std::string text = v ? reinterpret_cast<const char *>(v) : "";
    xmlFree(v);
    return text;
}

// Compares the local name only, so the element matches in whatever namespace it stands.
bool named(xmlNode *node, const char *name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

// a block with the settings of a "Set Param" dialog: isLogoFB is true in any letter case
bool isSpecialFunctionBlock(const Element &block)
{
    std::string flag = attributeOf(block.node(), "isLogoFB");
    // The cast parameter matters: tolower is undefined for negative values, which a plain char can
    // have for bytes above 127.
    std::transform(flag.begin(), flag.end(), flag.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return flag == "true";
}

// the (name, value) pairs of the block's first initValues element, in document order
std::vector<std::pair<std::string, std::string>> parametersOf(const Element &block)
{
    std::vector<std::pair<std::string, std::string>> list;
    xmlNode *values = nullptr;
    for (xmlNode *n = block.node()->children; n && !values; n = n->next)
        if (named(n, "initValues"))
            values = n;
    if (!values)
        return list;
    for (xmlNode *n = values->children; n; n = n->next)
        if (named(n, "initValue"))
            list.emplace_back(attributeOf(n, "paramName"), attributeOf(n, "value"));
    return list;
}

} // namespace

std::optional<ChunkList> BodyGenerator::GenerateBlock(const Element &block, const plcconv::BlockInfos &blockInfos,
    const Element &body, const Element &link, bool order, bool toInout)
{
    // Callers of this form are taken to use the value, so a reference is built even for an output
    // without modifiers.
    return generateBlock(block, blockInfos, body, link, order, toInout, true);
}

// Returns the expression for the output that the link reads, or nothing if there is no value to
// give. With order set no call is written and only the reference is worked out. With valueUsed
// false, building an unmodified reference can be skipped, but a call that is due is still written.
std::optional<ChunkList> BodyGenerator::generateBlock(const Element &block, const plcconv::BlockInfos &blockInfos,
    const Element &body, const Element &link, bool order, bool toInout, bool valueUsed)
{
    expressionFor(body);
    CallParts call {inputPins(block), outputPins(block)};
    call.block = block;
    call.infos = &blockInfos;
    call.body = body;
    call.link = link;
    call.order = order;
    call.toInout = toInout;
    call.valueUsed = valueUsed;
    call.name = instanceNameOf(block);
    call.type = typeNameOf(block);
    call.id = idOf(block);
    call.executionOrderId = orderOf(block);
    std::vector<std::string> inputFormals;
    inputFormals.reserve(call.inputs.size());
    for (const Element &pin : call.inputs)
        inputFormals.push_back(formalOf(pin));
    for (const Element &pin : call.outputs) {
        std::string formal = formalOf(pin);
        // A formal name found on both sides of the block marks an in-out variable. The second test
        // keeps a name from being listed twice when several output pins carry it.
        if (contains(inputFormals, formal) && !call.inout(formal))
            call.inoutVariables.push_back(std::move(formal));
    }

    // A block with two readers comes through here twice: the first time the call is written, the
    // second time only the reference is made.
    const bool due = !m_computedBlocks.count(block.node()) && !order;
    if (blockInfos.type == "function") {
        if (due && !functionCall(call))
            return std::nullopt;
    } else if (blockInfos.type == "functionBlock") {
        if (due)
            functionBlockCall(call);
    }
    return outputReference(call);
}

// Rejects set and reset on a pin unless the pin is also negated, and otherwise hands back its
// modifiers. The side, such as "IN" or "output", serves only the error message.
const Modifiers &BodyGenerator::pinModifiers(const CallParts &call, const Element &pin, const std::string &side) const
{
    const Modifiers &m = modifiersRead(pin);
    // The IF form of a storage modifier only fits a statement of its own.
    if (!m.negated && (m.storage == "set" || m.storage == "reset"))
        throw BlockValueError(where(call.id, call.blockName()) + side + "[" + formalOf(pin)
            + "] Storage modifier is not allowed on a block pin");
    return m;
}

void BodyGenerator::declareTemporary(const std::string &type, const std::string &name)
{
    auto &sections = m_state.Interface;
    // Only the last section is looked at. It is reused if it is a plain VAR without qualifier or
    // location; otherwise a new one is opened at the end, so that a temporary does not take on the
    // properties of declared variables.
    if (sections.empty() || sections.back().keyword != "VAR" || sections.back().qualifier || sections.back().located)
        sections.push_back(InterfaceSection {"VAR", std::nullopt, false, {}});
    sections.back().variables.push_back(InterfaceVariable {type, name, std::nullopt, std::nullopt, {}});
}

// Writes a function call as an assignment to a temporary variable, within an IF if EN is
// connected. It gives false only when the type of an output cannot be told; the error is then
// recorded and the call itself is not written, though temporaries declared for earlier outputs
// remain.
bool BodyGenerator::functionCall(CallParts &call)
{
    // Marked before the inputs are resolved, so that a connection leading back to this block finds
    // it done and does not start the call again.
    m_computedBlocks.insert(call.block.node());
    ExpressionGenerator &expression = *m_expression;
    const plcconv::BlockInfos &infos = *call.infos;

    PinsByName inputConnected;
    std::vector<std::string> inputParameters;
    // For a fixed set of inputs the parameters follow the declaration, with EN in front, whatever
    // the order of the pins; pins of unknown name are passed over. An extensible function takes
    // its pins as they are drawn, so each name is checked as an identifier before it can get into
    // the text.
    if (!infos.extensible) {
        bool hasEn = false;
        for (const Element &pin : call.inputs) {
            const std::string &formal = formalOf(pin);
            if (formal == "EN" || call.hasInput(formal)) {
                inputConnected.set(formal, pin);
                hasEn = hasEn || formal == "EN";
            }
        }
        inputParameters.reserve(infos.inputs.size() + 1);
        if (hasEn)
            inputParameters.push_back("EN");
        for (const auto &p : infos.inputs)
            inputParameters.push_back(p.name);
    } else {
        inputParameters.reserve(call.inputs.size());
        for (const Element &pin : call.inputs) {
            const std::string &formal = formalOf(pin);
            if (!IsIdentifier(formal))
                throw BlockValueError(where(call.id, call.type) + "Invalid parameter name[" + formal + "]");
            inputConnected.set(formal, pin);
            inputParameters.push_back(formal);
        }
    }

    // Two parameters mean that NOT has an EN beside its one input. The call is then made by the
    // typed name: with a BOOL connected, NOT becomes NOT_BOOL. If the type is not known, the name
    // stays as it is.
    if (call.type == "NOT" && inputParameters.size() == 2) {
        const std::string &parameter = inputParameters[0] != "EN" ? inputParameters[0] : inputParameters[1];
        const Element *pin = inputConnected.find(parameter);
        const auto pinType = !pin ? std::nullopt : ConnectionType(pointIn(*pin));
        if (pinType) {
            call.type = call.type + "_" + *pinType;
            // The new name is written into the element, and the remembered one is dropped, because
            // later readers build the name of the temporary from the type again. For block 7 both
            // sides must arrive at _TMP_NOT_BOOL7_OUT.
            call.block.call("settypeName", {xmlbinding::Value(call.type)});
            forgetTypeName(call.block);
        }
    }

    std::optional<ChunkList> enVariable;
    bool allInputConnected = true;
    // Named or not once all inputs are known: the parameter, where it is, the value.
    struct Argument
    {
        // Points into inputParameters, which is complete by now; adding to that vector later could
        // leave the pointer dangling.
        const std::string *parameter;
        TagPath location;
        ChunkList value;
    };
    std::vector<Argument> connectedVars;
    connectedVars.reserve(inputParameters.size());
    for (size_t i = 0; i < inputParameters.size(); ++i) {
        const std::string &parameter = inputParameters[i];
        const Element *found = inputConnected.find(parameter);
        if (!found) {
            // An input without a pin is left out of the call, which then has to name its
            // arguments.
            allInputConnected = false;
            continue;
        }
        const Element &pin = *found;
        TagPath location = m_state.ChunkTag("block", call.id, "input", int64_t(i));
        const bool inout = call.inout(parameter);
        auto value = expressionOf(call.body, pointIn(pin), call.executionOrderId > 0, inout);
        // An ordinary input may stay open, but an in-out needs a variable to work on, so an open
        // one stops the generation.
        if (!value && inout)
            throw BlockValueError(
                where(call.id, call.blockName()) + "InOut variable [" + parameter + "] must be connected.");
        if (value) {
            if (parameter == "EN") {
                // EN is not passed as an argument; its expression becomes the condition of the IF
                // around the call.
                enVariable = std::move(value);
            } else {
                const Modifiers &modifiers = pinModifiers(call, pin, "IN");
                ChunkList modified = expression.ExtractModifier(modifiers, std::move(*value), location);
                connectedVars.push_back({&parameter, std::move(location), std::move(modified)});
            }
        } else {
            allInputConnected = false;
            if (infos.extensible && parameter != "EN")
                m_host.Errors().push_back(where(call.id, call.type) + "IN[" + parameter + "] are not connected");
        }
    }

    // Arguments can go by position only if none is missing and there is a single output. ADD with
    // both inputs wired gives "ADD(a, b)"; with ENO beside the result it gives "ADD(IN1 := a, IN2
    // := b, ENO => ...)".
    const bool formal = call.outputs.size() > 1 || !allInputConnected;
    std::vector<ChunkList> vars;
    vars.reserve(connectedVars.size() + call.outputs.size());
    for (Argument &a : connectedVars) {
        if (!formal) {
            vars.push_back(std::move(a.value));
            continue;
        }
        ChunkList argument;
        argument.reserve(a.value.size() + 2);
        argument.push_back(Chunk(*a.parameter, std::move(a.location)));
        argument.push_back(Chunk(" := "));
        moveAppend(argument, a.value);
        vars.push_back(std::move(argument));
    }

    std::optional<std::string> enoVariable, outputName;
    TagPath outputInfo;
    for (size_t i = 0; i < call.outputs.size(); ++i) {
        const std::string &parameter = formalOf(call.outputs[i]);
        // In-out pins get no temporary, since their value is read through the input. An unnamed
        // pin and ENO are let through although the block's declaration may not list them.
        if (call.inout(parameter) || !(call.hasOutput(parameter) || parameter.empty() || parameter == "ENO"))
            continue;
        // For an ADD with id 7 an unnamed output gives ADD7 and the output OUT gives
        // _TMP_ADD7_OUT. outputReference builds the same names for the readers, so the two places
        // have to change together.
        const std::string variableName = parameter.empty()
            ? call.type + std::to_string(call.id)
            : "_TMP_" + call.type + std::to_string(call.id) + "_" + parameter;
        const auto type = ConnectionType(pointOut(call.outputs[i]));
        if (!type) {
            m_host.Errors().push_back(where(call.id, call.type) + "output[" + parameter + "] type is uncertain");
            return false;
        }
        declareTemporary(*type, variableName);
        if (parameter == "ENO")
            enoVariable = variableName;
        TagPath info = m_state.ChunkTag("block", call.id, "output", int64_t(i));
        // With several outputs, each named one except OUT is passed as an argument with "=>". The
        // remaining one is the function's result and goes to the left of the assignment, so
        // outputs ENO and OUT give one of each.
        if (call.outputs.size() > 1 && !parameter.empty() && parameter != "OUT") {
            ChunkList output;
            output.reserve(2);
            output.push_back(Chunk(parameter, std::move(info)));
            output.push_back(Chunk(" => " + variableName));
            vars.push_back(std::move(output));
        } else {
            outputName = variableName;
            outputInfo = std::move(info);
        }
    }
    // The name is dereferenced when the assignment is written below. EXECUTE is excepted because
    // it writes its own code in place of an assignment.
    if (!outputName && call.type != "EXECUTE")
        throw BlockValueError(where(call.id, call.type) + "No output pin takes the result of the call");

    // Recorded only once the call is certain to be written and after its inputs are resolved, so
    // the ids stand in the order of the calls.
    m_state.PouActSeq.push_back(call.id);
    ChunkList &program = m_state.Program;
    if (enVariable) {
        program.push_back(Chunk(m_state.CurrentIndent + "IF "));
        moveAppend(program, *enVariable);
        program.push_back(Chunk(" THEN\n  "));
        expression.IndentRight();
    }
    if (call.type == "EXECUTE") {
        const Element addData = plcopen::childOf(call.block, "addData");
        const auto items = addData ? plcopen::elementsOf(addData.call("getdata")) : std::vector<Element> {};
        // The code is taken only from a single data element; with none or several, no statement is
        // written for the block.
        if (items.size() == 1) {
            // The data element may hold any tool's element; ours is STCode, in whatever namespace.
            std::string code;
            for (const Element &child : items.front().children()) {
                if (child.getLocalTag() == "STCode") {
                    code = child.text().value_or(std::string());
                    break;
                }
            }
            program.push_back(Chunk(m_state.CurrentIndent + code + "\n"));
        }
    } else {
        program.push_back(Chunk(m_state.CurrentIndent));
        program.push_back(Chunk(*outputName, std::move(outputInfo)));
        program.push_back(Chunk(" := "));
        program.push_back(Chunk(call.type, m_state.ChunkTag("block", call.id, "type")));
        program.push_back(Chunk("("));
        appendJoined(program, vars);
        program.push_back(Chunk(");"));
        program.push_back(Chunk("(*FBD id[" + std::to_string(call.id) + "]*)\n"));
    }
    if (enVariable) {
        // When EN is false the call that would set ENO does not run, so the ELSE branch has to
        // clear it. The indent steps out for the ELSE line and in again, so that the single step
        // out at the end is right with or without this branch.
        if (enoVariable) {
            expression.IndentLeft();
            program.push_back(Chunk(m_state.CurrentIndent + "ELSE\n"));
            expression.IndentRight();
            program.push_back(Chunk(m_state.CurrentIndent + *enoVariable + " := FALSE;\n"));
        }
        expression.IndentLeft();
        program.push_back(Chunk(m_state.CurrentIndent + "END_IF;\n"));
    }
    return true;
}

// Writes the call of a function block instance. Arguments always carry their names, so unconnected
// inputs can simply be left out. Outputs are not assigned here, as readers take them from the
// instance as "name.output".
void BodyGenerator::functionBlockCall(CallParts &call)
{
    m_computedBlocks.insert(call.block.node());
    checkInstanceName(call);
    std::vector<ChunkList> vars;
    std::set<std::string> connected;
    // Becomes 1 once an EN pin has been met. EN then has index 0 and the first declared input
    // index 1; without EN the first declared input has index 0.
    int64_t offset = 0;
    for (const Element &pin : call.inputs) {
        const std::string &parameter = formalOf(pin);
        if (parameter != "EN" && !call.hasInput(parameter))
            continue;
        int64_t index = 0;
        if (parameter == "EN")
            offset = 1;
        else
            index = offset + int64_t(call.inputPosition(parameter));
        const TagPath location = m_state.ChunkTag("block", call.id, "input", index);
        const bool inout = call.inout(parameter);
        auto value = expressionOf(call.body, pointIn(pin), call.executionOrderId > 0, inout);
        if (!value) {
            if (inout)
                throw BlockValueError(
                    where(call.id, call.blockName()) + "InOut variable [" + parameter + "] must be connected.");
            continue;
        }
        const Modifiers &modifiers = pinModifiers(call, pin, "IN");
        ChunkList modified = m_expression->ExtractModifier(modifiers, std::move(*value), location);
        ChunkList argument;
        argument.reserve(modified.size() + 2);
        argument.push_back(Chunk(parameter, location));
        argument.push_back(Chunk(" := "));
        moveAppend(argument, modified);
        vars.push_back(std::move(argument));
        // Only inputs that really got a value are noted; appendParameters may fill the others from
        // the stored settings.
        connected.insert(parameter);
    }
    if (isSpecialFunctionBlock(call.block))
        appendParameters(call, connected, offset, vars);
    m_state.PouActSeq.push_back(call.id);
    ChunkList &program = m_state.Program;
    program.push_back(Chunk(m_state.CurrentIndent));
    program.push_back(Chunk(*call.name, m_state.ChunkTag("block", call.id, "name")));
    program.push_back(Chunk("("));
    appendJoined(program, vars);
    program.push_back(Chunk(");"));
    program.push_back(Chunk("(*FBD id[" + std::to_string(call.id) + "]*)\n"));
}

// Adds stored settings as arguments for inputs that have no connection. An unknown name or a value
// that is no literal of the input's type stops the generation. A wired input wins over its stored
// value, which is then not checked at all.
void BodyGenerator::appendParameters(
    const CallParts &call, const std::set<std::string> &connected, int64_t offset, std::vector<ChunkList> &vars)
{
    // the stored values are untrusted: a name only as an input, a value only as a literal of its type
    std::map<int64_t, ChunkList> arguments;
    for (const auto &parameter : parametersOf(call.block)) {
        // Named, not a structured binding: a lambda cannot capture one in C++17.
        const std::string &name = parameter.first;
        const std::string &value = parameter.second;
        if (name.empty() || value.empty())
            continue;
        const auto input = std::find_if(call.infos->inputs.begin(), call.infos->inputs.end(),
            [&name](const plcconv::BlockParameter &p) { return p.name == name; });
        if (input == call.infos->inputs.end())
            throw BlockValueError(where(call.id, call.blockName()) + "Parameter[" + name + "] is not an input");
        if (connected.count(name))
            continue;
        if (!IsParameterLiteral(input->type, value))
            throw BlockValueError(where(call.id, call.blockName()) + "Parameter[" + name + "] value[" + value
                + "] is not a literal of type " + input->type);
        // The position in the declaration, moved by one if the block has an EN pin: the second
        // input gets 1 without EN and 2 with it. As key of the map it puts the arguments in
        // declared order, and a later setting of the same input replaces the earlier one.
        const int64_t index = offset + int64_t(input - call.infos->inputs.begin());
        arguments[index]
            = ChunkList {Chunk(name, m_state.ChunkTag("block", call.id, "input", index)), Chunk(" := " + value)};
    }
    for (auto &[index, argument] : arguments)
        vars.push_back(std::move(argument));
}

// Has to run before the optional name is dereferenced. outputReference calls it as well, because
// with order set the call, and the check made there, are skipped.
void BodyGenerator::checkInstanceName(const CallParts &call) const
{
    if (!call.name || call.name->empty())
        throw BlockValueError(where(call.id, call.type) + "Function block instance has no name");
    if (!IsIdentifier(*call.name))
        throw BlockValueError(where(call.id, call.type) + "Invalid instance name[" + *call.name + "]");
}

// Works out how a reader refers to an output. A function's output is its temporary, or for an
// in-out the expression at the matching input; a function block's is "instance.output", copied to
// a variable if it feeds an in-out. A link to an output that cannot be found is an error, while
// without a link the answer is simply empty.
std::optional<ChunkList> BodyGenerator::outputReference(CallParts &call)
{
    std::optional<std::string> outputParameter;
    if (const Link *kept = call.link ? keptLink(call.link) : nullptr)
        outputParameter = kept->formal;
    else if (call.link)
        outputParameter = DiagramReads::formalParameter(call.link);
    Element outputVariable;
    int64_t outputIndex = 0;
    if (outputParameter) {
        // The loop has no break, so of several pins with the same name the last one counts.
        if (call.hasOutput(*outputParameter) || *outputParameter == "ENO") {
            for (const Element &pin : call.outputs) {
                if (formalOf(pin) != *outputParameter)
                    continue;
                outputVariable = pin;
                if (*outputParameter != "ENO")
                    outputIndex = int64_t(call.outputPosition(*outputParameter));
            }
        }
    } else if (call.outputs.size() == 1) {
        // Without a link the output is clear only if there is exactly one.
        outputVariable = call.outputs.front();
        outputParameter = formalOf(outputVariable);
    }

    const bool function = call.infos->type == "function";
    if (outputVariable && (function || call.infos->type == "functionBlock")) {
        const Modifiers &modifiers = pinModifiers(call, outputVariable, "output");
        // Nobody reads the value and no modifier needs applying, so the text can be saved. An
        // in-out of a function still goes on, so that a missing connection or a loop is reported.
        const bool dropped = !call.valueUsed && Unmodified(modifiers);
        if (dropped && function && !call.inout(*outputParameter))
            return std::nullopt;
        const TagPath info = m_state.ChunkTag("block", call.id, "output", outputIndex);
        if (function) {
            std::optional<ChunkList> value;
            if (call.inout(*outputParameter)) {
                for (const Element &pin : call.inputs) {
                    if (formalOf(pin) != *outputParameter)
                        continue;
                    // The value passes through; an input wired back to its own output has none.
                    if (!m_inOutsRead.insert(pin.node()).second)
                        throw BlockValueError(where(call.id, call.blockName()) + "InOut variable [" + *outputParameter
                            + "] is fed by itself");
                    try {
                        value = expressionOf(
                            call.body, pointIn(pin), call.executionOrderId > 0, true);
                    } catch (...) {
                        // Taken out on failure too; otherwise a later read of this pin would be
                        // mistaken for a loop.
                        m_inOutsRead.erase(pin.node());
                        throw;
                    }
                    m_inOutsRead.erase(pin.node());
                    break;
                }
                if (!value)
                    throw BlockValueError(where(call.id, call.blockName()) + "InOut variable [" + *outputParameter
                        + "] must be connected.");
            } else {
                const std::string name = outputParameter->empty()
                    ? call.type + std::to_string(call.id)
                    : "_TMP_" + call.type + std::to_string(call.id) + "_" + *outputParameter;
                value = ChunkList {Chunk(name, info)};
            }
            return m_expression->ExtractModifier(modifiers, std::move(*value), info);
        }
        checkInstanceName(call);
        if (dropped && !call.toInout)
            return std::nullopt;
        ChunkList outputName
            = m_expression->ExtractModifier(modifiers, {Chunk(*call.name + "." + *outputParameter, info)}, info);
        if (!call.toInout)
            return outputName;
        // An in-out needs a variable of its own, so the output is copied: instance T1 with output
        // Q gives "T1_Q := T1.Q;". If T1_Q is already defined, the copy is not written again and
        // only the name is returned.
        const std::string variableName = *call.name + "_" + *outputParameter;
        if (!m_expression->IsAlreadyDefined(variableName)) {
            const auto type = ConnectionType(pointOut(outputVariable));
            if (!type) {
                m_host.Errors().push_back(
                    where(call.id, call.type) + "output[" + *outputParameter + "] type is uncertain");
                return std::nullopt;
            }
            declareTemporary(*type, variableName);
            ChunkList &program = m_state.Program;
            program.push_back(Chunk(m_state.CurrentIndent));
            program.push_back(Chunk(variableName + " := "));
            moveAppend(program, outputName);
            program.push_back(Chunk(";\n"));
        }
        return ChunkList {Chunk(variableName)};
    }
    // Reached when no pin matched, or when the block is neither a function nor a function block.
    if (call.link)
        throw BlockValueError("pou[" + m_state.Name + "] Id[" + std::to_string(call.id) + "] bolck[" + call.blockName()
            + "] output[" + outputParameter.value_or("") + "] No found. Connection must be broken");
    return std::nullopt;
}

} // namespace generator
