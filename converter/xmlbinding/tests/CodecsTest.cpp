/*
 * Checks how schema text becomes typed values: the codecs for numbers, booleans, dates, limits,
 * namespaces and lists, then the regex models for names and dates. Some codecs are called
 * directly, such as GetBoolean; others are built by a Generate function as a Value and run through
 * callExtract. Rejected text is compared by its full message through errorOf, so rewording a
 * message in the codecs breaks tests here. Where a value can be read by a quicker route, the tests
 * compare that route with a general one instead of listing results by hand.
 */
#include "Codecs.h"
#include "Errors.h"
#include "Models.h"
#include "SchemaDom.h"
#include "testseed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace xmlbinding;

namespace {

// Runs f and turns a rejection into its message. Only ValueError is caught, so another exception
// type escapes and fails the test. When f returns normally the result is "<no error>", which
// matches no expected message, so a missing rejection shows up in the comparison.
std::string errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ValueError &e) {
        return e.what();
    }
    return "<no error>";
}

Value text(const std::string &s) { return Value(s); }

} // namespace

TEST(Codecs, HexIntegers)
{
    // Digits of either case are read: 0A1f is 10*256 + 1*16 + 15 = 2591.
    EXPECT_EQ(GetHexInteger(text("0A1f"), false), 2591);
    EXPECT_EQ(GetHexInteger(text("0x0A"), false), 10);
    EXPECT_EQ(GetHexInteger(text("  0A"), false), 10);
    // A lone digit is refused although the same digit after a zero is read as 10, so padding
    // matters here.
    EXPECT_EQ(errorOf([] { GetHexInteger(text("A"), false); }), "\"A\" isn't a valid hexadecimal integer!");
    EXPECT_EQ(errorOf([] { GetHexInteger(text("0G"), false); }), "\"0G\" isn't a valid hexadecimal integer!");
}

TEST(Codecs, IntegerBoundsAndMessages)
{
    // The four optional bounds come in the order lowest allowed, highest allowed, exclusive lower,
    // exclusive upper. Swapping two of them still compiles but changes both the limit and the
    // wording of the message.
    Value gt0 = GenerateIntegerExtraction({}, {}, Integer(0));
    EXPECT_EQ(errorOf([&] { callExtract(gt0, text("0"), false); }), "\"0\" isn't greater than 0!");
    Value range = GenerateIntegerExtraction(Integer(1), {}, {}, Integer(10));
    EXPECT_EQ(errorOf([&] { callExtract(range, text("10"), false); }), "\"10\" isn't lesser than 10!");
    // Blanks around the digits are dropped before reading, so " 7 " passes the 1 to 10 range as 7.
    EXPECT_EQ(callExtract(range, text(" 7 "), false), Value(7));
    EXPECT_EQ(errorOf([&] { callExtract(range, text("7.0"), false); }), "\"7.0\" isn't a valid integer!");
    EXPECT_EQ(errorOf([&] { callExtract(range, text("0"), false); }), "\"0\" isn't greater or equal to 1!");
    Value le = GenerateIntegerExtraction({}, Integer(3));
    EXPECT_EQ(errorOf([&] { callExtract(le, text("4"), false); }), "\"4\" isn't lesser or equal to 3!");
    Value plain = GenerateIntegerExtraction();
    EXPECT_EQ(callExtract(plain, text("1_000"), false), Value(1000)) << "underscores between digits";
    EXPECT_EQ(errorOf([&] { callExtract(plain, text("1__0"), false); }), "\"1__0\" isn't a valid integer!");
}

