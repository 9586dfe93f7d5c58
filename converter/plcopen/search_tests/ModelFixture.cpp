/*
 * Gives the search tests short helpers to load a project, build search criteria and turn results
 * into plain text. A test loads XML through the shared parser, runs a search and compares the
 * strings from Describe, which uses PathText for the path part.
 */
#include "ModelFixture.h"
#include "tests/ModelTestSupport.h"

#include "PLCOpenModel.h"

namespace plcopen2test {

// Setup runs before every access, so no test has to call it first.
xmlbinding::XMLClassParser &Parser()
{
    plcopen::test::setUp();
    return PLCOpenParser();
}

Element LoadText(const std::string &xml)
{
    auto [tree, error] = Parser().LoadXMLString(xml);
    // A parse error fails the test without stopping it, and the tree is still returned.
    EXPECT_FALSE(error) << (error ? std::to_string(error->line) + ": " + error->message : "");
    return tree;
}

Element LoadFixture(const std::string &file)
{
    return LoadText(plcopen::test::readText(plcopen::test::dataFile(file)));
}

Value ModelCriteria(const std::string &find, bool caseSensitive, bool regular, Value filter)
{
    return plcopen::test::criteria(find, caseSensitive, regular, filter);
}

Value ModelAddressPattern(const std::string &leading) { return plcopen::test::addressModel(leading); }

// A list gives all its items, a single element a vector of one, and anything else an empty vector.
std::vector<Element> all(const Value &v)
{
    std::vector<Element> out;
    if (v.isList())
        for (const Value &i : *v.toList())
            out.push_back(i.toElement());
    else if (v.isElement())
        out.push_back(v.toElement());
    return out;
}

std::string PathText(const List &path)
{
    std::string out;
    for (const Value &item : path) {
        if (!out.empty())
            out += ", ";
        // Texts and integers are written plainly and a list of two as a pair: "transition", 7, (1,
        // 2) becomes "transition, 7, (1, 2)".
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
    std::vector<std::string> out;
    for (const Value &r : *results.toList()) {
        // Each result must hold a path, two integer pairs and a text. For example "step", 3,
        // "name" with (0, 0), (0, 2) and "Run" gives "step, 3, name|0,0|0,2|Run".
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
