// POU interface, description, body type and block description.
#include "ModelSupport.h"

#include <libxml/tree.h>

namespace plcopen {

// Declared here because _updatePouClasses ends by calling it, which chains the set-up of the body
// class onto that of the POU class.
void _updateBodyClass();

namespace {

// Looks VarTypes up backwards, from a section's element name to the key that stands for it. Should
// several keys share one value, the first in the map's key order wins; a name that is not in the
// map comes back unchanged.
std::string className(const std::string &listName)
{
    for (const auto &[cls, name] : VarTypes)
        if (name == listName)
            return cls;
    return listName;
}

// Gives the POU's interface, creating and attaching one first when it is absent. Methods that
// write go through here, while those that only read use childOf and accept a null element, so that
// reading never changes the document.
Element ensureInterface(const Element &pou)
{
    Element iface = childOf(pou, "interface");
    if (iface.isNull()) {
        iface = CreateElement("interface", std::string("pou"));
        pou.call("setinterface", {Value(iface)});
    }
    return iface;
}

// True only for a variable whose type is a derived one with the given name, compared without
// regard to case. A variable of an elementary type never matches, even when the text of its type
// is the same.
bool derivedMatches(const Element &variable, const Value &typeName)
{
    Element type = childOf(variable, "type");
    if (type.isNull())
        return false;
    Value c = type.call("getcontent");
    return c.isElement() && c.toElement().getLocalTag() == "derived"
        && TextMatched(c.toElement().call("getname"), typeName);
}

std::string pinList(const List &pins)
{
    std::string out;
    for (const Value &p : pins) {
        const ListPtr &pin = p.toList();
        if (!out.empty())
            out += ", ";
        // A pin is stored as (name, type, "none") but printed type first, so a pin IN1 of type
        // BOOL reads "BOOL:IN1".
        out += pin->at(1).toText() + ":" + pin->at(0).toText();
    }
    return out;
}

Value pin(const Value &name, const std::string &type)
{
    return Value(List {Value(textOr(name)), Value(type), Value("none")});
}

// Adds a variable at the end of the interface. Only the last section is considered for reuse, so
// with inputVars followed by localVars, adding another input opens a third section instead of
// going back to the first one. varClass is the element name of a section, such as "localVars", not
// the key that getvars reports.
Value addpouVar(const Element &pou, const Value &varType, const Value &name, const std::string &varClass,
    const std::string &location, const std::string &description, const std::string &initval)
{
    Element iface = ensureInterface(pou);
    auto lists = elementsOf(iface.call("getcontent"));
    Element target;
    auto newList = [&]() { return CreateElement(varClass, std::string("interface")); };
    if (lists.empty()) {
        target = newList();
        iface.call("setcontent", {Value(List {Value(target)})});
    } else {
        Element last = lists.back();
        bool reuse = last.getLocalTag() == varClass;
        if (reuse) {
            // The constant and retain flags belong to the whole section, so a plain variable put
            // into such a section would take them on. A section whose first variable has an
            // address is not reused either; an empty section counts as having none.
            auto vars = childrenOf(last, "variable");
            bool located = !vars.empty() && !textOr(vars.front().call("getaddress")).empty();
            reuse = !last.call("getconstant").truthy() && !last.call("getretain").truthy() && !located;
        }
        if (reuse) {
            target = last;
        } else {
            target = newList();
            last.addnext(target);
        }
    }
    Element var = CreateElement("variable", std::string("varListPlain"));
    var.call("setname", {name});
    var.call("settype", {varType});
    // Location, description and initial value are optional: an empty text leaves the element or
    // attribute out altogether.
    if (!location.empty())
        var.call("setaddress", {Value(location)});
    if (!description.empty()) {
        Element doc = CreateElement("documentation", std::string("variable"));
        doc.call("setanyText", {Value(description)});
        var.call("setdocumentation", {Value(doc)});
    }
    if (!initval.empty()) {
        Element init = CreateElement("initialValue", std::string("variable"));
        init.call("setvalue", {Value(initval)});
        var.call("setinitialValue", {Value(init)});
    }
    target.call("appendvariable", {Value(var)});
    return Value();
}

// The variables of two kinds of interface sections in document order, as
// "ppx:interface/*[self::ppx:<a> or self::ppx:<b>]/ppx:variable" selects them.
std::vector<Element> sectionVariables(const Element &pou, const char *a, const char *b)
{
    // Both section kinds are tested in one walk over the siblings. Collecting one kind after the
    // other would lose the document order when inputVars and inOutVars sections alternate, and
    // with it the order of the pins.
    std::vector<Element> out;
    for (const Element &iface : PLCOpenChildren(pou, "interface"))
        for (xmlNode *section = iface.node()->children; section; section = section->next)
            if (IsPLCOpenElement(section, a) || IsPLCOpenElement(section, b))
                for (xmlNode *v = section->children; v; v = v->next)
                    if (IsPLCOpenElement(v, "variable"))
                        out.push_back(xmlbinding::wrapNode(v));
    return out;
}

} // namespace

void _updatePouClasses()
{
    auto cls = ClassOf("pou", std::string("pous"));
    if (cls) {
        // Describes the POU as a block. In-out variables appear on both sides, and a return type
        // becomes an output named OUT ahead of the declared outputs. A function with input A of
        // type INT that returns BOOL gets the usage "\n (INT:A) => (BOOL:OUT)"; without an
        // interface both lists are empty.
        Attach(cls, "getblockInfos", [](const Args &a) {
            Element pou = self(a);
            auto infos = xmlbinding::makeMap();
            List inputs, outputs;
            Element iface = childOf(pou, "interface");
            if (!iface.isNull()) {
                Element ret = childOf(iface, "returnType");
                if (!ret.isNull())
                    outputs.push_back(pin(Value("OUT"), _getvariableTypeinfos(ret)));
                for (const Element &v : sectionVariables(pou, "inputVars", "inOutVars"))
                    inputs.push_back(pin(v.call("getname"), _getvariableTypeinfos(childOf(v, "type"))));
                for (const Element &v : sectionVariables(pou, "outputVars", "inOutVars"))
                    outputs.push_back(pin(v.call("getname"), _getvariableTypeinfos(childOf(v, "type"))));
            }
            infos->set("name", pou.call("getname"));
            infos->set("type", pou.call("getpouType"));
            infos->set("extensible", Value(false));
            infos->set("inputs", Value(inputs));
            infos->set("outputs", Value(outputs));
            infos->set("comment", pou.call("getdescription"));
            infos->set("usage", Value("\n (" + pinList(inputs) + ") => (" + pinList(outputs) + ")"));
            return Value(infos);
        });
        Attach(cls, "setdescription", [](const Args &a) {
            Element pou = self(a);
            Element doc = childOf(pou, "documentation");
            if (doc.isNull()) {
                doc = CreateElement("documentation", std::string("pou"));
                pou.call("setdocumentation", {Value(doc)});
            }
            doc.call("setanyText", {arg(a, 1)});
            return Value();
        });
        Attach(cls, "getdescription", [](const Args &a) {
            Element doc = childOf(self(a), "documentation");
            return Value(doc.isNull() ? std::string() : textOr(doc.call("getanyText")));
        });
        // The type is checked before the content is set. The new content element starts out empty,
        // so nothing of the previous body is carried over, even when the type stays the same. A
        // POU without a body is left as it is.
        Attach(cls, "setbodyType", [](const Args &a) {
            Element body = BodyOf(self(a));
            if (body.isNull())
                return Value();
            std::string type = textOr(arg(a, 1));
            CheckBodyType(type);
            body.call("setcontent", {Value(CreateElement(type, std::string("body")))});
            return Value();
        });
        AttachBodyForwards(cls);
        Attach(cls, "getinstancesIds", ForwardToBody("getcontentInstancesIds", Value(xmlbinding::makeMap())));
        // Each entry is a pair of the section's class, as className translates it, and the section
        // element itself, in the order InterfaceLists gives.
        Attach(cls, "getvars", [](const Args &a) {
            List out;
            for (const Element &l : InterfaceLists(self(a)))
                out.push_back(Value(List {Value(className(l.getLocalTag())), Value(l)}));
            return Value(out);
        });
        // A none argument empties the interface; the interface element is created if need be, even
        // then.
        Attach(cls, "setvars", [](const Args &a) {
            Element iface = ensureInterface(self(a));
            iface.call("setcontent", {arg(a, 1).isNone() ? Value(List {}) : arg(a, 1)});
            return Value();
        });
        // Arguments after the element are type, name, class, location, description and initial
        // value. A none class means localVars. The same function serves both names below, so
        // addpouLocalVar takes the class argument too.
        auto addVar = [](const Args &a) {
            std::string varClass = arg(a, 3).isNone() ? "localVars" : textOr(arg(a, 3));
            return addpouVar(
                self(a), arg(a, 1), arg(a, 2), varClass, textOr(arg(a, 4)), textOr(arg(a, 5)), textOr(arg(a, 6)));
        };
        Attach(cls, "addpouVar", addVar);
        Attach(cls, "addpouLocalVar", addVar);
        // The class is fixed here, so location, description and initial value each sit one
        // position earlier than in addpouVar.
        Attach(cls, "addpouExternalVar", [](const Args &a) {
            return addpouVar(
                self(a), arg(a, 1), arg(a, 2), "externalVars", textOr(arg(a, 3)), textOr(arg(a, 4)), textOr(arg(a, 5)));
        });
        // Arguments are old type, old name, new type, new name. Only the first variable that
        // matches both old values is changed, then the search ends; without a match nothing
        // happens and nothing is reported.
        Attach(cls, "changepouVar", [](const Args &a) {
            for (const Element &l : InterfaceLists(self(a)))
                for (const Element &v : childrenOf(l, "variable"))
                    if (TextMatched(v.call("getname"), arg(a, 2)) && derivedMatches(v, arg(a, 1))) {
                        v.call("setname", {arg(a, 4)});
                        // The cast to an element holds because derivedMatches has just confirmed
                        // that the type's content is a derived element.
                        childOf(v, "type").call("getcontent").toElement().call("setname", {arg(a, 3)});
                        return Value();
                    }
            return Value();
        });
        // Takes the same type and name pair as changepouVar, but the break leaves only the inner
        // loop, so the search goes on and may remove one match from each further section.
        Attach(cls, "removepouVar", [](const Args &a) {
            Element iface = childOf(self(a), "interface");
            for (const Element &l : InterfaceLists(self(a)))
                for (const Element &v : childrenOf(l, "variable"))
                    if (TextMatched(v.call("getname"), arg(a, 2)) && derivedMatches(v, arg(a, 1))) {
                        l.remove(v);
                        // A section that loses its last variable goes as well, so no empty section
                        // stays behind in the interface.
                        if (childrenOf(l, "variable").empty())
                            iface.remove(l);
                        break;
                    }
            return Value();
        });
        // Steps exist only in SFC bodies, so any other body type, or no body at all, answers false
        // before the instances are looked at. Step names are compared without regard to case.
        Attach(cls, "hasstep", [](const Args &a) {
            Element pou = self(a);
            Element body = BodyOf(pou);
            if (body.isNull() || pou.call("getbodyType") != Value("SFC"))
                return Value(false);
            for (const Element &e : elementsOf(body.call("getcontentInstances")))
                if (IsInstanceOf(e, "step", std::string("sfcObjects")) && TextMatched(e.call("getname"), arg(a, 1)))
                    return Value(true);
            return Value(false);
        });
    }
    // Stands outside the test of cls, so the body class is set up even if no POU class was found.
    _updateBodyClass();
}

} // namespace plcopen
