/*
 * Turns XML text or a parsed libxml2 document into a tree whose element nodes carry an
 * ElementClass, and creates new elements on request. GenerateParser does the setup: it binds the
 * factory, has it create its classes, compiles the schema through initMembers and installs the
 * class lookup. Loading passes through Adopt, which sets up an Arena for the document and assigns
 * classes from the root down; LoadXMLDocument then validates and returns a schema error beside the
 * root instead of throwing it. Creation runs from a tag through GetElementClass to makeelement,
 * and ends with the element's _init_ call.
 */
#include "XMLClassParser.h"

#include "Arena.h"
#include "ElementClass.h"
#include "Errors.h"
#include "XmlLibrary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <cstdint>
#include <vector>

namespace xmlbinding {

// Owns the compiled schema together with the document it was built from. The schema may still
// refer to nodes of that document, so it is freed first.
struct XMLClassParser::Schema
{
    xmlDoc *doc = nullptr;
    xmlSchemaPtr schema = nullptr;
    ~Schema()
    {
        if (schema)
            xmlSchemaFree(schema);
        if (doc)
            xmlFreeDoc(doc);
    }
};

XMLClassParser::XMLClassParser() = default;

XMLClassParser::~XMLClassParser()
{
    // The factory holds a bare pointer to its parser. It is cleared only while it still names this
    // parser, because a later GenerateParser on the same factory may have bound another one.
    if (Factory && Factory->Parser == this)
        Factory->Parser = nullptr;
}

// Puts the name in place of the first "%s": with the format "{urn:a}%s", "item" becomes
// "{urn:a}item". A format without "%s" is returned as it stands, whatever the name.
std::string XMLClassParser::formatTag(const std::string &name) const
{
    size_t pos = DefaultNamespaceFormat.find("%s");
    if (pos == std::string::npos)
        return DefaultNamespaceFormat;
    return DefaultNamespaceFormat.substr(0, pos) + name + DefaultNamespaceFormat.substr(pos + 2);
}

namespace {

// The namespace URI of a "{uri}local" tag; none for a bare local name.
std::optional<std::string> namespaceOf(const std::string &tag)
{
    std::string uri, local;
    splitTag(tag, uri, local);
    if (local == tag)
        return std::nullopt;
    return uri;
}

// Target of collectError. Each report overwrites the one before, so the last error remains; `any`
// tells an error with an empty message from no error.
struct LastError
{
    int line = 0;
    std::string message;
    bool any = false;
};

void collectError(void *data, xmlErrorPtr error)
{
    auto *last = static_cast<LastError *>(data);
    if (!error)
        return;
    last->any = true;
    last->line = error->line;
    // libxml2 gives 65535 for an element past that line: ask the node.
    if (error->line == 65535 && error->node)
        last->line = sourceLine(static_cast<const xmlNode *>(error->node));
    last->message = error->message ? error->message : "";
    // libxml2 ends its messages with a newline, which would otherwise end up in exception and
    // validation texts.
    while (!last->message.empty() && (last->message.back() == '\n' || last->message.back() == '\r'))
        last->message.pop_back();
}

} // namespace

// Takes over `parsed` when given, and then doesn't read xsd_schema. When the schema fails to
// compile, m_schema keeps its former value, but the namespace fields and BaseClass have already
// changed.
void XMLClassParser::initMembers(const NamespaceMap &namespaces, const std::string &default_namespace_format,
    std::optional<std::pair<std::string, ClassPtr>> base_class, const std::string &xsd_schema, XmlDocPtr parsed)
{
    DefaultNamespaceFormat = default_namespace_format;
    NSMAP = namespaces;
    // A dummy name is formatted just to read the target namespace back. With "{urn:a}%s" the
    // target is "urn:a", and a prefix bound to "urn:a" enters RootNSMAP as "", so CreateRoot
    // declares it as the default namespace.
    std::optional<std::string> target = namespaceOf(formatTag("x"));
    RootNSMAP.clear();
    for (const auto &[prefix, uri] : namespaces)
        RootNSMAP.emplace_back(target && uri == *target ? std::string() : prefix, uri);
    BaseClass = std::move(base_class);

    quietXmlErrors();
    auto schema = std::make_unique<Schema>();
    schema->doc = parsed ? parsed.release() : parseDocument(xsd_schema, true);
    xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewDocParserCtxt(schema->doc);
    LastError last;
    xmlSchemaSetParserStructuredErrors(pctxt, collectError, &last);
    schema->schema = xmlSchemaParse(pctxt);
    xmlSchemaFreeParserCtxt(pctxt);
    if (!schema->schema)
        throw XmlError(last.any ? last.message : std::string("The schema can't be compiled"), last.line);
    m_schema = std::move(schema);
}

// With a null lookup, elements get DefaultElementClass and GetElementClass returns None.
void XMLClassParser::set_element_class_lookup(std::unique_ptr<ElementClassLookUp> lookup)
{
    ClassLookup = std::move(lookup);
}

namespace {

// The class chosen for a tag under a parent's tag. With the document's
// dictionary a name is one string, so the addresses of the names and
// namespace declarations are the key.
struct ClassKey
{
    // ns is null for an element without a namespace; both parent fields are null when the parent
    // is no element, as for the root.
    const void *name, *ns, *parentName, *parentNs;
    bool operator==(const ClassKey &o) const
    {
        return name == o.name && ns == o.ns && parentName == o.parentName && parentNs == o.parentNs;
    }
};

// The factory owns the classes: the cache, made for one tree, holds them bare.
// Asked once per element, so it is a flat table probed in place: a tree has
// few distinct keys.
class ClassCache
{
public:
    // The slot count must stay a power of two, since probing wraps with a mask; grow() keeps this
    // by doubling.
    ClassCache() : m_slots(64) { }

