// Reducers of annotations, facets, lists, unions, simple types and restrictions.
#include "SimpleTypeCreation.h"
#include "XsdFacets.h"
#include "XsdRecordHelpers.h"
#include "XsdReducers.h"

using namespace xmlbinding;

namespace xsd {

namespace {

// Items that aren't text are skipped, and the line feed goes in only between texts: "a" and "b"
// give "a\nb", and a list without text gives "". The flag, rather than a test for an empty result,
// keeps the separator after a first text that is itself empty.
std::string joinTexts(const ListPtr &elements)
{
    std::string text;
    bool first = true;
    for (const auto &item : *elements) {
        if (!item.isText())
            continue;
        if (!first)
            text += "\n";
        text += item.toText();
        first = false;
    }
    return text;
}

} // namespace

Value ReduceAppInfo(ClassFactory &, const RecordPtr &attributes, const ListPtr &elements)
{
    RecordPtr r = makeRecord(Value("appinfo"));
    r->set("source", attributes->get("source"));
    r->set("content", Value(joinTexts(elements)));
    return Value(r);
}

Value ReduceDocumentation(ClassFactory &, const RecordPtr &attributes, const ListPtr &elements)
{
    RecordPtr r = makeRecord(Value("documentation"));
    r->set("source", attributes->get("source"));
    // A missing lang is stored as "any", so ReduceAnnotation files such texts together under that
    // key.
    r->set("language", attributes->has("lang") ? attributes->get("lang") : Value("any"));
    r->set("content", Value(joinTexts(elements)));
    return Value(r);
}

// Reduces the children first, then sorts the resulting records by type: appinfo becomes a list of
// pairs in document order, documentation a map from language to joined text. An empty annotation
// still gets both fields, each empty.
Value ReduceAnnotation(ClassFactory &factory, const RecordPtr &, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    (void)annotations;
    RecordPtr r = makeRecord(Value("annotation"));
    ListPtr appinfo = makeList();
    RecordPtr documentation = makeMap();
    for (const auto &child : *children) {
        const RecordPtr &c = child.toRecord();
        if (c->typeIs("appinfo")) {
            // An absent source stays in the pair as None, so the content is the second item in
            // either case.
            appinfo->push_back(Value(List {c->get("source"), c->get("content")}));
        } else if (c->typeIs("documentation")) {
            // The blank line that ends each text lets further ones be appended as they are: "one",
            // then "two" with source "s", gives "one\n\n(source: s):\ntwo\n\n".
            std::string text;
            if (!c->get("source").isNone())
                text = "(source: " + textOf(c->get("source")) + "):\n" + textOf(c->get("content")) + "\n\n";
            else
                text = textOf(c->get("content")) + "\n\n";
            std::string language = textOf(c->get("language"));
            if (!documentation->has(language))
                documentation->set(language, Value(text));
            else
                documentation->set(language, Value(documentation->get(language).toText() + text));
        }
    }
    r->set("appinfo", Value(appinfo));
    r->set("documentation", Value(documentation));
    return Value(r);
}

// The returned reducer runs after this call has ended, so it captures the facet name and the flag
// by value.
Value GenerateFacetReducing(const std::string &facetname, bool canbefixed)
{
    return makeReducer(
        [facetname, canbefixed](ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements) -> Value {
            auto [annotations, children] = factory.ReduceElements(elements);
            (void)children;
            if (!attributes->has("value"))
                throw ValueError(formatMessage("A value must be defined for the \"%s\" facet!", facetname));
            RecordPtr r = makeRecord(Value(facetname));
            r->set("value", attributes->get("value"));
            r->set("doc", Value(annotations));
            // The field exists only in records of facets that can be fixed, and is false unless
            // the attribute was given.
            if (canbefixed)
                r->set("fixed", attributes->has("fixed") ? attributes->get("fixed") : Value(false));
            return Value(r);
        });
}

// The item type comes from the itemType attribute or from an inline simple type as first child.
// Giving both, or neither, throws.
Value ReduceList(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    RecordPtr r = makeRecord(Value("list"));
    r->set("itemType", attributes->get("itemType"));
    r->set("doc", Value(annotations));
    if (!children->empty() && recordIs(children->front(), SIMPLETYPE)) {
        if (r->get("itemType").isNone())
            r->set("itemType", children->front());
        else
            throw ValueError("Only one base type can be defined for restriction!");
    }
    if (r->get("itemType").isNone())
        throw ValueError("No base type has been defined for list!");
    return Value(r);
}

Value ReduceUnion(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    RecordPtr r = makeRecord(Value("union"));
    ListPtr members = makeList();
    // The items are copied into a new list, so the inline types appended below don't end up in the
    // attribute's own list. They follow the named members, and that order is kept.
    if (attributes->get("memberTypes").isList())
        *members = *attributes->get("memberTypes").toList();
    for (const auto &child : *children)
        if (recordIs(child, SIMPLETYPE))
            members->push_back(child);
    r->set("memberTypes", Value(members));
    r->set("doc", Value(annotations));
    // This check has to wait until both sources have been gathered, since either one alone is
    // enough.
    if (members->empty())
        throw ValueError("No base type has been defined for union!");
    return Value(r);
}

Value ReduceSimpleType(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    if (children->empty() || !children->front().isRecord())
        throw ValueError("No derivation has been defined for simpleType!");
    RecordPtr record = CreateSimpleType(xsdFactory(factory), attributes, children->front().toRecord());
    record->set("doc", Value(annotations));
    return Value(record);
}

// Walks the children with one index in a fixed order: an optional inline base type, then the
// facets, then the rest, which is read as attributes.
Value ReduceRestriction(ClassFactory &factory, const RecordPtr &attributes, const ListPtr &elements)
{
    auto [annotations, children] = factory.ReduceElements(elements);
    RecordPtr r = makeRecord(Value("restriction"));
    r->set("base", attributes->get("base"));
    ListPtr facets = makeList();
    // The record gets the list while it is still empty; the facets pushed further down reach it
    // because both hold the same list.
    r->set("facets", Value(facets));
    r->set("doc", Value(annotations));
    size_t next = 0;
    if (next < children->size() && recordIs(children->at(next), SIMPLETYPE)) {
        if (r->get("base").isNone())
            r->set("base", children->at(next++));
        else
            throw ValueError("Only one base type can be defined for restriction!");
    }
    if (r->get("base").isNone())
        throw ValueError("No base type has been defined for restriction!");
    // The order of the tests matters: the index is checked before at(), and the record kind before
    // its type is read. The first child that isn't a facet ends the run.
    while (next < children->size() && children->at(next).isRecord()
        && isFacetName(textOf(children->at(next).toRecord()->type())))
        facets->push_back(children->at(next++));
    ListPtr rest = makeList(List(children->begin() + long(next), children->end()));
    // Only a base given by name is passed on; an inline base type has no name to look up, so None
    // goes instead.
    Value basename = r->get("base").isText() ? r->get("base") : Value();
    r->set("attributes", Value(ExtractAttributes(factory, rest, basename)));
    return Value(r);
}

} // namespace xsd
