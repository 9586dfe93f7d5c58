/*
 * Turns a parsed simple type definition into a record that can read, check and write values of the
 * type and give a start value. CreateSimpleType branches on the derivation: a restriction or
 * extension merges its facets with the base's and puts its tests on top of the base's extract,
 * while a list or union builds its functions from its item or member types. Reading a value thus
 * runs down to the base first and tests facets on the way back. A bad definition throws ValueError
 * while the record is made.
 */
#include "SimpleTypeCreation.h"

#include "Codecs.h"
#include "Errors.h"
#include "Models.h"
#include "Regex.h"
#include "XsdFacets.h"

using namespace xmlbinding;

namespace xsd {

namespace {

bool listHas(const Value &list, const std::string &word)
{
    if (!list.isList())
        return false;
    for (const auto &v : *list.toList())
        if (v.isText() && v.toText() == word)
            return true;
    return false;
}

// Accepts a type record given in place or the name of one to look up through the factory. The
// callers test the kind of the result themselves, as a record given in place is returned
// unexamined.
RecordPtr resolveType(XSDClassFactory &factory, const Value &ref)
{
    if (ref.isRecord())
        return ref.toRecord();
    if (!ref.isText())
        throw ValueError("No type given!");
    Value found = factory.FindSchemaElement(ref.toText(), SIMPLETYPE);
    if (!found.isRecord())
        throw ValueError(formatMessage("\"%s\" isn't defined!", ref.toText()));
    return found.toRecord();
}

std::string joinPatterns(const List &patterns, const char *sep, bool wrap)
{
    std::string text;
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (i)
            text += sep;
        std::string p = patterns[i].isText() ? patterns[i].toText() : GenerateSimpleTypeFunction(patterns[i]);
        text += wrap ? "(?:" + p + ")" : p;
    }
    return text;
}

bool followsPatterns(const Value &value, const List &patterns)
{
    // match anchors at the first character and the $ at the end, so a fitting prefix isn't enough:
    // with the pattern [0-9]+ the text 12 passes and 12ab doesn't. Values that aren't text are
    // written out first.
    Regex model("(?:" + joinPatterns(patterns, "|", true) + ")?$");
    return model.match(value.isText() ? value.toText() : GenerateSimpleTypeFunction(value));
}

// The first facet that the value breaks, as its message; empty when none.
std::string brokenFacet(const RecordPtr &facets, const std::string &name, const Value &v, const Value &value)
{
    // Callers skip facets without a value, so v can be read as a list or number here.
    // restrictionFacets has converted the entries with the base's extract, so an integer type
    // compares integers.
    if (name == "enumeration") {
        for (const auto &e : *v.toList())
            if (e == value)
                return std::string();
        return formatMessage("\"%s\" not in enumerated values", GenerateSimpleTypeFunction(value));
    }
    if (name == "length" && valueLength(value) != v.toInt())
        return formatMessage("value must have a length of %d", integerToString(v.toInt()));
    if (name == "minLength" && valueLength(value) < v.toInt())
        return formatMessage("value must have a length of %d at least", integerToString(v.toInt()));
    if (name == "maxLength" && valueLength(value) > v.toInt())
        return formatMessage("value must have a length of %d at most", integerToString(v.toInt()));
    // The sign decides whether the bound itself is allowed: 5 passes minInclusive 5, as the result
    // 0 isn't below zero, but breaks minExclusive 5, where 0 is enough to fail.
    if (name == "minInclusive" && compareValues(value, v) < 0)
        return formatMessage("value must be greater than or equal to %s", GenerateSimpleTypeFunction(v));
    if (name == "minExclusive" && compareValues(value, v) <= 0)
        return formatMessage("value must be greater than %s", GenerateSimpleTypeFunction(v));
    if (name == "maxInclusive" && compareValues(value, v) > 0)
        return formatMessage("value must be lesser than or equal to %s", GenerateSimpleTypeFunction(v));
    if (name == "maxExclusive" && compareValues(value, v) >= 0)
        return formatMessage("value must be lesser than %s", GenerateSimpleTypeFunction(v));
    if (name == "pattern" && !followsPatterns(value, *v.toList())) {
        const List &patterns = *v.toList();
        if (patterns.size() == 1)
            return formatMessage("value doesn't follow the pattern %s", joinPatterns(patterns, ",", false));
        return formatMessage("value doesn't follow any of the patterns %s", joinPatterns(patterns, ",", false));
    }
    (void)facets;
    return std::string();
}

// The base's extract converts the value, then each facet that has a value is tested on the result.
// If the base is itself a restriction, its own tests run first, and the first failure ends the
// read.
Value restrictionExtract(const RecordPtr &base, const RecordPtr &facets)
{
    return makeCodec([base, facets](const Value &attr, bool extract) {
        Value value = callExtract(base->get("extract"), attr, extract);
        for (const auto &[name, pair] : facets->fields()) {
            Value v = facetValue(facets, name);
            if (v.isNone())
                continue;
            // This facet changes the value instead of testing it, so facets visited after it see
            // the normalised text. With preserve the text stays as it is.
            if (name == "whiteSpace") {
                // Normalisation is defined for texts; list values stay as they are.
                if (value.isText() && v.isText()) {
                    if (v.toText() == "replace")
                        value = Value(GetNormalizedString(value, false));
                    else if (v.toText() == "collapse")
                        value = Value(GetToken(value, false));
                }
                continue;
            }
            std::string message = brokenFacet(facets, name, v, value);
            if (!message.empty())
                throw ValueError(message);
        }
        return value;
    });
}

// Works on a value that is already converted and gives false where the extract would throw.
// whiteSpace is skipped because it is no condition a value could break.
Value restrictionCheck(const RecordPtr &facets)
{
    return makeCheck([facets](const Value &value) {
        for (const auto &[name, pair] : facets->fields()) {
            Value v = facetValue(facets, name);
            if (v.isNone() || name == "whiteSpace")
                continue;
            if (!brokenFacet(facets, name, v, value).empty())
                return false;
        }
        return true;
    });
}

// The first facet in field order that suggests a start value wins; otherwise the base's initial is
// used. Bounds count only when they rule out zero: minInclusive 5 gives 5, while minInclusive -5
// is passed over.
Value restrictionInitial(const RecordPtr &base, const RecordPtr &facets)
{
    bool listBase = base->get("basename").isText() && base->get("basename").toText() == "list";
    return makeInitial([base, facets, listBase]() -> Value {
        auto isNumber = [](const Value &v) { return v.isInt() || v.isFloat() || v.isBool(); };
        for (const auto &[name, pair] : facets->fields()) {
            Value v = facetValue(facets, name);
            if (v.isNone())
                continue;
            if (name == "enumeration")
                return v.toList()->at(0);
            // A length of 3 gives a text of three blanks. List types are left out because their
            // values are lists, not texts.
            if ((name == "length" || name == "minLength") && !listBase && v.isInt())
                return Value(std::string(size_t(v.toInt()), ' '));
            // Bounds that are no numbers (dates, times) give no start value.
            if (!isNumber(v))
                continue;
            if (name == "minInclusive" && compareValues(v, Value(0)) > 0)
                return v;
            // The bound itself is excluded, so the result lies one past it, and zero needs >= to
            // be caught: minExclusive 0 gives 1. A float bound stays a float, so 0.5 gives 1.5.
            if (name == "minExclusive" && compareValues(v, Value(0)) >= 0)
                return v.isFloat() ? Value(v.toFloat() + 1) : Value(v.toInt() + 1);
            if (name == "maxInclusive" && compareValues(v, Value(0)) < 0)
                return v;
            if (name == "maxExclusive" && compareValues(v, Value(0)) <= 0)
                return v.isFloat() ? Value(v.toFloat() - 1) : Value(v.toInt() - 1);
        }
        return base->get("initial")();
    });
}

std::optional<Integer> asInteger(const Value &v)
{
    if (v.isInt())
        return v.toInt();
    if (v.isText())
        return parseInteger(v.toText());
    return std::nullopt;
}

// map holds the facets declared so far and bv the base's value of this same facet. stored is
// written last, so it changes only when every test has passed.
void checkLengthFacet(const std::string &n, const Value &v, const RecordPtr &map, const Value &bv, Integer &stored)
{
    if (n == "length") {
        if (map->has("minLength"))
            throw ValueError("\"length\" and \"minLength\" facets can't be defined at the same time!");
        if (map->has("maxLength"))
            throw ValueError("\"length\" and \"maxLength\" facets can't be defined at the same time!");
    } else if (map->has("length")) {
        throw ValueError(formatMessage("\"length\" and \"%s\" facets can't be defined at the same time!", n));
    }
    std::optional<Integer> value = asInteger(v);
    if (!value)
        throw ValueError(formatMessage("\"%s\" must be an integer!", n));
    if (*value < 0)
        throw ValueError(formatMessage("\"%s\" can't be negative!", n));
    if (n == "minLength" && map->has("maxLength") && *value > facetValue(map, "maxLength").toInt())
        throw ValueError("\"minLength\" must be lesser than or equal to \"maxLength\"!");
    if (n == "maxLength" && map->has("minLength") && *value < facetValue(map, "minLength").toInt())
        throw ValueError("\"minLength\" must be lesser than or equal to \"maxLength\"!");
    // A restriction may only narrow its base: under a base maxLength of 10, 8 is accepted and 12
    // refused. None means the base sets no limit.
    if (!bv.isNone()) {
        if (n == "length" && *value != bv.toInt())
            throw ValueError("\"length\" can't be different from \"length\" defined in base type!");
        if (n == "minLength" && *value < bv.toInt())
            throw ValueError("\"minLength\" can't be lesser than \"minLength\" defined in base type!");
        if (n == "maxLength" && *value > bv.toInt())
            throw ValueError("\"maxLength\" can't be greater than \"maxLength\" defined in base type!");
    }
    stored = *value;
}

// Compares the new bound with the opposite ones already in map, so a pair is tested when its
// second half arrives, in either order. Equal bounds pass only if both are inclusive: 5 and 5
// leave the value 5, but minInclusive 5 with maxExclusive 5 leaves nothing.
void checkBoundFacet(const std::string &n, const Value &value, const RecordPtr &map)
{
    auto has = [&](const char *f) { return map->has(f); };
    auto cmp = [&](const char *f) { return compareValues(value, facetValue(map, f)); };
    if (n == "minInclusive") {
        if (has("maxInclusive") && cmp("maxInclusive") > 0)
            throw ValueError("\"minInclusive\" must be lesser than or equal to \"maxInclusive\"!");
        if (has("maxExclusive") && cmp("maxExclusive") >= 0)
            throw ValueError("\"minInclusive\" must be lesser than \"maxExclusive\"!");
    } else if (n == "minExclusive") {
        if (has("maxInclusive") && cmp("maxInclusive") >= 0)
            throw ValueError("\"minExclusive\" must be lesser than \"maxInclusive\"!");
        if (has("maxExclusive") && cmp("maxExclusive") >= 0)
            throw ValueError("\"minExclusive\" must be lesser than \"maxExclusive\"!");
    } else if (n == "maxInclusive") {
        if (has("minInclusive") && cmp("minInclusive") < 0)
            throw ValueError("\"minInclusive\" must be lesser than or equal to \"maxInclusive\"!");
        if (has("minExclusive") && cmp("minExclusive") <= 0)
            throw ValueError("\"minExclusive\" must be lesser than \"maxInclusive\"!");
    } else if (n == "maxExclusive") {
        if (has("minInclusive") && cmp("minInclusive") <= 0)
            throw ValueError("\"minInclusive\" must be lesser than \"maxExclusive\"!");
        if (has("minExclusive") && cmp("minExclusive") <= 0)
            throw ValueError("\"minExclusive\" must be lesser than \"maxExclusive\"!");
    }
}

// Returns a map from facet name to a pair of value and fixed flag. During the loop it holds only
// what this restriction declares, and the tests for clashes and repeats rely on that; the base's
// facets join it afterwards.
RecordPtr restrictionFacets(const RecordPtr &base, const RecordPtr &typeinfos)
{
    RecordPtr basefacets = base->get("facets").isRecord() ? base->get("facets").toRecord() : makeMap();
    RecordPtr map = makeMap();
    const Value &records = typeinfos->get("facets");
    if (records.isList()) {
        for (const auto &fv : *records.toList()) {
            RecordPtr facet = fv.toRecord();
            std::string n = facet->type().toText();
            Value v = facet->get("value");
            bool fixed = facet->get("fixed").truthy();
            // A base lists the facets it allows even when they have no value, so a missing name
            // means the facet doesn't apply. A union, for example, has no minLength.
            if (!basefacets->has(n)) {
                std::string basename = base->get("basename").isText() ? base->get("basename").toText() : "";
                throw ValueError(formatMessage("\"%s\" facet can't be defined for \"%s\" type!", n, basename));
            }
            if (facetFixed(basefacets, n))
                throw ValueError(formatMessage("\"%s\" facet is fixed on base type!", n));
            if (n == "enumeration" || n == "pattern") {
                Value converted = callExtract(base->get("extract"), v, false);
                // Repeated entries gather in one list, which is allowed only while map holds
                // nothing else. A second enumeration value is appended to the first, but an
                // enumeration after minLength is refused.
                if (map->fields().empty()) {
                    map->set(n, facetPair(Value(List {converted}), false));
                } else if (map->fields().size() == 1 && map->has(n)) {
                    facetValue(map, n).toList()->push_back(converted);
                } else {
                    throw ValueError(formatMessage("\"%s\" facet can't be defined with another facet type!", n));
                }
                continue;
            }
            if (map->has("enumeration"))
                throw ValueError("\"enumeration\" facet can't be defined with another facet type!");
            if (map->has("pattern"))
                throw ValueError("\"pattern\" facet can't be defined with another facet type!");
            if (map->has(n))
                throw ValueError(formatMessage("\"%s\" facet can't be defined two times!", n));
            Value bv = facetValue(basefacets, n);
            Value stored = v;
            if (n == "length" || n == "minLength" || n == "maxLength") {
                Integer value = 0;
                checkLengthFacet(n, v, map, bv, value);
                stored = Value(value);
            } else if (n == "minInclusive" || n == "minExclusive" || n == "maxInclusive" || n == "maxExclusive") {
                std::string other = n.substr(0, 3) == "min" ? (n == "minInclusive" ? "minExclusive" : "minInclusive")
                                                            : (n == "maxInclusive" ? "maxExclusive" : "maxInclusive");
                if (map->has(other)) {
                    const char *first = n.substr(0, 3) == "min" ? "minExclusive" : "maxExclusive";
                    const char *second = n.substr(0, 3) == "min" ? "minInclusive" : "maxInclusive";
                    throw ValueError(
                        formatMessage("\"%s\" and \"%s\" facets can't be defined at the same time!", first, second));
                }
                // Converted before it is compared or stored, so that an integer type compares
                // numbers; as texts, 10 would sort before 9.
                stored = callExtract(base->get("extract"), v, false);
                checkBoundFacet(n, stored, map);
            } else if (n == "whiteSpace") {
                std::string b = bv.isText() ? bv.toText() : "";
                std::string w = v.isText() ? v.toText() : "";
                // The setting may only get stronger, from preserve through replace to collapse. A
                // base with replace takes collapse but not preserve.
                if ((b == "collapse" && (w == "preserve" || w == "replace")) || (b == "replace" && w == "preserve"))
                    throw ValueError("\"whiteSpace\" is incompatible with \"whiteSpace\" defined in base type!");
            } else if (n == "totalDigits") {
                if (map->has("fractionDigits") && compareValues(v, facetValue(map, "fractionDigits")) < 0)
                    throw ValueError("\"fractionDigits\" must be lesser than or equal to \"totalDigits\"!");
                if (!bv.isNone() && compareValues(v, bv) > 0)
                    throw ValueError("\"totalDigits\" can't be greater than \"totalDigits\" defined in base type!");
            } else if (n == "fractionDigits") {
                if (map->has("totalDigits") && compareValues(v, facetValue(map, "totalDigits")) > 0)
                    throw ValueError("\"fractionDigits\" must be lesser than or equal to \"totalDigits\"!");
                if (!bv.isNone() && compareValues(v, bv) > 0)
                    throw ValueError(
                        "\"fractionDigits\" can't be greater than \"fractionDigits\" defined in base type!");
            }
            map->set(n, facetPair(stored, fixed));
        }
    }
    // Undeclared facets are inherited, also those without a value, so that a further restriction
    // still finds them allowed. This has to follow the loop: an inherited minLength entry would
    // make every declared length fail as a clash.
    for (const auto &[name, pair] : basefacets->fields())
        if (!map->has(name))
            map->set(name, pair);
    return map;
}

} // namespace

