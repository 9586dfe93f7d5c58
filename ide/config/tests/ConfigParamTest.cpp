/*
 * Fixes how one parameter is read from its XML definition, converted between text, number and
 * bytes, limited, and saved. Each case builds its parameter from an attribute string through a
 * helper and then looks at the results. A parameter carries three separate values, for the
 * configuration, for setting and from the device, beside the default of its definition. Typed text
 * is checked against display format, data type, limits and length before it is stored, while
 * definitions and raw conversions are narrowed silently, and the tests keep these two paths apart.
 */
#include "config/ConfigParam.h"

#include <QDomDocument>
#include <gtest/gtest.h>

#include <memory>

namespace {
// Wraps the attributes and child XML in a Param element and parses it. fromElement returns a raw
// pointer that the caller owns, so it goes straight into a unique_ptr.
std::unique_ptr<ConfigParam> param(const QString &attributes, const QString &children = QString())
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent("<Param " + attributes + ">" + children + "</Param>"));
    return std::unique_ptr<ConfigParam>(ConfigParam::fromElement(document.documentElement()));
}
} // namespace

TEST(ConfigParam, DefaultsOfABareParam)
{
    auto p = param("Name=\"Baud\"");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name(), "Baud");
    EXPECT_EQ(p->partition(), 4);
    // No address reads as -1. The address text shows the address plus one behind the partition, so
    // this one appears as 4x0.
    EXPECT_EQ(p->address(), -1);
    EXPECT_EQ(p->dataType(), ConfigParam::UINT8);
    EXPECT_EQ(p->displayType(), ConfigParam::DEC);
    EXPECT_TRUE(p->download());
    EXPECT_TRUE(p->readable());
    EXPECT_FALSE(p->writable());
    EXPECT_EQ(p->stringLength(), 128);
    EXPECT_FALSE(p->defaultValue().isValid());
    EXPECT_TRUE(p->isNull());
    EXPECT_EQ(p->addressText(), "4x0");
    EXPECT_EQ(p->byteSize(), 1);

    QDomDocument document;
    document.setContent(QStringLiteral("<Other/>"));
    // A foreign tag gives null rather than an empty parameter, so callers can try an element
    // against each class.
    EXPECT_EQ(ConfigParam::fromElement(document.documentElement()), nullptr);
    EXPECT_EQ(PlaceHolderParam::fromElement(document.documentElement()), nullptr);
    document.setContent(QStringLiteral("<PlaceHolder/>"));
    std::unique_ptr<PlaceHolderParam> none(PlaceHolderParam::fromElement(document.documentElement()));
    // Without a ByteCount the placeholder adds no bytes to the image.
    EXPECT_EQ(none->toByteArray(), QByteArray());
    EXPECT_TRUE(none->isNull());
    document.setContent(QStringLiteral("<PlaceHolder ByteCount=\"3\"/>"));
    std::unique_ptr<PlaceHolderParam> three(PlaceHolderParam::fromElement(document.documentElement()));
    EXPECT_EQ(three->toByteArray(), QByteArray(3, '\0'));
}

