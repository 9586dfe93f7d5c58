// The system-parameter readers' fuzz target over damaged files: nothing crashes or leaks.
#include <gtest/gtest.h>

#include <QByteArray>

// Takes raw bytes with their length, so an input needs no terminating zero; the test expects 0
// back for every input.
int normalConfigParamsFuzz(const uint8_t *data, size_t size);

TEST(NormalConfigParamsFuzzInputs, DamagedFilesAreReadSafely)
{
    // Empty text, a section number that is no number with a negative byte count, sizes of
    // 2147483647 (the largest 32-bit int), limits and values at or past the 32-bit and 64-bit
    // ranges, and an option with no value.
    const QByteArray inputs[] = {
        "",
        "<D><ParaCategory><ParaCategory MainSectionIndex=\"x\"><Param/><PlaceHolder ByteCount=\"-5\"/>"
        "</ParaCategory></ParaCategory></D>",
        "<D><ParaCategory><ParaCategory MainSectionIndex=\"1\"><PlaceHolder ByteCount=\"2147483647\"/>"
        "<Param DataType=\"String\" StringMaxLength=\"2147483647\" Default=\"x\"/></ParaCategory></ParaCategory></D>",
        "<D><ParaCategory><ParaCategory MainSectionIndex=\"1\"><Param Name=\"p\" DataType=\"INT32\" DisplayType=\"DateTime\""
        " Default=\"-2147483648\" Min=\"99999999999\"/></ParaCategory></ParaCategory>"
        "<NormalParam Name=\"p\" ConfigValue=\"-9223372036854775808\" SetValue=\"x\" DeviceValue=\"1\"/></D>",
        "<D><ParaCategory><ParaCategory MainSectionIndex=\"1\"><Param Name=\"e\" DisplayType=\"Enum\">"
        "<ValueOptionList><a/><b value=\"999999999999\"/></ValueOptionList></Param></ParaCategory></ParaCategory></D>",
    };
    // EXPECT rather than ASSERT, so one failing input is printed and the rest still run.
    for (const QByteArray &input : inputs)
        EXPECT_EQ(normalConfigParamsFuzz(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())), 0)
            << input.constData();
}