    // Linear probing that ends at the first empty slot. This works because entries are never
    // removed and at least half of the slots stay free. The returned pointer is good only until
    // the next emplace, which may move the table.
    ElementClass **find(const ClassKey &key)
    {
        for (size_t i = slotOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot &s = m_slots[i];
            if (!s.cls)
                return nullptr;
            if (s.key == key)
                return &s.cls;
        }
    }

    void emplace(const ClassKey &key, ElementClass *cls)
    {
        // A null class marks a free slot, so it can't be stored; a key without a class is looked
        // up anew each time.
        if (!cls)
            return;
        // Keeps the table at most half full: with 64 slots the 33rd entry gives 66 > 64 and
        // doubles it to 128.
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        place(key, cls);
        ++m_used;
    }

private:
    struct Slot
    {
        ClassKey key {};
        ElementClass *cls = nullptr;
    };

    // Name and parent name are multiplied by different constants, so an element named like its
    // parent doesn't cancel itself out. Multiplying carries differences upward, hence the index is
    // taken from bit 32 on.
    size_t slotOf(const ClassKey &k) const
    {
        auto bits = [](const void *p) { return reinterpret_cast<uintptr_t>(p); };
        uint64_t h = bits(k.name) * 0x9e3779b97f4a7c15ULL;
        h ^= bits(k.ns) + (h >> 29);
        h ^= bits(k.parentName) * 0xc2b2ae3d27d4eb4fULL;
        h ^= bits(k.parentNs) + (h >> 31);
        h *= 0x165667b19e3779f9ULL;
        return size_t(h >> 32) & (m_slots.size() - 1);
    }