// attributes may be null, but typeinfos is needed, as its type names the derivation. One branch
// fills the facets and the four functions; an unknown derivation throws before anything is
// returned.
RecordPtr CreateSimpleType(XSDClassFactory &factory, const RecordPtr &attributes, const RecordPtr &typeinfos)
{
    RecordPtr result = makeRecord(Value(int(SIMPLETYPE)));
    // Kept on the new record because later derivations from this type look there for what is
    // forbidden.
    Value final_ = attributes && attributes->has("final") ? attributes->get("final") : Value(List {});
    result->set("final", final_);
    if (attributes && attributes->has("name"))
        result->set("name", attributes->get("name"));

    RecordPtr facets;
    Value extract, initial, check, generate;
    const Value &kind = typeinfos->type();
    std::string derivation = kind.isText() ? kind.toText() : std::string();

    // An extension takes the same path; without a list of facets of its own it keeps the base's.
    if (derivation == "restriction" || derivation == "extension") {
        RecordPtr base = resolveType(factory, typeinfos->get("base"));
        if (!base->isKind(SIMPLETYPE))
            throw ValueError("Base type given isn't a simpleType!");
        result->set("basename", base->get("basename"));
        if (base->has("final")) {
            if (listHas(base->get("final"), "#all"))
                throw ValueError("Base type can't be derivated!");
            if (listHas(base->get("final"), "restriction") && derivation == "restriction")
                throw ValueError("Base type can't be derivated by restriction!");
        }
        // The merge comes first because extract, check and initial all capture its result. Writing
        // depends on no facet, so the base's generate is reused.
        facets = restrictionFacets(base, typeinfos);
        extract = restrictionExtract(base, facets);
        check = restrictionCheck(facets);
        initial = restrictionInitial(base, facets);
        generate = base->get("generate");
    } else if (derivation == "list") {
        RecordPtr item = resolveType(factory, typeinfos->get("itemType"));
        if (!item->isKind(SIMPLETYPE))
            throw ValueError("Item type given isn't a simpleType!");
        result->set("basename", Value("list"));
        if (item->has("final")) {
            if (listHas(item->get("final"), "#all"))
                throw ValueError("Item type can't be derivated!");
            if (listHas(item->get("final"), "list"))
                throw ValueError("Item type can't be derivated by list!");
        }
        // GetToken leaves single blanks between items, so each blank ends a piece: \"1 2\" gives
        // \"1\", start moves to 2, and \"2\" is added before the loop ends. One bad item fails the
        // whole list.
        extract = makeCodec([item](const Value &attr, bool ex) {
            std::string text = GetToken(attr, ex);
            List values;
            size_t start = 0;
            while (true) {
                size_t blank = text.find(' ', start);
                std::string piece = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
                values.push_back(callExtract(item->get("extract"), Value(piece), false));
                if (blank == std::string::npos)
                    break;
                start = blank + 1;
            }
            return Value(std::move(values));
        });
        check = makeCheck([item](const Value &value) {
            if (!value.isList())
                return false;
            for (const auto &v : *value.toList())
                if (!callCheck(item->get("check"), v))
                    return false;
            return true;
        });
        initial = makeInitial([]() { return Value(List {}); });
        generate = GenerateSimpleTypeXMLText([item](const Value &value) {
            std::string text;
            // A value that isn't a list is written like a single item; lists are joined with the
            // blank that extract splits at.
            if (!value.isList())
                return callGenerate(item->get("generate"), value);
            for (const auto &v : *value.toList()) {
                if (!text.empty())
                    text += " ";
                text += callGenerate(item->get("generate"), v);
            }
            return text;
        });
        // The facets a restriction of the list may use. whiteSpace isn't fixed, yet
        // restrictionFacets refuses anything weaker than collapse.
        facets = GenerateDictFacets({"length", "maxLength", "minLength", "enumeration", "pattern", "whiteSpace"});
        facets->set("whiteSpace", facetPair(Value("collapse"), false));
    } else if (derivation == "union") {
        // Shared by the extract and check closures, which outlive this call.
        auto members = std::make_shared<std::vector<RecordPtr>>();
        const Value &memberTypes = typeinfos->get("memberTypes");
        if (memberTypes.isList()) {
            for (const auto &m : *memberTypes.toList()) {
                RecordPtr member = resolveType(factory, m);
                if (!member->isKind(SIMPLETYPE))
                    throw ValueError("Member type given isn't a simpleType!");
                if (member->has("final")) {
                    if (listHas(member->get("final"), "#all"))
                        throw ValueError("Member type can't be derivated!");
                    if (listHas(member->get("final"), "union"))
                        throw ValueError("Member type can't be derivated by union!");
                }
                members->push_back(member);
            }
        }
        // This also guarantees the first member, whose initial is used below.
        if (members->empty())
            throw ValueError("No base type has been defined for union!");
        result->set("basename", Value("union"));
        // The first member that accepts the text wins, so their order decides the kind of value:
        // with integer before string \"7\" becomes a number, the other way round it stays text. A
        // member's exception just moves on to the next.
        extract = makeCodec([members](const Value &attr, bool) {
            for (const auto &m : *members) {
                try {
                    return callExtract(m->get("extract"), attr, false);
                } catch (const std::exception &) { }
            }
            std::string text = attr.isText() ? attr.toText() : GetAttributeValue(attr, true);
            throw ValueError(formatMessage("\"%s\" isn't valid for type defined for union!", text));
        });
        check = makeCheck([members](const Value &value) {
            for (const auto &m : *members)
                if (callCheck(m->get("check"), value))
                    return true;
            return false;
        });
        initial = members->front()->get("initial");
        generate = GenerateSimpleTypeXMLText(GenerateSimpleTypeFunction);
        facets = GenerateDictFacets({"pattern", "enumeration"});
    } else {
        throw ValueError(formatMessage("\"%s\" isn't a simple type derivation!", kind.repr()));
    }

    // Types derived from this one read these keys back, so a new branch must fill all five.
    result->set("facets", Value(facets));
    result->set("extract", extract);
    result->set("initial", initial);
    result->set("check", check);
    result->set("generate", generate);
    return result;
}

} // namespace xsd