TEST(ConfigParam, DefinitionAttributes)
{
    // The attribute is spelled "Parition" here, and that spelling is the one read: the partition
    // comes out as 3 and not as the default 4.
    auto p = param("Name=\"Mode\" Address=\"10300\" Parition=\"3\" Um=\"ms\" Download=\"False\" DataType=\"INT16\" "
                   "Default=\"-7\" Min=\"-10\" Max=\"x\" Descrip=\"d\" Readable=\"false\" Writable=\"true\" "
                   "isShowForTable=\"0\" DisplayType=\"dec\" StringMaxLength=\"9\"",
                   "<ValueOptionList><A value=\"1\" name=\"one\"/><B value=\"x\" name=\"zero\"/></ValueOptionList>"
                   "<Other><C value=\"5\" name=\"no\"/></Other>");
    EXPECT_EQ(p->address(), 10300);
    EXPECT_EQ(p->partition(), 3);
    EXPECT_EQ(p->addressText(), "3x10301");
    // The partition sits above the low 16 bits, 3 * 65536 + 10300 = 206908, so equal addresses in
    // different partitions get different keys.
    EXPECT_EQ(p->monitorKey(), 3 * 65536 + 10300);
    EXPECT_EQ(p->unit(), "ms");
    EXPECT_TRUE(p->download()); // only "false" clears it
    EXPECT_EQ(p->dataType(), ConfigParam::INT16);
    EXPECT_EQ(p->defaultValue().toLongLong(), -7);
    EXPECT_EQ(p->minimum().toLongLong(), -10);
    // A limit that is no number becomes 0 instead of being ignored, so here the maximum is 0.
    EXPECT_EQ(p->maximum().toLongLong(), 0);
    EXPECT_FALSE(p->readable());
    EXPECT_TRUE(p->writable());
    // The value "0" does not switch this flag off.
    EXPECT_TRUE(p->showForTable());
    EXPECT_EQ(p->displayType(), ConfigParam::DEC);
    // Tag names inside ValueOptionList do not matter, but the list itself does: the entry under
    // Other is left out. An unreadable option value counts as 0.
    ASSERT_EQ(p->valueOptions().size(), 2);
    EXPECT_EQ(p->valueOptions()[1], qMakePair(0, QString("zero")));
    EXPECT_EQ(p->byteSize(), 2);

    // Narrowed without a range check.
    EXPECT_EQ(param("DataType=\"UINT8\" Default=\"300\"")->defaultValue().toLongLong(), 44);
    // The value wraps to the width of the type: -1 becomes 65535, and 4294967297, which is 2^32 +
    // 1, becomes 1.
    EXPECT_EQ(param("DataType=\"UINT16\" Default=\"-1\"")->defaultValue().toLongLong(), 65535);
    EXPECT_EQ(param("DataType=\"UINT32\" Default=\"4294967297\"")->defaultValue().toLongLong(), 1);
    // A String parameter ignores its limits; an oversized length is bounded.
    auto s = param("DataType=\"String\" Default=\"abc\" Min=\"1\" Max=\"2\" StringMaxLength=\"2147483647\"");
    EXPECT_EQ(s->defaultValue().toString(), "abc");
    EXPECT_FALSE(s->minimum().isValid());
    EXPECT_EQ(s->stringLength(), ConfigParam::MaxStringLength);
}

TEST(ConfigParam, ImageBytes)
{
    auto p = param("DataType=\"UINT16\"");
    // Without any value the parameter still fills its width with zeros, which keeps the bytes
    // after it in place.
    EXPECT_EQ(p->toByteArray(), QByteArray("\0\0", 2));
    p = param("DataType=\"UINT16\" Default=\"5\"");
    EXPECT_EQ(p->toByteArray(), QByteArray("\x05\0", 2));
    ASSERT_TRUE(p->setConfigValue("258"));
    EXPECT_FALSE(p->isNull());
    // The configured value wins over the default 5. 258 is 0x0102, stored lowest byte first as 02
    // 01.
    EXPECT_EQ(p->toByteArray(), QByteArray("\x02\x01", 2));
    auto s = param("DataType=\"String\" StringMaxLength=\"4\"");
    ASSERT_TRUE(s->setConfigValue("AB"));
    EXPECT_EQ(s->toByteArray(), QByteArray("AB\0\0", 4));
    // The direct setter takes a text longer than the limit of 4; the surplus is cut when the bytes
    // are made.
    s->setConfigValueDirect(QStringLiteral("ABCDEF"));
    EXPECT_EQ(s->toByteArray(), QByteArray("ABCD"));
    s->setConfigValueDirect(QString(QChar(0x4e2d)) + "Z");
    // A character that does not fit in one byte becomes a zero byte, so the Z after it stays in
    // second place.
    EXPECT_EQ(s->toByteArray(), QByteArray("\0Z\0\0", 4));
    EXPECT_EQ(param("DataType=\"INT32\" Default=\"-2\"")->toByteArray(), QByteArray("\xfe\xff\xff\xff", 4));
}

