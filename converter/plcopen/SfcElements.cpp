/*
 * Adds the operations for editing, describing and searching SFC steps, jumps, transitions and
 * action blocks to the XML element classes. Each operation takes an argument list whose item 0 is
 * the element itself; _updateSfcClasses attaches them by name, and from then on they are reached
 * through call(). Transitions (through their condition) and actions keep their payload as one
 * content element, and its tag, such as reference or inline, decides how it is read, renamed or
 * searched. An action block passes renames, readdressing and searches on to its actions, whose own
 * attached operations do the work.
 */
#include "SfcElements.h"

#include "GraphicElements.h"

namespace plcopen {

namespace {

// Names and kind words only; other values count as absent here.
std::optional<std::string> nameText(const Value &v)
{
    // Integers pass as their text, so a duration given as 5 counts as "5" and is not dropped.
    if (v.isText() || v.isInt())
        return plcopen::textOf(v);
    return std::nullopt;
}

// A null element or a content that is not an element both give a null Element, so callers can
// chain this on childOf and test only the end result.
Element contentOf(const Element &e)
{
    if (e.isNull())
        return {};
    Value v = e.call("getcontent");
    return v.isElement() ? v.toElement() : Element();
}

void attach(const std::string &name, const std::string &parent, std::initializer_list<std::pair<const char *, Op>> ops)
{
    auto cls = ClassOf(name, parent);
    for (const auto &[op, fn] : ops)
        Attach(cls, op, fn);
}

// The inline body's text is replaced by new Structured Text.
void setInlineText(const Element &inlineBody, const Value &text)
{
    // A fresh ST element replaces whatever content was there before the text is set, so a body
    // that held another kind of content ends up as ST.
    inlineBody.call("setcontent", {Value(CreateElement("ST", std::string("inline")))});
    inlineBody.call("settext", {text});
}

// ------------------------------------------------------------ SFC transition

Value conditionConnection(const Element &transition)
{
    // Null when the condition is missing, empty, a reference or inline. Callers take the none
    // value that follows as "no connections to handle here".
    Element c = contentOf(childOf(transition, "condition"));
    if (!c.isNull() && c.getLocalTag() == "connectionPointIn")
        return Value(c);
    return {};
}

// Arguments are the kind and, for reference and inline, its value. The new content replaces the
// old one whole, so nothing of a former reference or body remains.
Value setconditionContent(const Args &a)
{
    Element e = a.at(0).toElement();
    std::string kind = nameText(arg(a, 1)).value_or("");
    if (childOf(e, "condition").isNull())
        e.call("addcondition");
    // Looked up again because addcondition may only just have created it.
    Element condition = childOf(e, "condition");
    // The kind "connection" is stored under the tag connectionPointIn; the other kinds are their
    // own tag. getconditionContent maps it back. A connection point is left empty here and
    // argument 2 is ignored.
    Element content = CreateElement(kind == "connection" ? "connectionPointIn" : kind, std::string("condition"));
    condition.call("setcontent", {Value(content)});
    if (kind == "reference")
        content.call("setname", {arg(a, 2)});
    else if (kind == "inline")
        setInlineText(content, arg(a, 2));
    return Value();
}

// The result has three shapes: empty text when there is no condition, an empty record when the
// condition has no content, and otherwise a record with "type" and mostly "value". Callers have to
// tell them apart.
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
        // The value is the connection point element itself rather than text, so the caller can go
        // on to its connections.
        map->set("value", Value(c));
    } else {
        // Any other content reports just its tag as type, with no "value" entry.
        map->set("type", Value(tag));
    }
    return Value(map);
}

// Gives none when the condition is not a connection, but an empty list when it is one without
// connections yet.
Value getconnections(const Args &a)
{
    Value c = conditionConnection(a.at(0).toElement());
    if (c.isNone())
        return {};
    Element point = c.toElement();
    // The point's own operation is preferred; without it the direct children tagged "connection"
    // are gathered in document order.
    if (point.hasOperation("getconnections"))
        return point.call("getconnections");
    List out;
    for (const Element &connection : point.children())
        if (connection.getLocalTag() == "connection")
            out.push_back(Value(connection));
    return Value(out);
}

