// Wires and connection points of graphical bodies.
#include "ModelSupport.h"

#include <libxml/tree.h>

namespace plcopen {

namespace {

// The getconnections operation connection points are given here; one
// replaced later, or another class's, is called as it is.
const void *g_pointConnections = nullptr;

// The connection children of a point, as that operation lists them.
std::vector<Element> connectionChildren(const Element &point)
{
    // A null point gives an empty list, because the loop then has no child to start from.
    std::vector<Element> out;
    for (xmlNode *c = point.isNull() ? nullptr : point.node()->children; c; c = c->next)
        if (IsPLCOpenElement(c, "connection"))
            out.push_back(xmlbinding::wrapNode(c));
    return out;
}

// Coordinates leave as a two-value list, one of the two shapes pointOf() accepts, so what a getter
// returns can be passed back as a point.
Value pair(const Value &x, const Value &y) { return Value(List {x, y}); }

// A point record {x, y} or an (x, y) pair.
std::pair<Value, Value> pointOf(const Value &p)
{
    if (p.isRecord())
        return {p.toRecord()->get("x"), p.toRecord()->get("y")};
    // A list of any other length falls through to the error: {1, 2, 3} is refused, not cut to {1,
    // 2}.
    if (p.isList() && p.toList()->size() == 2)
        return {p.toList()->at(0), p.toList()->at(1)};
    throw ValueError("A point needs x and y");
}

// Serves both point classes, with parent naming the class the new relPosition is created for. Each
// call makes a new relPosition instead of editing the present one, and hands it to the point
// before x and y are filled in.
Value setrelPositionXY(const Args &a, const char *parent)
{
    Element point = self(a);
    Element pos = CreateElement("relPosition", std::string(parent));
    point.call("setrelPosition", {Value(pos)});
    pos.call("setx", {arg(a, 1)});
    pos.call("sety", {arg(a, 2)});
    return Value();
}

// A point without relPosition gives an empty Value, which callers must tell apart from the pair
// {0, 0}.
Value getrelPositionXY(const Args &a)
{
    Element pos = childOf(self(a), "relPosition");
    if (pos.isNull())
        return Value();
    return pair(pos.call("getx"), pos.call("gety"));
}

// The point's connection children in document order, as "ppx:connection"
// selects them; read directly, since every wire of a body asks for them.
std::vector<Element> connectionsOf(const Element &point) { return PLCOpenChildren(point, "connection"); }

// Turns an index into a connection. With two connections, 0 and 1 find one, while -1, 2 or a value
// that is not an integer give a null Element, so callers test isNull() before using the result.
Element connectionAt(const Element &point, const Value &idx)
{
    if (!idx.isInt())
        return {};
    auto all = connectionsOf(point);
    auto i = idx.toInt();
    // The size is cast to the signed Integer to keep the comparison signed. Negative values leave
    // here, so the size_t cast below cannot turn -1 into a huge index.
    if (i < 0 || i >= xmlbinding::Integer(all.size()))
        return {};
    return all[size_t(i)];
}

// Field access on the connection at an index; a missing one is ignored on
// writing and gives `none` on reading.
Op setOnConnection(const std::string &setter)
{
    // The setter name is captured by value because the returned operation outlives this parameter.
    // Argument 1 is the index and argument 2 the new value.
    return [setter](const Args &a) {
        Element c = connectionAt(self(a), arg(a, 1));
        if (!c.isNull())
            c.call(setter, {arg(a, 2)});
        return Value();
    };
}

Op getFromConnection(const std::string &getter, Value none)
{
    return [getter, none](const Args &a) {
        Element c = connectionAt(self(a), arg(a, 1));
        return c.isNull() ? none : c.call(getter);
    };
}

} // namespace

// The classes build on each other by operation name: setconnectionPoints and getconnectionPoints
// of an input point end in the setpoints and getpoints attached to connection here, so renaming
// one means renaming the other.
void _updateConnectionClasses()
{
    auto connection = ClassOf("connection");
    // Replaces all positions at once. The new elements are built first, so a malformed point makes
    // pointOf() throw while the old positions are still in place. An argument that is not a list
    // counts as an empty one.
    Attach(connection, "setpoints", [](const Args &a) {
        List positions;
        if (arg(a, 1).isList())
            for (const Value &p : *arg(a, 1).toList()) {
                auto [x, y] = pointOf(p);
                Element pos = CreateElement("position", std::string("connection"));
                pos.call("setx", {x});
                pos.call("sety", {y});
                positions.push_back(Value(pos));
            }
        self(a).set("position", Value(positions));
        return Value();
    });
    Attach(connection, "getpoints", [](const Args &a) {
        List out;
        for (const Element &p : childrenOf(self(a), "position"))
            out.push_back(pair(p.call("getx"), p.call("gety")));
        return Value(out);
    });

    auto out = ClassOf("connectionPointOut");
    Attach(out, "setrelPositionXY", [](const Args &a) { return setrelPositionXY(a, "connectionPointOut"); });
    Attach(out, "getrelPositionXY", getrelPositionXY);

    auto in = ClassOf("connectionPointIn");
    Attach(in, "setrelPositionXY", [](const Args &a) { return setrelPositionXY(a, "connectionPointIn"); });
    Attach(in, "getrelPositionXY", getrelPositionXY);
    Attach(in, "addconnection", [](const Args &a) {
        self(a).append(CreateElement("connection", std::string("connectionPointIn")));
        return Value();
    });
    // Later connections move down by one: after removing index 1 of three, the former index 2
    // answers to 1. Remove several from the highest index down.
    Attach(in, "removeconnection", [](const Args &a) {
        Element c = connectionAt(self(a), arg(a, 1));
        if (!c.isNull())
            self(a).remove(c);
        return Value();
    });
    Attach(in, "removeconnections", [](const Args &a) {
        // connectionsOf() returns its own vector, so removing children does not disturb the loop.
        for (const Element &c : connectionsOf(self(a)))
            self(a).remove(c);
        return Value();
    });
    Attach(in, "getconnections", [](const Args &a) {
        List l;
        for (Element &c : connectionChildren(self(a)))
            l.emplace_back(std::move(c));
        return Value(std::move(l));
    });
    // Must follow the Attach above, since it records which function object that call left on the
    // class. PointConnections() compares against it later.
    if (const Value *op = in ? in->findMember("getconnections") : nullptr; op && op->isFunction())
        g_pointConnections = op->toFunction().get();
    Attach(in, "getconnection", [](const Args &a) {
        Element c = connectionAt(self(a), arg(a, 1));
        return c.isNull() ? Value() : Value(c);
    });
    Attach(in, "setconnectionId", setOnConnection("setrefLocalId"));
    Attach(in, "getconnectionId", getFromConnection("getrefLocalId", Value()));
    Attach(in, "setconnectionPoints", setOnConnection("setpoints"));
    Attach(in, "getconnectionPoints", getFromConnection("getpoints", Value(List {})));
    Attach(in, "setconnectionParameter", setOnConnection("setformalParameter"));
    Attach(in, "getconnectionParameter", getFromConnection("getformalParameter", Value()));
}

// Gives the same list as calling getconnections, but reads the children directly when the point's
// class still has the function recorded above. Any other function under that name is called, so a
// replacement keeps its effect.
std::vector<Element> PointConnections(const Element &point)
{
    // A null point has no class to inspect, so it has to leave before elementClass() is used.
    if (point.isNull())
        return elementsOf(point.call("getconnections"));
    // Points of one class follow each other: the last class's answer is kept.
    static uint64_t serial = 0, operations = 0;
    static bool plain = false;
    const xmlbinding::ElementClass &cls = point.elementClass();
    // The kept answer counts only while both the class serial and the value of operationsChanged()
    // are those it was worked out for. Testing the serial alone would miss an operation replaced
    // on the same class.
    if (serial != cls.serial() || operations != xmlbinding::ElementClass::operationsChanged()) {
        const Value *op = cls.findMember("getconnections");
        // Compares the identity of the function, not its behaviour. Without a recorded function
        // the result is false and the operation is called.
        plain = op && op->isFunction() && g_pointConnections && op->toFunction().get() == g_pointConnections;
        serial = cls.serial();
        operations = xmlbinding::ElementClass::operationsChanged();
    }
    return plain ? connectionChildren(point) : elementsOf(point.call("getconnections"));
}

} // namespace plcopen
