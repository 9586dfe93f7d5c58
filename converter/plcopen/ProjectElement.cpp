// Operations of the project root: lookups, headers, configurations.
#include "ModelSupport.h"

namespace plcopen {

namespace {

// Exactly one element of that name, else none (names compared exactly).
Value single(const std::vector<Element> &found, const Value &name)
{
    // A name that holds no text leaves wanted empty, so nothing matches and the result is none.
    auto wanted = textOf(name);
    Element hit;
    int count = 0;
    for (const Element &e : found)
        if (wanted && e.attribute("name") == *wanted) {
            hit = e;
            ++count;
        }
    // The loop counts to the end instead of stopping at the first hit: with two elements named
    // "Main" the count is 2 and the answer is none. Callers therefore cannot tell a missing name
    // from an ambiguous one.
    return count == 1 ? Value(hit) : Value();
}

// Wraps the elements for return from an operation; no elements give an empty list, not none.
Value listValue(const std::vector<Element> &elements)
{
    List out;
    for (const Element &e : elements)
        out.push_back(Value(e));
    return Value(out);
}

std::vector<Element> configurationsOf(const Element &project)
{
    return PLCOpen_XPath(project, "ppx:instances/ppx:configurations/ppx:configuration");
}

Value getconfiguration(const Element &project, const Value &name) { return single(configurationsOf(project), name); }

// Collects the resources of every configuration with the given name before asking for a single
// match, so a resource name must be unique across all of them. The same resource name under
// differently named configurations does no harm.
Value getconfigurationResource(const Element &project, const Value &configName, const Value &name)
{
    auto config = textOf(configName);
    std::vector<Element> resources;
    for (const Element &c : configurationsOf(project))
        if (config && c.attribute("name") == *config)
            for (const Element &r : PLCOpen_XPath(c, "ppx:resource"))
                resources.push_back(r);
    return single(resources, name);
}

// Fills both placeholders in one pass from left to right. Inserted text is not scanned again, so a
// resource that is itself named "{a2}" shows up in the message just as it is written.
std::string fill2(const std::string &templ, const std::string &a1, const std::string &a2)
{
    std::string out;
    for (size_t i = 0; i < templ.size();) {
        if (templ.compare(i, 4, "{a1}") == 0) {
            out += a1;
            i += 4;
        } else if (templ.compare(i, 4, "{a2}") == 0) {
            out += a2;
            i += 4;
        } else {
            out += templ[i++];
        }
    }
    return out;
}

// Each key serves twice: getfileHeader puts "get" before it to form the operation's name, and
// setfileHeader uses it as the name to set. An entry must therefore fit both uses.
const char *const kFileHeaderKeys[] = {"companyName", "companyURL", "productName", "productVersion", "productRelease",
    "creationDateTime", "contentDescription"};

// Replaces none only; any other value passes through with its type kept.
Value orEmpty(const Value &v) { return v.isNone() ? Value("") : v; }

} // namespace

void _updateProjectClass()
{
    auto cls = ClassOf("project");
    if (!cls)
        return;
    // The project has no name of its own here: both name operations work on the content header.
    Attach(cls, "setname", [](const Args &a) {
        childOf(self(a), "contentHeader").call("setname", {arg(a, 1)});
        return Value();
    });
    Attach(cls, "getname", [](const Args &a) { return childOf(self(a), "contentHeader").call("getname"); });
    // The table has all the keys even when the header is absent; each value is then an empty text,
    // so callers need not test for a missing key.
    Attach(cls, "getfileHeader", [](const Args &a) {
        auto table = xmlbinding::makeMap();
        Element header = childOf(self(a), "fileHeader");
        for (const char *key : kFileHeaderKeys)
            table->set(key, header.isNull() ? Value("") : orEmpty(header.call(std::string("get") + key)));
        return Value(table);
    });
    // Updates only what the table brings: an absent key or a none value leaves the present header
    // value alone, and keys outside the list are ignored.
    Attach(cls, "setfileHeader", [](const Args &a) {
        Element header = childOf(self(a), "fileHeader");
        Value table = arg(a, 1);
        if (!table.isRecord() || header.isNull())
            return Value();
        for (const char *key : kFileHeaderKeys)
            if (table.toRecord()->has(key) && !table.toRecord()->get(key).isNone())
                header.set(key, table.toRecord()->get(key));
        return Value();
    });
    Attach(cls, "getcontentHeader", [](const Args &a) {
        auto table = xmlbinding::makeMap();
        Element header = childOf(self(a), "contentHeader");
        // Pairs each table key with the operation that reads it, since the names differ for some:
        // "projectName" is read by getname and "authorName" by getauthor. setcontentHeader has to
        // accept the same keys for a table to make the round trip.
        const std::pair<const char *, const char *> keys[] = {{"projectName", "getname"},
            {"projectVersion", "getversion"}, {"modificationDateTime", "getmodificationDateTime"},
            {"organization", "getorganization"}, {"authorName", "getauthor"}, {"language", "getlanguage"}};
        for (const auto &[key, op] : keys)
            table->set(key, header.isNull() ? Value("") : orEmpty(header.call(op)));
        // These two are stored as their operations return them, without orEmpty, because they are
        // not plain texts: setcontentHeader expects the page size as a list.
        table->set("pageSize", header.call("getpageSize"));
        table->set("scaling", header.call("getscaling"));
        return Value(table);
    });
    Attach(cls, "setcontentHeader", [](const Args &a) {
        Element header = childOf(self(a), "contentHeader");
        Value table = arg(a, 1);
        if (!table.isRecord())
            return Value();
        // Goes by the table's fields, so keys that are left out change nothing and unknown keys
        // fall through all the branches.
        for (const auto &[key, value] : table.toRecord()->fields()) {
            if (key == "projectName" || key == "projectVersion" || key == "authorName") {
                if (!value.isNone())
                    header.call(key == "projectName"  ? "setname"
                            : key == "projectVersion" ? "setversion"
                                                      : "setauthor",
                        {value});
            } else if (key == "pageSize") {
                // The operation takes two separate arguments, so a list of 100 and 200 is passed
                // on as those two values. A list of any other length is skipped.
                if (value.isList() && value.toList()->size() == 2)
                    header.call("setpageSize", {value.toList()->at(0), value.toList()->at(1)});
            } else if (key == "scaling") {
                if (!value.isNone())
                    header.call("setscaling", {value});
            } else if (key == "modificationDateTime" || key == "organization" || key == "language") {
                // Unlike the branches above, this one passes a none value on to set instead of
                // skipping it.
                header.set(key, value);
            }
        }
        return Value();
    });
    // The optional argument names one type to leave out, compared exactly and with regard to case.
    // Without it every data type is listed, those without a name included.
    Attach(cls, "getdataTypes", [](const Args &a) {
        auto all = PLCOpen_XPath(self(a), "ppx:types/ppx:dataTypes/ppx:dataType");
        auto exclude = textOf(arg(a, 1));
        if (!exclude)
            return listValue(all);
        std::vector<Element> kept;
        // Like the XPath inequality: an element without a name is left out too.
        for (const Element &e : all)
            if (auto n = e.attribute("name"); n && *n != *exclude)
                kept.push_back(e);
        return listValue(kept);
    });
    Attach(cls, "getdataType", [](const Args &a) {
        return single(PLCOpen_XPath(self(a), "ppx:types/ppx:dataTypes/ppx:dataType"), arg(a, 1));
    });
    // The name is checked across the whole project before the types element is asked to add it, so
    // a refused name leaves the document unchanged.
    Attach(cls, "appenddataType", [](const Args &a) {
        Element project = self(a);
        if (!single(PLCOpen_XPath(project, "ppx:types/ppx:dataTypes/ppx:dataType"), arg(a, 1)).isNone())
            throw ValueError(xmlbinding::formatMessage("\"%s\" Data Type already exists !!!", textOr(arg(a, 1))));
        childOf(project, "types").call("appenddataTypeElement", {arg(a, 1)});
        return Value();
    });
    Attach(cls, "insertdataType", [](const Args &a) {
        return childOf(self(a), "types").call("insertdataTypeElement", {arg(a, 1), arg(a, 2)});
    });
    Attach(cls, "removedataType",
        [](const Args &a) { return childOf(self(a), "types").call("removedataTypeElement", {arg(a, 1)}); });
    // Arguments are a name to leave out and a list of POU types to keep. With "Main" and a list
    // holding just "program", the result is every program not called Main. Names and types are
    // compared exactly.
    Attach(cls, "getpous", [](const Args &a) {
        auto exclude = textOf(arg(a, 1));
        std::vector<std::string> filter;
        // Items without text are dropped; if that leaves the filter empty, POUs of every type are
        // kept, just as with no list at all.
        if (arg(a, 2).isList())
            for (const Value &v : *arg(a, 2).toList())
                if (auto t = textOf(v))
                    filter.push_back(*t);
        std::vector<Element> kept;
        for (const Element &pou : PLCOpen_XPath(self(a), "ppx:types/ppx:pous/ppx:pou")) {
            auto name = pou.attribute("name");
            // When a name is excluded, a POU without a name is left out too, as getdataTypes does.
            if (exclude && (!name || *name == *exclude))
                continue;
            if (!filter.empty()) {
                auto type = pou.attribute("pouType");
                bool ok = false;
                // A POU without a type attribute cannot pass a filter that has entries.
                for (const std::string &f : filter)
                    ok = ok || (type && *type == f);
                if (!ok)
                    continue;
            }
            kept.push_back(pou);
        }
        return listValue(kept);
    });
    Attach(cls, "getpou",
        [](const Args &a) { return single(PLCOpen_XPath(self(a), "ppx:types/ppx:pous/ppx:pou"), arg(a, 1)); });
    // Unlike appenddataType, this makes no check of its own for a name already in use; all three
    // arguments go straight to the types element.
    Attach(cls, "appendpou", [](const Args &a) {
        return childOf(self(a), "types").call("appendpouElement", {arg(a, 1), arg(a, 2), arg(a, 3)});
    });
    Attach(cls, "insertpou", [](const Args &a) {
        return childOf(self(a), "types").call("insertpouElement", {arg(a, 1), arg(a, 2)});
    });
    Attach(cls, "removepou",
        [](const Args &a) { return childOf(self(a), "types").call("removepouElement", {arg(a, 1)}); });
    Attach(cls, "getconfigurations", [](const Args &a) { return listValue(configurationsOf(self(a))); });
    Attach(cls, "getconfiguration", [](const Args &a) { return getconfiguration(self(a), arg(a, 1)); });
    // The lookup comes first, so the error is thrown before any element is created. The new
    // configuration carries only its name and is appended below instances/configurations.
    Attach(cls, "addconfiguration", [](const Args &a) {
        Element project = self(a);
        if (!getconfiguration(project, arg(a, 1)).isNone())
            throw ValueError(xmlbinding::formatMessage("\"%s\" configuration already exists !!!", textOr(arg(a, 1))));
        Element config = CreateElement("configuration", std::string("configurations"));
        config.call("setname", {arg(a, 1)});
        childOf(childOf(project, "instances"), "configurations").call("appendconfiguration", {Value(config)});
        return Value();
    });
    Attach(cls, "removeconfiguration", [](const Args &a) {
        Value found = getconfiguration(self(a), arg(a, 1));
        if (found.isNone())
            throw ValueError(xmlbinding::formatMessage("\"%s\" configuration doesn't exist !!!", textOr(arg(a, 1))));
        Element config = found.toElement();
        // The element is detached through its own parent, so the path to the configurations is not
        // walked again.
        config.parent().remove(config);
        return Value();
    });
    Attach(cls, "getconfigurationResource",
        [](const Args &a) { return getconfigurationResource(self(a), arg(a, 1), arg(a, 2)); });
    // Arguments are the configuration's name, then the resource's; the message mentions them the
    // other way round, hence the swapped order passed to fill2.
    Attach(cls, "addconfigurationResource", [](const Args &a) {
        Element project = self(a);
        if (!getconfigurationResource(project, arg(a, 1), arg(a, 2)).isNone())
            throw ValueError(fill2("\"{a1}\" resource already exists in \"{a2}\" configuration !!!", textOr(arg(a, 2)),
                textOr(arg(a, 1))));
        Value config = getconfiguration(project, arg(a, 1));
        // With no single configuration of that name, nothing is added and no error is raised,
        // whereas removeconfigurationResource throws in that case.
        if (config.isNone())
            return Value();
        Element resource = CreateElement("resource", std::string("configuration"));
        resource.call("setname", {arg(a, 2)});
        config.toElement().call("appendresource", {Value(resource)});
        return Value();
    });
    Attach(cls, "removeconfigurationResource", [](const Args &a) {
        Element project = self(a);
        Value config = getconfiguration(project, arg(a, 1));
        // Requiring a single configuration first makes sure the resource found is a child of that
        // very element, which the removal below relies on. A missing configuration and a missing
        // resource give the same error.
        Value resource = config.isNone() ? Value() : getconfigurationResource(project, arg(a, 1), arg(a, 2));
        if (resource.isNone())
            throw ValueError(fill2(
                "\"{a1}\" resource doesn't exist in \"{a2}\" configuration !!!", textOr(arg(a, 2)), textOr(arg(a, 1))));
        config.toElement().remove(resource.toElement());
        return Value();
    });
    // Gathers the value names of all enumerated types into one flat list in document order. A name
    // used by two types appears twice, and nothing tells which type a name came from.
    Attach(cls, "GetEnumeratedDataTypeValues", [](const Args &a) {
        List names;
        for (const Element &v :
            PLCOpen_XPath(self(a), "ppx:types/ppx:dataTypes/ppx:dataType/ppx:baseType/ppx:enum/ppx:values/ppx:value"))
            names.push_back(v.call("getname"));
        return Value(names);
    });
}

} // namespace plcopen
