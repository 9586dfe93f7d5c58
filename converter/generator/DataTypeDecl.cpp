/*
 * Builds the declaration of a named type and appends it to the shared chunk list, behind the types
 * it refers to. GenerateDataType assembles the text in a local list; for a derived type
 * referencedName calls back into GenerateDataType, so the inner declaration is finished and
 * appended before the outer one. Names, bounds, lengths and values from the project are checked
 * before they become chunks, and a refusal throws PLCGenException. Chunks with project text carry
 * a tag path, fixed text has none.
 */
#include "DataTypeDecl.h"

#include "ConstantExpression.h"
#include "ExpressionCheck.h"
#include "TypeTables.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string>

namespace generator {

namespace {

// Compares case-sensitively, so the caller must pass the name in upper case. LINT and ULINT are
// refused.
bool IsEnumBaseType(const std::string &name)
{
    static const char *const kTypes[] = {
        "SINT", "INT", "DINT", "USINT", "UINT", "UDINT", "BYTE", "WORD", "DWORD"};
    return std::find(std::begin(kTypes), std::end(kTypes), name) != std::end(kTypes);
}

} // namespace

// source and program are held by reference and must outlive the generator.
DataTypeDeclGenerator::DataTypeDeclGenerator(const DataTypeSource &source, ChunkList &program,
    std::function<bool(const std::string &)> pending, std::function<void(const std::string &)> markStarted)
    : m_source(source), m_program(program), m_pending(std::move(pending)), m_markStarted(std::move(markStarted)),
      m_values(source)
{ }

void DataTypeDeclGenerator::require(
    bool ok, const std::string &owner, const std::string &what, const std::string &text) const
{
    // The declaration being built is still in a local list when this throws, so no half-written
    // type reaches the program.
    if (!ok)
        throw PLCGenException("dataType[" + owner + "] Invalid " + what + "[" + text + "]");
}

std::string DataTypeDeclGenerator::referencedName(const DataTypeContent &content, const std::string &owner)
{
    require(IsIdentifier(content.name), owner, "type name", content.name);
    // Has a side effect beyond returning the name: a type still pending is declared here. One that
    // was finished earlier returns at once, so a type used twice is declared once.
    GenerateDataType(content.name);
    return content.name;
}

std::string DataTypeDeclGenerator::elementaryName(
    const DataTypeContent &content, const std::string &owner, bool toUpper) const
{
    require(IsIdentifier(content.kind), owner, "type name", content.kind);
    const std::string name = toUpper ? plcconv::AsciiUpper(content.kind) : content.kind;
    // The test uses the kind as recorded, before upper-casing. Kind "string" with length "20"
    // gives STRING[20]; without a length the bare name is returned.
    if (!content.length || (content.kind != "string" && content.kind != "wstring"))
        return name;
    // The length enters the program only as a constant, like an array bound.
    require(IsConstantBound(*content.length), owner, "string length", *content.length);
    return name + "[" + *content.length + "]";
}

std::string DataTypeDeclGenerator::arrayText(
    const DataTypeContent &array, const std::string &owner, ChunkList *out, const TagPath *rangeTag)
{
    // Text and chunks grow in step: the result is the whole text, and out, when given, receives
    // the same text in tagged pieces. rangeTag is dereferenced then, so it must come along with
    // out. Bounds 1..10 and 0..N over INT give ARRAY [1..10,0..N] OF INT.
    std::string text = "ARRAY [";
    if (out)
        out->push_back(Chunk("ARRAY ["));
    for (size_t i = 0; i < array.dimensions.size(); ++i) {
        const auto &[lower, upperBound] = array.dimensions[i];
        require(IsConstantBound(lower), owner, "array bound", lower);
        require(IsConstantBound(upperBound), owner, "array bound", upperBound);
        const std::string sep = i > 0 ? "," : "";
        text += sep + lower + ".." + upperBound;
        if (out) {
            if (!sep.empty())
                out->push_back(Chunk(sep));
            out->push_back(Chunk(lower, Extend(Extend(Extend(*rangeTag, "range"), int64_t(i)), "lower")));
            out->push_back(Chunk(".."));
            out->push_back(Chunk(upperBound, Extend(Extend(Extend(*rangeTag, "range"), int64_t(i)), "upper")));
        }
    }
    static const DataTypeContent noBase {};
    // An absent base becomes a default content, so the branches below need no null test.
    const DataTypeContent &base = array.base ? *array.base : noBase;
    // An array of arrays is written whole: its element type is the inner array's text.
    const std::string baseName = base.kind == "derived" ? referencedName(base, owner)
        : base.kind == "array"                          ? arrayText(base, owner, nullptr, nullptr)
                                                        : elementaryName(base, owner, true);
    text += "] OF " + baseName;
    if (out) {
        out->push_back(Chunk("] OF "));
        // An inner array arrives as one chunk under "base"; its bounds get no tags of their own.
        out->push_back(Chunk(baseName, Extend(*rangeTag, "base")));
    }
    return text;
}

void DataTypeDeclGenerator::GenerateDataType(const std::string &name)
{
    // Must come before the pending test. A type in progress is already marked as started, so that
    // test would return quietly and hide the cycle.
    if (m_inProgress.count(name)) {
        // A type that reaches itself again has no finite declaration.
        std::string chain;
        // Starts at the repeated name and leaves out the types that merely led to it: with X, A, B
        // in the chain and A reached again, the message shows A -> B -> A.
        auto it = std::find(m_chain.begin(), m_chain.end(), name);
        for (; it != m_chain.end(); ++it)
            chain += *it + " -> ";
        throw PLCGenException("dataType[" + name + "] Type cycle [" + chain + name + "]");
    }
    if (!m_pending(name))
        return;
    // Set before the lookup, so a name without a record is looked up once and then passed over.
    m_markStarted(name);

    const auto found = m_source.FindDataTypes(name);
    if (found.size() > 1)
        throw PLCGenException("dataType[" + name + "] Duplicate data type name");
    // No record means no declaration and no error; the text that refers to the name still contains
    // it.
    if (found.empty())
        return;
    const DataTypeRecord &type = *found.front();
    require(IsIdentifier(type.name), type.name, "name", type.name);

    // The set answers the cycle test, the vector keeps the order for its message. Both take the
    // name here and drop it at the end, so they must change together.
    m_inProgress.insert(name);
    m_chain.push_back(name);
    const TagPath tag {ComputeDataTypeName(type.name)};
    // The calls below may append other declarations to m_program; writing there directly would put
    // them in the middle of this one.
    ChunkList decl;
    decl.push_back(Chunk("  "));
    decl.push_back(Chunk(type.name, Extend(tag, "name")));
    decl.push_back(Chunk(" : "));

    const DataTypeContent &base = type.base;
    if (base.kind == "derived") {
        decl.push_back(Chunk(referencedName(base, name), Extend(tag, "base")));
    } else if (base.kind == "subrangeSigned" || base.kind == "subrangeUnsigned") {
        static const DataTypeContent noBase {};
        const DataTypeContent &sub = base.base ? *base.base : noBase;
        // Base INT with bounds 0 and 100 gives INT (0..100). The base name keeps its recorded case
        // here, unlike in the other branches.
        const std::string baseName
            = sub.kind == "derived" ? referencedName(sub, name) : elementaryName(sub, name, false);
        require(IsConstantBound(base.lower), name, "subrange bound", base.lower);
        require(IsConstantBound(base.upper), name, "subrange bound", base.upper);
        decl.push_back(Chunk(baseName, Extend(tag, "base")));
        decl.push_back(Chunk(" ("));
        decl.push_back(Chunk(base.lower, Extend(tag, "lower")));
        decl.push_back(Chunk(".."));
        decl.push_back(Chunk(base.upper, Extend(tag, "upper")));
        decl.push_back(Chunk(")"));
    } else if (base.kind == "enum") {
        // The base is optional. With INT, Red numbered 1 and Green without a number, the text is
        // INT (Red := 1, Green).
        if (base.base) {
            // Only an integer type can number the values.
            const std::string baseName = plcconv::AsciiUpper(base.base->kind);
            require(IsEnumBaseType(baseName), name, "enumeration base type", base.base->kind);
            decl.push_back(Chunk(baseName, Extend(tag, "base")));
            decl.push_back(Chunk(" "));
        }
        decl.push_back(Chunk("("));
        for (size_t i = 0; i < base.values.size(); ++i) {
            require(IsIdentifier(base.values[i]), name, "enumerated value", base.values[i]);
            if (IsStKeyword(base.values[i]))
                throw PLCGenException("dataType[" + name + "] Enumerated value [" + base.values[i]
                    + "] is a keyword of Structured Text");
            if (i > 0)
                decl.push_back(Chunk(", "));
            decl.push_back(Chunk(base.values[i], Extend(Extend(tag, "value"), int64_t(i))));
            // valueNumbers may be shorter than values; a position past its end counts as
            // unnumbered.
            const auto &number = i < base.valueNumbers.size() ? base.valueNumbers[i] : std::nullopt;
            if (number) {
                require(IsConstantBound(*number), name, "value of " + base.values[i], *number);
                decl.push_back(Chunk(" := "));
                decl.push_back(Chunk(*number, Extend(Extend(tag, "value number"), int64_t(i))));
            }
        }
        decl.push_back(Chunk(")"));
    } else if (base.kind == "array") {
        arrayText(base, name, &decl, &tag);
    } else if (base.kind == "struct") {
        decl.push_back(Chunk("STRUCT"));
        for (size_t i = 0; i < base.members.size(); ++i) {
            const auto &member = base.members[i];
            // The index keeps members apart: the name of the first one is tagged "struct", 0,
            // "name" below the type's own tag.
            const TagPath memberTag = Extend(Extend(tag, "struct"), int64_t(i));
            require(IsIdentifier(member.name), name, "member name", member.name);
            static const DataTypeContent noType {};
            const DataTypeContent &mtype = member.type ? *member.type : noType;
            // Settled before the initial value, because ComputeValue needs the type. A derived
            // member type is declared at this point, ahead of the structure.
            std::string typeText;
            if (mtype.kind == "derived")
                typeText = referencedName(mtype, name);
            else if (mtype.kind == "array")
                typeText = arrayText(mtype, name, nullptr, nullptr);
            else
                typeText = elementaryName(mtype, name, true);
            decl.push_back(Chunk("\n    "));
            decl.push_back(Chunk(member.name, Extend(memberTag, "name")));
            decl.push_back(Chunk(" : "));
            decl.push_back(Chunk(typeText, Extend(memberTag, "type")));
            if (member.initialValue) {
                const std::string value = ComputeValue(*member.initialValue, typeText);
                // Checked after ComputeValue, since the rendered text enters the program and not
                // the recorded one.
                require(IsConstantExpression(value), name, "initial value", value);
                decl.push_back(Chunk(" := "));
                decl.push_back(Chunk(value, Extend(memberTag, "initial value")));
            }
            decl.push_back(Chunk(";"));
        }
        decl.push_back(Chunk("\n  END_STRUCT"));
    } else {
        decl.push_back(Chunk(elementaryName(base, name, true), Extend(tag, "base")));
    }

    if (type.initialValue) {
        // The base type decides the quoting, so the type itself is asked, not its base.
        const std::string value = ComputeValue(*type.initialValue, type.name);
        // Unlike a bound, the value may be an initialiser such as [1, 2] or (a := 1).
        require(IsConstantExpression(value), name, "initial value", value);
        decl.push_back(Chunk(" := "));
        decl.push_back(Chunk(value, Extend(tag, "initial value")));
    }
    decl.push_back(Chunk(";\n"));

    // The name stays in the chain until its references are resolved; taken out earlier, a cycle
    // through a later member would go unnoticed.
    m_chain.pop_back();
    m_inProgress.erase(name);
    // The types referred to were appended during the calls above, so adding this one last gives
    // the order of dependence.
    m_program.insert(m_program.end(), std::make_move_iterator(decl.begin()), std::make_move_iterator(decl.end()));
}

std::string DataTypeDeclGenerator::ComputeValue(const std::string &value, const std::string &type) const
{
    return m_values.ComputeValue(value, type);
}

} // namespace generator
