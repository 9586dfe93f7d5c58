// The types section: data types and POUs by name or index.
#include "ModelSupport.h"

namespace plcopen {

namespace {

Value listValue(const std::vector<Element> &elements)
{
    List out;
    for (const Element &e : elements)
        out.push_back(Value(e));
    return Value(out);
}

// The first match in list order wins. None means "not found", and the callers test for it to raise
// their own errors.
Value findByName(const std::vector<Element> &list, const Value &name)
{
    for (const Element &e : list)
        if (TextMatched(textOf(e.call("getname")), textOf(name)))
            return Value(e);
    return Value();
}

// The list is read from the section on each call, so every lookup sees the elements as they are
// now.
std::vector<Element> dataTypes(const Element &types) { return childrenOf(childOf(types, "dataTypes"), "dataType"); }
std::vector<Element> pous(const Element &types) { return childrenOf(childOf(types, "pous"), "pou"); }

// Removes the first element of `list` whose name matches; `missing` names it
// when there is none.
void removeNamed(const Element &types, const std::string &container, const std::vector<Element> &list,
    const Value &name, const char *missing)
{
    // `list` must come from the section named by `container`, since the element found in the one
    // is removed from the other. A failed search throws before anything has been removed.
    Value found = findByName(list, name);
    if (found.isNone())
        throw ValueError(xmlbinding::formatMessage(missing, textOr(name)));
    childOf(types, container).remove(found.toElement());
}

} // namespace

void _updateTypesClasses()
{
    auto cls = ClassOf("types", std::string("project"));
    Attach(cls, "getdataTypeElements", [](const Args &a) { return listValue(dataTypes(self(a))); });
    Attach(cls, "getdataTypeElement", [](const Args &a) { return findByName(dataTypes(self(a)), arg(a, 1)); });
    // The new type is put into the section first, then named, and starts out as BOOL until a
    // caller sets another base type.
    Attach(cls, "appenddataTypeElement", [](const Args &a) {
        Element dt = CreateElement("dataType", std::string("dataTypes"));
        childOf(self(a), "dataTypes").call("appenddataType", {Value(dt)});
        dt.call("setname", {arg(a, 1)});
        // Relies on a newly created dataType already having its baseType child.
        childOf(dt, "baseType").call("setcontent", {Value(CreateElement("BOOL", std::string("dataType")))});
        return Value();
    });
    // Both arguments go straight to the section's own insert, and its result is returned, while
    // the append operation returns none.
    Attach(cls, "insertdataTypeElement", [](const Args &a) {
        return childOf(self(a), "dataTypes").call("insertdataType", {arg(a, 1), arg(a, 2)});
    });
    Attach(cls, "removedataTypeElement", [](const Args &a) {
        removeNamed(self(a), "dataTypes", dataTypes(self(a)), arg(a, 1), "\"%s\" Data Type doesn't exist !!!");
        return Value();
    });
    Attach(cls, "getpouElements", [](const Args &a) { return listValue(pous(self(a))); });
    Attach(cls, "getpouElement", [](const Args &a) { return findByName(pous(self(a)), arg(a, 1)); });
    Attach(cls, "appendpouElement", [](const Args &a) {
        // Checked before anything is created, so a duplicate name leaves the section unchanged.
        // The comparison is the one getpouElement uses.
        if (!findByName(pous(self(a)), arg(a, 1)).isNone())
            throw ValueError(xmlbinding::formatMessage("\"%s\" POU already exists !!!", textOr(arg(a, 1))));
        Element pou = CreateElement("pou", std::string("pous"));
        childOf(self(a), "pous").call("appendpou", {Value(pou)});
        pou.call("setname", {arg(a, 1)});
        pou.call("setpouType", {arg(a, 2)});
        // The body is appended before setbodyType is called, so the POU has a body for that type
        // to apply to.
        pou.call("appendbody", {Value(CreateElement("body", std::string("pou")))});
        pou.call("setbodyType", {arg(a, 3)});
        return Value();
    });
    // Inserts a POU element supplied by the caller; the duplicate name check of appendpouElement
    // is not made here.
    Attach(cls, "insertpouElement", [](const Args &a) {
        return childOf(self(a), "pous").call("insertpou", {arg(a, 1), arg(a, 2)});
    });
    Attach(cls, "removepouElement", [](const Args &a) {
        removeNamed(self(a), "pous", pous(self(a)), arg(a, 1), "\"%s\" POU doesn't exist !!!");
        return Value();
    });

    // Renaming an element leaves an enum type as it is: the operation exists, so it can be called
    // like on other types, but it changes nothing.
    auto noRename = [](const Args &) { return Value(); };
    Attach(ClassOf("enum", std::string("dataType")), "updateElementName", noRename);
}

} // namespace plcopen