// The transition's own input, then its condition connection.
std::vector<Element> transitionPoints(const Element &transition)
{
    // Order matters to transitionUpdateConnectionsId, which joins the ends of these points in the
    // same sequence.
    std::vector<Element> points;
    Element input = childOf(transition, "connectionPointIn");
    if (!input.isNull())
        points.push_back(input);
    Value condition = conditionConnection(transition);
    if (!condition.isNone())
        points.push_back(condition.toElement());
    return points;
}

// The lines that arrive at the condition belong to a point nested inside it, so their box is
// united with the box of the transition itself.
Value transitionBoundingBox(const Args &a)
{
    Element e = a.at(0).toElement();
    rect box = _getBoundingBoxSingle(e);
    Value condition = conditionConnection(e);
    if (!condition.isNone())
        box.unite(_getConnectionsBoundingBox(condition.toElement()));
    return RectValue(box);
}

Value transitionTranslate(const Args &a)
{
    Element e = a.at(0).toElement();
    // Both the transition and its condition's connections move by the same offsets; moving just
    // one would pull the lines away from the element.
    double dx = arg(a, 1).toFloat(), dy = arg(a, 2).toFloat();
    _translateSingle(e, dx, dy);
    Value condition = conditionConnection(e);
    if (!condition.isNone())
        _translateConnections(condition.toElement(), dx, dy);
    return {};
}

Value transitionFilterConnections(const Args &a)
{
    Element e = a.at(0).toElement();
    _filterConnectionsSingle(e, arg(a, 1));
    Value condition = conditionConnection(e);
    // The nested point is filtered on behalf of the transition, hence the transition's local id is
    // passed along with the filter.
    if (!condition.isNone())
        _filterConnections(condition.toElement(), e.call("getlocalId"), arg(a, 1));
    return {};
}

Value transitionUpdateConnectionsId(const Args &a)
{
    Element e = a.at(0).toElement();
    // Ends from both points go into one list, so the definition is built once for the whole
    // transition and not once per point.
    List ends;
    for (const Element &point : transitionPoints(e)) {
        List more = _updateConnectionsId(point, arg(a, 1));
        ends.insert(ends.end(), more.begin(), more.end());
    }
    return _getconnectionsdefinition(e, ends);
}

// A reference is renamed and readdressed as a whole, an inline body inside
// its text; holders are a transition's condition and an action.
void renameHolder(const Element &holder, const Args &a)
{
    Element c = contentOf(holder);
    if (c.isNull())
        return;
    // The name has to match as a whole. A reference that does not match falls through to the
    // inline test, fails it and stays as it is.
    if (c.getLocalTag() == "reference" && TextMatched(c.call("getname"), arg(a, 1)))
        c.call("setname", {arg(a, 2)});
    else if (c.getLocalTag() == "inline")
        c.call("updateElementName", {arg(a, 1), arg(a, 2)});
}

// Unlike renameHolder there is no match test here: for a reference, ReaddressField gets the field
// "name" and both arguments, and an inline body handles its own text.
void readdressHolder(const Element &holder, const Args &a)
{
    Element c = contentOf(holder);
    if (c.isNull())
        return;
    if (c.getLocalTag() == "reference")
        ReaddressField(c, "name", arg(a, 1), arg(a, 2));
    else if (c.getLocalTag() == "inline")
        c.call("updateElementAddress", {arg(a, 1), arg(a, 2)});
}

// A transition's rename or readdress goes to its condition, when it has one.
Op onCondition(void (*step)(const Element &, const Args &))
{
    // The function pointer is captured by value, so the returned operation stays usable after
    // onCondition has returned.
    return [step](const Args &a) {
        Element condition = childOf(a.at(0).toElement(), "condition");
        if (!condition.isNull())
            step(condition, a);
        return Value();
    };
}

