// Member read and write of generated classes.
#include "ContentInfos.h"
#include "Errors.h"
#include "GeneratedClass.h"
#include "Models.h"
#include "XMLClassParser.h"

#include <libxml/tree.h>

#include <cstring>
#include <unordered_map>

namespace xmlbinding {

namespace {

// What a member read needs of the member's records, resolved at its first
// read: the records do not change once the classes are made.
struct ReadCache
{
    // Set last, once every other field is filled. A resolve that throws leaves it false, so the
    // next read of the name starts over instead of using a half-filled entry.
    bool ready = false;
    RecordPtr type;
    Value extract; // simple types
    const PlainCodec *plain = nullptr; // the extract's plain conversion
    bool simple = false;
    bool repeated = false;
    // The kind of the member's own record (CHOICE, ANY and so on), not that of its type.
    int kind = 0;
    bool content = false; // the member named "content"
    // An empty uri stands for no namespace, and then matches only children without one.
    std::string uri, local; // the children's tag
    std::shared_ptr<const CompiledXPath> choices; // choices: what selects the alternatives
};

// What one generated class knows of its members by name. The closures hold it through a
// shared_ptr, so the records and the read caches live as long as any hook or resolved read that
// uses them.
struct MemberMaps
{
    OrderedMap<std::string, RecordPtr> attributes;
    // Both caches have to be containers that keep an entry in place when others are added:
    // resolved reads hold plain pointers to the entries, and nothing here erases one.
    std::unordered_map<std::string, ReadCache> attributeReads;
    std::unordered_map<std::string, ReadCache> elementReads;
    std::set<std::string> optional;
    // The order matters: a write puts new children behind those of the members that come earlier
    // in this map.
    OrderedMap<std::string, RecordPtr> elements;
    // Elements of repeated choices, read by name as lists.
    std::set<std::string> alternatives;
};

// Sorts the class's records into lookups by name. Records without a text name are passed over, and
// a missing list of attributes or elements just leaves its map empty.
std::shared_ptr<MemberMaps> buildMaps(const RecordPtr &classinfos)
{
    auto maps = std::make_shared<MemberMaps>();
    const Value &attributes = classinfos->get("attributes");
    if (attributes.isList())
        for (const auto &a : *attributes.toList()) {
            if (!a.isRecord() || !a.toRecord()->get("name").isText())
                continue;
            const RecordPtr &r = a.toRecord();
            // A prohibited attribute is left out altogether, so its name goes on to the elements,
            // the alternatives and the base class, and ends as a missing member if none of them
            // has it.
            if (r->get("use") == Value("prohibited"))
                continue;
            maps->attributes.set(r->get("name").toText(), r);
            if (r->get("use") == Value("optional"))
                maps->optional.insert(r->get("name").toText());
        }
    const Value &elements = classinfos->get("elements");
    if (elements.isList())
        for (const auto &e : *elements.toList()) {
            if (e.isRecord() && e.toRecord()->get("name").isText())
                maps->elements.set(e.toRecord()->get("name").toText(), e.toRecord());
            // This test stands apart from the one above because a repeated choice gives its
            // alternatives whether or not it has a name itself. Only element alternatives directly
            // in the choice are taken, not those of a choice nested in it.
            if (!e.isRecord() || !e.toRecord()->isKind(CHOICE) || !isRepeated(e.toRecord()->get("maxOccurs")))
                continue;
            const Value &choices = e.toRecord()->get("choices");
            if (choices.isList())
                for (const auto &c : *choices.toList())
                    if (c.isRecord() && c.toRecord()->isKind(ELEMENT) && c.toRecord()->get("name").isText())
                        maps->alternatives.insert(c.toRecord()->get("name").toText());
        }
    return maps;
}

bool isSimple(const RecordPtr &type) { return type && type->kind() == SIMPLETYPE; }

// Names mostly differ in their first character.
inline bool sameName(const xmlChar *a, const char *b)
{
    return *a == static_cast<unsigned char>(*b) && std::strcmp(reinterpret_cast<const char *>(a), b) == 0;
}

// Direct children only, in document order. The namespace is compared by its URI, so the prefix a
// document uses makes no difference.
std::vector<Element> childrenWithTag(const Element &element, const std::string &uri, const std::string &local)
{
    std::vector<Element> out;
    for (xmlNode *c = element.node()->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || local != reinterpret_cast<const char *>(c->name))
            continue;
        // A child without a namespace counts as having the empty URI, which keeps a null pointer
        // out of the comparison.
        const char *href = c->ns && c->ns->href ? reinterpret_cast<const char *>(c->ns->href) : "";
        if (uri == href)
            out.push_back(wrapNode(c));
    }
    return out;
}

std::vector<Element> childrenWithTag(const Element &element, const std::string &tag)
{
    std::string uri, local;
    splitTag(tag, uri, local);
    return childrenWithTag(element, uri, local);
}

// The XPath text that selects the children of one member.
std::string memberPath(ClassFactory &factory, const std::string &name, const RecordPtr &member)
{
    // A choice has no tag of its own, so its children are found by the path over its alternatives.
    // Without such a path the name itself is used, as for a plain element.
    if (name == "content" && member->get("elmt_type").isRecord()) {
        if (auto x = member->get("elmt_type").toRecord()->get("choices_xpath").as<CompiledXPath>())
            return x->path();
    }
    // TargetNamespace serves as an XPath prefix here: "p" and the member "item" give "p:item". The
    // prefix is resolved through the map from nsmapOf, so it has to be a key of NSMAP.
    std::string prefix = factory.TargetNamespace ? *factory.TargetNamespace + ":" : std::string();
    return prefix + name;
}

NamespaceMap nsmapOf(ClassFactory &factory)
{
    NamespaceMap m;
    for (const auto &[p, uri] : factory.NSMAP)
        m[p] = uri;
    return m;
}

// Walks up from `of` to the root and compares nodes, not handles, as several handles may stand for
// one node.
bool isAncestorOrSelf(const Element &candidate, const Element &of)
{
    for (xmlNode *n = of.node(); n; n = n->parent)
        if (n == candidate.node())
            return true;
    return false;
}

// Resolves the member on its first read and returns the same entry from then on. The reference
// stays good while other names are added, which the read resolver relies on.
const ReadCache &elementRead(ClassFactory &factory, MemberMaps &maps, const std::string &name, const RecordPtr &member)
{
    ReadCache &c = maps.elementReads[name];
    if (!c.ready) {
        c.type = resolveField(factory, member, "elmt_type");
        c.kind = member->kind();
        c.repeated = isRepeated(member->get("maxOccurs"));
        c.simple = isSimple(c.type);
        if (c.simple)
            c.extract = c.type->get("extract");
        splitTag(factory.format(name), c.uri, c.local);
        c.content = name == "content";
        // May end up null when the type has no compiled path; readElementMember reports that when
        // the member is read.
        if (c.kind == CHOICE)
            c.choices = c.type->get("choices_xpath").as<CompiledXPath>();
        c.ready = true;
    }
    return c;
}

const ReadCache &attributeRead(ClassFactory &factory, MemberMaps &maps, const std::string &name, const RecordPtr &attr)
{
    ReadCache &c = maps.attributeReads[name];
    if (!c.ready) {
        c.type = resolveField(factory, attr, "attr_type");
        c.extract = c.type->get("extract");
        c.plain = plainCodecOf(c.extract);
        c.ready = true;
    }
    return c;
}

// The written text wins, then the fixed value, then the default, and none if there is nothing.
// Fixed and default values go through the same extract as written text, so a caller gets the same
// type of value either way.
Value readAttribute(const ReadCache &cache, const RecordPtr &attr, const Element &element, const std::string &name)
{
    auto text = element.attribute(name);
    if (text)
        return callExtract(cache.extract, Value(std::move(*text)), false);
    if (attr->has("fixed"))
        return callExtract(cache.extract, attr->get("fixed"), false);
    if (attr->has("default"))
        return callExtract(cache.extract, attr->get("default"), false);
    return Value();
}

// Gives the elements themselves, without extracting simple types, and an empty list when there are
// none.
Value readAlternatives(const Element &element, const std::string &tag)
{
    List l;
    for (auto &c : childrenWithTag(element, tag))
        l.emplace_back(c);
    return Value(std::move(l));
}

// The order of the cases matters: a choice and a wildcard have no tag to look for, and simple
// content is the element's own text, so all three are settled before the children are matched by
// tag.
Value readElementMember(const ReadCache &cache, const Element &element, const std::string &name)
{
    const RecordPtr &type = cache.type;
    const int kind = cache.kind;
    if (kind == CHOICE) {
        if (!cache.choices)
            throw ValueError("Choice content without its alternatives");
        std::vector<Element> found = (*cache.choices)(element);
        if (cache.repeated) {
            List l;
            for (auto &e : found)
                l.emplace_back(e);
            return Value(std::move(l));
        }
        // A choice that isn't repeated gives its first match, or none without an error.
        return found.empty() ? Value() : Value(found.front());
    }
    // A wildcard's extract gets the whole element and picks the children itself.
    if (kind == ANY)
        return type->get("extract")({Value(element)});
    if (cache.content && cache.simple) {
        auto text = element.text();
        // No text at all reads as none here, while a simple child without text is read as an empty
        // string below.
        if (!text)
            return Value();
        return callExtract(cache.extract, Value(*text), false);
    }
    // The children are walked in place; only those read become handles.
    auto matches = [&cache](const xmlNode *c) {
        if (c->type != XML_ELEMENT_NODE || !sameName(c->name, cache.local.c_str()))
            return false;
        return std::strcmp(cache.uri.c_str(), c->ns && c->ns->href ? reinterpret_cast<const char *>(c->ns->href) : "")
            == 0;
    };
    // A child that is present but empty must still reach the extract, so missing text becomes an
    // empty string.
    auto textOf = [](xmlNode *c) { return Value(wrapNode(c).text().value_or(std::string())); };
    if (cache.repeated) {
        List l;
        for (xmlNode *c = element.node()->children; c; c = c->next) {
            if (!matches(c))
                continue;
            if (cache.simple)
                l.push_back(callExtract(cache.extract, textOf(c), false));
            else
                l.emplace_back(wrapNode(c));
        }
        return Value(std::move(l));
    }
    xmlNode *first = element.node()->children;
    while (first && !matches(first))
        first = first->next;
    // Only a member that isn't repeated gets here. A missing simple child is an error, since there
    // is no text to extract; a missing complex child reads as none. MemberRead::call turns that
    // error into none, MemberRead::get lets it through.
    if (!first) {
        if (cache.simple)
            throw MissingMemberError(missingMemberMessage(element, name));
        return Value();
    }
    if (cache.simple)
        return callExtract(cache.extract, textOf(first), false);
    return Value(wrapNode(first));
}

// Replaces all children of one member: the new ones are built and checked, the old ones removed,
// the position worked out and the new ones inserted. The position has to be counted after the
// removal and before the first insertion.
void writeElementMember(ClassFactory &factory, const Element &element, const std::string &name, const RecordPtr &member,
    const MemberMaps &maps, const Value &value)
{
    RecordPtr type = resolveField(factory, member, "elmt_type");
    int kind = member->kind();
    if (kind == ANY) {
        type->get("generate")({Value(element), value});
        return;
    }
    // Simple content is the element's own text, so there are no children to replace.
    if (name == "content" && isSimple(type)) {
        element.setText(callGenerate(type->get("generate"), value));
        return;
    }
    // Build every new child first: a failure leaves the element unchanged.
    std::vector<Element> items;
    if (!value.isNone()) {
        // A single value is handled as a list of one.
        List given = value.isList() ? *value.toList() : List {value};
        for (const auto &item : given) {
            if (isSimple(type)) {
                if (!factory.Parser)
                    throw ValueError("No parser bound to the class factory");
                std::string text = callGenerate(type->get("generate"), item);
                Element child = factory.Parser->makeelement(factory.format(name));
                child.setText(text);
                items.push_back(child);
            } else {
                if (!item.isElement())
                    throw ValueError(formatMessage("'%s' needs element values, not %s", name, item.repr()));
                Element child = item.toElement();
                // Putting an element below itself would close a loop in the tree, and walks over
                // children or parents would no longer end.
                if (isAncestorOrSelf(child, element))
                    throw ValueError("An element can't be inserted into itself");
                items.push_back(child);
            }
        }
    }
    NamespaceMap nsmap = nsmapOf(factory);
    CompiledXPath selectOld(memberPath(factory, name, member), nsmap);
    for (const Element &old : selectOld(element))
        element.remove(old);
    // None and an empty list both stop here: writing them deletes the member's children.
    if (items.empty())
        return;
    // For members a, b and c without a prefix, writing c counts the matches of "a|b". With two a
    // and one b the count is 3, so two new c go to indexes 3 and 4. The count serves as a position
    // as long as the earlier members' children stand first in the element.
    long idx = maps.elements.indexOf(name);
    size_t insertion = 0;
    // The first member has nothing before it and goes to index 0; an empty path is never compiled.
    if (idx > 0) {
        std::string previous;
        for (long i = 0; i < idx; ++i) {
            const auto &[prevName, prevMember] = maps.elements.items()[size_t(i)];
            if (!previous.empty())
                previous += "|";
            previous += memberPath(factory, prevName, prevMember);
        }
        insertion = CompiledXPath(previous, nsmap)(element).size();
    }
    for (size_t i = 0; i < items.size(); ++i)
        element.insert(insertion + i, items[i]);
}

} // namespace

