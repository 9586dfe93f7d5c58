// The class factory: turns the definitions of one XML schema into element
// classes and into the lookup table by which the parser classes elements.
//
// How the schema reader plugs in:
//  - derive XSDClassFactory from ClassFactory and override ParseSchema(); it
//    fills DefinedNamespaces/NSMAP, sets SchemaNamespace, registers the schema
//    vocabulary table under it in Namespaces (registerNamespace), extracts the
//    root with the "schema" entry's extractor and reduces it.
//  - vocabulary entries are records: SYNTAXELEMENT {type, extract: map kind
//    name or "default" -> GenerateElement(...), reduce: makeReducer(...)};
//    SYNTAXATTRIBUTE {type, extract: map -> codec, default: map -> value};
//    built-in types are SIMPLETYPE records {type, basename, extract, facets,
//    generate, initial, check} using the codecs of Codecs.h and the makers of
//    Value.h (makeCodec, makeGenerate, makeInitial, makeCheck); `facets` is a
//    record from facet name to List{value, fixed}.
//  - reducers are called reducer(factory, attribute map, children list) and
//    return a record or None; they reduce their own children with
//    ReduceElements.
//  - a factory made for an included schema goes into IncludedFactories of the
//    including one, which keeps it alive and binds the parser to it too.
//  - GenerateParser(factory, xsdtext) (XMLClassParser.h) runs CreateClasses.
#pragma once

#include "Element.h"
#include "OrderedMap.h"
#include "Regex.h"
#include "SchemaDom.h"
#include "Value.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace xmlbinding {

class XMLClassParser;

using NsKey = std::optional<std::string>; // a namespace prefix, or absent
using DefinitionTable = OrderedMap<std::string, Value>;
using DefinitionTablePtr = std::shared_ptr<DefinitionTable>;

// One entry of the element-class lookup table.
struct LookupEntry
{
    // Pair form: target (a class, or a formatted class name as text) and the
    // parent given at registration (unformatted).
    bool perParent = false;
    Value target;
    std::optional<std::string> parent;
    // Per-parent form: formatted parent tag (or absent) -> class, formatted
    // class name, or a list of candidate targets.
    OrderedMap<std::optional<std::string>, Value> byParent;
};
using LookupTable = OrderedMap<std::string, LookupEntry>;

// A pending CreateClass call.
struct PendingClass
{
    std::string name;
    std::optional<std::string> parent;
    RecordPtr classinfos;
    bool baseclass = false;
};

// Triple of an extracted schema element: {tag, attribute map, children}.
struct ExtractedElement
{
    std::string tag;
    RecordPtr attributes;
    ListPtr children; // extracted elements (as values) and texts
};
Value makeExtractedElement(ExtractedElement e);
// The triple held by a value made with makeExtractedElement; nullptr otherwise.
std::shared_ptr<const ExtractedElement> asExtractedElement(const Value &v);

// What ExtractNodeAttrs draws from the schema vocabulary for one kind of
// node, the same for every node of that kind: its extractor keeps it. It
// holds for the vocabulary table it was drawn from only.
struct AttributePlan
{
    std::once_flag drawn;
    // Weak: the vocabulary holds the extractor that holds this plan.
    std::weak_ptr<const DefinitionTable> vocabulary;
    size_t vocabularySize = 0;
    // Valid attribute name -> its codec, for the names the vocabulary has.
    std::vector<std::pair<std::string, Value>> codecs;
    // Valid attribute name -> default value, in the order of the valid names.
    std::vector<std::pair<std::string, Value>> defaults;
};

// reducer(factory, attributes, children) -> record or None.
using ReduceFn = std::function<Value(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &children)>;
Value makeReducer(ReduceFn f);
Value callReduce(const Value &fn, ClassFactory &factory, const RecordPtr &attributes, const ListPtr &children);

// Element extractor made by GenerateElement: extractor(factory, node).
using ElementExtractFn = std::function<Value(ClassFactory &factory, const SchemaNodePtr &node)>;
Value GenerateElement(const std::string &element_name, const std::vector<std::string> &attributes,
    const std::string &elements_model, bool accept_text = false);
Value callElementExtract(const Value &fn, ClassFactory &factory, const SchemaNodePtr &node);

class ClassFactory
{
public:
    ClassFactory(SchemaNodePtr document, std::optional<std::string> filepath = {}, bool debug = false);
    virtual ~ClassFactory();
    ClassFactory(const ClassFactory &) = delete;
    ClassFactory &operator=(const ClassFactory &) = delete;

