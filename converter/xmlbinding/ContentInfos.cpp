/*
 * Builds the type records, with their extract, generate, initial and check functions, for the
 * content of elements: free text held in a "p" element, empty marker tags and choices between
 * members. For a choice, ComputeContentChoices resolves the type of each alternative in place,
 * then GenerateContentInfos maps the element names to their alternatives, compiles the path that
 * finds them and adds the initial content. GetContentInfos later leads from an element name back
 * to its alternative. The any and tag records refer weakly to their member record, which must
 * still exist when their functions are called.
 */
#include "ContentInfos.h"

#include "Arena.h"
#include "ElementClass.h"
#include "Errors.h"
#include "Models.h"
#include "XMLClassParser.h"

#include <libxml/tree.h>

#include <cstring>

namespace xmlbinding {

namespace {

// One step of a union. `uri` is empty for a name without prefix, which in XPath 1.0 means an
// element in no namespace, not one in the default namespace.
struct SimpleName
{
    std::string uri;
    std::string local;
};

// "a|p:b|c" -> names; false when the path is anything else.
bool parseNameUnion(const std::string &path, const NamespaceMap &ns, std::vector<SimpleName> &out)
{
    size_t start = 0;
    for (;;) {
        size_t bar = path.find('|', start);
        std::string part = path.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // An empty part, as in "a||b" or an empty path, ends the attempt. So does a trailing
        // newline, which is tested apart from the QName check.
        if (part.empty() || !MatchesQName(part) || part.back() == '\n')
            return false;
        size_t colon = part.find(':');
        SimpleName n;
        if (colon == std::string::npos) {
            n.local = part;
        } else {
            auto it = ns.find(part.substr(0, colon));
            // A prefix missing from the map is not reported here; the path is left to the XPath
            // evaluation. `out` may then hold names already read, so it counts only when the
            // result is true.
            if (it == ns.end())
                return false;
            n.uri = it->second;
            n.local = part.substr(colon + 1);
        }
        out.push_back(n);
        if (bar == std::string::npos)
            return true;
        start = bar + 1;
    }
}

int minOccursOf(const Record &r)
{
    // A minOccurs that is absent or not an integer counts as 1, the default of XML Schema.
    const Value &m = r.get("minOccurs");
    return m.isInt() ? int(m.toInt()) : 1;
}

const char *firstNamespace(const Record &anyinfos, std::string &holder)
{
    const Value &ns = anyinfos.get("namespace");
    // Only the first item of a namespace list is used, and "##any" stands in when there is none.
    // The returned pointer belongs to `holder`, so it is valid only while `holder` lives
    // unchanged.
    holder = "##any";
    if (ns.isList() && !ns.toList()->empty() && (*ns.toList())[0].isText())
        holder = (*ns.toList())[0].toText();
    else if (ns.isText() && !ns.toText().empty())
        holder = ns.toText();
    return holder.c_str();
}

Element GetTextElement(const Record &anyinfos, const Element &tree)
{
    std::string ns;
    firstNamespace(anyinfos, ns);
    // For "##any" the element "p" is looked up without a namespace. Otherwise the prefix "ns" is
    // bound to the namespace for this one query and need not exist in the document.
    std::vector<Element> found = ns == "##any" ? tree.xpath("p") : tree.xpath("ns:p", {{"ns", ns}});
    if (found.empty())
        throw LookupError("The text element 'p' is missing in '" + tree.tag() + "'");
    return found.front();
}

Element newPlainElement(const std::string &tag)
{
    auto arena = Arena::scratch();
    std::string uri, local;
    // The tag is either a bare name or "{uri}name".
    splitTag(tag, uri, local);
    xmlNode *node = xmlNewDocNode(arena->doc(), nullptr, BAD_CAST local.c_str(), nullptr);
    // Passing no prefix declares the URI as the default namespace on the node itself, so the
    // detached element carries its own declaration.
    if (!uri.empty())
        xmlSetNs(node, xmlNewNs(node, BAD_CAST uri.c_str(), nullptr));
    // The node has no parent whose tree would hold it, so it is handed to the arena before it is
    // wrapped.
    arena->addDetached(node);
    return wrapNode(node);
}

RecordPtr lockRecord(const std::weak_ptr<Record> &weak)
{
    // The strong pointer returned keeps the record alive for the length of the call. A record that
    // is gone leads to an error instead of a read of freed memory.
    RecordPtr r = weak.lock();
    if (!r)
        throw ValueError("The member record of this type is gone");
    return r;
}

} // namespace

CompiledXPath::CompiledXPath(std::string path, NamespaceMap namespaces)
    : m_path(std::move(path)), m_namespaces(std::move(namespaces))
{
    std::vector<SimpleName> names;
    // `m_names` tells operator() which way to go. When it is false, `m_union` may be incomplete
    // and is not read.
    m_names = parseNameUnion(m_path, m_namespaces, names);
    for (auto &n : names)
        m_union.push_back({std::move(n.uri), std::move(n.local)});
}

std::vector<Element> CompiledXPath::operator()(const Element &context) const
{
    // Only a plain union of names can be answered by walking the children; any other path is
    // evaluated as XPath on each call.
    if (!m_names)
        return context.xpath(m_path, m_namespaces);
    std::vector<Element> out;
    for (xmlNode *c = context.node()->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        // An element without namespace is given an empty URI, to match the empty `uri` of a name
        // without prefix.
        const char *href = c->ns && c->ns->href ? reinterpret_cast<const char *>(c->ns->href) : "";
        const char *local = reinterpret_cast<const char *>(c->name);
        // The names of a union mostly differ in their first character.
        for (const auto &n : m_union)
            if (n.local[0] == local[0] && std::strcmp(n.local.c_str(), local) == 0
                && std::strcmp(n.uri.c_str(), href) == 0) {
                out.push_back(wrapNode(c));
                // Stopping at the first match lists a child once even if the path names it twice.
                // With the walk in sibling order, this gives the document order and uniqueness of
                // an XPath node set.
                break;
            }
    }
    return out;
}

Value ExtractAny(const RecordPtr &anyinfos, const Element &tree)
{
    // A "p" without text gives None, while a missing "p" is an error raised by GetTextElement.
    auto text = GetTextElement(*anyinfos, tree).text();
    return text ? Value(*text) : Value();
}

void GenerateAny(const RecordPtr &anyinfos, const Element &tree, const Value &value)
{
    // None is written as empty text. Any other value has to be a text, since toText is called on
    // it directly.
    GetTextElement(*anyinfos, tree).setCData(value.isNone() ? std::string() : value.toText());
}

RecordPtr GenerateAnyInfos(const RecordPtr &infos)
{
    // The member record holds this record: refer back to it weakly.
    RecordPtr r = makeRecord(Value(int(COMPLEXTYPE)));
    std::weak_ptr<Record> weak = infos;
    r->set("extract",
        makeFunction([weak](const Args &args) { return ExtractAny(lockRecord(weak), args.at(0).toElement()); }));
    // The value is optional: a call with the element alone writes empty text.
    r->set("generate", makeFunction([weak](const Args &args) {
        GenerateAny(lockRecord(weak), args.at(0).toElement(), args.size() > 1 ? args[1] : Value());
        return Value();
    }));
    r->set("initial", makeInitial([weak]() {
        RecordPtr infos = lockRecord(weak);
        std::string ns;
        firstNamespace(*infos, ns);
        // With a namespace the tag takes the "{uri}p" form that newPlainElement splits again, so
        // GetTextElement finds the new element under the same namespace.
        Element p = newPlainElement(ns == "##any" ? std::string("p") : "{" + ns + "}p");
        p.setCData("");
        return Value(p);
    }));
    // Takes both forms such content has here: the text that extract returns and the element that
    // initial makes.
    r->set("check", makeCheck([](const Value &v) { return v.isText() || v.isElement(); }));
    return r;
}

RecordPtr GenerateTagInfos(const RecordPtr &infos)
{
    RecordPtr r = makeRecord(Value(int(TAG)));
    std::weak_ptr<Record> weak = infos;
    // For an empty tag the only information is whether it is present. The codec therefore refuses
    // attributes and any child node, even blank text. A value that is not a node skips these
    // tests.
    r->set("extract", makeCodec([weak](const Value &attr, bool) -> Value {
        RecordPtr infos = lockRecord(weak);
        std::string name = infos->get("name").isText() ? infos->get("name").toText() : std::string();
        if (attr.isNode()) {
            const SchemaNode &node = *attr.toNode();
            if (!node.attributes.empty())
                throw ValueError(formatMessage("\"%s\" musn't have attributes!", name));
            if (!node.childNodes.empty())
                throw ValueError(formatMessage("\"%s\" musn't have children!", name));
        }
        // For an optional tag, true records that it was there. A required tag is there anyway, so
        // its value is None.
        return minOccursOf(*infos) == 0 ? Value(true) : Value();
    }));
    r->set("generate", makeGenerate([weak](const Value &value, const Value &name, int indent) -> std::string {
        RecordPtr infos = lockRecord(weak);
        // None leaves out an optional tag, but a required one is written even with None. With
        // value true and name "fixed", the result is "<fixed/>" on a line of its own behind the
        // indent.
        if (name.isNone() || (minOccursOf(*infos) == 0 && value.isNone()))
            return std::string();
        return getIndent(indent, name.toText()).first + "<" + name.toText() + "/>\n";
    }));
    r->set("initial", makeInitial([weak]() { return Value(newPlainElement(lockRecord(weak)->get("name").toText())); }));
    // Follows the values of extract: None always passes, true passes only for an optional tag, and
    // false is refused, absence being written as None.
    r->set("check", makeCheck([weak](const Value &v) {
        RecordPtr infos = lockRecord(weak);
        if (v.isNone())
            return true;
        return minOccursOf(*infos) == 0 && v.isBool() && v.toBool();
    }));
    return r;
}

Value FindTypeInfos(ClassFactory &factory, const Value &infos)
{
    if (infos.isText()) {
        // A text is a type still referred to by name, such as "xsd:string", which is split into
        // prefix "xsd" and name "string" for the lookup. Anything else counts as resolved and
        // passes through, so repeated calls do no harm.
        auto [prefix, name] = DecomposeQualifiedName(infos.toText());
        return factory.GetQualifiedNameInfos(name, prefix);
    }
    return infos;
}

RecordPtr resolveField(ClassFactory &factory, const RecordPtr &member, const char *field)
{
    // The resolved type replaces the name in the member record, so later readers of the field get
    // the record directly. The reference below is taken after this store, not before it.
    member->set(field, FindTypeInfos(factory, member->get(field)));
    const Value &v = member->get(field);
    if (!v.isRecord())
        throw ValueError(formatMessage("\"%s\" type unrecognized!", member->get("name").toText()));
    return v.toRecord();
}

std::vector<Element> GetElementInitialValue(ClassFactory &factory, const RecordPtr &infos)
{
    // Done before the test of minOccurs, so the member's type is resolved even when no element is
    // made.
    infos->set("elmt_type", FindTypeInfos(factory, infos->get("elmt_type")));
    if (!(infos->get("minOccurs").isInt() && infos->get("minOccurs").toInt() == 1))
        return {};
    std::string name = factory.format(infos->get("name").toText());
    const Value &type = infos->get("elmt_type");
    if (!type.isRecord())
        throw ValueError(formatMessage("\"%s\" type unrecognized!", infos->get("name").toText()));
    const RecordPtr &t = type.toRecord();
    // A simple type has a value but no element of its own. The parser makes the element, its text
    // is the generated form of the initial value, and _init_ runs once that text is in place.
    if (t->kind() == SIMPLETYPE) {
        if (!factory.Parser)
            throw ValueError("No parser bound to the class factory");
        Element e = factory.Parser->makeelement(name);
        e.setText(callGenerate(t->get("generate"), t->get("initial")()));
        e.call("_init_");
        return {e};
    }
    if (!t->get("initial").isFunction())
        throw ValueError(formatMessage("\"%s\" type has no initial value!", infos->get("name").toText()));
    Value v = t->get("initial")();
    if (!v.isElement())
        throw ValueError(formatMessage("\"%s\" type has no initial element!", infos->get("name").toText()));
    Element e = v.toElement();
    // The type's initial function doesn't know under which member name it is used, so the element
    // is renamed here. Any content keeps the tag it was made with, the "p" that GetTextElement
    // looks for.
    if (infos->kind() != ANY)
        e.setTag(name);
    return {e};
}

RecordPtr GetContentInfos(const std::string &name, const List &choices)
{
    // Returns the alternative that contains the name, not always the member itself: for a sequence
    // of "a" and "b", asking for "b" gives the sequence record. The result is null when no
    // alternative has the name.
    for (const auto &c : choices) {
        if (!c.isRecord())
            continue;
        const RecordPtr &r = c.toRecord();
        if (r->typeIs("sequence")) {
            const Value &members = r->get("elements");
            if (!members.isList())
                continue;
            for (const auto &m : *members.toList()) {
                if (!m.isRecord())
                    continue;
                const RecordPtr &mr = m.toRecord();
                if (mr->kind() == CHOICE) {
                    // A choice nested in a sequence is searched recursively, but the hit is used
                    // only as a yes. The caller gets the outer sequence, as the nested choice is
                    // one of its members.
                    if (mr->get("choices").isList() && GetContentInfos(name, *mr->get("choices").toList()))
                        return r;
                } else if (mr->get("name") == Value(name)) {
                    return r;
                }
            }
        } else if (r->get("name") == Value(name)) {
            return r;
        }
    }
    return nullptr;
}

ContentChoices ComputeContentChoices(ClassFactory &factory, const std::string &name, const RecordPtr &infos)
{
    ContentChoices out;
    const Value &choices = infos->get("choices");
    if (!choices.isList())
        return out;
    // The type text "tag" marks an empty element and is not looked up by name. Its record is
    // generated here, and the name is registered under this parent with the default element class.
    auto resolveTag = [&](const RecordPtr &member) {
        member->set("elmt_type", Value(GenerateTagInfos(member)));
        factory.AddToLookupClass(member->get("name").toText(), name, Value(DefaultElementClass()));
    };
    for (const auto &c : *choices.toList()) {
        if (!c.isRecord())
            continue;
        const RecordPtr &alt = c.toRecord();
        if (alt->typeIs("sequence")) {
            // This name is the mark by which GenerateContentInfos and its initial function tell a
            // sequence from a single element.
            alt->set("name", Value("sequence"));
            const Value &members = alt->get("elements");
            if (members.isList()) {
                for (const auto &m : *members.toList()) {
                    // Nested choices are left alone here; GenerateContentInfos calls this function
                    // again for each of them.
                    if (!m.isRecord() || m.toRecord()->kind() == CHOICE)
                        continue;
                    const RecordPtr &mr = m.toRecord();
                    const Value &et = mr->get("elmt_type");
                    if (et.isText() && et.toText() == "tag") {
                        resolveTag(mr);
                        continue;
                    }
                    Value r = factory.ExtractTypeInfos(mr->get("name").toText(), name, et);
                    // None means there is nothing to store yet, so the member keeps its type as it
                    // was, for instance as a name that FindTypeInfos can resolve later.
                    if (!r.isNone())
                        mr->set("elmt_type", r);
                }
            }
        } else {
            const Value &et = alt->get("elmt_type");
            if (et.isText() && et.toText() == "tag") {
                resolveTag(alt);
            } else if (alt->has("elmt_type")) {
                Value r = factory.ExtractTypeInfos(alt->get("name").toText(), name, et);
                if (!r.isNone())
                    alt->set("elmt_type", r);
            }
        }
        // The pair shares the alternative's record with the schema definition, so the types stored
        // above are visible through both.
        out.emplace_back(alt->get("name").isText() ? alt->get("name").toText() : std::string(), alt);
    }
    return out;
}

RecordPtr GenerateContentInfos(ClassFactory &factory, const std::string &name, const ContentChoices &choices)
{
    // Maps each element name to the alternative it selects; all the direct members of a sequence
    // point to the one sequence record. A name may therefore occur only once in the whole choice,
    // or an element would not tell which alternative it belongs to.
    OrderedMap<std::string, RecordPtr> names;
    for (const auto &[altName, record] : choices) {
        if (altName == "sequence") {
            const Value &members = record->get("elements");
            if (!members.isList())
                continue;
            for (const auto &m : *members.toList()) {
                if (!m.isRecord())
                    continue;
                const RecordPtr &mr = m.toRecord();
                if (mr->kind() == CHOICE) {
                    // The nested choice gets a content record of its own as its type, built by the
                    // same two steps one level down.
                    mr->set("elmt_type",
                        Value(GenerateContentInfos(factory, name, ComputeContentChoices(factory, name, mr))));
                    continue;
                }
                std::string memberName = mr->get("name").toText();
                if (names.contains(memberName))
                    throw ValueError(formatMessage("'%s' element defined two times in choice", memberName));
                names.set(memberName, record);
            }
        } else {
            if (names.contains(altName))
                throw ValueError(formatMessage("'%s' element defined two times in choice", altName));
            names.set(altName, record);
        }
    }
    // TargetNamespace holds a prefix, not a URI. With prefix "t" and names "a" and "b" the path
    // becomes "t:a|t:b", a plain union of names that CompiledXPath can match without evaluating
    // XPath.
    std::string prefix = factory.TargetNamespace ? *factory.TargetNamespace + ":" : std::string();
    std::string path;
    for (const auto &item : names) {
        if (!path.empty())
            path += "|";
        path += prefix + item.first;
    }
    // The compiled path gets its own copy of the prefixes, so later changes to NSMAP don't reach
    // it.
    NamespaceMap nsmap;
    for (const auto &[p, uri] : factory.NSMAP)
        nsmap[p] = uri;
    RecordPtr r = makeRecord(Value(int(COMPLEXTYPE)));
    r->set("choices_xpath", Value(ObjectPtr(std::make_shared<const CompiledXPath>(path, nsmap))));
    // The initial function keeps a plain pointer, so the factory has to outlive this record. The
    // choices are copied into the function, but their records stay shared and are read as they are
    // at the time of the call.
    ClassFactory *f = &factory;
    r->set("initial", makeFunction([f, choices](const Args &) -> Value {
        List out;
        if (choices.empty())
            return Value(std::move(out));
        // The first alternative in schema order is the default content; the others are not looked
        // at.
        const auto &[firstName, first] = choices.front();
        if (firstName == "sequence") {
            int times = minOccursOf(*first);
            const Value &members = first->get("elements");
            // The whole sequence is repeated, not each member: with minOccurs 2 and members "a"
            // and "b" that each occur once, the result is a, b, a, b. With minOccurs 0 it is
            // empty.
            for (int i = 0; i < times && members.isList(); ++i)
                for (const auto &m : *members.toList())
                    if (m.isRecord())
                        for (const Element &e : GetElementInitialValue(*f, m.toRecord()))
                            out.emplace_back(e);
        } else {
            for (const Element &e : GetElementInitialValue(*f, first))
                out.emplace_back(e);
        }
        return Value(std::move(out));
    }));
    return r;
}

} // namespace xmlbinding
