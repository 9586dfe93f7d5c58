/*
 * Provides the facet maps of simple types, the generators that turn values into XML text, and
 * functions that compare and measure values. A facet map leads from a facet name to a list of
 * value and fixed flag, built by facetPair and read through facetValue and facetFixed. The stock
 * maps are created on first use and shared by later callers, so changing one in place would affect
 * them all. Both generator builders return a function that writes an element when it gets a name
 * as text and the bare value otherwise.
 */
#include "XsdFacets.h"

#include "Errors.h"
#include "Models.h"

#include <cmath>
#include <cstdio>
#include <tuple>

using namespace xmlbinding;

namespace xsd {

// Builds a new map on each call with all facets unset and not fixed; a name given twice is entered
// once.
RecordPtr GenerateDictFacets(const std::vector<std::string> &facets)
{
    RecordPtr map = makeMap();
    for (const auto &name : facets)
        if (!map->has(name))
            map->set(name, facetPair(Value(), false));
    return map;
}

// A static inside a function is created at the first call, so the map is ready even for code that
// runs during static initialisation elsewhere.
const RecordPtr &DEFAULT_FACETS()
{
    static const RecordPtr map = GenerateDictFacets({"pattern", "whiteSpace", "enumeration"});
    return map;
}

const RecordPtr &NUMBER_FACETS()
{
    static const RecordPtr map = GenerateDictFacets(
        {"pattern", "whiteSpace", "enumeration", "maxInclusive", "maxExclusive", "minInclusive", "minExclusive"});
    return map;
}

const RecordPtr &DECIMAL_FACETS()
{
    static const RecordPtr map = GenerateDictFacets({"pattern", "whiteSpace", "enumeration", "maxInclusive",
        "maxExclusive", "minInclusive", "minExclusive", "totalDigits", "fractionDigits"});
    return map;
}

const RecordPtr &STRING_FACETS()
{
    static const RecordPtr map
        = GenerateDictFacets({"pattern", "whiteSpace", "enumeration", "length", "minLength", "maxLength"});
    return map;
}

// The union of the names in the stock maps. A facet added to one of them must be added here too,
// or isFacetName won't know it.
const std::vector<std::string> &ALL_FACETS()
{
    static const std::vector<std::string> names
        = {"pattern", "whiteSpace", "enumeration", "maxInclusive", "maxExclusive", "minInclusive", "minExclusive",
            "totalDigits", "fractionDigits", "length", "minLength", "maxLength"};
    return names;
}

bool isFacetName(const std::string &name)
{
    for (const auto &n : ALL_FACETS())
        if (n == name)
            return true;
    return false;
}

// The positions matter to the readers below: the value is at 0 and the flag at 1.
Value facetPair(const Value &value, bool fixed) { return Value(List {value, Value(fixed)}); }

// An empty Value comes back for a missing map, an unknown name and an unset facet alike, so
// callers can't tell these apart by the result.
Value facetValue(const RecordPtr &facets, const std::string &name)
{
    if (!facets || !facets->has(name))
        return Value();
    const Value &pair = facets->get(name);
    return pair.isList() && !pair.toList()->empty() ? pair.toList()->at(0) : Value();
}

bool facetFixed(const RecordPtr &facets, const std::string &name)
{
    if (!facets || !facets->has(name))
        return false;
    const Value &pair = facets->get(name);
    return pair.isList() && pair.toList()->size() > 1 && pair.toList()->at(1).truthy();
}

Value GenerateSimpleTypeXMLText(std::function<std::string(const Value &)> function)
{
    // The function is captured by value because the generator outlives this call.
    return makeGenerate([function](const Value &value, const Value &name, int indent) {
        std::string text;
        if (name.isText())
            text += getIndent(indent, name.toText()).first + "<" + name.toText() + ">";
        text += function(value);
        // Only the element form ends with a line break; bare text must stay usable inside other
        // text.
        if (name.isText())
            text += "</" + name.toText() + ">\n";
        return text;
    });
}

namespace {

std::string two(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

std::string datePartText(int y, int m, int d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string timePartText(int h, int mi, int s, int us)
{
    std::string text = two(h) + ":" + two(mi) + ":" + two(s);
    // The fraction is left out when zero and otherwise has six digits, so that 500 microseconds
    // read .000500 and not .500.
    if (us != 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, ".%06d", us);
        text += buf;
    }
    return text;
}

std::string offsetPartText(const std::optional<XmlTimezone> &tz)
{
    if (!tz)
        return std::string();
    // The offset is in minutes. The sign is split off first because both / and % would give
    // negative parts: -330 becomes - with 330, then -05:30. A zero offset gives +00:00, while a
    // missing zone gives no text.
    int off = tz->utcoffset();
    std::string sign = off < 0 ? "-" : "+";
    off = std::abs(off);
    return sign + two(off / 60) + ":" + two(off % 60);
}

std::string GenerateSimpleTypeFunction(const Value &value)
{
    switch (value.kind()) {
    case Value::Bool:
        return value.toBool() ? "true" : "false";
    case Value::Int:
        return integerToString(value.toInt());
    case Value::Float:
        return floatToString(value.toFloat());
    case Value::Text:
        return value.toText();
    case Value::DateOnly: {
        const Date &d = value.toDate();
        return datePartText(d.year, d.month, d.day);
    }
    case Value::TimeOfDay: {
        const Time &t = value.toTime();
        return timePartText(t.hour, t.minute, t.second, t.microsecond);
    }
    case Value::DateAndTime: {
        const DateTime &d = value.toDateTime();
        return datePartText(d.year, d.month, d.day) + " " + timePartText(d.hour, d.minute, d.second, d.microsecond)
            + offsetPartText(d.tz);
    }
    // Items are converted by recursion and separated by one space; an empty list gives empty text.
    case Value::ListKind: {
        std::string text;
        for (const auto &item : *value.toList()) {
            if (!text.empty())
                text += " ";
            text += GenerateSimpleTypeFunction(item);
        }
        return text;
    }
    case Value::None:
        return "None";
    default:
        return value.repr();
    }
}

namespace {

std::string floatFormat(double v, std::optional<int> decimal)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    if (!decimal)
        return floatToString(v);
    // Large enough for the biggest double, which has 309 digits before the point, with room left
    // for a moderate number of decimals.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", *decimal, v);
    std::string text = buf;
    // Zeros may go only after a point; without this test a count of 0 decimals would turn 100 into
    // 1.
    if (text.find('.') != std::string::npos)
        while (!text.empty() && text.back() == '0')
            text.pop_back();
    return text;
}

} // namespace

Value GenerateFloatXMLText(const std::vector<std::string> &extra_values, std::optional<int> decimal)
{
    return makeGenerate([extra_values, decimal](const Value &value, const Value &name, int indent) {
        std::string text;
        if (name.isText())
            text += getIndent(indent, name.toText()).first + "<" + name.toText() + ">";
        // Integers are written directly, since a detour through double would lose digits above
        // 2^53.
        if (value.isInt() || value.isBool()) {
            text += integerToString(value.toInt());
        } else if (value.isText()) {
            // Text is accepted only if it is one of the extra words; with an empty list all text
            // is refused.
            bool extra = false;
            for (const auto &e : extra_values)
                extra = extra || e == value.toText();
            if (!extra)
                throw ValueError(formatMessage("\"%s\" isn't a valid number!", value.toText()));
            text += value.toText();
        } else {
            double v = value.toFloat();
            // NaN and the infinities count as not whole and so go to floatFormat.
            bool whole = std::isfinite(v) && std::fmod(v, 1.0) == 0.0;
            // Without a decimal count, huge whole numbers keep the exponent form.
            if (!whole || (!decimal && std::fabs(v) >= 1e16)) {
                text += floatFormat(v, decimal);
            } else {
                char buf[512];
                // Whole numbers lose their fraction, so 3.0 is written as 3.
                std::snprintf(buf, sizeof buf, "%.0f", v);
                text += buf;
            }
        }
        if (name.isText())
            text += "</" + name.toText() + ">\n";
        return text;
    });
}

namespace {

template<typename T> int order(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

} // namespace

// Returns -1, 0 or 1. Numbers of different kinds compare with each other; other values need a
// partner of the same kind, or the call ends in a ValueError.
int compareValues(const Value &a, const Value &b)
{
    auto numeric = [](const Value &v) { return v.isInt() || v.isBool() || v.isFloat(); };
    if (numeric(a) && numeric(b)) {
        // Two whole numbers are compared as Integer, because as doubles 2^53 and 2^53 + 1 would be
        // equal.
        if (!a.isFloat() && !b.isFloat())
            return order(a.toInt(), b.toInt());
        return order(a.toFloat(), b.toFloat());
    }
    if (a.isText() && b.isText())
        return order(a.toText(), b.toText());
    if (a.kind() == Value::TimeOfDay && b.kind() == Value::TimeOfDay) {
        const Time &x = a.toTime(), &y = b.toTime();
        return order(std::make_tuple(x.hour, x.minute, x.second, x.microsecond),
            std::make_tuple(y.hour, y.minute, y.second, y.microsecond));
    }
    auto dateKey = [](const Value &v) {
        if (v.kind() == Value::DateOnly) {
            const Date &d = v.toDate();
            // The zeros give both branches the same tuple type, which the lambda needs for its
            // return type. They never meet a real time, as the test below demands equal kinds.
            return std::make_tuple(d.year, d.month, d.day, 0, 0, 0, 0);
        }
        const DateTime &d = v.toDateTime();
        return std::make_tuple(d.year, d.month, d.day, d.hour, d.minute, d.second, d.microsecond);
    };
    auto isDate = [](const Value &v) { return v.kind() == Value::DateOnly || v.kind() == Value::DateAndTime; };
    if (isDate(a) && isDate(b) && a.kind() == b.kind())
        return order(dateKey(a), dateKey(b));
    throw ValueError("can't compare " + a.repr() + " with " + b.repr());
}

long valueLength(const Value &value)
{
    if (value.isList())
        return long(value.toList()->size());
    if (value.isText()) {
        long n = 0;
        // Counts characters of UTF-8 text and not bytes: continuation bytes have the form 10xxxxxx
        // and are skipped, so a two-byte letter such as é counts as one.
        for (unsigned char c : value.toText())
            if ((c & 0xC0) != 0x80)
                ++n;
        return n;
    }
    throw ValueError("value " + value.repr() + " has no length");
}

} // namespace xsd
