// Text search over the project with row and column positions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "GraphicElements.h"
#include "ModelSupport.h"

#include <pcre2.h>

namespace plcopen {

namespace {

// Holds one compiled PCRE2 expression: the constructor creates it or throws, and the destructor
// releases it. Deriving from ValueObject lets CompilePattern store the object in the criteria
// record, where TestTextElement looks it up by type.
class SearchPattern : public xmlbinding::ValueObject
{
public:
    SearchPattern(const std::string &pattern, bool caseless)
    {
        int code = 0;
        PCRE2_SIZE offset = 0;
        // PCRE2_UTF makes pattern and text be read as UTF-8, while offsets still count bytes. With
        // PCRE2_UCP, classes such as \w and \b follow Unicode properties, so an accented letter
        // belongs to a word.
        uint32_t options = PCRE2_UTF | PCRE2_UCP | (caseless ? PCRE2_CASELESS : 0);
        m_code = pcre2_compile(
            reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), options, &code, &offset, nullptr);
        if (!m_code) {
            PCRE2_UCHAR buffer[256];
            pcre2_get_error_message(code, buffer, sizeof buffer);
            throw ValueError(reinterpret_cast<const char *>(buffer));
        }
    }
    ~SearchPattern() override { pcre2_code_free(m_code); }
    // First match at or after `from`: (start, end) byte offsets.
    std::optional<std::pair<size_t, size_t>> find(const std::string &text, size_t from) const
    {
        pcre2_match_data *md = pcre2_match_data_create_from_pattern(m_code, nullptr);
        int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(text.c_str()), text.size(), from, 0, md, nullptr);
        std::optional<std::pair<size_t, size_t>> out;
        if (rc >= 0) {
            // The first ovector pair bounds the whole match, with an exclusive end. The offsets
            // are copied here because the ovector belongs to the match data, which is freed below.
            PCRE2_SIZE *ov = pcre2_get_ovector_pointer(md);
            out = std::make_pair(size_t(ov[0]), size_t(ov[1]));
        }
        pcre2_match_data_free(md);
        return out;
    }

private:
    pcre2_code *m_code = nullptr;
};

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Turns a byte offset into List{row, column}, both counted from zero, by walking the text up to
// it. Columns count characters, since UTF-8 continuation bytes are passed over, and restart after
// "\n". For "é\nab" and offset 4, the bytes before it are two for "é", the break and "a", giving
// row 1, column 1.
Value position(const std::string &text, size_t bytes)
{
    long row = 0, column = 0;
    for (size_t i = 0; i < bytes && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++row;
            column = 0;
        } else if (!isContinuation(static_cast<unsigned char>(text[i]))) {
            ++column;
        }
    }
    return Value(List {Value(row), Value(column)});
}

// Joins the lines from first to last, both included, with "\n" again. The text is split at the
// same "\n" that position counts, so its rows index these lines directly. A number past the final
// line is cut off there.
std::string linesBetween(const std::string &text, long first, long last)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    std::string out;
    for (long r = first; r <= last && r < long(lines.size()); ++r) {
        if (r > first)
            out += "\n";
        out += lines[size_t(r)];
    }
    return out;
}

// Hands the search to another element through its class's "Search" operation. A null element or a
// class without that operation gives an empty list, so callers append the result without testing
// the element first.
Value searchIn(const Element &e, const Value &criteria, const Value &parent)
{
    if (e.isNull() || !e.hasOperation("Search"))
        return Value(List {});
    return e.call("Search", {criteria, parent});
}

// One result per match, each carrying `path`.
void pushMatches(List &out, const Value &path, const Value &matches)
{
    for (const Value &m : *matches.toList()) {
        const ListPtr &match = m.toList();
        out.push_back(Value(List {path, match->at(0), match->at(1), match->at(2)}));
    }
}

// A text tested without a field item: each match carries `path` itself.
void searchNoField(List &out, const Value &criteria, const Value &path, const Value &value)
{
    if (auto text = textOf(value))
        pushMatches(out, path, TestTextElement(*text, criteria));
}

// Field test: each match gets the path followed by the field name.
void searchField(List &out, const Value &criteria, const Value &parent, const std::string &field, const Value &v)
{
    searchNoField(out, criteria, PathWith(parent, {Value(field)}), v);
}