TEST(Codecs, UnsignedLongLimitIsExact)
{
    // The limit is 2^64 itself, given as an exclusive bound, so 2^64 - 1 is the largest value let
    // through. Integer has to be wider than 64 bits for this, since neither the bound nor a
    // comparison with it would fit otherwise.
    Integer two64 = Integer(1) << 64;
    Value ulong = GenerateIntegerExtraction(Integer(0), {}, {}, two64);
    EXPECT_EQ(callExtract(ulong, text("18446744073709551615"), false).toInt(), two64 - 1);
    EXPECT_EQ(errorOf([&] { callExtract(ulong, text("18446744073709551616"), false); }),
        "\"18446744073709551616\" isn't lesser than 18446744073709551616!");
    Value plain = GenerateIntegerExtraction();
    // The lowest value read is -2^127, the bottom of a signed 128-bit range. Its positive twin
    // 2^127 is one past the top, and is rejected as an invalid integer instead of wrapping round
    // to a negative number.
    EXPECT_EQ(callExtract(plain, text("-170141183460469231731687303715884105728"), false).repr(),
        "-170141183460469231731687303715884105728");
    EXPECT_EQ(errorOf([&] { callExtract(plain, text("170141183460469231731687303715884105728"), false); }),
        "\"170141183460469231731687303715884105728\" isn't a valid integer!");
}

TEST(Codecs, Floats)
{
    Value f = GenerateFloatExtraction("float", {"INF", "-INF", "NaN"});
    // A text listed among the extras comes back as that same string, not as a number. "inf"
    // differs in case from the listed "INF", so it is read as a float and gives infinity.
    EXPECT_EQ(callExtract(f, text("INF"), false), Value("INF"));
    EXPECT_TRUE(std::isinf(callExtract(f, text("inf"), false).toFloat()));
    EXPECT_TRUE(std::isinf(callExtract(f, text("-Infinity"), false).toFloat()));
    EXPECT_TRUE(std::isnan(callExtract(f, text("nan"), false).toFloat()));
    EXPECT_EQ(callExtract(f, text("1e3"), false), Value(1000.0));
    EXPECT_EQ(callExtract(f, text(".5"), false), Value(0.5));
    EXPECT_EQ(callExtract(f, text("1."), false), Value(1.0));
    EXPECT_EQ(errorOf([&] { callExtract(f, text("1,5"), false); }), "\"1,5\" isn't a valid float!");
    Value d = GenerateFloatExtraction("decimal");
    // With no extras given, "INF" is no longer kept as text and becomes an infinite float.
    EXPECT_TRUE(std::isinf(callExtract(d, text("INF"), false).toFloat()));
}

// Plain decimal text is read on a short path: it must give what the general
// rules give for the same number written another way.
TEST(Codecs, PlainNumbersReadAsTheGeneralRulesDo)
{
    // Each pair is one number written twice; the blanks, underscores or missing leading zeros of
    // the second form keep its value unchanged. The lengths matter: 18 decimal digits fit a signed
    // 64-bit integer whatever they are, while 19 digits may not.
    struct IntegerCase
    {
        const char *plain;
        const char *general;
    } integers[] = {{"0", " 0 "}, {"-0", "0"}, {"+7", " 7"}, {"-42", "-4_2"},
        {"123456789012345678", "123_456_789_012_345_678"}, {"-999999999999999999", " -999999999999999999"},
        {"1234567890123456789", "1_234_567_890_123_456_789"}, {"0000000000000000001", "1"}};
    for (const auto &c : integers) {
        SCOPED_TRACE(c.plain);
        auto plain = parseInteger(c.plain);
        // The ASSERT ends the test before an empty optional could be dereferenced on the next
        // line.
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(*plain, *parseInteger(c.general));
    }
    // Malformed text yields an empty optional, not an exception; the codecs are what turn a failed
    // read into a message.
    for (const char *bad : {"", "-", "+", "12a", "1 2", "--1", "1_"})
        EXPECT_FALSE(parseInteger(bad).has_value()) << bad;
    // The second argument is the base, so "10" in base 16 is 16.
    EXPECT_EQ(*parseInteger("10", 16), 16);

    // The rows sit where rounding is delicate. 9007199254740993 is 2^53 + 1, which a double can't
    // hold, so it has to round the same way on both routes. The pair 1e-22 and 1e-23 straddles
    // 10^22, the largest power of ten that a double stores exactly.
    struct FloatCase
    {
        const char *plain;
        const char *general;
    } floats[] = {{"12.5", " 12.5 "}, {"0.1", "0.1e0"}, {"-0", "-0.0e0"}, {"+3", "3.0"}, {"7", "7e0"},
        {"123456789012345678901234.5", "1_23456789012345678901234.5"},
        {"0.30000000000000004441", " 0.30000000000000004441"}, {"-2.000", "-2e0"},
        {"123456789012345.6", "1_23456789012345.6"}, {"9007199254740993", "9_007199254740993"},
        {"0.0000000000000000000001", "1e-22"}, {"0.00000000000000000000001", "1e-23"},
        {"1.00000000000000000000001", " 1.00000000000000000000001"}, {"999999999999999", "999_999_999_999_999"},
        {"0.000000000000000000000000000001", "1e-30"}};
    for (const auto &c : floats) {
        SCOPED_TRACE(c.plain);
        auto plain = parseFloat(c.plain);
        auto general = parseFloat(c.general);
        ASSERT_TRUE(plain.has_value() && general.has_value());
        // Bytes are compared because == holds 0.0 and -0.0 to be equal, which would hide a lost
        // sign in the "-0" row.
        EXPECT_EQ(std::memcmp(&*plain, &*general, sizeof(double)), 0) << *plain << " " << *general;
    }
    // strtod alone would read "0x10" as 16 and would stop quietly at the comma of "1,5", so
    // parseFloat has to refuse such text itself.
    for (const char *bad : {"", "-", ".", "1.2.3", "1.e", "1,5", "+-1", "0x10"})
        EXPECT_FALSE(parseFloat(bad).has_value()) << bad;
}

