// Configurations, variables and the type texts of type descriptions.
#include "ModelSupport.h"

namespace plcopen {

namespace {

// Steps from a type description to the element whose tag names the type. A null element and a
// getcontent result that is no element both end in a ValueError, so callers can read the tag
// without a check.
Element contentOf(const Element &typeElement)
{
    if (typeElement.isNull())
        throw ValueError("Type description without content");
    Value c = typeElement.call("getcontent");
    if (!c.isElement())
        throw ValueError("Type description without content");
    return c.toElement();
}

std::string boundText(const Value &v) { return textOr(v); }

} // namespace

// Differs from TypeAsText in that an array gives just "ARRAY", without dimensions or base type,
// and that an elementary tag is put in upper case.
std::string _getvariableTypeinfos(const Element &variableType)
{
    Element c = contentOf(variableType);
    std::string kind = c.getLocalTag();
    if (kind == "derived")
        return textOr(c.call("getname"));
    return upper(kind);
}

// Writes the type by its content tag. Dimensions 1..10 and 0..3 over a string base give "ARRAY
// [1..10,0..3] OF STRING". Only string and wstring are put in upper case here; any other
// elementary tag is returned as it stands.
std::string TypeAsText(const Element &variableType)
{
    Element c = contentOf(variableType);
    std::string kind = c.getLocalTag();
    if (kind == "derived")
        return textOr(c.call("getname"));
    if (kind == "string" || kind == "wstring")
        return upper(kind);
    if (kind == "array") {
        // For a nested array the recursion gets the baseType element and not b, because TypeAsText
        // unwraps the content itself.
        Element b = contentOf(childOf(c, "baseType"));
        std::string kb = b.getLocalTag();
        // An array of arrays is written whole.
        std::string base = kb == "derived"        ? textOr(b.call("getname"))
            : (kb == "string" || kb == "wstring") ? upper(kb)
            : kb == "array"                       ? TypeAsText(childOf(c, "baseType"))
                                                  : kb;
        std::string dims;
        for (const Element &d : childrenOf(c, "dimension")) {
            if (!dims.empty())
                dims += ",";
            dims += boundText(d.call("getlower")) + ".." + boundText(d.call("getupper"));
        }
        return "ARRAY [" + dims + "] OF " + base;
    }
    return kind;
}

void _updateInstancesClasses()
{
    auto config = ClassOf("configuration", std::string("configurations"));
    // Arguments after the configuration are type, name, location and description, so the type
    // comes before the name. An empty or absent location or description sets nothing on the
    // variable.
    Attach(config, "addglobalVar", [](const Args &a) {
        Element c = self(a);
        std::vector<Element> lists = childrenOf(c, "globalVars");
        if (lists.empty()) {
            c.call("appendglobalVars", {Value(CreateElement("globalVars", std::string("configuration")))});
            // The vector was filled before the append, so it is read again; otherwise lists.back()
            // below would run on an empty vector.
            lists = childrenOf(c, "globalVars");
        }
        Element var = CreateElement("variable", std::string("varListPlain"));
        var.call("setname", {arg(a, 2)});
        var.call("settype", {arg(a, 1)});
        std::string location = textOr(arg(a, 3));
        if (!location.empty())
            var.call("setaddress", {Value(location)});
        std::string description = textOr(arg(a, 4));
        if (!description.empty()) {
            Element doc = CreateElement("documentation", std::string("variable"));
            doc.call("setanyText", {Value(description)});
            var.call("setdocumentation", {Value(doc)});
        }
        lists.back().call("appendvariable", {Value(var)});
        return Value();
    });

    auto variable = ClassOf("variable", std::string("varListPlain"));
    Attach(variable, "gettypeAsText", [](const Args &a) { return Value(TypeAsText(childOf(self(a), "type"))); });
}

} // namespace plcopen
