// Named accessors, initialisation, choice accessors, element descriptions and
// the path setter of generated classes.
#include "ContentInfos.h"
#include "Errors.h"
#include "GeneratedClass.h"
#include "Models.h"
#include "XMLClassParser.h"

namespace xmlbinding {

namespace {

// Argument 0 is the element an operation is called on; its own arguments start at index 1.
Element self(const Args &args) { return args.at(0).toElement(); }

// An argument that was left out reads as none. The static gives the returned reference something
// that outlives the call.
const Value &arg(const Args &args, size_t i)
{
    static const Value none;
    return i < args.size() ? args[i] : none;
}

// Only a missing member is turned into none; other errors pass on to the caller.
Value readOrNone(const Element &e, const std::string &name)
{
    try {
        return e.get(name);
    } catch (const MissingMemberError &) {
        return Value();
    }
}

// Tells whether one more item fits, so count is the number before adding: with a maximum of 3, a
// count of 2 passes and 3 is refused. A maximum that is neither a number nor "unbounded" leaves no
// room.
bool roomFor(const Value &maxOccurs, size_t count)
{
    if (maxOccurs.isText() && maxOccurs.toText() == "unbounded")
        return true;
    return maxOccurs.isInt() && Integer(count) < maxOccurs.toInt();
}

std::string num(const Value &v)
{
    return v.isInt() ? integerToString(v.toInt()) : (v.isText() ? v.toText() : v.repr());
}

// The named operation of the base class, or null where there is no base or it has none.
const Value *baseOperation(const RecordPtr &classinfos, const char *name)
{
    const Value &base = classinfos->get("base");
    if (!base.isClass())
        return nullptr;
    const Value *op = base.toClass()->findMember(name);
    return op && op->isFunction() ? op : nullptr;
}

// Brings a member to one shape: none becomes an empty list and a single value a list of one. The
// list is a copy, so changes to it reach the element only through a later set.
List listOf(const Value &v)
{
    if (v.isList())
        return *v.toList();
    if (v.isNone())
        return {};
    return {v};
}

// Negative numbers are refused instead of counting from the end of the list.
Integer toIndex(const Value &v)
{
    Integer i = v.toInt();
    if (i < 0)
        throw IndexError("Negative index " + integerToString(i) + " isn't supported");
    return i;
}

// A new element of a choice alternative, not yet placed.
Element newAlternative(ClassFactory &factory, const RecordPtr &alternative, const std::string &t)
{
    // A sequence, or an alternative without a type, has no single element that could be made for
    // its name.
    if (alternative->typeIs("sequence") || !alternative->has("elmt_type"))
        throw ValueError(formatMessage("\"%s\" choice type can't be created by type!", t));
    RecordPtr type = resolveField(factory, alternative, "elmt_type");
    if (type->kind() == SIMPLETYPE) {
        // A simple type has no element of its own, so the parser makes a bare one and the initial
        // value is written into it as text, in the form the type's generate gives.
        if (!factory.Parser)
            throw ValueError("No parser bound to the class factory");
        Element e = factory.Parser->makeelement(factory.format(t));
        e.setText(callGenerate(type->get("generate"), type->get("initial")()));
        return e;
    }
    Value v = type->get("initial")();
    if (!v.isElement())
        throw ValueError(formatMessage("\"%s\" choice type can't be created by type!", t));
    Element e = v.toElement();
    // The type makes the element without knowing which alternative it is for, so the tag is set
    // here.
    e.setTag(factory.format(t));
    return e;
}

// Records without a text name are left out and therefore can't be picked by type.
std::shared_ptr<OrderedMap<std::string, RecordPtr>> alternativesMap(const ListPtr &choices)
{
    auto map = std::make_shared<OrderedMap<std::string, RecordPtr>>();
    for (const auto &c : *choices)
        if (c.isRecord() && c.toRecord()->get("name").isText())
            map->set(c.toRecord()->get("name").toText(), c.toRecord());
    return map;
}

// An unknown name throws, so callers can use the record without a null check.
RecordPtr alternativeOf(const OrderedMap<std::string, RecordPtr> &map, const std::string &t)
{
    const RecordPtr *r = map.find(t);
    if (!r)
        throw ValueError(formatMessage("Unknown \"%s\" choice type for \"content\"!", t));
    return *r;
}

} // namespace

namespace {

// Counts the nesting of one walk over an element's type and stops it where a
// type that holds itself would make it endless; `format` names the element.
class NestingGuard
{
public:
    NestingGuard(int &depth, const char *format, const Element &e) : m_depth(depth)
    {
        // Level 200 is still accepted and level 201 throws. The count is taken back by hand
        // because the destructor doesn't run for an object whose constructor throws.
        if (++m_depth > 200) {
            --m_depth;
            throw ValueError(formatMessage(format, e.getLocalTag()));
        }
    }
    ~NestingGuard() { --m_depth; }
    // A copy would count down a second time for one level.
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;

private:
    // Refers to the counter of one walk, so initialising and describing are counted apart from
    // each other.
    int &m_depth;
};

// Required children of a type that requires itself would nest without end.
thread_local int initDepth = 0;

} // namespace

Function generateInitMethod(ClassFactory &factory, const RecordPtr &classinfos)
{
    // The function keeps a plain pointer, here and in the other generators that do so, so the
    // factory must outlive the classes made with it.
    ClassFactory *f = &factory;
    return [f, classinfos](const Args &args) -> Value {
        Element e = self(args);
        NestingGuard depth(initDepth, "Required children of \"%s\" nest without end!", e);
        // The base goes first, so that its required children stand before those of the derived
        // class.
        if (const Value *baseInit = baseOperation(classinfos, "_init_"))
            (*baseInit)({Value(e)});
        const Value &attributes = classinfos->get("attributes");
        if (attributes.isList())
            for (const auto &a : *attributes.toList()) {
                if (!a.isRecord())
                    continue;
                const RecordPtr &attr = a.toRecord();
                RecordPtr type = resolveField(*f, attr, "attr_type");
                // Optional attributes stay absent; a required one gets the initial value of its
                // type, written as text by generate.
                if (attr->get("use") == Value("required"))
                    e.setAttribute(
                        attr->get("name").toText(), callGenerate(type->get("generate"), type->get("initial")()));
            }
        const Value &elements = classinfos->get("elements");
        if (elements.isList())
            for (const auto &m : *elements.toList()) {
                // A choice stays empty, since no alternative has been picked at this point.
                if (!m.isRecord() || m.toRecord()->kind() == CHOICE)
                    continue;
                for (const Element &child : GetElementInitialValue(*f, m.toRecord()))
                    e.append(child);
            }
        return Value();
    };
}

Function generateSetMethod(const std::string &attr)
{
    // Called without a value it sets none, which is what the delete method does.
    return [attr](const Args &args) -> Value {
        self(args).set(attr, arg(args, 1));
        return Value();
    };
}

Function generateGetMethod(const std::string &attr)
{
    // A member that the class doesn't have reads as none here instead of throwing.
    return [attr](const Args &args) -> Value { return readOrNone(self(args), attr); };
}

// Gives a member its initial value. Attributes and simple-typed children take a plain value, while
// a complex child is made as an element, tagged, placed and, where needed, initialised.
Function generateAddMethod(const std::string &attr, ClassFactory &factory, const RecordPtr &infos)
{
    ClassFactory *f = &factory;
    return [attr, f, infos](const Args &args) -> Value {
        Element e = self(args);
        int kind = infos->kind();
        if (kind == ATTRIBUTE) {
            RecordPtr type = resolveField(*f, infos, "attr_type");
            // An attribute with a default isn't written.
            if (infos->has("default"))
                return Value();
            e.set(attr, type->get("initial")());
            return Value();
        }
        if (kind == ELEMENT) {
            RecordPtr type = resolveField(*f, infos, "elmt_type");
            Value initial = type->get("initial")();
            if (!initial.isElement()) {
                // A simple-typed child: write its initial value.
                e.set(attr, initial);
                return Value();
            }
            Element child = initial.toElement();
            // The tag comes before the set, so that the child goes into the tree under the
            // member's own name.
            child.setTag(f->format(attr));
            e.set(attr, Value(child));
            // Elements made through the parser are initialised already.
            if (type->kind() != COMPILEDCOMPLEXTYPE)
                child.call("_init_");
            return Value();
        }
        throw ValueError("Invalid class attribute!");
    };
}

Function generateDeleteMethod(const std::string &attr)
{
    return [attr](const Args &args) -> Value {
        self(args).set(attr, Value());
        return Value();
    };
}

namespace {

// Adds one value to a repeated member; without an index it goes to the end. Callers check
// beforehand that there is room.
void placeRepeated(const Element &e, const std::string &attr, const RecordPtr &type, const List &current,
    const Value &value, std::optional<Integer> index)
{
    bool simple = type->kind() == SIMPLETYPE;
    // With no item yet there is no neighbour to place the new one beside, so set has to find its
    // place among the children.
    if (current.empty()) {
        e.set(attr, Value(List {value}));
        return;
    }
    if (simple) {
        // The read gives values: write the whole member again.
        List values = current;
        // An index past the end is cut to the end: with 3 values, index 9 becomes 3.
        size_t at = index ? size_t(std::min<Integer>(*index, Integer(values.size()))) : values.size();
        values.insert(values.begin() + long(at), value);
        e.set(attr, Value(values));
        return;
    }
    if (!value.isElement())
        throw ValueError(formatMessage("'%s' needs element values, not %s", attr, value.repr()));
    if (!index) {
        // Placing beside an existing item keeps the items of the member together and leaves the
        // other children where they are.
        current.back().toElement().addnext(value.toElement());
    } else if (*index == 0) {
        // The first place has no item before it, so the new element goes in front of the current
        // first one.
        current.front().toElement().addprevious(value.toElement());
    } else {
        // The new element goes after the item before its place. With 3 items, index 2 gives item 1
        // as neighbour, and index 9 is cut to item 2, the last.
        size_t at = size_t(std::min<Integer>(*index - 1, Integer(current.size()) - 1));
        current[at].toElement().addnext(value.toElement());
    }
}

} // namespace

Function generateAppendMethod(
    const std::string &attr, const Value &maxOccurs, ClassFactory &factory, const RecordPtr &infos)
{
    ClassFactory *f = &factory;
    return [attr, maxOccurs, f, infos](const Args &args) -> Value {
        Element e = self(args);
        RecordPtr type = resolveField(*f, infos, "elmt_type");
        List current = listOf(e.get(attr));
        // The check comes before the first change, so a refused append leaves the element as it
        // was.
        if (!roomFor(maxOccurs, current.size()))
            throw ValueError(formatMessage("There can't be more than %d values in \"%s\"!", num(maxOccurs), attr));
        placeRepeated(e, attr, type, current, arg(args, 1), std::nullopt);
        return Value();
    };
}

Function generateInsertMethod(
    const std::string &attr, const Value &maxOccurs, ClassFactory &factory, const RecordPtr &infos)
{
    ClassFactory *f = &factory;
    return [attr, maxOccurs, f, infos](const Args &args) -> Value {
        Element e = self(args);
        // The index is argument 1 and the value argument 2, while append takes its value as
        // argument 1.
        Integer index = toIndex(arg(args, 1));
        RecordPtr type = resolveField(*f, infos, "elmt_type");
        List current = listOf(e.get(attr));
        if (!roomFor(maxOccurs, current.size()))
            throw ValueError(formatMessage("There can't be more than %d values in \"%s\"!", num(maxOccurs), attr));
        placeRepeated(e, attr, type, current, arg(args, 2), index);
        return Value();
    };
}

Function generateRemoveMethod(const std::string &attr, const Value &minOccurs)
{
    return [attr, minOccurs](const Args &args) -> Value {
        Element e = self(args);
        List current = listOf(e.get(attr));
        // A minimum that isn't a number counts as 0. With a minimum of 1, two items can lose one,
        // but a single item stays.
        Integer minimum = minOccurs.isInt() ? minOccurs.toInt() : 0;
        if (!(Integer(current.size()) > minimum))
            throw ValueError(formatMessage("There can't be less than %d values in \"%s\"!", num(minOccurs), attr));
        Integer index = toIndex(arg(args, 1));
        // An index past the end is an error here, while insert cuts it to the end.
        if (index >= Integer(current.size()))
            throw IndexError("list index out of range");
        const Value &item = current[size_t(index)];
        // An element is taken out of the tree directly. Simple values were read as copies, so the
        // shortened list is written back as a whole.
        if (item.isElement()) {
            e.remove(item.toElement());
        } else {
            current.erase(current.begin() + long(index));
            e.set(attr, Value(current));
        }
        return Value();
    };
}

Function generateCountMethod(const std::string &attr)
{
    // An absent member counts as 0 and a single value as 1, because listOf gives both as lists.
    return [attr](const Args &args) -> Value { return Value(Integer(listOf(self(args).get(attr)).size())); };
}

Function generateGetChoicesMethod(const ListPtr &choice_types)
{
    // The answer depends on the type alone, so the element passed in isn't looked at.
    return [choice_types](const Args &) -> Value {
        List names;
        for (const auto &c : *choice_types)
            if (c.isRecord())
                names.push_back(c.toRecord()->get("name"));
        return Value(std::move(names));
    };
}

Function generateSetChoiceByTypeMethod(ClassFactory &factory, const ListPtr &choice_types)
{
    ClassFactory *f = &factory;
    // The names are looked up in a map made once, when the class is generated, and shared by the
    // calls of this method.
    auto map = alternativesMap(choice_types);
    return [f, map](const Args &args) -> Value {
        Element e = self(args);
        std::string t = arg(args, 1).toText();
        Element created = newAlternative(*f, alternativeOf(*map, t), t);
        e.set("content", Value(created));
        // The new element is handed back so that the caller can fill it in.
        return Value(created);
    };
}

namespace {

// Serves both append and insert by type, which differ in where the type name stands: argument 1
// for append, argument 2 for insert, whose argument 1 is the index.
Function choiceAdder(const Value &maxOccurs, ClassFactory &factory, const ListPtr &choice_types, bool insert)
{
    ClassFactory *f = &factory;
    auto map = alternativesMap(choice_types);
    return [f, map, maxOccurs, insert](const Args &args) -> Value {
        Element e = self(args);
        std::string t = arg(args, insert ? 2 : 1).toText();
        RecordPtr alternative = alternativeOf(*map, t);
        if (alternative->has("elmt_type"))
            resolveField(*f, alternative, "elmt_type");
        // Counted before the element is made, so a full content is refused without any change.
        if (!roomFor(maxOccurs, listOf(e.get("content")).size()))
            throw ValueError(formatMessage("There can't be more than %d values in \"content\"!", num(maxOccurs)));
        Element created = newAlternative(*f, alternative, t);
        // Placing goes by operation name, so the element's own class decides how its content is
        // added.
        if (insert)
            e.call("insertcontent", {arg(args, 1), Value(created)});
        else
            e.call("appendcontent", {Value(created)});
        return Value(created);
    };
}

} // namespace

Function generateAppendChoiceByTypeMethod(const Value &maxOccurs, ClassFactory &factory, const ListPtr &choice_types)
{
    return choiceAdder(maxOccurs, factory, choice_types, false);
}

Function generateInsertChoiceByTypeMethod(const Value &maxOccurs, ClassFactory &factory, const ListPtr &choice_types)
{
    return choiceAdder(maxOccurs, factory, choice_types, true);
}

// Sums up what values a type takes: its enumeration if there is one, else a record of limits, else
// just the type name.
Value gettypeinfos(const std::string &name, const Value &facets)
{
    if (facets.isRecord()) {
        const Record &f = *facets.toRecord();
        // A facet entry is a list whose first item is the value. An entry that is missing or empty
        // reads as none.
        auto part = [&](const char *key) -> Value {
            const Value &entry = f.get(key);
            if (entry.isList() && !entry.toList()->empty())
                return (*entry.toList())[0];
            return Value();
        };
        if (f.has("enumeration") && !part("enumeration").isNone())
            return part("enumeration");
        // The key only shows that the type can have limits; whether one is set is tested further
        // down. Inclusive limits are preferred over exclusive ones.
        if (f.has("maxInclusive")) {
            Value mx, mn;
            // Turns an exclusive limit into an inclusive one: for integers, a maximum below 10
            // becomes 9 and a minimum above 0 becomes 1.
            auto shifted = [](const Value &v, int by) -> Value {
                if (v.isInt())
                    return Value(v.toInt() + by);
                if (v.isFloat())
                    return Value(v.toFloat() + by);
                return v;
            };
            if (!part("maxInclusive").isNone())
                mx = part("maxInclusive");
            else if (!part("maxExclusive").isNone())
                mx = shifted(part("maxExclusive"), -1);
            if (!part("minInclusive").isNone())
                mn = part("minInclusive");
            else if (!part("minExclusive").isNone())
                mn = shifted(part("minExclusive"), 1);
            // One limit is enough; the other is then given as none.
            if (!mx.isNone() || !mn.isNone()) {
                RecordPtr limits = makeMap();
                limits->set("max", mx);
                limits->set("min", mn);
                return Value(limits);
            }
        }
    }
    return Value(name);
}

namespace {

Value describeType(const Value &type)
{
    // A type that isn't a record has nothing to describe and gives none.
    if (!type.isRecord())
        return Value();
    const RecordPtr &t = type.toRecord();
    std::string basename = t->get("basename").isText() ? t->get("basename").toText() : std::string();
    return gettypeinfos(basename, t->get("facets"));
}

// Describes a leaf, that is an attribute or a simple-typed child, so the list of children starts
// and stays empty here.
RecordPtr description(const Value &name, const Value &type, const Value &value, const Value &use)
{
    RecordPtr r = makeMap();
    r->set("name", name);
    r->set("type", type);
    r->set("value", value);
    r->set("use", use);
    r->set("children", Value(List {}));
    return r;
}

// A missing member gives empty text where readOrNone gives none, so the value in a description can
// be shown as it is.
Value readOrEmpty(const Element &e, const std::string &name)
{
    try {
        return e.get(name);
    } catch (const MissingMemberError &) {
        return Value(std::string());
    }
}

Value callInfos(const Element &e, const Value &name, const Value &path, bool derived)
{
    // The call goes by name, so each element is described by the operation of its own class.
    return e.call("getElementInfos", {name, path, Value(derived)});
}

} // namespace

Function generateGetElementAttributes(ClassFactory &, const RecordPtr &classinfos)
{
    return [classinfos](const Args &args) -> Value {
        Element e = self(args);
        List out;
        // The base operation runs on the same element, so its entries carry this element's values
        // and stand before the derived ones.
        if (const Value *baseOp = baseOperation(classinfos, "getElementAttributes"))
            out = listOf((*baseOp)({Value(e)}));
        const Value &attributes = classinfos->get("attributes");
        if (attributes.isList())
            for (const auto &a : *attributes.toList()) {
                if (!a.isRecord())
                    continue;
                const RecordPtr &attr = a.toRecord();
                if (attr->get("use") == Value("prohibited"))
                    continue;
                RecordPtr d = makeMap();
                d->set("name", attr->get("name"));
                d->set("use", attr->get("use"));
                d->set("type", describeType(attr->get("attr_type")));
                d->set("value", readOrEmpty(e, attr->get("name").toText()));
                out.emplace_back(d);
            }
        return Value(std::move(out));
    };
}

namespace {

// A type whose optional child is of its own type would be described without end.
thread_local int describeDepth = 0;

} // namespace

Function generateGetElementInfos(ClassFactory &, const RecordPtr &classinfos)
{
    // Works in two ways. With a path it walks down to one member and describes that; without a
    // path it describes the whole element with its children. The derived flag is set when a
    // derived class asks its base for its share.
    return [classinfos](const Args &args) -> Value {
        Element e = self(args);
        NestingGuard depth(describeDepth, "The description of \"%s\" nests without end!", e);
        Value name = arg(args, 1);
        Value path = arg(args, 2);
        bool derived = arg(args, 3).truthy();
        const Value &attributes = classinfos->get("attributes");
        const Value &elements = classinfos->get("elements");
        auto findAttr = [&](const std::string &n) -> RecordPtr {
            if (attributes.isList())
                for (const auto &a : *attributes.toList())
                    if (a.isRecord() && a.toRecord()->get("name") == Value(n)
                        && a.toRecord()->get("use") != Value("prohibited"))
                        return a.toRecord();
            return nullptr;
        };
        // The loop doesn't stop at a hit, so the last member of a name is the one that counts.
        auto findElement = [&](const std::string &n) -> RecordPtr {
            RecordPtr found;
            if (elements.isList())
                for (const auto &m : *elements.toList())
                    if (m.isRecord() && m.toRecord()->get("name") == Value(n))
                        found = m.toRecord();
            return found;
        };
        // A type that isn't a record gives -1, which equals no kind, so it is handled like a
        // complex one.
        auto elementTypeKind = [](const RecordPtr &m) {
            const Value &t = m->get("elmt_type");
            return t.isRecord() ? t.toRecord()->kind() : -1;
        };

        if (!path.isNone()) {
            std::string whole = path.toText();
            // The path is split at its first dot: a.b.c gives a as head and b.c as rest. Without a
            // dot the whole path is the head and rest is none.
            size_t dot = whole.find('.');
            std::string head = whole.substr(0, dot);
            Value rest = dot == std::string::npos ? Value() : Value(whole.substr(dot + 1));
            if (RecordPtr attr = findAttr(head)) {
                // An attribute has nothing below it, so a rest makes the path wrong.
                if (!rest.isNone())
                    throw ValueError("Wrong path: " + whole);
                return Value(
                    description(name, describeType(attr->get("attr_type")), readOrEmpty(e, head), Value("required")));
            }
            if (RecordPtr member = findElement(head)) {
                if (elementTypeKind(member) == SIMPLETYPE) {
                    if (!rest.isNone())
                        throw ValueError("Wrong path: " + whole);
                    return Value(description(
                        name, describeType(member->get("elmt_type")), readOrEmpty(e, head), Value("required")));
                }
                if (head == "content") {
                    Value chosen = e.get("content");
                    if (!chosen.isElement())
                        throw MissingMemberError("'" + e.elementClass().name() + "' has no content");
                    Element c = chosen.toElement();
                    return callInfos(c, Value(c.getLocalTag()), path, false);
                }
                // Only a single child can be walked into; an absent one or a list ends in the
                // error below.
                Value child = readOrNone(e, head);
                if (!child.isElement())
                    throw ValueError("Wrong path: " + whole);
                return callInfos(child.toElement(), Value(head), rest, false);
            }
            // The chosen element isn't named in the path, so a head that this class doesn't know
            // is passed on to it with the path uncut.
            if (findElement("content")) {
                Value chosen = e.get("content");
                if (!chosen.isElement())
                    throw MissingMemberError("'" + e.elementClass().name() + "' has no content");
                return callInfos(chosen.toElement(), name, path, false);
            }
            if (const Value *baseOp = baseOperation(classinfos, "getElementInfos"))
                return (*baseOp)({Value(e), name, path, Value(derived)});
            throw ValueError("Wrong path: " + whole);
        }

        Value type("element"), value, use("required");
        List children;
        // A base asked by a derived class leaves its attributes out, because getElementAttributes
        // has already gathered those of the base and they would appear twice.
        if (!derived) {
            Value attrs = e.call("getElementAttributes");
            for (const auto &a : listOf(attrs))
                children.push_back(a);
        }
        if (const Value *baseOp = baseOperation(classinfos, "getElementInfos")) {
            Value baseInfos = (*baseOp)({Value(e), name, Value(), Value(true)});
            if (baseInfos.isRecord())
                for (const auto &c : listOf(baseInfos.toRecord()->get("children")))
                    children.push_back(c);
        }
        if (elements.isList())
            for (const auto &m : *elements.toList()) {
                if (!m.isRecord())
                    continue;
                const RecordPtr &member = m.toRecord();
                std::string memberName = member->get("name").isText() ? member->get("name").toText() : "";
                if (member->get("minOccurs") == Value(0))
                    use = Value("optional");
                // A choice is shown as the type of this element: a list of its alternatives, with
                // the chosen tag as value. The children of the chosen element are lifted into this
                // description, one level up.
                if (memberName == "content" && member->kind() == CHOICE) {
                    List alternatives;
                    for (const auto &c : listOf(member->get("choices")))
                        if (c.isRecord())
                            alternatives.emplace_back(List {c.toRecord()->get("name"), Value()});
                    type = Value(std::move(alternatives));
                    Value chosen = e.get("content");
                    if (!chosen.isElement()) {
                        value = Value(std::string());
                    } else {
                        Element c = chosen.toElement();
                        value = Value(c.getLocalTag());
                        Value infos = callInfos(c, value, Value(), false);
                        if (infos.isRecord())
                            for (const auto &child : listOf(infos.toRecord()->get("children")))
                                children.push_back(child);
                    }
                } else if (elementTypeKind(member) == SIMPLETYPE) {
                    RecordPtr d = makeMap();
                    d->set("name", Value(memberName));
                    d->set("require", Value(member->get("minOccurs") != Value(0)));
                    d->set("type", describeType(member->get("elmt_type")));
                    d->set("value", readOrNone(e, memberName));
                    children.emplace_back(d);
                } else {
                    Value child = readOrNone(e, memberName);
                    // An absent child is described from a fresh element that isn't put into the
                    // tree, so reading a description doesn't change the model. Such fresh children
                    // can go on without end when a type holds itself, which the guard stops.
                    if (child.isNone() && member->get("elmt_type").isRecord()) {
                        const Value &initial = member->get("elmt_type").toRecord()->get("initial");
                        if (initial.isFunction())
                            child = initial();
                    }
                    // A repeated member reads as a list and gets no entry.
                    if (child.isElement())
                        children.push_back(callInfos(child.toElement(), Value(memberName), Value(), false));
                }
            }
        RecordPtr r = makeMap();
        r->set("name", name);
        r->set("type", type);
        r->set("value", value);
        r->set("use", use);
        r->set("children", Value(std::move(children)));
        return Value(r);
    };
}

Function generateSetElementValue(ClassFactory &, const RecordPtr &classinfos)
{
    // Both maps are filled once, when the class is generated, and shared by later calls.
    // Prohibited attributes are left out, so a path can't reach them.
    auto attributes = std::make_shared<OrderedMap<std::string, RecordPtr>>();
    auto elements = std::make_shared<OrderedMap<std::string, RecordPtr>>();
    if (classinfos->get("attributes").isList())
        for (const auto &a : *classinfos->get("attributes").toList())
            if (a.isRecord() && a.toRecord()->get("use") != Value("prohibited") && a.toRecord()->get("name").isText())
                attributes->set(a.toRecord()->get("name").toText(), a.toRecord());
    if (classinfos->get("elements").isList())
        for (const auto &m : *classinfos->get("elements").toList())
            if (m.isRecord() && m.toRecord()->get("name").isText())
                elements->set(m.toRecord()->get("name").toText(), m.toRecord());
    return [classinfos, attributes, elements](const Args &args) -> Value {
        Element e = self(args);
        Value path = arg(args, 1);
        Value value = arg(args, 2);
        auto basename = [](const Value &type) {
            return type.isRecord() && type.toRecord()->get("basename").isText()
                ? type.toRecord()->get("basename").toText()
                : std::string();
        };
        // Without a path the value is the name of the choice alternative to switch to. Empty text
        // clears the content, which is allowed only where the minimum is 0. A class without
        // content ignores the call.
        if (path.isNone()) {
            if (const RecordPtr *content = elements->find("content")) {
                if (value == Value(std::string())) {
                    if ((*content)->get("minOccurs") == Value(0))
                        e.call("setcontent", {Value(List {})});
                    else
                        throw ValueError("\"content\" element is required!");
                } else {
                    e.call("setcontentbytype", {value});
                }
            }
            return Value();
        }
        std::string whole = path.toText();
        size_t dot = whole.find('.');
        std::string head = whole.substr(0, dot);
        Value rest = dot == std::string::npos ? Value() : Value(whole.substr(dot + 1));
        // Attributes are looked up before elements, so an attribute wins where both have the same
        // name.
        if (const RecordPtr *attr = attributes->find(head)) {
            if (!rest.isNone())
                throw ValueError("Wrong path: " + whole);
            const Value &type = (*attr)->get("attr_type");
            // A boolean is stored as given; values of other types go through the type's extract
            // first.
            if (basename(type) == "boolean") {
                e.set(head, value);
            } else if ((*attr)->get("use") == Value("optional") && value.isNone()) {
                // None resets an optional attribute: to its default, read by extract, or to absent
                // where it has none.
                if ((*attr)->has("default"))
                    e.set(head, callExtract(type.toRecord()->get("extract"), (*attr)->get("default"), false));
                else
                    e.set(head, Value());
            } else {
                e.set(head, callExtract(type.toRecord()->get("extract"), value, false));
            }
            return Value();
        }
        if (const RecordPtr *member = elements->find(head)) {
            const Value &type = (*member)->get("elmt_type");
            if (type.isRecord() && type.toRecord()->kind() == SIMPLETYPE) {
                if (!rest.isNone())
                    throw ValueError("Wrong path: " + whole);
                // Empty text takes an optional child away, while for a required one it is handed
                // to extract like any other value.
                if (basename(type) == "boolean")
                    e.set(head, value);
                else if ((*member)->get("minOccurs") == Value(0) && value == Value(std::string()))
                    e.set(head, Value());
                else
                    e.set(head, callExtract(type.toRecord()->get("extract"), value, false));
                return Value();
            }
            Value child = readOrNone(e, head);
            // A path carries no index, so it can't tell which item of a repeated member is meant.
            if (child.isList())
                throw ValueError("Wrong path: " + whole);
            // An absent optional child is made on the first write into it and placed before the
            // rest of the path is followed.
            if (child.isNone() && (*member)->get("minOccurs") == Value(0) && type.isRecord()
                && type.toRecord()->get("initial").isFunction()) {
                child = type.toRecord()->get("initial")();
                if (child.isElement())
                    e.set(head, child);
            }
            // When the path ends here rest is none, so the value then picks the child's own
            // content.
            if (child.isElement())
                child.toElement().call("setElementValue", {rest, value});
            return Value();
        }
        // As in the description, the chosen element isn't part of the path and gets it uncut.
        // Where nothing is chosen the call does nothing, while the description throws.
        if (elements->find("content")) {
            Value content = readOrNone(e, "content");
            if (content.isElement())
                content.toElement().call("setElementValue", {path, value});
            return Value();
        }
        // The base is asked last, after the members of this class and its content. Without a base
        // operation the call ends with no change and no error.
        if (const Value *baseOp = baseOperation(classinfos, "setElementValue"))
            (*baseOp)({Value(e), path, value});
        return Value();
    };
}

} // namespace xmlbinding
