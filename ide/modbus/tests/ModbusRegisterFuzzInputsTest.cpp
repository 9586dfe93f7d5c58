// The register-file and device-type readers' fuzz target over damaged files:
// nothing crashes or leaks.
#include <gtest/gtest.h>

#include <QByteArray>

// Declared by hand instead of through a header, so this signature has to stay the same as the
// definition's or the test no longer links.
int modbusRegisterFileFuzz(const uint8_t *data, size_t size);

TEST(ModbusRegisterFuzzInputs, DamagedFilesAreReadSafely)
{
    // The last entry gives its length explicitly because a QByteArray built from a plain literal
    // stops at the first NUL, which would cut off the bytes after the opening tag.
    const QByteArray inputs[] = {
        "",
        "<modbusRegisters/>",
        "<modbusRegisters><functionCodeList><functionCode/></functionCodeList></modbusRegisters>",
        "<modbusRegisters><functionCodeList><functionCode code=\"FC_06\" startAddress=\"-5\"><register/><register/>"
        "</functionCode></functionCodeList></modbusRegisters>",
        "<modbusRegisters><functionCodeList><functionCode code=\"FC_99\" startAddress=\"99999999999\">"
        "<register dataType=\"STRING\" modbusAddress=\"2147483647\"/></functionCode><other/></functionCodeList>"
        "</modbusRegisters>",
        "<modbusDeviceDefine name=\"x\"><byteOder option=\"7\"/><maxMessageSize bit=\"q\"/><functionCodeList>"
        "<functionCode code=\"FC_01\"><register dataType=\"LREAL\"/></functionCode></functionCodeList></modbusDeviceDefine>",
        "<!DOCTYPE x [<!ENTITY e \"eeee\">]><modbusRegisters>&e;</modbusRegisters>",
        QByteArray("<modbusRegisters>\x00\xff</modbusRegisters>", 38),
    };
    // Data and size are passed separately, so bytes after an embedded NUL still reach the reader.
    // The failure message prints a C string and stops at that NUL, showing just the opening tag
    // for the last input.
    for (const QByteArray &input : inputs)
        EXPECT_EQ(modbusRegisterFileFuzz(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())), 0)
            << input.constData();
}
