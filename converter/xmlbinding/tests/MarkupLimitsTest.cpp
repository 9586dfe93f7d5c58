// The markup scan refuses an element of too many attributes or a name too long
// at the line where it stands, whatever the pieces the text comes in, and
// never counts what only looks like markup: values, comments, CDATA,
// instructions and the document type. Passing over runs, it agrees with the
// state machine taking every unit alone.
#include "MarkupLimits.h"
#include "testseed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using xmlbinding::MarkupLimits;

namespace {

std::string attributes(size_t count, const std::string &value = "1")
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += " a" + std::to_string(i) + "='" + value + "'";
    return out;
}

// The verdict on the text fed whole, one unit at a time, in pieces of seven,
// and as UTF-16: all four must agree.
std::string verdict(const std::string &text)
{
    MarkupLimits whole;
    whole.feed(text.data(), text.size());
    MarkupLimits units, sevens, wide;
    for (size_t i = 0; i < text.size(); ++i)
        units.feed(text.data() + i, 1);
    for (size_t i = 0; i < text.size(); i += 7)
        sevens.feed(text.data() + i, std::min<size_t>(7, text.size() - i));
    const std::u16string utf16(text.begin(), text.end());
    wide.feed(utf16.data(), utf16.size());
    EXPECT_EQ(units.failure(), whole.failure());
    EXPECT_EQ(sevens.failure(), whole.failure());
    EXPECT_EQ(wide.failure(), whole.failure());
    EXPECT_EQ(whole.passed(), !whole.failure().empty());
    return whole.failure();
}

} // namespace

