// Actions and transitions of a POU and the operations their bodies share.
#include "GraphicElements.h"
#include "ModelSupport.h"

namespace plcopen {

namespace {

// Block use in one body: by instance name, else type, in graphical bodies;
// by the type as a whole word in texts. `graphical` tells which it was.
bool bodyHasBlock(const Element &owner, const Value &name, const Value &blockType, bool *graphical = nullptr)
{
    // Without content the answer is no and the graphical flag is left as the caller set it, so a
    // caller must initialise it.
    Element body = BodyOf(owner);
    Value c = body.isNull() ? Value() : body.call("getcontent");
    if (!c.isElement())
        return false;
    std::string tag = c.toElement().getLocalTag();
    bool drawn = tag == "FBD" || tag == "LD" || tag == "SFC";
    if (graphical)
        *graphical = drawn;
    if (drawn) {
        for (const Element &e : c.toElement().children())
            if (IsInstanceOf(e, "block", std::string("fbdObjects"))
                && (TextMatched(e.call("getinstanceName"), name) || TextMatched(e.call("gettypeName"), blockType)))
                return true;
        return false;
    }
    // Texts are searched by type only; the instance name plays no part, and without a type there
    // is nothing to look for.
    return !blockType.isNone() && body.call("hasblock", {blockType}).truthy();
}

// Describes what differs between transitions and actions, so that one set of operations serves
// both. The strings are literals, which lets the operations below keep a copy of the struct.
struct Kind
{
    const char *element; // "transition"
    const char *container; // "transitions"
    const char *tag; // "T::"
    const char *missing; // message
    // Whether a new member with an ST body starts with an assignment to fill in; true for
    // transitions only.
    bool stText;
};

const Kind kTransition {"transition", "transitions", "T::", "Transition with name %s doesn't exist!", true};
const Kind kAction {"action", "actions", "A::", "Action with name %s doesn't exist!", false};

// A POU without the container has no members, which is not an error.
std::vector<Element> membersOf(const Element &pou, const Kind &k)
{
    Element container = childOf(pou, k.container);
    return container.isNull() ? std::vector<Element> {} : childrenOf(container, k.element);
}

// The operation names are built from the element name, so the transition kind gives addtransition,
// gettransition, gettransitionList and removetransition.
void attachPouOps(const xmlbinding::ClassPtr &pou, const Kind &k)
{
    std::string el = k.element;
    Attach(pou, "add" + el, [k](const Args &a) {
        Element p = self(a);
        Element container = childOf(p, k.container);
        // The container is made on first use and then looked up again, since the variable still
        // holds the null element of the first lookup.
        if (container.isNull()) {
            p.call(std::string("add") + k.container);
            container = childOf(p, k.container);
        }
        Element item = CreateElement(k.element, std::string(k.container));
        container.call(std::string("append") + k.element, {Value(item)});
        item.call("setname", {arg(a, 1)});
        item.call("setbodyType", {arg(a, 2)});
        // This must follow setbodyType, which puts a new empty element in place of the content and
        // would discard a text set earlier.
        if (k.stText && arg(a, 2) == Value("ST"))
            item.call("settext", {Value(":= ;")});
        return Value();
    });
    // Gives the first member with that name, or no value; it does not throw, unlike the remove
    // operation.
    Attach(pou, "get" + el, [k](const Args &a) {
        for (const Element &e : membersOf(self(a), k))
            if (TextMatched(e.call("getname"), arg(a, 1)))
                return Value(e);
        return Value();
    });
    Attach(pou, "get" + el + "List", [k](const Args &a) {
        List out;
        for (const Element &e : membersOf(self(a), k))
            out.push_back(Value(e));
        return Value(out);
    });
    Attach(pou, "remove" + el, [k](const Args &a) {
        Element p = self(a);
        Element container = childOf(p, k.container);
        // A POU that has no container returns quietly. If the container exists but no member has
        // the name, the loop ends and the ValueError below is thrown.
        if (container.isNull())
            return Value();
        for (const Element &e : membersOf(p, k))
            if (TextMatched(e.call("getname"), arg(a, 1))) {
                // The variables declared for the member's blocks are taken out of the POU first,
                // while the body can still be read. Otherwise the interface would keep instances
                // whose blocks are gone. Text bodies have no block elements, so nothing is removed
                // for them.
                Element body = BodyOf(e);
                Value c = body.isNull() ? Value() : body.call("getcontent");
                if (c.isElement())
                    for (const Element &b : PLCOpen_XPath(c.toElement(), "ppx:block"))
                        p.call("removepouVar", {b.call("gettypeName"), b.call("getinstanceName")});
                container.remove(e);
                return Value();
            }
        throw ValueError(xmlbinding::formatMessage(k.missing, textOr(arg(a, 1))));
    });
}

void attachSharedOps(const xmlbinding::ClassPtr &cls, const Kind &k)
{
    // The type is checked before the body is touched. The old content is replaced as a whole, even
    // when the new type equals the old one, and a member without a body is left unchanged.
    Attach(cls, "setbodyType", [](const Args &a) {
        Element body = BodyOf(self(a));
        std::string type = textOr(arg(a, 1));
        CheckBodyType(type);
        if (!body.isNull())
            body.call("setcontent", {Value(CreateElement(type, std::string("body")))});
        return Value();
    });
    AttachBodyForwards(cls);
    Attach(cls, "getrandomInstance", ForwardToBody("getcontentRandomInstance", Value()));
    // Takes an instance name and a type, whereas the body's operation of the same name takes the
    // type alone.
    Attach(cls, "hasblock", [](const Args &a) { return Value(bodyHasBlock(self(a), arg(a, 1), arg(a, 2))); });
    Attach(cls, "updateElementName", ForwardToBody("updateElementName", Value()));
    Attach(cls, "updateElementAddress", ForwardToBody("updateElementAddress", Value()));
    // Matches on the member's own name come first, then those in its body. Both use the path whose
    // last tag has been rewritten with this kind's tag and the member's name, so a result leads to
    // the member and not just to its POU.
    Attach(cls, "Search", [k](const Args &a) {
        Element e = self(a);
        List path = replaceLastTag(arg(a, 2), k.tag, textOr(e.call("getname")));
        // A missing name is searched as an empty one.
        List out = *_Search({{"name", Value(textOr(e.call("getname")))}}, arg(a, 1), Value(path)).toList();
        Element body = BodyOf(e);
        if (!body.isNull())
            appendAll(out, body.call("Search", {arg(a, 1), Value(path)}));
        return Value(out);
    });
}

} // namespace

bool PouHasBlock(const Element &pou, const Value &name, const Value &blockType)
{
    // Starts as false because a POU without content never sets it; such a POU answers no without
    // asking its members.
    bool graphical = false;
    if (bodyHasBlock(pou, name, blockType, &graphical))
        return true;
    // Only a graphical POU asks its transitions and actions.
    if (graphical)
        for (const Kind *k : {&kTransition, &kAction})
            for (const Element &m : membersOf(pou, *k))
                if (bodyHasBlock(m, name, blockType))
                    return true;
    return false;
}

// The pou operations and the member operations belong together: adding a transition or an action
// through the POU calls setbodyType on the new member, which is attached here as well.
void _updateActionTransitionClasses()
{
    auto pou = ClassOf("pou", std::string("pous"));
    attachPouOps(pou, kTransition);
    attachPouOps(pou, kAction);
    Attach(pou, "hasblock", [](const Args &a) { return Value(PouHasBlock(self(a), arg(a, 1), arg(a, 2))); });
    attachSharedOps(ClassOf("transition", std::string("transitions")), kTransition);
    attachSharedOps(ClassOf("action", std::string("actions")), kAction);
}

} // namespace plcopen
