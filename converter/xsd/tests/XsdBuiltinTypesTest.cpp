/*
 * Checks the builtin types by reading texts, writing the values back and comparing the result or
 * the error message. Most of the cases are rows of tables run by one parameterized test, grouped
 * into number bounds, texts and names, and dates. The single tests below cover what a round trip
 * can't show: initial values, the check functions, the number formats of the writers and the shape
 * of the type table.
 */
#include "XsdTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace xsdtest;

namespace {

// In each row exactly one of written and message is null, and the test branches on written. A row
// must name the text as it is written back, which may differ from the text read: "0a" comes back
// as "0A".
struct ReadCase
{
    const char *type;
    const char *text;
    const char *written; // text of the value written back; nullptr: reading fails
    const char *message; // message of the failure
};

class BuiltinRead : public ::testing::TestWithParam<ReadCase>
{
};

// The type and text are added to the failure output, as many rows share these two comparisons.
TEST_P(BuiltinRead, ReadsWritesOrRefuses)
{
    const ReadCase &c = GetParam();
    if (c.written) {
        Value v = read(c.type, c.text);
        EXPECT_EQ(write(c.type, v), c.written) << c.type << " " << c.text;
    } else {
        EXPECT_EQ(errorOf([&] { read(c.type, c.text); }), c.message) << c.type << " " << c.text;
    }
}

// The rows stand on both sides of a limit: byte reads 127 and refuses 128. Upper limits are
// exclusive in the messages, hence "isn't lesser than 128". unsignedLong reads
// 18446744073709551615, one below 2 to the power of 64, and integer keeps 30 digits, so the values
// can't be held in a 64-bit number.
INSTANTIATE_TEST_SUITE_P(Bounds, BuiltinRead,
    ::testing::Values(ReadCase {"byte", "127", "127", nullptr}, ReadCase {"byte", "-128", "-128", nullptr},
        ReadCase {"byte", "128", nullptr, "\"128\" isn't lesser than 128!"},
        ReadCase {"byte", "-129", nullptr, "\"-129\" isn't greater or equal to -128!"},
        ReadCase {"unsignedByte", "256", nullptr, "\"256\" isn't lesser than 256!"},
        ReadCase {"unsignedLong", "18446744073709551615", "18446744073709551615", nullptr},
        ReadCase {"unsignedLong", "18446744073709551616", nullptr,
            "\"18446744073709551616\" isn't lesser than 18446744073709551616!"},
        ReadCase {"unsignedLong", "-1", nullptr, "\"-1\" isn't greater or equal to 0!"},
        ReadCase {"long", "-9223372036854775808", "-9223372036854775808", nullptr},
        ReadCase {"long", "9223372036854775807", "9223372036854775807", nullptr},
        ReadCase {
            "long", "9223372036854775808", nullptr, "\"9223372036854775808\" isn't lesser than 9223372036854775808!"},
        ReadCase {"int", "2147483648", nullptr, "\"2147483648\" isn't lesser than 2147483648!"},
        ReadCase {"unsignedShort", "65535", "65535", nullptr},
        ReadCase {"positiveInteger", "0", nullptr, "\"0\" isn't greater than 0!"},
        ReadCase {"negativeInteger", "0", nullptr, "\"0\" isn't lesser than 0!"},
        ReadCase {"nonNegativeInteger", "-1", nullptr, "\"-1\" isn't greater or equal to 0!"},
        ReadCase {"nonPositiveInteger", "1", nullptr, "\"1\" isn't lesser or equal to 0!"},
        ReadCase {"integer", "123456789012345678901234567890", "123456789012345678901234567890", nullptr},
        ReadCase {"short", "x1", nullptr, "\"x1\" isn't a valid integer!"}));

// The three text types differ only in white space: string keeps it, normalizedString turns the tab
// into a blank, and token also trims and merges blanks. Likewise IDREFS refuses two blanks in a
// row while NMTOKENS keeps them. Types that can't be read are listed with their message.
INSTANTIATE_TEST_SUITE_P(TextsAndNames, BuiltinRead,
    ::testing::Values(ReadCase {"hexBinary", "0a", "0A", nullptr}, ReadCase {"hexBinary", "0FFF", "0FFF", nullptr},
        ReadCase {"hexBinary", "ABC", nullptr, "\"ABC\" isn't a valid hexadecimal integer!"},
        ReadCase {"boolean", "1", "true", nullptr}, ReadCase {"boolean", "false", "false", nullptr},
        ReadCase {"boolean", "yes", nullptr, "\"yes\" isn't a valid boolean!"},
        ReadCase {"string", " a\nb ", " a\nb ", nullptr}, ReadCase {"normalizedString", "a\tb", "a b", nullptr},
        ReadCase {"token", "  a   b ", "a b", nullptr}, ReadCase {"float", "INF", "INF", nullptr},
        ReadCase {"double", "NaN", "NaN", nullptr}, ReadCase {"float", "2.5", "2.5", nullptr},
        ReadCase {"float", "abc", nullptr, "\"abc\" isn't a valid float!"},
        ReadCase {"decimal", "abc", nullptr, "\"abc\" isn't a valid decimal!"},
        ReadCase {"decimal", "1.9999", "2.", nullptr}, ReadCase {"decimal", "0.0625", "0.062", nullptr},
        ReadCase {"NCName", "1abc", nullptr, "\"1abc\" isn't a valid NCName!"},
        ReadCase {"NCName", "a:b", nullptr, "\"a:b\" isn't a valid NCName!"},
        ReadCase {"ID", "a:b-c.d", "a:b-c.d", nullptr}, ReadCase {"QName", "p:local", "p:local", nullptr},
        ReadCase {"QName", "a:b:c", nullptr, "\"a:b:c\" isn't a valid QName!"},
        ReadCase {"language", "en-US", "en-US", nullptr},
        ReadCase {"language", "abcdefghi", nullptr, "\"abcdefghi\" isn't a valid language!"},
        ReadCase {"IDREFS", "a b c", "a b c", nullptr},
        ReadCase {"IDREFS", "a  b", nullptr, "\"a  b\" isn't a valid IDREFS!"},
        ReadCase {"NMTOKENS", "a  b", "a  b", nullptr}, ReadCase {"NMTOKEN", "", "", nullptr},
        ReadCase {"base64Binary", "AAAA", nullptr, "\"base64Binary\" type isn't supported by \"xmlclass\" yet!"},
        ReadCase {"gYear", "2020", nullptr, "\"gYear\" type isn't supported by \"xmlclass\" yet!"},
        ReadCase {"duration", "P1D", nullptr, "\"duration\" type isn't supported by \"xmlclass\" yet!"}));

// A fraction is written with six digits, so ".5" becomes ".500000". "Z" comes back as "+00:00",
// while a text without a zone is written without one. A blank may stand in place of the "T".
INSTANTIATE_TEST_SUITE_P(Dates, BuiltinRead,
    ::testing::Values(ReadCase {"dateTime", "2020-05-06T07:08:09.5Z", "2020-05-06T07:08:09.500000+00:00", nullptr},
        ReadCase {"dateTime", "2020-05-06 07:08:09", "2020-05-06T07:08:09", nullptr},
        ReadCase {"dateTime", "2020-05-06T07:08:09-02:30", "2020-05-06T07:08:09-02:30", nullptr},
        ReadCase {"date", "2021-02-03", "2021-02-03", nullptr}, ReadCase {"time", "10:20:30", "10:20:30", nullptr},
        ReadCase {"dateTime", "yesterday", nullptr, "\"yesterday\" isn't a valid datetime!"},
        ReadCase {"date", "2021-1-01", nullptr, "\"2021-1-01\" isn't a valid date!"},
        ReadCase {"time", "25:00", nullptr, "\"25:00\" isn't a valid time!"}));

TEST(BuiltinTypes, InitialValuesAndTheirTexts)
{
    // The initial values have to lie inside the type: zero is out of range for positiveInteger and
    // negativeInteger, so they start at 1 and -1.
    struct Case
    {
        const char *type, *written;
    } cases[] = {{"dateTime", "0001-01-01T00:00:00"}, {"date", "0001-01-01"}, {"time", "00:00:00"}, {"hexBinary", "00"},
        {"positiveInteger", "1"}, {"negativeInteger", "-1"}, {"boolean", "false"}, {"decimal", "0"},
        {"base64Binary", "0"}, {"language", "en"}, {"string", ""}, {"gDay", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(write(c.type, builtin(c.type)->get("initial")()), c.written) << c.type;
    EXPECT_TRUE(builtin("double")->get("initial")().isFloat());
}

TEST(BuiltinTypes, HexWriterPadsToEvenDigits)
{
    EXPECT_EQ(write("hexBinary", Value(10)), "0A");
    EXPECT_EQ(write("hexBinary", Value(255)), "FF");
    // 1048575 is FFFFF, five digits, and gets a leading zero because two digits make one byte. 255
    // is FF and needs none.
    EXPECT_EQ(write("hexBinary", Value(1048575)), "0FFFFF");
}

// A check looks at the kind of value and not at its range or form: byte accepts 1000 and NCName
// accepts "1abc", which reading would refuse. Booleans count as integers. float also takes the
// text "INF", but decimal doesn't.
TEST(BuiltinTypes, ChecksTestTheKindOnly)
{
    auto check = [](const char *type, const Value &v) { return callCheck(builtin(type)->get("check"), v); };
    EXPECT_TRUE(check("byte", Value(1000)));
    EXPECT_TRUE(check("int", Value(true)));
    EXPECT_FALSE(check("int", Value("1")));
    EXPECT_TRUE(check("NCName", Value("1abc")));
    EXPECT_FALSE(check("NCName", Value(5)));
    EXPECT_TRUE(check("float", Value("INF")));
    EXPECT_FALSE(check("float", Value("abc")));
    EXPECT_FALSE(check("decimal", Value("INF")));
    EXPECT_TRUE(check("date", Value(DateTime {})));
    EXPECT_FALSE(check("time", Value(Date {})));
    EXPECT_TRUE(check("base64Binary", builtin("base64Binary")->get("initial")()));
}

TEST(BuiltinTypes, FloatWriterForms)
{
    // Whole numbers lose their fraction, so 3.0 is written "3", and very small or large ones use
    // an exponent of at least two digits. An integer value is accepted as well.
    Value floats = builtin("float")->get("generate");
    EXPECT_EQ(callGenerate(floats, Value(3.0)), "3");
    EXPECT_EQ(callGenerate(floats, Value(0.00001)), "1e-05");
    EXPECT_EQ(callGenerate(floats, Value(1e16)), "1e+16");
    EXPECT_EQ(callGenerate(floats, Value(7)), "7");
    EXPECT_EQ(callGenerate(floats, Value(2.5), Value("x"), 1), "  <x>2.5</x>\n");
    Value decimals = builtin("decimal")->get("generate");
    EXPECT_EQ(callGenerate(decimals, Value(0.1)), "0.1");
    EXPECT_EQ(callGenerate(decimals, Value(0.0001)), "0.");
    EXPECT_EQ(callGenerate(decimals, Value(2.0)), "2");
}

TEST(BuiltinTypes, TableShape)
{
    const auto &table = *xsd::XSD_NAMESPACE();
    // The exact count makes the test fail as soon as an entry is added or lost, so it has to be
    // changed along with the table.
    EXPECT_EQ(table.size(), 118u);
    EXPECT_EQ(table.items().back().first, "anyType");
    EXPECT_TRUE(callExtract(table.at("anyType").toRecord()->get("extract"), Value("x"), false).isNone());
    EXPECT_FALSE(table.contains("anySimpleType"));
    RecordPtr name = builtin("Name");
    // The records of builtin types have no final field, so code that handles base types must allow
    // for its absence.
    EXPECT_EQ(name->fields().size(), 7u);
    EXPECT_FALSE(name->has("final"));
    EXPECT_EQ(name->get("basename"), Value("Name"));
}

} // namespace
