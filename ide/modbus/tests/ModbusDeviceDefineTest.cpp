/*
 * Checks how device types are read from a folder, from a byte array and from a DOM document, and
 * how they are written back. The tests write small XML files into a temporary folder, let the
 * library load them, then look at the accepted types, at the list of skipped files with their
 * reasons and at the table that offers RTU types for dragging. The tests that load a folder create
 * a QApplication first, because the library hands out widgets.
 */
#include "modbus/ModbusDeviceDefine.h"
#include "modbus/ModbusDeviceDefineManager.h"
#include "modbus/ModbusItems.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Returns nothing because the ASSERT macros of gtest work only in void functions. The file is
// closed, and so flushed, when the helper returns.
void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// The odd values are deliberate probes: reg='x' is no number and reads as 0, and the address 99 of
// the first register is ignored in favour of the startAddress of its block. The element name
// byteOder is the spelling the reader expects.
QString typeFile(const QString &name, const QString &communication, const QString &option)
{
    return "<modbusDeviceDefine name='" + name + "' version='1.0' description='d'>" + communication
           + "<maxMessageSize bit='16' reg='x'/><byteOder option='" + option
           + "'/><functionCodeList><functionCode code='FC_03' startAddress='10'>"
             "<register name='a' dataType='WORD' modbusAddress='99'/><register name='b' dataType='REAL'/>"
             "</functionCode></functionCodeList></modbusDeviceDefine>";
}

// QApplication keeps references to argc and argv, so they live at namespace scope and outlast each
// application object.
int argc = 1;
char arg0[] = "test";
char *argv[] = {arg0};
} // namespace

TEST(ModbusDeviceDefine, LibraryReadsTypeFilesSorted)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Beta is written before Alpha, so the order checked below comes from the library and not from
    // the order of creation. Of the six files two are accepted, two are skipped with a reason, and
    // c.MODBUSDEFINE and d.xml are passed over silently, which shows that the suffix is compared
    // with its case.
    writeFile(dir.filePath("b.modbusdefine"),
              typeFile("Beta", "<communication modbusRTU='true' modbusTCP='false'/>", "Big endian NOT words swapped"));
    writeFile(dir.filePath("a.modbusdefine"), typeFile("Alpha", "", "bigEndianNotWordSwapped"));
    writeFile(dir.filePath("c.MODBUSDEFINE"), typeFile("Gamma", "", ""));
    writeFile(dir.filePath("d.xml"), typeFile("Delta", "", ""));
    writeFile(dir.filePath("e.modbusdefine"), "<broken");
    // Nested far past the reader's limit: skipped like any unreadable file.
    writeFile(dir.filePath("f.modbusdefine"), QString("<modbusDeviceDefine>").repeated(30000));
    ModbusDeviceDefineManager library;
    library.loadFrom(dir.path());
    ASSERT_EQ(library.defines().size(), 2);
    const ModbusDeviceDefine *alpha = library.defines()[0];
    EXPECT_EQ(alpha->name, "Alpha");
    // A type file uses the spelling with spaces, which gives Beta 3; the attribute spelling used
    // by devices is unknown here and gives -1.
    EXPECT_EQ(alpha->byteOrder, -1);
    // Without a communication element both protocols are off, so Alpha is in neither list and Beta
    // is the only RTU type.
    EXPECT_FALSE(alpha->modbusRTU);
    EXPECT_EQ(alpha->bit, 16);
    EXPECT_EQ(alpha->reg, 0);
    // Addresses are counted on from startAddress: the WORD at 10 takes one register, so the REAL
    // follows at 11.
    EXPECT_EQ(alpha->root()->child(0)->child(0)->modbusAddress(), 10);
    EXPECT_EQ(alpha->root()->child(0)->child(1)->modbusAddress(), 11);
    EXPECT_EQ(library.findDefine("Beta")->byteOrder, 3);
    EXPECT_EQ(library.rtuDefines(), QList<ModbusDeviceDefine *>({library.defines()[1]}));
    EXPECT_TRUE(library.tcpDefines().isEmpty());
    // The files left out are named with why, for the user; the ones of other suffixes are no type files.
    const QStringList skipped = library.skippedFiles();
    ASSERT_EQ(skipped.size(), 2) << skipped.join('\n').toStdString();
    EXPECT_TRUE(skipped[0].startsWith("\"" + QDir::toNativeSeparators(dir.filePath("e.modbusdefine"))
                                      + "\": not a device type file (")) << skipped[0].toStdString();
    EXPECT_TRUE(skipped[1].startsWith("\"" + QDir::toNativeSeparators(dir.filePath("f.modbusdefine"))
                                      + "\": not a device type file (")) << skipped[1].toStdString();

    ModbusDefineTableWidget *table = library.rtuTable();
    ASSERT_EQ(table->rowCount(), 1);
    table->item(0, 1)->setSelected(true);
    const QMimeData *data = table->mimeData(table->selectedItems());
    ASSERT_NE(data, nullptr);
    // The payload is a QString written through QDataStream, so it has to be read back the same way
    // and not as plain text.
    QByteArray bytes = data->data("userModbusDeviceTypeName");
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QString name;
    stream >> name;
    EXPECT_EQ(name, "Beta");
    // The caller owns the object that mimeData returns.
    delete data;
    // The earlier selection stays, so both cells are selected now, and this selection yields no
    // drag data.
    table->item(0, 0)->setSelected(true);
    EXPECT_EQ(table->mimeData(table->selectedItems()), nullptr);
    // Loading replaces the earlier result: a folder that does not exist leaves both lists empty
    // instead of keeping the old entries.
    library.loadFrom(dir.filePath("missing"));
    EXPECT_TRUE(library.defines().isEmpty());
    EXPECT_TRUE(library.skippedFiles().isEmpty());
}

