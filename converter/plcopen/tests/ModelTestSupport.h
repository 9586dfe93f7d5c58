#pragma once

#include "Errors.h"
#include "PLCOpenModel.h"
#include "Regex.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace plcopen::test {

inline void setUp() { SetUpModel(std::string(NOXA_SOURCE_DIR) + "/platform/data/xml2bin/pouconv/plcopen"); }

inline std::string dataFile(const std::string &name) { return std::string(NOXA_TEST_DATA_DIR) + "/" + name; }

inline std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline Element loadFixture(const std::string &name)
{
    setUp();
    auto [tree, error] = LoadProject(dataFile(name));
    EXPECT_FALSE(error) << (error ? error->message : "");
    return tree;
}

// The message of the value error `call` raises, or "" when it raises none.
inline std::string messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const xmlbinding::ValueError &e) {
        return e.what();
    }
    return "";
}

// Search criteria compiled the way the model's Search operations expect
// them; a none filter leaves the key out.
inline Value criteria(
    const std::string &find, bool caseSensitive = false, bool regex = false, Value filter = Value("all"))
{
    auto c = xmlbinding::makeMap();
    c->set("find_pattern", Value(find));
    c->set("case_sensitive", Value(caseSensitive));
    c->set("regular_expression", Value(regex));
    if (!filter.isNone())
        c->set("filter", filter);
    CompilePattern(c);
    return Value(c);
}

// The compiled address pattern of a leading part.
inline Value addressModel(const std::string &leading)
{
    return Value(xmlbinding::ObjectPtr(xmlbinding::compileRegex(FilterAddressPattern(leading))));
}

inline std::string text(const Value &v) { return v.isText() ? v.toText() : v.repr(); }

inline std::vector<std::string> names(const Value &list)
{
    std::vector<std::string> out;
    for (const Value &v : *list.toList())
        out.push_back(text(v.toElement().call("getname")));
    return out;
}

} // namespace plcopen::test