TEST(Codecs, FloatTextIsShortestRoundTrip)
{
    // The text keeps ".0" on whole numbers and uses as few digits as read back to the same double.
    // Exponent form appears at 1e16 and at 1.5e-5, while 0.0001 is still written out, and the
    // exponent has at least two digits.
    struct Case
    {
        double v;
        const char *text;
    } cases[] = {{1000.0, "1000.0"}, {0.1, "0.1"}, {1e16, "1e+16"}, {1.5e-5, "1.5e-05"}, {-2.5, "-2.5"},
        {123456789.125, "123456789.125"}, {0.0001, "0.0001"}, {1.0 / 3, "0.3333333333333333"}};
    for (const auto &c : cases)
        EXPECT_EQ(floatToString(c.v), c.text);
}

TEST(Codecs, Booleans)
{
    EXPECT_FALSE(GetBoolean(text("0"), false));
    EXPECT_TRUE(GetBoolean(text("1"), false));
    EXPECT_TRUE(GetBoolean(text("true"), false));
    // Unlike the integer codecs, this one neither ignores case nor trims blanks.
    EXPECT_EQ(errorOf([] { GetBoolean(text("True"), false); }), "\"True\" isn't a valid boolean!");
    EXPECT_EQ(errorOf([] { GetBoolean(text(" true"), false); }), "\" true\" isn't a valid boolean!");
}

TEST(Codecs, Times)
{
    Time t = GetTime(text("12:30:45.25Z"), false);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(t.second, 45);
    // The fraction is scaled to microseconds by its place, not read as a whole number: .25 gives
    // 250000 and .5 gives 500000.
    EXPECT_EQ(t.microsecond, 250000);
    EXPECT_EQ(GetTime(text("10:00:45.5"), false).microsecond, 500000);
    EXPECT_EQ(errorOf([] { GetTime(text("12:30"), false); }), "\"12:30\" isn't a valid time!");
    // A time may end in Z, but a numeric offset is refused, whereas dates accept one.
    EXPECT_EQ(errorOf([] { GetTime(text("12:30:00+01:00"), false); }), "\"12:30:00+01:00\" isn't a valid time!");
    EXPECT_THROW(GetTime(text("24:00:00"), false), ValueError);
}

