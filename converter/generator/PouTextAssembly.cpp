/*
 * Lays out a POU as text from its interface records and its body chunks, and holds the helpers for
 * re-indenting text bodies and for ordering diagram elements by position. AssemblePouText first
 * checks names, types and addresses, then writes header, variable sections, body and end through a
 * Layout. The Layout yields either tagged chunks or one plain text, so both forms come from the
 * same sequence of calls. SectionTypes answers type questions from a map that points into the
 * sections it was given.
 */
#include "PouTextAssembly.h"

#include "DeclaredNames.h"
#include "GeneratorTables.h"
#include "PLCGenException.h"
#include "StNames.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>

namespace plcgen {

static std::string lower(std::string s)
{
    for (auto &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The tag of one part of a declaration, its members copied once: a project
// has one such tag per variable part.
static TagPath partTag(const std::string &tag, const std::string &kind, int64_t number, const char *part)
{
    // The elements of an initializer list are const and could only be copied out of it, so the
    // vector is filled in place and then moved into the path.
    std::vector<TagMember> members;
    members.reserve(4);
    members.emplace_back(std::in_place_type<std::string>, tag);
    members.emplace_back(std::in_place_type<std::string>, kind);
    members.emplace_back(number);
    members.emplace_back(std::in_place_type<std::string>, part);
    return TagPath(std::move(members));
}

namespace {

// Where the layout goes: tagged chunks, or for a caller that keeps the text
// only, one text, as the bounds of the chunks are of no use to it either.
class Layout
{
public:
    // Keeps a reference to the list, which stays untouched when the layout is untagged; the text
    // then has to be fetched with takeText.
    Layout(ChunkList &out, bool tagged) : m_out(out), m_tagged(tagged) { }

    void add(std::string_view text)
    {
        if (m_tagged)
            m_out.push_back({std::string(text), {}});
        else
            m_text += text;
    }
    // The tag is made only when chunks are tagged.
    template<typename Text, typename MakeTag> void add(Text &&text, MakeTag makeTag)
    {
        // The tag callback runs at once or not at all, so callers may capture loop variables such
        // as the running number by reference.
        if (m_tagged)
            m_out.push_back({std::string(std::forward<Text>(text)), makeTag()});
        else
            m_text += text;
    }
    // The text laid out untagged.
    std::string takeText() { return std::move(m_text); }

private:
    ChunkList &m_out;
    const bool m_tagged;
    std::string m_text;
};

// Writes what follows the name. With address %IX0.0, type BOOL and initial value TRUE it gives "AT
// %IX0.0 : BOOL := TRUE;" and a line break in eight chunks, three of them tagged.
void appendTail(Layout &out, const std::string &tag, const std::string &kind, int64_t number,
    const std::optional<std::string> &address, const std::string &type, std::optional<std::string> initial)
{
    if (address) {
        out.add("AT ");
        out.add(*address, [&] { return partTag(tag, kind, number, "location"); });
        out.add(" ");
    }
    out.add(": ");
    out.add(type, [&] { return partTag(tag, kind, number, "type"); });
    if (initial) {
        out.add(" := ");
        out.add(std::move(*initial), [&] { return partTag(tag, kind, number, "initial value"); });
    }
    out.add(";\n");
}

} // namespace

void AppendDeclarationTail(ChunkList &out, const std::string &tag, const std::string &kind, int64_t number,
    const std::optional<std::string> &address, const std::string &type, std::optional<std::string> initial)
{
    Layout layout(out, true);
    appendTail(layout, tag, kind, number, address, type, std::move(initial));
}

// Takes the body out of parts.program, so the parts serve for one call. The checks of the
// interface run before any layout, and messages are added to lists that may already hold others.
ChunkList AssemblePouText(PouTextParts &parts, const ValueRenderer &renderValue, std::vector<std::string> &errors,
    std::vector<std::string> &warnings)
{
    const std::string where = "pou[" + parts.name + "]";
    CheckIdentifier(where, "POU", parts.name);
    if (parts.returnType)
        CheckTypeText(where, "return", *parts.returnType);
    size_t variables = 0;
    for (const auto &section : parts.interface)
        variables += section.variables.size();
    // The texts that name a variable in a message are built for a failing check only.
    const std::string variable = "variable";
    DeclaredNames names(variables);
    for (const auto &section : parts.interface) {
        for (const auto &v : section.variables) {
            // A variable without a name passes with a direct address in a plain VAR of a PROGRAM
            // or FUNCTION_BLOCK. The same variable in a VAR_INPUT or in a FUNCTION throws.
            if (!v.name.empty()) {
                CheckIdentifier(where, variable, v.name);
                names.enter(where, "variable", v.name, v.line);
            } else if (!v.address || !IsDirectAddress(*v.address) || section.keyword != "VAR"
                || parts.type == "FUNCTION") {
                // Only a located variable of a program's or block's VAR names its address instead.
                throw PLCGenException(LineOf(v.line) + where + " A variable of " + section.keyword + " has no name");
            }
            if (!IsTypeText(v.declaredType()))
                CheckTypeText(where, "variable " + v.name, v.declaredType());
            // An incomplete address (%I*, %Q*, %M*) is completed per instance in VAR_CONFIG.
            if (v.address && !IsIncompleteAddress(*v.address) && !IsDirectAddress(*v.address))
                CheckAddress(where, "variable " + v.name, *v.address);
        }
    }

    const TagPath none;
    const std::string &tag = parts.tagName;
    // The 8 covers the type, the name, " : ", the return type, its line break, a possible
    // "RETURN;", the blank line and the end. A section takes up to five chunks of its own:
    // keyword, space, qualifier, line break and END_VAR.
    ChunkList out;
    // At most 4 chunks per section and 11 per variable around the body.
    if (parts.tagged)
        out.reserve(parts.program.size() + 8 + 5 * parts.interface.size() + 11 * variables);
    Layout layout(out, parts.tagged);
    layout.add(parts.type + " ");
    layout.add(parts.name, [&] { return TagPath {tag, std::string("name")}; });
    if (parts.returnType) {
        layout.add(" : ");
        layout.add(*parts.returnType, [&] { return TagPath {tag, std::string("return")}; });
    }
    layout.add("\n");

    // The missing body of a function or block is reported without a throw, so the POU is still
    // laid out, with its declarations and end alone.
    if (parts.program.empty()) {
        if (parts.type == "PROGRAM") {
            warnings.push_back("PROGRAM[" + parts.name + "] No body defined");
            parts.program.push_back({"RETURN;\n", none});
        } else {
            errors.push_back("pou[" + parts.name + "] No body defined");
        }
    }

    // The number runs on through all sections. After a first section of two variables, a second
    // one with three starts at 2, and its qualifier is tagged with the pair (2, 5), whose end is
    // exclusive.
    int64_t number = 0;
    for (const auto &section : parts.interface) {
        const std::string kind = ErrorVarType(section.keyword);
        layout.add("  " + section.keyword);
        if (section.qualifier) {
            layout.add(" ");
            layout.add(*section.qualifier, [&] {
                return TagPath {tag, kind,
                    std::make_pair(number, number + static_cast<int64_t>(section.variables.size())),
                    lower(*section.qualifier)};
            });
        }
        layout.add("\n");
        for (const auto &v : section.variables) {
            layout.add("    ");
            if (!v.name.empty()) {
                layout.add(v.name, [&] { return partTag(tag, kind, number, "name"); });
                layout.add(" ");
            }
            // The declared type is written, but the initial value is rendered for the query type:
            // a variable declared STRING[20] has its value rendered for STRING.
            appendTail(layout, tag, kind, number, v.address, v.declaredType(),
                v.initial ? std::optional<std::string>(renderValue(*v.initial, v.type)) : std::nullopt);
            ++number;
        }
        layout.add("  END_VAR\n");
    }
    layout.add("\n");
    std::string end = "END_" + parts.type + "\n\n";
    if (!parts.tagged) {
        // Only the text counts: it goes around the body's chunks, which stay where they are.
        std::string text = layout.takeText();
        if (parts.program.empty())
            return {{std::move(text) + end, none}};
        ChunkList body = std::move(parts.program);
        // With a single body chunk, front and back are the same one: it gets the declarations
        // before its text and the end after it.
        body.front().text.insert(0, text);
        body.back().text += end;
        return body;
    }
    // Moving through the iterators leaves parts.program with as many chunks as before, but their
    // contents are gone.
    out.insert(out.end(), std::make_move_iterator(parts.program.begin()), std::make_move_iterator(parts.program.end()));
    out.push_back({std::move(end), none});
    return out;
}

// Splits at every line break a text editor may have left in a body.
static std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string current;
    // Tells a last line without a break from a text that ends in one: "a" and a break give one
    // line, not an empty second, while a lone break gives one empty line.
    bool pending = false;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t breakLen = 0;
        // A carriage return followed by a line feed is one break. For the longer sequences the
        // bounds are tested before the look ahead, so one cut off at the end of the text stays
        // ordinary text.
        if (c == '\r')
            breakLen = (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        else if (c == '\n' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E)
            breakLen = 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            breakLen = 2;
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
            && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            breakLen = 3;
        if (breakLen) {
            lines.push_back(current);
            current.clear();
            pending = false;
            // The loop adds one more: for a two-byte break at 3, i becomes 4 here and 5 for the
            // next round.
            i += breakLen - 1;
        } else {
            current += text[i];
            pending = true;
        }
    }
    if (pending)
        lines.push_back(current);
    return lines;
}

static bool isBlank(const std::string &line)
{
    // An empty line counts as blank. The cast is needed because std::isspace is undefined for
    // negative char values, which UTF-8 bytes can be.
    for (char c : line) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::string ReIndentText(const std::string &text, size_t nb_spaces)
{
    auto lines = splitLines(text);
    // Points into lines, which must not change while it is used.
    const std::string *first = nullptr;
    for (const auto &line : lines) {
        if (!isBlank(line)) {
            first = &line;
            break;
        }
    }
    // A text of blank lines only gives an empty result, not its line breaks.
    if (!first)
        return {};
    // The first line with content decides for all lines, and only its spaces count, not tabs. With
    // nb_spaces 4 and 2 spaces found, each line that is not empty gets 2 more, which keeps their
    // relative indentation. With 6 found nothing is added or removed.
    size_t s = 0;
    while (s < first->size() && (*first)[s] == ' ')
        ++s;
    // Compared before subtracting, as the difference of two size_t values would wrap to a huge
    // count.
    const std::string indent(nb_spaces > s ? nb_spaces - s : 0, ' ');
    std::string out;
    for (const auto &line : lines) {
        if (line.empty())
            out += "\n";
        else
            out += indent + line + "\n";
    }
    return out;
}

static int cmp_t(long long p, long long q) { return p == q ? 0 : (p > q ? 1 : -1); }

// Positions come from the document: an infinite or huge one is kept far inside the
// integer range, so that the differences below cannot overflow.
static long long positionValue(double v)
{
    // Must come before the clamp, which lets NaN through, and converting NaN to an integer is
    // undefined.
    if (std::isnan(v))
        return 0;
    return static_cast<long long>(std::trunc(std::clamp(v, -1e15, 1e15)));
}

// Elements less than 10 apart in height count as one row and go from left to right. (100, 52)
// comes after (20, 58), as the heights differ by 6, but before (20, 62), where they differ by 10.
// This is no strict order: heights 0 and 8 share a row, 8 and 16 too, but 0 and 16 do not. Sort
// with StableSortThreeWay, not std::sort.
int SortInstances(const ElementPosition &a, const ElementPosition &b)
{
    long long ax = positionValue(a.x), ay = positionValue(a.y);
    long long bx = positionValue(b.x), by = positionValue(b.y);
    if (std::llabs(ay - by) < 10)
        return cmp_t(ax, bx);
    return cmp_t(ay, by);
}

const std::string *SectionTypes::find(const std::vector<InterfaceSection> &sections, const std::string &name)
{
    size_t variables = 0;
    for (const auto &section : sections)
        variables += section.variables.size();
    // Keys and values point into the sections, so these must stay alive, and their names must not
    // be changed in place while address, section count and variable count remain the same.
    if (!m_built || sections.data() != m_data || sections.size() != m_sections || variables != m_variables) {
        m_types.clear();
        m_types.reserve(variables);
        // As emplace keeps the first entry of a key, walking the sections backwards lets the last
        // section win, and walking its variables forwards lets the first declaration there win.
        for (auto section = sections.rbegin(); section != sections.rend(); ++section)
            for (const auto &variable : section->variables)
                m_types.emplace(variable.name, &variable.type);
        m_data = sections.data();
        m_sections = sections.size();
        m_variables = variables;
        m_built = true;
    }
    const auto it = m_types.find(name);
    return it == m_types.end() ? nullptr : it->second;
}

} // namespace plcgen
