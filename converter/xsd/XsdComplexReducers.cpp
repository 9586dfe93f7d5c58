// Reducers of complex types, element declarations, model groups and identity
// constraints.
#include "SimpleTypeCreation.h"
#include "XsdRecordHelpers.h"
#include "XsdReducers.h"

using namespace xmlbinding;

namespace xsd {

namespace {

// Model groups are marked in two ways: a text type for "group", "all" and "sequence", but the
// numeric kind CHOICE for a choice. Both have to be tested.
bool isModelGroup(const RecordPtr &r)
{
    return r->typeIs("group") || r->typeIs("all") || r->typeIs("sequence") || r->isKind(CHOICE);
}

// Wraps a whole model group as the only alternative of a choice that occurs exactly once. The
// group keeps its own occurrence bounds inside, so its members still repeat together.
RecordPtr contentChoice(const Value &group)
{
    RecordPtr r = makeRecord(Value(int(CHOICE)));
    r->set("name", Value("content"));
    r->set("choices", Value(List {group}));
    r->set("minOccurs", Value(1));
    r->set("maxOccurs", Value(1));
    return r;
}

// A named group used as a whole member: its alternatives become one choice
// content member, the form the class factory knows.
RecordPtr groupAsContent(const RecordPtr &group)
{
    // Works on a copy, so the new name and type don't reach the group's definition, which other
    // references also use.
    RecordPtr r = group->copy();
    r->set("name", Value("content"));
    if (group->has("choices")) {
        // The definition carries the kind ELEMENTSGROUP; only a group with alternatives is turned
        // into a CHOICE, and bounds it doesn't define count as 1.
        r->set("type", Value(int(CHOICE)));
        if (!r->has("minOccurs"))
            r->set("minOccurs", Value(1));
        if (!r->has("maxOccurs"))
            r->set("maxOccurs", Value(1));
    }
    return r;
}

// Resolves the "ref" of a group reference among the ELEMENTSGROUP definitions. A result that isn't
// a record is reported as a circular reference, so callers can use the returned record without a
// test.
RecordPtr findGroup(ClassFactory &factory, const RecordPtr &reference)
{
    std::string ref = textOf(reference->get("ref"));
    Value group = xsdFactory(factory).FindSchemaElement(ref, ELEMENTSGROUP);
    if (!group.isRecord())
        throw ValueError(formatMessage("\"%s\" group is circular referenced!", ref));
    return group.toRecord();
}

// Members of a named group spliced into a sequence or choice; an anonymous
// complex type is named after the group so all users share its class.
void spliceGroupMembers(ClassFactory &factory, const RecordPtr &group, const ListPtr &members, List &out)
{
    std::string groupName = textOf(group->get("name"));
    for (const auto &m : *members) {
        // Only records with an "elmt_type" can be spliced; a choice placed directly in the group,
        // for example, has none and is refused.
        if (!m.isRecord() || !m.toRecord()->has("elmt_type"))
            throw ValueError(
                formatMessage("Group \"%s\" can only be referenced when made of element declarations!", groupName));
        const RecordPtr &member = m.toRecord();
        // A record in "elmt_type" is a type written inline, while a named type appears as text.
        if (recordIs(member->get("elmt_type"), COMPLEXTYPE)) {
            RecordPtr copy = member->copy();
            // Member "city" of group "Address" gets the type name "Address_city", with the target
            // namespace and a colon in front where one is set. The name depends only on group,
            // member and namespace, so each use of the group arrives at the same one.
            std::string name = groupName + "_" + textOf(member->get("name"));
            if (factory.TargetNamespace)
                name = *factory.TargetNamespace + ":" + name;
            // The name replaces the inline record in the copy alone; the group's own member keeps
            // its type record, which the next reference needs to find again.
            copy->set("elmt_type", Value(name));
            out.push_back(Value(copy));
        } else {
            out.push_back(m);
        }
    }
}

// A leading choice or group reference of a complex type or extension: the
// choice is the "content" member; a group gives its model group, or stands as
// "content" itself when it has none.
void addChoiceOrGroup(ClassFactory &factory, const RecordPtr &first, const RecordPtr &r, const ListPtr &members)
{
    if (first->isKind(CHOICE)) {
        // The copy takes the name "content", under which the other reducers here also store a
        // type's choice.
        RecordPtr choice = first->copy();
        choice->set("name", Value("content"));
        members->push_back(Value(choice));
        return;
    }
    RecordPtr group = findGroup(factory, first);
    if (group->has("elements")) {
        // Replaces the list that the caller put into r, so anything in members is no longer part
        // of r from here on.
        r->set("elements", group->get("elements"));
        r->set("order", group->get("order"));
    } else {
        // The caller has already stored members as the "elements" of r, so adding to the list is
        // enough to change r.
        members->push_back(Value(groupAsContent(group)));
    }
}

// Shared by "unique", "key" and "keyref", which differ only in "const_type". The order of the
// children matters: the first is taken as the selector and the rest as fields, so one selector and
// two fields give a "fields" list of two. Without children the selector is an empty Value and the
// list is empty.
Value constraint(ClassFactory &factory, const char *kind, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    (void)annotations;
    RecordPtr r = makeRecord(Value(int(CONSTRAINT)));
    r->set("const_type", Value(kind));
    r->set("selector", children->empty() ? Value() : children->front());
    ListPtr fields = makeList();
    for (size_t i = 1; i < children->size(); ++i)
        fields->push_back(children->at(i));
    r->set("fields", Value(fields));
    copyAttributes(r, attributes);
    return Value(r);
}

// Builds the record of a selector or field from its attributes alone; the children are reduced,
// but their result isn't kept. The records end up as children of constraint, which tells them
// apart by position.
Value constraintPart(ClassFactory &factory, const char *kind, const RecordPtr &attributes, const ListPtr &elements)
{
    factory.ReduceElements(elements);
    RecordPtr r = makeRecord(Value(int(CONSTRAINT)));
    r->set("const_type", Value(kind));
    copyAttributes(r, attributes);
    return Value(r);
}

} // namespace

// Works in one of two ways. Simple or complex content arrives as a nearly finished record and is
// only completed. Otherwise the first child may be a model group, which becomes the members, and
// the children after it become the attributes.
Value ReduceComplexType(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    if (children->empty())
        throw ValueError("\"ComplexType\" can't be empty!");
    const RecordPtr &first = children->front().toRecord();
    if (first->typeIs("simpleContent") || first->typeIs("complexContent")) {
        RecordPtr r = first->copy();
        copyAttributes(r, attributes);
        // The copy still carries the text type "simpleContent" or "complexContent", so the kind
        // has to be set after copying.
        r->set("type", Value(int(COMPLEXTYPE)));
        // A restriction of complex content keeps no model group.
        if (!r->has("elements"))
            r->set("elements", Value(List {}));
        // ReduceExtension leaves "order" out when it has no model group, so the default is filled
        // in here.
        if (!r->has("order"))
            r->set("order", Value(true));
        return Value(r);
    }
    RecordPtr r = makeRecord(Value(int(COMPLEXTYPE)));
    ListPtr members = makeList();
    r->set("elements", Value(members));
    r->set("order", Value(true));
    r->set("doc", Value(annotations));
    copyAttributes(r, attributes);
    // Number of children used up by the model group, 0 or 1; the attributes start at this index.
    size_t next = 0;
    if (isModelGroup(first)) {
        next = 1;
        if (first->typeIs("all") || first->typeIs("sequence")) {
            ListPtr groupMembers = listOf(first->get("elements"));
            // A type can have just one member called "content", so the number of choices decides
            // whether the group can be taken apart.
            int choices = 0;
            for (const auto &m : *groupMembers)
                choices += recordIs(m, CHOICE);
            const Value &minO = first->get("minOccurs");
            const Value &maxO = first->get("maxOccurs");
            // A maxOccurs that isn't the integer 1 counts as repeated, which covers unbounded as
            // well as a missing value.
            bool repeated = (minO.isInt() && minO.toInt() == 0) || !(maxO.isInt() && maxO.toInt() == 1);
            // A repeated group of several members must stay whole: a, b with unbounded maxOccurs
            // means pairs of a and b, which separate bounds on a and b can't express. Two or more
            // choices also force this form, as they would compete for the name "content".
            if ((repeated && groupMembers->size() > 1) || choices > 1) {
                members->push_back(Value(contentChoice(children->front())));
            } else {
                // With a single member the bounds can move from the group to the member: a
                // sequence with minOccurs 0 around one element a makes a itself optional. This has
                // to happen before the group record is dropped below.
                if (groupMembers->size() == 1) {
                    const RecordPtr &only = groupMembers->front().toRecord();
                    if (minO.isInt() && minO.toInt() == 0)
                        only->set("minOccurs", minO);
                    if (!(maxO.isInt() && maxO.toInt() == 1))
                        only->set("maxOccurs", maxO);
                }
                // At most one choice is left at this point, so the name stays unique within the
                // type.
                for (const auto &m : *groupMembers)
                    if (recordIs(m, CHOICE))
                        m.toRecord()->set("name", Value("content"));
                r->set("elements", Value(groupMembers));
                r->set("order", first->get("order"));
            }
        } else {
            addChoiceOrGroup(factory, first, r, members);
        }
    }
    // Set again after the attributes were copied, so the record ends as a COMPLEXTYPE whatever
    // they held.
    r->set("type", Value(int(COMPLEXTYPE)));
    // Without a model group next is 0 and all children are treated as attributes.
    ListPtr rest = makeList(List(children->begin() + long(next), children->end()));
    r->set("attributes", Value(ExtractAttributes(factory, rest)));
    return Value(r);
}

// Turns the derivation inside simpleContent into a new simple type and returns a "simpleContent"
// record whose only member, "content", has that type. ReduceComplexType recognises the record by
// its type text and completes it.
Value ReduceSimpleContent(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    if (children->empty())
        throw ValueError("No compatible base type defined for simpleContent!");
    RecordPtr r = children->front().toRecord()->copy();
    // The base is either a type record already or a name that still has to be looked up;
    // baseRecord stays null when neither leads to a record.
    Value base = r->get("base");
    RecordPtr baseRecord;
    if (base.isRecord())
        baseRecord = base.toRecord();
    else if (base.isText()) {
        Value found = xsdFactory(factory).FindSchemaElement(base.toText());
        if (found.isRecord())
            baseRecord = found.toRecord();
    }
    RecordPtr content;
    if (baseRecord && baseRecord->isKind(SIMPLETYPE)) {
        // The copy must be taken before "base" is removed: the new simple type derives from the
        // base, while the complex type around it must not name a simple type as its own base.
        content = r->copy();
        r->remove("base");
    } else if (baseRecord && baseRecord->isKind(COMPLEXTYPE)) {
        // A complex base fits only if its sole member is "content" with a simple type record, the
        // very form that this function builds for its result.
        ListPtr members = listOf(baseRecord->get("elements"));
        if (members->size() == 1 && members->front().isRecord()) {
            const RecordPtr &member = members->front().toRecord();
            if (textOf(member->get("name")) == "content" && member->has("elmt_type")
                && recordIs(member->get("elmt_type"), SIMPLETYPE)) {
                content = r->copy();
                // The new simple type derives from the simple type held in the base's content,
                // while r keeps the complex type as its base.
                content->set("base", member->get("elmt_type"));
            }
        }
    }
    // Reached when the base is missing, can't be found, or is a complex type with members other
    // than simple content.
    if (!content)
        throw ValueError("No compatible base type defined for simpleContent!");
    RecordPtr type = CreateSimpleType(xsdFactory(factory), attributes, content);
    RecordPtr member = makeRecord(Value(int(ELEMENT)));
    member->set("name", Value("content"));
    member->set("type", Value(int(ELEMENT)));
    member->set("elmt_type", Value(type));
    member->set("doc", Value(annotations));
    member->set("minOccurs", Value(1));
    member->set("maxOccurs", Value(1));
    // Replaces whatever "elements" the derivation record brought along, so "content" is the only
    // member.
    r->set("elements", Value(List {Value(member)}));
    r->set("type", Value("simpleContent"));
    return Value(r);
}

// Passes on a copy of the first child, the derivation, under the type text that ReduceComplexType
// looks for. Neither the annotations nor the attributes of complexContent itself are kept.
Value ReduceComplexContent(ClassFactory &factory, const RecordPtr &, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    (void)annotations;
    if (children->empty())
        throw ValueError("No derivation has been defined for complexContent!");
    RecordPtr r = children->front().toRecord()->copy();
    r->set("type", Value("complexContent"));
    return Value(r);
}

Value ReduceExtension(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    if (!attributes->has("base"))
        throw ValueError("No base type has been defined for extension!");
    RecordPtr r = makeRecord(Value("extension"));
    // Both lists are set up front, so an extension without children still has empty "attributes"
    // and "elements".
    r->set("attributes", Value(List {}));
    ListPtr members = makeList();
    r->set("elements", Value(members));
    r->set("base", attributes->get("base"));
    r->set("doc", Value(annotations));
    if (!children->empty()) {
        size_t next = 0;
        const RecordPtr &first = children->front().toRecord();
        if (isModelGroup(first)) {
            next = 1;
            if (first->typeIs("all") || first->typeIs("sequence")) {
                ListPtr groupMembers = listOf(first->get("elements"));
                // Members are named by name; a choice among them is the content.
                for (const auto &m : *groupMembers)
                    if (recordIs(m, CHOICE) && !m.toRecord()->has("name"))
                        m.toRecord()->set("name", Value("content"));
                // The group's list takes the place of the empty members list, and "order" is set
                // only here or by addChoiceOrGroup.
                r->set("elements", Value(groupMembers));
                r->set("order", first->get("order"));
            } else {
                // Gets members because r already holds that list: a choice is added to it, while a
                // group with elements replaces it in r.
                addChoiceOrGroup(factory, first, r, members);
            }
        }
        ListPtr rest = makeList(List(children->begin() + long(next), children->end()));
        r->set("attributes", Value(ExtractAttributes(factory, rest)));
    }
    return Value(r);
}

// Keeps the annotations and attributes of the wildcard; reduced children other than annotations
// are dropped.
Value ReduceAny(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    (void)children;
    RecordPtr r = makeRecord(Value(int(ANY)));
    r->set("doc", Value(annotations));
    copyAttributes(r, attributes);
    return Value(r);
}

Value ReduceUnique(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    return constraint(factory, "unique", attributes, elements);
}

Value ReduceKey(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    return constraint(factory, "key", attributes, elements);
}

Value ReduceKeyRef(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    return constraint(factory, "keyref", attributes, elements);
}

Value ReduceSelector(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    return constraintPart(factory, "selector", attributes, elements);
}

Value ReduceField(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    return constraintPart(factory, "field", attributes, elements);
}

// Handles two forms. With "ref" the result is a copy of the declaration found, adapted to the
// place of use. With "name" a new record is built whose type comes from the attribute, from an
// inline type or, lacking both, is "tag".
Value ReduceElement(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    ListPtr constraints = makeList();
    List types;
    // Whatever isn't a constraint is taken to be an inline type.
    for (const auto &c : *children) {
        if (recordIs(c, CONSTRAINT))
            constraints->push_back(c);
        else
            types.push_back(c);
    }
    if (attributes->has("default") && attributes->has("fixed"))
        throw ValueError("\"default\" and \"fixed\" can't be defined at the same time!");
    if (attributes->has("ref")) {
        // These properties belong to the declaration referred to, so a reference may not give them
        // a second time.
        for (const char *a : {"name", "default", "fixed", "form", "block", "type"})
            if (attributes->has(a))
                throw ValueError(formatMessage("\"ref\" and \"%s\" can't be defined at the same time!", a));
        if (attributes->has("nillable"))
            throw ValueError("\"ref\" and \"nillable\" can't be defined at the same time!");
        if (!types.empty())
            throw ValueError("No type and no constraints can be defined where \"ref\" is defined!");
        std::string ref = textOf(attributes->get("ref"));
        // A top-level element without type is a TAG record; it is referred to all the same.
        Value found = xsdFactory(factory).FindSchemaElement(ref);
        if (!found.isRecord())
            throw ValueError(formatMessage("\"%s\" base type isn't defined or circular referenced!", ref));
        if (!found.toRecord()->isKind(ELEMENT) && !found.toRecord()->isKind(TAG))
            throw ValueError(formatMessage("\"%s\" isn't of the expected type!", ref));
        // Changes go to a copy because the declaration may be referred to from several places,
        // each with its own bounds. Bounds that the reference leaves out count as 1 and aren't
        // taken from the declaration.
        RecordPtr r = found.toRecord()->copy();
        r->set("constraints", Value(constraints));
        r->set("minOccurs", attributes->has("minOccurs") ? attributes->get("minOccurs") : Value(1));
        r->set("maxOccurs", attributes->has("maxOccurs") ? attributes->get("maxOccurs") : Value(1));
        return Value(r);
    }
    if (!attributes->has("name"))
        throw ValueError("\"Element\" must have at least a \"ref\" or a \"name\" defined!");
    RecordPtr r = makeRecord(Value(int(ELEMENT)));
    r->set("elmt_type", attributes->get("type"));
    r->set("constraints", Value(constraints));
    r->set("doc", Value(annotations));
    if (!types.empty()) {
        // A type attribute and an inline type exclude each other.
        if (!r->get("elmt_type").isNone())
            throw ValueError("Only one type can be defined for attribute!");
        r->set("elmt_type", types.front());
    } else if (r->get("elmt_type").isNone()) {
        // With no type from either source both the type text and the record kind change, so
        // ReduceSequence, ReduceChoice and the "ref" branch above test for TAG beside ELEMENT.
        r->set("elmt_type", Value("tag"));
        r->set("type", Value(int(TAG)));
    }
    // The type attribute is already stored as "elmt_type"; under its own name it would overwrite
    // the kind of the record.
    copyAttributes(r, attributes, "type");
    return Value(r);
}

// Flattens its children into one member list. Elements, wildcards and choices are taken as they
// are, while nested sequences and referenced groups are replaced by their members.
Value ReduceSequence(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    List members;
    for (const auto &c : *children) {
        if (!c.isRecord())
            continue;
        const RecordPtr &child = c.toRecord();
        if (child->isKind(ELEMENT) || child->isKind(ANY) || child->isKind(TAG) || child->isKind(CHOICE)) {
            members.push_back(c);
        } else if (child->typeIs("sequence")) {
            // The sequence a, (b, c), d becomes the members a, b, c, d.
            for (const auto &m : *listOf(child->get("elements")))
                members.push_back(m);
        } else if (child->typeIs("group")) {
            RecordPtr group = findGroup(factory, child);
            // A group made of a choice has no "elements", and one made of "all" has a false
            // "order"; neither keeps a fixed order, so both are refused.
            if (!group->has("elements") || !group->get("order").truthy())
                throw ValueError("Only group composed of \"sequence\" can be referenced in \"sequence\" element!");
            spliceGroupMembers(factory, group, listOf(group->get("elements")), members);
        }
    }
    RecordPtr r = makeRecord(Value("sequence"));
    r->set("elements", Value(std::move(members)));
    r->set("minOccurs", attributes->get("minOccurs"));
    r->set("maxOccurs", attributes->get("maxOccurs"));
    r->set("order", Value(true));
    r->set("doc", Value(annotations));
    return Value(r);
}

// Gathers the alternatives into one flat list, then moves optionality from the alternatives to the
// choice as a whole.
Value ReduceChoice(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    List choices;
    for (const auto &c : *children) {
        if (!c.isRecord())
            continue;
        const RecordPtr &child = c.toRecord();
        if (child->isKind(ELEMENT) || child->isKind(ANY) || child->isKind(TAG)) {
            choices.push_back(c);
        } else if (child->typeIs("sequence")) {
            child->set("minOccurs", Value(1));
            child->set("maxOccurs", Value(1));
            // Stays a single alternative, unlike in ReduceSequence: its members belong together,
            // and splicing them in would turn "a then b" into "a or b".
            choices.push_back(c);
        } else if (child->isKind(CHOICE)) {
            // A choice within a choice adds nothing but more alternatives: a | (b | c) equals a |
            // b | c.
            for (const auto &m : *listOf(child->get("choices")))
                choices.push_back(m);
        } else if (child->typeIs("group")) {
            RecordPtr group = findGroup(factory, child);
            if (!group->has("choices"))
                throw ValueError("Only group composed of \"choice\" can be referenced in \"choice\" element!");
            spliceGroupMembers(factory, group, listOf(group->get("choices")), choices);
        }
    }
    Value minOccurs = attributes->get("minOccurs");
    for (const auto &c : choices) {
        const RecordPtr &alt = c.toRecord();
        const Value &m = alt->get("minOccurs");
        // The lowest bound wins, because one optional alternative lets the whole choice be absent:
        // minOccurs 1 with alternatives of 0 and 1 gives 0. Bounds that aren't integers take no
        // part in this.
        if (m.isInt() && minOccurs.isInt() && m.toInt() < minOccurs.toInt())
            minOccurs = m;
        // The choice now carries the optionality, so an alternative that has been picked must
        // occur.
        alt->set("minOccurs", Value(1));
    }
    RecordPtr r = makeRecord(Value(int(CHOICE)));
    r->set("choices", Value(std::move(choices)));
    r->set("minOccurs", minOccurs);
    r->set("maxOccurs", attributes->get("maxOccurs"));
    r->set("doc", Value(annotations));
    return Value(r);
}

Value ReduceAll(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    for (const auto &c : *children) {
        // A child without maxOccurs passes, since only unbounded or an integer above 1 is refused.
        const Value &m = c.toRecord()->get("maxOccurs");
        if (isUnbounded(m) || (m.isInt() && m.toInt() > 1))
            throw ValueError("\"all\" item can't have \"maxOccurs\" attribute greater than 1!");
    }
    RecordPtr r = makeRecord(Value("all"));
    r->set("elements", Value(children));
    r->set("minOccurs", attributes->get("minOccurs"));
    r->set("maxOccurs", attributes->get("maxOccurs"));
    // The false "order" marks members that may come in any order; ReduceSequence relies on it to
    // reject such a group.
    r->set("order", Value(false));
    r->set("doc", Value(annotations));
    return Value(r);
}

// A reference is returned as a "group" record and resolved later by findGroup, when a parent needs
// its members. A definition becomes an ELEMENTSGROUP record.
Value ReduceGroup(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    if (attributes->has("ref"))
        return Value(referenceRecord("group", attributes, annotations));
    if (children->empty() || !children->front().isRecord())
        throw ValueError(formatMessage("Group \"%s\" has no model group!", textOf(attributes->get("name"))));
    const RecordPtr &model = children->front().toRecord();
    RecordPtr r = makeRecord(Value(int(ELEMENTSGROUP)));
    r->set("doc", Value(annotations));
    // The record gets either "choices" or "elements" with "order", not both; the users of
    // findGroup decide by which of these fields is present.
    if (model->isKind(CHOICE)) {
        r->set("choices", model->get("choices"));
    } else {
        r->set("elements", model->get("elements"));
        r->set("order", model->get("order"));
    }
    copyAttributes(r, attributes);
    return Value(r);
}

} // namespace xsd
