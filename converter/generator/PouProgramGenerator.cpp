/*
 * Turns one POU of the project into its program chunks. GenerateProgram reads the interface into
 * m_state, lets a BodyGenerator work on this object, checks the initial values and then moves the
 * collected sections and body into the text assembly. The body pass and the lookups here share
 * m_state, and the assembly empties part of it, so an object serves for one POU and one run. Block
 * lookups, output lines and the generation of other POUs and data types are passed to the parent
 * generator.
 */
#include "PouProgramGenerator.h"

#include "BodyGenerator.h"
#include "ConstantExpression.h"
#include "ExpressionCheck.h"
#include "GeneratorTables.h"
#include "MemberReads.h"
#include "ModelSupport.h"
#include "PLCGenException.h"
#include "ProgramGenerator.h"
#include "TypeTables.h"
#include "TypesEnums.h"

namespace plcgen {

using xmlbinding::Element;
using xmlbinding::Value;

namespace {

// Keeps empty parts and returns the whole text as one part when the separator is missing. The
// result is never empty, which GetVariableType relies on when it takes the first part.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

} // namespace

PouProgramGenerator::PouProgramGenerator(ProgramGenerator &parent, const std::string &name, const std::string &type,
    std::vector<std::string> &errors, std::vector<std::string> &warnings)
    : ParentGenerator(parent), m_type(type), m_errors(errors), m_warnings(warnings)
{
    m_state.Name = name;
    m_state.TagName = plcconv::ComputePouName(name);
    // The chunks of a caller that keeps the text only are dropped once their text is taken.
    m_state.Tagged = !parent.KeepsTextOnly();
    m_state.CurrentIndent = "  ";
}

void PouProgramGenerator::IndentRight() { m_state.CurrentIndent += "  "; }

void PouProgramGenerator::IndentLeft()
{
    // The size is unsigned, so subtracting 2 from a shorter indent would wrap around to a huge
    // length; a surplus call changes nothing instead.
    if (m_state.CurrentIndent.size() >= 2)
        m_state.CurrentIndent.resize(m_state.CurrentIndent.size() - 2);
}

bool PouProgramGenerator::IsAlreadyDefined(const std::string &name) const
{
    // Only this POU's own interface is searched, not the globals, and the names are compared with
    // their case.
    for (const auto &section : m_state.Interface) {
        for (const auto &variable : section.variables) {
            if (variable.name == name)
                return true;
        }
    }
    return false;
}

std::optional<plcconv::BlockInfos> PouProgramGenerator::GetBlockType(
    const std::string &typeName, const plcconv::BlockInputs &inputs)
{
    return ParentGenerator.Controler.GetBlockType(typeName, inputs);
}

void PouProgramGenerator::GeneratePouProgram(const std::string &name) { ParentGenerator.GeneratePouProgram(name); }

void PouProgramGenerator::GeneratePouProgramInText(const std::string &text)
{
    ParentGenerator.GeneratePouProgramInText(text);
}

void PouProgramGenerator::Log(const std::string &text) { ParentGenerator.Log(text); }

void PouProgramGenerator::Print(const std::string &line) { ParentGenerator.Print(line); }

void PouProgramGenerator::ComputeInterface(const Element &pou)
{
    const Element iface = plcopen::childOf(pou, "interface");
    if (!iface)
        return;
    if (m_type == "FUNCTION") {
        const Element holder = plcopen::childOf(iface, "returnType");
        const Value content = holder ? plcopen::reads::content.call(holder) : Value();
        if (content.isElement()) {
            const Element type = content.toElement();
            const std::string kind = type.getLocalTag();
            // A derived type goes by its own name and an elementary one by its tag in upper case,
            // so int gives INT. A string type also gets its declared text, which the header uses
            // in place of the plain name, while m_returnType stays STRING or WSTRING.
            m_returnType = kind == "derived" ? plcopen::textOr(plcopen::reads::name.call(type)) : plcconv::AsciiUpper(kind);
            if (kind == "string" || kind == "wstring")
                m_returnDeclared = StringTypeText(type, "return type of pou " + m_state.Name);
        } else {
            // The header would have no type to name.
            m_errors.push_back("pou[" + m_state.Name + "] Return type of function is not defined");
        }
    }
    // Handed to ReadVariableList as a callback for the types it meets. A name the controler knows
    // as a block is generated as a POU, and any other name as a data type.
    auto generateFirst = [this](const std::string &typeName) {
        if (GetBlockType(typeName))
            ParentGenerator.GeneratePouProgram(typeName);
        else
            ParentGenerator.GenerateDataType(typeName);
    };
    for (const auto &list : plcopen::elementsOf(plcopen::reads::content.call(iface))) {
        const auto keyword = VarTypeName(list.getLocalTag());
        if (!keyword)
            continue;
        std::string bad;
        // The first variable without a type ends the reading: bad carries its name into the error,
        // and the lists behind it are not read. The error is collected, not thrown, so generation
        // of the POU goes on.
        if (!ReadVariableList(list, *keyword, m_state.Interface, generateFirst, &bad, &ParentGenerator.Values())) {
            m_errors.push_back("pou[" + m_state.Name + "] Variable[" + bad + "] Type is not defined");
            return;
        }
    }
}

std::optional<std::string> PouProgramGenerator::GetVariableType(const std::string &name)
{
    // Most names are plain variables: no parts to split off.
    if (name.find('.') == std::string::npos) {
        // The POU's own interface is asked before the globals, so a local variable hides a global
        // one of the same name.
        const std::string *type = m_localTypes.find(m_state.Interface, name);
        if (!type)
            type = m_globalTypes.find(ParentGenerator.globalvars, name);
        return type ? std::optional<std::string>(*type) : std::nullopt;
    }
    auto parts = split(name, '.');
    const std::string *first = m_localTypes.find(m_state.Interface, parts.front());
    if (!first)
        first = m_globalTypes.find(ParentGenerator.globalvars, parts.front());
    std::optional<std::string> current = first ? std::optional<std::string>(*first) : std::nullopt;
    const auto &controler = ParentGenerator.Controler;
    size_t next = 1;
    // Each round replaces current by the type of the next member. For t.Q with t of type TON, the
    // first part gives TON, the round finds the pin Q among its outputs, and the result is BOOL.
    // An unknown member leaves current empty, which ends the loop and gives none.
    while (current && next < parts.size()) {
        const std::string &member = parts[next];
        // Blocks are tried before data types; the inputs are searched first and the outputs only
        // if no input has the name.
        if (auto block = controler.GetBlockType(*current)) {
            ++next;
            current.reset();
            for (const auto *pins : {&block->inputs, &block->outputs}) {
                for (const auto &pin : *pins) {
                    if (pin.name == member) {
                        current = pin.type;
                        break;
                    }
                }
                if (current)
                    break;
            }
            continue;
        }
        auto infos = controler.GetDataTypeInfos(plcconv::ComputeDataTypeName(*current));
        if (!infos || infos->type != "Structure") {
            // Nothing can follow an elementary, array, enumerated or unknown type.
            return std::nullopt;
        }
        ++next;
        current.reset();
        for (const auto &element : infos->elements) {
            if (element.Name == member) {
                current = element.Type;
                break;
            }
        }
    }
    return current;
}

std::pair<ChunkList, std::vector<int64_t>> PouProgramGenerator::GenerateProgram(const Element &pou)
{
    // The body pass keeps its connection tables until the text is laid out.
    generator::BodyGenerator body(*this);
    // This has to come before the body pass: GetVariableType and IsAlreadyDefined search the
    // interface it fills and would find no declared variable yet.
    ComputeInterface(pou);
    body.ComputeConnectionTypes(pou);
    body.ComputeProgram(pou);
    // Actions and transitions belong to sequential charts, which are not generated.
    for (const char *kind : {"action", "transition"})
        for (const Element &item : plcopen::childrenOf(plcopen::childOf(pou, std::string(kind) + "s"), kind))
            m_warnings.push_back("pou[" + m_state.Name + "] " + (std::string(kind) == "action" ? "Action " : "Transition ")
                + plcopen::textOr(plcopen::reads::name.call(item)) + " is left out: actions and transitions are not supported");
    // An initial value is a constant expression: it cannot end the declaration or add code.
    for (const auto &section : m_state.Interface) {
        // The check runs on the computed text, with strings already quoted, because that is what
        // the constant expression has to be. A failure throws and so yields no chunks, unlike the
        // collected errors. It must stay ahead of the move below, which takes the sections away.
        for (const auto &variable : section.variables) {
            if (variable.initial
                && !generator::IsConstantExpression(ParentGenerator.ComputeValue(*variable.initial, variable.type)))
                throw PLCGenException("pou[" + m_state.Name + "] Invalid initial value of variable " + variable.name
                    + " [" + *variable.initial + "]");
        }
    }
    // The interface and the program are moved out of m_state, so nothing after this may read them.
    // The declared return text goes before the plain type, which keeps the full text of a string
    // type in the header.
    PouTextParts parts {m_state.Name, m_type, m_state.TagName, m_returnDeclared ? m_returnDeclared : m_returnType,
        std::move(m_state.Interface), std::move(m_state.Program)};
    // The chunks of a caller that keeps the text only are dropped once their text is taken.
    parts.tagged = !ParentGenerator.KeepsTextOnly();
    ChunkList chunks = AssemblePouText(parts, ParentGenerator.Renderer(), m_errors, m_warnings);
    return {std::move(chunks), m_state.PouActSeq};
}

} // namespace plcgen