// Tells whether elements of this kind are wanted. A filter equal to "all" admits any kind; a list
// admits the kinds it holds, and "all" has no special meaning inside it. Other values admit
// nothing, and criteria without a filter throw LookupError.
bool filterAdmits(const Value &criteria, const std::string &kind)
{
    if (!criteria.isRecord() || !criteria.toRecord()->has("filter"))
        throw xmlbinding::LookupError("filter");
    Value f = criteria.toRecord()->get("filter");
    if (f == Value("all"))
        return true;
    if (f.isList())
        for (const Value &v : *f.toList())
            if (v == Value(kind))
                return true;
    return false;
}

void searchInstance(List &out, const Element &instance, const Value &criteria, const Value &p)
{
    searchField(out, criteria, p, "name", instance.call("getname"));
    searchField(out, criteria, p, "type", instance.call("gettypeName"));
}

// The modifier words a variable list carries, under the kind word and the
// numbers (first, first + count) of its variables.
void searchModifiers(List &out, const Element &list, const Value &criteria, const Value &p, const std::string &kind,
    long first, long count, bool firstOnly)
{
    // The first word names the attribute and its getter, the second is the text searched and the
    // last path item. They differ for "nonretain", which is reported as "non_retain".
    for (const auto &[attribute, word] : {std::pair<const char *, const char *> {"constant", "constant"},
             {"retain", "retain"}, {"nonretain", "non_retain"}}) {
        if (!list.attribute(attribute) || !list.call(std::string("get") + attribute).truthy())
            continue;
        // The second number is one past the last variable: a list of two variables numbered 3 and
        // 4 gives the range (3, 5).
        Value range(List {Value(first), Value(first + count)});
        searchNoField(
            out, criteria, PathWith(p, {Value(kind), range, Value(std::string(word))}), Value(std::string(word)));
        // Stops after the first modifier that is set, whether or not its word matched the pattern.
        if (firstOnly)
            break;
    }
}

// Name, list modifiers and global variables, numbered across all lists.
void searchConfigurationResource(List &out, const Element &owner, const Value &criteria, const Value &p)
{
    searchField(out, criteria, p, "name", owner.call("getname"));
    // k runs on across the lists: if the first holds two variables, the second starts at 2.
    // searchModifiers receives k before the inner loop advances it, so its range begins at the
    // list's own first variable.
    long k = 0;
    for (const Element &list : childrenOf(owner, "globalVars")) {
        auto vars = childrenOf(list, "variable");
        searchModifiers(out, list, criteria, p, "var_local", k, long(vars.size()), false);
        for (const Element &v : vars)
            appendAll(out, searchIn(v, criteria, PathWith(p, {Value("var_local"), Value(k++)})));
    }
}

void searchTypeDescription(List &out, const Element &type, const Value &criteria, const Value &p);

// Called from searchTypeDescription, p already ends in "base", and the element type adds another.
// For an array of INT the type name is reported at "base", "base", and the first lower bound at
// "base", "range", 0, "lower".
void searchArray(List &out, const Element &array, const Value &criteria, const Value &p)
{
    searchTypeDescription(out, childOf(array, "baseType"), criteria, p);
    long i = 0;
    for (const Element &d : childrenOf(array, "dimension")) {
        Value dp = PathWith(p, {Value("range"), Value(i++)});
        searchField(out, criteria, dp, "lower", d.call("getlower"));
        searchField(out, criteria, dp, "upper", d.call("getupper"));
    }
}

void _SearchInSubrange(List &out, const Element &subrange, const Value &criteria, const Value &p)
{
    searchTypeDescription(out, childOf(subrange, "baseType"), criteria, p);
    Element range = childOf(subrange, "range");
    if (!range.isNull()) {
        searchField(out, criteria, p, "lower", range.call("getlower"));
        searchField(out, criteria, p, "upper", range.call("getupper"));
    }
}

void searchEnum(List &out, const Element &enumeration, const Value &criteria, const Value &p)
{
    long i = 0;
    for (const Element &v : PLCOpen_XPath(enumeration, "ppx:values/ppx:value"))
        searchNoField(out, criteria, PathWith(p, {Value("value"), Value(i++)}), v.call("getname"));
}

