#include "ModelFixture.h"

#include "ElementClass.h"
#include "SfcElements.h"
#include "XSDClassFactory.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace plcopen2test {

namespace {

using xmlbinding::Args;

// Two getcontent calls are needed: the first gives the language element of the body, the second
// the list of objects inside it. A body without a language element, or one whose content isn't a
// list, gives an empty vector.
std::vector<Element> graphicalElements(const Element &body)
{
    std::vector<Element> out;
    Value c = body.call("getcontent");
    if (!c.isElement())
        return out;
    Value items = c.toElement().call("getcontent");
    if (items.isList())
        for (const Value &v : *items.toList())
            out.push_back(v.toElement());
    return out;
}

// The local tag decides, so a namespace prefix makes no difference. A body without content counts
// as not textual; callers then take the graphical way, which finds no objects.
bool textual(const Element &body)
{
    Value c = body.call("getcontent");
    if (!c.isElement())
        return false;
    std::string tag = c.toElement().getLocalTag();
    return tag == "IL" || tag == "ST";
}

// Stand-ins for body operations that the model library provides once linked.
void addIfMissing(const xmlbinding::ClassPtr &cls, const std::string &name, xmlbinding::Function fn)
{
    // An operation attached earlier under the same name stays in force, and a null class is passed
    // over.
    if (cls && !cls->findMember(name))
        cls->addOperation(name, std::move(fn));
}

void attachBodyStandIns(const xmlbinding::XMLClassParserPtr &parser)
{
    Value v = parser->GetElementClass("body");
    if (!v.isClass())
        return;
    auto cls = v.toClass();
    addIfMissing(cls, "Search", [](const Args &a) {
        Element body = a[0].toElement();
        // The path is copied, so the parts added below don't reach the caller's list.
        List path = a.size() > 2 && a[2].isList() ? *a[2].toList() : List {};
        List out;
        // The two parts tell a body hit from a variable hit: a path P::Main becomes P::Main, body,
        // 0 before the text itself is searched.
        if (textual(body)) {
            path.push_back(Value("body"));
            path.push_back(Value(0));
            Value r = body.call("getcontent").toElement().call("Search", {a[1], Value(path)});
            return r;
        }
        // Graphical objects get the path unchanged, and their results are joined in the order of
        // the content list. Objects without a Search operation are skipped.
        for (const Element &e : graphicalElements(body))
            if (e.hasOperation("Search")) {
                // The result is held in a local because both iterators must point into one list
                // that stays alive during the insert.
                Value r = e.call("Search", {a[1], Value(path)});
                out.insert(out.end(), r.toList()->begin(), r.toList()->end());
            }
        return Value(out);
    });
    // The lambda keeps only the pointer; that holds because the names are string literals, which
    // live as long as the program.
    for (const char *op : {"updateElementName", "updateElementAddress"})
        addIfMissing(cls, op, [op](const Args &a) {
            Element body = a[0].toElement();
            if (textual(body))
                return body.call("getcontent").toElement().call(op, {a[1], a[2]});
            for (const Element &e : graphicalElements(body))
                if (e.hasOperation(op))
                    e.call(op, {a[1], a[2]});
            return Value();
        });
    addIfMissing(cls, "settext", [](const Args &a) {
        return a[0].toElement().call("getcontent").toElement().call("setanyText", {a[1]});
    });
    addIfMissing(cls, "gettext",
        [](const Args &a) { return a[0].toElement().call("getcontent").toElement().call("getanyText"); });
    addIfMissing(cls, "getcontentInstances", [](const Args &a) {
        List out;
        for (const Element &e : graphicalElements(a[0].toElement()))
            out.push_back(Value(e));
        return Value(out);
    });
    addIfMissing(cls, "hasblock", [](const Args &a) {
        return a[0].toElement().call("getcontent").toElement().call("hasblock", {a.size() > 1 ? a[1] : Value()});
    });
}

std::string readFile(const std::string &path)
{
    // Binary mode keeps line breaks as they are in the file. A file that can't be opened reads as
    // an empty string, not as an exception.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

xmlbinding::XMLClassParserPtr Parser()
{
    static xmlbinding::XMLClassParserPtr parser = [] {
        auto p = xsd::GenerateParserFromXSD(
            std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen/tc6_xml_v201.xsd");
        AttachSearchRenameOperations(p);
        AttachSfcOperations(p);
        AttachPouActionsOperations(p);
        attachBodyStandIns(p);
        Value variable = p->GetElementClass("variable", std::string("varListPlain"));
        if (variable.isClass())
            addIfMissing(variable.toClass(), "gettypeAsText", [](const Args &a) {
                // A derived type gives the name it refers to; for the others the tag is the type,
                // so an element int reads as INT.
                Element c = a[0].toElement().get("type").toElement().call("getcontent").toElement();
                if (c.getLocalTag() == "derived")
                    return c.call("getname");
                std::string tag = c.getLocalTag();
                // The cast matters because toupper is only defined for values of unsigned char and
                // EOF, and char may be negative.
                for (char &ch : tag)
                    ch = char(std::toupper((unsigned char)ch));
                return Value(tag);
            });
        Value pou = p->GetElementClass("pou", std::string("pous"));
        if (pou.isClass()) {
            // The first body decides, so the pou needs at least one body with content.
            addIfMissing(pou.toClass(), "getbodyType", [](const Args &a) {
                Value bodies = a[0].toElement().get("body");
                return Value(bodies.toList()->front().toElement().call("getcontent").toElement().getLocalTag());
            });
            addIfMissing(pou.toClass(), "removepouVar", [](const Args &a) {
                // The name to remove is the third argument; the second isn't read here. With fewer
                // than three arguments no variable is compared.
                Element iface = a[0].toElement().get("interface").toElement();
                Value lists = iface.call("getcontent");
                for (const Value &list : *lists.toList()) {
                    Value vars = list.toElement().call("getvariable");
                    for (const Value &v : *vars.toList())
                        if (a.size() > 2 && v.toElement().call("getname") == a[2])
                            list.toElement().remove(v.toElement());
                }
                return Value();
            });
            addIfMissing(pou.toClass(), "getinstances", [](const Args &a) {
                return a[0].toElement().get("body").toList()->front().toElement().call("getcontentInstances");
            });
        }
        Value value = p->GetElementClass("value");
        // A value whose content isn't chosen yet reads as none.
        if (value.isClass())
            addIfMissing(value.toClass(), "getvalue", [](const Args &a) {
                Value c = a[0].toElement().call("getcontent");
                return c.isElement() ? c.toElement().call("getvalue") : Value();
            });
        return p;
    }();
    return parser;
}

Element LoadText(const std::string &xml)
{
    // EXPECT lets the test go on after a parse error, so the message with its line is reported and
    // the tree is still returned.
    auto [tree, error] = Parser()->LoadXMLString(xml);
    EXPECT_FALSE(error) << (error ? std::to_string(error->line) + ": " + error->message : "");
    return tree;
}

Element LoadFixture(const std::string &file) { return LoadText(readFile(std::string(NOXA_TEST_DATA_DIR) + "/" + file)); }

Value Criteria(const std::string &find, bool caseSensitive, bool regular, Value filter)
{
    // CompilePattern works on this record in place, so the four keys are set before it runs and
    // the same record is returned afterwards.
    auto r = xmlbinding::makeMap();
    r->set("find_pattern", Value(find));
    r->set("case_sensitive", Value(caseSensitive));
    r->set("regular_expression", Value(regular));
    r->set("filter", filter);
    Value criteria(r);
    CompilePattern(criteria);
    return criteria;
}

// A list of two numbers is written as a pair, so the items P::Main, var_local, the list of 1 and
// 2, and constant give "P::Main, var_local, (1, 2), constant".
std::string PathText(const List &path)
{
    std::string out;
    for (const Value &item : path) {
        if (!out.empty())
            out += ", ";
        if (item.isText())
            out += item.toText();
        else if (item.isInt())
            out += xmlbinding::integerToString(item.toInt());
        else if (item.isList() && item.toList()->size() == 2)
            out += "(" + xmlbinding::integerToString((*item.toList())[0].toInt()) + ", "
                + xmlbinding::integerToString((*item.toList())[1].toInt()) + ")";
        else
            out += item.repr();
    }
    return out;
}

std::vector<std::string> Describe(const Value &results)
{
    // Each result must hold four fields in this order: path, start, end and context. Both
    // positions are lists of row and column.
    std::vector<std::string> out;
    for (const Value &r : *results.toList()) {
        const List &f = *r.toList();
        auto pos = [](const Value &p) {
            return xmlbinding::integerToString((*p.toList())[0].toInt()) + ","
                + xmlbinding::integerToString((*p.toList())[1].toInt());
        };
        out.push_back(PathText(*f[0].toList()) + "|" + pos(f[1]) + "|" + pos(f[2]) + "|" + f[3].toText());
    }
    return out;
}

} // namespace plcopen2test