    // Expects a key not yet in the table and a free slot. It leaves m_used alone so that grow()
    // can use it to move entries.
    void place(const ClassKey &key, ElementClass *cls)
    {
        size_t i = slotOf(key);
        while (m_slots[i].cls)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = Slot {key, cls};
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        // After the swap m_slots is the empty doubled table. Slots depend on the table size, so
        // each entry has to be placed again.
        old.swap(m_slots);
        for (const Slot &s : old)
            if (s.cls)
                place(s.key, s.cls);
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

// With interned names: the parent's part of the key is the same for all
// siblings, and a sibling named as the one before has its class, when the
// table chose that.
void classTreeCached(ElementClassLookUp *lookup, xmlNode *first, ClassCache &cache)
{
    const xmlNode *p = first->parent && first->parent->type == XML_ELEMENT_NODE ? first->parent : nullptr;
    const void *parentName = p ? p->name : nullptr;
    const void *parentNs = p ? p->ns : nullptr;
    const xmlChar *lastName = nullptr;
    const xmlNs *lastNs = nullptr;
    ElementClass *lastCls = nullptr;
    for (xmlNode *c = first; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        ElementClass *cls = nullptr;
        ClassPtr found; // a class the lookup makes lives while it is assigned
        if (lastCls && c->name == lastName && c->ns == lastNs) {
            cls = lastCls;
        } else {
            // A namespace by its declaration: one repeated on several elements
            // is a key of its own, which only costs another lookup.
            const ClassKey key {c->name, c->ns, parentName, parentNs};
            // The lookup may clear this flag; its answer then holds for this element alone and is
            // neither cached nor passed on to the next sibling.
            bool byTable = true;
            if (ElementClass **hit = cache.find(key)) {
                cls = *hit;
            } else {
                found = lookup->lookup(wrapNode(c), &byTable);
                cls = found.get();
                if (byTable)
                    cache.emplace(key, cls);
            }
            lastName = c->name;
            lastNs = c->ns;
            lastCls = byTable ? cls : nullptr;
        }
        setNodeClass(c, cls);
        if (c->children)
            classTreeCached(lookup, c->children, cache);
    }
}

// The uncached walk, for trees whose names aren't interned or when there is no lookup. It asks
// once per element and compares no addresses.
void classTree(ElementClassLookUp *lookup, xmlNode *node)
{
    for (xmlNode *c = node; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        // a class the lookup makes lives while it is assigned
        const ClassPtr found = lookup ? lookup->lookup(wrapNode(c)) : DefaultElementClass();
        setNodeClass(c, found.get());
        classTree(lookup, c->children);
    }
}

} // namespace

Element XMLClassParser::Loads(const std::string &xml_string) { return Adopt(parseDocument(xml_string, false)); }

Element XMLClassParser::Adopt(xmlDoc *doc)
{
    auto arena = Arena::create(doc, weak_from_this().lock());
    xmlNode *root = xmlDocGetRootElement(doc);
    if (!root)
        throw XmlError("Document is empty");
    // Comparing names by address is valid only if they come from the document's dictionary. The
    // root's name serves as the sample for the whole tree.
    const bool interned = doc->dict && xmlDictOwns(doc->dict, root->name) == 1;
    if (ClassLookup && interned) {
        ClassCache cache;
        classTreeCached(ClassLookup.get(), root, cache);
    } else {
        classTree(ClassLookup.get(), root);
    }
    return wrapNode(root);
}

std::pair<Element, std::optional<ValidationError>> XMLClassParser::LoadXMLString(const std::string &xml_string)
{
    return LoadXMLDocument(parseDocument(xml_string, false));
}

std::pair<Element, std::optional<ValidationError>> XMLClassParser::LoadXMLDocument(xmlDoc *doc)
{
    Element root = Adopt(doc);
    if (!m_schema || !m_schema->schema)
        return {root, std::nullopt};
    xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(m_schema->schema);
    LastError last;
    xmlSchemaSetValidStructuredErrors(vctxt, collectError, &last);
    int rc = xmlSchemaValidateDoc(vctxt, root.node()->doc);
    xmlSchemaFreeValidCtxt(vctxt);
    if (rc == 0)
        return {root, std::nullopt};
    ValidationError error;
    error.line = last.line;
    error.message = last.any ? last.message : std::string("Document is not valid");
    return {root, error};
}

std::string XMLClassParser::Dumps(const Element &element) const { return element.dumps(); }

// Declares nsmap first so that the tag's URI can reuse one of those declarations; otherwise the
// URI becomes the node's default namespace. The class is looked up last, once the node has its
// full name.
Element XMLClassParser::makeelement(const std::string &tag, const NamespaceMap &nsmap)
{
    auto arena = Arena::scratch(weak_from_this().lock());
    std::string uri, local;
    splitTag(tag, uri, local);
    xmlNode *node = xmlNewDocNode(arena->doc(), nullptr, BAD_CAST local.c_str(), nullptr);
    for (const auto &[prefix, href] : nsmap)
        xmlNewNs(node, BAD_CAST href.c_str(), prefix.empty() ? nullptr : BAD_CAST prefix.c_str());
    if (!uri.empty()) {
        xmlNs *ns = xmlSearchNsByHref(arena->doc(), node, BAD_CAST uri.c_str());
        if (!ns)
            ns = xmlNewNs(node, BAD_CAST uri.c_str(), nullptr);
        xmlSetNs(node, ns);
    }
    // The new node isn't linked into the scratch document's tree, so the arena has to be told of
    // it separately.
    arena->addDetached(node);
    Element e = wrapNode(node);
    ClassPtr cls = ClassLookup ? ClassLookup->lookup(e) : DefaultElementClass();
    setNodeClass(node, cls.get());
    return e;
}

Element XMLClassParser::CreateRoot()
{
    if (!BaseClass)
        return Element();
    std::string tag = formatTag(BaseClass->first);
    Element root = makeelement(tag, {});
    xmlNode *node = root.node();
    // Redo the declarations in order on the new root.
    xmlFreeNsList(node->nsDef);
    // makeelement may have pointed ns at a declaration just freed, so both pointers are cleared
    // before the namespace is resolved again.
    node->nsDef = nullptr;
    node->ns = nullptr;
    for (const auto &[prefix, uri] : RootNSMAP)
        xmlNewNs(node, BAD_CAST uri.c_str(), prefix.empty() ? nullptr : BAD_CAST prefix.c_str());
    if (auto uri = namespaceOf(formatTag("x"))) {
        xmlNs *ns = xmlSearchNsByHref(node->doc, node, BAD_CAST uri->c_str());
        if (!ns)
            ns = xmlNewNs(node, BAD_CAST uri->c_str(), nullptr);
        xmlSetNs(node, ns);
    }
    root.call("_init_");
    return root;
}

Value XMLClassParser::GetElementClass(
    const std::string &element_tag, const std::optional<std::string> &parent_tag) const
{
    if (!ClassLookup)
        return Value();
    std::optional<std::string> parent;
    if (parent_tag)
        parent = formatTag(*parent_tag);
    return ClassLookup->GetElementClass(formatTag(element_tag), parent, Value());
}

Element XMLClassParser::CreateElement(
    const std::string &element_tag, const std::optional<std::string> &parent_tag, std::optional<long> class_idx)
{
    Value element_class = GetElementClass(element_tag, parent_tag);
    ClassPtr cls;
    if (element_class.isList()) {
        const List &candidates = *element_class.toList();
        long n = long(candidates.size());
        // Indexes count from either end: with three candidates -3 to 2 are accepted, and -1 picks
        // number 2. A missing index is an error even for a single candidate in a list.
        if (!class_idx || *class_idx >= n || *class_idx < -n)
            throw ValueError("No corresponding class found!");
        long i = *class_idx < 0 ? n + *class_idx : *class_idx;
        Value c = candidates[size_t(i)];
        // A candidate may be given by name and is then resolved by a second lookup.
        if (c.isText())
            c = ClassLookup->GetElementClass(c.toText());
        cls = c.isClass() ? c.toClass() : nullptr;
    } else if (element_class.isClass()) {
        cls = element_class.toClass();
    }
    return CreateElementFromClass(cls, element_tag);
}

Element XMLClassParser::CreateElementFromClass(const ClassPtr &element_class, std::optional<std::string> element_tag)
{
    std::string name = element_tag ? *element_tag : (element_class ? element_class->name() : std::string());
    std::string etag = formatTag(name);
    // Registers the chosen class before makeelement asks the lookup. It is withdrawn on success
    // and on failure alike, and before _init_, so that elements made there are looked up normally.
    if (ClassLookup && element_class)
        ClassLookup->SetLookupResult(etag, element_class);
    Element e;
    try {
        e = makeelement(etag);
    } catch (...) {
        if (ClassLookup)
            ClassLookup->ResetLookupResult();
        throw;
    }
    if (ClassLookup)
        ClassLookup->ResetLookupResult();
    e.call("_init_");
    return e;
}

namespace {

// Recurses through the included factories, so these must not form a cycle.
void bindParser(ClassFactory &factory, XMLClassParser *parser)
{
    factory.Parser = parser;
    for (const auto &included : factory.IncludedFactories)
        if (included)
            bindParser(*included, parser);
}

} // namespace

XMLClassParserPtr GenerateParser(const ClassFactoryPtr &factory, const std::string &xsdstring, XmlDocPtr parsed)
{
    auto parser = std::make_shared<XMLClassParser>();
    parser->Factory = factory;
    bindParser(*factory, parser.get());
    auto &all = factory->CreateClasses();
    // Bound a second time to reach factories that were included while the classes were created.
    bindParser(*factory, parser.get());
    const auto *classes = all.find(factory->FileName);
    std::vector<std::pair<std::string, ClassPtr>> bases;
    if (classes)
        for (const auto &[key, cls] : *classes) {
            const Value *flag = cls->classmembers.find("IsBaseClass");
            if (flag && flag->truthy())
                bases.emplace_back(key, cls);
        }
    std::optional<std::pair<std::string, ClassPtr>> base;
    // Only a single flagged class becomes the base; with none or several, CreateRoot returns an
    // empty Element.
    if (bases.size() == 1)
        base = bases.front();
    NamespaceMap nsmap;
    for (const auto &[prefix, uri] : factory->NSMAP)
        nsmap[prefix] = uri;
    parser->initMembers(nsmap, factory->etreeNamespaceFormat, base, xsdstring, std::move(parsed));
    // The root's declarations follow the order of the schema's declarations.
    std::vector<std::pair<std::string, std::string>> ordered;
    for (const auto &[prefix, uri] : factory->NSMAP)
        for (const auto &entry : parser->RootNSMAP)
            if (entry.second == uri && (entry.first == prefix || entry.first.empty()))
                ordered.push_back(entry);
    // The new order is taken only if the counts agree. Two prefixes for the target URI give two
    // entries with an empty prefix, each matched twice: 4 against 2, so the old order stays.
    if (ordered.size() == parser->RootNSMAP.size())
        parser->RootNSMAP = ordered;
    parser->set_element_class_lookup(std::make_unique<ElementClassLookUp>(factory->ComputedClassesLookUp));
    return parser;
}

} // namespace xmlbinding
