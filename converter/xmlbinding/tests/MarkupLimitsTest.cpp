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
#include <vector>

using xmlbinding::MarkupLimits;

namespace {

// Writes attributes with distinct names, so a count of 2 gives " a0='1' a1='1'". The value is put
// between apostrophes and must not contain one.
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
    // Seven units is short enough for cuts to fall inside tags and inside marks such as
    // "<![CDATA[", so the scan has to carry its state from one piece to the next.
    for (size_t i = 0; i < text.size(); i += 7)
        sevens.feed(text.data() + i, std::min<size_t>(7, text.size() - i));
    const std::u16string utf16(text.begin(), text.end());
    wide.feed(utf16.data(), utf16.size());
    EXPECT_EQ(units.failure(), whole.failure());
    EXPECT_EQ(sevens.failure(), whole.failure());
    EXPECT_EQ(wide.failure(), whole.failure());
    // passed() means that a limit was passed, so it is true for a refused text and goes together
    // with a message.
    EXPECT_EQ(whole.passed(), !whole.failure().empty());
    return whole.failure();
}

} // namespace

TEST(MarkupLimits, RefusesAtTheElementAndPassesWhatOnlyLooksLikeMarkup)
{
    // One attribute over the limit, and each value holds a further "=". It is refused as a tag,
    // but must go unnoticed inside a comment, CDATA or an instruction.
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
        // A text that should pass must give no message at all. For the others the expected words
        // need only occur in the message, which lets a case leave out the line or the end.
        if (!*c.failure)
            EXPECT_EQ(failure, "");
        else
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
    }
}

namespace {

// UTF-16 with units above 0xff among the markup: the bytes 0x80 to 0x87 of
// the text become units whose low or high byte looks like markup, or that
// are above 0x7fff; every other byte a unit of its own value.
std::u16string wide(const std::string &text)
{
    static const char16_t kWide[]
        = {u'\u013c', u'\u3e3e', u'\uff22', u'\u8027', u'\u2f0a', char16_t(0xd83d), u'\u0a20', u'\uffff'};
    std::u16string out;
    for (const char c : text) {
        // Plain char may be signed, in which case a byte of 0x80 or more would be negative and
        // miss the range test below.
        const auto u = static_cast<unsigned char>(c);
        // The byte 0x81, for example, becomes the second unit of the table, while 0x88 and
        // everything below 0x80 keep their value. The length doesn't change, so a cut position
        // means the same in both forms.
        out += u >= 0x80 && u < 0x88 ? kWide[u - 0x80] : char16_t(u);
    }
    return out;
}

// What a scan says, all of it.
template<typename Unit> std::string said(const MarkupLimits &limits)
{
    // Puts the verdict, the line, the message and the reason into one text, so a single comparison
    // covers all of them.
    return (limits.passed() ? "passed a limit at line " : "within the limits up to line ")
        + std::to_string(limits.line()) + ": " + limits.failure() + " / " + limits.reason();
}

// The fast scan of `text` whole, cut in two at each of `cuts`, and in pieces
// of each of `sizes` (over and over), against the scan unit by unit.
template<typename Unit>
void agreesUnitByUnit(
    const std::basic_string<Unit> &text, const std::vector<size_t> &cuts, const std::vector<size_t> &sizes)
{
    // The reference takes the text in one call and without passing over runs. Every other scan
    // below has to end with the same verdict and line.
    MarkupLimits reference = MarkupLimits::unitByUnit();
    reference.feed(text.data(), text.size());
    const std::string expected = said<Unit>(reference);
    MarkupLimits whole;
    whole.feed(text.data(), text.size());
    EXPECT_EQ(said<Unit>(whole), expected) << "whole";
    for (const size_t cut : cuts) {
        MarkupLimits two;
        // The cut is limited to the length of the text, so a cut at or past the end leaves an
        // empty second piece, which has to be harmless.
        two.feed(text.data(), std::min(cut, text.size()));
        two.feed(text.data() + std::min(cut, text.size()), text.size() - std::min(cut, text.size()));
        EXPECT_EQ(said<Unit>(two), expected) << "cut at " << cut;
    }
    for (const size_t size : sizes) {
        MarkupLimits pieces;
        bool going = true;
        // A size of zero would never advance, so the sizes passed in must be at least 1.
        for (size_t at = 0; at < text.size(); at += size) {
            const bool fed = pieces.feed(text.data() + at, std::min(size, text.size() - at));
            // Once false, false for every piece after.
            EXPECT_TRUE(going || !fed) << "pieces of " << size;
            going = going && fed;
        }
        // The return value of feed and passed() have to tell the same story. For an empty text
        // feed is never called, and both say that no limit was passed.
        EXPECT_EQ(going, !pieces.passed());
        EXPECT_EQ(said<Unit>(pieces), expected) << "pieces of " << size;
    }
}

} // namespace

