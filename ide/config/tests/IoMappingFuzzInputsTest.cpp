// The IO mapping readers' fuzz target over damaged elements: nothing crashes or leaks.
#include <gtest/gtest.h>

#include <QByteArray>

// Declared by hand, as no included header provides it; the definition must be linked in with this
// signature.
int ioMappingFuzz(const uint8_t *data, size_t size);

TEST(IoMappingFuzzInputs, DamagedElementsAreReadSafely)
{
    // Several inputs carry the ioType spelling of stored projects beside the Type spelling of the
    // catalogue, so one element can feed both readers. Numbers beyond 32 bits, repeated names and
    // an open bracket are among the damage. Built from plain literals, an input would end at its
    // first zero byte.
    const QByteArray inputs[] = {
        "",
        "<x/>",
        "<x><IO/><IO ioType=\"\" Type=\"\"/></x>",
        "<x><IO ioType=\"DI(KEY)\" modbusAddress=\"-2147483648\" Type=\"DI(KEY)\" ModbusAddress=\"99999999999\"/></x>",
        "<x><IO ioType=\"FDI_COUNTER\" type=\"UDINT\" maxValue=\"-9223372036854775808\" minValue=\"70000\"/></x>",
        "<x><IO Type=\"AI\" Name=\"A(\"><SupportSignal/><SupportSignal>PT100</SupportSignal></IO>"
        "<IO Type=\"AI\" Name=\"A()\"/><IO Type=\"AI\" Name=\"A\"/></x>",
        "<x name=\"\xe4\xb8\xad\" typeName=\"NX\"><IO ioType=\"AO\"><options><option/><option name=\"0-10V\"/></options>"
        "</IO></x>",
        "<x><IO ioType=\"DI\" name=\"a\"/><IO ioType=\"DI\" name=\"a\"/></x>",
    };
    for (const QByteArray &input : inputs)
        EXPECT_EQ(ioMappingFuzz(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())), 0)
            << input.constData();
}
