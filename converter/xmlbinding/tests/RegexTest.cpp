// The binding's regular expressions: a match is anchored at the first
// character of the text (every alternative, also on a second match of the
// same pattern), groups that took no part are absent, and removeAll is not
// anchored.
#include "Errors.h"
#include "Regex.h"

#include <gtest/gtest.h>

namespace {

using xmlbinding::compileRegex;

TEST(Regex, MatchesAnchorAtTheStartEveryTime)
{
    struct Case
    {
        const char *pattern, *text;
        bool matches;
    };
    const Case cases[] = {
        {"b", "ab", false},          {"a|b", "xb", false},       {"a|b", "bx", true},
        {"[0-9]+", "12ab", true},    {"[0-9]+$", "12ab", false}, {"[0-9]+$", "12\n", true},
        {"\\w+", "\xC3\xA9t\xC3\xA9", true}, {"(x)?y", "y", true}, {"", "", true},
    };
    for (const Case &c : cases) {
        const auto re = compileRegex(c.pattern);
        // Twice: the first match translates the pattern, the second runs the translation.
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(re->match(c.text), c.matches) << c.pattern << " on " << c.text << " round " << round;
    }
}

TEST(Regex, GroupsAndRemoval)
{
    std::vector<std::optional<std::string>> groups;
    ASSERT_TRUE(compileRegex("(x)?(y+)")->match("yyz", &groups));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], std::optional<std::string>("yy"));
    EXPECT_FALSE(groups[1].has_value());
    EXPECT_EQ(groups[2], std::optional<std::string>("yy"));
    const auto spaces = compileRegex("\\s+");
    EXPECT_EQ(spaces->removeAll("a b  c"), "abc");
    EXPECT_TRUE(compileRegex("a")->match("a"));
    EXPECT_EQ(compileRegex("b")->removeAll("abcb"), "ac");
    EXPECT_THROW(compileRegex("("), xmlbinding::ValueError);
}

} // namespace
