/*
 * Enters names one by one into a DeclaredNames and checks which one is refused and with what
 * message. Letters are compared without regard to case, and a refusal points to the earlier line
 * where that is known. The same cases run with different initial sizes, because the size must not
 * affect the outcome.
 */
#include "DeclaredNames.h"
#include "PLCGenException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plcgen;

namespace {

struct Name
{
    std::string text;
    // Zero stands for an unknown line; the message then leaves out the part that would mention it.
    int line;
};

// The message of the first refusal, empty when every name is entered.
std::string Enter(const std::vector<Name> &names, size_t expected = 0)
{
    // A hint for the initial size, not a limit: the default of 0 still takes thousands of names.
    DeclaredNames declared(expected);
    try {
        for (const auto &n : names)
            declared.enter("pou[p]", "variable", n.text, n.line);
    } catch (const PLCGenException &e) {
        return e.what();
    }
    return {};
}

} // namespace

// The refusal quotes the later spelling, as in SPEED after Speed. The prefix uses the later name's
// line and the bracket the first one's, and either can be missing alone. An empty name counts as a
// name too, so a second one is refused.
TEST(DeclaredNames, DuplicatesLetterCaseAside)
{
    const struct Case
    {
        std::vector<Name> names;
        const char *refusal;
    } cases[] = {
        {{{"a", 4}, {"b", 5}, {"a", 6}}, "line 6: pou[p] Duplicate variable [a] (first at line 4)"},
        {{{"Speed", 4}, {"SPEED", 9}}, "line 9: pou[p] Duplicate variable [SPEED] (first at line 4)"},
        {{{"speed", 0}, {"sPeEd", 0}}, "pou[p] Duplicate variable [sPeEd]"},
        {{{"a1_b", 3}, {"A1_B", 0}}, "pou[p] Duplicate variable [A1_B] (first at line 3)"},
        {{{"x", 0}, {"X", 2}}, "line 2: pou[p] Duplicate variable [X]"},
        {{{"ab", 1}, {"a", 2}, {"abc", 3}, {"aB", 4}}, "line 4: pou[p] Duplicate variable [aB] (first at line 1)"},
        {{{"", 1}, {"", 2}}, "line 2: pou[p] Duplicate variable [] (first at line 1)"},
        // Only letters have a case: these differ by the same bit as letters do.
        {{{"x@", 1}, {"X`", 2}, {"a[", 3}, {"A{", 4}, {"_", 5}, {"\x7f", 6}}, ""},
        {{{"a", 1}, {"a_", 2}, {"_a", 3}, {"a1", 4}, {"", 5}}, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Enter(c.names), c.refusal) << c.refusal;
        // Run again with the exact number of names, so that both a table that has to grow and one
        // sized in advance are covered.
        EXPECT_EQ(Enter(c.names, c.names.size()), c.refusal) << c.refusal;
    }
}

// Far more names than it was sized for: every one is still found again.
TEST(DeclaredNames, GrowsAndKeepsEveryName)
{
    std::vector<Name> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back({"var" + std::to_string(i), i + 1});
    EXPECT_EQ(Enter(names), "");
    for (int i : {0, 15, 16, 1023, 2999}) {
        auto withDuplicate = names;
        // Added after all 3000 names in other letter case, so the early entry must have survived
        // every growth. For i = 15 the duplicate is VAR15, and its first line is 16.
        withDuplicate.push_back({"VAR" + std::to_string(i), 5000});
        EXPECT_EQ(Enter(withDuplicate),
            "line 5000: pou[p] Duplicate variable [VAR" + std::to_string(i) + "] (first at line "
                + std::to_string(i + 1) + ")");
    }
}
