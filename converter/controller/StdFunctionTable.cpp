/*
 * Turns semicolon-separated text into block descriptions and indexes them by name. The table is
 * consumed from the front: the signature section gives named inputs their types, and the function
 * section after it is expanded into one description per allowed type combination. The signature
 * section must therefore come first, because find_section drops every row it passes. Malformed
 * rows end the run with StdLibraryError. The index holds pointers into the finished category list,
 * so it has to be built last.
 */
#include "StdFunctionTable.h"

#include "TypeTables.h"

#include <optional>

namespace plcconv {

// Blank text returns early because substr would throw std::out_of_range if it were given npos as
// its start.
static std::string strip(const std::string &s)
{
    const char *ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Keeps empty fields, so n separators give n + 1 fields: "a;;b" becomes "a", "" and "b". Empty
// text gives one empty field, not an empty list.
static std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(sep, start);
        if (pos == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

// Quotes have no special meaning here: a ";" between quotes still splits the cell. An empty line
// becomes a row with one empty cell, and stripping also removes the carriage return of CRLF files.
CsvTable csv_file_to_table(std::istream &file)
{
    CsvTable table;
    std::string line;
    while (std::getline(file, line)) {
        CsvRow row;
        for (const auto &field : split(line, ';'))
            row.push_back(strip(field));
        table.push_back(std::move(row));
    }
    return table;
}

// Only the first cell is compared with the title. That cell is left out of the result, so column i
// describes cell i + 1 of the rows that follow. When the title is missing, the whole table has
// been used up by the time of the throw.
CsvRow find_section(const std::string &section_name, CsvTable &table)
{
    while (!table.empty()) {
        CsvRow row = std::move(table.front());
        table.pop_front();
        if (!row.empty() && row[0] == section_name)
            return CsvRow(row.begin() + 1, row.end());
    }
    throw StdLibraryError("section \"" + section_name + "\" not found in the standard function table");
}

// The i + 1 offset skips a row's first cell, which holds the category or title. A short row simply
// lacks its last columns in the map, so callers can tell an absent cell from an empty one.
static std::map<std::string, std::string> pairRow(const CsvRow &columns, const CsvRow &row)
{
    std::map<std::string, std::string> cells;
    for (size_t i = 0; i < columns.size() && i + 1 < row.size(); ++i) {
        if (!columns[i].empty())
            cells[columns[i]] = row[i + 1];
    }
    return cells;
}

// Reads up to and including the first row whose second cell is empty, leaving the table at the row
// after it. That closing row passes the same checks as the others, so ";;" ends a section with the
// columns name and type, while a fully empty line throws.
std::map<std::string, std::string> get_standard_funtions_input_variables(CsvTable &table)
{
    CsvRow columns = find_section("Standard_functions_variables_types", table);
    std::map<std::string, std::string> variables;
    while (!table.empty()) {
        CsvRow row = std::move(table.front());
        table.pop_front();
        if (row.size() < 2)
            throw StdLibraryError("signature row with fewer than two fields");
        auto cells = pairRow(columns, row);
        auto name = cells.find("name");
        auto type = cells.find("type");
        if (name == cells.end() || type == cells.end())
            throw StdLibraryError("signature row without name or type");
        variables[name->second] = type->second;
        if (row[1].empty())
            break;
    }
    return variables;
}

// An entry found among the variables keeps its own name and takes its type from there; any other
// entry is itself a type and gets a generated name. With base 1, "(ANY_NUM, ANY_NUM)" gives IN1
// and IN2, while "(ANY_NUM)" gives plain IN.
std::vector<BlockParameter> csv_input_translate(
    const std::string &str_decl, const std::map<std::string, std::string> &variables, int base)
{
    std::string cleaned;
    for (char c : str_decl) {
        if (c != '(' && c != ')' && c != ' ')
            cleaned += c;
    }
    auto entries = split(cleaned, ',');
    int typed = 0;
    for (const auto &e : entries) {
        if (!variables.count(e))
            ++typed;
    }
    std::vector<BlockParameter> inputs;
    // The number advances only for unnamed entries, so named inputs between them leave no gap.
    int number = base;
    for (const auto &e : entries) {
        auto it = variables.find(e);
        if (it != variables.end())
            inputs.push_back({e, it->second, "none"});
        else if (typed > 1)
            inputs.push_back({"IN" + std::to_string(number++), e, "none"});
        else
            inputs.push_back({"IN", e, "none"});
    }
    return inputs;
}

// A cell without any quote comes back whole, so plain category titles work as well as quoted ones.
std::string QuotedPart(const std::string &cell)
{
    size_t first = cell.find('"');
    if (first == std::string::npos)
        return cell;
    size_t second = cell.find('"', first + 1);
    if (second == std::string::npos)
        return cell.substr(first + 1);
    return cell.substr(first + 1, second - first - 1);
}

// A filter name missing from the filter table lets everything through. Otherwise one rule must
// match both the first input and the first output, and the two types must differ. Under
// ANY_TO_BCD, UINT to WORD passes by the second rule, while UINT to BYTE matches none.
static bool passesFilter(const BlockInfos &d)
{
    auto it = ANY_TO_ANY_FILTERS().find(d.filter);
    if (it == ANY_TO_ANY_FILTERS().end())
        return true;
    bool store = true;
    for (const auto &rule : it->second) {
        const std::string &in = d.inputs.at(0).type;
        const std::string &out = d.outputs.at(0).type;
        bool outMatch = false, inMatch = false;
        for (const auto &c : rule.outputs)
            outMatch = outMatch || IsOfType(out, c);
        for (const auto &c : rule.inputs)
            inMatch = inMatch || IsOfType(in, c);
        if (outMatch && inMatch && in != out)
            return true;
        store = false;
    }
    return store;
}

// Throws only when the cell is absent; an empty cell is returned as it is. The reference points
// into the given map, which must outlive it.
static const std::string &cellOf(const std::map<std::string, std::string> &cells, const char *name)
{
    auto it = cells.find(name);
    if (it == cells.end())
        throw StdLibraryError(std::string("function row without \"") + name + "\" cell");
    return it->second;
}

std::vector<BlockCategory> get_standard_funtions(CsvTable &table)
{
    auto variables = get_standard_funtions_input_variables(table);
    CsvRow columns = find_section("Standard_functions_type", table);
    std::vector<BlockCategory> result;
    bool haveCategory = false;

    // Walks by index because the NOT case inserts a row during the loop, which invalidates deque
    // iterators. The size is read again on each pass, so the inserted row is visited next.
    for (size_t r = 0; r < table.size(); ++r) {
        CsvRow row = table[r];
        if (row.size() < 2)
            throw StdLibraryError("function row with fewer than two fields");
        if (row[1].empty())
            continue;
        // A filled first cell opens a category, and rows with an empty one join the category
        // opened last. The check below protects the later result.back() calls, which need a
        // non-empty list.
        if (!row[0].empty()) {
            result.push_back({QuotedPart(row[0]), {}});
            haveCategory = true;
        }
        if (!haveCategory)
            throw StdLibraryError("First function must be in a category");

        auto cells = pairRow(columns, row);
        BlockInfos d;
        d.name = cellOf(cells, "name");
        auto base = cells.find("baseinputnumber");
        // Without this column the default of BlockInfos stays. When the cell exists it must be a
        // whole number: "2x" stops stoi after one of two characters and is refused, and empty or
        // too large text makes stoi throw.
        if (base != cells.end()) {
            size_t used = 0;
            try {
                d.baseinputnumber = std::stoi(base->second, &used);
            } catch (const std::exception &) {
                used = 0;
            }
            if (used == 0 || used != base->second.size())
                throw StdLibraryError("baseinputnumber is not a whole number: " + base->second);
        }
        const std::string &ext = cellOf(cells, "extensible");
        if (ext == "yes")
            d.extensible = true;
        else if (ext == "no")
            d.extensible = false;
        else
            throw StdLibraryError("extensible must be yes or no: " + ext);
        // The base number must be read before this call, since it sets where the generated input
        // names start.
        d.inputs = csv_input_translate(cellOf(cells, "inputs"), variables, d.baseinputnumber);
        d.outputs = {{"OUT", cellOf(cells, "outputs"), "none"}};
        d.comment = cellOf(cells, "comment");
        d.filter = cellOf(cells, "filter");
        d.type = "function";
        // Columns the reader does not know are kept under their own names in extra instead of
        // being dropped.
        for (const auto &[key, value] : cells) {
            static const char *known[]
                = {"name", "baseinputnumber", "extensible", "inputs", "outputs", "comment", "filter", "type"};
            bool isKnown = false;
            for (const char *k : known)
                isKnown = isKnown || key == k;
            if (!isKnown)
                d.extra[key] = value;
        }

        const std::string declared = d.name;
        const bool leading = !declared.empty() && declared.front() == '*';
        const bool trailing = !declared.empty() && declared.back() == '*';
        // A single empty option makes both loops below run once for a plain function, which keeps
        // its declared types.
        std::vector<std::optional<std::string>> inTypes {std::nullopt}, outTypes {std::nullopt};
        // A star at either end expands both sides. "*_TO_**" has the base name "TO", so the pair
        // INT and REAL becomes "INT_TO_REAL".
        if (leading || trailing) {
            if (d.inputs.empty())
                throw StdLibraryError("generic function without inputs: " + declared);
            inTypes.clear();
            outTypes.clear();
            for (auto &t : GetSubTypes(d.inputs[0].type))
                inTypes.push_back(t);
            for (auto &t : GetSubTypes(d.outputs[0].type))
                outTypes.push_back(t);
        }
        size_t b = declared.find_first_not_of("*_");
        std::string baseName;
        if (b != std::string::npos)
            baseName = declared.substr(b, declared.find_last_not_of("*_") - b + 1);
        const auto templateInputs = d.inputs;

        // Queues a typed twin, "NOT_**", right after the generic row. The longer name does not
        // match this test again, so the insertion happens once per NOT row. Cell 1 must be the
        // name column for this to work.
        if (declared == "NOT") {
            CsvRow copy = row;
            copy[0].clear(); // the typed variants stay in the category of NOT
            copy[1] += "_**";
            table.insert(table.begin() + static_cast<long>(r) + 1, copy);
        }

        for (const auto &T : inTypes) {
            BlockInfos e = d;
            std::string inputPart = baseName;
            if (T) {
                // Only inputs whose declared type covers T are narrowed to it; the others keep
                // their type.
                for (size_t i = 0; i < templateInputs.size(); ++i) {
                    if (IsOfType(*T, templateInputs[i].type))
                        e.inputs[i].type = *T;
                }
                if (leading)
                    inputPart = *T + "_" + baseName;
            }
            for (const auto &O : outTypes) {
                BlockInfos f = e;
                if (O) {
                    f.outputs[0].type = *O;
                    f.name = trailing ? inputPart + "_" + *O : inputPart;
                } else {
                    f.name = inputPart;
                }
                // The filter is asked after the types have been filled in, as it compares the
                // concrete pair.
                bool store = passesFilter(f);
                // Replaces the filter's answer: with ANY_BIT on both sides only the five pairs of
                // equal types remain of twenty-five.
                if (declared == "NOT_**")
                    store = f.outputs[0].type == f.inputs[0].type;
                if (store)
                    result.back().list.push_back(f);
            }
        }
    }
    return result;
}

static std::string joinParams(const std::vector<BlockParameter> &params)
{
    std::string out;
    for (size_t i = 0; i < params.size(); ++i) {
        if (i)
            out += ", ";
        out += params[i].type + ":" + params[i].name;
    }
    return out;
}

// For a two-input ADD the text after the line feed is " (ANY_NUM:IN1, ANY_NUM:IN2) =>
// (ANY_NUM:OUT)".
std::string BlockUsage(const BlockInfos &infos)
{
    return "\n (" + joinParams(infos.inputs) + ") => (" + joinParams(infos.outputs) + ")";
}

// Stores the address of each description, so the categories and their lists must neither grow nor
// be destroyed while the index is in use.
StdBlockIndex IndexStdBlocks(std::vector<BlockCategory> &categories)
{
    StdBlockIndex index;
    for (auto &category : categories) {
        for (auto &d : category.list) {
            if (d.comment.find('"') != std::string::npos)
                d.comment = QuotedPart(d.comment);
            d.usage = BlockUsage(d);
            // Overloads share one entry in table order, and the name enters the order list only
            // with the first of them.
            auto &list = index.entries[d.name];
            if (list.empty())
                index.order.push_back(d.name);
            list.emplace_back(category.name, &d);
        }
    }
    return index;
}

} // namespace plcconv
