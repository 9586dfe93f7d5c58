/*
 * Turns a semicolon-separated text table into a list of function signatures and answers lookups by
 * name. load() reads the signature section first, because the function rows after it refer to
 * inputs by the names it defines. Names with a star are expanded into one entry per accepted pair
 * of concrete input and output types, using the type hierarchy in Types and the conversion rules
 * in filter(). Entries live in m_all, and m_byName holds their positions, so both must grow
 * together. builtin() loads the built-in text once and adds a few entries of its own.
 */
#include "StdFunctions.h"

#include "Types.h"

#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace iec2c {

namespace {

std::string strip(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Returns at least one field, even for an empty line, which is why load() may read the first cell
// of a row unchecked. "a;b;" gives "a", "b" and "". There is no quoting: a semicolon always
// separates.
std::vector<std::string> splitFields(const std::string &line)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == ';') {
            out.push_back(strip(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(strip(cur));
    return out;
}

// Only concrete names have an elementary type, so a generic name on the left gives false here;
// genericIsOf() handles that case.
bool isOfUncached(const std::string &type, const std::string &cls)
{
    TypePtr t = types::elementary(type);
    if (t)
        return types::isOfClass(t, cls);
    return false; // generic below generic: ANY_INT of ANY_NUM
}

// Expanding the table asks the same few thousand questions over and over; the
// hierarchy is fixed, so each answer is worked out once per thread.
bool isOf(const std::string &type, const std::string &cls)
{
    if (type == cls)
        return true;
    // One map per thread needs no lock. The key for INT and ANY_NUM is "3:INTANY_NUM".
    thread_local std::unordered_map<std::string, bool> answers;
    // the first name's length first: no two pairs of names make one key
    std::string key = std::to_string(type.size());
    key.append(1, ':').append(type).append(cls);
    auto it = answers.find(key);
    if (it == answers.end())
        it = answers.emplace(std::move(key), isOfUncached(type, cls)).first;
    return it->second;
}

// A generic name belongs to a class when none of its concrete members falls outside it. ANY_SINT
// is of ANY_NUM because SINT, INT, DINT and LINT all are.
bool genericIsOf(const std::string &type, const std::string &cls)
{
    if (isOf(type, cls))
        return true;
    // generic names: walk the concrete members
    if (!types::isGenericName(type))
        return false;
    for (auto &n : types::concreteNames())
        if (isOf(n, type) && !isOf(n, cls))
            return false;
    return true;
}

// Gives the concrete types under a class in hierarchy order, which fixes the order of the expanded
// entries. A concrete name gives just itself.
std::vector<std::string> subTypes(const std::string &type)
{
    std::vector<std::string> out;
    for (auto &n : types::concreteNames())
        if (isOf(n, type))
            out.push_back(n);
    return out;
}

// Allows a conversion when the input type is in one of the in classes and the output type in one
// of the out classes. The initializers below rely on in coming first.
struct Rule
{
    std::vector<std::string> in, out;
};

// Null means that no rule applies, and load() then keeps all type pairs. TIME is listed beside
// ANY_DATE because the hierarchy puts it under ANY_MAGNITUDE. The map is static, so the returned
// pointer stays valid.
const std::vector<Rule> *filter(const std::string &name)
{
    static const std::map<std::string, std::vector<Rule>> filters = {
        {"ANY_TO_ANY",
            {{{"ANY_INT", "ANY_BIT"}, {"ANY_NUM", "ANY_BIT"}}, {{"ANY_REAL"}, {"ANY_REAL"}},
                {{"ANY_REAL"}, {"ANY_SINT"}}, {{"ANY_REAL"}, {"ANY_UINT"}}, {{"ANY_REAL"}, {"ANY_BIT"}},
                {{"ANY_INT", "ANY_BIT"}, {"ANY_DATE", "TIME"}}, {{"ANY_REAL"}, {"ANY_DATE", "TIME"}},
                {{"ANY_STRING"}, {"ANY_DATE", "TIME"}}, {{"ANY_DATE", "TIME"}, {"ANY_REAL"}},
                {{"ANY_DATE", "TIME"}, {"ANY_INT", "ANY_BIT"}}, {{"TIME"}, {"ANY_STRING"}}, {{"DATE"}, {"ANY_STRING"}},
                {{"TOD"}, {"ANY_STRING"}}, {{"DT"}, {"ANY_STRING"}}, {{"BOOL"}, {"ANY_STRING"}},
                {{"ANY_BIT"}, {"ANY_STRING"}}, {{"ANY_REAL"}, {"ANY_STRING"}}, {{"ANY_SINT"}, {"ANY_STRING"}},
                {{"ANY_UINT"}, {"ANY_STRING"}}, {{"ANY_STRING"}, {"BOOL"}}, {{"ANY_STRING"}, {"ANY_BIT"}},
                {{"ANY_STRING"}, {"ANY_SINT"}}, {{"ANY_STRING"}, {"ANY_UINT"}}, {{"ANY_STRING"}, {"ANY_REAL"}}}},
        {"ANY_TO_BCD", {{{"USINT"}, {"BYTE"}}, {{"UINT"}, {"WORD"}}, {{"UDINT"}, {"DWORD"}}, {{"ULINT"}, {"LWORD"}}}},
        {"BCD_TO_ANY", {{{"BYTE"}, {"USINT"}}, {{"WORD"}, {"UINT"}}, {{"DWORD"}, {"UDINT"}}, {{"LWORD"}, {"ULINT"}}}}};
    auto it = filters.find(name);
    return it == filters.end() ? nullptr : &it->second;
}

bool anyOf(const std::string &t, const std::vector<std::string> &classes)
{
    for (auto &c : classes)
        if (isOf(t, c))
            return true;
    return false;
}

} // namespace

// Replaces the current contents. On false, error says why, and the entries stored before the bad
// row remain, so the table should not be used then.
bool StdFunctions::load(const std::string &csvText, std::string &error)
{
    m_all.clear();
    m_byName.clear();
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(csvText);
    std::string line;
    while (std::getline(in, line))
        rows.push_back(splitFields(line));
    // Both searches move this one position forward, so the signature section must come before the
    // function section.
    size_t r = 0;
    auto findSection = [&](const char *title, std::vector<std::string> &cols) {
        for (; r < rows.size(); ++r) {
            if (rows[r][0] == title) {
                // The title row also names the columns. Its own first cell is left out, so cols[i]
                // describes row[i + 1] in the rows below.
                cols.assign(rows[r].begin() + 1, rows[r].end());
                ++r;
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> cols;
    if (!findSection("Standard_functions_variables_types", cols)) {
        error = "no signature section";
        return false;
    }
    std::map<std::string, std::string> signature;
    for (; r < rows.size(); ++r) {
        auto &row = rows[r];
        // A blank line has a single cell and is refused here. The row that ends the section
        // therefore needs at least one separator, with its second cell empty.
        if (row.size() < 2) {
            error = "short signature row";
            return false;
        }
        std::map<std::string, std::string> cells;
        for (size_t i = 0; i < cols.size() && i + 1 < row.size(); ++i)
            if (!cols[i].empty())
                cells[cols[i]] = row[i + 1];
        signature[cells["name"]] = cells["type"];
        if (row[1].empty()) {
            ++r;
            break;
        }
    }
    if (!findSection("Standard_functions_type", cols)) {
        error = "no function section";
        return false;
    }
    bool haveCategory = false;
    // A copy, because the NOT row below inserts another row while the loop runs.
    std::vector<std::vector<std::string>> work(rows.begin() + long(r), rows.end());
    for (size_t i = 0; i < work.size(); ++i) {
        // Copied as well: the insertion may move the rows of work, and a reference would dangle.
        std::vector<std::string> row = work[i];
        if (row.size() < 2) {
            error = "short function row";
            return false;
        }
        // Rows without a second cell value are skipped before the category check, so a category
        // counts only when it stands on a row that also has a function.
        if (row[1].empty())
            continue;
        if (!row[0].empty())
            haveCategory = true;
        if (!haveCategory) {
            error = "First function must be in a category";
            return false;
        }
        std::map<std::string, std::string> cells;
        for (size_t c = 0; c < cols.size() && c + 1 < row.size(); ++c)
            if (!cols[c].empty())
                cells[cols[c]] = row[c + 1];
        StdFunction f;
        std::string declared = cells["name"];
        // Without this column numbering starts at 1. A cell that is there must start with a
        // number, since stoi throws rather than filling error.
        f.baseInput = cells.count("baseinputnumber") ? std::stoi(cells["baseinputnumber"]) : 1;
        if (cells["extensible"] != "yes" && cells["extensible"] != "no") {
            error = "bad extensible cell for " + declared;
            return false;
        }
        f.extensible = cells["extensible"] == "yes";
        // inputs
        std::string decl;
        for (char c : cells["inputs"])
            if (c != '(' && c != ')' && c != ' ')
                decl += c;
        std::vector<std::string> entries;
        {
            std::string cur;
            for (char c : decl) {
                if (c == ',') {
                    entries.push_back(cur);
                    cur.clear();
                } else {
                    cur += c;
                }
            }
            entries.push_back(cur);
        }
        // Entries not found in the signature section are taken as types and need a made-up name.
        // "(ANY_NUM, ANY_NUM)" with base 1 gives IN1 and IN2, with base 0 IN0 and IN1; a lone type
        // gives plain IN. Entries that are found keep their own name and do not use up a number.
        int typed = 0;
        for (auto &e : entries)
            if (!signature.count(e))
                ++typed;
        int num = f.baseInput;
        for (auto &e : entries) {
            if (signature.count(e))
                f.inputs.push_back({e, signature[e]});
            else if (typed > 1)
                f.inputs.push_back({"IN" + std::to_string(num++), e});
            else
                f.inputs.push_back({"IN", e});
        }
        f.outType = cells["outputs"];
        std::string filterName = cells["filter"];
        // Queues a second row, "NOT_**", right after this one, to yield NOT_BOOL, NOT_BYTE and so
        // on beside the plain NOT. It writes to row[1], so the name must be the first column after
        // the category.
        if (declared == "NOT") {
            auto copy = row;
            copy[1] += "_**";
            work.insert(work.begin() + long(i) + 1, copy);
        }
        // A star in front stands for the input type, one at the back for the output type.
        // "*_TO_**" has the base name TO and gives names such as INT_TO_REAL.
        bool generic = !declared.empty() && (declared.front() == '*' || declared.back() == '*');
        std::string base = declared;
        while (!base.empty() && (base.front() == '*' || base.front() == '_'))
            base.erase(base.begin());
        while (!base.empty() && (base.back() == '*' || base.back() == '_'))
            base.pop_back();
        f.baseName = base;
        // A name without stars makes one entry, whose types may stay generic.
        if (!generic) {
            f.name = declared;
            m_byName[f.name].push_back(m_all.size());
            m_all.push_back(f);
            continue;
        }
        if (f.inputs.empty()) {
            error = "generic function without inputs: " + declared;
            return false;
        }
        std::string firstType = f.inputs[0].type;
        const std::vector<Rule> *rules = filter(filterName);
        for (auto &inT : subTypes(firstType)) {
            // Inputs whose class covers the chosen type all become that type together; the others
            // keep theirs. With INT chosen, ANY_NUM becomes INT while TIME stays. The first input
            // always changes, since the choice comes from its own class.
            StdFunction g = f;
            for (auto &p : g.inputs)
                if (isOf(inT, p.type) || genericIsOf(inT, p.type))
                    p.type = inT;
            std::string inPart = declared.front() == '*' ? inT + "_" + base : base;
            for (auto &outT : subTypes(f.outType)) {
                StdFunction h = g;
                h.outType = outT;
                h.name = declared.back() == '*' ? inPart + "_" + outT : inPart;
                bool stored = true;
                // With rules, a pair needs a matching rule and two different types: INT to REAL
                // passes ANY_TO_ANY, but INT to INT matches a rule and is still dropped.
                if (rules && !rules->empty()) {
                    stored = false;
                    for (auto &rule : *rules) {
                        if (anyOf(outT, rule.out) && anyOf(h.inputs[0].type, rule.in)) {
                            if (outT != h.inputs[0].type) {
                                stored = true;
                                break;
                            }
                        }
                    }
                }
                // Overrides the filter's result: a typed NOT returns the type it takes.
                if (declared == "NOT_**")
                    stored = outT == h.inputs[0].type;
                if (stored) {
                    // The size before the push is the new entry's position, so this line must come
                    // first. Without a front star several input types share one name and are kept
                    // as overloads.
                    m_byName[h.name].push_back(m_all.size());
                    m_all.push_back(h);
                }
            }
        }
    }
    return true;
}

// Gives the overloads in table order, or an empty list for an unknown name. The pointers lead into
// m_all, so a later add() or load() can invalidate them.
std::vector<const StdFunction *> StdFunctions::find(const std::string &name) const
{
    std::vector<const StdFunction *> out;
    auto it = m_byName.find(name);
    if (it != m_byName.end())
        for (size_t i : it->second)
            out.push_back(&m_all[i]);
    return out;
}

// Does not look for duplicates: a second entry with the same name becomes another overload.
void StdFunctions::add(const StdFunction &f)
{
    m_byName[f.name].push_back(m_all.size());
    m_all.push_back(f);
}

const StdFunctions &StdFunctions::builtin()
{
    // Built on the first call, and the language makes that initialization thread-safe. If it
    // throws, the next call tries again.
    static StdFunctions table = [] {
        StdFunctions t;
        std::string err;
        if (!t.load(iecStdCsvText, err))
            throw std::runtime_error("standard function table: " + err);
        // the time of day and the date of a date and time, which the shared table lacks
        for (const char *name : {"DT_TO_TOD", "DATE_AND_TIME_TO_TIME_OF_DAY"})
            t.add({name, "DT_TO_TOD", {{"IN", "DT"}}, "TOD", false, 1});
        // The ANY_TO_ANY rules accept no pair of two date types, so this conversion does not come
        // out of them. The short and the long name share one base name.
        for (const char *name : {"DT_TO_DATE", "DATE_AND_TIME_TO_DATE"})
            t.add({name, "DT_TO_DATE", {{"IN", "DT"}}, "DATE", false, 1});
        return t;
    }();
    return table;
}

} // namespace iec2c