// Makes two forms of the same read: a hook that looks the name up on each call, and a resolver
// that looks it up once and returns a read for many elements. Both share one set of maps and
// caches. The factory is held by plain pointer and has to outlive both.
std::pair<GetattrFn, ReadResolver> generateReadMethods(
    ClassFactory &factory, const ClassPtr &, const RecordPtr &classinfos)
{
    auto maps = buildMaps(classinfos);
    ClassFactory *f = &factory;
    GetattrFn getattr = [f, maps, classinfos](const Element &element, const std::string &name) -> Value {
        // An attribute hides an element of the same name.
        if (const RecordPtr *attr = maps->attributes.find(name))
            return readAttribute(attributeRead(*f, *maps, name, *attr), *attr, element, name);
        if (const RecordPtr *member = maps->elements.find(name))
            return readElementMember(elementRead(*f, *maps, name, *member), element, name);
        if (maps->alternatives.count(name))
            return readAlternatives(element, f->format(name));
        if (classinfos->get("base").isClass()) {
            const ClassPtr &base = classinfos->get("base").toClass();
            // Only the nearest ancestor with a hook is asked; a hook made here goes on to its own
            // base in turn.
            for (const ElementClass *c = base.get(); c; c = c->parentClass().get())
                if (c->getattrMethod)
                    return c->getattrMethod(element, name);
        }
        throw MissingMemberError(missingMemberMessage(element, name));
    };
    // The same choices as the hook, in the same order.
    ReadResolver resolver = [f, maps, classinfos](const std::string &name) -> ResolvedRead {
        if (const RecordPtr *attr = maps->attributes.find(name)) {
            // The pointer is kept valid by the `maps` captured below. If resolving throws,
            // MemberRead catches it and falls back to the element's own lookup, which reports the
            // error on reading.
            const ReadCache *cache = &attributeRead(*f, *maps, name, *attr);
            // The fixed or default value stands for every element without the
            // attribute: read once, when it reads without an error.
            auto absent = std::make_shared<std::optional<Value>>();
            // A name that starts with "{" carries its namespace and needs the general lookup. The
            // test for empty comes first because front() of an empty string is undefined.
            const bool inPlace = !name.empty() && name.front() != '{';
            return [cache, attr = *attr, name, maps, absent, inPlace](const Element &element) {
                const char *text = nullptr;
                switch (inPlace ? attributeInPlace(element.node(), name.c_str(), text) : AttributeText::General) {
                case AttributeText::InPlace:
                    return extractText(cache->extract, cache->plain, text);
                case AttributeText::General:
                    if (auto general = element.attribute(name))
                        return callExtract(cache->extract, Value(std::move(*general)), false);
                    // The general lookup found nothing, so the attribute is absent here too and
                    // the stored value below applies.
                    break;
                case AttributeText::Absent:
                    break;
                }
                // The outer optional tells "not read yet" from a stored none, which is what an
                // attribute without fixed or default value gives.
                if (*absent)
                    return **absent;
                // The attribute is known to be absent, so this yields the fixed value, the default
                // or none. If the extract throws, nothing is stored and the next read tries again.
                Value value = readAttribute(*cache, attr, element, name);
                // Lists are shared by reference: each reader gets its own.
                if (!value.isList() && !value.isRecord())
                    *absent = value;
                return value;
            };
        }
        if (const RecordPtr *member = maps->elements.find(name)) {
            const ReadCache *cache = &elementRead(*f, *maps, name, *member);
            return [cache, name, maps](const Element &element) { return readElementMember(*cache, element, name); };
        }
        if (maps->alternatives.count(name))
            return [tag = f->format(name)](const Element &element) { return readAlternatives(element, tag); };
        if (classinfos->get("base").isClass()) {
            const ClassPtr &base = classinfos->get("base").toClass();
            for (const ElementClass *c = base.get(); c; c = c->parentClass().get())
                if (c->getattrMethod)
                    return c->readResolver ? c->readResolver(name) : ResolvedRead();
        }
        // An unknown name is no error yet; the caller's ordinary lookup raises it.
        return {};
    };
    return {std::move(getattr), std::move(resolver)};
}