TEST(Codecs, DatesAndDateTimes)
{
    Date d = GetDate(text("2024-01-05+02:00"), false);
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.day, 5);
    ASSERT_TRUE(d.tz);
    // Offsets are in minutes, so +02:00 is 120.
    EXPECT_EQ(d.tz->utcoffset(), 120);
    EXPECT_EQ(errorOf([] { GetDate(text("2024-1-5"), false); }), "\"2024-1-5\" isn't a valid date!");
    // The lexical model of a date checks its shape and matches even 2024-02-30, so the day has to
    // be checked against the calendar as well. 29 February passes because 2024 is a leap year.
    EXPECT_THROW(GetDate(text("2023-02-30"), false), ValueError);
    EXPECT_NO_THROW(GetDate(text("2024-02-29"), false));
    DateTime z = GetDateTime(text("2024-01-05 10:20:30Z"), false);
    ASSERT_TRUE(z.tz);
    EXPECT_EQ(z.tz->utcoffset(), 0);
    EXPECT_EQ(z.tz->tzname(), "UTC");
    DateTime m = GetDateTime(text("2024-01-05T10:20:00.5-01:30"), false);
    EXPECT_EQ(m.microsecond, 500000);
    // The sign covers hours and minutes together: -01:30 is -(60 + 30) = -90, not -60 + 30. The
    // name stays empty because "UTC" is given for Z.
    EXPECT_EQ(m.tz->utcoffset(), -90);
    EXPECT_EQ(m.tz->tzname(), "");
    EXPECT_EQ(errorOf([] { GetDateTime(text("2024-01-05"), false); }), "\"2024-01-05\" isn't a valid datetime!");
}

TEST(Codecs, TimezoneOffsets)
{
    // "-00:30" is the delicate row: the hour is zero, so the sign must be taken from the text and
    // not from the parsed hour. Offsets aren't held to a real-world range, as +99:99 gives 99*60 +
    // 99 = 6039.
    struct Case
    {
        const char *text;
        int minutes;
        const char *name;
    } cases[] = {{"Z", 0, "UTC"}, {"+05:30", 330, ""}, {"-01:15", -75, ""}, {"-00:30", -30, ""}, {"+14:00", 840, ""},
        {"+99:99", 6039, ""}};
    for (const auto &c : cases) {
        XmlTimezone tz;
        tz.SetOffset(c.text);
        EXPECT_EQ(tz.utcoffset(), c.minutes) << c.text;
        EXPECT_EQ(tz.tzname(), c.name);
        EXPECT_EQ(tz.dst(), 0);
    }
    XmlTimezone bad;
    // Both the sign and the colon are required.
    EXPECT_THROW(bad.SetOffset("05:30"), ValueError);
    EXPECT_THROW(bad.SetOffset("+0530"), ValueError);
}

TEST(Codecs, Limits)
{
    // The third argument decides whether "unbounded" may be used at all; it is allowed by default
    // and then stays a string, so a caller has to tell it apart from a number.
    Value noUnbounded = GenerateLimitExtraction({}, {}, false);
    EXPECT_EQ(errorOf([&] { callExtract(noUnbounded, text("unbounded"), false); }),
        "Member limit can't be defined to \"unbounded\"!");
    Value def = GenerateLimitExtraction();
    EXPECT_EQ(callExtract(def, text("unbounded"), false), Value("unbounded"));
    // A negative limit has its own message even when no bounds were given.
    EXPECT_EQ(errorOf([&] { callExtract(def, text("-1"), false); }), "Member limit can't be negative!");
    EXPECT_EQ(
        errorOf([&] { callExtract(def, text("1.5"), false); }), "\"1.5\" isn't a valid value for this member limit!");
    // Both bounds are inclusive and come as lowest, then highest. Going past one names that bound,
    // not the text that was read.
    Value zeroOne = GenerateLimitExtraction(Integer(0), Integer(1));
    EXPECT_EQ(errorOf([&] { callExtract(zeroOne, text("2"), false); }), "Member limit can't be upper than \"1\"!");
    Value low = GenerateLimitExtraction(Integer(1));
    EXPECT_EQ(errorOf([&] { callExtract(low, text("0"), false); }), "Member limit can't be lower than \"1\"!");
}

