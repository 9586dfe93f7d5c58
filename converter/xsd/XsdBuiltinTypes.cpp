/*
 * Fills a definition table with one record per built-in schema type. A record for a simple type
 * bundles what its users need: a codec that reads text, a map of facets, a generator that writes
 * text, an initial value and a check on values. The small text functions at the top are wrapped
 * into generators, the predicates into checks, and add joins them under the type's name. The order
 * of the add calls is the order in which the types enter the table.
 */
#include "XsdBuiltinTypes.h"

#include "Codecs.h"
#include "Errors.h"
#include "Models.h"
#include "XsdFacets.h"

#include <cstdio>

using namespace xmlbinding;

namespace xsd {

namespace {

// Text passes through untouched; other kinds take their general text form, so a list becomes its
// items joined by spaces.
std::string asIs(const Value &v) { return v.isText() ? v.toText() : GenerateSimpleTypeFunction(v); }

std::string digits(const Value &v)
{
    // Bools take the integer path here, so they come out as a number; through asIs they would be
    // written as true or false.
    if (v.isInt() || v.isBool())
        return integerToString(v.toInt());
    return asIs(v);
}

std::string hexText(const Value &v)
{
    Integer n = v.toInt();
    bool negative = n < 0;
    // Negating the lowest Integer would overflow, so one is added before the negation and again
    // after it in unsigned arithmetic: -128 gives 127, then 128.
    unsigned __int128 u = negative ? (unsigned __int128)(-(n + 1)) + 1 : (unsigned __int128)n;
    std::string text;
    // The loop runs at least once, so zero yields a digit instead of an empty text.
    do {
        text.insert(text.begin(), "0123456789ABCDEF"[int(u % 16)]);
        u /= 16;
    } while (u != 0);
    // Two hex digits make one byte, so an odd count gets a leading zero: 2748 is ABC and becomes
    // 0ABC. The sign is added after this, so -10 gives -0A.
    if (text.size() % 2)
        text.insert(text.begin(), '0');
    return negative ? "-" + text : text;
}

std::string booleanText(const Value &v)
{
    if (v.isBool())
        return v.toBool() ? "true" : "false";
    // The integers 0 and 1 count as booleans; other numbers and all text, even the word true, end
    // in the ValueError below.
    if (v.isInt() && (v.toInt() == 0 || v.toInt() == 1))
        return v.toInt() == 1 ? "true" : "false";
    throw ValueError("\"" + GenerateSimpleTypeFunction(v) + "\" isn't a valid boolean!");
}

// Joins date and time with a T, where GenerateSimpleTypeFunction puts a space. A value holding
// only a date is refused and not completed with midnight.
std::string dateTimeText(const Value &v)
{
    if (v.kind() != Value::DateAndTime)
        throw ValueError("\"" + GenerateSimpleTypeFunction(v) + "\" isn't a valid datetime!");
    const DateTime &d = v.toDateTime();
    return datePartText(d.year, d.month, d.day) + "T" + timePartText(d.hour, d.minute, d.second, d.microsecond) + offsetPartText(d.tz);
}

std::string dateText(const Value &v)
{
    // A date with time is accepted and cut down to its date part, in line with the check
    // registered for "date" below.
    if (v.kind() == Value::DateAndTime) {
        const DateTime &d = v.toDateTime();
        return datePartText(d.year, d.month, d.day);
    }
    if (v.kind() != Value::DateOnly)
        throw ValueError("\"" + GenerateSimpleTypeFunction(v) + "\" isn't a valid date!");
    const Date &d = v.toDate();
    return datePartText(d.year, d.month, d.day);
}

std::string timeText(const Value &v)
{
    if (v.kind() != Value::TimeOfDay)
        throw ValueError("\"" + GenerateSimpleTypeFunction(v) + "\" isn't a valid time!");
    const Time &t = v.toTime();
    return timePartText(t.hour, t.minute, t.second, t.microsecond);
}

bool isWhole(const Value &v) { return v.isInt() || v.isBool(); }

bool isNumber(const Value &v) { return v.isInt() || v.isBool() || v.isFloat(); }

// Text counts as a float only in these three exact spellings, the same ones that floatExtras hands
// to the extraction and the generator of "float" and "double".
bool isFloatValue(const Value &v)
{
    if (v.isText())
        return v.toText() == "INF" || v.toText() == "-INF" || v.toText() == "NaN";
    return isNumber(v);
}

// The name serves both as the table key and as the record's "basename".
void add(DefinitionTable &table, const std::string &name, Value extract, const RecordPtr &facets, Value generate,
    Value initial, Value check)
{
    RecordPtr r = makeRecord(Value(int(SIMPLETYPE)));
    r->set("basename", Value(name));
    r->set("extract", std::move(extract));
    r->set("facets", Value(facets));
    r->set("generate", std::move(generate));
    r->set("initial", std::move(initial));
    r->set("check", std::move(check));
    table.set(name, Value(r));
}

Value constant(Value v)
{
    return makeInitial([v]() { return v; });
}

// The shift is done in Integer because 1 << 63 or 1 << 64 wouldn't fit an int.
Integer pow2(int n) { return Integer(1) << n; }

} // namespace

void AddBuiltinTypes(DefinitionTable &table)
{
    Value isText = makeCheck([](const Value &v) { return v.isText(); });
    Value whole = makeCheck(isWhole);
    Value number = makeCheck(isNumber);
    Value floatValue = makeCheck(isFloatValue);
    Value boolean = makeCheck([](const Value &v) { return v.isBool(); });
    Value asIsText = GenerateSimpleTypeXMLText(asIs);
    Value digitsText = GenerateSimpleTypeXMLText(digits);
    Value emptyText = constant(Value(std::string()));
    const std::vector<std::string> floatExtras = {"INF", "-INF", "NaN"};

    add(table, "string", codecGetAttributeValue(), STRING_FACETS(), asIsText, emptyText, isText);
    add(table, "normalizedString", codecGetNormalizedString(), STRING_FACETS(), asIsText, emptyText, isText);
    add(table, "token", codecGetToken(), STRING_FACETS(), asIsText, emptyText, isText);
    // Types with NotSupportedYet as their extraction still get facets, a generator, an initial
    // value and a check, so their records have the same fields as the others.
    add(table, "base64Binary", NotSupportedYet("base64Binary"), STRING_FACETS(), digitsText, constant(Value(0)), whole);
    add(table, "hexBinary", codecGetHexInteger(), STRING_FACETS(), GenerateSimpleTypeXMLText(hexText),
        constant(Value(0)), whole);

    // One row of the integer table; an empty optional leaves that side without a bound.
    struct Bounds
    {
        const char *name;
        std::optional<Integer> minInclusive, maxInclusive, minExclusive, maxExclusive;
        int initial;
    };
    // Fixed-width types have an inclusive lower and an exclusive upper bound, so both are plain
    // powers of two: "byte" is -128 <= v < 128. The initial value must lie in the range, hence 1
    // for "positiveInteger" and -1 for "negativeInteger".
    const Bounds integers[] = {
        {"integer", {}, {}, {}, {}, 0},
        {"positiveInteger", {}, {}, Integer(0), {}, 1},
        {"negativeInteger", {}, {}, {}, Integer(0), -1},
        {"nonNegativeInteger", Integer(0), {}, {}, {}, 0},
        {"nonPositiveInteger", {}, Integer(0), {}, {}, 0},
        {"long", -pow2(63), {}, {}, pow2(63), 0},
        {"unsignedLong", Integer(0), {}, {}, pow2(64), 0},
        {"int", -pow2(31), {}, {}, pow2(31), 0},
        {"unsignedInt", Integer(0), {}, {}, pow2(32), 0},
        {"short", -pow2(15), {}, {}, pow2(15), 0},
        {"unsignedShort", Integer(0), {}, {}, pow2(16), 0},
        {"byte", -pow2(7), {}, {}, pow2(7), 0},
        {"unsignedByte", Integer(0), {}, {}, pow2(8), 0},
    };
    for (const auto &b : integers)
        add(table, b.name, GenerateIntegerExtraction(b.minInclusive, b.maxInclusive, b.minExclusive, b.maxExclusive),
            DECIMAL_FACETS(), digitsText, constant(Value(b.initial)), whole);

    // No extra words are passed, so the generator refuses INF and NaN given as text. The 3 limits
    // the fraction to three digits: 0.12345 is written as 0.123 and 2.5 stays 2.5.
    add(table, "decimal", GenerateFloatExtraction("decimal"), DECIMAL_FACETS(), GenerateFloatXMLText({}, 3),
        constant(Value(0.0)), number);
    add(table, "float", GenerateFloatExtraction("float", floatExtras), NUMBER_FACETS(),
        GenerateFloatXMLText(floatExtras), constant(Value(0.0)), floatValue);
    add(table, "double", GenerateFloatExtraction("double", floatExtras), NUMBER_FACETS(),
        GenerateFloatXMLText(floatExtras), constant(Value(0.0)), floatValue);
    // Gets a facet map of its own because "enumeration", present in the stock maps, is left out.
    // The check takes only real bools, although booleanText can also write 0 and 1.
    add(table, "boolean", codecGetBoolean(), GenerateDictFacets({"pattern", "whiteSpace"}),
        GenerateSimpleTypeXMLText(booleanText), constant(Value(false)), boolean);
    add(table, "duration", NotSupportedYet("duration"), NUMBER_FACETS(), digitsText, emptyText, isText);
    add(table, "dateTime", codecGetDateTime(), NUMBER_FACETS(), GenerateSimpleTypeXMLText(dateTimeText),
        constant(Value(DateTime {})), makeCheck([](const Value &v) { return v.kind() == Value::DateAndTime; }));
    add(table, "date", codecGetDate(), NUMBER_FACETS(), GenerateSimpleTypeXMLText(dateText), constant(Value(Date {})),
        makeCheck([](const Value &v) { return v.kind() == Value::DateOnly || v.kind() == Value::DateAndTime; }));
    add(table, "time", codecGetTime(), NUMBER_FACETS(), GenerateSimpleTypeXMLText(timeText), constant(Value(Time {})),
        makeCheck([](const Value &v) { return v.kind() == Value::TimeOfDay; }));
    for (const char *name : {"gYear", "gYearMonth", "gMonth", "gMonthDay", "gDay"})
        add(table, name, NotSupportedYet(name), NUMBER_FACETS(), digitsText, emptyText, isText);

    // Pairs a type name with the function that supplies its pattern; several names may share one
    // pattern, as "ID" and "IDREF" do.
    struct Named
    {
        const char *name;
        const Regex &(*model)();
    };
    const Named names[] = {
        {"Name", Name_model},
        {"QName", QName_model},
        {"NCName", NCName_model},
        {"anyURI", URI_model},
        {"language", LANGUAGE_model},
        {"ID", Name_model},
        {"IDREF", Name_model},
        {"IDREFS", Names_model},
        {"ENTITY", Name_model},
        {"ENTITIES", Names_model},
        {"NOTATION", Name_model},
        {"NMTOKEN", NMToken_model},
        {"NMTOKENS", NMTokens_model},
    };
    // "language" starts as "en", while the other names start as empty text.
    for (const auto &n : names)
        add(table, n.name, GenerateModelNameExtraction(n.name, modelPtr(n.model())), STRING_FACETS(), asIsText,
            std::string(n.name) == "language" ? constant(Value("en")) : emptyText, isText);

    // Set directly and not through add, since it is a complex type with nothing but an extraction,
    // which ignores its input and returns an empty Value.
    RecordPtr anyType = makeRecord(Value(int(COMPLEXTYPE)));
    anyType->set("extract", makeCodec([](const Value &, bool) { return Value(); }));
    table.set("anyType", Value(anyType));
}

} // namespace xsd