Value transitionSearch(const Args &a)
{
    Element e = a.at(0).toElement();
    // The path grows as the search descends: a transition with id 7 adds "transition", 7, and an
    // inline condition then adds "inline" before its body is searched.
    Value path = PathWith(arg(a, 2), {Value("transition"), e.call("getlocalId")});
    Element c = contentOf(childOf(e, "condition"));
    if (!c.isNull() && c.getLocalTag() == "reference")
        return _Search({{"reference", c.call("getname")}}, arg(a, 1), path);
    if (!c.isNull() && c.getLocalTag() == "inline")
        return c.call("Search", {arg(a, 1), PathWith(path, {Value("inline")})});
    // Connections and missing conditions have no text to search, so the result is an empty list,
    // which callers can append like any other.
    return Value(List {});
}

// ------------------------------------------------------------ action blocks

// The action's reference or inline child (its choice content), or null.
Element actionPart(const Element &action, const char *tag)
{
    Element c = contentOf(action);
    return !c.isNull() && c.getLocalTag() == tag ? c : Element();
}

// None for an action that is not a reference. inlineText does the same for the other kind, so both
// can be asked without testing the kind first.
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
    // An action without a qualifier is reported as "N", the IEC default for non-stored actions.
    // This is only a reading; the element itself is not changed.
    return q.isNone() ? Value("N") : q;
}

// Does nothing unless the action already holds inline content, so setcontent must come first, as
// in setactions. setreferenceName has the same condition for references.
Value setinlineContent(const Args &a)
{
    Element i = actionPart(a.at(0).toElement(), "inline");
    if (!i.isNull())
        setInlineText(i, arg(a, 1));
    return Value();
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
    // Checked before toRecord, so a wrong list entry ends in a ValueError with a clear message.
    if (!description.isRecord())
        throw ValueError("an action description must be a record");
    return description.toRecord()->get(name);
}

Value setactions(const Args &a)
{
    Element block = a.at(0).toElement();
    // The old actions go before the argument is looked at: the new list replaces them, and an
    // argument that is not a list just empties the block.
    for (const Element &old : elementsOf(block.get("action")))
        block.remove(old);
    if (!arg(a, 1).isList())
        return Value();
    for (const Value &d : *arg(a, 1).toList()) {
        Element action = CreateElement("action", std::string("actionBlock"));
        block.call("appendaction", {Value(action)});
        action.call("setqualifier", {field(d, "qualifier")});
        // Anything other than "reference", a missing type included, is stored as inline text.
        if (nameText(field(d, "type")).value_or("") == "reference") {
            // The content element has to be in place first, because setreferenceName and
            // setinlineContent look it up through the action.
            action.call("setcontent", {Value(CreateElement("reference", std::string("action")))});
            action.call("setreferenceName", {field(d, "value")});
        } else {
            action.call("setcontent", {Value(CreateElement("inline", std::string("action")))});
            action.call("setinlineContent", {field(d, "value")});
        }
        // Empty or absent durations and indicators are not written, so no empty attribute is set
        // for them.
        if (!nameText(field(d, "duration")).value_or("").empty())
            action.call("setduration", {field(d, "duration")});
        if (!nameText(field(d, "indicator")).value_or("").empty())
            action.call("setindicator", {field(d, "indicator")});
    }
    return Value();
}

// The reverse of setactions: one record per action, in document order. An action without reference
// or inline content gets a record without "type" and "value".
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
        // Left out when empty, matching setactions. The indicator below is left out only when it
        // is none.
        if (duration && !duration->empty())
            map->set("duration", Value(*duration));
        Value indicator = action.call("getindicator");
        if (!indicator.isNone())
            map->set("indicator", indicator);
        out.push_back(Value(map));
    }
    return Value(out);
}