// A type description: elementary kinds as the field "base", the others by kind.
void searchTypeDescription(List &out, const Element &type, const Value &criteria, const Value &p)
{
    // A null type becomes an empty Value, which fails the element test below like a type without
    // content, so neither adds results.
    Value c = type.isNull() ? Value() : type.call("getcontent");
    if (!c.isElement())
        return;
    Element content = c.toElement();
    std::string kind = content.getLocalTag();
    Value base = PathWith(p, {Value("base")});
    if (kind == "derived") {
        searchNoField(out, criteria, base, content.call("getname"));
    } else if (kind == "array") {
        searchArray(out, content, criteria, base);
    } else if (kind == "subrangeSigned" || kind == "subrangeUnsigned") {
        _SearchInSubrange(out, content, criteria, base);
    } else if (kind == "enum") {
        searchEnum(out, content, criteria, base);
    } else if (kind == "struct") {
        // Members are numbered from zero directly under p, without the "base" item used by the
        // kinds above. Each is searched by its own class operation.
        long i = 0;
        for (const Element &member : childrenOf(content, "variable"))
            appendAll(out, searchIn(member, criteria, PathWith(p, {Value("struct"), Value(i++)})));
    } else {
        // For the remaining kinds the tag itself is the type name, so the pattern is tested on it.
        // The two string kinds are put in upper case, so a case-sensitive search for "STRING"
        // finds "string".
        searchField(out, criteria, p, "base", Value(kind == "string" || kind == "wstring" ? upper(kind) : kind));
    }
}

void searchTask(List &out, const Element &task, const Value &criteria, const Value &p)
{
    searchField(out, criteria, p, "single", task.call("getsingle"));
    searchField(out, criteria, p, "interval", task.call("getinterval"));
    searchField(out, criteria, p, "priority", task.call("getpriority"));
}

using ElementSearch = void (*)(List &, const Element &, const Value &, const Value &);

// An element's own search as a class operation; an absent path is empty.
Op searchOp(ElementSearch search)
{
    // Criteria are argument 1 and the path argument 2, the order in which searchIn passes them.
    // Only the function pointer is captured.
    return [search](const Args &a) {
        List out;
        search(out, self(a), arg(a, 1), Value(pathOf(arg(a, 2))));
        return Value(out);
    };
}

} // namespace

// Compiles the search settings and stores the result in the same record under "pattern". It must
// run before a search, because TestTextElement throws without that key, and again after a setting
// changes, because the stored pattern does not follow the settings.
void CompilePattern(const xmlbinding::RecordPtr &criteria)
{
    std::string find = criteria->get("find_pattern").toText();
    bool regex = criteria->get("regular_expression").toBool();
    bool caseSensitive = criteria->get("case_sensitive").toBool();
    auto compiled = std::make_shared<SearchPattern>(regex ? find : EscapedLiteral(find), !caseSensitive);
    criteria->set("pattern", Value(xmlbinding::ObjectPtr(compiled)));
}

Value TextLenInRowColumn(const std::string &text) { return position(text, text.size()); }

// Reports matches from left to right as List{start, end, context}, where end is the position of
// the last matched character, not the one after it. For "ab\ncd" and the expression "b\nc" the
// match covers bytes 1 to 4, so start is (0, 1), end is (1, 0) and the context is both lines.
Value TestTextElement(const std::string &text, const Value &criteria)
{
    if (!criteria.isRecord() || !criteria.toRecord()->has("pattern"))
        throw xmlbinding::LookupError("pattern");
    auto pattern = criteria.toRecord()->get("pattern").as<SearchPattern>();
    if (!pattern)
        throw ValueError("The search pattern is not compiled");
    List out;
    std::optional<size_t> lastEnd;
    size_t from = 0;
    while (from <= text.size()) {
        auto m = pattern->find(text, from);
        // A match ending where the previous one ended is an empty match at that spot and stops the
        // loop. With "a*" on "aab" the first match is 0 to 2 and the next is empty at 2, so one
        // result is returned.
        if (!m || (lastEnd && m->second == *lastEnd))
            break;
        Value start = position(text, m->first);
        // The exclusive end is moved back one byte, then over continuation bytes to the first byte
        // of the last character. An empty match keeps its own start, as there is no last character
        // to step back to.
        size_t lastChar = m->second > m->first ? m->second - 1 : m->first;
        while (lastChar > m->first && isContinuation(static_cast<unsigned char>(text[lastChar])))
            --lastChar;
        Value end = position(text, lastChar);
        long r0 = long(start.toList()->at(0).toInt()), r1 = long(end.toList()->at(0).toInt());
        out.push_back(Value(List {start, end, Value(linesBetween(text, r0, r1))}));
        if (m->second == m->first)
            break; // an empty match ends the search of this text
        lastEnd = m->second;
        from = m->second;
    }
    return Value(out);
}

