// Comments, blocks, variable elements, connectors and continuations of FBD bodies.
#include "GraphicElements.h"

namespace plcopen {

namespace {

// A whole value is renamed, never a part of it.
Op renameField(const std::string &field)
{
    // The accessor names are put together from field: "typeName" leads to gettypeName and
    // settypeName, so field must match the element's accessors exactly. Argument 1 is the old
    // name, argument 2 the new one.
    return [field](const Args &a) {
        Element e = self(a);
        if (TextMatched(e.call("get" + field), arg(a, 1)))
            e.call("set" + field, {arg(a, 2)});
        return Value();
    };
}

// Only a value that is one located address as a whole changes.
Op readdressField(const std::string &field)
{
    return [field](const Args &a) {
        ReaddressField(self(a), field, arg(a, 1), arg(a, 2));
        return Value();
    };
}

// tag goes into the path, field selects the getter, and label is the name reported for the field.
// For a coil with local id 5, a match gets the parent path followed by "coil", 5, "reference",
// although the field read is variable.
Op searchFieldOp(const std::string &tag, const std::string &field, const std::string &label)
{
    return [tag, field, label](const Args &a) {
        Element e = self(a);
        return _Search(
            {{label, e.call("get" + field)}}, arg(a, 1), PathWith(arg(a, 2), {Value(tag), e.call("getlocalId")}));
    };
}

// The text of a comment lies one level down, in content, so the operations below forward to that
// child.
Element contentText(const Args &a) { return childOf(self(a), "content"); }

// The input points of a block sit under inputVariables and variable, not directly below the block.
// The shared single and multiple functions look at direct children only, which is why the block
// has its own operations built on this list. Variables without a connectionPointIn are left out.
std::vector<Element> blockInputs(const Element &block)
{
    std::vector<Element> points;
    for (const Element &v : childrenOf(childOf(block, "inputVariables"), "variable")) {
        Element point = childOf(v, "connectionPointIn");
        if (!point.isNull())
            points.push_back(point);
    }
    return points;
}

void attachComment()
{
    auto comment = ClassOf("comment", std::string("commonObjects"));
    Attach(comment, "setcontentText", [](const Args &a) { return contentText(a).call("setanyText", {arg(a, 1)}); });
    Attach(comment, "getcontentText", [](const Args &a) { return contentText(a).call("getanyText"); });
    Attach(comment, "updateElementName", [](const Args &a) {
        return contentText(a).call("updateElementName", {arg(a, 1), arg(a, 2)});
    });
    Attach(comment, "updateElementAddress", [](const Args &a) {
        return contentText(a).call("updateElementAddress", {arg(a, 1), arg(a, 2)});
    });
    Attach(comment, "Search", [](const Args &a) {
        Element e = self(a);
        return contentText(a).call(
            "Search", {arg(a, 1), PathWith(arg(a, 2), {Value("comment"), e.call("getlocalId"), Value("content")})});
    });
}

void attachBlock()
{
    auto block = ClassOf("block", std::string("fbdObjects"));
    Attach(block, "getBoundingBox", [](const Args &a) {
        Element e = self(a);
        // Starts from the block's own rectangle and widens it by the wires that arrive at its
        // inputs.
        rect box = _getBoundingBox(e);
        for (const Element &point : blockInputs(e))
            box.unite(_getConnectionsBoundingBox(point));
        return RectValue(box);
    });
    Attach(block, "updateElementName", renameField("typeName"));
    Attach(block, "filterConnections", [](const Args &a) {
        Element e = self(a);
        // A wire is kept or removed per input, but the pair it is compared with names the whole
        // block, so the list cannot tell two inputs of a block apart.
        for (const Element &point : blockInputs(e))
            _filterConnections(point, e.call("getlocalId"), arg(a, 1));
        return Value();
    });
    Attach(block, "updateConnectionsId", [](const Args &a) {
        Element e = self(a);
        // The ends of all inputs are collected before the definitions are built, so that
        // duplicates across inputs merge: two inputs wired to element 7 give one pair {block id,
        // 7}.
        List ends;
        for (const Element &point : blockInputs(e)) {
            List more = _updateConnectionsId(point, arg(a, 1));
            ends.insert(ends.end(), more.begin(), more.end());
        }
        return _getconnectionsdefinition(e, ends);
    });
    Attach(block, "translate", [](const Args &a) {
        Element e = self(a);
        double dx = arg(a, 1).toFloat(), dy = arg(a, 2).toFloat();
        _translate(e, dx, dy);
        // A wire is stored at the point where it arrives, so only the wires into this block move
        // along. Those leaving its outputs belong to the elements they lead to.
        for (const Element &point : blockInputs(e))
            _translateConnections(point, dx, dy);
        return Value();
    });
    Attach(block, "Search", [](const Args &a) {
        Element e = self(a);
        Value path = PathWith(arg(a, 2), {Value("block"), e.call("getlocalId")});
        List out;
        appendAll(
            out, _Search({{"name", e.call("getinstanceName")}, {"type", e.call("gettypeName")}}, arg(a, 1), path));
        for (const char *side : {"inputVariables", "outputVariables"}) {
            // Pins are counted from 0 on each side separately, so the side has to be part of the
            // path.
            long index = 0;
            Value sidePath = Value(std::string(side) == "inputVariables" ? "input" : "output");
            for (const Element &v : childrenOf(childOf(e, side), "variable")) {
                // The index advances before the test for a name, so an unnamed pin still uses up
                // its number. If input 0 has no formalParameter, a match in the next one is
                // reported under "input", 1.
                Value pinPath = PathWith(path, {sidePath, Value(index++)});
                auto parameter = textOf(v.call("getformalParameter"));
                if (!parameter)
                    continue;
                Value matches = TestTextElement(*parameter, arg(a, 1));
                // Builds the same shape as _Search(): the path, then the three values of the
                // match.
                for (const Value &m : *matches.toList())
                    out.push_back(Value(List {pinPath, m.toList()->at(0), m.toList()->at(1), m.toList()->at(2)}));
            }
        }
        return Value(out);
    });
}

} // namespace

// _initElementClass() attaches updateElementName, updateElementAddress and Search to these classes
// too, as operations that do nothing. This has to run after it for the ones given here to remain.
void _updateFbdClasses()
{
    attachComment();
    attachBlock();
    // The three variable classes share the tag "io_variable", so a search path identifies the
    // element by its local id and not by its class.
    for (const char *name : {"inVariable", "outVariable", "inOutVariable"}) {
        auto cls = ClassOf(name, std::string("fbdObjects"));
        Attach(cls, "updateElementName", renameField("expression"));
        Attach(cls, "updateElementAddress", readdressField("expression"));
        Attach(cls, "Search", searchFieldOp("io_variable", "expression", "expression"));
    }
    // A continuation is reported as "connector" as well. Only the names are renamed here;
    // updateElementAddress is not attached, since these elements are known by name.
    for (const char *name : {"continuation", "connector"}) {
        auto cls = ClassOf(name, std::string("commonObjects"));
        Attach(cls, "Search", searchFieldOp("connector", "name", "name"));
        Attach(cls, "updateElementName", renameField("name"));
    }
}

void _updateLdClasses()
{
    // Contacts and coils keep their own class name as the tag, unlike the variables above, while
    // the variable field is reported as "reference".
    for (const char *name : {"contact", "coil"}) {
        auto cls = ClassOf(name, std::string("ldObjects"));
        Attach(cls, "updateElementName", renameField("variable"));
        Attach(cls, "updateElementAddress", readdressField("variable"));
        Attach(cls, "Search", searchFieldOp(name, "variable", "reference"));
    }
}

} // namespace plcopen
