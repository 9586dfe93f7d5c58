// Project-wide rename, located-address rewrite and variable removal.
#include "GraphicElements.h"
#include "ModelSupport.h"

#include "Regex.h"

namespace plcopen {

namespace {

using xmlbinding::RegexPtr;

// Unwraps the compiled pattern that addressModel put into a Value. A value holding anything else
// throws ValueError, so handlers below the project must be given the model and not the leading
// number.
RegexPtr patternOf(const Value &model)
{
    auto regex = model.as<xmlbinding::Regex>();
    if (!regex)
        throw ValueError("An address pattern is needed");
    return regex;
}

// Hands the old and new text on to the element's own updateElementName. A null element, or one
// whose class has no such operation, is passed over, so callers may give the result of childOf
// unchecked. Handlers find the element itself at argument 0, which is why the texts sit at 1 and
// 2.
Value rename(const Element &e, const Args &a)
{
    if (!e.isNull() && e.hasOperation("updateElementName"))
        e.call("updateElementName", {arg(a, 1), arg(a, 2)});
    return Value();
}

// Skips elements as rename does, but argument 1 is the compiled model and argument 2 the new
// leading number.
Value readdress(const Element &e, const Args &a)
{
    if (!e.isNull() && e.hasOperation("updateElementAddress"))
        e.call("updateElementAddress", {arg(a, 1), arg(a, 2)});
    return Value();
}

std::vector<Element> globalVariables(const Element &owner)
{
    std::vector<Element> out;
    for (const Element &list : childrenOf(owner, "globalVars"))
        for (const Element &v : childrenOf(list, "variable"))
            out.push_back(v);
    return out;
}

// Only a located variable takes the new name, in its address and its name.
void renameLocated(const Element &v, const Args &a)
{
    Value address = v.call("getaddress");
    if (address.isNone())
        return;
    // Address and name are tested apart, so a located variable can take the new text in one, both
    // or neither.
    if (TextMatched(address, arg(a, 1)))
        v.call("setaddress", {arg(a, 2)});
    if (TextMatched(v.call("getname"), arg(a, 1)))
        v.call("setname", {arg(a, 2)});
}

void renameGlobals(const Element &owner, const Args &a)
{
    for (const Element &v : globalVariables(owner))
        renameLocated(v, a);
}

// An address with more behind the matched part is not one of the model's:
// rewriting it would drop that tail.
std::string replaceLeading(const std::string &address, const xmlbinding::Regex &model, const std::string &newLeading)
{
    // g[0] is the whole match, g[1] the part kept in front and g[3] an optional tail; whatever
    // lies between groups 1 and 3 gives way to newLeading. With groups "%IX", "1" and ".4", a new
    // leading of "2" gives "%IX2.4". A pattern therefore needs three groups, and the first must
    // take part in the match.
    std::vector<std::optional<std::string>> g;
    if (!model.match(address, &g) || g[0]->size() != address.size())
        return address;
    return *g[1] + newLeading + g[3].value_or("");
}

std::string rewrite(const Value &address, const Args &a) { return UpdateAddressValue(address, arg(a, 1), arg(a, 2)); }

void readdressGlobals(const Element &owner, const Args &a)
{
    for (const Element &v : globalVariables(owner)) {
        Value address = v.call("getaddress");
        if (!address.isNone())
            v.call("setaddress", {Value(rewrite(address, a))});
    }
}

// A variable has to be removed from the list that holds it, so the lists are walked here instead
// of using globalVariables, which drops that link. Variables without an address never reach the
// test.
void removeGlobals(const Element &owner, const std::function<bool(const std::string &)> &test)
{
    for (const Element &list : childrenOf(owner, "globalVars"))
        for (const Element &v : childrenOf(list, "variable"))
            if (auto address = textOf(v.call("getaddress")); address && test(*address))
                list.remove(v);
}

// Rewrites every located address in a text; the search resumes behind each
// inserted address, so it ends also when nothing changes.
std::string rewriteText(const std::string &text, const RegexPtr &pattern, const std::string &newLeading)
{
    std::string out = text;
    size_t pos = 0;
    while ((pos = out.find('%', pos)) != std::string::npos) {
        std::vector<std::optional<std::string>> g;
        std::string rest = out.substr(pos);
        if (!pattern->match(rest, &g)) {
            // Step over this % sign, or find would return the same position forever.
            ++pos;
            continue;
        }
        std::string replacement = *g[1] + newLeading + g[3].value_or("");
        // Unlike in replaceLeading, the match may end before the text does, and everything behind
        // it is kept. In "a:=%IX1.4;" the sign is at 3; if the address becomes "%IX12.4", which is
        // 7 long, the search resumes at 10, on the semicolon.
        out = out.substr(0, pos) + replacement + rest.substr(g[0]->size());
        pos += replacement.size();
    }
    return out;
}

// Collects the first body of the POU itself, then the bodies of its actions and transitions. A
// missing group is skipped, so the result may be empty.
std::vector<Element> pouParts(const Element &pou)
{
    std::vector<Element> parts;
    auto bodies = childrenOf(pou, "body");
    if (!bodies.empty())
        parts.push_back(bodies.front());
    for (const char *group : {"actions", "transitions"}) {
        Element g = childOf(pou, group);
        if (!g.isNull())
            for (const Element &owner : g.children())
                for (const Element &b : childrenOf(owner, "body"))
                    parts.push_back(b);
    }
    return parts;
}

// The compiled located-address model for a leading number.
Value addressModel(const Value &leading)
{
    // Wrapped as an object so that one compiled pattern can travel through the argument lists;
    // patternOf takes it out again.
    return Value(xmlbinding::ObjectPtr(xmlbinding::compileRegex(FilterAddressPattern(textOr(leading)))));
}

} // namespace

// Compiles the pattern on each call, while UpdateAddressValue reuses a compiled model. An address
// that the pattern does not match in full comes back unchanged.
std::string update_address(const std::string &address, const std::string &pattern, const std::string &newLeading)
{
    return replaceLeading(address, *xmlbinding::compileRegex(pattern), newLeading);
}

std::string UpdateAddressValue(const Value &text, const Value &address_model, const Value &new_leading)
{
    return replaceLeading(textOr(text), *patternOf(address_model), textOr(new_leading));
}

// The field name completes the accessor names, so "address" means getaddress and setaddress. An
// unset field stays unset, and the setter is called only if the text differs.
void ReaddressField(const Element &e, const std::string &field, const Value &address_model, const Value &new_leading)
{
    Value old = e.call("get" + field);
    if (old.isNone())
        return;
    std::string changed = UpdateAddressValue(old, address_model, new_leading);
    if (changed != textOr(old))
        e.call("set" + field, {Value(changed)});
}

// Attaches the operations that carry a change down the project tree: a handler edits the fields of
// its own element and passes the call on to nested ones. The project is the entry point.
void _updateRenameClasses()
{
    auto project = ClassOf("project");
    Attach(project, "updateElementName", [](const Args &a) {
        Element p = self(a);
        // Data types take part because they can refer to other types by name; the address
        // operations below leave them out.
        for (const char *list : {"getdataTypes", "getpous", "getconfigurations"})
            for (const Element &e : elementsOf(p.call(list)))
                rename(e, a);
        return Value();
    });
    Attach(project, "updateElementAddress", [](const Args &a) {
        Element p = self(a);
        Value model = addressModel(arg(a, 1));
        // The number is compiled once here and the model takes its place at argument 1, where
        // readdress and the handlers below expect it.
        Args down {arg(a, 0), model, arg(a, 2)};
        for (const char *list : {"getpous", "getconfigurations"})
            for (const Element &e : elementsOf(p.call(list)))
                readdress(e, down);
        return Value();
    });
    Attach(project, "removeVariableByAddress", [](const Args &a) {
        Element p = self(a);
        for (const char *list : {"getpous", "getconfigurations"})
            for (const Element &e : elementsOf(p.call(list)))
                e.call("removeVariableByAddress", {arg(a, 1)});
        return Value();
    });
    Attach(project, "removeVariableByFilter", [](const Args &a) {
        Element p = self(a);
        Value model = addressModel(arg(a, 1));
        for (const char *list : {"getpous", "getconfigurations"})
            for (const Element &e : elementsOf(p.call(list)))
                e.call("removeVariableByFilter", {model});
        return Value();
    });

    for (const char *name : {"configuration", "resource"}) {
        auto cls = std::string(name) == "configuration" ? ClassOf("configuration", std::string("configurations"))
                                                        : ClassOf("resource", std::string("configuration"));
        bool isConfig = std::string(name) == "configuration";
        // isConfig is captured by value because the handler runs after this loop has ended.
        Attach(cls, "updateElementName", [isConfig](const Args &a) {
            Element e = self(a);
            renameGlobals(e, a);
            if (isConfig) {
                for (const Element &r : childrenOf(e, "resource"))
                    rename(r, a);
            } else {
                // Instances directly in the resource are handled here, those inside a task by the
                // task's own handler.
                for (const Element &i : childrenOf(e, "pouInstance"))
                    rename(i, a);
                for (const Element &t : childrenOf(e, "task"))
                    rename(t, a);
            }
            return Value();
        });
        Attach(cls, "updateElementAddress", [isConfig](const Args &a) {
            Element e = self(a);
            readdressGlobals(e, a);
            // A configuration passes the call to its resources and a resource to its tasks, which
            // is how task fields holding an address are reached.
            for (const Element &child : childrenOf(e, isConfig ? "resource" : "task"))
                readdress(child, a);
            return Value();
        });
        // Only the element's own global variables: resources have their own call.
        Attach(cls, "removeVariableByAddress", [](const Args &a) {
            Element e = self(a);
            std::string wanted = textOr(arg(a, 1));
            // The whole text must be equal: "%IX1.1" does not remove "%IX1.10".
            removeGlobals(e, [&](const std::string &address) { return address == wanted; });
            return Value();
        });
        Attach(cls, "removeVariableByFilter", [](const Args &a) {
            Element e = self(a);
            // Taken out before the search, so a wrong argument throws even when there is nothing
            // to remove.
            RegexPtr pattern = patternOf(arg(a, 1));
            removeGlobals(e, [&](const std::string &address) { return pattern->match(address); });
            return Value();
        });
    }

    auto task = ClassOf("task", std::string("resource"));
    Attach(task, "updateElementName", [](const Args &a) {
        Element t = self(a);
        if (TextMatched(t.call("getsingle"), arg(a, 1)))
            t.call("setsingle", {arg(a, 2)});
        if (TextMatched(t.call("getinterval"), arg(a, 1)))
            t.call("setinterval", {arg(a, 2)});
        for (const Element &i : childrenOf(t, "pouInstance"))
            rename(i, a);
        return Value();
    });
    Attach(task, "updateElementAddress", [](const Args &a) {
        Element t = self(a);
        // Both fields may hold an address. A value that the model does not match in full is
        // written back as it was.
        for (const char *field : {"single", "interval"}) {
            Value v = t.call(std::string("get") + field);
            if (!v.isNone())
                t.call(std::string("set") + field, {Value(rewrite(v, a))});
        }
        return Value();
    });
    Attach(ClassOf("pouInstance"), "updateElementName", [](const Args &a) {
        Element i = self(a);
        if (TextMatched(i.call("gettypeName"), arg(a, 1)))
            i.call("settypeName", {arg(a, 2)});
        return Value();
    });

    // Passes the rename to the nested base type; without a baseType child, rename does nothing.
    auto baseTypeRename = [](const Args &a) { return rename(childOf(self(a), "baseType"), a); };
    Attach(ClassOf("dataType", std::string("dataTypes")), "updateElementName", baseTypeRename);
    for (const char *kind : {"array", "subrangeSigned", "subrangeUnsigned"})
        Attach(ClassOf(kind, std::string("dataType")), "updateElementName", baseTypeRename);
    Attach(ClassOf("dataType"), "updateElementName", [](const Args &a) {
        Value c = self(a).call("getcontent");
        if (!c.isElement())
            return Value();
        Element content = c.toElement();
        std::string kind = content.getLocalTag();
        // These kinds lead on to a type name, directly or through their base type. A struct is
        // followed member by member, and other kinds are left as they are.
        if (kind == "derived" || kind == "array" || kind == "subrangeSigned" || kind == "subrangeUnsigned")
            rename(content, a);
        else if (kind == "struct")
            for (const Element &member : childrenOf(content, "variable"))
                rename(childOf(member, "type"), a);
        return Value();
    });
    // The end of the descent through nested types: here the type name itself is compared and
    // replaced.
    Attach(ClassOf("derived", std::string("dataType")), "updateElementName", [](const Args &a) {
        Element d = self(a);
        if (TextMatched(d.call("getname"), arg(a, 1)))
            d.call("setname", {arg(a, 2)});
        return Value();
    });

    Attach(ClassOf("formattedText"), "updateElementAddress", [](const Args &a) {
        Element t = self(a);
        Value text = t.call("getanyText");
        if (text.isNone())
            return Value();
        // The text may hold several addresses among other code, hence rewriteText and not rewrite,
        // which leaves a text alone unless all of it is one address.
        std::string rewritten = rewriteText(textOr(text), patternOf(arg(a, 1)), textOr(arg(a, 2)));
        if (rewritten != textOr(text))
            t.call("setanyText", {Value(rewritten)});
        return Value();
    });

    auto body = ClassOf("body");
    Attach(body, "updateElementAddress", [](const Args &a) {
        Value c = self(a).call("getcontent");
        if (!c.isElement())
            return Value();
        Element content = c.toElement();
        std::string tag = content.getLocalTag();
        // IL and ST content is handed over as a whole; for other languages the child elements are
        // visited, and those without the operation are skipped.
        if (tag == "IL" || tag == "ST")
            return readdress(content, a);
        for (const Element &e : content.children())
            readdress(e, a);
        return Value();
    });

    auto pou = ClassOf("pou", std::string("pous"));
    Attach(pou, "updateElementName", [](const Args &a) {
        Element p = self(a);
        for (const Element &list : InterfaceLists(p))
            for (const Element &v : childrenOf(list, "variable")) {
                // The variable's own name and its type are separate steps: an unlocated variable
                // keeps its name but can still have its type renamed.
                renameLocated(v, a);
                rename(childOf(v, "type"), a);
            }
        for (const Element &part : pouParts(p))
            rename(part, a);
        return Value();
    });
    Attach(pou, "updateElementAddress", [](const Args &a) {
        Element p = self(a);
        for (const Element &list : InterfaceLists(p))
            for (const Element &v : childrenOf(list, "variable"))
                if (Value address = v.call("getaddress"); !address.isNone())
                    v.call("setaddress", {Value(rewrite(address, a))});
        // The parts get the same compiled model, so declarations and bodies change by the same
        // rule.
        for (const Element &part : pouParts(p))
            readdress(part, a);
        return Value();
    });
    // Only interface variables are removed; the bodies are not touched.
    Attach(pou, "removeVariableByAddress", [](const Args &a) {
        for (const Element &list : InterfaceLists(self(a)))
            for (const Element &v : childrenOf(list, "variable"))
                if (TextMatched(v.call("getaddress"), arg(a, 1)))
                    list.remove(v);
        return Value();
    });
    Attach(pou, "removeVariableByFilter", [](const Args &a) {
        // The argument must be the compiled model, as the project's handler passes it. Variables
        // without an address are kept.
        RegexPtr pattern = patternOf(arg(a, 1));
        for (const Element &list : InterfaceLists(self(a)))
            for (const Element &v : childrenOf(list, "variable"))
                if (auto address = textOf(v.call("getaddress")); address && pattern->match(*address))
                    list.remove(v);
        return Value();
    });
}

} // namespace plcopen
