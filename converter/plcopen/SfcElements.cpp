#include "SfcElements.h"

#include "ModelSupport.h"

#include "ElementClass.h"
#include "Errors.h"

namespace plcopen {

namespace {

using xmlbinding::Args;
using xmlbinding::List;
using xmlbinding::ValueError;
using Parser = xmlbinding::XMLClassParserPtr;

// Names and kind words only; other values count as absent here.
std::optional<std::string> nameText(const Value &v)
{
    if (v.isText() || v.isInt())
        return plcopen::textOf(v);
    return std::nullopt;
}

Element contentOf(const Element &e)
{
    if (e.isNull())
        return {};
    Value v = e.call("getcontent");
    return v.isElement() ? v.toElement() : Element();
}

void attach(const Parser &parser, const std::string &name, const std::optional<std::string> &parent,
    std::initializer_list<std::pair<const char *, xmlbinding::Function>> ops)
{
    Value cls = parser->GetElementClass(name, parent);
    if (!cls.isClass())
        return;
    for (const auto &[op, fn] : ops)
        cls.toClass()->addOperation(op, fn);
}

// The inline body's text is replaced by new Structured Text.
void setInlineText(const Parser &parser, const Element &inlineBody, const Value &text)
{
    inlineBody.call("setcontent", {Value(parser->CreateElement("ST", std::string("inline")))});
    inlineBody.call("settext", {text});
}

// ------------------------------------------------------------ SFC transition

Value conditionConnection(const Element &transition)
{
    Element c = contentOf(childOf(transition, "condition"));
    if (!c.isNull() && c.getLocalTag() == "connectionPointIn")
        return Value(c);
    return {};
}

xmlbinding::Function setconditionContent(Parser parser)
{
    return [parser](const Args &a) {
        Element e = a.at(0).toElement();
        std::string kind = nameText(arg(a, 1)).value_or("");
        if (childOf(e, "condition").isNull())
            e.call("addcondition");
        Element condition = childOf(e, "condition");
        Element content
            = parser->CreateElement(kind == "connection" ? "connectionPointIn" : kind, std::string("condition"));
        condition.call("setcontent", {Value(content)});
        if (kind == "reference")
            content.call("setname", {arg(a, 2)});
        else if (kind == "inline")
            setInlineText(parser, content, arg(a, 2));
        return Value();
    };
}

Value getconditionContent(const Args &a)
{
    Element condition = childOf(a.at(0).toElement(), "condition");
    if (condition.isNull())
        return Value("");
    auto map = xmlbinding::makeMap();
    Element c = contentOf(condition);
    if (c.isNull())
        return Value(map);
    std::string tag = c.getLocalTag();
    if (tag == "reference") {
        map->set("type", Value("reference"));
        map->set("value", c.call("getname"));
    } else if (tag == "inline") {
        map->set("type", Value("inline"));
        map->set("value", c.call("gettext"));
    } else if (tag == "connectionPointIn") {
        map->set("type", Value("connection"));
        map->set("value", Value(c));
    } else {
        map->set("type", Value(tag));
    }
    return Value(map);
}

Value getconnections(const Args &a)
{
    Value c = conditionConnection(a.at(0).toElement());
    if (c.isNone())
        return {};
    Element point = c.toElement();
    if (point.hasOperation("getconnections"))
        return point.call("getconnections");
    List out;
    for (const Element &connection : point.children())
        if (connection.getLocalTag() == "connection")
            out.push_back(Value(connection));
    return Value(out);
}

// Connections of a connection point, in document order.
std::vector<Element> connectionsOf(const Element &point)
{
    std::vector<Element> out;
    if (point.isNull())
        return out;
    for (const Element &c : point.children())
        if (c.getLocalTag() == "connection")
            out.push_back(c);
    return out;
}

std::vector<Element> transitionPoints(const Element &transition)
{
    std::vector<Element> points;
    Element input = childOf(transition, "connectionPointIn");
    if (!input.isNull())
        points.push_back(input);
    Value condition = conditionConnection(transition);
    if (!condition.isNone())
        points.push_back(condition.toElement());
    return points;
}

void move(const Element &position, double dx, double dy)
{
    if (position.isNull())
        return;
    position.call("setx", {Value(position.call("getx").toFloat() + dx)});
    position.call("sety", {Value(position.call("gety").toFloat() + dy)});
}

Value transitionTranslate(const Args &a)
{
    Element e = a.at(0).toElement();
    double dx = arg(a, 1).toFloat(), dy = arg(a, 2).toFloat();
    move(childOf(e, "position"), dx, dy);
    for (const Element &point : transitionPoints(e))
        for (const Element &connection : connectionsOf(point))
            for (const Element &p : elementsOf(connection.get("position")))
                move(p, dx, dy);
    return {};
}

// Pairs are lists of two local ids; a pair is kept in either order.
bool pairListed(const Value &pairs, const Value &first, const Value &second)
{
    if (!pairs.isList())
        return false;
    for (const Value &p : *pairs.toList())
        if (p.isList() && p.toList()->size() == 2
            && (((*p.toList())[0] == first && (*p.toList())[1] == second)
                || ((*p.toList())[0] == second && (*p.toList())[1] == first)))
            return true;
    return false;
}

Value transitionFilterConnections(const Args &a)
{
    Element e = a.at(0).toElement();
    Value id = e.call("getlocalId");
    for (const Element &point : transitionPoints(e))
        for (const Element &connection : connectionsOf(point))
            if (!pairListed(arg(a, 1), id, connection.call("getrefLocalId")))
                point.remove(connection);
    return {};
}

// The new id of `old` in a translation given as pairs (old, new) or as a
// record keyed by the old id's decimal text; unknown ids stay.
Value translated(const Value &translation, const Value &old)
{
    if (translation.isList())
        for (const Value &p : *translation.toList())
            if (p.isList() && p.toList()->size() == 2 && (*p.toList())[0] == old)
                return (*p.toList())[1];
    if (translation.isRecord() && old.isInt()) {
        std::string key = xmlbinding::integerToString(old.toInt());
        if (translation.toRecord()->has(key))
            return translation.toRecord()->get(key);
    }
    return old;
}

// Connection definitions: distinct pairs (element id, end id), in order.
Value transitionUpdateConnectionsId(const Args &a)
{
    Element e = a.at(0).toElement();
    Value id = e.call("getlocalId");
    List definitions;
    for (const Element &point : transitionPoints(e))
        for (const Element &connection : connectionsOf(point)) {
            Value end = translated(arg(a, 1), connection.call("getrefLocalId"));
            connection.call("setrefLocalId", {end});
            Value pair(List {id, end});
            bool known = false;
            for (const Value &d : definitions)
                known = known || ((*d.toList())[1] == end);
            if (!known)
                definitions.push_back(pair);
        }
    return Value(definitions);
}

// ------------------------------------------------------------ action blocks

// The action's reference or inline child (its choice content), or null.
Element actionPart(const Element &action, const char *tag)
{
    Element c = contentOf(action);
    return !c.isNull() && c.getLocalTag() == tag ? c : Element();
}

Value referenceName(const Element &action)
{
    Element r = actionPart(action, "reference");
    return r.isNull() ? Value() : r.call("getname");
}

Value inlineText(const Element &action)
{
    Element i = actionPart(action, "inline");
    return i.isNull() ? Value() : i.call("gettext");
}

Value qualifierOf(const Element &action)
{
    Value q = action.call("getqualifier");
    return q.isNone() ? Value("N") : q;
}

xmlbinding::Function setinlineContent(Parser parser)
{
    return [parser](const Args &a) {
        Element i = actionPart(a.at(0).toElement(), "inline");
        if (!i.isNull())
            setInlineText(parser, i, arg(a, 1));
        return Value();
    };
}

Value setreferenceName(const Args &a)
{
    Element r = actionPart(a.at(0).toElement(), "reference");
    if (!r.isNull())
        r.call("setname", {arg(a, 1)});
    return {};
}

const Value &field(const Value &description, const char *name)
{
    if (!description.isRecord())
        throw ValueError("an action description must be a record");
    return description.toRecord()->get(name);
}

xmlbinding::Function setactions(Parser parser)
{
    return [parser](const Args &a) {
        Element block = a.at(0).toElement();
        for (const Element &old : elementsOf(block.get("action")))
            block.remove(old);
        if (!arg(a, 1).isList())
            return Value();
        for (const Value &d : *arg(a, 1).toList()) {
            Element action = parser->CreateElement("action", std::string("actionBlock"));
            block.call("appendaction", {Value(action)});
            action.call("setqualifier", {field(d, "qualifier")});
            if (nameText(field(d, "type")).value_or("") == "reference") {
                action.call("setcontent", {Value(parser->CreateElement("reference", std::string("action")))});
                action.call("setreferenceName", {field(d, "value")});
            } else {
                action.call("setcontent", {Value(parser->CreateElement("inline", std::string("action")))});
                action.call("setinlineContent", {field(d, "value")});
            }
            if (!nameText(field(d, "duration")).value_or("").empty())
                action.call("setduration", {field(d, "duration")});
            if (!nameText(field(d, "indicator")).value_or("").empty())
                action.call("setindicator", {field(d, "indicator")});
        }
        return Value();
    };
}

Value getactions(const Args &a)
{
    List out;
    for (const Element &action : elementsOf(a.at(0).toElement().get("action"))) {
        auto map = xmlbinding::makeMap();
        map->set("qualifier", qualifierOf(action));
        if (!actionPart(action, "reference").isNull()) {
            map->set("type", Value("reference"));
            map->set("value", referenceName(action));
        } else if (!actionPart(action, "inline").isNull()) {
            map->set("type", Value("inline"));
            map->set("value", inlineText(action));
        }
        auto duration = nameText(action.call("getduration"));
        if (duration && !duration->empty())
            map->set("duration", Value(*duration));
        Value indicator = action.call("getindicator");
        if (!indicator.isNone())
            map->set("indicator", indicator);
        out.push_back(Value(map));
    }
    return Value(out);
}

} // namespace

void AttachSfcOperations(const Parser &parser)
{
    attach(parser, "transition", std::string("sfcObjects"),
        {{"setconditionContent", setconditionContent(parser)}, {"getconditionContent", getconditionContent},
            {"getconditionConnection", [](const Args &a) { return conditionConnection(a.at(0).toElement()); }},
            {"getconnections", getconnections}, {"translate", transitionTranslate},
            {"filterConnections", transitionFilterConnections}, {"updateConnectionsId", transitionUpdateConnectionsId}});
    attach(parser, "action", std::string("actionBlock"),
        {{"setreferenceName", setreferenceName},
            {"getreferenceName", [](const Args &a) { return referenceName(a.at(0).toElement()); }},
            {"setinlineContent", setinlineContent(parser)},
            {"getinlineContent", [](const Args &a) { return inlineText(a.at(0).toElement()); }}});
    attach(parser, "actionBlock", std::string("commonObjects"),
        {{"setactions", setactions(parser)}, {"getactions", getactions}});
}

} // namespace plcopen