TEST(Codecs, NamespacesListsAndEnumerations)
{
    EXPECT_TRUE(GetNamespaces(text(""), false).empty());
    EXPECT_EQ(GetNamespaces(text("##other"), false), std::vector<std::string> {"##other"});
    EXPECT_EQ(GetNamespaces(text("##local http://www.plcopen.org/xml/tc6_0201"), false),
        (std::vector<std::string> {"##local", "http://www.plcopen.org/xml/tc6_0201"}));
    // "##any" can't be joined with "##local", although "##local" may stand next to a URI.
    EXPECT_EQ(errorOf([] { GetNamespaces(text("##any ##local"), false); }),
        "\"##any ##local\" isn't a valid value for namespace!");
    Value lists = GenerateGetList("derivation", {"restriction", "extension"});
    // "#all" is kept as a list of one item and isn't expanded into the values it covers.
    EXPECT_EQ(callExtract(lists, text("#all"), false), Value(List {Value("#all")}));
    EXPECT_EQ(callExtract(lists, text("restriction extension"), false),
        Value(List {Value("restriction"), Value("extension")}));
    // Items are parted by exactly one blank; a doubled blank makes the whole list invalid.
    EXPECT_EQ(errorOf([&] { callExtract(lists, text("restriction  extension"), false); }),
        "\"restriction  extension\" isn't a valid value for derivation!");
    Value e = GenerateEnumeratedExtraction("use", {"optional", "required"});
    EXPECT_EQ(errorOf([&] { callExtract(e, text("never"), false); }), "\"never\" isn't a valid value for use!");
    Value names = GenerateModelNameListExtraction("member types", modelPtr(QName_model()));
    EXPECT_EQ(callExtract(names, text("a:b c"), false), Value(List {Value("a:b"), Value("c")}));
    // One bad name rejects the list: "a:" has nothing after its colon, and the message quotes the
    // full text, not the faulty item.
    EXPECT_EQ(
        errorOf([&] { callExtract(names, text("a: c"), false); }), "\"a: c\" isn't a valid value for member types!");
    Value name = GenerateModelNameExtraction("NCName", modelPtr(NCName_model()));
    EXPECT_EQ(errorOf([&] { callExtract(name, text("a:b"), false); }), "\"a:b\" isn't a valid NCName!");
}

TEST(Codecs, TokensAndNormalisation)
{
    // A token has its ends trimmed and its inner blanks, tabs and newlines collapsed to one blank.
    // A normalised string only swaps each tab or newline for a blank, so its length doesn't
    // change.
    EXPECT_EQ(GetToken(text("  a \t b\n"), false), "a b");
    EXPECT_EQ(GetNormalizedString(text("  a \t b\n"), false), "  a   b ");
    EXPECT_EQ(GetToken(text("   "), false), "");
}

TEST(Codecs, TextOfSchemaNodes)
{
    // No blanks stand between the four elements, so the indexes below follow a, b, c, d. Two
    // levels of &amp; are undone between this text and the result: &amp;amp;lt; ends as &lt; and
    // isn't decoded further to a less-than sign.
    SchemaNodePtr doc = ParseSchemaDocument("<r><a>a &amp;amp;lt; b</a><b> <![CDATA[x]]> </b><c> </c><d/></r>");
    const auto &kids = doc->documentElement()->childNodes;
    EXPECT_EQ(GetAttributeValue(Value(kids[0])), "a &lt; b");
    // Blanks around a CDATA section are dropped, whereas the blank that is all the content of the
    // next element is kept.
    EXPECT_EQ(GetAttributeValue(Value(kids[1])), "x");
    EXPECT_EQ(GetAttributeValue(Value(kids[2])), " ");
    EXPECT_EQ(GetAttributeValue(Value(kids[3])), "");
    EXPECT_EQ(GetAttributeValue(Value(CreateNode("sequence"))), "");
}

TEST(Codecs, NotSupportedYetAlwaysFails)
{
    // Building the extractor succeeds; the error comes when it is called, so a schema may mention
    // the type without failing.
    Value f = NotSupportedYet("duration");
    EXPECT_EQ(
        errorOf([&] { callExtract(f, text("P1D"), false); }), "\"duration\" type isn't supported by \"xmlclass\" yet!");
}

