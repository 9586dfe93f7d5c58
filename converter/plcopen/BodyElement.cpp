// Body content: graphical instances, code text and the FBD execution order.
#include "ModelSupport.h"

#include "Arena.h"

#include <map>
#include <set>

namespace plcopen {

namespace {

// Gives the one content element of a body. The three helpers below build on it and differ in the
// kinds they accept, so an operation refuses a wrong body before it changes anything.
Element contentOf(const Element &body)
{
    Value c = body.call("getcontent");
    if (!c.isElement())
        throw ValueError("Body without content");
    return c.toElement();
}

bool isGraphical(const std::string &tag) { return tag == "LD" || tag == "FBD" || tag == "SFC"; }
bool isTextual(const std::string &tag) { return tag == "IL" || tag == "ST"; }

Element graphical(const Element &body)
{
    Element c = contentOf(body);
    if (!isGraphical(c.getLocalTag()))
        throw ValueError(xmlbinding::formatMessage("%s body don't have instances!", c.getLocalTag()));
    return c;
}

Element textual(const Element &body)
{
    Element c = contentOf(body);
    if (!isTextual(c.getLocalTag()))
        throw ValueError(xmlbinding::formatMessage("%s body don't have text!", c.getLocalTag()));
    return c;
}

Element fbd(const Element &body)
{
    Element c = contentOf(body);
    if (c.getLocalTag() != "FBD")
        throw ValueError("Can only generate execution order on FBD networks!");
    return c;
}

std::vector<Element> instancesOf(const Element &content) { return content.children(); }

// Ids are compared as text with the localId attribute. An id that has no text matches nothing, and
// the result is then a null element, which callers must test for.
Element instanceById(const Element &content, const Value &id)
{
    auto wanted = textOf(id);
    for (const Element &e : instancesOf(content))
        if (wanted && e.attribute("localId") == *wanted)
            return e;
    return {};
}

// The counter lives with the body object, never in the document. Entries
// remember their tree, so that a node freed with its tree and its address
// used again by a new body does not pass an old count on.
struct Counter
{
    // A weak pointer, so that a counter does not keep a closed document in memory.
    std::weak_ptr<xmlbinding::Arena> tree;
    long long value = 0;
};

// Gives a reference, so callers can raise or reset the count in place. It stays valid while other
// entries come and go, as std::map does not move its nodes.
long long &counterOf(const Element &body)
{
    static std::map<xmlNode *, Counter> counters;
    // Entries of freed trees are swept only once more than 256 have gathered, which bounds what
    // they take up without a scan on each call in small sessions.
    if (counters.size() > 256)
        for (auto it = counters.begin(); it != counters.end();)
            it = it->second.tree.expired() ? counters.erase(it) : std::next(it);
    Counter &c = counters[body.node()];
    // True for a new entry, whose pointer is still empty, and for one left by a freed tree; both
    // are tied to the present tree and start at 0.
    if (c.tree.expired()) {
        if (xmlbinding::Arena *tree = body.handle().arena())
            c.tree = tree->shared_from_this();
        else
            c.tree.reset();
        c.value = 0;
    }
    return c.value;
}

// Ids already reached in the current ordering run. One set serves all bodies, while local ids
// repeat from body to body, so resetOrder has to clear it before another body is ordered.
std::set<std::string> &checkedBlocks()
{
    static std::set<std::string> s;
    return s;
}

bool is(const Element &e, const char *name, const char *parent) { return IsInstanceOf(e, name, std::string(parent)); }

// 0 means not ordered yet, and also covers a missing number and kinds that have none. The numbers
// given out start at 1, so the two cannot be confused.
long long orderOf(const Element &e)
{
    try {
        Value v = e.call("getexecutionOrderId");
        return v.isInt() ? (long long)v.toInt() : 0;
    } catch (const xmlbinding::MissingMemberError &) {
        return 0; // kinds without an order number
    }
}

std::vector<Element> linksOf(const Element &point)
{
    if (point.isNull())
        return {};
    return elementsOf(point.call("getconnections"));
}

void resetOrder(const Element &body)
{
    // Comments, connectors and continuations are passed over, because they take no part in the
    // numbering.
    for (const Element &e : instancesOf(fbd(body)))
        if (!is(e, "comment", "commonObjects") && !is(e, "connector", "commonObjects")
            && !is(e, "continuation", "commonObjects"))
            e.call("setexecutionOrderId", {Value(0)});
    checkedBlocks().clear();
}

// `followed`: continuations being followed on this path, so that a ring of
// connectors and continuations ends with an error instead of recursing.
void compileElement(const Element &body, const Element &link, std::set<std::string> &followed)
{
    Element content = fbd(body);
    std::string localid = textOr(link.call("getrefLocalId"));
    Element instance = instanceById(content, Value(localid));
    // Marked before the inputs are followed, so that a feedback loop ends: if 3 and 5 feed each
    // other and the walk starts at 5, block 3 finds 5 marked, takes 1, and 5 then takes 2.
    checkedBlocks().insert(localid);
    if (instance.isNull())
        return;
    if (is(instance, "block", "fbdObjects") && orderOf(instance) == 0) {
        for (const Element &input : childrenOf(childOf(instance, "inputVariables"), "variable")) {
            auto links = linksOf(childOf(input, "connectionPointIn"));
            // An input with no link or with several is not followed, and neither is one whose
            // source has been reached before.
            if (links.size() == 1 && !checkedBlocks().count(textOr(links[0].call("getrefLocalId"))))
                compileElement(body, links[0], followed);
        }
        // Checked again because following the inputs can number this very block. If its input
        // comes from a continuation whose connector is fed by this block, the inner visit finds
        // the continuation marked and gives the block 1. Without the check the outer visit would
        // number it again with 2.
        if (orderOf(instance) == 0) {
            long long n = ++counterOf(body);
            instance.call("setexecutionOrderId", {Value(n)});
        }
    } else if (is(instance, "continuation", "commonObjects") && orderOf(instance) == 0) {
        // Continuations get no number, so only this set can reveal a ring, such as a connector fed
        // by the continuation that carries its own name.
        if (!followed.insert(localid).second)
            throw ValueError("Connectors and continuations form a loop without a block!");
        // A continuation stands for the connectors of the same name, so the walk goes on from what
        // feeds those.
        for (const Element &e : instancesOf(content))
            if (is(e, "connector", "commonObjects") && TextMatched(e.call("getname"), instance.call("getname"))
                && orderOf(e) == 0) {
                auto links = linksOf(childOf(e, "connectionPointIn"));
                if (links.size() == 1)
                    compileElement(body, links[0], followed);
            }
        // Removed on the way back, since the set holds the present path only; a second input may
        // lead through the same continuation without being a loop.
        followed.erase(localid);
    }
}

// The getcontentInstances operation bodies are given here; one replaced
// later is called as it is.
const void *g_contentInstances = nullptr;

} // namespace

void _updateBodyClass()
{
    auto cls = ClassOf("body");
    // Sets the counter only; the numbers stored in the elements stay until resetexecutionOrder
    // clears them.
    Attach(cls, "resetcurrentExecutionOrderId", [](const Args &a) {
        counterOf(self(a)) = 0;
        return Value();
    });
    Attach(cls, "getnewExecutionOrderId", [](const Args &a) { return Value(++counterOf(self(a))); });
    Attach(cls, "resetexecutionOrder", [](const Args &a) {
        resetOrder(self(a));
        return Value();
    });
    // Numbers the network afresh: for each outVariable in document order first the blocks it
    // depends on, then the outVariable. One fed by block 5 gives the block 1 and itself 2. A block
    // feeding two outVariables keeps its first number, and a block that leads to no outVariable
    // stays at 0.
    Attach(cls, "compileexecutionOrder", [](const Args &a) {
        Element body = self(a);
        Element content = fbd(body);
        resetOrder(body);
        counterOf(body) = 0;
        for (const Element &e : instancesOf(content))
            if (is(e, "outVariable", "fbdObjects") && orderOf(e) == 0) {
                auto links = linksOf(childOf(e, "connectionPointIn"));
                // An outVariable with no link or several still gets its number below; only the
                // walk to its sources is left out.
                if (links.size() == 1) {
                    std::set<std::string> followed;
                    compileElement(body, links[0], followed);
                }
                e.call("setexecutionOrderId", {Value(++counterOf(body))});
            }
        return Value();
    });
    // Continues with the present counter and set of reached ids. It resets neither, so a caller
    // that wants numbers from 1 on resets both first.
    Attach(cls, "compileelementExecutionOrder", [](const Args &a) {
        std::set<std::string> followed;
        compileElement(self(a), arg(a, 1).toElement(), followed);
        return Value();
    });
    // Moves one element to a new place and closes the gap. From 2 to 4, the elements at 3 and 4
    // become 2 and 3; from 4 to 2, those at 2 and 3 become 3 and 4.
    Attach(cls, "setelementExecutionOrder", [](const Args &a) {
        Element content = fbd(self(a));
        Element instance = arg(a, 1).toElement();
        Value oldValue = instance.call("getexecutionOrderId");
        long long newOrder = (long long)arg(a, 2).toInt();
        // If the element had no number, or is to lose it, the others keep theirs and only the
        // element itself changes.
        if (oldValue.isInt() && oldValue.toInt() != 0 && newOrder != 0) {
            long long oldOrder = (long long)oldValue.toInt();
            for (const Element &e : instancesOf(content)) {
                // The element being moved lies in the range itself and is written after the loop,
                // so it must not be shifted with the others.
                if (e == instance || is(e, "comment", "commonObjects"))
                    continue;
                long long n = orderOf(e);
                if (oldOrder <= n && n <= newOrder)
                    e.call("setexecutionOrderId", {Value(n - 1)});
                if (newOrder <= n && n <= oldOrder)
                    e.call("setexecutionOrderId", {Value(n + 1)});
            }
        }
        instance.call("setexecutionOrderId", {Value(newOrder)});
        return Value();
    });
    Attach(cls, "appendcontentInstance", [](const Args &a) {
        graphical(self(a)).call("appendcontent", {arg(a, 1)});
        return Value();
    });
    Attach(cls, "getcontentInstances", [](const Args &a) {
        List out;
        for (const Element &e : instancesOf(graphical(self(a))))
            out.push_back(Value(e));
        return Value(out);
    });
    // Remembers which function was attached, so that BodyInstances can tell later whether the
    // class still has this one.
    if (const Value *op = cls ? cls->findMember("getcontentInstances") : nullptr; op && op->isFunction())
        g_contentInstances = op->toFunction().get();
    // A missing id gives no value here, while removecontentInstance throws for it.
    Attach(cls, "getcontentInstance", [](const Args &a) {
        Element e = instanceById(graphical(self(a)), arg(a, 1));
        return e.isNull() ? Value() : Value(e);
    });
    // A record keyed by id, which can be passed as it is to getcontentRandomInstance as the set to
    // exclude.
    Attach(cls, "getcontentInstancesIds", [](const Args &a) {
        auto ids = xmlbinding::makeMap();
        for (const Element &e : instancesOf(graphical(self(a))))
            ids->set(textOr(e.call("getlocalId")), Value(true));
        return Value(ids);
    });
    // Any instance but the excluded ones (a list of ids, or a record keyed by
    // id as getcontentInstancesIds gives): the first in document order.
    Attach(cls, "getcontentRandomInstance", [](const Args &a) {
        Value exclude = arg(a, 1);
        for (const Element &e : instancesOf(graphical(self(a)))) {
            std::string id = textOr(e.call("getlocalId"));
            bool excluded = exclude.isRecord() && exclude.toRecord()->has(id);
            if (exclude.isList())
                for (const Value &x : *exclude.toList())
                    excluded = excluded || textOf(x) == id;
            if (!excluded)
                return Value(e);
        }
        return Value();
    });
    // Only direct block elements are looked at, and a missing name matches none, not even blocks
    // without a name.
    Attach(cls, "getcontentInstanceByName", [](const Args &a) {
        auto name = textOf(arg(a, 1));
        for (const Element &e : PLCOpen_XPath(graphical(self(a)), "ppx:block"))
            if (name && e.attribute("instanceName") == *name)
                return Value(e);
        return Value();
    });
    Attach(cls, "removecontentInstance", [](const Args &a) {
        Element content = graphical(self(a));
        Element e = instanceById(content, arg(a, 1));
        if (e.isNull())
            throw ValueError(xmlbinding::formatMessage("Instance with id %d doesn't exist!", textOr(arg(a, 1))));
        content.remove(e);
        return Value();
    });
    Attach(cls, "settext", [](const Args &a) { return textual(self(a)).call("setanyText", {arg(a, 1)}); });
    Attach(cls, "gettext", [](const Args &a) { return textual(self(a)).call("getanyText"); });
    Attach(cls, "hasblock", [](const Args &a) { return textual(self(a)).call("hasblock", {arg(a, 1)}); });
    // Code text is changed as a whole through its own operation. In other bodies each instance is
    // asked in turn, and those whose class lacks the operation are passed over instead of raising
    // an error.
    Attach(cls, "updateElementName", [](const Args &a) {
        Element c = contentOf(self(a));
        if (isTextual(c.getLocalTag())) {
            c.call("updateElementName", {arg(a, 1), arg(a, 2)});
        } else {
            for (const Element &e : instancesOf(c))
                if (e.hasOperation("updateElementName"))
                    e.call("updateElementName", {arg(a, 1), arg(a, 2)});
        }
        return Value();
    });
}

// Lists the instances as elements without building a list of values, provided the class still has
// the operation attached above. If it has been replaced, the replacement is called, so its result
// counts. On a body that is not graphical the short way throws the same ValueError as the attached
// operation.
std::vector<Element> BodyInstances(const Element &body)
{
    if (!body.isNull()) {
        const Value *op = body.elementClass().findMember("getcontentInstances");
        if (op && op->isFunction() && g_contentInstances && op->toFunction().get() == g_contentInstances)
            return instancesOf(graphical(body));
    }
    return elementsOf(body.call("getcontentInstances"));
}

} // namespace plcopen
