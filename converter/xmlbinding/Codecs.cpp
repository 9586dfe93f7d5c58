/*
 * Turns the text of schema attributes and elements into typed values, and refuses bad text with a
 * ValueError. The readers are layered: GetAttributeValue fetches the raw text, from a node or as
 * given, and the other readers start from it, directly or through GetNormalizedString and
 * GetToken. The Generate makers return closures over copies of their bounds, lists or models, so a
 * codec shares no changing state with the code that made it. The codec functions at the end wrap
 * the plain readers as values for use in tables.
 */
#include "Codecs.h"

#include "Errors.h"
#include "Models.h"
#include "SchemaDom.h"

#include <algorithm>
#include <cmath>

namespace xmlbinding {

namespace {

// Scanning resumes behind the inserted text, so a replacement is not itself replaced again. `from`
// must not be empty, as an empty pattern would match at each position and the loop would not end.
std::string replaceAll(std::string s, const std::string &from, const std::string &to)
{
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

std::string unescape(const std::string &s)
{
    // The ampersand comes last so that one level of escaping is removed and no more: "&amp;lt;"
    // becomes "&lt;". Done first, it would produce "&lt;" early and end up as "<".
    return replaceAll(replaceAll(replaceAll(s, "&lt;", "<"), "&gt;", ">"), "&amp;", "&");
}

std::string nodeText(const SchemaNode &node)
{
    // Element nodes and other kinds give an empty text and are not descended into. A comment
    // counts with its text.
    switch (node.nodeType) {
    case SchemaNode::TextNode:
    case SchemaNode::CDataNode:
    case SchemaNode::CommentNode:
        return node.data;
    default:
        return std::string();
    }
}

bool blankOnly(const std::string &s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

std::vector<std::string> splitBlank(const std::string &s)
{
    // Cuts at single spaces and keeps the empty pieces: "a  b" gives "a", "" and "b", and an empty
    // text gives one empty piece. Callers have to expect these; tabs and line ends are not
    // separators here.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(' ', start);
        if (pos == std::string::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

size_t characterCount(const std::string &s)
{
    size_t n = 0;
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so leaving them
    // out counts characters instead of bytes.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

Value textList(const std::vector<std::string> &items)
{
    List l;
    for (const auto &i : items)
        l.emplace_back(i);
    return Value(std::move(l));
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

void checkDate(int year, int month, int day)
{
    // The month has to pass before it is used as an index into the table of days below.
    if (year < 1 || year > 9999)
        throw ValueError("year " + std::to_string(year) + " is out of range");
    if (month < 1 || month > 12)
        throw ValueError("month must be in 1..12");
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February gains a day in leap years only: 2000 has a February 29th because 400 divides it,
    // 1900 has none.
    int last = days[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
    if (day < 1 || day > last)
        throw ValueError("day is out of range for month");
}

void checkTime(int hour, int minute, int second)
{
    if (hour < 0 || hour > 23)
        throw ValueError("hour must be in 0..23");
    if (minute < 0 || minute > 59)
        throw ValueError("minute must be in 0..59");
    if (second < 0 || second > 59)
        throw ValueError("second must be in 0..59");
}

void splitSeconds(const std::string &text, int &second, int &microsecond)
{
    // "12.5" gives second 12 and microsecond 500000. Digits beyond the microsecond are cut off,
    // not rounded. The range of the second is left to checkTime, which has to run afterwards.
    double s = std::strtod(text.c_str(), nullptr);
    double whole = std::floor(s);
    second = int(whole);
    microsecond = int((s - whole) * 1000000.0);
}

// Both the group and the parsed number are dereferenced unchecked, so call it only for a group
// that took part in a successful match and holds digits.
int toInt(const std::optional<std::string> &g) { return int(*parseInteger(*g)); }

} // namespace

std::string GetAttributeValue(const Value &attr, bool extract)
{
    // A value that is already text is returned unchanged even with extract true, without
    // unescaping. With extract false, anything but a text gives an empty string.
    if (!extract || attr.isText())
        return attr.isText() ? attr.toText() : std::string();
    const SchemaNode &node = *attr.toNode();
    // A single child is taken as it stands, so a value made of blanks only survives. The loop
    // below, for several children, drops blank text nodes, which are then mere layout between the
    // others.
    if (node.childNodes.size() == 1)
        return unescape(nodeText(*node.childNodes[0]));
    std::string out;
    for (const auto &c : node.childNodes) {
        if (c->nodeName == "#text" && blankOnly(c->data))
            continue;
        out += unescape(nodeText(*c));
    }
    return out;
}

std::string GetNormalizedString(const Value &attr, bool extract)
{
    std::string s = GetAttributeValue(attr, extract);
    // Each tab or line end becomes one space, so the length stays the same and runs of blanks are
    // not shortened; GetToken does that.
    for (char &c : s)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return s;
}

std::string GetToken(const Value &attr, bool extract)
{
    std::string out;
    // Dropping the empty pieces removes leading and trailing blanks and shrinks inner runs: " a \t
    // b " becomes "a b".
    for (const auto &piece : splitBlank(GetNormalizedString(attr, extract))) {
        if (piece.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += piece;
    }
    return out;
}

Integer GetHexInteger(const Value &attr, bool extract)
{
    std::string value = GetAttributeValue(attr, extract);
    // Two hexadecimal digits make one byte, so an odd count is refused before parsing: "0F" gives
    // 15, while "F" is an error.
    if (characterCount(value) % 2 != 0)
        throw ValueError(formatMessage("\"%s\" isn't a valid hexadecimal integer!", value));
    auto v = parseInteger(value, 16);
    if (!v)
        throw ValueError(formatMessage("\"%s\" isn't a valid hexadecimal integer!", value));
    return *v;
}

bool GetBoolean(const Value &attr, bool extract)
{
    std::string value = GetAttributeValue(attr, extract);
    // The comparison is exact, so "True" or " true" is refused.
    if (value == "true" || value == "1")
        return true;
    if (value == "false" || value == "0")
        return false;
    throw ValueError(formatMessage("\"%s\" isn't a valid boolean!", value));
}

Time GetTime(const Value &attr, bool extract)
{
    std::string value = GetAttributeValue(attr, extract);
    std::vector<std::optional<std::string>> g;
    if (!time_model().match(value, &g))
        throw ValueError(formatMessage("\"%s\" isn't a valid time!", value));
    // Groups 1 to 3 of the model are hour, minute and seconds, the last with its fraction. The
    // ranges are checked once all the fields are filled.
    Time t;
    t.hour = toInt(g[1]);
    t.minute = toInt(g[2]);
    splitSeconds(*g[3], t.second, t.microsecond);
    checkTime(t.hour, t.minute, t.second);
    return t;
}

Date GetDate(const Value &attr, bool extract)
{
    std::string value = GetAttributeValue(attr, extract);
    std::vector<std::optional<std::string>> g;
    if (!date_model().match(value, &g))
        throw ValueError(formatMessage("\"%s\" isn't a valid date!", value));
    Date d;
    d.year = toInt(g[1]);
    d.month = toInt(g[2]);
    d.day = toInt(g[3]);
    // Checks what a pattern can't, such as the length of the month: 2023-02-29 fails here.
    checkDate(d.year, d.month, d.day);
    // The time zone is an optional group. Without it `tz` stays as constructed, which keeps a date
    // without zone apart from one with a stated offset.
    if (g.size() > 4 && g[4]) {
        XmlTimezone tz;
        tz.SetOffset(*g[4]);
        d.tz = tz;
    }
    return d;
}

DateTime GetDateTime(const Value &attr, bool extract)
{
    std::string value = GetAttributeValue(attr, extract);
    std::vector<std::optional<std::string>> g;
    if (!datetime_model().match(value, &g))
        throw ValueError(formatMessage("\"%s\" isn't a valid datetime!", value));
    DateTime d;
    d.year = toInt(g[1]);
    d.month = toInt(g[2]);
    d.day = toInt(g[3]);
    d.hour = toInt(g[4]);
    d.minute = toInt(g[5]);
    splitSeconds(*g[6], d.second, d.microsecond);
    // The date is checked before the time, so a text wrong in both reports the date.
    checkDate(d.year, d.month, d.day);
    checkTime(d.hour, d.minute, d.second);
    if (g.size() > 7 && g[7]) {
        XmlTimezone tz;
        tz.SetOffset(*g[7]);
        d.tz = tz;
    }
    return d;
}

std::vector<std::string> GetNamespaces(const Value &attr, bool extract)
{
    std::string value = GetAttributeValue(attr, extract);
    if (value.empty())
        return {};
    // These two are recognised only when they are the whole value. Inside a list they get no
    // special treatment and have to pass the test for single items below.
    if (value == "##any" || value == "##other")
        return {value};
    // One bad item refuses the whole attribute, and the message quotes the full value instead of
    // the item.
    std::vector<std::string> out;
    for (const auto &item : splitBlank(value)) {
        if (item == "##targetNamespace" || item == "##local" || URI_model().match(item))
            out.push_back(item);
        else
            throw ValueError(formatMessage("\"%s\" isn't a valid value for namespace!", value));
    }
    return out;
}

Value GenerateIntegerExtraction(std::optional<Integer> minInclusive, std::optional<Integer> maxInclusive,
    std::optional<Integer> minExclusive, std::optional<Integer> maxExclusive)
{
    // Bounds left out are not tested, and those given are all applied. Inclusive bounds accept the
    // limit itself: "5" passes minInclusive 5 but fails minExclusive 5, since 5 <= 5. The
    // PlainCodec record at the end repeats the same four bounds, so a change to the tests in the
    // closure has to be made there too.
    return makeCodec(
        [=](const Value &attr, bool extract) -> Value {
            std::string text = GetAttributeValue(attr, extract);
            auto parsed = parseInteger(text);
            if (!parsed)
                throw ValueError(formatMessage("\"%s\" isn't a valid integer!", text));
            const Integer value = *parsed;
            // A function instead of a string, so the number is turned into text only when a
            // message needs it.
            const auto v = [value] { return integerToString(value); };
            if (minInclusive && value < *minInclusive)
                throw ValueError(
                    formatMessage("\"%d\" isn't greater or equal to %d!", v(), integerToString(*minInclusive)));
            if (maxInclusive && value > *maxInclusive)
                throw ValueError(
                    formatMessage("\"%d\" isn't lesser or equal to %d!", v(), integerToString(*maxInclusive)));
            if (minExclusive && value <= *minExclusive)
                throw ValueError(formatMessage("\"%d\" isn't greater than %d!", v(), integerToString(*minExclusive)));
            if (maxExclusive && value >= *maxExclusive)
                throw ValueError(formatMessage("\"%d\" isn't lesser than %d!", v(), integerToString(*maxExclusive)));
            return Value(value);
        },
        PlainCodec {PlainCodec::Number, minInclusive, maxInclusive, minExclusive, maxExclusive});
}

Value GenerateFloatExtraction(const std::string &type, const std::vector<std::string> &extra_values)
{
    CodecFn codec = [=](const Value &attr, bool extract) -> Value {
        std::string text = GetAttributeValue(attr, extract);
        // Extra values are compared before parsing and come back as text, so a caller has to
        // expect either a text or a double.
        if (std::find(extra_values.begin(), extra_values.end(), text) != extra_values.end())
            return Value(text);
        auto v = parseFloat(text);
        if (!v)
            throw ValueError(formatMessage("\"%s\" isn't a valid %s!", text, type));
        return Value(*v);
    };
    // A plain number, unless an extra value could be one.
    double unused = 0;
    // The PlainCodec description speaks of numbers only. If an extra value also reads as a number,
    // the codec returns it as text where the description would promise a double, so the codec then
    // goes without one.
    for (const auto &extra : extra_values)
        if (readPlainFloat(extra.c_str(), unused))
            return makeCodec(std::move(codec));
    return makeCodec(std::move(codec), PlainCodec {PlainCodec::Real, {}, {}, {}, {}});
}

Value GenerateModelNameExtraction(const std::string &type, RegexPtr model)
{
    // The hand-made checks of the two models every schema is full of.
    bool (*check)(const std::string &) = nullptr;
    // The shortcut depends on the identity of the model object, not on its pattern. An equal
    // pattern compiled separately still works, but goes through the regular expression.
    if (model == modelPtr(QName_model()))
        check = MatchesQName;
    else if (model == modelPtr(NCName_model()))
        check = MatchesNCName;
    return makeCodec([=](const Value &attr, bool extract) -> Value {
        std::string text = GetAttributeValue(attr, extract);
        if (check ? !check(text) : !model->match(text))
            throw ValueError(formatMessage("\"%s\" isn't a valid %s!", text, type));
        return Value(text);
    });
}

Value GenerateLimitExtraction(std::optional<Integer> min, std::optional<Integer> max, bool unbounded)
{
    return makeCodec([=](const Value &attr, bool extract) -> Value {
        std::string text = GetAttributeValue(attr, extract);
        // Tested before the number is parsed, and not compared with `max`. Whether the word is
        // allowed depends on `unbounded` alone.
        if (text == "unbounded") {
            if (unbounded)
                return Value(text);
            throw ValueError("Member limit can't be defined to \"unbounded\"!");
        }
        auto parsed = parseInteger(text);
        if (!parsed)
            throw ValueError(formatMessage("\"%s\" isn't a valid value for this member limit!", text));
        Integer value = *parsed;
        // Holds whatever `min` says. With min 0, max 1 and unbounded false, only 0 and 1 are left
        // as results.
        if (value < 0)
            throw ValueError("Member limit can't be negative!");
        if (min && value < *min)
            throw ValueError(formatMessage("Member limit can't be lower than \"%d\"!", integerToString(*min)));
        if (max && value > *max)
            throw ValueError(formatMessage("Member limit can't be upper than \"%d\"!", integerToString(*max)));
        return Value(value);
    });
}

Value GenerateEnumeratedExtraction(const std::string &type, const std::vector<std::string> &list)
{
    return makeCodec([=](const Value &attr, bool extract) -> Value {
        std::string text = GetAttributeValue(attr, extract);
        // An exact comparison with no trimming: blanks around a listed word make it invalid.
        if (std::find(list.begin(), list.end(), text) == list.end())
            throw ValueError(formatMessage("\"%s\" isn't a valid value for %s!", text, type));
        return Value(text);
    });
}

Value GenerateGetList(const std::string &type, const std::vector<std::string> &list)
{
    return makeCodec([=](const Value &attr, bool extract) -> Value {
        std::string text = GetAttributeValue(attr, extract);
        // An empty attribute means an empty list. Without this case splitBlank would return one
        // empty item, which would then be looked up in `list`.
        if (text.empty())
            return Value(List {});
        // Accepted without being in `list`, but only when it stands alone. Next to other items it
        // is looked up like any word.
        if (text == "#all")
            return textList({text});
        std::vector<std::string> items = splitBlank(text);
        for (const auto &item : items)
            if (std::find(list.begin(), list.end(), item) == list.end())
                throw ValueError(formatMessage("\"%s\" isn't a valid value for %s!", text, type));
        return textList(items);
    });
}

Value GenerateModelNameListExtraction(const std::string &type, RegexPtr model)
{
    return makeCodec([=](const Value &attr, bool extract) -> Value {
        std::string text = GetAttributeValue(attr, extract);
        // An empty text is split into one empty item, so here the model decides whether an empty
        // attribute passes.
        std::vector<std::string> items = splitBlank(text);
        for (const auto &item : items)
            if (!model->match(item))
                throw ValueError(formatMessage("\"%s\" isn't a valid value for %s!", text, type));
        return textList(items);
    });
}

Value codecGetAttributeValue()
{
    return makeCodec([](const Value &a, bool e) { return Value(GetAttributeValue(a, e)); },
        PlainCodec {PlainCodec::Text, {}, {}, {}, {}});
}
Value codecGetNormalizedString()
{
    return makeCodec([](const Value &a, bool e) { return Value(GetNormalizedString(a, e)); });
}
Value codecGetToken()
{
    return makeCodec([](const Value &a, bool e) { return Value(GetToken(a, e)); });
}
Value codecGetHexInteger()
{
    return makeCodec([](const Value &a, bool e) { return Value(GetHexInteger(a, e)); });
}
Value codecGetBoolean()
{
    return makeCodec([](const Value &a, bool e) { return Value(GetBoolean(a, e)); },
        PlainCodec {PlainCodec::Boolean, {}, {}, {}, {}});
}
Value codecGetTime()
{
    return makeCodec([](const Value &a, bool e) { return Value(GetTime(a, e)); });
}
Value codecGetDate()
{
    return makeCodec([](const Value &a, bool e) { return Value(GetDate(a, e)); });
}
Value codecGetDateTime()
{
    return makeCodec([](const Value &a, bool e) { return Value(GetDateTime(a, e)); });
}
Value codecGetNamespaces()
{
    // The reader returns plain strings; textList wraps each of them so the result is a list value
    // like that of the other list codecs.
    return makeCodec([](const Value &a, bool e) { return textList(GetNamespaces(a, e)); });
}

} // namespace xmlbinding