TEST(ConfigParam, Conversions)
{
    // toInteger reinterprets the bits in the given type, so 255 as INT8 is -1. Unreadable text and
    // the String type give 0.
    EXPECT_EQ(ConfigParam::toInteger(ConfigParam::INT8, 255), -1);
    EXPECT_EQ(ConfigParam::toInteger(ConfigParam::UINT32, -1), 4294967295LL);
    EXPECT_EQ(ConfigParam::toInteger(ConfigParam::INT16, QString("12")), 12);
    EXPECT_EQ(ConfigParam::toInteger(ConfigParam::INT16, QString("x")), 0);
    EXPECT_EQ(ConfigParam::toInteger(ConfigParam::String, 5), 0);
    // fromInteger goes the other way: it checks the range and returns an invalid value instead of
    // wrapping. The lowest INT32 is still inside.
    EXPECT_FALSE(ConfigParam::fromInteger(ConfigParam::UINT16, 70000).isValid());
    EXPECT_FALSE(ConfigParam::fromInteger(ConfigParam::INT8, -129).isValid());
    EXPECT_EQ(ConfigParam::fromInteger(ConfigParam::INT32, -2147483648LL).toLongLong(), -2147483648LL);
    EXPECT_FALSE(ConfigParam::fromInteger(ConfigParam::String, 1).isValid());
    EXPECT_EQ(ConfigParam::toBytes(ConfigParam::UINT32, 0x01020304), QByteArray("\x04\x03\x02\x01"));
    EXPECT_EQ(ConfigParam::toBytes(ConfigParam::String, 1), QByteArray());
    EXPECT_EQ(ConfigParam::fromBytes(ConfigParam::INT16, QByteArray("\xff\xff", 2)).toLongLong(), -1);
    // Fewer bytes than the type needs give 0, not a value built from the part that is there.
    EXPECT_EQ(ConfigParam::fromBytes(ConfigParam::UINT16, QByteArray("\xff", 1)).toLongLong(), 0);
    EXPECT_FALSE(ConfigParam::fromBytes(ConfigParam::String, QByteArray("ab")).isValid());
}