TEST(Models, LexicalModels)
{
    // The models judge shape alone, and some are looser than they look: an empty NMToken matches,
    // so does a QName with one trailing newline, and so does 30 February. An accented letter is
    // refused as the first character of a Name but accepted later on.
    struct Case
    {
        const Regex &model;
        const char *text;
        bool matches;
    } cases[] = {
        {Name_model(), "1abc", false},
        {Name_model(), "\xc3\xa9t\xc3\xa9", false},
        {Name_model(), "a\xc3\xa9-.:1", true},
        {Name_model(), "", false},
        {NMToken_model(), "", true},
        {QName_model(), "p:name", true},
        {QName_model(), "name", true},
        {QName_model(), "p:", false},
        {QName_model(), "a:b:c", false},
        {QName_model(), "name\n", true},
        {LANGUAGE_model(), "en", true},
        {LANGUAGE_model(), "en-GB", true},
        {LANGUAGE_model(), "abcdefghi", false},
        {LANGUAGE_model(), "en_GB", false},
        {time_model(), "12:30:05", true},
        {time_model(), "12:30:05.250", true},
        {time_model(), "12:30:05Z", true},
        {time_model(), "12:30", false},
        {time_model(), "12:30:05+01:00", false},
        {date_model(), "2024-02-30", true},
        {date_model(), "2024-02-03+02:00", true},
        {date_model(), "24-02-03", false},
        {datetime_model(), "2024-02-03T10:00:00", true},
        {datetime_model(), "2024-02-03 10:00:00Z", true},
        {URI_model(), "http://a.b/c", true},
        {URI_model(), "a#b", false},
        {URI_model(), "", true},
        {NCName_model(), "a:b", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.model.match(c.text), c.matches) << c.model.pattern() << " on '" << c.text << "'";
    // The pattern also matches when there is no annotation, so a match proves nothing by itself;
    // group 1 tells whether one was found.
    EXPECT_TRUE(ONLY_ANNOTATION().match("element "));
    std::vector<std::optional<std::string>> g;
    ASSERT_TRUE(ONLY_ANNOTATION().match("annotation element ", &g));
    EXPECT_EQ(*g[1], "annotation ");
}

// The hand-made QName and NCName checks answer as the regex does, on ASCII and on the
// text it hands to the regex.
TEST(Models, QNameCheckAgreesWithTheModel)
{
    // Expected results aren't listed, since the regex is the reference. Newlines are tried in
    // several places because the model accepts one at the end, and "a\xc3" ends in the middle of a
    // UTF-8 character.
    const char *texts[] = {"", "a", "_", "1", "a1_", "p:name", "p:", ":name", ":", "a:b:c", "name\n", "p:n\n",
        "name\n\n", "\n", "a\nb", "a:\n", "a b", "a-b", "a.b", "A_9:z_0", "9:a", "a:9", "a\t", " a",
        "\xc3\xa9t\xc3\xa9", "p:\xc3\xa9", "\xc3\xa9:x", "a\xc3", "x\xe2\x82\xac"};
    for (const char *t : texts) {
        EXPECT_EQ(MatchesQName(t), QName_model().match(t)) << "'" << t << "'";
        EXPECT_EQ(MatchesNCName(t), NCName_model().match(t)) << "'" << t << "'";
    }
}

TEST(Models, NamespacePatternAndIndent)
{
    // The default namespace declaration is removed along with the blank beside it; a prefixed one
    // such as xmlns:p stays.
    EXPECT_EQ(NAMESPACE_PATTERN().removeAll("<a xmlns=\"u\" b=\"1\"/>"), "<a b=\"1\"/>");
    EXPECT_EQ(NAMESPACE_PATTERN().removeAll("<a xmlns:p=\"u\">x</a>"), "<a xmlns:p=\"u\">x</a>");
    auto [a, b] = getIndent(0, "x");
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "  ");
    // The first indent is two blanks per level, 2*2 = 4. The second adds the length of the name
    // and one more: 4 + 5 + 1 = 10.
    auto [c, d] = getIndent(2, "abcde");
    EXPECT_EQ(c, std::string(4, ' '));
    EXPECT_EQ(d, std::string(10, ' '));
}

