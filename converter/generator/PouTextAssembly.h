// Layout of one POU's text from its interface records and body chunks, and
// the positional order of diagram elements.
#pragma once

#include "ProgramChunk.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plcgen {

struct InterfaceVariable
{
    std::string type;
    std::string name;
    std::optional<std::string> address;
    std::optional<std::string> initial;
    // The type as declared when it says more than `type` (a string with its length).
    std::string declared {};
    int line = 0; // of the variable element; 0 for the generator's own

    const std::string &declaredType() const { return declared.empty() ? type : declared; }
};

struct InterfaceSection
{
    std::string keyword;
    std::optional<std::string> qualifier;
    bool located = false;
    std::vector<InterfaceVariable> variables;
};

// The declared type of a name among sections as a scan of them finds it (the
// last section that declares the name, its first declaration there), from a
// map that is built again only when the sections have changed in number or
// size: a body asks for its variables' types once per element.
class SectionTypes
{
public:
    const std::string *find(const std::vector<InterfaceSection> &sections, const std::string &name);

private:
    const InterfaceSection *m_data = nullptr;
    size_t m_sections = 0, m_variables = 0;
    bool m_built = false;
    std::unordered_map<std::string_view, const std::string *> m_types;
};

struct PouTextParts
{
    std::string name;
    std::string type; // "PROGRAM", "FUNCTION_BLOCK" or "FUNCTION"
    std::string tagName;
    std::optional<std::string> returnType;
    std::vector<InterfaceSection> interface;
    ChunkList program;
    // Off for a caller that keeps the text only: then only the text of the
    // chunks in order is kept, not their bounds or tags. The declarations get
    // no tags and go, with the end, into the first and last of the body's
    // chunks, which are taken over without a copy.
    bool tagged = true;
};

// Renders an initial value for the variable type given.
using ValueRenderer = std::function<std::string(const std::string &value, const std::string &type)>;

// What follows a variable's name in its declaration: "AT <address> " when an
// address is given, ": <type>", " := <initial>" when one is given, and ";\n".
// The parts are tagged (tag, kind, number, part).
void AppendDeclarationTail(ChunkList &out, const std::string &tag, const std::string &kind, int64_t number,
    const std::optional<std::string> &address, const std::string &type, std::optional<std::string> initial);

// Checks names, types and addresses, then lays the POU out. An empty body
// gives a program "RETURN;" and a warning, other POUs an error.
ChunkList AssemblePouText(PouTextParts &parts, const ValueRenderer &renderValue, std::vector<std::string> &errors,
    std::vector<std::string> &warnings);

std::string ReIndentText(const std::string &text, size_t nb_spaces);

struct ElementPosition
{
    double x = 0;
    double y = 0;
};

int SortInstances(const ElementPosition &a, const ElementPosition &b);

// Stable merge sort by a three-way comparison; finishes and stays in bounds
// whatever the comparison answers, also when it is no strict order.
template<typename T, typename Cmp> void StableSortThreeWay(std::vector<T> &items, Cmp cmp)
{
    const size_t n = items.size();
    if (n < 2)
        return;
    std::vector<T> buffer(items.size());
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // Take the right one only when it is strictly before the left one.
                if (cmp(items[j], items[i]) < 0)
                    buffer[k++] = std::move(items[j++]);
                else
                    buffer[k++] = std::move(items[i++]);
            }
            while (i < mid)
                buffer[k++] = std::move(items[i++]);
            while (j < hi)
                buffer[k++] = std::move(items[j++]);
        }
        items.swap(buffer);
    }
}

} // namespace plcgen
