/*
 * Builds element classes from the records that describe complex types. CreateClass settles the
 * base class, then walks attributes and elements, installs the operations of each member and
 * writes the resolved types back into the records. The structure pattern, the remaining operations
 * and the read and write hooks are made from those updated records, and the finished class is
 * entered in the factory's tables last. A class whose base is not ready is queued in ComputeAfter
 * instead. The pattern helpers turn element lists into a regular expression over child names, each
 * followed by a blank.
 */
#include "GeneratedClass.h"

#include "ContentInfos.h"
#include "Errors.h"
#include "Models.h"
#include "XMLClassParser.h"

#include <set>
#include <tuple>

namespace xmlbinding {

// An absent maxOccurs and any text other than "unbounded" count as not repeated; 1 is not
// repeated, 2 is.
bool isRepeated(const Value &maxOccurs)
{
    if (maxOccurs.isText())
        return maxOccurs.toText() == "unbounded";
    return maxOccurs.isInt() && maxOccurs.toInt() > 1;
}

namespace {

std::string num(const Value &v) { return v.isInt() ? integerToString(v.toInt()) : v.repr(); }

bool isUnbounded(const Value &v) { return v.isText() && v.toText() == "unbounded"; }

bool isNumber(const Value &v, Integer n) { return v.isInt() && v.toInt() == n; }

// Joins the members' patterns in order, calling itself for sequences inside a choice. Element a
// with default bounds followed by b with 0 to unbounded gives "(?:a )(?:b )*". The closing "$" is
// left to GetStructurePatternText, since the result may be nested.
std::string membersPattern(const Value &elements)
{
    std::string out;
    if (!elements.isList())
        return out;
    for (const auto &m : *elements.toList()) {
        if (!m.isRecord())
            continue;
        const Record &member = *m.toRecord();
        int kind = member.kind();
        if (kind == ANY) {
            // Works on a copy, so the relaxed minOccurs stays out of the caller's record.
            // CreateClass has set maxOccurs of its direct any-members to 1 by then, so those end
            // in ")?".
            RecordPtr copy = member.copy();
            copy->set("minOccurs", Value(0));
            out += ComputeMultiplicity("#text |#cdata-section |\\w* ", *copy);
        } else if (kind == CHOICE) {
            std::string joined;
            const Value &choices = member.get("choices");
            if (choices.isList()) {
                bool first = true;
                for (const auto &a : *choices.toList()) {
                    if (!a.isRecord())
                        continue;
                    const Record &alt = *a.toRecord();
                    std::string occurrence = alt.typeIs("sequence")
                        ? "(?:" + membersPattern(alt.get("elements")) + ")"
                        : (alt.get("name").isText() ? alt.get("name").toText() : std::string()) + " ";
                    // The bounds of each alternative apply inside those of the choice: a or b,
                    // once each, in a choice of 1 to unbounded, gives "(?:(?:a )|(?:b ))+".
                    joined += (first ? "" : "|") + ComputeMultiplicity(occurrence, alt);
                    first = false;
                }
            }
            out += ComputeMultiplicity(joined, member);
        } else if (member.get("name") == Value("content") && member.get("elmt_type").isRecord()
            && member.get("elmt_type").toRecord()->kind() == SIMPLETYPE) {
            // Simple content is a text child rather than an element, and it may be missing
            // whatever minOccurs says.
            out += "(?:#text |#cdata-section )?";
        } else {
            std::string name = member.get("name").isText() ? member.get("name").toText() : std::string();
            out += ComputeMultiplicity(name + " ", member);
        }
    }
    return out;
}

// A member declared by reference takes the local part of the referenced name; with neither name
// nor ref it is rejected.
std::string memberName(const Record &r)
{
    const Value &n = r.get("name");
    if (n.isText())
        return n.toText();
    const Value &ref = r.get("ref");
    if (ref.isText())
        return DecomposeQualifiedName(ref.toText()).second;
    throw ValueError("XSD structure not yet supported!");
}

// Depth of CreateClass frames, to tell a base still being built from a
// base whose creation can never finish.
thread_local int creationDepth = 0;

// Classes whose base is being resolved: meeting one again is a cycle.
thread_local std::set<std::pair<const ClassFactory *, std::string>> resolvingBase;

// Marks a class as having its base resolved for the life of the guard. When the insert fails the
// constructor throws, so this destructor does not run and the outer guard's entry stays. The
// factory is part of the entry, so equal keys in two factories do not clash.
struct BaseGuard
{
    BaseGuard(const ClassFactory *f, const std::string &key) : entry(f, key)
    {
        if (!resolvingBase.insert(entry).second)
            throw ValueError(formatMessage("Circular base type for \"%s\"!", key));
    }
    ~BaseGuard() { resolvingBase.erase(entry); }
    std::pair<const ClassFactory *, std::string> entry;
};

// A guard object, so the depth is also restored when CreateClass throws.
struct DepthGuard
{
    DepthGuard() { ++creationDepth; }
    ~DepthGuard() { --creationDepth; }
};

} // namespace

// Wraps name in a group with the quantifier for its bounds; a missing bound counts as 1. For "a ",
// 0 to 3 gives "(?:a ){0,3}" and 2 to unbounded gives "(?:a ){2,}". The group is kept even for
// exactly one, so that a choice passed as name stays together.
std::string ComputeMultiplicity(const std::string &name, const Record &infos)
{
    const Value &mn = infos.get("minOccurs");
    const Value &mx = infos.get("maxOccurs");
    Value minOccurs = mn.isNone() ? Value(1) : mn;
    Value maxOccurs = mx.isNone() ? Value(1) : mx;
    if (isNumber(minOccurs, 0)) {
        if (isUnbounded(maxOccurs))
            return "(?:" + name + ")*";
        if (isNumber(maxOccurs, 1))
            return "(?:" + name + ")?";
        return "(?:" + name + "){0," + num(maxOccurs) + "}";
    }
    if (isNumber(minOccurs, 1)) {
        if (isUnbounded(maxOccurs))
            return "(?:" + name + ")+";
        if (isNumber(maxOccurs, 1))
            return "(?:" + name + ")";
        return "(?:" + name + "){1," + num(maxOccurs) + "}";
    }
    if (isUnbounded(maxOccurs))
        return "(?:" + name + "){" + num(minOccurs) + ",}";
    return "(?:" + name + "){" + num(minOccurs) + "," + num(maxOccurs) + "}";
}

std::string GetStructurePatternText(const Record &classinfos)
{
    std::string base;
    if (classinfos.has("base")) {
        const Value &b = classinfos.get("base");
        if (b.isClass()) {
            const std::string &p = b.toClass()->structurePattern().pattern();
            // Drops the base's closing "$" so the derived members can follow: "(?:a )$" extended
            // by an optional b becomes "(?:a )(?:b )?$".
            base = p.empty() ? p : p.substr(0, p.size() - 1);
        }
    }
    std::string parts = membersPattern(classinfos.get("elements"));
    const Value &order = classinfos.get("order");
    // A missing or None order counts as ordered. Unordered content is accepted only when it adds
    // no members, because the pattern can express just one sequence.
    bool ordered = !classinfos.has("order") || order.isNone() || order.truthy();
    if (!ordered && !parts.empty())
        throw ValueError("XSD structure not yet supported!");
    return base + parts + "$";
}

RegexPtr GetStructurePattern(const Record &classinfos)
{
    return compileRegexDeferred(GetStructurePatternText(classinfos));
}

// The class is held weakly, so this function does not keep it alive, while the factory is a plain
// pointer and must outlive the function. Parser is read at call time and may therefore be bound
// after the class was made.
Value generateClassCreateFunction(ClassFactory &factory, const ClassPtr &class_definition)
{
    ClassFactory *f = &factory;
    std::weak_ptr<ElementClass> weak = class_definition;
    return makeInitial([f, weak]() -> Value {
        ClassPtr cls = weak.lock();
        if (!cls || !f->Parser)
            throw ValueError("No parser bound to the class factory");
        return Value(f->Parser->CreateElementFromClass(cls));
    });
}

// Returns the compiled record of the class, a text name when creation was queued, or None when the
// class is marked as computed but has no record yet. The key joins parent and name, so "body"
// under "project" becomes "project_body" and local types of different parents stay apart. The
// records in classinfos are changed in place.
Value ClassFactory::CreateClass(
    const std::string &name, const std::optional<std::string> &parent, const RecordPtr &classinfos, bool baseclass)
{
    DepthGuard depth;
    std::string key = parent ? *parent + "_" + name : name;
    if (AlreadyComputed.count(key)) {
        const Value *infos = ComputedClassesInfos.find(key);
        return infos ? *infos : Value();
    }

    ClassPtr baseClass;
    if (classinfos->has("base")) {
        const Value &baseRef = classinfos->get("base");
        if (baseRef.isClass()) {
            baseClass = baseRef.toClass();
        } else if (baseRef.isText()) {
            auto [prefix, baseName] = DecomposeQualifiedName(baseRef.toText());
            if (prefix == TargetNamespace)
                AddEquivalentClass(name, baseName);
            Value resolved;
            {
                // The guard covers the resolution alone. Its entry is gone before a queued
                // creation is tried again under the same key.
                BaseGuard guard(this, key);
                resolved = ExtractTypeInfos("base", name, baseRef);
            }
            if (resolved.isNone()) {
                // None means the base has no record yet. With an outer CreateClass running, that
                // call may still finish it; at depth 1 nothing is in progress that could, so this
                // is an error.
                if (creationDepth <= 1)
                    throw ValueError(formatMessage("Circular base type \"%s\"!", baseRef.toText()));
                // The key is not in AlreadyComputed at this point, so a later attempt runs in full
                // instead of ending at the check above.
                ComputeAfter.push_back({name, parent, classinfos, false});
                return Value(TargetNamespace ? *TargetNamespace + ":" + key : key);
            }
            if (resolved.isRecord() && resolved.toRecord()->get("name").isText()) {
                std::string baseKey = resolved.toRecord()->get("name").toText();
                // The current file's classes come first, so a class of the same name in another
                // file is taken only when this file has none.
                if (auto *own = ComputedClasses.find(FileName))
                    if (ClassPtr *c = own->find(baseKey))
                        baseClass = *c;
                if (!baseClass)
                    for (auto &[file, table] : ComputedClasses)
                        if (ClassPtr *c = table.find(baseKey)) {
                            baseClass = *c;
                            break;
                        }
            }
            if (!baseClass)
                throw ValueError("No class found for base type");
            // GetStructurePatternText extends the base's pattern only when it finds a class here,
            // not a name.
            classinfos->set("base", Value(baseClass));
        }
    }

    auto cls = std::make_shared<ElementClass>(name, baseClass ? baseClass : DefaultElementClass());
    auto &members = cls->classmembers;
    members.set("__doc__", classinfos->has("doc") ? classinfos->get("doc") : Value(std::string()));
    members.set("IsBaseClass", Value(baseclass));
    // Marked before the members are handled: a member type that leads back to this class then gets
    // None from the check at the top instead of recursing without end.
    AlreadyComputed.insert(key);

    // Stores straight into the table without raising the change count; the class is not yet
    // registered in the factory, unlike one changed through addOperation.
    auto addOp = [&](const std::string &opName, Function f) { members.set(opName, makeFunction(std::move(f))); };
    // Also records the address of the installed function, so that a getter put in its place later
    // can be told apart by comparing pointers.
    auto addGetter = [&](const std::string &member) {
        const Value &getter = members.set("get" + member, makeFunction(generateGetMethod(member)));
        cls->generatedGetters[member] = getter.toFunction().get();
    };

    const Value &attributes = classinfos->get("attributes");
    if (attributes.isList()) {
        for (const auto &a : *attributes.toList()) {
            if (!a.isRecord())
                continue;
            const RecordPtr &attr = a.toRecord();
            std::string attrName = memberName(*attr);
            const Value &written = attr->get("attr_type");
            // Unlike an element, an attribute cannot wait for its type: an unresolved or complex
            // type ends the creation.
            Value type = ExtractTypeInfos(attrName, name, written);
            std::string shown = written.isText() ? written.toText() : written.repr();
            if (type.isNone())
                throw ValueError(formatMessage("\"%s\" type unrecognized!", shown));
            if (!type.isRecord() || type.toRecord()->kind() != SIMPLETYPE)
                throw ValueError(formatMessage("\"%s\" type is not a simple type!", shown));
            // Add and delete exist for optional attributes alone; set and get are installed for
            // all of them.
            if (attr->get("use") == Value("optional")) {
                addOp("add" + attrName, generateAddMethod(attrName, *this, attr));
                addOp("delete" + attrName, generateDeleteMethod(attrName));
            }
            addOp("set" + attrName, generateSetMethod(attrName));
            addGetter(attrName);
            attr->set("attr_type", type);
        }
    }

    const Value &elements = classinfos->get("elements");
    if (elements.isList()) {
        for (const auto &e : *elements.toList()) {
            if (!e.isRecord())
                continue;
            const RecordPtr &element = e.toRecord();
            int kind = element->kind();
            std::string member;
            Value type;
            if (kind == CHOICE) {
                if (!element->get("name").isText())
                    throw ValueError("XSD structure not yet supported!");
                member = element->get("name").toText();
                ContentChoices alternatives = ComputeContentChoices(*this, name, element);
                ListPtr choiceTypes = element->get("choices").isList() ? element->get("choices").toList() : makeList();
                addOp("get" + member + "choices", generateGetChoicesMethod(choiceTypes));
                // A repeated choice grows by append or insert, while a single one is replaced
                // through set.
                if (isRepeated(element->get("maxOccurs"))) {
                    addOp("append" + member + "bytype",
                        generateAppendChoiceByTypeMethod(element->get("maxOccurs"), *this, choiceTypes));
                    addOp("insert" + member + "bytype",
                        generateInsertChoiceByTypeMethod(element->get("maxOccurs"), *this, choiceTypes));
                    // Each element of a repeated choice is also read by its own name,
                    // as the list of those children in document order.
                    for (const auto &c : *choiceTypes) {
                        if (!c.isRecord() || !c.toRecord()->isKind(ELEMENT) || !c.toRecord()->get("name").isText())
                            continue;
                        const std::string alternative = c.toRecord()->get("name").toText();
                        // Attributes and earlier members are already in the table, and their
                        // getters must not be replaced by that of an alternative.
                        if (!members.contains("get" + alternative))
                            addGetter(alternative);
                    }
                } else {
                    addOp("set" + member + "bytype", generateSetChoiceByTypeMethod(*this, choiceTypes));
                }
                type = Value(GenerateContentInfos(*this, name, alternatives));
            } else if (kind == ANY) {
                // Any-content is reduced to one member with the fixed name anyText. With both
                // bounds at 1 it skips the branches for repeated and optional members below and
                // gets just set and get.
                element->set("name", Value("anyText"));
                element->set("minOccurs", Value(1));
                element->set("maxOccurs", Value(1));
                member = "anyText";
                type = Value(GenerateAnyInfos(element));
            } else {
                member = memberName(*element);
                if (!element->has("elmt_type"))
                    throw ValueError("XSD structure not yet supported!");
                const Value &et = element->get("elmt_type");
                if (et.isText() && et.toText() == "tag") {
                    type = Value(GenerateTagInfos(element));
                    // Registers the element under this class as parent, so that the lookup finds
                    // an entry for it although no class is generated.
                    AddToLookupClass(member, name, Value(DefaultElementClass()));
                } else {
                    type = ExtractTypeInfos(member, name, et);
                }
            }
            // An unresolved type leaves the written reference in the record.
            if (!type.isNone())
                element->set("elmt_type", type);
            // Repetition is tested first, so a member of 0 to unbounded gets append, insert,
            // remove and count, not add and delete. One of 0 to 1 gets add and delete, and one of
            // exactly 1 has neither group.
            if (isRepeated(element->get("maxOccurs"))) {
                addOp("append" + member, generateAppendMethod(member, element->get("maxOccurs"), *this, element));
                addOp("insert" + member, generateInsertMethod(member, element->get("maxOccurs"), *this, element));
                addOp("remove" + member, generateRemoveMethod(member, element->get("minOccurs")));
                addOp("count" + member, generateCountMethod(member));
            } else if (element->get("minOccurs") == Value(0)) {
                addOp("add" + member, generateAddMethod(member, *this, element));
                addOp("delete" + member, generateDeleteMethod(member));
            }
            addOp("set" + member, generateSetMethod(member));
            addGetter(member);
        }
    }

    addOp("_init_", generateInitMethod(*this, classinfos));
    // Must follow the element loop: simple content is recognised by its resolved elmt_type record,
    // and any-content needs the bounds set there.
    members.set("StructurePattern", Value(ObjectPtr(GetStructurePattern(*classinfos))));
    addOp("getElementAttributes", generateGetElementAttributes(*this, classinfos));
    addOp("getElementInfos", generateGetElementInfos(*this, classinfos));
    addOp("setElementValue", generateSetElementValue(*this, classinfos));

    std::tie(cls->getattrMethod, cls->readResolver) = generateReadMethods(*this, cls, classinfos);
    cls->setattrMethod = generateSetattrMethod(*this, cls, classinfos);

    RecordPtr compiled = makeRecord(Value(int(COMPILEDCOMPLEXTYPE)));
    compiled->set("name", Value(key));
    compiled->set("initial", generateClassCreateFunction(*this, cls));
    // Entered under the key, which is the name the base search above looks for when another class
    // derives from this one.
    ownClasses().set(key, cls);
    ComputedClassesInfos.set(key, Value(compiled));

    // Two entries: the plain name, tied to the parent if there is one, and the key without a
    // parent. For "body" under "project" these are "body" below "project", and "project_body".
    // Without a parent both calls are the same.
    AddToLookupClass(name, parent, Value(ClassPtr(cls)));
    AddToLookupClass(key, std::nullopt, Value(ClassPtr(cls)));
    return Value(compiled);
}

} // namespace xmlbinding