TEST(MarkupLimits, FastScanAgreesWithUnitByUnitOnTrickyInputs)
{
    const std::string name(MarkupLimits::MaxNameLength, 'n');
    // Attributes of one unit each, to put a tag's end about the limit.
    const auto signs = [](size_t count) {
        // Each attribute is three units and has no value, and all share one name: the scan counts
        // attributes and doesn't check that the document is well formed.
        std::string out;
        for (size_t i = 0; i < count; ++i)
            out += " a=";
        return out;
    };
    const struct
    {
        const char *what;
        std::string text;
    } cases[] = {
        {"nothing", ""},
        {"a '<' at the end", "<r>\n<"},
        {"'<!' and '<!-' at the end", "<r/><!"},
        {"'<!-' at the end", "<r/><!-"},
        {"a start tag at the end", "<r a='1' b"},
        {"a value at the end", "<r a='1' b=\"x>"},
        {"quotes in an element's name", "<a\"b c='>' d=\"'\">x</a\"b><e'f/><g\"=h>"},
        {"quotes and '<' in an end tag", "<a></a \"b>\" c='>'><d/>"},
        {"'<' and '>' in values", "<a b='<c d=\"1\">' e=\"<\" f='>'><g h='>>'/></a>"},
        {"'<' among the attributes", "<a b<c='1' <d=2 e<='3'/>"},
        {"no tag after '<'", "< a>< >x<>y<=z<\"w<'v<<<a/>"},
        {"signs in the text", std::string(100, '>') + "'\"=" + std::string(70, '"') + "<r/>" + std::string(80, '\'')},
        {"comments that close at once", "<!-->x<!--->y<!---->z<!-- -- ->-- -->" + signs(1100) + "<r/>"},
        {"a comment of too many attributes", "<!-- <r" + signs(1100) + "/> -->\n<r/>"},
        {"ends that only look like a comment's, CDATA's or an instruction's",
            "<!-- -> <a" + signs(1025) + "/> --><![CDATA[ ]> ]] > <a" + signs(1025) + "/>]]><? > <a" + signs(1025)
                + "?>"},
        {"CDATA",
            "<r><![CDATA[]]>" + signs(1100) + "<![CDATA[<a" + signs(1100) + ">]]]>]]>\n<a" + signs(1025) + "/></r>"},
        {"instructions", "<?>a<?\?>b<?a?><?pi " + signs(1100) + "?>\n<r" + signs(1025) + "/>"},
        {"a document type with markup in comments and literals",
            "<!DOCTYPE r [\n<!-- <x" + signs(1030) + "> --><!ENTITY e '<x" + signs(1024) + "/>'><?pi <x" + signs(1030)
                + "?>]>\n<r a='1'/>"},
        {"a document type with an entity of too many attributes",
            "<!DOCTYPE r [<!ENTITY a 'x'>\n<!ENTITY e \"<x" + signs(1025) + "/>\">]><r>&e;</r>"},
        {"line breaks after a comment, CDATA, an instruction and a document type",
            "<!--\n-->\n<![CDATA[\n]]>\n<?p\n?>\n<!DOCTYPE r>\n<r" + signs(1025) + "/>"},
        {"quotes after '<' in an element's name", "<a<\"b>x<c d='1'/><e\x01\"f>y<g/>"},
        {"control units in names", "<a\x01\x02 b\x03='1'>\x04<c\x1f/></a>"},
        {"blanks of every kind", "<a\tb='1'\rc=\"2\"\nd='3'/>\r\n<e\n/>\t< f/>"},
        {"UTF-8 names", "<\xc3\xa9l\xc3\xa9ment \xc3\xa0='\xc3\xa7'>\xe2\x82\xac</\xc3\xa9l\xc3\xa9ment>"},
        {"wide units", "<\x80\x81\x82 \x83\x84=\"\x85\x86\x87\"/>\x80\x81<r\x84/>\x82\x83"},
        {"an element name of the most units", "<r>\n<" + name + "/>\n<" + name + " a='1'/></r>"},
        {"an element name one too long", "<r>\n\n<" + name + "n/></r>"},
        {"an element name one too long after a quote", "<r>\n<\"" + name + "/></r>"},
        {"an attribute name of the most units", "<r " + name + "='1' " + name + "/>"},
        {"an attribute name one too long", "<r\n" + name + "n='1'/>"},
        {"an attribute name one too long after '<'", "<r\n<" + name + "='1'/>"},
        {"the most attributes", "<r" + signs(1024) + "/>\n<r" + signs(1024) + ">"},
        {"one attribute too many", "<r>\n<pou" + signs(1025) + "/></r>"},
        {"one too many on the next line", "<r" + signs(500) + "\n" + signs(525) + "/>"},
        {"attributes in values", "<r a='" + signs(2000) + "' b=\"" + signs(2000) + "\"/>"},
        {"a tag just longer than the short ones", "<r a='" + std::string(1100, 'x') + "'/>"},
        {"tags about the length taken without a count",
            "<r b='" + std::string(900, 'x') + "'" + signs(40) + "/><r c='" + std::string(980, 'x') + "'" + signs(10)
                + "/><r d='" + std::string(1030, 'x') + "'/>"},
        {"many lines before a refusal", std::string(3000, '\n') + "<r" + signs(1025) + "/>"},
        {"a long name quoted cut", "<" + std::string(100, 'p') + signs(1025) + "/>"},
        {"a refused tag after a long document",
            "<r>" + std::string(5000, 'x') + "<a b='1'/>\n<c" + signs(1030) + "/></r>"},
    };
    // After each text, a tag refused only where the text leaves the scan
    // outside any tag, value, comment or literal: the state it ends in counts.
    const std::string probe = "\n<" + name + "e/>";
    for (const auto &c : cases) {
        for (const std::string &text : {c.text, c.text + probe}) {
            SCOPED_TRACE(std::string(c.what) + (text.size() > c.text.size() ? ", then a refused tag" : ""));
            // Every cut of a short text, and near each block's edge of a long one.
            std::vector<size_t> cuts;
            // A text under 700 units is cut at every place. A longer one is cut where the position
            // is one before, at or one after a multiple of 64, such as 63, 64 and 65, and at every
            // 97th unit, which keeps the running time down.
            for (size_t cut = 0; cut <= text.size(); ++cut)
                if (text.size() < 700 || (cut + 1) % 64 < 3 || cut % 97 == 0)
                    cuts.push_back(cut);
            // Pieces just below, at and just above 64 units make the block edges drift through the
            // text, and pieces of one unit leave no run to pass over.
            const std::vector<size_t> sizes = {1, 3, 63, 64, 65, 129, 1000, 4000};
            agreesUnitByUnit(text, cuts, sizes);
            agreesUnitByUnit(std::u16string(text.begin(), text.end()), cuts, sizes);
            agreesUnitByUnit(wide(text), cuts, sizes);
        }
    }
}

