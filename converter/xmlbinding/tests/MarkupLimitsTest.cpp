// The markup scan refuses an element of too many attributes or a name too long
// at the line where it stands, whatever the pieces the text comes in, and
// never counts what only looks like markup: values, comments, CDATA,
// instructions and the document type.
#include "MarkupLimits.h"

#include <gtest/gtest.h>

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
