// The operations all graphical elements share, chosen by connection kind.
#include "GraphicElements.h"


#include <map>

namespace plcopen {

namespace {

// An empty value becomes a missing bound, not 0, so an element without a width is not taken for
// one of width 0.
Bound boundOf(const Value &v)
{
    if (v.isNone())
        return std::nullopt;
    return v.toFloat();
}

// Throws instead of returning null, so reading or moving an element without a position stops with
// an error that names its tag.
Element positionOf(const Element &element)
{
    Element p = childOf(element, "position");
    if (p.isNull())
        throw xmlbinding::LookupError("'" + element.getLocalTag() + "' has no position");
    return p;
}

// May be null when the element has no input point, so each caller tests for that.
Element singlePoint(const Element &element) { return childOf(element, "connectionPointIn"); }
std::vector<Element> multiplePoints(const Element &element) { return childrenOf(element, "connectionPointIn"); }

// All wire helpers below get their connections here, so a getconnections operation replaced on a
// class applies to boxes, moves, filters and id updates alike.
std::vector<Element> connectionsOf(const Element &connectionPointIn)
{
    return PointConnections(connectionPointIn);
}

double number(const Value &v) { return v.toFloat(); }

using Table = std::map<std::string, std::map<std::string, Op>>;

// Built once: operation key, then connection kind.
const Table &_connectionsFunctions()
{
    // Each operation key needs all three kinds. _initElementClass() checks a kind against "bbox"
    // only and then uses at() on the other keys, which would throw std::out_of_range for a kind
    // missing there.
    static const Table table = {
        {"bbox",
            {{"none", [](const Args &a) { return RectValue(_getBoundingBox(self(a))); }},
                {"single", [](const Args &a) { return RectValue(_getBoundingBoxSingle(self(a))); }},
                {"multiple", [](const Args &a) { return RectValue(_getBoundingBoxMultiple(self(a))); }}}},
        {"translate",
            {{"none",
                 [](const Args &a) {
                     _translate(self(a), number(arg(a, 1)), number(arg(a, 2)));
                     return Value();
                 }},
                {"single",
                    [](const Args &a) {
                        _translateSingle(self(a), number(arg(a, 1)), number(arg(a, 2)));
                        return Value();
                    }},
                {"multiple",
                    [](const Args &a) {
                        _translateMultiple(self(a), number(arg(a, 1)), number(arg(a, 2)));
                        return Value();
                    }}}},
        {"filter",
            {{"none", [](const Args &) { return Value(); }},
                {"single",
                    [](const Args &a) {
                        _filterConnectionsSingle(self(a), arg(a, 1));
                        return Value();
                    }},
                {"multiple",
                    [](const Args &a) {
                        _filterConnectionsMultiple(self(a), arg(a, 1));
                        return Value();
                    }}}},
        {"update",
            {{"none", [](const Args &) { return Value(List {}); }},
                {"single", [](const Args &a) { return _updateConnectionsIdSingle(self(a), arg(a, 1)); }},
                {"multiple", [](const Args &a) { return _updateConnectionsIdMultiple(self(a), arg(a, 1)); }}}},
    };
    return table;
}

} // namespace

// Boxes travel through operations as an object inside a Value. RectOf() is the way back and throws
// on anything else, including an empty Value.
Value RectValue(const rect &r) { return Value(xmlbinding::ObjectPtr(std::make_shared<RectObject>(r))); }

rect RectOf(const Value &v)
{
    auto object = v.as<RectObject>();
    if (!object)
        throw ValueError("A bounding box is needed");
    return object->box;
}

// The order within a pair does not count: {3, 7} matches first 7 and second 3. Entries that are
// not pairs are skipped, and an argument that is not a list contains nothing.
bool ConnectionListed(const Value &connections, const Value &first, const Value &second)
{
    if (!connections.isList())
        return false;
    for (const Value &p : *connections.toList()) {
        if (!p.isList() || p.toList()->size() != 2)
            continue;
        const List &pair = *p.toList();
        if ((pair[0] == first && pair[1] == second) || (pair[0] == second && pair[1] == first))
            return true;
    }
    return false;
}

// Accepts two shapes of translation: a list of {old, new} pairs, or a record from old id to new.
// With {{3, 13}}, 3 becomes 13 and 4 stays 4. If an old id occurs twice in the list, the first
// pair wins.
Value TranslatedId(const Value &translation, const Value &old)
{
    if (translation.isList())
        for (const Value &p : *translation.toList())
            if (p.isList() && p.toList()->size() == 2 && (*p.toList())[0] == old)
                return (*p.toList())[1];
    if (translation.isRecord() && old.isInt()) {
        // Record keys are text, so the integer id 3 is looked up as "3". An id that is not an
        // integer is returned unchanged.
        std::string key = xmlbinding::integerToString(old.toInt());
        if (translation.toRecord()->has(key))
            return translation.toRecord()->get(key);
    }
    return old;
}

rect _getBoundingBox(const Element &element)
{
    return rect(boundOf(element.call("getx")), boundOf(element.call("gety")), boundOf(element.call("getwidth")),
        boundOf(element.call("getheight")));
}

// Grows one rectangle over all points of all wires at this input. Without any points it comes back
// as constructed, with nothing added to it.
rect _getConnectionsBoundingBox(const Element &connectionPointIn)
{
    rect box;
    for (const Element &connection : connectionsOf(connectionPointIn)) {
        Value points = connection.call("getpoints");
        for (const Value &point : *points.toList())
            box.update(number(point.toList()->at(0)), number(point.toList()->at(1)));
    }
    return box;
}

// The element's own rectangle comes first and the wires widen it; an element without an input
// point keeps the plain box.
rect _getBoundingBoxSingle(const Element &element)
{
    rect box = _getBoundingBox(element);
    Element point = singlePoint(element);
    if (!point.isNull())
        box.unite(_getConnectionsBoundingBox(point));
    return box;
}

rect _getBoundingBoxMultiple(const Element &element)
{
    rect box = _getBoundingBox(element);
    for (const Element &point : multiplePoints(element))
        box.unite(_getConnectionsBoundingBox(point));
    return box;
}

// Moves only the element itself. It works through the element's getx and setx, which
// _initElementClass() directs to the position child, so that child must exist.
void _translate(const Element &element, double dx, double dy)
{
    element.call("setx", {Value(number(element.call("getx")) + dx)});
    element.call("sety", {Value(number(element.call("gety")) + dy)});
}

// Shifts every bend of every wire: with dx 5 and dy -5, a position at (10, 20) goes to (15, 15).
// Here getx and setx are those of the position elements themselves.
void _translateConnections(const Element &connectionPointIn, double dx, double dy)
{
    for (const Element &connection : connectionsOf(connectionPointIn))
        for (const Element &position : childrenOf(connection, "position")) {
            position.call("setx", {Value(number(position.call("getx")) + dx)});
            position.call("sety", {Value(number(position.call("gety")) + dy)});
        }
}

// The wires into the input point must move by the same amount as the element, or their ends would
// no longer meet it.
void _translateSingle(const Element &element, double dx, double dy)
{
    _translate(element, dx, dy);
    Element point = singlePoint(element);
    if (!point.isNull())
        _translateConnections(point, dx, dy);
}

void _translateMultiple(const Element &element, double dx, double dy)
{
    _translate(element, dx, dy);
    for (const Element &point : multiplePoints(element))
        _translateConnections(point, dx, dy);
}

// A wire stays only if the pair of this element and the wire's other end is listed, in either
// order. For local id 4 and the list {{2, 4}}, a wire from 2 stays and one from 3 goes. An
// argument that is not a list removes them all.
void _filterConnections(const Element &connectionPointIn, const Value &localId, const Value &connections)
{
    // The loop walks a vector of its own, so removing a connection from the point does not disturb
    // it.
    for (const Element &connection : connectionsOf(connectionPointIn))
        if (!ConnectionListed(connections, localId, connection.call("getrefLocalId")))
            connectionPointIn.remove(connection);
}

void _filterConnectionsSingle(const Element &element, const Value &connections)
{
    Element point = singlePoint(element);
    if (!point.isNull())
        _filterConnections(point, element.call("getlocalId"), connections);
}

void _filterConnectionsMultiple(const Element &element, const Value &connections)
{
    for (const Element &point : multiplePoints(element))
        _filterConnections(point, element.call("getlocalId"), connections);
}

// Rewrites the id at the far end of each wire and returns the resulting ids in wire order. Ids
// without a translation are kept and still returned. Duplicates stay in;
// _getconnectionsdefinition() merges them.
List _updateConnectionsId(const Element &connectionPointIn, const Value &translation)
{
    List ends;
    for (const Element &connection : connectionsOf(connectionPointIn)) {
        Value id = TranslatedId(translation, connection.call("getrefLocalId"));
        connection.call("setrefLocalId", {id});
        ends.push_back(id);
    }
    return ends;
}

// Pairs the element's id with each distinct end, in order of first appearance: id 4 with ends {7,
// 7, 9} gives {{4, 7}, {4, 9}}.
Value _getconnectionsdefinition(const Element &instance, const List &connections_end)
{
    // The element's own id is taken as it stands and is not translated, so it must already have
    // its new value if the pairs are to show it.
    Value id = instance.call("getlocalId");
    List definitions;
    for (const Value &end : connections_end) {
        bool known = false;
        // Index 1 is the end of a pair; index 0 is the same id in all of them and needs no
        // comparison.
        for (const Value &d : definitions)
            known = known || (*d.toList())[1] == end;
        if (!known)
            definitions.push_back(Value(List {id, end}));
    }
    return Value(definitions);
}

Value _updateConnectionsIdSingle(const Element &element, const Value &translation)
{
    Element point = singlePoint(element);
    return _getconnectionsdefinition(element, point.isNull() ? List {} : _updateConnectionsId(point, translation));
}

// Ends from all input points are joined before the definitions are built, so one source wired to
// two points is listed once.
Value _updateConnectionsIdMultiple(const Element &element, const Value &translation)
{
    List ends;
    for (const Element &point : multiplePoints(element)) {
        List more = _updateConnectionsId(point, translation);
        ends.insert(ends.end(), more.begin(), more.end());
    }
    return _getconnectionsdefinition(element, ends);
}

// Defaults for elements without text to search or rename. The search gives an empty list instead
// of an empty Value, so its result has the same type as a search without matches.
Value _SearchInElement(const Args &) { return Value(List {}); }
Value _updateElementName(const Args &) { return Value(); }
Value _updateElementAddress(const Args &) { return Value(); }

// Gives a class the operations common to graphical elements, with connectionPointInType choosing
// the variants that fit its input points. A class that is not found returns null before the kind
// is looked at, so a wrong kind goes unnoticed there.
xmlbinding::ClassPtr _initElementClass(
    const std::string &name, const std::string &parent, const std::string &connectionPointInType)
{
    auto cls = ClassOf(name, parent);
    if (!cls)
        return nullptr;
    const Table &table = _connectionsFunctions();
    // Checked before the first Attach, so an invalid kind leaves the class untouched.
    if (!table.at("bbox").count(connectionPointInType))
        throw ValueError("\"" + connectionPointInType + "\" is an invalid value!");
    // The coordinates belong to the position child. Forwarding them lets callers,
    // _getBoundingBox() and _translate() among them, treat x and y as if they were the element's
    // own.
    Attach(cls, "getx", [](const Args &a) { return positionOf(self(a)).call("getx"); });
    Attach(cls, "gety", [](const Args &a) { return positionOf(self(a)).call("gety"); });
    Attach(cls, "setx", [](const Args &a) { return positionOf(self(a)).call("setx", {arg(a, 1)}); });
    Attach(cls, "sety", [](const Args &a) { return positionOf(self(a)).call("sety", {arg(a, 1)}); });
    // This and the other defaults are meant to be overridden per class: attaching them again later
    // would put the empty versions back.
    Attach(cls, "updateElementName", _updateElementName);
    Attach(cls, "updateElementAddress", _updateElementAddress);
    Attach(cls, "getBoundingBox", table.at("bbox").at(connectionPointInType));
    Attach(cls, "translate", table.at("translate").at(connectionPointInType));
    Attach(cls, "filterConnections", table.at("filter").at(connectionPointInType));
    Attach(cls, "updateConnectionsId", table.at("update").at(connectionPointInType));
    Attach(cls, "Search", _SearchInElement);
    return cls;
}

Value PathWith(const Value &parent_infos, std::initializer_list<Value> items)
{
    return Value(extended(pathOf(parent_infos), items));
}

// Searches each attribute on its own and returns one entry per match: the parent path extended by
// the attribute's label, then the three values of the match. Attributes without text are skipped,
// and no match at all gives an empty list.
Value _Search(
    const std::vector<std::pair<std::string, Value>> &attributes, const Value &criteria, const Value &parent_infos)
{
    List out;
    for (const auto &[field, value] : attributes) {
        auto text = textOf(value);
        if (!text)
            continue;
        Value path = PathWith(parent_infos, {Value(field)});
        Value matches = TestTextElement(*text, criteria);
        for (const Value &m : *matches.toList())
            out.push_back(Value(List {path, m.toList()->at(0), m.toList()->at(1), m.toList()->at(2)}));
    }
    return Value(out);
}

void _updateGraphicClasses()
{
    // kind tells how many connectionPointIn children lie directly below the element, and must be a
    // key of the operation table. The block has "none" although it has inputs, because they lie
    // deeper; its own operations handle them.
    const struct
    {
        const char *name, *parent, *kind;
    } graphical[] = {{"comment", "commonObjects", "none"}, {"block", "fbdObjects", "none"},
        {"leftPowerRail", "ldObjects", "none"}, {"rightPowerRail", "ldObjects", "multiple"},
        {"contact", "ldObjects", "single"}, {"coil", "ldObjects", "single"}, {"step", "sfcObjects", "single"},
        {"transition", "sfcObjects", "none"}, {"selectionDivergence", "sfcObjects", "single"},
        {"selectionConvergence", "sfcObjects", "multiple"}, {"simultaneousDivergence", "sfcObjects", "single"},
        {"simultaneousConvergence", "sfcObjects", "multiple"}, {"jumpStep", "sfcObjects", "single"},
        {"actionBlock", "commonObjects", "single"}, {"inVariable", "fbdObjects", "none"},
        {"outVariable", "fbdObjects", "single"}, {"inOutVariable", "fbdObjects", "single"},
        {"continuation", "commonObjects", "none"}, {"connector", "commonObjects", "single"}};
    // The returned class is not used, so a name that ClassOf() does not find is passed over and
    // the rest are still set up.
    for (const auto &g : graphical)
        _initElementClass(g.name, g.parent, g.kind);
}

} // namespace plcopen