Value actionSearch(const Args &a)
{
    Element action = a.at(0).toElement();
    // Inline text and reference name are both listed; the one the action lacks is none, so a
    // single list serves both kinds.
    return _Search(
        {{"inline", inlineText(action)}, {"reference", referenceName(action)}, {"qualifier", qualifierOf(action)},
            {"duration", action.call("getduration")}, {"indicator", action.call("getindicator")}},
        arg(a, 1), arg(a, 2));
}

// Each action under ("action_block", id, "action", position).
Value actionBlockSearch(const Args &a)
{
    Element block = a.at(0).toElement();
    Value path = PathWith(arg(a, 2), {Value("action_block"), block.call("getlocalId")});
    List out;
    long position = 0;
    // Positions count from 0 and advance for every action, with or without matches, so the second
    // action is always found under "action", 1.
    for (const Element &action : elementsOf(block.get("action")))
        appendAll(out, action.call("Search", {arg(a, 1), PathWith(path, {Value("action"), Value(position++)})}));
    return Value(out);
}

// Builds an operation that runs the named one on every action with arguments 1 and 2 passed on
// unchanged. Only the pointer is captured, so the name must outlive the class; the callers pass
// string literals.
xmlbinding::Function eachAction(const char *operation)
{
    return [operation](const Args &a) {
        for (const Element &action : elementsOf(a.at(0).toElement().get("action")))
            action.call(operation, {arg(a, 1), arg(a, 2)});
        return Value();
    };
}

// Searches one attribute: `attribute` is the getter to call, `field` the name the match is
// reported under, and `tag` with the local id extends the path.
Value nameSearch(const Args &a, const char *tag, const char *field, const char *attribute)
{
    Element e = a.at(0).toElement();
    return _Search({{field, e.call(attribute)}}, arg(a, 1), PathWith(arg(a, 2), {Value(tag), e.call("getlocalId")}));
}

} // namespace

void _updateSfcClasses()
{
    attach("step", std::string("sfcObjects"),
        {{"Search", [](const Args &a) { return nameSearch(a, "step", "name", "getname"); }}});
    // Matches are reported under "jump" and "target", not under the class name jumpStep.
    attach("jumpStep", std::string("sfcObjects"),
        {{"Search", [](const Args &a) { return nameSearch(a, "jump", "target", "gettargetName"); }}});
    // The box, translate, filter and id operations are given to transitions specially because each
    // must also cover the connection held in the condition.
    attach("transition", std::string("sfcObjects"),
        {{"setconditionContent", setconditionContent}, {"getconditionContent", getconditionContent},
            {"getconditionConnection", [](const Args &a) { return conditionConnection(a.at(0).toElement()); }},
            {"getconnections", getconnections}, {"getBoundingBox", transitionBoundingBox},
            {"translate", transitionTranslate}, {"filterConnections", transitionFilterConnections},
            {"updateConnectionsId", transitionUpdateConnectionsId}, {"updateElementName", onCondition(renameHolder)},
            {"updateElementAddress", onCondition(readdressHolder)}, {"Search", transitionSearch}});
    attach("action", std::string("actionBlock"),
        {{"setreferenceName", setreferenceName},
            {"getreferenceName", [](const Args &a) { return referenceName(a.at(0).toElement()); }},
            {"setinlineContent", setinlineContent},
            {"getinlineContent", [](const Args &a) { return inlineText(a.at(0).toElement()); }},
            {"updateElementName",
                [](const Args &a) {
                    // The action is its own holder, so it is passed directly, whereas a transition
                    // goes through onCondition to reach its condition child.
                    renameHolder(a.at(0).toElement(), a);
                    return Value();
                }},
            {"updateElementAddress",
                [](const Args &a) {
                    readdressHolder(a.at(0).toElement(), a);
                    return Value();
                }},
            {"Search", actionSearch}});
    attach("actionBlock", std::string("commonObjects"),
        {{"setactions", setactions}, {"getactions", getactions}, {"updateElementName", eachAction("updateElementName")},
            {"updateElementAddress", eachAction("updateElementAddress")}, {"Search", actionBlockSearch}});
}

} // namespace plcopen
