// Reducers of attribute declarations, attribute groups and wildcards, and the
// collection of the attributes of a type.
#include "XsdRecordHelpers.h"
#include "XsdReducers.h"

#include <set>

using namespace xmlbinding;

namespace xsd {

// Builds the ATTRIBUTE record and rejects contradictory declarations. The type comes from the
// "type" attribute or from a nested child, and exactly one source is allowed unless "ref" is
// given, which allows none.
Value ReduceAttribute(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    if (attributes->has("default")) {
        if (attributes->has("fixed"))
            throw ValueError("\"default\" and \"fixed\" can't be defined at the same time!");
        // A missing "use" counts as "optional", so a default alone passes while a default with
        // use="required" throws.
        std::string use = attributes->has("use") ? textOf(attributes->get("use")) : "optional";
        if (use != "optional")
            throw ValueError("if \"default\" present, \"use\" can only have the value \"optional\"!");
    }
    RecordPtr r = makeRecord(Value(int(ATTRIBUTE)));
    r->set("attr_type", attributes->get("type"));
    r->set("doc", Value(annotations));
    if (!children->empty()) {
        if (!r->get("attr_type").isNone())
            throw ValueError("Only one type can be defined for attribute!");
        r->set("attr_type", children->front());
    }
    // Runs after the nested child was stored in attr_type, so one test covers both ways of giving
    // a type.
    if (attributes->has("ref")) {
        if (attributes->has("name"))
            throw ValueError("\"ref\" and \"name\" can't be defined at the same time!");
        if (attributes->has("form"))
            throw ValueError("\"ref\" and \"form\" can't be defined at the same time!");
        if (!r->get("attr_type").isNone())
            throw ValueError("if \"ref\" is present, no type can be defined!");
    } else if (r->get("attr_type").isNone()) {
        throw ValueError(
            formatMessage("No type has been defined for attribute \"%s\"!", textOf(attributes->get("name"))));
    }
    copyAttributes(r, attributes, "type");
    return Value(r);
}

// A use of a group becomes a reference record, which ExtractAttributes resolves later. A
// definition stores its attributes already expanded, including those of groups nested in it.
Value ReduceAttributeGroup(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    if (attributes->has("ref"))
        return Value(referenceRecord("attributeGroup", attributes, annotations));
    RecordPtr r = makeRecord(Value(int(ATTRIBUTESGROUP)));
    r->set("attributes", Value(ExtractAttributes(factory, children)));
    r->set("doc", Value(annotations));
    return Value(r);
}

// Carries nothing but its type, which is enough for ExtractAttributes to recognise the wildcard
// and refuse it.
Value ReduceAnyAttribute(ClassFactory &, const RecordPtr &, const ListPtr &)
{
    return Value(makeRecord(Value("anyAttribute")));
}

// Flattens the reduced children of a type or group into one list of attributes with unique names,
// in the order they appear. Children of other kinds are passed over.
ListPtr ExtractAttributes(ClassFactory &factory, const ListPtr &elements, const Value &base)
{
    ListPtr result = makeList();
    std::set<std::string> taken;
    // The names of a complex base type are only reserved, not added to the result. If the base has
    // "id" and the children declare "id" again, take throws; a base of another kind reserves
    // nothing.
    if (base.isText()) {
        Value found = xsdFactory(factory).FindSchemaElement(base.toText());
        if (recordIs(found, COMPLEXTYPE))
            for (const auto &a : *listOf(found.toRecord()->get("attributes")))
                if (a.isRecord())
                    taken.insert(textOf(a.toRecord()->get("name")));
    }
    // Both direct attributes and those from groups go through here, so a name clash between two
    // groups is caught as well.
    auto take = [&](const Value &attr) {
        const RecordPtr &a = attr.toRecord();
        if (!a->get("name").isText())
            throw ValueError("Attribute references aren't supported: an attribute without \"name\" can't be a member!");
        const std::string &name = a->get("name").toText();
        if (!taken.insert(name).second)
            throw ValueError(formatMessage("\"%s\" attribute has been defined two times!", name));
        result->push_back(attr);
    };
    for (const auto &element : *listOf(Value(elements))) {
        if (!element.isRecord())
            continue;
        const RecordPtr &e = element.toRecord();
        if (e->isKind(ATTRIBUTE)) {
            take(element);
        } else if (e->typeIs("attributeGroup")) {
            std::string ref = textOf(e->get("ref"));
            Value group = xsdFactory(factory).FindSchemaElement(ref, ATTRIBUTESGROUP);
            // None comes back when the group is still being reduced, that is, when it contains
            // itself directly or through another group.
            if (!group.isRecord())
                throw ValueError(formatMessage("\"%s\" attribute group is circular referenced!", ref));
            // One level is enough, because the group's own list was flattened when it was reduced.
            for (const auto &a : *listOf(group.toRecord()->get("attributes")))
                take(a);
        } else if (e->typeIs("anyAttribute")) {
            throw ValueError("\"anyAttribute\" element isn't supported yet!");
        }
    }
    return result;
}

} // namespace xsd
