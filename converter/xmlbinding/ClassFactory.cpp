/*
 * Turns a schema document into class descriptions in stages. Extractors built by GenerateElement
 * check a node's attributes and child order and yield a tree of tags, attributes and children;
 * ReduceElements runs such a tree through the reducer registered for each tag; CreateClasses
 * builds classes from the definitions held per namespace prefix. The stages share the factory's
 * state: name lookups go through Namespaces, built classes are written back to the target
 * namespace's table, and ComputedClassesLookUp gathers the target of an element name under each
 * parent. CreateClasses calls ParseSchema itself, and its last pass needs the equivalences
 * recorded before it.
 */
#include "ClassFactory.h"

#include "Codecs.h"
#include "ContentInfos.h"
#include "ElementClass.h"
#include "Errors.h"
#include "Models.h"

#include <cstdio>

namespace xmlbinding {

namespace {

// Lets an extracted element travel inside a Value, so that elements and text can sit in the same
// children list.
class ExtractedHolder : public ValueObject
{
public:
    explicit ExtractedHolder(ExtractedElement e) : element(std::move(e)) { }
    ExtractedElement element;
};

std::string nsText(const NsKey &k) { return k ? *k : std::string("None"); }

} // namespace

Value makeExtractedElement(ExtractedElement e)
{
    return Value(ObjectPtr(std::make_shared<const ExtractedHolder>(std::move(e))));
}

// Gives null for a Value that holds anything else, which is how ReduceElements tells elements from
// text.
std::shared_ptr<const ExtractedElement> asExtractedElement(const Value &v)
{
    auto h = v.as<ExtractedHolder>();
    if (!h)
        return nullptr;
    // The aliasing constructor points at the member but shares ownership of the holder, so the
    // element stays alive after the Value it came from is gone.
    return std::shared_ptr<const ExtractedElement>(h, &h->element);
}

// The first argument must be the factory. Attributes or children that are missing or of another
// type become an empty map or list, so f can be written without checking for them.
Value makeReducer(ReduceFn f)
{
    return makeFunction([f = std::move(f)](const Args &args) -> Value {
        ClassFactory *factory = args.at(0).toFactory();
        RecordPtr attrs = args.size() > 1 && args[1].isRecord() ? args[1].toRecord() : makeMap();
        ListPtr children = args.size() > 2 && args[2].isList() ? args[2].toList() : makeList();
        return f(*factory, attrs, children);
    });
}

// The order of arguments is the one makeReducer unpacks. The factory goes in by address, so a
// callee must not hold on to it beyond the factory's life.
Value callReduce(const Value &fn, ClassFactory &factory, const RecordPtr &attributes, const ListPtr &children)
{
    return fn({Value(&factory), Value(attributes), Value(children)});
}

Value callElementExtract(const Value &fn, ClassFactory &factory, const SchemaNodePtr &node)
{
    return fn({Value(&factory), Value(node)});
}

// The lambda copies what it captures, so the returned Value does not depend on this call's
// arguments. The model and the attribute plan are made once here and shared by the later
// extractions of this element.
Value GenerateElement(const std::string &element_name, const std::vector<std::string> &attributes,
    const std::string &elements_model, bool accept_text)
{
    RegexPtr model = compileRegexDeferred(elements_model);
    auto plan = std::make_shared<AttributePlan>();
    ElementExtractFn extract = [=](ClassFactory &factory, const SchemaNodePtr &node) -> Value {
        RecordPtr attrs = factory.ExtractNodeAttrs(element_name, node, attributes, plan.get());
        std::string structure;
        // Flattens the children into one string of local names, each followed by a blank, which is
        // the form elements_model has to be written for: children "annotation" and "element" give
        // "annotation element ". Text and comments leave no trace in it, so the model does not
        // restrict where they stand.
        for (const auto &child : node->childNodes) {
            if (child->nodeType == SchemaNode::TextNode || child->nodeType == SchemaNode::CDataNode
                || child->nodeType == SchemaNode::CommentNode)
                continue;
            structure += DecomposeQualifiedName(child->nodeName).second + " ";
        }
        std::vector<std::optional<std::string>> groups;
        if (!model->match(structure, &groups))
            throw ValueError(
                formatMessage("Invalid structure for \"%s\" children!. First element invalid.", node->nodeName));
        // Group 1 of the model must capture the run of children it accepts. No capture counts as
        // an empty run, so a node without children still passes while one with children is refused
        // below.
        std::string accepted = groups.size() > 1 && groups[1] ? *groups[1] : std::string();
        if (accepted.size() < structure.size()) {
            // Each accepted name ends in one blank, so the blanks count the accepted children.
            // With structure "a b c " and accepted "a b " the sizes are 6 and 4, two blanks are
            // found, and element number 3 is reported.
            size_t blanks = 0;
            for (char c : accepted)
                blanks += c == ' ';
            throw ValueError(formatMessage("Invalid structure for \"%s\" children!. Element number %d invalid.",
                node->nodeName, std::to_string(blanks + 1)));
        }
        ListPtr children = makeList();
        for (const auto &child : node->childNodes) {
            if (child->nodeType == SchemaNode::CommentNode)
                continue;
            if (child->nodeType == SchemaNode::TextNode || child->nodeType == SchemaNode::CDataNode) {
                if (accept_text)
                    children->push_back(Value(GetAttributeValue(Value(node))));
                continue;
            }
            auto [prefix, local] = DecomposeQualifiedName(child->nodeName);
            // The model saw local names alone; the prefix comes into play here, and the name must
            // resolve to a syntax element, not to some other kind of definition.
            Value infos = factory.GetQualifiedNameInfos(local, prefix);
            if (!infos.isRecord() || infos.toRecord()->kind() != SYNTAXELEMENT)
                throw ValueError(formatMessage("\"%s\" can't be a member child!", local));
            const Value &extractMap = infos.toRecord()->get("extract");
            Value extractor;
            // How a child is extracted may depend on its parent: a record is keyed by the parent's
            // element name, with "default" for parents it does not list.
            if (extractMap.isRecord()) {
                const RecordPtr &m = extractMap.toRecord();
                extractor = m->has(element_name) ? m->get(element_name) : m->get("default");
            } else {
                extractor = extractMap;
            }
            // Descends depth first: an extractor made by GenerateElement checks its own children
            // in the same way, and an exception from it ends this extraction too.
            children->push_back(callElementExtract(extractor, factory, child));
        }
        return makeExtractedElement({node->nodeName, attrs, children});
    };
    return makeFunction(
        [extract](const Args &args) -> Value { return extract(*args.at(0).toFactory(), args.at(1).toNode()); });
}

// Splits the path at its last slash: "a/b/c.xsd" gives BaseFolder "a/b" and FileName "c.xsd", and
// a bare file name gives an empty folder. The slot made in ComputedClasses has the key that
// ownClasses looks up, which is nullopt when there is no path.
ClassFactory::ClassFactory(SchemaNodePtr document, std::optional<std::string> filepath, bool debug)
    : Document(std::move(document)), Debug(debug)
{
    if (filepath) {
        size_t slash = filepath->find_last_of('/');
        if (slash == std::string::npos) {
            BaseFolder = std::string();
            FileName = *filepath;
        } else {
            BaseFolder = filepath->substr(0, slash);
            FileName = filepath->substr(slash + 1);
        }
        ComputedClasses.set(FileName, {});
    } else {
        ComputedClasses.set(std::nullopt, {});
    }
}

ClassFactory::~ClassFactory() = default;

// Creates the table when the prefix is unknown or its slot holds null. namespaceTable is the
// counterpart for reading: it returns null and creates nothing.
DefinitionTable &ClassFactory::registerNamespace(const NsKey &prefix)
{
    DefinitionTablePtr *t = Namespaces.find(prefix);
    if (t && *t)
        return **t;
    return *Namespaces.set(prefix, std::make_shared<DefinitionTable>());
}

DefinitionTable *ClassFactory::namespaceTable(const NsKey &prefix)
{
    DefinitionTablePtr *t = Namespaces.find(prefix);
    return t ? t->get() : nullptr;
}

OrderedMap<std::string, ClassPtr> &ClassFactory::ownClasses() { return ComputedClasses[FileName]; }

// Replaces the first "%s" by the name. With "ns:%s" and "item" the reserve is 5 - 2 + 4 = 7, the
// length of "ns:item". A format without the placeholder is returned as it is, whatever the name.
std::string ClassFactory::format(const std::string &name) const
{
    size_t pos = etreeNamespaceFormat.find("%s");
    if (pos == std::string::npos)
        return etreeNamespaceFormat;
    // One allocation: every class and lookup entry formats its names.
    std::string out;
    out.reserve(etreeNamespaceFormat.size() - 2 + name.size());
    out.append(etreeNamespaceFormat, 0, pos).append(name).append(etreeNamespaceFormat, pos + 2, std::string::npos);
    return out;
}

// A name can be defined once; a second definition throws and leaves the first in place.
void ClassFactory::AddComplexType(const std::string &typename_, const Value &infos)
{
    if (XMLClassDefinitions.contains(typename_))
        throw ValueError(formatMessage("\"%s\" class already defined. Choose another name!", typename_));
    XMLClassDefinitions.set(typename_, infos);
}

// Stored from base to derived name, both formatted, because GetEquivalentParents walks in that
// direction. A name equal to its base is left out, since the walk would report it as a circular
// derivation.
void ClassFactory::AddEquivalentClass(const std::string &name, const std::string &base)
{
    if (name == base)
        return;
    EquivalentClassesParent[format(base)].set(format(name), true);
}

// Keys are formatted parent names, with nullopt for no parent. A slot holds a plain value until a
// second, different target arrives and makes it a list; a target already present is not added
// again. Targets A, B and C arriving in that order give A, then [B, A], then [B, A, C].
void ClassFactory::AddDistinctionBetweenParentsInLookupClass(
    LookupEntry &lookup_classes, const std::optional<std::string> &parent, const Value &typeinfos)
{
    std::optional<std::string> key;
    if (parent)
        key = format(*parent);
    Value *current = lookup_classes.byParent.find(key);
    if (!current) {
        lookup_classes.byParent.set(key, typeinfos);
    } else if (current->isList()) {
        const ListPtr &l = current->toList();
        for (const auto &v : *l)
            if (v == typeinfos)
                return;
        l->push_back(typeinfos);
    } else if (*current != typeinfos) {
        *current = Value(List {typeinfos, *current});
    }
}

// A text typeinfos names another type: it is recorded as an equivalence and stored formatted,
// while other values are stored as given. The first call for a name keeps a flat target with its
// parent; a second call turns the entry into a map by parent.
void ClassFactory::AddToLookupClass(
    const std::string &name, const std::optional<std::string> &parent, const Value &typeinfos)
{
    std::string key = format(name);
    Value target = typeinfos;
    if (typeinfos.isText()) {
        AddEquivalentClass(name, typeinfos.toText());
        target = Value(format(typeinfos.toText()));
    }
    LookupEntry *entry = ComputedClassesLookUp.find(key);
    if (!entry) {
        LookupEntry e;
        e.target = target;
        e.parent = parent;
        ComputedClassesLookUp.set(key, std::move(e));
    } else if (entry->perParent) {
        AddDistinctionBetweenParentsInLookupClass(*entry, parent, target);
    } else {
        LookupEntry m;
        m.perParent = true;
        // The flat entry holds its parent unformatted while byParent is keyed by formatted names,
        // so the old parent is formatted on the move. If the second call repeats parent and
        // target, the map simply ends up with one key.
        std::optional<std::string> oldKey;
        if (entry->parent)
            oldKey = format(*entry->parent);
        m.byParent.set(oldKey, entry->target);
        AddDistinctionBetweenParentsInLookupClass(m, parent, target);
        *entry = std::move(m);
    }
}

// Text is looked up as a qualified name, while a record is taken as an inline definition. Complex
// types go on to CreateClass and simple types come back unchanged; an inline record of another
// kind gives None.
Value ClassFactory::ExtractTypeInfos(
    const std::string &name, const std::optional<std::string> &parent, const Value &typeinfos)
{
    if (typeinfos.isText()) {
        auto [prefix, type_name] = DecomposeQualifiedName(typeinfos.toText());
        Value infos = GetQualifiedNameInfos(type_name, prefix);
        if (!infos.isRecord())
            return infos;
        RecordPtr record = infos.toRecord();
        // The name "base" adds no lookup entry. For other names a simple type is entered with the
        // default element class, and a type of the target namespace by its name, which also makes
        // AddToLookupClass record the equivalence.
        if (name != "base") {
            if (record->kind() == SIMPLETYPE)
                AddToLookupClass(name, parent, Value(DefaultElementClass()));
            else if (prefix == TargetNamespace)
                AddToLookupClass(name, parent, Value(type_name));
        }
        // The name may also be that of an element; if that element carries a complex type record,
        // the class is built from this record.
        RecordPtr complex;
        if (record->kind() == COMPLEXTYPE) {
            complex = record;
        } else if (record->kind() == ELEMENT) {
            const Value &et = record->get("elmt_type");
            if (et.isRecord() && et.toRecord()->kind() == COMPLEXTYPE)
                complex = et.toRecord();
        }
        if (complex) {
            // A name found through a group is taken apart: "grp_item" becomes class "item" with
            // parent "grp". A name found directly keeps its full text and has no parent.
            auto [classname, classparent] = SplitQualifiedName(type_name, prefix);
            Value result = CreateClass(classname ? *classname : type_name, classparent, complex);
            if (result.isRecord())
                registerNamespace(TargetNamespace).set(result.toRecord()->get("name").toText(), result);
            return result;
        }
        return infos;
    }
    if (typeinfos.isRecord()) {
        const RecordPtr &record = typeinfos.toRecord();
        if (record->kind() == COMPLEXTYPE)
            return CreateClass(name, parent, record);
        if (record->kind() == SIMPLETYPE)
            return typeinfos;
    }
    return Value();
}

// Collects the names recorded under parent, directly or through other names, depth first; parent
// must already be formatted. The path holds just the current chain, so a name reached by two
// branches is no circle and is listed twice: with B and C under A, and D under both, the result is
// B, D, C, D. If A stands under B as well, the walk throws.
std::vector<std::string> ClassFactory::GetEquivalentParents(const std::string &parent) const
{
    std::vector<std::string> out;
    std::vector<std::string> path {parent};
    std::function<void(const std::string &)> walk = [&](const std::string &p) {
        const auto *set = EquivalentClassesParent.find(p);
        if (!set)
            return;
        for (const auto &item : *set) {
            const std::string &q = item.first;
            for (const auto &seen : path)
                if (seen == q)
                    throw ValueError(formatMessage("Circular derivation between \"%s\" and \"%s\"!", p, q));
            out.push_back(q);
            path.push_back(q);
            walk(q);
            path.pop_back();
        }
    };
    walk(parent);
    return out;
}

// ParseSchema has to come first, because the snapshot below reads the target namespace's table.
// The returned reference is to the factory's own map, so it is valid only as long as the factory.
OrderedMap<std::optional<std::string>, OrderedMap<std::string, ClassPtr>> &ClassFactory::CreateClasses()
{
    ParseSchema();
    // The entry is copied and popped before CreateClass runs, so the queue may grow in the
    // meantime; the loop goes on until it is empty.
    auto drain = [this]() {
        while (!ComputeAfter.empty()) {
            PendingClass p = ComputeAfter.front();
            ComputeAfter.pop_front();
            Value result = CreateClass(p.name, p.parent, p.classinfos, p.baseclass);
            if (result.isRecord())
                registerNamespace(TargetNamespace).set(result.toRecord()->get("name").toText(), result);
        }
    };
    // Works on a copy, because drain writes finished classes into this same table while the loop
    // is running.
    std::vector<std::pair<std::string, Value>> snapshot;
    if (DefinitionTable *table = namespaceTable(TargetNamespace))
        snapshot = table->items();
    for (const auto &[name, value] : snapshot) {
        if (!value.isRecord())
            continue;
        const RecordPtr &record = value.toRecord();
        int kind = record->kind();
        if (kind == ELEMENT) {
            const Value &et = record->get("elmt_type");
            // The last field is the baseclass argument of CreateClass, set here for top-level
            // elements alone. An element whose type is not a complex type record is not queued.
            if (et.isRecord() && et.toRecord()->kind() == COMPLEXTYPE)
                ComputeAfter.push_back({name, std::nullopt, et.toRecord(), true});
        } else if (kind == COMPLEXTYPE) {
            ComputeAfter.push_back({name, std::nullopt, record, false});
        } else if (kind == ELEMENTSGROUP) {
            // A group keeps its members under "elements" or, failing that, "choices". A member's
            // class gets the group's name as its parent, the same pairing that SplitQualifiedName
            // yields, and is built before the next member is looked at.
            Value members = record->has("elements") ? record->get("elements") : record->get("choices");
            std::string group = record->get("name").isText() ? record->get("name").toText() : name;
            if (members.isList()) {
                for (const auto &m : *members.toList()) {
                    if (!m.isRecord())
                        continue;
                    const Value &et = m.toRecord()->get("elmt_type");
                    if (et.isRecord() && et.toRecord()->kind() == COMPLEXTYPE) {
                        ComputeAfter.push_back({m.toRecord()->get("name").toText(), group, et.toRecord(), false});
                        drain();
                    }
                }
            }
        }
        drain();
    }

    // A target known under a parent must also be found under the names equivalent to that parent.
    // With target T under P, and Q and R recorded below P, the entry ends as P: T, Q: T, R: T.
    // This waits until the queue has been drained, since building classes can add equivalences.
    for (auto &[key, entry] : ComputedClassesLookUp) {
        // The pairs are copied because the entry is rewritten inside the loop. Entries change but
        // no key is added to ComputedClassesLookUp, so the outer iteration stays valid.
        std::vector<std::pair<std::optional<std::string>, Value>> pairs;
        if (entry.perParent)
            pairs = entry.byParent.items();
        else if (entry.parent)
            pairs.emplace_back(format(*entry.parent), entry.target);
        for (const auto &[parent, target] : pairs) {
            if (!parent)
                continue;
            for (const std::string &q : GetEquivalentParents(*parent)) {
                if (!entry.perParent) {
                    LookupEntry m;
                    m.perParent = true;
                    m.byParent.set(format(*entry.parent), entry.target);
                    entry = std::move(m);
                }
                entry.byParent.set(q, target);
            }
        }
    }
    return ComputedClasses;
}

// Without a namespace the schema vocabulary is searched first, then the other tables in their
// order, where the first hit wins, and the group rule comes last. With a namespace only that table
// and the group rule apply. An exact entry thus wins over a group member, and group is set only
// when the group rule made the match.
Value ClassFactory::searchQualifiedName(
    const std::string &name, const NsKey &namespace_, bool canbenone, std::optional<std::string> *group)
{
    // Reads "group_member" names, split at the first underscore: "a_b_c" is sought as member "b_c"
    // of group "a". The group part has no underscore left, so the nested lookup cannot split again
    // and the recursion ends there.
    auto groupRule = [&](const NsKey &ns) -> Value {
        size_t us = name.find('_');
        if (us == std::string::npos)
            return Value();
        std::string groupName = name.substr(0, us), member = name.substr(us + 1);
        Value g = GetQualifiedNameInfos(groupName, ns, false);
        if (!g.isRecord() || g.toRecord()->kind() != ELEMENTSGROUP)
            return Value();
        const RecordPtr &gr = g.toRecord();
        Value list = gr->has("elements") ? gr->get("elements") : gr->has("choices") ? gr->get("choices") : Value();
        if (!list.isList())
            return Value();
        for (const auto &m : *list.toList()) {
            if (m.isRecord() && m.toRecord()->get("name") == Value(member)) {
                if (group)
                    *group = groupName;
                return m;
            }
        }
        return Value();
    };
    if (!namespace_) {
        if (DefinitionTable *schema = SchemaNamespace ? namespaceTable(SchemaNamespace) : nullptr)
            if (const Value *v = schema->find(name))
                return *v;
        for (const auto &[prefix, table] : Namespaces) {
            if (SchemaNamespace && prefix == SchemaNamespace)
                continue;
            if (table)
                if (const Value *v = table->find(name))
                    return *v;
        }
        Value g = groupRule(std::nullopt);
        if (!g.isNone())
            return g;
        if (canbenone)
            return Value();
        throw ValueError(formatMessage("Unknown element \"%s\" for any defined namespaces!", name));
    }
    DefinitionTable *table = namespaceTable(namespace_);
    if (!table) {
        if (canbenone)
            return Value();
        throw ValueError(formatMessage("Unknown namespace \"%s\"!", *namespace_));
    }
    if (const Value *v = table->find(name))
        return *v;
    Value g = groupRule(namespace_);
    if (!g.isNone())
        return g;
    if (canbenone)
        return Value();
    throw ValueError(formatMessage("Unknown element \"%s\" for namespace \"%s\"!", name, *namespace_));
}

Value ClassFactory::GetQualifiedNameInfos(const std::string &name, const NsKey &namespace_, bool canbenone)
{
    return searchQualifiedName(name, namespace_, canbenone, nullptr);
}

// The group reported by the search tells where to cut: for "grp_item" the group has 3 characters,
// so the rest starts at index 4 and the result is "item" with "grp". A None result gives two empty
// values.
std::pair<std::optional<std::string>, std::optional<std::string>> ClassFactory::SplitQualifiedName(
    const std::string &name, const NsKey &namespace_, bool canbenone)
{
    std::optional<std::string> group;
    Value v = searchQualifiedName(name, namespace_, canbenone, &group);
    if (v.isNone())
        return {std::nullopt, std::nullopt};
    if (group)
        return {name.substr(group->size() + 1), group};
    return {name, std::nullopt};
}

namespace {

// A value that is not a record holds for all elements; a record is keyed by element name, with
// "default" for the rest. The result may refer into byElement, so that must outlive it.
const Value &forElement(const Value &byElement, const std::string &element_name)
{
    if (!byElement.isRecord())
        return byElement;
    const RecordPtr &m = byElement.toRecord();
    return m->has(element_name) ? m->get(element_name) : m->get("default");
}

} // namespace

// Values are stored under local names. With a plan, names the vocabulary is known to define skip
// the qualified lookup; other attributes take the long way. Namespace declarations are not
// returned but recorded in the factory.
RecordPtr ClassFactory::ExtractNodeAttrs(const std::string &element_name, const SchemaNodePtr &node,
    const std::vector<std::string> &valid_attrs, AttributePlan *plan)
{
    const DefinitionTablePtr *schemaSlot = SchemaNamespace ? Namespaces.find(SchemaNamespace) : nullptr;
    DefinitionTable *schema = schemaSlot ? schemaSlot->get() : nullptr;
    if (plan && UseAttributePlans && schema) {
        // An unprefixed name is searched in the vocabulary first, so what the
        // vocabulary says of the valid names holds while it stays the same.
        std::call_once(plan->drawn, [&] {
            // Keeps which table the plan was drawn from and its size, so that later calls can tell
            // whether it still applies. The plan is drawn once, by the first factory that gets
            // here, even if extractions run at the same time.
            plan->vocabulary = *schemaSlot;
            plan->vocabularySize = schema->size();
            for (const auto &name : valid_attrs) {
                const Value *infos = schema->find(name);
                if (!infos || !infos->isRecord())
                    continue;
                const RecordPtr &record = infos->toRecord();
                // A plain name is its own local name; any other goes the long way.
                const bool plain = name.find_first_of(":\n") == std::string::npos && MatchesQName(name);
                if (plain && record->kind() == SYNTAXATTRIBUTE)
                    plan->codecs.emplace_back(name, forElement(record->get("extract"), element_name));
                // Defaults are gathered whatever the record's kind, as in the loop without a plan
                // at the end, so both ways fill in the same attributes.
                if (record->has("default")) {
                    const Value &value = forElement(record->get("default"), element_name);
                    if (!value.isNone())
                        plan->defaults.emplace_back(name, value);
                }
            }
        });
        // A factory with another vocabulary table, or one that has gained entries, takes the long
        // way. Going through lock() matters: once the old table is gone it yields null, so a new
        // table at the same address is not mistaken for it.
        if (plan->vocabulary.lock().get() != schema || plan->vocabularySize != schema->size())
            plan = nullptr;
    } else {
        plan = nullptr;
    }
    RecordPtr attrs = makeMap();
    auto valid = [&](const std::string &n) {
        for (const auto &v : valid_attrs)
            if (v == n)
                return true;
        return false;
    };
    for (const auto &[qname, attr] : node->attributes) {
        if (plan) {
            const Value *codec = nullptr;
            for (const auto &[name, c] : plan->codecs)
                if (name == qname) {
                    codec = &c;
                    break;
                }
            if (codec) {
                // Dropping the prefix can make two attributes meet: "p:name" and "name" on one
                // node both end up as "name", and the second one throws. The long way below makes
                // the same check.
                if (attrs->has(qname))
                    throw ValueError(formatMessage("\"%s\" attribute has been twice!", qname));
                attrs->set(qname, callExtract(*codec, Value(attr), true));
                continue;
            }
        }
        auto [prefix, local] = DecomposeQualifiedName(qname);
        if (valid(local)) {
            Value infos = GetQualifiedNameInfos(local, prefix);
            if (!infos.isRecord() || infos.toRecord()->kind() != SYNTAXATTRIBUTE)
                throw ValueError(formatMessage("\"%s\" can't be a member attribute!", local));
            if (attrs->has(local))
                throw ValueError(formatMessage("\"%s\" attribute has been twice!", local));
            attrs->set(local, callExtract(forElement(infos.toRecord()->get("extract"), element_name), Value(attr), true));
        } else if (prefix && *prefix == "xmlns") {
            // A declaration such as "xmlns:p" is stored in both directions, from URI to "p" and
            // from "p" to URI. The value is read with the vocabulary's own anyURI extractor, so
            // that entry must exist by then.
            Value anyURI = GetQualifiedNameInfos("anyURI", SchemaNamespace);
            std::string uri = callExtract(anyURI.toRecord()->get("extract"), Value(attr), true).toText();
            DefinedNamespaces.set(uri, local);
            NSMAP.set(local, uri);
        } else {
            throw ValueError(formatMessage("Invalid attribute \"%s\" for member \"%s\"!", qname, node->nodeName));
        }
    }
    // Defaults come after the node's own attributes and fill gaps only; a default of None leaves
    // the attribute absent.
    if (plan) {
        for (const auto &[name, value] : plan->defaults)
            if (!attrs->has(name))
                attrs->set(name, value);
        return attrs;
    }
    for (const auto &name : valid_attrs) {
        if (attrs->has(name) || !schema)
            continue;
        const Value *infos = schema->find(name);
        if (!infos || !infos->isRecord() || !infos->toRecord()->has("default"))
            continue;
        const Value &value = forElement(infos->toRecord()->get("default"), element_name);
        if (!value.isNone())
            attrs->set(name, value);
    }
    return attrs;
}

// Returns annotations apart from the other results, each in document order. Entries that are not
// extracted elements, such as text, are skipped, results of None are dropped, and a null list
// gives two empty ones.
std::pair<ListPtr, ListPtr> ClassFactory::ReduceElements(const ListPtr &elements, bool schema)
{
    ListPtr annotations = makeList(), children = makeList();
    if (!elements)
        return {annotations, children};
    for (const auto &entry : *elements) {
        auto e = asExtractedElement(entry);
        if (!e)
            continue;
        // In schema mode the element's name is on CurrentCompilations while its reducer runs, so
        // push and pop have to stay paired. A name that is not text goes in as its repr.
        bool named = schema && e->attributes && e->attributes->has("name");
        if (named)
            CurrentCompilations.push_back(e->attributes->get("name").isText() ? e->attributes->get("name").toText()
                                                                              : e->attributes->get("name").repr());
        auto [prefix, local] = DecomposeQualifiedName(e->tag);
        Value infos = GetQualifiedNameInfos(local, prefix);
        if (!infos.isRecord() || infos.toRecord()->kind() != SYNTAXELEMENT)
            throw ValueError(formatMessage("\"%s\" can't be a member child!", local));
        Value result;
        // In schema mode ReducedBefore may supply the result, and the reducer is then not run
        // again. Null attributes or children are replaced by empty ones for the call.
        if (!schema || !ReducedBefore(*e, result))
            result = callReduce(infos.toRecord()->get("reduce"), *this, e->attributes ? e->attributes : makeMap(),
                e->children ? e->children : makeList());
        if (!result.isNone()) {
            if (result.isRecord() && result.toRecord()->typeIs("annotation"))
                annotations->push_back(result);
            else
                children->push_back(result);
        }
        if (named)
            CurrentCompilations.pop_back();
    }
    return {annotations, children};
}

// Sorts copies, so the tables keep their own order. With a file name the classes are listed file
// by file, otherwise just the table without a file.
void ClassFactory::PrintClasses() const
{
    auto printTable = [](const OrderedMap<std::string, ClassPtr> &table) {
        std::vector<std::pair<std::string, ClassPtr>> items = table.items();
        std::sort(items.begin(), items.end(), [](auto &a, auto &b) { return a.first < b.first; });
        for (const auto &[key, cls] : items)
            std::printf("%s: %s\n", key.c_str(), cls->describe().c_str());
    };
    if (FileName) {
        auto files = ComputedClasses.items();
        std::sort(files.begin(), files.end(), [](auto &a, auto &b) { return a.first < b.first; });
        for (const auto &[file, table] : files) {
            std::printf("File '%s':\n", nsText(file).c_str());
            printTable(table);
        }
    } else if (const auto *flat = ComputedClasses.find(std::nullopt)) {
        printTable(*flat);
    }
}

// Lists the names registered through AddComplexType, which need not match the computed classes
// that PrintClasses shows.
void ClassFactory::PrintClassNames() const
{
    std::vector<std::string> names;
    for (const auto &item : XMLClassDefinitions)
        names.push_back(item.first);
    std::sort(names.begin(), names.end());
    for (const auto &n : names)
        std::printf("%s\n", n.c_str());
}

} // namespace xmlbinding
