/*
 * Implements the binding's dynamic Value: number and text conversions, checked access to the
 * stored kind, equality, a printable form, and functions held as values. Number parsing tries a
 * cheap path for plain decimals first and falls back to general rules that also take blanks,
 * underscores and exponents. Codecs are wrapped in CodecCall so that callExtract and plainCodecOf
 * can find them again inside a function value. extractText builds on both: it reads simple text
 * directly and calls the codec for whatever the short path does not settle.
 */
#include "Value.h"

#include "Element.h"
#include "ElementClass.h"
#include "Errors.h"
#include "SchemaDom.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace xmlbinding {

std::string integerToString(Integer v)
{
    // The loop below produces no digit at all for zero.
    if (v == 0)
        return "0";
    // For -5, -(v + 1) is 4 and the unsigned + 1 makes it 5. Negating the most negative value
    // directly would overflow, as its magnitude has no signed counterpart.
    bool negative = v < 0;
    // Work on the unsigned magnitude so that the most negative value is fine.
    unsigned __int128 u = negative ? (unsigned __int128)(-(v + 1)) + 1 : (unsigned __int128)v;
    std::string digits;
    while (u != 0) {
        digits.push_back(char('0' + int(u % 10)));
        u /= 10;
    }
    if (negative)
        digits.push_back('-');
    // The digits were collected lowest first with the sign last, so reading them backwards puts
    // all in order.
    return std::string(digits.rbegin(), digits.rend());
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string strip(const std::string &text)
{
    size_t b = 0, e = text.size();
    while (b < e && isSpace(text[b]))
        ++b;
    while (e > b && isSpace(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

int digitValue(char c)
{
    // Letters count from 10 regardless of case. The 99 for anything else is above every base up to
    // 36, so one comparison with the base refuses both foreign characters and digits too high for
    // it.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// Removes single underscores that stand between two digits; fails on others.
bool dropUnderscores(const std::string &in, std::string &out, int base)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '_') {
            // "1_000" passes as "1000", while "_1", "1_" and "1__0" fail. Other characters are
            // copied unchecked, so callers must still test the digits.
            if (i == 0 || i + 1 >= in.size() || digitValue(in[i - 1]) >= base || digitValue(in[i + 1]) >= base)
                return false;
            continue;
        }
        out += in[i];
    }
    return true;
}

} // namespace

namespace {

// Plain decimal text ([+-]digits, at most 18 digits) as nearly every integer
// of a project is: read without the copies the general rules need.
bool plainDecimal(const char *text, size_t size, Integer &value)
{
    size_t i = size > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const size_t digits = size - i;
    // 18 digits stay below 10^18, which fits int64_t, so the loop needs no overflow test. Longer
    // text goes to the general rules, which does not mean it is invalid.
    if (digits == 0 || digits > 18)
        return false;
    int64_t v = 0;
    for (size_t k = i; k < size; ++k) {
        const char c = text[k];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = i == 1 && text[0] == '-' ? -Integer(v) : Integer(v);
    return true;
}

bool plainDecimal(const std::string &text, Integer &value) { return plainDecimal(text.data(), text.size(), value); }

// Plain decimal text with an optional fraction ([+-]digits[.digits]): the
// number the general rules hand to strtod.
bool plainFloat(const char *text, size_t size)
{
    size_t i = size > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const size_t start = i;
    while (i < size && text[i] >= '0' && text[i] <= '9')
        ++i;
    // A digit is required before the point, and below also after it. ".5", "5." and "1e3" are
    // therefore refused here and left to parseFloat's general rules.
    if (i == start)
        return false;
    if (i == size)
        return true;
    if (text[i] != '.')
        return false;
    const size_t fraction = ++i;
    while (i < size && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i > fraction && i == size;
}

bool plainFloat(const std::string &text) { return plainFloat(text.data(), text.size()); }

} // namespace

std::optional<Integer> parseInteger(const std::string &text, int base)
{
    Integer plain = 0;
    // Refusal by the short path proves nothing; the text then goes through the full rules.
    if (base == 10 && plainDecimal(text, plain))
        return plain;
    std::string s = strip(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // The prefix is accepted after the sign and for base 16 only. One underscore may follow it, so
    // "0x_ff" gives 255; it is skipped here because dropUnderscores refuses a leading one.
    if (base == 16 && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        i += 2;
        if (i < s.size() && s[i] == '_')
            ++i;
    }
    std::string digits;
    // A lone sign or a bare "0x" leaves no digits and fails.
    if (!dropUnderscores(s.substr(i), digits, base) || digits.empty())
        return std::nullopt;
    // 2^127 is the magnitude of the most negative Integer, one more than the largest positive one.
    const unsigned __int128 limit = (unsigned __int128)1 << 127;
    unsigned __int128 value = 0;
    for (char c : digits) {
        int d = digitValue(c);
        if (d >= base)
            return std::nullopt;
        // Tested before multiplying, so value * base + d cannot pass the limit. On a small scale,
        // with limit 128 and value 12 in base 10, digit 8 gives (128 - 8) / 10 = 12 and passes,
        // while digit 9 gives 11 and is refused.
        if (value > (limit - d) / base)
            return std::nullopt;
        value = value * base + d;
    }
    // The limit itself is valid only with a minus sign. It is built as -(2^127 - 1) - 1 because
    // 2^127 does not fit an Integer.
    if (value == limit)
        return negative ? std::optional<Integer>((Integer)(-(Integer)(limit - 1) - 1)) : std::nullopt;
    return negative ? -(Integer)value : (Integer)value;
}

// Takes the plain form only and leaves `value` untouched on false; " 5" and "1_000" are refused
// here though parseInteger reads them.
bool readPlainInteger(const char *text, Integer &value) { return plainDecimal(text, std::strlen(text), value); }

namespace {

// A plain decimal of at most 15 digits and 22 decimals is exact as a
// mantissa and a power of ten, so one division rounds it as strtod does.
bool shortDecimal(const char *text, size_t size, double &value)
{
    // Powers of ten up to 1e22 are exact as doubles; the next one is not, hence the cap on
    // decimals.
    static const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14,
        1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // The text must have passed plainFloat: the loop takes whatever is not a point for a digit.
    size_t i = size > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool fraction = false;
    for (; i < size; ++i) {
        if (text[i] == '.') {
            fraction = true;
            continue;
        }
        // Leading zeros do not count: "0.001" has one digit, three decimals and mantissa 1, and
        // gives 1 / 1000.
        if (mantissa != 0 || text[i] != '0')
            ++digits;
        // 15 digits stay below 2^53, so the mantissa converts to double without rounding.
        if (digits > 15)
            return false;
        mantissa = mantissa * 10 + uint64_t(text[i] - '0');
        if (fraction && ++decimals > 22)
            return false;
    }
    // "12.50" gives 1250 / 100 = 12.5. The sign is applied to the finished double, which keeps
    // "-0.0" a negative zero.
    const double v = decimals ? double(mantissa) / powers[decimals] : double(mantissa);
    value = text[0] == '-' ? -v : v;
    return true;
}

double plainFloatValue(const char *text, size_t size)
{
    double value = 0;
    // strtod ignores `size` and reads up to the terminating null, so the text must be terminated
    // right after it.
    return shortDecimal(text, size, value) ? value : std::strtod(text, nullptr);
}

} // namespace

bool readPlainFloat(const char *text, double &value)
{
    const size_t size = std::strlen(text);
    // False means only that the text is not in the plain form; `value` is then unchanged.
    if (!plainFloat(text, size))
        return false;
    value = plainFloatValue(text, size);
    return true;
}

std::optional<double> parseFloat(const std::string &text)
{
    if (plainFloat(text))
        return plainFloatValue(text.c_str(), text.size());
    std::string s = strip(text);
    size_t i = 0;
    std::string sign;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        sign = s[i++];
    std::string rest = s.substr(i);
    std::string lower;
    for (char c : rest)
        lower += char(std::tolower((unsigned char)c));
    // The special words are matched here, without regard to case, as the digit test below would
    // refuse them.
    if (lower == "inf" || lower == "infinity")
        return sign == "-" ? -HUGE_VAL : HUGE_VAL;
    if (lower == "nan")
        return sign == "-" ? -std::nan("") : std::nan("");
    // digits [. digits] [e [sign] digits], with at least one mantissa digit.
    std::string mantissa, exponent;
    // Without an exponent e is npos and the mantissa is the whole rest; a missing point works
    // likewise for the integer part.
    size_t e = rest.find_first_of("eE");
    mantissa = rest.substr(0, e);
    if (e != std::string::npos)
        exponent = rest.substr(e + 1);
    size_t dot = mantissa.find('.');
    std::string intPart = mantissa.substr(0, dot);
    std::string fracPart = dot == std::string::npos ? "" : mantissa.substr(dot + 1);
    std::string a, b, c;
    if (!dropUnderscores(intPart, a, 10) || !dropUnderscores(fracPart, b, 10))
        return std::nullopt;
    // Either side of the point may be empty but not both: ".5" and "5." pass, "." fails.
    if (a.empty() && b.empty())
        return std::nullopt;
    // dropUnderscores lets other characters through, so this is what refuses "1.2.3", whose
    // fraction is "2.3".
    for (char ch : a + b)
        if (!std::isdigit((unsigned char)ch))
            return std::nullopt;
    // strtod gets a rebuilt text of checked parts only: ".5e-3" becomes "0.5e-3". Its own
    // extensions, such as hexadecimal, are thus out of reach.
    std::string clean = sign + (a.empty() ? "0" : a) + "." + (b.empty() ? "0" : b);
    if (e != std::string::npos) {
        std::string expSign;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            expSign = exponent[0];
            exponent = exponent.substr(1);
        }
        // An "e" must be followed by digits: "1e" and "1e+" fail.
        if (!dropUnderscores(exponent, c, 10) || c.empty())
            return std::nullopt;
        for (char ch : c)
            if (!std::isdigit((unsigned char)ch))
                return std::nullopt;
        clean += "e" + expSign + c;
    }
    // strtod follows the C locale, which the converter never changes.
    return std::strtod(clean.c_str(), nullptr);
}

std::string floatToString(double v)
{
    // NaN, the infinities and zero are settled first: NaN equals nothing, so the read-back test
    // below could not succeed for it.
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : "inf";
    if (v == 0)
        return std::signbit(v) ? "-0.0" : "0.0";
    char buf[64];
    int precision = 1;
    // Finds the shortest digits that read back as the same double; 17 are enough for any of them.
    // For 1.5 one digit gives 2, which differs, and two give 1.5.
    for (; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
        if (std::strtod(buf, nullptr) == v)
            break;
    }
    // buf holds d.ddde±XX: take the digits and the exponent.
    std::string s(buf);
    bool negative = s[0] == '-';
    if (negative)
        s = s.substr(1);
    size_t epos = s.find('e');
    // strtol-like reading starts just after the "e" and takes the exponent's sign along.
    int exp10 = std::atoi(s.c_str() + epos + 1);
    std::string digits;
    for (size_t i = 0; i < epos; ++i)
        if (s[i] != '.')
            digits += s[i];
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out;
    // Exponents from -4 to 15 are written out in full: 0.0001 stays "0.0001" and 0.00001 becomes
    // "1e-05", while 1e15 ends in ".0" and 1e16 becomes "1e+16".
    if (exp10 < -4 || exp10 >= 16) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        out += e;
    } else if (exp10 < 0) {
        // 0.0025 has digits "25" and exponent -3, so two zeros go between the point and the
        // digits.
        out = "0." + std::string(size_t(-exp10 - 1), '0') + digits;
    } else {
        // 1500 has digits "15" and exponent 3: two zeros fill it up to "1500.0". 12.5 has digits
        // "125" and exponent 1, and is split after two digits. The ".0" keeps a whole float apart
        // from an integer.
        if (digits.size() <= size_t(exp10) + 1) {
            out = digits + std::string(size_t(exp10) + 1 - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, size_t(exp10) + 1) + "." + digits.substr(size_t(exp10) + 1);
        }
    }
    return negative ? "-" + out : out;
}

void XmlTimezone::SetOffset(const std::string &offset)
{
    // "Z" alone sets the name; "+00:00" gives the same offset with an empty name.
    if (offset == "Z") {
        m_offset = 0;
        m_name = "UTC";
        return;
    }
    if (offset.empty() || (offset[0] != '+' && offset[0] != '-'))
        throw ValueError("Invalid time zone \"" + offset + "\"");
    int sign = offset[0] == '-' ? -1 : 1;
    std::string rest = offset.substr(1);
    size_t colon = rest.find(':');
    // Exactly one colon is required.
    if (colon == std::string::npos || rest.find(':', colon + 1) != std::string::npos)
        throw ValueError("Invalid time zone \"" + offset + "\"");
    auto hours = parseInteger(rest.substr(0, colon));
    auto minutes = parseInteger(rest.substr(colon + 1));
    if (!hours || !minutes)
        throw ValueError("Invalid time zone \"" + offset + "\"");
    // In minutes, the sign covering both parts: "-05:30" gives -(5 * 60 + 30) = -330. Both members
    // are set only after the checks, so a refused text leaves the zone as it was.
    m_offset = sign * int(*hours * 60 + *minutes);
    m_name.clear();
}

Value::Value(const Element &e)
{
    // An element without a node is not stored; the value stays as default-built.
    if (e.node())
        m_v.emplace<ElementKind>(e.handle());
}

Value::Value(Element &&e)
{
    // Takes the handle over from the temporary instead of copying it.
    if (e.node())
        m_v.emplace<ElementKind>(std::move(e).takeHandle());
}

namespace {

[[noreturn]] void kindError(const char *wanted, const Value &v)
{
    // Shared failure of the accessors below; the message shows the value itself through repr().
    throw ValueError(std::string("Expected ") + wanted + ", got " + v.repr());
}

} // namespace

bool Value::toBool() const
{
    // Strict, unlike truthy(): a number or text is refused rather than converted.
    if (!isBool())
        kindError("a boolean", *this);
    return std::get<Bool>(m_v);
}

Integer Value::toInt() const
{
    // A boolean reads as 1 or 0, while a float is refused rather than rounded.
    if (isBool())
        return std::get<Bool>(m_v) ? 1 : 0;
    if (!isInt())
        kindError("an integer", *this);
    return std::get<Int>(m_v);
}

double Value::toFloat() const
{
    // Integers beyond 2^53 in magnitude may be rounded here.
    if (isInt())
        return double(std::get<Int>(m_v));
    if (!isFloat())
        kindError("a number", *this);
    return std::get<Float>(m_v);
}

const std::string &Value::toText() const
{
    if (!isText())
        kindError("a text", *this);
    return std::get<Text>(m_v);
}

const Time &Value::toTime() const
{
    if (kind() != TimeOfDay)
        kindError("a time", *this);
    return std::get<TimeOfDay>(m_v);
}

const Date &Value::toDate() const
{
    if (kind() != DateOnly)
        kindError("a date", *this);
    return std::get<DateOnly>(m_v);
}

const DateTime &Value::toDateTime() const
{
    if (kind() != DateAndTime)
        kindError("a date-time", *this);
    return std::get<DateAndTime>(m_v);
}

const ListPtr &Value::toList() const
{
    if (!isList())
        kindError("a list", *this);
    return std::get<ListKind>(m_v);
}

const RecordPtr &Value::toRecord() const
{
    if (!isRecord())
        kindError("a record", *this);
    return std::get<RecordKind>(m_v);
}

const FunctionPtr &Value::toFunction() const
{
    if (!isFunction())
        kindError("a function", *this);
    return std::get<FunctionKind>(m_v);
}

const SchemaNodePtr &Value::toNode() const
{
    if (!isNode())
        kindError("a schema node", *this);
    return std::get<NodeKind>(m_v);
}

Element Value::toElement() const
{
    if (!isElement())
        kindError("an element", *this);
    // Returns a new Element on the stored handle, where most other accessors give a reference into
    // this value.
    return Element(std::get<ElementKind>(m_v));
}

const ClassPtr &Value::toClass() const
{
    if (!isClass())
        kindError("a class", *this);
    return std::get<ClassKind>(m_v);
}

ClassFactory *Value::toFactory() const
{
    if (!isFactory())
        kindError("a factory", *this);
    return std::get<FactoryKind>(m_v);
}

const ObjectPtr &Value::toObject() const
{
    if (!isObject())
        kindError("an object", *this);
    return std::get<ObjectKind>(m_v);
}

bool Value::truthy() const
{
    // Zero, empty text and an empty or null list are false. The kinds under default are true
    // whatever they hold, so an empty record is true, and so is a NaN float.
    switch (kind()) {
    case None:
        return false;
    case Bool:
        return std::get<Bool>(m_v);
    case Int:
        return std::get<Int>(m_v) != 0;
    case Float:
        return std::get<Float>(m_v) != 0.0;
    case Text:
        return !std::get<Text>(m_v).empty();
    case ListKind:
        return std::get<ListKind>(m_v) && !std::get<ListKind>(m_v)->empty();
    default:
        return true;
    }
}

Value Value::operator()(const Args &args) const
{
    const FunctionPtr &f = toFunction();
    return (*f)(args);
}

bool Value::operator==(const Value &o) const
{
    bool numeric = (isInt() || isFloat() || isBool()) && (o.isInt() || o.isFloat() || o.isBool());
    if (numeric) {
        // Doubles come in only when one side is a float; two whole numbers compare exactly,
        // however large.
        if (isFloat() || o.isFloat())
            return toFloat() == o.toFloat();
        return toInt() == o.toInt();
    }
    // Outside the numbers there is no conversion between kinds: the text "1" does not equal 1.
    if (kind() != o.kind())
        return false;
    switch (kind()) {
    case None:
        return true;
    case Text:
        return std::get<Text>(m_v) == std::get<Text>(o.m_v);
    case TimeOfDay:
        return std::get<TimeOfDay>(m_v) == std::get<TimeOfDay>(o.m_v);
    case DateOnly:
        return std::get<DateOnly>(m_v) == std::get<DateOnly>(o.m_v);
    case DateAndTime:
        return std::get<DateAndTime>(m_v) == std::get<DateAndTime>(o.m_v);
    // Lists compare by content, item by item and in order, with this same operator.
    case ListKind: {
        const auto &a = *std::get<ListKind>(m_v);
        const auto &b = *std::get<ListKind>(o.m_v);
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    // Elements are equal when they stand for the same node, not when their contents agree.
    case ElementKind:
        return std::get<ElementKind>(m_v).node() == std::get<ElementKind>(o.m_v).node();
    // From here on identity counts: two records with the same fields are still different values.
    case RecordKind:
        return std::get<RecordKind>(m_v) == std::get<RecordKind>(o.m_v);
    case FunctionKind:
        return std::get<FunctionKind>(m_v) == std::get<FunctionKind>(o.m_v);
    case NodeKind:
        return std::get<NodeKind>(m_v) == std::get<NodeKind>(o.m_v);
    case ClassKind:
        return std::get<ClassKind>(m_v) == std::get<ClassKind>(o.m_v);
    case FactoryKind:
        return std::get<FactoryKind>(m_v) == std::get<FactoryKind>(o.m_v);
    case ObjectKind:
        return std::get<ObjectKind>(m_v) == std::get<ObjectKind>(o.m_v);
    default:
        return false;
    }
}

namespace {

std::string two(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

} // namespace

std::string Value::repr() const
{
    switch (kind()) {
    case None:
        return "None";
    case Bool:
        return std::get<Bool>(m_v) ? "True" : "False";
    case Int:
        return integerToString(std::get<Int>(m_v));
    case Float:
        return floatToString(std::get<Float>(m_v));
    // Quotes inside the text are not escaped, so the result is for messages, not for reading back.
    case Text:
        return "'" + std::get<Text>(m_v) + "'";
    case TimeOfDay: {
        const Time &t = std::get<TimeOfDay>(m_v);
        return two(t.hour) + ":" + two(t.minute) + ":" + two(t.second) + "." + std::to_string(t.microsecond);
    }
    case DateOnly: {
        const Date &d = std::get<DateOnly>(m_v);
        return std::to_string(d.year) + "-" + two(d.month) + "-" + two(d.day);
    }
    case DateAndTime: {
        const DateTime &d = std::get<DateAndTime>(m_v);
        return std::to_string(d.year) + "-" + two(d.month) + "-" + two(d.day) + "T" + two(d.hour) + ":" + two(d.minute)
            + ":" + two(d.second);
    }
    // Items are printed by repr() in turn, so a list of 1 and the text a shows as [1, 'a'].
    case ListKind: {
        std::string out = "[";
        const auto &l = *std::get<ListKind>(m_v);
        for (size_t i = 0; i < l.size(); ++i)
            out += (i ? ", " : "") + l[i].repr();
        return out + "]";
    }
    case RecordKind:
        return "<record>";
    case FunctionKind:
        return "<function>";
    case NodeKind:
        return "<node " + std::get<NodeKind>(m_v)->nodeName + ">";
    case ElementKind:
        return "<element " + toElement().tag() + ">";
    case ClassKind:
        return "<class " + std::get<ClassKind>(m_v)->name() + ">";
    case FactoryKind:
        return "<factory>";
    case ObjectKind:
        return "<object>";
    default:
        return "?";
    }
}

const Value &Record::get(const std::string &field) const
{
    // One shared default value stands for absent fields, so returning a reference is possible; a
    // caller cannot tell an absent field from one that holds such a value.
    static const Value none;
    const Value *v = m_fields.find(field);
    return v ? *v : none;
}

const Value &Record::get(const char *field, size_t length) const
{
    static const Value none;
    // The length is passed on, so `field` need not end in a null.
    const Value *v = m_fields.find(field, length);
    return v ? *v : none;
}

int Record::kind() const
{
    const Value &t = type();
    // -1 matches no TypeKind and marks a type that is missing or not an integer, such as the text
    // that typeIs() tests.
    return t.isInt() ? int(t.toInt()) : -1;
}

bool Record::typeIs(const std::string &text) const
{
    const Value &t = type();
    return t.isText() && t.toText() == text;
}

Value makeFunction(Function f) { return Value(std::make_shared<const Function>(std::move(f))); }

namespace {

// A codec as a function value; callExtract finds it again and calls it
// without an argument list.
struct CodecCall
{
    CodecFn f;
    std::optional<PlainCodec> plain;
    Value operator()(const Args &args) const
    {
        // Called as an ordinary function, extraction is on unless a second argument turns it off.
        bool extract = args.size() < 2 || args[1].truthy();
        return f(args.empty() ? Value() : args[0], extract);
    }
};

bool isText(const char *text, const char *word) { return std::strcmp(text, word) == 0; }

} // namespace

Value makeCodec(CodecFn f) { return makeFunction(CodecCall {std::move(f), std::nullopt}); }

Value makeCodec(CodecFn f, PlainCodec plain) { return makeFunction(CodecCall {std::move(f), std::move(plain)}); }

const PlainCodec *plainCodecOf(const Value &fn)
{
    // target() finds only functions made by makeCodec; others give null. The pointer leads into
    // the function object, so it holds only while that function lives.
    if (fn.isFunction())
        if (const CodecCall *codec = fn.toFunction()->target<CodecCall>())
            return codec->plain ? &*codec->plain : nullptr;
    return nullptr;
}

Value extractText(const Value &fn, const PlainCodec *plain, const char *text)
{
    // `plain` should be what plainCodecOf(fn) gave. Each case returns only when sure of the
    // result; a break leaves the text to the codec, which also decides on errors.
    if (plain) {
        switch (plain->kind) {
        case PlainCodec::Text:
            return Value(text);
        case PlainCodec::Boolean:
            if (isText(text, "true") || isText(text, "1"))
                return Value(true);
            if (isText(text, "false") || isText(text, "0"))
                return Value(false);
            break;
        case PlainCodec::Number: {
            Integer v = 0;
            // Absent bounds do not restrict. With minInclusive 1 the text "0" is not refused here
            // but falls through to the codec.
            if (plainDecimal(text, std::strlen(text), v) && (!plain->minInclusive || v >= *plain->minInclusive)
                && (!plain->maxInclusive || v <= *plain->maxInclusive)
                && (!plain->minExclusive || v > *plain->minExclusive)
                && (!plain->maxExclusive || v < *plain->maxExclusive))
                return Value(v);
            break;
        }
        case PlainCodec::Real: {
            const size_t size = std::strlen(text);
            if (plainFloat(text, size))
                return Value(plainFloatValue(text, size));
            break;
        }
        }
    }
    return callExtract(fn, Value(std::string(text)), false);
}

Value callExtract(const Value &fn, const Value &attr, bool extract)
{
    // Calling the codec directly spares the argument list; any other function gets the same two
    // values as arguments.
    if (fn.isFunction())
        if (const CodecCall *codec = fn.toFunction()->target<CodecCall>())
            return codec->f(attr, extract);
    return fn({attr, Value(extract)});
}

Value makeGenerate(GenerateFn f)
{
    return makeFunction([f = std::move(f)](const Args &args) -> Value {
        // Missing arguments become default values, and a missing or None indent counts as 0.
        Value value = args.size() > 0 ? args[0] : Value();
        Value name = args.size() > 1 ? args[1] : Value();
        int indent = args.size() > 2 && !args[2].isNone() ? int(args[2].toInt()) : 0;
        return Value(f(value, name, indent));
    });
}

std::string callGenerate(const Value &fn, const Value &value, const Value &name, int indent)
{
    Value r = fn({value, name, Value(indent)});
    // None stands for no output; a result that is neither None nor text makes toText() throw.
    return r.isNone() ? std::string() : r.toText();
}

Value makeInitial(InitialFn f)
{
    // Arguments are ignored, and f runs anew at every call rather than once.
    return makeFunction([f = std::move(f)](const Args &) -> Value { return f(); });
}

Value makeCheck(CheckFn f)
{
    return makeFunction(
        [f = std::move(f)](const Args &args) -> Value { return Value(f(args.empty() ? Value() : args[0])); });
}

// The result is judged by truthy(), so a check need not return a boolean.
bool callCheck(const Value &fn, const Value &value) { return fn({value}).truthy(); }

} // namespace xmlbinding