// A type file far larger than any type is not read whole: skipped, and told so.
TEST(ModbusDeviceDefine, AFileAboveTheBoundIsSkippedWithItsSize)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString big = dir.filePath("big.modbusdefine");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray head = typeFile("Big", "", "").toUtf8();
        // Cuts off the closing tag, whose sizeof includes the terminating zero, hence the - 1.
        // Blanks go in its place until the bound is passed and the tag is put back, so the XML
        // stays well formed and size is the only ground for refusal.
        f.write(head.left(head.size() - int(sizeof("</modbusDeviceDefine>") - 1)));
        const QByteArray filler(64 * 1024, ' ');
        while (f.size() <= ModbusDeviceDefineManager::MaxFileBytes)
            f.write(filler);
        f.write("</modbusDeviceDefine>");
    }
    writeFile(dir.filePath("small.modbusdefine"), typeFile("Small", "", ""));
    ModbusDeviceDefineManager library;
    library.loadFrom(dir.path());
    ASSERT_EQ(library.defines().size(), 1);
    EXPECT_EQ(library.defines()[0]->name, "Small");
    EXPECT_EQ(library.skippedFiles(),
              QStringList("\"" + QDir::toNativeSeparators(big) + "\": larger than 4 MiB"));
    QString reason;
    // One byte above the bound is enough, and the reason has the same text as the one listed for a
    // file.
    EXPECT_EQ(ModbusDeviceDefineManager::readType(QByteArray(ModbusDeviceDefineManager::MaxFileBytes + 1, ' '), &reason),
              nullptr);
    EXPECT_EQ(reason, "larger than 4 MiB");
}

TEST(ModbusDeviceDefine, DocumentRoundTrip)
{
    ModbusDeviceDefine type;
    type.name = "Meter";
    type.byteOrder = 2;
    // The root has to exist before blocks are added. A new function code block already has a
    // register, which is why child(0) can be used at once.
    type.createRoot();
    type.root()->addFunctionCode(4)->child(0)->setDataType(10);
    // Writes the fields into the document; document() is read only after this.
    type.toDocument();
    ModbusDeviceDefine back;
    back.loadDocument(type.document());
    EXPECT_EQ(back.name, "Meter");
    EXPECT_EQ(back.byteOrder, 2);
    // Neither protocol was set, so both are on by default in a new type and survive the trip,
    // unlike a file without the communication element. The unset bit likewise stays -1.
    EXPECT_TRUE(back.modbusRTU && back.modbusTCP);
    EXPECT_EQ(back.bit, -1);
    ASSERT_EQ(back.root()->childCount(), 1);
    EXPECT_EQ(back.root()->child(0)->child(0)->dataType(), 10);
    back.byteOrder = -1;
    back.toDocument();
    // An unknown word order is written as an empty option, not as one of the valid names.
    EXPECT_EQ(back.document().documentElement().firstChildElement("byteOder").attribute("option"), "");
}