// Attaches the "Search" operations that together walk the model from the top: project passes the
// search to types and configurations, and these pass it on through searchIn along with the
// criteria and a path. The second argument of ClassOf separates classes sharing a tag, such as
// "dataType" with and without "dataTypes".
void _updateSearchClasses()
{
    Attach(ClassOf("formattedText"), "Search", [](const Args &a) {
        List out;
        searchNoField(out, arg(a, 1), Value(pathOf(arg(a, 2))), self(a).call("getanyText"));
        return Value(out);
    });
    Attach(ClassOf("body"), "Search", [](const Args &a) {
        Value c = self(a).call("getcontent");
        if (!c.isElement())
            return Value(List {});
        Element content = c.toElement();
        std::string tag = content.getLocalTag();
        // For IL and ST the content element itself is searched, under "body", 0. For other
        // languages each child of the content is searched with the path unchanged, and children
        // without a "Search" operation add nothing.
        if (tag == "IL" || tag == "ST")
            return searchIn(content, arg(a, 1), PathWith(arg(a, 2), {Value("body"), Value(0)}));
        List out;
        for (const Element &e : content.children())
            appendAll(out, searchIn(e, arg(a, 1), arg(a, 2)));
        return Value(out);
    });
    Attach(ClassOf("variable", std::string("varListPlain")), "Search", [](const Args &a) {
        Element v = self(a);
        List out;
        searchField(out, arg(a, 1), arg(a, 2), "name", v.call("getname"));
        searchField(out, arg(a, 1), arg(a, 2), "type", v.call("gettypeAsText"));
        searchField(out, arg(a, 1), arg(a, 2), "location", v.call("getaddress"));
        Element init = childOf(v, "initialValue");
        if (!init.isNull())
            searchField(out, arg(a, 1), arg(a, 2), "initial value", init.call("getvalue"));
        Element doc = childOf(v, "documentation");
        if (!doc.isNull())
            appendAll(out, searchIn(doc, arg(a, 1), PathWith(arg(a, 2), {Value("documentation")})));
        return Value(out);
    });
    Attach(ClassOf("pou", std::string("pous")), "Search", [](const Args &a) {
        Element pou = self(a);
        List out;
        if (!filterAdmits(arg(a, 1), textOr(pou.call("getpouType"))))
            return Value(out);
        Value p = arg(a, 2);
        // A path is started from the POU's name only when the caller gave none; a non-empty path
        // is used as it stands.
        if (!p.isList() || p.toList()->empty())
            p = PathWith(Value(), {Value("P::" + textOr(pou.call("getname")))});
        searchField(out, arg(a, 1), p, "name", pou.call("getname"));
        // Variable numbers run on across all interface lists, even when the kind word changes:
        // after a list of three, the next starts at 3.
        long number = 0;
        for (const Element &list : InterfaceLists(pou)) {
            auto kind = searchResultVarTypes.find(list.getLocalTag());
            std::string word = kind == searchResultVarTypes.end() ? "var_local" : kind->second;
            auto vars = childrenOf(list, "variable");
            // A POU's list is searched for its first modifier only.
            searchModifiers(out, list, arg(a, 1), p, word, number, long(vars.size()), true);
            for (const Element &v : vars)
                appendAll(out, searchIn(v, arg(a, 1), PathWith(p, {Value(word), Value(number++)})));
        }
        appendAll(out, searchIn(BodyOf(pou), arg(a, 1), p));
        for (const auto &[group, member] :
            {std::pair<const char *, const char *> {"actions", "action"}, {"transitions", "transition"}})
            for (const Element &m : childrenOf(childOf(pou, group), member))
                appendAll(out, searchIn(m, arg(a, 1), p));
        return Value(out);
    });
    Attach(ClassOf("dataType", std::string("dataTypes")), "Search", [](const Args &a) {
        Element dt = self(a);
        List out;
        if (!filterAdmits(arg(a, 1), "datatype"))
            return Value(out);
        Value p = PathWith(arg(a, 2), {Value("D::" + textOr(dt.call("getname")))});
        searchField(out, arg(a, 1), p, "name", dt.call("getname"));
        searchTypeDescription(out, childOf(dt, "baseType"), arg(a, 1), p);
        Element init = childOf(dt, "initialValue");
        if (!init.isNull())
            searchField(out, arg(a, 1), p, "initial", init.call("getvalue"));
        return Value(out);
    });
    Attach(ClassOf("types", std::string("project")), "Search", [](const Args &a) {
        List out;
        for (const char *list : {"getdataTypeElements", "getpouElements"})
            for (const Element &e : elementsOf(self(a).call(list)))
                appendAll(out, searchIn(e, arg(a, 1), arg(a, 2)));
        return Value(out);
    });
    Attach(ClassOf("configuration", std::string("configurations")), "Search", [](const Args &a) {
        Element c = self(a);
        List out;
        if (!filterAdmits(arg(a, 1), "configuration"))
            return Value(out);
        Value p = PathWith(arg(a, 2), {Value("C::" + textOr(c.call("getname")))});
        searchConfigurationResource(out, c, arg(a, 1), p);
        for (const Element &r : childrenOf(c, "resource"))
            appendAll(out, searchIn(r, arg(a, 1), p));
        return Value(out);
    });
    Attach(ClassOf("resource", std::string("configuration")), "Search", [](const Args &a) {
        Element r = self(a);
        List out;
        Value p(replaceLastTag(arg(a, 2), "R::", textOr(r.call("getname"))));
        searchConfigurationResource(out, r, arg(a, 1), p);
        long t = 0, m = 0;
        for (const Element &task : childrenOf(r, "task")) {
            // The task's name is tested once and its matches are used repeatedly: under the task's
            // own "name" and under "task" for each instance inside that task.
            Value matches = TestTextElement(textOr(task.call("getname")), arg(a, 1));
            pushMatches(out, PathWith(p, {Value("task"), Value(t), Value("name")}), matches);
            appendAll(out, searchIn(task, arg(a, 1), PathWith(p, {Value("task"), Value(t)})));
            ++t;
            for (const Element &instance : childrenOf(task, "pouInstance")) {
                appendAll(out, searchIn(instance, arg(a, 1), PathWith(p, {Value("instance"), Value(m)})));
                pushMatches(out, PathWith(p, {Value("instance"), Value(m), Value("task")}), matches);
                ++m;
            }
        }
        // m continues from the instances inside tasks. If the tasks hold two and one, the first
        // instance directly under the resource is number 3.
        for (const Element &instance : childrenOf(r, "pouInstance"))
            appendAll(out, searchIn(instance, arg(a, 1), PathWith(p, {Value("instance"), Value(m++)})));
        return Value(out);
    });
    Attach(ClassOf("task", std::string("resource")), "Search", searchOp(searchTask));
    Attach(ClassOf("pouInstance"), "Search", searchOp(searchInstance));
    Attach(ClassOf("dataType"), "Search", searchOp(searchTypeDescription));
    Attach(ClassOf("derived", std::string("dataType")), "Search", [](const Args &a) {
        List out;
        searchNoField(out, arg(a, 1), Value(pathOf(arg(a, 2))), self(a).call("getname"));
        return Value(out);
    });
    Attach(ClassOf("array", std::string("dataType")), "Search", searchOp(searchArray));
    Attach(ClassOf("subrangeSigned", std::string("dataType")), "Search", searchOp(_SearchInSubrange));
    Attach(ClassOf("subrangeUnsigned", std::string("dataType")), "Search", searchOp(_SearchInSubrange));
    Attach(ClassOf("enum", std::string("dataType")), "Search", searchOp(searchEnum));
    Attach(ClassOf("project"), "Search", [](const Args &a) {
        Element p = self(a);
        List out;
        appendAll(out, searchIn(childOf(p, "types"), arg(a, 1), Value(pathOf(arg(a, 2)))));
        for (const Element &c : elementsOf(p.call("getconfigurations")))
            appendAll(out, searchIn(c, arg(a, 1), Value(pathOf(arg(a, 2)))));
        return Value(out);
    });
}

} // namespace plcopen