    // Fields (public: the schema reader and the class machinery share them).
    SchemaNodePtr Document;
    std::optional<std::string> BaseFolder;
    std::optional<std::string> FileName;
    bool Debug = false;
    OrderedMap<std::string, Value> XMLClassDefinitions;
    OrderedMap<std::string, std::string> DefinedNamespaces; // URI -> prefix
    OrderedMap<std::string, std::string> NSMAP; // prefix -> URI
    OrderedMap<NsKey, DefinitionTablePtr> Namespaces;
    NsKey SchemaNamespace;
    NsKey TargetNamespace;
    std::string etreeNamespaceFormat = "%s";
    XMLClassParser *Parser = nullptr;
    std::vector<std::string> CurrentCompilations;
    std::deque<PendingClass> ComputeAfter;
    // Classes by file name; the entry under absent is the flat table of a
    // factory without file name.
    OrderedMap<std::optional<std::string>, OrderedMap<std::string, ClassPtr>> ComputedClasses;
    OrderedMap<std::string, Value> ComputedClassesInfos;
    LookupTable ComputedClassesLookUp;
    OrderedMap<std::string, OrderedMap<std::string, bool>> EquivalentClassesParent;
    std::set<std::string> AlreadyComputed;
    // Factories of included schema files whose classes were merged into this
    // one; kept alive with it (their classes call back into them).
    std::vector<std::shared_ptr<ClassFactory>> IncludedFactories;

    // The table of a prefix, created empty when missing.
    DefinitionTable &registerNamespace(const NsKey &prefix);
    DefinitionTable *namespaceTable(const NsKey &prefix);
    // The classes of this factory's own file (or the flat table).
    OrderedMap<std::string, ClassPtr> &ownClasses();
    // etreeNamespaceFormat applied to a name.
    std::string format(const std::string &name) const;

    virtual void ParseSchema() { }

    void AddComplexType(const std::string &typename_, const Value &infos);
    void AddEquivalentClass(const std::string &name, const std::string &base);
    void AddDistinctionBetweenParentsInLookupClass(
        LookupEntry &lookup_classes, const std::optional<std::string> &parent, const Value &typeinfos);
    // typeinfos: a class (Value holding a ClassPtr) or a type/class name text.
    void AddToLookupClass(const std::string &name, const std::optional<std::string> &parent, const Value &typeinfos);
    // Returns a record, compiled infos, a text naming a deferred class, or None.
    Value ExtractTypeInfos(const std::string &name, const std::optional<std::string> &parent, const Value &typeinfos);
    std::vector<std::string> GetEquivalentParents(const std::string &parent) const;
    OrderedMap<std::optional<std::string>, OrderedMap<std::string, ClassPtr>> &CreateClasses();
    Value CreateClass(const std::string &name, const std::optional<std::string> &parent, const RecordPtr &classinfos,
        bool baseclass = false);

    // Name resolution against the namespace tables.
    Value GetQualifiedNameInfos(const std::string &name, const NsKey &namespace_ = {}, bool canbenone = false);
    std::pair<std::optional<std::string>, std::optional<std::string>> SplitQualifiedName(
        const std::string &name, const NsKey &namespace_ = {}, bool canbenone = false);

    // Schema element extraction and reduction.
    // `plan`, when given, spares the vocabulary look-ups (UseAttributePlans).
    RecordPtr ExtractNodeAttrs(const std::string &element_name, const SchemaNodePtr &node,
        const std::vector<std::string> &valid_attrs, AttributePlan *plan = nullptr);
    // Off: every node looks its attributes up in the vocabulary, as a check
    // of the plans.
    bool UseAttributePlans = true;
    std::pair<ListPtr, ListPtr> ReduceElements(const ListPtr &elements, bool schema = false);
    // A top-level declaration the reader reduced already, when it was
    // referred to before its turn; false when it must be reduced.
    virtual bool ReducedBefore(const ExtractedElement &element, Value &result)
    {
        (void)element;
        (void)result;
        return false;
    }

    void PrintClasses() const;
    void PrintClassNames() const;

private:
    Value searchQualifiedName(
        const std::string &name, const NsKey &namespace_, bool canbenone, std::optional<std::string> *group);
};

using ClassFactoryPtr = std::shared_ptr<ClassFactory>;

} // namespace xmlbinding
