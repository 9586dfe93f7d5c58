/*
 * Builds the table that says how schema documents themselves are read. For an element it holds the
 * permitted attributes, a pattern for the order of its children and a reducer; for an attribute, a
 * codec and sometimes a default. Both are kept per context, so the same name can follow other
 * rules under another parent or on another element, with "default" as the general case. Elements,
 * attributes and built-in types go into one table, filled on the first call of XSD_NAMESPACE and
 * shared from then on.
 */
#include "XsdNamespace.h"

#include "Codecs.h"
#include "Models.h"
#include "XsdBuiltinTypes.h"
#include "XsdReducers.h"

#include <string>
#include <utility>
#include <vector>

using namespace xmlbinding;

namespace xsd {

const char *const XSD_NAMESPACE_URI = "http://www.w3.org/2001/XMLSchema";
const char *const XML_NAMESPACE_URI = "http://www.w3.org/XML/1998/namespace";

namespace {

// Children patterns, over the local names of the children each followed by a blank.
const char *const P1 = "((?:annotation )?(?:element )*)";
// The blank ends each name, so "attribute " can't match the start of "attributeGroup ". A name
// added to a pattern without its blank would break the match of whatever follows it.
const char *const P2 = "((?:appinfo |documentation )*)";
const char *const P3 = "((?:annotation )?(?:simpleType )*)";
const char *const P4 = "((?:annotation )?)";
const char *const P5 = "(.*)";
const char *const P6 = "((?:annotation )?(?:simpleType )?)";
// Attributes and attribute groups mix freely, but anyAttribute may come once and only at the end:
// "annotation attribute attributeGroup anyAttribute " fits, while "anyAttribute attribute "
// doesn't fit as a whole.
const char *const P7 = "((?:annotation )?(?:(?:attribute |attributeGroup )*(?:anyAttribute )?))";
const char *const P8 = "((?:annotation )?(?:element |group |choice |sequence |any )*)";
const char *const P9 = "((?:annotation )?(?:restriction |extension ))";
// Content is either one simpleContent, one complexContent, or an optional model group followed by
// attributes. Each part of the last choice is optional, so a complex type without children fits
// too.
const char *const P10 = "((?:annotation )?(?:simpleContent |complexContent |(?:(?:group |all |choice |sequence )?"
                        "(?:(?:attribute |attributeGroup )*(?:anyAttribute )?))))";
const char *const P11 = "((?:annotation )?(?:simpleType |complexType )?(?:unique |key |keyref )*)";
const char *const P12 = "((?:annotation )?(?:group |all |choice |sequence )?(?:(?:attribute |attributeGroup )*"
                        "(?:anyAttribute )?))";
const char *const P13 = "((?:annotation )?(?:all |choice |sequence )?)";
// Exactly one selector must come before the fields, and at least one field is required: "selector
// field field " fits, "selector " alone doesn't.
const char *const P14 = "((?:annotation )?(?:selector (?:field )+))";
const char *const P15 = "((?:annotation )?(?:simpleType )?)$";
const char *const P16 = "((?:annotation |(?:simpleType |complexType |group |attributeGroup ))*)";
// A fragment without a capturing group, to be placed inside P17 and P18. The star lets facets
// repeat and come in any order, as several enumeration or pattern children need.
const char *const FACETS = "(?:minExclusive |minInclusive |maxExclusive |maxInclusive |totalDigits |fractionDigits "
                           "|length |minLength |maxLength |enumeration |whiteSpace |pattern )*";
// P17 and P18 are strings joined at program start, unlike the literal patterns around them, so
// code that runs during static initialization elsewhere must not ask for the table.
const std::string P17 = std::string("((?:annotation )?(?:(?:simpleType )?(?:") + FACETS + ")))";
const std::string P18 = std::string("((?:annotation )?(?:(?:simpleType )?(?:") + FACETS
    + ")?(?:(?:attribute |attributeGroup )*(?:anyAttribute )?)))";
const char *const P19 = "((?:annotation )?(?:(?:simpleType )?(?:group |all |choice |sequence )?"
                        "(?:(?:attribute |attributeGroup )*(?:anyAttribute )?)))";
// Inclusions come before the first declaration, and annotations may stand anywhere: "include
// annotation element annotation " fits, but "element include " doesn't, because include is absent
// from the second part.
const char *const P20 = "((?:include |import |redefine |annotation )*(?:(?:(?:simpleType |complexType |group "
                        "|attributeGroup )|element |attribute |annotation )(?:annotation )*)*)";
const char *const P21 = "((?:annotation )?(?:restriction |list |union ))";

using Attrs = std::vector<std::string>;

// One reading rule of an element: the attributes and children it may have when found in the given
// context. The context is "default" or the name of an enclosing schema element.
struct Context
{
    std::string context;
    Attrs attributes;
    std::string pattern;
};

// Stores one extractor per context under "extract", while the single reducer serves all contexts.
// A None reducer leaves the "reduce" field out altogether instead of storing None. The text flag
// is handed to each extractor.
void element(DefinitionTable &table, const std::string &name, const std::vector<Context> &contexts, Value reduce,
    bool text = false)
{
    RecordPtr r = makeRecord(Value(int(SYNTAXELEMENT)));
    RecordPtr extract = makeMap();
    for (const auto &c : contexts)
        extract->set(c.context, GenerateElement(name, c.attributes, c.pattern, text));
    r->set("extract", Value(extract));
    if (!reduce.isNone())
        r->set("reduce", reduce);
    table.set(name, Value(r));
}

// Short form for elements that read the same everywhere: it wraps the function pointer with
// makeReducer and files the rule under the "default" context alone.
void element(DefinitionTable &table, const std::string &name, const Attrs &attributes, const std::string &pattern,
    Reducer reduce, bool text = false)
{
    element(table, name, {{"default", attributes, pattern}}, makeReducer(reduce), text);
}

// Codecs and defaults are keyed separately, so a context may have its own codec, its own default,
// or both. The "default" field is added only when defaults are given, which keeps an attribute
// with no default apart from one whose default is None.
void attribute(DefinitionTable &table, const std::string &name, std::vector<std::pair<std::string, Value>> extract,
    std::vector<std::pair<std::string, Value>> defaults = {})
{
    RecordPtr r = makeRecord(Value(int(SYNTAXATTRIBUTE)));
    RecordPtr e = makeMap();
    for (auto &[context, codec] : extract)
        e->set(context, codec);
    r->set("extract", Value(e));
    if (!defaults.empty()) {
        RecordPtr d = makeMap();
        for (auto &[context, value] : defaults)
            d->set(context, value);
        r->set("default", Value(d));
    }
    table.set(name, Value(r));
}

Value qname(const char *name) { return GenerateModelNameExtraction(name, modelPtr(QName_model())); }

Value uri(const char *name) { return GenerateModelNameExtraction(name, modelPtr(URI_model())); }

// Names must not clash with those in addAttributes or the built-in types, since all of them are
// keys of the same table; only the record's kind tells an element from an attribute.
void addElements(DefinitionTable &t)
{
    const Attrs occurs = {"id", "maxOccurs", "minOccurs"};
    const Attrs facet = {"fixed", "id", "value"};
    element(t, "all", occurs, P1, ReduceAll);
    element(t, "annotation", {"id"}, P2, ReduceAnnotation);
    element(t, "any", {"id", "maxOccurs", "minOccurs", "namespace", "processContents"}, P3, ReduceAny);
    element(t, "anyAttribute", {"id", "namespace", "processContents"}, P4, ReduceAnyAttribute);
    element(t, "appinfo", {"source"}, P5, ReduceAppInfo, true);
    // Declarations directly under schema are global: they lose "ref" and "use" here, and "ref",
    // "minOccurs" and "maxOccurs" in the element rule below, because these describe a use inside a
    // type.
    element(t, "attribute",
        {{"default", {"default", "fixed", "form", "id", "name", "ref", "type", "use"}, P6},
            {"schema", {"default", "fixed", "form", "id", "name", "type"}, P6}},
        makeReducer(ReduceAttribute));
    // Inside a type the group is only a reference, so it takes "ref" and no members; under schema
    // it is the definition, with a name and its attributes. The group element splits its
    // attributes in the same way.
    element(t, "attributeGroup", {{"default", {"id", "ref"}, P4}, {"schema", {"id", "name"}, P7}},
        makeReducer(ReduceAttributeGroup));
    element(t, "choice", occurs, P8, ReduceChoice);
    element(t, "complexContent", {"id", "mixed"}, P9, ReduceComplexContent);
    element(t, "complexType", {"abstract", "block", "final", "id", "mixed", "name"}, P10, ReduceComplexType);
    // "lang" has no entry in addAttributes because it belongs to the xml namespace, not to the
    // schema language. The true flag marks content that is text, as for appinfo, and P5 accepts
    // whatever children come with it.
    element(t, "documentation", {"source", "lang"}, P5, ReduceDocumentation, true);
    element(t, "element",
        {{"default",
             {"abstract", "block", "default", "final", "fixed", "form", "id", "maxOccurs", "minOccurs", "name",
                 "nillable", "ref", "substitutionGroup", "type"},
             P11},
            {"schema",
                {"abstract", "block", "default", "final", "fixed", "form", "id", "name", "nillable",
                    "substitutionGroup", "type"},
                P11}},
        makeReducer(ReduceElement));
    // Enumeration and pattern take no "fixed" attribute, so their reducers are made with false;
    // the facets that use the shared facet list pass true. The attribute list and the flag have to
    // agree.
    element(t, "enumeration", {{"default", {"id", "value"}, P4}}, GenerateFacetReducing("enumeration", false));
    // The general rule allows only attributes, which suits simple content; under complexContent a
    // model group may come before them.
    element(t, "extension", {{"default", {"base", "id"}, P7}, {"complexContent", {"base", "id"}, P12}},
        makeReducer(ReduceExtension));
    element(t, "field", {"id", "xpath"}, P4, ReduceField);
    element(t, "fractionDigits", {{"default", facet, P4}}, GenerateFacetReducing("fractionDigits", true));
    element(t, "group", {{"default", {"id", "maxOccurs", "minOccurs", "ref"}, P13}, {"schema", {"id", "name"}, P13}},
        makeReducer(ReduceGroup));
    element(t, "import", {"id", "namespace", "schemaLocation"}, P4, ReduceImport);
    element(t, "include", {"id", "schemaLocation"}, P4, ReduceInclude);
    element(t, "key", {"id", "name"}, P14, ReduceKey);
    element(t, "keyref", {"id", "name", "refer"}, P14, ReduceKeyRef);
    element(t, "length", {{"default", facet, P4}}, GenerateFacetReducing("length", true));
    element(t, "list", {"id", "itemType"}, P15, ReduceList);
    for (const char *f : {"maxExclusive", "maxInclusive", "maxLength", "minExclusive", "minInclusive", "minLength"})
        element(t, f, {{"default", facet, P4}}, GenerateFacetReducing(f, true));
    element(t, "pattern", {{"default", {"id", "value"}, P4}}, GenerateFacetReducing("pattern", false));
    element(t, "redefine", {"id", "schemaLocation"}, P16, ReduceRedefine);
    // The parent decides what may be restricted: facets alone by default, facets and then
    // attributes in simpleContent, a model group and then attributes in complexContent.
    element(t, "restriction",
        {{"default", {"base", "id"}, P17}, {"simpleContent", {"base", "id"}, P18},
            {"complexContent", {"base", "id"}, P19}},
        makeReducer(ReduceRestriction));
    // The root is stored without a reducer, so reading it through this table yields no "reduce"
    // field.
    element(t, "schema",
        {{"default",
            {"attributeFormDefault", "blockDefault", "elementFormDefault", "finalDefault", "id", "targetNamespace",
                "version", "lang"},
            P20}},
        Value());
    element(t, "selector", {"id", "xpath"}, P4, ReduceSelector);
    element(t, "sequence", occurs, P8, ReduceSequence);
    element(t, "simpleContent", {"id"}, P9, ReduceSimpleContent);
    element(t, "simpleType", {"final", "id", "name"}, P21, ReduceSimpleType);
    element(t, "totalDigits", {{"default", facet, P4}}, GenerateFacetReducing("totalDigits", true));
    element(t, "union", {"id", "memberTypes"}, P3, ReduceUnion);
    element(t, "unique", {"id", "name"}, P14, ReduceUnique);
    element(t, "whiteSpace", {{"default", facet, P4}}, GenerateFacetReducing("whiteSpace", true));
}

void addAttributes(DefinitionTable &t)
{
    const Value none;
    const std::vector<std::string> derivations = {"restriction", "extension", "substitution"};
    attribute(t, "abstract", {{"default", codecGetBoolean()}}, {{"default", Value(false)}});
    attribute(t, "attributeFormDefault",
        {{"default", GenerateEnumeratedExtraction("member attributeFormDefault", {"qualified", "unqualified"})}},
        {{"default", Value("unqualified")}});
    attribute(t, "base", {{"default", qname("member base")}});
    attribute(t, "block", {{"default", GenerateGetList("block", derivations)}});
    attribute(t, "blockDefault", {{"default", GenerateGetList("blockDefault", derivations)}},
        {{"default", Value(std::string())}});
    attribute(t, "default", {{"default", codecGetAttributeValue()}});
    attribute(t, "elementFormDefault",
        {{"default", GenerateEnumeratedExtraction("member elementFormDefault", {"qualified", "unqualified"})}},
        {{"default", Value("unqualified")}});
    // A simple type can be closed to list and union derivation, which means nothing for other
    // types, so it has its own word list.
    attribute(t, "final",
        {{"default", GenerateGetList("final", derivations)},
            {"simpleType", GenerateGetList("final", {"list", "union", "restriction"})}});
    attribute(t, "finalDefault",
        {{"default", GenerateGetList("finalDefault", {"restriction", "extension", "list", "union"})}},
        {{"default", Value(std::string())}});
    // On a facet "fixed" is a flag, on attribute and element it is the fixed value itself. The
    // explicit None entries keep a missing value there from looking like the flag's false.
    attribute(t, "fixed",
        {{"default", codecGetBoolean()}, {"attribute", codecGetAttributeValue()},
            {"element", codecGetAttributeValue()}},
        {{"default", Value(false)}, {"attribute", none}, {"element", none}});
    attribute(t, "form", {{"default", GenerateEnumeratedExtraction("member form", {"qualified", "unqualified"})}});
    attribute(t, "id", {{"default", GenerateModelNameExtraction("member id", modelPtr(NCName_model()))}});
    attribute(t, "itemType", {{"default", qname("member itemType")}});
    attribute(t, "memberTypes",
        {{"default", GenerateModelNameListExtraction("member memberTypes", modelPtr(QNames_model()))}});
    // Inside "all" the bounds are narrower: maxOccurs is held to 1 and minOccurs to the range 0 to
    // 1, while elsewhere larger counts can be given.
    attribute(t, "maxOccurs",
        {{"default", GenerateLimitExtraction()}, {"all", GenerateLimitExtraction(Integer(1), Integer(1), false)}},
        {{"default", Value(1)}});
    attribute(t, "minOccurs",
        {{"default", GenerateLimitExtraction({}, {}, false)},
            {"all", GenerateLimitExtraction(Integer(0), Integer(1), false)}},
        {{"default", Value(1)}});
    // None on complexContent means that nothing was said, which differs from a written false;
    // complexType starts from false.
    attribute(t, "mixed", {{"default", codecGetBoolean()}}, {{"default", none}, {"complexType", Value(false)}});
    attribute(t, "name", {{"default", GenerateModelNameExtraction("member name", modelPtr(NCName_model()))}});
    attribute(t, "namespace", {{"default", uri("member namespace")}, {"any", codecGetNamespaces()}},
        {{"default", none}, {"any", Value("##any")}});
    attribute(t, "nillable", {{"default", codecGetBoolean()}});
    attribute(t, "processContents",
        {{"default", GenerateEnumeratedExtraction("member processContents", {"lax", "skip", "strict"})}},
        {{"default", Value("strict")}});
    attribute(t, "ref", {{"default", qname("member ref")}});
    attribute(t, "refer", {{"default", qname("member refer")}});
    attribute(t, "schemaLocation", {{"default", uri("member schemaLocation")}});
    attribute(t, "source", {{"default", uri("member source")}});
    attribute(t, "substitutionGroup", {{"default", qname("member substitutionGroup")}});
    attribute(t, "targetNamespace", {{"default", uri("member targetNamespace")}});
    attribute(t, "type", {{"default", qname("member type")}});
    attribute(t, "use",
        {{"default", GenerateEnumeratedExtraction("member usage", {"required", "optional", "prohibited"})}},
        {{"default", Value("optional")}});
    // One codec value shared by the four facets that may be 0. The schema standard wants
    // totalDigits to be positive, so that one passes its 0 as a different argument.
    Value nonNegative = GenerateIntegerExtraction(Integer(0));
    attribute(t, "value",
        {{"default", codecGetAttributeValue()}, {"fractionDigits", nonNegative}, {"length", nonNegative},
            {"maxLength", nonNegative}, {"minLength", nonNegative},
            {"totalDigits", GenerateIntegerExtraction({}, {}, Integer(0))},
            {"whiteSpace", GenerateEnumeratedExtraction("value", {"collapse", "preserve", "replace"})}});
    attribute(t, "version", {{"default", codecGetToken()}});
    attribute(t, "xpath", {{"default", codecGetAttributeValue()}});
}

} // namespace

const DefinitionTablePtr &XSD_NAMESPACE()
{
    // A function-local static is initialized once, even when several threads make the first call.
    // Later callers get the same table, so a change made through it would reach every factory that
    // uses it.
    static const DefinitionTablePtr table = [] {
        auto t = std::make_shared<DefinitionTable>();
        addElements(*t);
        addAttributes(*t);
        AddBuiltinTypes(*t);
        return t;
    }();
    return table;
}

} // namespace xsd
