// Rename, readdress and search of the FBD and LD elements.
#include "ModelSupport.h"

#include "Regex.h"

namespace plcopen {

namespace {

Value pathWith(const Value &parent, std::initializer_list<Value> items)
{
    List p;
    if (parent.isList())
        p = *parent.toList();
    for (const Value &v : items)
        p.push_back(v);
    return Value(p);
}

void searchField(
    List &out, const Value &criteria, const Value &path, const std::optional<std::string> &field, const Value &value)
{
    auto text = textOf(value);
    if (!text)
        return;
    Value matches = TestTextElement(*text, criteria);
    for (const Value &m : *matches.toList())
        out.push_back(Value(List {
            field ? pathWith(path, {Value(*field)}) : path, m.toList()->at(0), m.toList()->at(1), m.toList()->at(2)}));
}

// A whole-value readdress: only a text that is one located address changes.
std::optional<std::string> readdressWhole(const Value &text, const Args &a)
{
    auto regex = arg(a, 1).as<xmlbinding::Regex>();
    auto value = textOf(text);
    if (!regex || !value)
        return std::nullopt;
    std::vector<std::optional<std::string>> g;
    if (!regex->match(*value, &g) || g[0]->size() != value->size())
        return std::nullopt;
    return *g[1] + textOr(arg(a, 2)) + g[3].value_or("");
}

Op renameField(const std::string &field)
{
    return [field](const Args &a) {
        Element e = self(a);
        if (TextMatched(e.call("get" + field), arg(a, 1)))
            e.call("set" + field, {arg(a, 2)});
        return Value();
    };
}

Op readdressField(const std::string &field)
{
    return [field](const Args &a) {
        Element e = self(a);
        if (auto changed = readdressWhole(e.call("get" + field), a))
            e.call("set" + field, {Value(*changed)});
        return Value();
    };
}

Op searchFieldOp(const std::string &tag, const std::string &field, const std::string &label)
{
    return [tag, field, label](const Args &a) {
        Element e = self(a);
        List out;
        searchField(
            out, arg(a, 1), pathWith(arg(a, 2), {Value(tag), e.call("getlocalId")}), label, e.call("get" + field));
        return Value(out);
    };
}

// A child by its element name, whether a member or choice content.
Element childByTag(const Element &e, const std::string &tag)
{
    for (const Element &c : e.children())
        if (c.getLocalTag() == tag)
            return c;
    return {};
}

Op nothing()
{
    return [](const Args &) { return Value(); };
}
Op noResults()
{
    return [](const Args &) { return Value(List {}); };
}

} // namespace

void _updateGraphicClasses()
{
    const std::pair<const char *, const char *> graphical[] = {{"comment", "commonObjects"}, {"block", "fbdObjects"},
        {"leftPowerRail", "ldObjects"}, {"rightPowerRail", "ldObjects"}, {"contact", "ldObjects"},
        {"coil", "ldObjects"}, {"step", "sfcObjects"}, {"transition", "sfcObjects"},
        {"selectionDivergence", "sfcObjects"}, {"selectionConvergence", "sfcObjects"},
        {"simultaneousDivergence", "sfcObjects"}, {"simultaneousConvergence", "sfcObjects"}, {"jumpStep", "sfcObjects"},
        {"actionBlock", "commonObjects"}, {"inVariable", "fbdObjects"}, {"outVariable", "fbdObjects"},
        {"inOutVariable", "fbdObjects"}, {"continuation", "commonObjects"}, {"connector", "commonObjects"}};
    // Elements with nothing of their own to rename or search.
    for (const auto &[name, parent] : graphical) {
        auto cls = ClassOf(name, std::string(parent));
        Attach(cls, "updateElementName", nothing());
        Attach(cls, "updateElementAddress", nothing());
        Attach(cls, "Search", noResults());
    }

    auto comment = ClassOf("comment", std::string("commonObjects"));
    Attach(comment, "setcontentText",
        [](const Args &a) { return childOf(self(a), "content").call("setanyText", {arg(a, 1)}); });
    Attach(comment, "getcontentText", [](const Args &a) { return childOf(self(a), "content").call("getanyText"); });
    Attach(comment, "updateElementName", [](const Args &a) {
        return childOf(self(a), "content").call("updateElementName", {arg(a, 1), arg(a, 2)});
    });
    Attach(comment, "updateElementAddress", [](const Args &a) {
        return childOf(self(a), "content").call("updateElementAddress", {arg(a, 1), arg(a, 2)});
    });
    Attach(comment, "Search", [](const Args &a) {
        Element e = self(a);
        Element content = childOf(e, "content");
        return content.call(
            "Search", {arg(a, 1), pathWith(arg(a, 2), {Value("comment"), e.call("getlocalId"), Value("content")})});
    });

    auto block = ClassOf("block", std::string("fbdObjects"));
    Attach(block, "updateElementName", renameField("typeName"));
    Attach(block, "Search", [](const Args &a) {
        Element e = self(a);
        Value path = pathWith(arg(a, 2), {Value("block"), e.call("getlocalId")});
        List out;
        searchField(out, arg(a, 1), path, std::string("name"), e.call("getinstanceName"));
        searchField(out, arg(a, 1), path, std::string("type"), e.call("gettypeName"));
        for (const char *side : {"inputVariables", "outputVariables"}) {
            long index = 0;
            for (const Element &v : childrenOf(childOf(e, side), "variable"))
                searchField(out, arg(a, 1),
                    pathWith(path, {Value(std::string(side) == "inputVariables" ? "input" : "output"), Value(index++)}),
                    std::nullopt, v.call("getformalParameter"));
        }
        return Value(out);
    });

    for (const char *name : {"inVariable", "outVariable", "inOutVariable"}) {
        auto cls = ClassOf(name, std::string("fbdObjects"));
        Attach(cls, "updateElementName", renameField("expression"));
        Attach(cls, "updateElementAddress", readdressField("expression"));
        Attach(cls, "Search", searchFieldOp("io_variable", "expression", "expression"));
    }
    for (const char *name : {"contact", "coil"}) {
        auto cls = ClassOf(name, std::string("ldObjects"));
        Attach(cls, "updateElementName", renameField("variable"));
        Attach(cls, "updateElementAddress", readdressField("variable"));
        Attach(cls, "Search", searchFieldOp(name, "variable", "reference"));
    }
    Attach(ClassOf("step", std::string("sfcObjects")), "Search", searchFieldOp("step", "name", "name"));
    Attach(ClassOf("jumpStep", std::string("sfcObjects")), "Search", searchFieldOp("jump", "targetName", "target"));

    // Conditions of SFC transitions and actions of action blocks: a
    // reference is renamed as a whole, an inline body inside its text.
    auto renameHolder = [](const Element &holder, const Args &a) {
        Element reference = childByTag(holder, "reference");
        if (!reference.isNull() && TextMatched(reference.call("getname"), arg(a, 1)))
            reference.call("setname", {arg(a, 2)});
        Element inlined = childByTag(holder, "inline");
        if (!inlined.isNull())
            inlined.call("updateElementName", {arg(a, 1), arg(a, 2)});
    };
    auto readdressHolder = [](const Element &holder, const Args &a) {
        Element inlined = childByTag(holder, "inline");
        if (!inlined.isNull())
            inlined.call("updateElementAddress", {arg(a, 1), arg(a, 2)});
    };
    auto transition = ClassOf("transition", std::string("sfcObjects"));
    Attach(transition, "updateElementName", [renameHolder](const Args &a) {
        Element condition = childByTag(self(a), "condition");
        if (!condition.isNull())
            renameHolder(condition, a);
        return Value();
    });
    Attach(transition, "updateElementAddress", [readdressHolder](const Args &a) {
        Element condition = childByTag(self(a), "condition");
        if (!condition.isNull())
            readdressHolder(condition, a);
        return Value();
    });
    Attach(transition, "Search", [](const Args &a) {
        Element e = self(a);
        List out;
        Element condition = childByTag(e, "condition");
        if (condition.isNull())
            return Value(out);
        Value path = pathWith(arg(a, 2), {Value("transition"), e.call("getlocalId")});
        Element reference = childByTag(condition, "reference");
        if (!reference.isNull())
            searchField(out, arg(a, 1), path, std::string("reference"), reference.call("getname"));
        Element inlined = childByTag(condition, "inline");
        if (!inlined.isNull()) {
            Value inner = inlined.call("Search", {arg(a, 1), pathWith(path, {Value("inline")})});
            for (const Value &r : *inner.toList())
                out.push_back(r);
        }
        return Value(out);
    });
    auto actionBlock = ClassOf("actionBlock", std::string("commonObjects"));
    Attach(actionBlock, "updateElementName", [renameHolder](const Args &a) {
        for (const Element &action : PLCOpen_XPath(self(a), "ppx:action"))
            renameHolder(action, a);
        return Value();
    });
    Attach(actionBlock, "updateElementAddress", [readdressHolder](const Args &a) {
        for (const Element &action : PLCOpen_XPath(self(a), "ppx:action"))
            readdressHolder(action, a);
        return Value();
    });
    // Each action under ("action_block", id, "action", index), its fields in this order.
    Attach(actionBlock, "Search", [](const Args &a) {
        Element e = self(a);
        Value path = pathWith(arg(a, 2), {Value("action_block"), e.call("getlocalId")});
        List out;
        long i = 0;
        for (const Element &action : PLCOpen_XPath(e, "ppx:action")) {
            Value actionPath = pathWith(path, {Value("action"), Value(i++)});
            Value qualifier = action.call("getqualifier");
            searchField(out, arg(a, 1), actionPath, std::string("inline"), action.call("getinlineContent"));
            searchField(out, arg(a, 1), actionPath, std::string("reference"), action.call("getreferenceName"));
            searchField(out, arg(a, 1), actionPath, std::string("qualifier"), qualifier.isNone() ? Value("N") : qualifier);
            searchField(out, arg(a, 1), actionPath, std::string("duration"), action.call("getduration"));
            searchField(out, arg(a, 1), actionPath, std::string("indicator"), action.call("getindicator"));
        }
        return Value(out);
    });

    for (const char *name : {"continuation", "connector"}) {
        auto cls = ClassOf(name, std::string("commonObjects"));
        Attach(cls, "updateElementName", renameField("name"));
        Attach(cls, "Search", searchFieldOp("connector", "name", "name"));
    }
}

} // namespace plcopen