TEST(MarkupLimits, FastScanAgreesWithUnitByUnitAtEveryPlaceOfATagAboutTheLimits)
{
    // Tags just within and just past the limits, their end right after the
    // unit that passes them, at every offset from the start of a piece.
    const std::string name(MarkupLimits::MaxNameLength, 'n');
    // Each "=" in a tag counts as an attribute, so this run alone is exactly at the limit. A
    // further "=" after it passes the limit.
    std::string signs;
    for (size_t i = 0; i < MarkupLimits::MaxAttributes; ++i)
        signs += "=";
    const std::string tags[] = {"<" + name + ">", "<" + name + "n>", "<" + name + "n/>", "<r " + name + "a>",
        "<r " + name + "a=''>", "<r a" + signs + ">", "<r a" + signs + "=>", "<r a" + signs + "='1'>",
        "<!DOCTYPE r [<!ENTITY e '<x" + signs + "'>]>", "<!DOCTYPE r [<!ENTITY e '<x" + signs + "='>]>"};
    for (const std::string &tag : tags) {
        // The line breaks in front move the tag through every position in two blocks of 64 and
        // raise the line it is reported on.
        for (size_t offset = 0; offset < 2 * 64; ++offset) {
            SCOPED_TRACE(tag.substr(0, 20) + "... after " + std::to_string(offset) + " units");
            const std::string text = std::string(offset, '\n') + tag + "<r/>";
            // The cuts fall before the tag's "<", right after it, and before the tag's last unit:
            // the "<r/>" that follows is 4 units long, so 5 from the end leaves that last unit to
            // the second piece.
            agreesUnitByUnit(text, {offset, offset + 1, text.size() - 5}, {});
            agreesUnitByUnit(wide(text), {offset + tag.size() - 3}, {});
        }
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

    // One document in four begins with a document type, and up to 39 parts follow. Nothing makes
    // the parts nest or match, as the scan has to cope with any order of them.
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
    // Gives 0 to n - 1, and n must be positive. Taking the remainder, and not a standard
    // distribution, keeps the draws for a seed the same from one library to another.
    int below(int n) { return int(m_random() % unsigned(n)); }
    // True about once in n draws.
    bool chance(int n) { return below(n) == 0; }
    // Between none and `most` units, drawn with repetition from the given set.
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
        // The set has 11 characters, so the index never reaches the terminating zero. The last one
        // is the first byte of a two-byte UTF-8 character, which here mostly stands without its
        // second.
        for (size_t n = length(); n > 0; --n)
            out += "abxyz_:-.1\xc3"[below(11)];
        return out;
    }
    // Ends in a space or a line break, so two attributes are always separated, even when the
    // random part is empty.
    std::string blank() { return some(" \t\n\r/", 3) + (chance(2) ? " " : "\n"); }
    std::string value()
    {
        const char quote = chance(2) ? '"' : '\'';
        // The content may contain the opening quote, which ends the value early and leaves the
        // rest among the attributes. One value in thirty isn't closed and runs on into what
        // follows.
        return quote + some("ab =<>\n'\"/-]?!", 12) + (chance(30) ? std::string() : std::string(1, quote));
    }
    std::string tag()
    {
        std::string out = "<" + name();
        // About one tag in sixteen gets 1022 to 1026 attributes, on either side of the limit, and
        // the others at most 5.
        const int attributes = chance(16) ? int(MarkupLimits::MaxAttributes) - 2 + below(5) : below(6);
        for (int i = 0; i < attributes; ++i)
            out += blank() + name() + some(" \n", 1) + (chance(20) ? "" : "=") + some(" \n", 1) + value();
        // One tag in twenty lacks its ">", so the next part is read as still inside it.
        return out + some(" \n/", 2) + (chance(20) ? "" : ">");
    }
    std::string part()
    {
        // Three of the nine draws reach the default, so a third of the parts are start tags.
        switch (below(9)) {
        case 0:
            return "</" + name() + some(" \n", 2) + ">";
        case 1:
            // The random content can hold "-->" itself, so the comment may end before its written
            // end.
            return "<!--" + some("ab-->\n<=", 20) + "-->";
        case 2:
            return "<![CDATA[" + some("ab]>\n<=", 20) + "]]>";
        case 3:
            return "<?pi" + some(" a?>\n<=", 20) + "?>";
        case 4:
            return some("ab=>\n'\"", 20);
        case 5:
            // A "<" with a few random signs after it may open a comment, an instruction or a tag,
            // or nothing at all.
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
                // A quarter of the entities have 1023 to 1025 attributes, of which only the last
                // count is over the limit. Their values have no quotes, so the apostrophes around
                // the entity stay a pair.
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
    // The seed goes into the trace, so a failing run can be repeated with the same documents and
    // cuts.
    const unsigned seed = testseed::seed("MarkupLimits.PassingOverRunsAgreesWithEveryUnitAlone", 20260301u);
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomMarkup markup(seed);
    // The cuts have a generator of their own, so the way a text is cut doesn't change the
    // documents that follow.
    std::mt19937 pieces(seed);
    int refused = 0;
    for (int round = 0; round < 150; ++round) {
        const std::string text = markup.document();
        SCOPED_TRACE(text.substr(0, 200));
        MarkupLimits reference = MarkupLimits::unitByUnit();
        reference.feed(text.data(), text.size());
        MarkupLimits cut;
        for (size_t at = 0; at < text.size();) {
            // Between 1 and 300 units, but never more than are left, so the loop always moves on
            // and stops exactly at the end.
            const size_t size = std::min<size_t>(1 + pieces() % 300, text.size() - at);
            cut.feed(text.data() + at, size);
            at += size;
        }
        // Besides giving the message, this compares the scans in single units, in sevens and as
        // UTF-16, so each document is checked in those forms too.
        const std::string failure = verdict(text);
        EXPECT_EQ(failure, reference.failure());
        EXPECT_EQ(cut.failure(), reference.failure());
        EXPECT_EQ(cut.line(), reference.line());
        // The divisor is one more than the length, which keeps it from being zero for an empty
        // document and allows a cut at the very end.
        agreesUnitByUnit(wide(text), {pieces() % (text.size() + 1)}, {1 + pieces() % 300});
        refused += reference.passed();
    }
    // Both kinds of document come up.
    EXPECT_GT(refused, 10);
    // Of 150 documents, between 11 and 139 have to be refused. A change to the generator that made
    // nearly all of them pass or fail would leave the comparison saying little.
    EXPECT_LT(refused, 140);
}