TEST(ConfigParam, TextsByDisplayType)
{
    // One typed text: whether it is accepted, the number it stands for, and how that number is
    // shown again. For refused texts the last two fields are not compared.
    struct Case {
        const char *attributes;
        const char *text;
        bool accepted;
        qint64 value;
        const char *shown;
    };
    // Decimal keeps one digit and stores ten times the number, cut towards zero: 1.25 gives 12 and
    // shows as 1.2, -0.55 gives -5. Dates count seconds from 1970 in UTC, so 4294967295 is the
    // last one 32 bits can hold. Names and True are matched with their exact case.
    const Case cases[] = {
        {"DataType=\"UINT8\" DisplayType=\"HEX\"", "ff", true, 255, "FF"},
        {"DataType=\"UINT8\" DisplayType=\"HEX\"", "1FF", false, 0, ""},
        {"DataType=\"INT16\" DisplayType=\"Decimal\"", "-0.55", true, -5, "-0.5"},
        {"DataType=\"INT16\" DisplayType=\"Decimal\"", "1.25", true, 12, "1.2"},
        {"DataType=\"INT16\" DisplayType=\"Decimal\"", "2.3", true, 23, "2.3"},
        {"DataType=\"INT16\" DisplayType=\"Decimal\"", "inf", false, 0, ""},
        {"DataType=\"UINT8\" DisplayType=\"Boolean\"", "True", true, 1, "True"},
        {"DataType=\"UINT8\" DisplayType=\"Boolean\"", "true", false, 0, ""},
        {"DataType=\"UINT8\" DisplayType=\"Enum\"", "one", true, 1, "one"},
        {"DataType=\"UINT8\" DisplayType=\"Enum\"", "two", false, 0, ""},
        {"DataType=\"UINT8\"", "12a", false, 0, ""},
        {"DataType=\"UINT8\"", "256", false, 0, ""},
        {"DataType=\"UINT32\" DisplayType=\"DateTime\"", "DT#2020-01-02-03:04:05", true, 1577934245,
         "DT#2020-01-02-03:04:05"},
        // A text that is no date and time, or one past what 32 bits of seconds hold, is no value.
        {"DataType=\"UINT32\" DisplayType=\"DateTime\"", "nonsense", false, 0, ""},
        {"DataType=\"UINT32\" DisplayType=\"DateTime\"", "DT#2106-02-07-06:28:16", false, 0, ""},
        {"DataType=\"UINT32\" DisplayType=\"DateTime\"", "DT#2106-02-07-06:28:15", true, 4294967295, "DT#2106-02-07-06:28:15"},
        {"DataType=\"UINT8\" DisplayType=\"String\"", "1", false, 0, ""},
    };
    // Every case gets the option list, so the Enum rows need no XML of their own.
    const QString options = "<ValueOptionList><o value=\"1\" name=\"one\"/></ValueOptionList>";
    for (const Case &c : cases) {
        auto p = param(c.attributes, options);
        const QVariant v = p->textToValue(c.text);
        // All rows share this line, so the message names the row that failed.
        EXPECT_EQ(v.isValid(), c.accepted) << c.attributes << " " << c.text;
        if (c.accepted) {
            EXPECT_EQ(ConfigParam::toInteger(p->dataType(), v), c.value) << c.text;
            EXPECT_EQ(p->valueToText(v), c.shown) << c.text;
        }
    }
    auto b = param("DisplayType=\"Boolean\"");
    // A stored number outside 0 and 1 shows as an error text, while an Enum value without an
    // option falls back to its number.
    EXPECT_EQ(b->valueToText(2), "Error_boolean");
    auto e = param("DisplayType=\"Enum\"", options);
    EXPECT_EQ(e->valueToText(7), "7");
    // The number is widened to 64 bits before formatting, so a negative INT32 shows sixteen
    // digits.
    EXPECT_EQ(param("DataType=\"INT32\" DisplayType=\"HEX\"")->valueToText(-1), "FFFFFFFFFFFFFFFF");
    // A date needs a UINT32; with another type the text stays empty, for values as well as for
    // limits.
    EXPECT_EQ(param("DataType=\"INT32\" DisplayType=\"DateTime\"")->valueToText(5), "");
    // For a String parameter the data type outweighs the display type, and the text passes
    // unchanged.
    EXPECT_EQ(param("DataType=\"String\" DisplayType=\"HEX\"")->valueToText("ab"), "ab");
    EXPECT_EQ(param("DataType=\"String\"")->textToValue("ab").toString(), "ab");
    // Limits in the display's form.
    auto limits = param("DataType=\"INT16\" DisplayType=\"Decimal\" Min=\"-15\" Max=\"300\"");
    // Limits are stored as raw numbers: -15 in tenths is -1.5, and 300 is 30.0 with its decimal
    // kept.
    EXPECT_EQ(limits->minText(), "-1.5");
    EXPECT_EQ(limits->maxText(), "30.0");
    EXPECT_EQ(param("DisplayType=\"DateTime\" Max=\"3\"")->maxText(), "");
    EXPECT_EQ(param("DisplayType=\"HEX\" Max=\"200\"")->maxText(), "C8");
}

TEST(ConfigParam, AssignmentChecksLimitsAndLength)
{
    auto p = param("Min=\"0\" Max=\"1\"");
    // Both limits belong to the allowed range.
    EXPECT_TRUE(p->setConfigValue("0"));
    EXPECT_TRUE(p->setConfigValue("1"));
    EXPECT_FALSE(p->setConfigValue("2"));
    // A refused text leaves the earlier value in place.
    EXPECT_EQ(p->configValueText(), "1");
    // Empty text is no error: it clears the value.
    EXPECT_TRUE(p->setConfigValue(""));
    EXPECT_FALSE(p->configValue().isValid());
    auto free = param("DataType=\"INT8\"");
    // Without Min and Max the data type sets the range, here -128 to 127.
    EXPECT_TRUE(free->setSetValue("-128"));
    EXPECT_EQ(free->setValueText(), "-128");
    EXPECT_FALSE(free->setSetValue("128"));
    auto s = param("DataType=\"String\" StringMaxLength=\"10\"");
    EXPECT_TRUE(s->setConfigValue("0123456789"));
    // Ten characters fill the limit exactly; the eleventh leads to a refusal and not to a
    // shortened text.
    EXPECT_FALSE(s->setConfigValue("0123456789A"));
    EXPECT_EQ(s->configValueText(), "0123456789");
    // Each refusal says why; a text taken has no reason.
    EXPECT_EQ(p->refusal("2"), "\"2\" is outside the range 0 to 1");
    EXPECT_EQ(p->refusal("1"), "");
    EXPECT_EQ(free->refusal("12a"), "\"12a\" is no whole number of this value's width");
    // A number too wide for the type gets the same wording as text that is no number.
    EXPECT_EQ(free->refusal("128"), "\"128\" is no whole number of this value's width");
    EXPECT_EQ(s->refusal("0123456789A"), "\"0123456789A\" has 11 characters; this value holds at most 10");
    // One second before the first value that can be stored.
    EXPECT_EQ(param("DataType=\"UINT32\" DisplayType=\"DateTime\"")->refusal("DT#1969-12-31-23:59:59"),
              "\"DT#1969-12-31-23:59:59\" is outside the range of DATE_AND_TIME, DT#1970-01-01-00:00:00 to "
              "DT#2106-02-07-06:28:15");
    EXPECT_EQ(param("DataType=\"UINT8\" DisplayType=\"Boolean\"")->refusal("yes"), "\"yes\" is neither True nor False");
}