TEST(MarkupLimits, RefusesAtTheElementAndPassesWhatOnlyLooksLikeMarkup)
{
    const std::string many = "<r" + attributes(MarkupLimits::MaxAttributes + 1, "x=y") + "/>";
    const struct
    {
        const char *what;
        std::string text;
        const char *failure; // empty: passes
    } cases[] = {
        {"a project of few attributes",
            "<?xml version=\"1.0\"?>\n<project a=\"1\">\n<pou name='p' b = \"2\"/></project>", ""},
        {"as many attributes as taken", "<r" + attributes(MarkupLimits::MaxAttributes) + "/>", ""},
        {"one more", "<?xml version=\"1.0\"?>\n<project>\n<pou" + attributes(MarkupLimits::MaxAttributes + 1)
                + "/></project>",
            "line 3: the element 'pou' has more than 1024 attributes"},
        {"200 000 on the root", "<project" + attributes(200000) + "/>",
            "line 1: the element 'project' has more than 1024 attributes"},
        {"signs inside values", "<r v='" + std::string(5000, '=') + "' w=\"a=b\"" + attributes(10, "<c d=1>") + "/>",
            ""},
        {"signs in text, comments, CDATA and instructions",
            "<r>" + std::string(3000, '=') + "<!--" + many + "--><![CDATA[" + many + "]]><?pi " + many + "?></r>", ""},
        {"a document type with markup in comments and quotes",
            "<!DOCTYPE r [<!-- it's " + many + " --><!ENTITY e \"" + std::string(2000, '=') + "\"><?pi " + many
                + "?>]>\n<r a='1'/>",
            ""},
        {"an entity holding an element of too many attributes",
            "<!DOCTYPE r [\n<!ENTITY e \"<x" + attributes(MarkupLimits::MaxAttributes + 1) + "/>\">]><r>&e;</r>",
            "line 2: markup in the document type has more than 1024 attributes"},
        {"an element name too long", "<r>\n<" + std::string(MarkupLimits::MaxNameLength + 1, 'n') + "/></r>",
            "line 2: an element has a name of more than 1024 characters"},
        {"an attribute name too long",
            "<pou " + std::string(MarkupLimits::MaxNameLength + 1, 'n') + "='1'/>",
            "line 1: the element 'pou' has an attribute name of more than 1024 characters"},
        {"names up to the limit",
            "<" + std::string(MarkupLimits::MaxNameLength, 'n') + " " + std::string(MarkupLimits::MaxNameLength, 'a')
                + "='1'/>",
            ""},
        {"a long element name is quoted cut", "<" + std::string(100, 'p') + attributes(1025) + "/>",
            "the element 'pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp...' has more"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string failure = verdict(c.text);
        if (!*c.failure)
            EXPECT_EQ(failure, "");
        else
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
    }
}

namespace {

// A random document of markup near the limits and of units that only look
// like markup: tags with few or about 1024 attributes, names about 1024 long,
// values, comments, CDATA, instructions, a document type with entities, line
// breaks everywhere and text with stray signs.
class RandomMarkup
{
public:
    explicit RandomMarkup(unsigned seed) : m_random(seed) { }

    std::string document()
    {
        std::string out;
        if (chance(4))
            out += doctype();
        const int parts = below(40);
        for (int i = 0; i < parts; ++i)
            out += part();
        return out;
    }

private:
    int below(int n) { return int(m_random() % unsigned(n)); }
    bool chance(int n) { return below(n) == 0; }
    std::string some(const std::string &units, int most)
    {
        std::string out;
        for (int i = below(most + 1); i > 0; --i)
            out += units[size_t(below(int(units.size())))];
        return out;
    }
    // About the limit now and then, else short.
    size_t length() { return chance(12) ? MarkupLimits::MaxNameLength - 2 + size_t(below(5)) : size_t(1 + below(8)); }
    std::string name()
    {
        std::string out = chance(10) ? "\xc3\xa9" : "";
        for (size_t n = length(); n > 0; --n)
            out += "abxyz_:-.1\xc3"[below(11)];
        return out;
    }
    std::string blank() { return some(" \t\n\r/", 3) + (chance(2) ? " " : "\n"); }
    std::string value()
    {
        const char quote = chance(2) ? '"' : '\'';
        return quote + some("ab =<>\n'\"/-]?!", 12) + (chance(30) ? std::string() : std::string(1, quote));
    }
    std::string tag()
    {
        std::string out = "<" + name();
        const int attributes = chance(16) ? int(MarkupLimits::MaxAttributes) - 2 + below(5) : below(6);
        for (int i = 0; i < attributes; ++i)
            out += blank() + name() + some(" \n", 1) + (chance(20) ? "" : "=") + some(" \n", 1) + value();
        return out + some(" \n/", 2) + (chance(20) ? "" : ">");
    }
    std::string part()
    {
        switch (below(9)) {
        case 0:
            return "</" + name() + some(" \n", 2) + ">";
        case 1:
            return "<!--" + some("ab-->\n<=", 20) + "-->";
        case 2:
            return "<![CDATA[" + some("ab]>\n<=", 20) + "]]>";
        case 3:
            return "<?pi" + some(" a?>\n<=", 20) + "?>";
        case 4:
            return some("ab=>\n'\"", 20);
        case 5:
            return "<" + some("!?/ <>='\"-[", 3);
        default:
            return tag();
        }
    }
    std::string doctype()
    {
        std::string out = "<!DOCTYPE r [\n";
        for (int i = below(4); i > 0; --i) {
            if (chance(3)) {
                out += "<!-- " + some("a->'\"[]\n", 10) + " -->";
            } else {
                std::string markup = "<x";
                const int attributes = chance(4) ? int(MarkupLimits::MaxAttributes) - 1 + below(3) : below(4);
                for (int a = 0; a < attributes; ++a)
                    markup += " a=1";
                out += "<!ENTITY e" + std::to_string(i) + " '" + markup + "/>'>\n";
            }
        }
        return out + "]>\n";
    }

    std::mt19937 m_random;
};

} // namespace

TEST(MarkupLimits, PassingOverRunsAgreesWithEveryUnitAlone)
{
    const unsigned seed = testseed::seed("MarkupLimits.PassingOverRunsAgreesWithEveryUnitAlone", 20260301u);
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomMarkup markup(seed);
    std::mt19937 pieces(seed);
    int refused = 0;
    for (int round = 0; round < 150; ++round) {
        const std::string text = markup.document();
        SCOPED_TRACE(text.substr(0, 200));
        MarkupLimits reference = MarkupLimits::unitByUnit();
        reference.feed(text.data(), text.size());
        MarkupLimits cut;
        for (size_t at = 0; at < text.size();) {
            const size_t size = std::min<size_t>(1 + pieces() % 300, text.size() - at);
            cut.feed(text.data() + at, size);
            at += size;
        }
        const std::string failure = verdict(text);
        EXPECT_EQ(failure, reference.failure());
        EXPECT_EQ(cut.failure(), reference.failure());
        EXPECT_EQ(cut.line(), reference.line());
        refused += reference.passed();
    }
    // Both kinds of document come up.
    EXPECT_GT(refused, 10);
    EXPECT_LT(refused, 140);
}