// Makes the write hook, with maps of its own. Names are tried as attributes, then elements, then
// at the nearest ancestor with a write hook.
SetattrFn generateSetattrMethod(ClassFactory &factory, const ClassPtr &, const RecordPtr &classinfos)
{
    auto maps = buildMaps(classinfos);
    ClassFactory *f = &factory;
    return [f, maps, classinfos](const Element &element, const std::string &name, const Value &value) {
        if (const RecordPtr *attr = maps->attributes.find(name)) {
            RecordPtr type = resolveField(*f, *attr, "attr_type");
            Element e = element;
            if (maps->optional.count(name)) {
                // For an optional attribute, none or the default is written by removing it; a
                // later read supplies the default again. The value is compared with the default as
                // the record holds it, before any conversion.
                if (value.isNone() || ((*attr)->has("default") && value == (*attr)->get("default"))) {
                    e.removeAttribute(name);
                    return;
                }
            } else if ((*attr)->has("fixed")) {
                // A fixed value can't be changed, so the write is dropped without an error.
                return;
            }
            // None for an attribute that isn't optional also comes here and is left to the type's
            // generate.
            e.setAttribute(name, callGenerate(type->get("generate"), value));
            return;
        }
        if (const RecordPtr *member = maps->elements.find(name)) {
            writeElementMember(*f, element, name, *member, *maps, value);
            return;
        }
        if (classinfos->get("base").isClass()) {
            const ClassPtr &base = classinfos->get("base").toClass();
            for (const ElementClass *c = base.get(); c; c = c->parentClass().get())
                if (c->setattrMethod) {
                    c->setattrMethod(element, name, value);
                    return;
                }
        }
        // Alternatives of a repeated choice can be read by name but not written: unless the name
        // is also a member or a base class takes it, the write ends here.
        throw MissingMemberError(
            formatMessage("'%s' can't have an attribute '%s'.", element.elementClass().name(), name));
    };
}

} // namespace xmlbinding