// A text read in place gives what the codec gives for it: the same value,
// or the same rejection with the same message.
TEST(Codecs, TextsReadInPlaceAsTheCodecReadsThem)
{
    const Integer two64 = Integer(1) << 64;
    // The flag says whether plainCodecOf finds a plain codec for the extractor. The extra "1.5"
    // also reads as a number, and the extractor that lists it has none, so extractText is given a
    // null pointer there and must still agree.
    struct CodecCase
    {
        const char *name;
        Value codec;
        bool plain;
    } codecs[] = {{"string", codecGetAttributeValue(), true}, {"boolean", codecGetBoolean(), true},
        {"integer", GenerateIntegerExtraction(), true},
        {"positive", GenerateIntegerExtraction({}, {}, Integer(0)), true},
        {"range", GenerateIntegerExtraction(Integer(1), {}, {}, Integer(10)), true},
        {"le3", GenerateIntegerExtraction({}, Integer(3)), true},
        {"ulong", GenerateIntegerExtraction(Integer(0), {}, {}, two64), true},
        {"float", GenerateFloatExtraction("float", {"INF", "-INF", "NaN"}), true},
        {"decimal", GenerateFloatExtraction("decimal"), true},
        {"number-like extra", GenerateFloatExtraction("odd", {"1.5"}), false}, {"token", codecGetToken(), false}};
    const char *texts[] = {"", " ", "0", "1", "-0", "+7", "3", "4", "10", "-1", " 5", "5 ", "1_0", "12.5", "-2.000",
        ".5", "5.", "1e3", "INF", "-INF", "NaN", "inf", "1.5", "true", "false", "true ", "TRUE", "yes", "x", "0.1",
        "123456789012345678", "1234567890123456789", "18446744073709551615", "18446744073709551616",
        "99999999999999999999999", "0.30000000000000004441", "a\tb", " a  b "};
    for (const auto &c : codecs) {
        const PlainCodec *plain = plainCodecOf(c.codec);
        EXPECT_EQ(plain != nullptr, c.plain) << c.name;
        for (const char *t : texts) {
            SCOPED_TRACE(std::string(c.name) + " \"" + t + "\"");
            // Reduces an outcome to a string so that values and rejections can be compared alike.
            // The kind keeps the string "1" apart from the number 1, and the bits of a float tell
            // -0.0 from 0.0 and let NaN, which isn't equal to itself, be compared.
            const auto read = [&](const std::function<Value()> &f) {
                try {
                    const Value v = f();
                    std::string bits;
                    if (v.isFloat()) {
                        const double d = v.toFloat();
                        uint64_t u = 0;
                        std::memcpy(&u, &d, sizeof u);
                        bits = " " + std::to_string(u);
                    }
                    return std::to_string(int(v.kind())) + " " + v.repr() + bits;
                } catch (const ValueError &e) {
                    return std::string("error: ") + e.what();
                }
            };
            EXPECT_EQ(read([&] { return extractText(c.codec, plain, t); }),
                read([&] { return callExtract(c.codec, text(t), false); }));
        }
    }
}

// Short plain decimals are divided rather than handed to strtod: they must
// round as strtod does, for any digits.
TEST(Codecs, ShortDecimalsRoundAsStrtod)
{
    const unsigned seed = testseed::seed("Codecs.ShortDecimalsRoundAsStrtod");
    // The seed alone fixes the sequence of numbers, so having it in the trace lets a failing run
    // be reproduced.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int n = 0; n < 20000; ++n) {
        std::string t = random() % 4 == 0 ? "-" : "";
        // Gives 1 to 16 digits before the point and 0 to 23 after it. That goes past both 15
        // digits, up to which a whole number is exact in a double, and 22 decimals, up to which
        // the power of ten is exact, so texts too long for a plain division are drawn too.
        const int whole = 1 + int(random() % 16), decimals = int(random() % 24);
        for (int i = 0; i < whole; ++i)
            t += char('0' + random() % 10);
        if (decimals > 0) {
            t += '.';
            for (int i = 0; i < decimals; ++i)
                t += char('0' + random() % 10);
        }
        const double expected = std::strtod(t.c_str(), nullptr);
        const auto got = parseFloat(t);
        ASSERT_TRUE(got.has_value()) << t;
        ASSERT_EQ(std::memcmp(&*got, &expected, sizeof expected), 0) << t;
    }
}
