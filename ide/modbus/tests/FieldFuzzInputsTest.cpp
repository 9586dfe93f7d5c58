// The field-table readers' fuzz target over damaged inputs: nothing crashes or
// leaks, and damaged pastes and drags give sound rows or nothing.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QMimeData>

#include "modbus/FieldTableModel.h"

// Declared by hand, so it must match the definition in the fuzz target's source.
int fieldTableFuzz(const uint8_t *data, size_t size);

TEST(FieldFuzzInputs, DamagedInputsAreReadSafely)
{
    // Inputs with zero bytes carry an explicit length, as a plain literal would end at the first
    // zero.
    const QByteArray inputs[] = {
        "",
        "\n",
        ",,,,,,,,,,,,\n",
        "NONAME,2147483647,-1,inf,9,\n",
        "Name\n\"unterminated,INT,Input,,%IW11.0,3x1001,No,\n",
        "Name\nA,LREAL,Input,,%IL11.49,3x1197,No,\"x\"\"y\"\n",
        "Name\nA,INT,Input,,%IW11.99999999999,3x1001,No,\n",
        "Name;x\nA;BOOL;Holding;;%QX10.3999;0x5000;Yes;d\nB;BOOL;Holding;;%QX10.3999;0x5000;Yes;d\n",
        QByteArray("\x00\x00\x00\x02" "A\x00\xff\xff\xff\xff", 10),
        QByteArray("\xff\xff\xff\xfe", 4),
        QByteArray("A,3,1,\x00,1,\xc3\x28\n", 12),
    };
    // The return value is 0 on every path; the real check is that each input runs through without
    // a crash.
    for (const QByteArray &input : inputs)
        EXPECT_EQ(fieldTableFuzz(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())), 0)
            << input.constData();
}

TEST(FieldFuzzInputs, DragPayloadIsExactlyTwoStrings)
{
    QString name, address;
    QMimeData mime;
    // A QDataStream string is a big-endian byte count followed by UTF-16: 2 bytes holding "A",
    // then ffffffff for a null string. The literal is split so that the A is not read as another
    // hex digit.
    mime.setData("FieldVariableDrag", QByteArray("\x00\x00\x00\x02\x00" "A" "\xff\xff\xff\xff", 10));
    ASSERT_TRUE(FieldTableModel::dragVariable(&mime, &name, &address));
    EXPECT_EQ(name, "A");
    EXPECT_TRUE(address.isNull());
    // One byte beyond the second string is enough for a refusal.
    mime.setData("FieldVariableDrag", QByteArray("\x00\x00\x00\x02\x00" "A" "\xff\xff\xff\xff" "x", 11));
    EXPECT_FALSE(FieldTableModel::dragVariable(&mime, &name, &address));
    // Promises 2147483646 bytes and delivers none.
    mime.setData("FieldVariableDrag", QByteArray("\x7f\xff\xff\xfe", 4));
    EXPECT_FALSE(FieldTableModel::dragVariable(&mime, &name, &address));
    QString line;
    mime.setData("FieldVarTable", "");
    EXPECT_FALSE(FieldTableModel::pastedLine(&mime, &line));
}