TEST(ConfigParam, SavedValues)
{
    auto p = param("Name=\"Baud\" DataType=\"UINT16\"");
    QDomDocument document;
    document.setContent(QStringLiteral("<normalConfigParams/>"));
    QDomElement root = document.documentElement();
    // Writing appends a NormalParam child to the given element and leaves out attributes for
    // values that are not set, so an untouched parameter saves just its name.
    p->writeXml(root);
    QDomElement empty = root.firstChildElement();
    EXPECT_EQ(empty.tagName(), "NormalParam");
    EXPECT_EQ(empty.attribute("Name"), "Baud");
    EXPECT_EQ(empty.attributes().count(), 1);

    ASSERT_TRUE(p->setConfigValue("9600"));
    // The device value is handed over as decimal text in bytes, not as the raw two-byte number.
    p->setDeviceValue(QByteArray("19200"));
    p->writeXml(root);
    // The root now holds two entries for the same parameter, since writing never replaces one; the
    // newer is the last.
    const QDomElement saved = root.lastChildElement();
    EXPECT_EQ(saved.attribute("ConfigValue"), "9600");
    EXPECT_EQ(saved.attribute("DeviceValue"), "19200");
    EXPECT_FALSE(saved.hasAttribute("SetValue"));

    // Without a set value the device value becomes the set value.
    auto back = param("Name=\"Baud\" DataType=\"UINT16\"");
    back->readXml(saved);
    EXPECT_EQ(back->configValueText(), "9600");
    EXPECT_EQ(back->setValueText(), "19200");
    // The device value moves over to the set value and is not restored as a reading of its own.
    EXPECT_FALSE(back->deviceValue().isValid());
    // Out of range after a change of definition: dropped.
    document.setContent(QStringLiteral("<NormalParam Name=\"Baud\" SetValue=\"70000\" ConfigValue=\"\" DeviceValue=\"7\"/>"));
    auto range = param("Name=\"Baud\" DataType=\"UINT16\"");
    range->readXml(document.documentElement());
    // 70000 does not fit in UINT16, so the set value is refused and the device value 7 steps in.
    // With no device value, as in the next case, the set value stays unset.
    EXPECT_EQ(range->setValueText(), "7");
    EXPECT_FALSE(range->deviceValue().isValid());
    document.setContent(QStringLiteral("<NormalParam Name=\"Baud\" SetValue=\"70000\"/>"));
    auto dropped = param("Name=\"Baud\" DataType=\"UINT16\"");
    dropped->readXml(document.documentElement());
    EXPECT_FALSE(dropped->setValue().isValid());

    auto s = param("Name=\"Label\" DataType=\"String\"");
    ASSERT_TRUE(s->setConfigValue("Hall 3"));
    document.setContent(QStringLiteral("<x/>"));
    // A QDomElement is a handle to a shared node, so writing through this temporary still changes
    // the document.
    s->writeXml(document.documentElement());
    EXPECT_EQ(document.documentElement().firstChildElement().attribute("ConfigValue"), "Hall 3");
}
