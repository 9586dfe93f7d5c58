/*
 * Checks the IO mapping away from its table: reading channels from the catalogue, storing them in
 * a project and reading them back, moving to another model's catalogue, numbering the addresses
 * and building the byte image of a node. Most tests parse a small XML text, let the mapping fill
 * its records and then look at those records by position. Where a test needs user edits, it writes
 * to the records directly, so no value check or undo step comes in between. Addresses depend on
 * the order in which mappings are numbered, as the running counters pass from one to the next.
 */
#include "config/IoChannelKinds.h"
#include "config/IoMapping.h"

#include "foundation/SharedTables.h"

#include <QDomDocument>
#include <gtest/gtest.h>

namespace {
// The document is the caller's, so that it outlives the element returned from it. EXPECT is used
// because a fatal assertion cannot stand in a function that returns a value; broken text fails the
// test and the reading goes on with a null element.
QDomElement parse(QDomDocument &document, const QString &text)
{
    EXPECT_TRUE(document.setContent(text)) << text.toStdString();
    return document.documentElement();
}

// A local IO of the catalogue: two DI, a fast input, an AI with sensors, a counter, an
// interval, a key, a DO, a fast output and an AO.
const char *const localIo = R"xml(<LocalIO>
  <IO Type="DI" Name="DI0" DataType="BOOL" Description="in 0"/>
  <IO Type="DI" Name="DI1" DataType="BOOL"/>
  <IO Type="DI(FDI)" Name="DI2(FDI0)" DataType="BOOL"><SupportSignal>DI</SupportSignal><SupportSignal>FDI</SupportSignal></IO>
  <!-- a comment between channels -->
  <IO Type="AI" Name="AI0" DataType="INT" DefaultValue="5" maxValue="900" minValue="3"><SupportSignal>PT100</SupportSignal><SupportSignal>0-10V</SupportSignal></IO>
  <IO Type="AI" Name="AI1" DataType="INT"><SupportSignal>0-10V</SupportSignal></IO>
  <IO Type="FDI_COUNTER" Name="CNT0" DataType="UDINT"/>
  <IO Type="FDI_COUNTER" Name="CNT1" DataType="UDINT"/>
  <IO Type="FDI_INTERVAL" Name="INT0" DataType="UINT" DefaultValue="20"/>
  <IO Type="DI(KEY)" Name="KEY0" DataType="BOOL" Address="%IX3.0" ModbusAddress="12"/>
  <IO Type="DO" Name="DO0" DataType="BOOL"/>
  <IO Type="DO(FDO)" Name="DO1(FDO0)" DataType="BOOL"><SupportSignal>DO</SupportSignal><SupportSignal>FDO</SupportSignal></IO>
  <IO Type="AO" Name="AO0" DataType="INT"><SupportSignal>4-20mA</SupportSignal></IO>
  <Other Type="AI" Name="skipped"/>
</LocalIO>)xml";
} // namespace

TEST(IoMapping, LocalIoFromTheCatalogue)
{
    QDomDocument document;
    IoMapping mapping;
    mapping.readCatalogue(parse(document, localIo));
    const QList<IoMappingRecord> &r = mapping.records();
    // The XML comment and the element named Other are passed over. The indexes below are positions
    // in this list, for example 3 for AI0 and 8 for KEY0.
    ASSERT_EQ(r.size(), 12);
    EXPECT_EQ(r[0].kind, 0);
    EXPECT_EQ(r[0].description, "in 0");
    EXPECT_EQ(r[0].maxValue, 1);
    EXPECT_EQ(r[2].currentOption, "DI");
    EXPECT_EQ(r[2].options, QStringList({"DI", "FDI"}));
    // A sensor as first option: its range, default 0.
    EXPECT_EQ(r[3].currentOption, "PT100");
    EXPECT_EQ(r[3].minValue, -1000);
    EXPECT_EQ(r[3].maxValue, 8500);
    EXPECT_EQ(r[3].defaultValue, 0);
    // A plain option: the kind range replaces the catalogue's bounds.
    EXPECT_EQ(r[4].minValue, 0);
    EXPECT_EQ(r[4].maxValue, 1000);
    // The upper limit of an unsigned 32 bit counter, which must arrive as a positive number and
    // not as -1.
    EXPECT_EQ(r[5].maxValue, 4294967295LL);
    EXPECT_EQ(r[7].minValue, 10);
    EXPECT_EQ(r[7].defaultValue, 1000); // the kind default
    // The key brings its own address from the catalogue; the flag later keeps assignAddresses from
    // replacing it.
    EXPECT_TRUE(r[8].hasFixedAddress);
    EXPECT_EQ(r[8].address, "%IX3.0");
    EXPECT_EQ(r[8].modbusAddress, 12);
    EXPECT_EQ(r[9].maxValue, 1);
    EXPECT_EQ(r[9].minValue, 0);
    EXPECT_EQ(r[9].defaultValue, 0);
    EXPECT_EQ(mapping.findChannel("AO0"), 11);
    EXPECT_EQ(mapping.findChannel("ao0"), -1);
}

TEST(IoMapping, ModuleChannelsTakeNoKindValues)
{
    QDomDocument document;
    ExtendIoMapping module("NX-E4AI", nullptr);
    EXPECT_EQ(module.name(), "NX-E4AI");
    module.readCatalogue(parse(document, R"xml(<IOs>
      <IO Type="DI" Name="DI0" DataType="bOoL"/>
      <IO Type="AI" Name="AI0" DataType="INT" maxValue="50"/>
      <IO Type="AI" Name="AI1" DataType="INT"><SupportSignal>NTC_10K(3950)</SupportSignal></IO>
      <IO Type="DI(KEY)" Name="K" DataType="BOOL" Address="%IX3.0" ModbusAddress="12"/></IOs>)xml"));
    // K has the same address attributes as the local key above, but a module channel takes no
    // fixed address from them. The maximum 50 gives way to 1000, and the type bOoL is matched
    // without regard to case.
    const QList<IoMappingRecord> &r = module.records();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].maxValue, 1);
    EXPECT_EQ(r[1].maxValue, 1000);
    EXPECT_EQ(r[1].minValue, 0);
    EXPECT_EQ(r[2].minValue, -400);
    EXPECT_EQ(r[2].maxValue, 1200);
    EXPECT_FALSE(r[3].hasFixedAddress);
}

TEST(IoMapping, StoredChannelsRoundTrip)
{
    QDomDocument catalogue;
    IoMapping mapping;
    mapping.readCatalogue(parse(catalogue, localIo));
    // Rows 9, 10 and 11 are the plain output, the fast output and the analog output, whose
    // defaults have to survive the round trip.
    mapping.records()[9].variable = "Valve";
    mapping.records()[9].defaultValue = 1;
    mapping.records()[10].defaultValue = 1;
    mapping.records()[11].defaultValue = 700;

    QDomDocument project;
    QDomElement saved = parse(project, "<localIoMapping/>");
    mapping.writeXml(saved);
    // Child positions equal record positions here, since the element started out empty and the
    // catalogue's XML comment is not carried over.
    const QDomElement counter = saved.childNodes().at(5).toElement();
    EXPECT_EQ(counter.attribute("maxValue"), "4294967295");
    const QDomElement key = saved.childNodes().at(8).toElement();
    EXPECT_EQ(key.attribute("address"), "%IX3.0");
    EXPECT_EQ(key.attribute("modbusAddress"), "12");
    // A plain input has no default value, so the attribute is left out instead of being written as
    // 0.
    EXPECT_FALSE(saved.childNodes().at(0).toElement().hasAttribute("defaultValue"));
    EXPECT_EQ(saved.childNodes().at(10).toElement().attribute("defaultValue"), "1"); // DO(FDO) keeps its default

    IoMapping back;
    // No catalogue is read first, so names, options and ranges must come from the saved element
    // itself.
    back.readXml(saved);
    ASSERT_EQ(back.records().size(), 12);
    for (int i = 0; i < 12; ++i) {
        const IoMappingRecord &a = mapping.records()[i], &b = back.records()[i];
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.variable, b.variable);
        EXPECT_EQ(a.options, b.options);
        EXPECT_EQ(a.currentOption, b.currentOption);
        EXPECT_EQ(a.defaultValue, b.defaultValue) << i;
        EXPECT_EQ(a.maxValue, b.maxValue) << i;
        EXPECT_EQ(a.minValue, b.minValue) << i;
        EXPECT_EQ(a.hasFixedAddress, b.hasFixedAddress);
        EXPECT_EQ(a.address, b.address);
    }

    // Saved values applied to catalogue channels, by name; the later of two of a name last.
    QDomDocument values;
    IoMapping merged;
    merged.readCatalogue(parse(catalogue, localIo));
    // The first AO0 entry sets the maximum 800; the second lacks that attribute and leaves it, so
    // 300 and B end up beside 800. PT1000 is taken although AI1 lists just 0-10V, and its maxValue
    // 5 gives way to the sensor's range. Gone matches no channel and adds none.
    merged.applySavedValues(parse(values, R"xml(<localIoMapping>
      <IO ioType="AO" name="AO0" type="INT" defaultValue="100" maxValue="800" minValue="2" currentOption="4-20mA" variable="A"/>
      <IO ioType="AO" name="AO0" type="INT" defaultValue="300" currentOption="4-20mA" variable="B"/>
      <IO ioType="AI" name="AI1" type="INT" currentOption="PT1000" maxValue="5"/>
      <IO ioType="DO" name="DO0" type="BOOL" defaultValue="1"/>
      <IO ioType="DI" name="Gone" variable="X"/></localIoMapping>)xml"));
    const QList<IoMappingRecord> &m = merged.records();
    ASSERT_EQ(m.size(), 12);
    EXPECT_EQ(m[11].defaultValue, 300);
    EXPECT_EQ(m[11].maxValue, 800);
    EXPECT_EQ(m[11].variable, "B");
    EXPECT_EQ(m[4].currentOption, "PT1000");
    EXPECT_EQ(m[4].maxValue, 8500); // the sensor decides
    EXPECT_EQ(m[9].defaultValue, 1);
    EXPECT_EQ(m[9].type, "BOOL");
}

TEST(IoMapping, RefreshForAnotherModelKeepsTheUsersValues)
{
    QDomDocument document;
    IoMapping mapping;
    mapping.readCatalogue(parse(document, R"xml(<LocalIO>
      <IO Type="DI(FDI)" Name="DI1(FDI1)" DataType="BOOL"><SupportSignal>FDI</SupportSignal></IO>
      <IO Type="DI" Name="DI2" DataType="BOOL"/>
      <IO Type="AO" Name="AO0" DataType="INT"/></LocalIO>)xml"));
    mapping.records()[0].variable = "Fast";
    mapping.records()[1].variable = "Plain";
    mapping.records()[2].variable = "Out";
    mapping.records()[2].defaultValue = 300;
    // Stands for an edit recorded on the old list; the stack takes ownership of the command.
    mapping.undoStack()->push(new QUndoCommand("edit"));

    QDomDocument other;
    // Channels pair up by the name in front of the bracket: DI1(FDI1) becomes DI1, and DI2 becomes
    // DI2(FDI2). Variable and default value move over, while the kind comes from the new
    // catalogue. AO1 has no partner and starts empty.
    mapping.refreshFromCatalogue(parse(other, R"xml(<LocalIO>
      <IO Type="DI" Name="DI1" DataType="BOOL"/>
      <IO Type="DI(FDI)" Name="DI2(FDI2)" DataType="BOOL"/>
      <IO Type="AO" Name="AO0" DataType="INT"/>
      <IO Type="AO" Name="AO1" DataType="INT"/></LocalIO>)xml"));
    const QList<IoMappingRecord> &r = mapping.records();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].variable, "Fast");
    EXPECT_EQ(r[0].kind, 0);
    EXPECT_EQ(r[1].variable, "Plain");
    EXPECT_EQ(r[1].kind, 4);
    EXPECT_EQ(r[2].defaultValue, 300);
    EXPECT_EQ(r[3].variable, "");
    // No recorded edit can reach a row of the old list.
    EXPECT_EQ(mapping.undoStack()->count(), 0);
}

// A channel of the same name on the other model is that model's: a fast input of the
// old one that is a plain input on the new one is written and read back as plain, the
// variable kept; a signal the new model still offers stays chosen, one it lacks does not.
TEST(IoMapping, RefreshForAnotherModelTakesItsChannelsOfTheSameName)
{
    QDomDocument document;
    IoMapping mapping;
    mapping.readCatalogue(parse(document, R"xml(<LocalIO>
      <IO Type="DI(FDI)" Name="DI2" DataType="BOOL" Description="fast"><SupportSignal>DI</SupportSignal>
        <SupportSignal>FDI</SupportSignal></IO>
      <IO Type="AI" Name="AI0" DataType="INT"><SupportSignal>0-10V</SupportSignal><SupportSignal>PT100</SupportSignal></IO>
      <IO Type="AI" Name="AI1" DataType="INT"><SupportSignal>0-10V</SupportSignal><SupportSignal>PT100</SupportSignal></IO>
      </LocalIO>)xml"));
    mapping.records()[0].variable = "Start";
    mapping.records()[0].currentOption = "FDI";
    mapping.records()[1].variable = "Level";
    mapping.records()[1].currentOption = "PT100";
    // AI1 loses this choice below because its new channel offers 0-10V alone; AI0 keeps the same
    // choice.
    mapping.records()[2].currentOption = "PT100";

    QDomDocument other;
    mapping.refreshFromCatalogue(parse(other, R"xml(<LocalIO>
      <IO Type="DI" Name="DI2" DataType="BOOL" Description="plain"/>
      <IO Type="AI" Name="AI0" DataType="INT"><SupportSignal>0-10V</SupportSignal><SupportSignal>PT100</SupportSignal></IO>
      <IO Type="AI" Name="AI1" DataType="INT"><SupportSignal>0-10V</SupportSignal></IO></LocalIO>)xml"));
    const QList<IoMappingRecord> &r = mapping.records();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].variable, "Start");
    EXPECT_EQ(r[0].kind, ioKindOf(QStringLiteral("DI")));
    EXPECT_EQ(r[0].description, "plain");
    EXPECT_TRUE(r[0].options.isEmpty());
    // With no options left there is nothing to choose, so the FDI chosen before must not stay
    // behind in the record.
    EXPECT_EQ(r[0].currentOption, "");
    EXPECT_EQ(r[1].variable, "Level");
    EXPECT_EQ(r[1].currentOption, "PT100");
    EXPECT_EQ(r[2].options, QStringList("0-10V"));
    EXPECT_EQ(r[2].currentOption, "0-10V");

    // Written as the new model's channel, as a reopen reads it.
    QDomDocument written;
    QDomElement root = written.createElement(QStringLiteral("localIoMapping"));
    written.appendChild(root);
    mapping.writeXml(root);
    const QDomElement di = root.firstChildElement(QStringLiteral("IO"));
    EXPECT_EQ(di.attribute(QStringLiteral("ioType")), "DI");
    // Passes whether the options element is missing or empty, as a null element has null children.
    EXPECT_TRUE(di.firstChildElement(QStringLiteral("options")).firstChildElement().isNull());
}

TEST(IoMapping, AddressesByPosition)
{
    QDomDocument document;
    IoMapping local;
    local.readCatalogue(parse(document, localIo));
    ExtendIoMapping module("NX-E8DI", nullptr);
    QDomDocument moduleDocument;
    module.readCatalogue(parse(moduleDocument, R"xml(<IOs><IO Type="DI" Name="DI0" DataType="BOOL"/>
      <IO Type="FDI_COUNTER" Name="C" DataType="UDINT"/><IO Type="AO" Name="AO0" DataType="INT"/></IOs>)xml"));
    IoMapping empty;

    // Four running numbers, passed by reference, go on from mapping to mapping, so the order of
    // the calls fixes the addresses. The local IO uses up inputs 0 to 2, hence the module's first
    // input gets 3.
    quint32 di = 0, dout = 0, ai = 0, ao = 0;
    empty.assignAddresses(di, dout, ai, ao);
    EXPECT_EQ(di + dout + ai + ao, 0u);
    local.assignAddresses(di, dout, ai, ao);
    // DI0, DI1 and DI2(FDI0) take a number; the key with its fixed address does not.
    EXPECT_EQ(di, 3u);
    EXPECT_EQ(dout, 2u);
    EXPECT_EQ(ai, 2u);
    EXPECT_EQ(ao, 1u);
    module.assignAddresses(di, dout, ai, ao);

    struct Case {
        const IoMapping *mapping;
        int row;
        const char *address;
        int modbus;
        const char *text;
    };
    // Apart from the fixed address, the text is the Modbus number plus one, padded to four digits:
    // 502 gives 3x0503. The second counter lies two numbers after the first, and the interval can
    // also use 500 because its text belongs to 4x, not 3x.
    const Case cases[] = {
        {&local, 1, "%IX0.1", 1, "1x0002"},
        {&local, 2, "%IX0.2", 2, "1x0003"}, // fast inputs number with the plain ones
        {&local, 4, "%IW1.1", 1, "3x0002"},
        {&local, 6, "%MD5.1", 502, "3x0503"},
        {&local, 7, "%MW17.0", 500, "4x0501"},
        {&local, 8, "%IX3.0", 12, "1x0012"}, // fixed: no +1, no DI number
        {&local, 10, "%QX0.1", 1, "0x0002"},
        {&module, 0, "%IX0.3", 3, "1x0004"},
        {&module, 1, "%MD5.0", 500, "3x0501"}, // memory areas restart per mapping
        {&module, 2, "%QW1.1", 1, "4x0002"},
    };
    for (const Case &c : cases) {
        const IoMappingRecord &r = c.mapping->records()[c.row];
        EXPECT_EQ(r.address, c.address) << c.row;
        EXPECT_EQ(r.modbusAddress, c.modbus) << c.row;
        EXPECT_EQ(r.modbusAddressText, c.text) << c.row;
    }
    // The counts separate kinds that share their numbers: two plain inputs and one fast one make
    // up the three taken above, with the key in neither count.
    EXPECT_EQ(local.aiCount(), 2);
    EXPECT_EQ(local.diCount(), 2);
    EXPECT_EQ(local.fdiCount(), 1);
    EXPECT_EQ(local.doCount(), 1);
    EXPECT_EQ(local.fdoCount(), 1);
    EXPECT_EQ(local.aoCount(), 1);

    // Long Modbus numbers keep every digit.
    quint32 bigDi = 10000, d2 = 0, a2 = 0, o2 = 0;
    IoMapping one;
    QDomDocument oneDocument;
    one.readCatalogue(parse(oneDocument, R"xml(<LocalIO><IO Type="DI" Name="D" DataType="BOOL"/></LocalIO>)xml"));
    // 10000 plus one has five digits, so the four digits are a minimum width and not a limit.
    one.assignAddresses(bigDi, d2, a2, o2);
    EXPECT_EQ(one.records()[0].modbusAddressText, "1x10001");
}

TEST(IoMapping, IoNodeBytes)
{
    QDomDocument document;
    IoMapping local;
    local.readCatalogue(parse(document, localIo));
    // An option written straight into the record does not bring its range along, as an edit
    // through the model would, so both bounds are set here too.
    local.records()[3].currentOption = "PT1000";
    local.records()[3].minValue = -1000;
    local.records()[3].maxValue = 8500;
    local.records()[10].currentOption = "";
    quint32 di = 0, dout = 0, ai = 0, ao = 0;
    local.assignAddresses(di, dout, ai, ao);
    // The table of ids is shared beyond this test, so the entry is taken out again as soon as the
    // image is built.
    simulationExtendDeviceIds.insert("NOXA-TEST", 0x01020304);
    const QByteArray node = local.localNodeData("NOXA-TEST");
    simulationExtendDeviceIds.remove("NOXA-TEST");
    // In channel order: DI2(FDI0), AI0, AI1, DO1(FDO0), AO0.
    ASSERT_EQ(node.size(), 80 + 5 * 25);
    // The image starts with 80 bytes: the name from byte 1, the device id at 37 with its low byte
    // first, and at 41 seven counts, the last of which equals the five records that follow. Bytes
    // 48 to 79 are zero.
    EXPECT_EQ(node[0], 0);
    EXPECT_EQ(node.mid(1, 9), QByteArray("NOXA-TEST"));
    EXPECT_EQ(node[10], 0);
    EXPECT_EQ(node.mid(37, 4), QByteArray("\x04\x03\x02\x01"));
    EXPECT_EQ(node.mid(41, 7), QByteArray("\x02\x03\x01\x01\x02\x01\x05"));
    EXPECT_EQ(node.mid(48, 32), QByteArray(32, '\0'));
    // Record 1, for example, starts at byte 80 + 25 = 105. Expected bytes that contain zeros are
    // given with their length, because a plain literal would end at its first zero.
    auto record = [&](int i) { return node.mid(80 + 25 * i, 25); };
    EXPECT_EQ(record(0).left(9), QByteArray("\x03\x00\x01\0\0\0\0\0\0", 9)); // "DI": not fast
    // AI0 with PT1000: mode 8, default 0, minimum -1000, maximum 8500.
    EXPECT_EQ(record(1).left(9), QByteArray("\x01\x00\x08\x00\x00\x18\xfc\x34\x21", 9));
    // In the record above, 18 fc is -1000 and 34 21 is 8500, both 16 bit with the low byte first.
    // The other 16 bytes of the 25 stay zero.
    EXPECT_EQ(record(1).mid(9), QByteArray(16, '\0'));
    // The second byte numbers the channels of one type, so AI1 has 1 here; e8 03 is its maximum
    // 1000.
    EXPECT_EQ(record(2).left(9), QByteArray("\x01\x01\x04\0\0\0\0\xe8\x03", 9));
    EXPECT_EQ(record(3).left(9), QByteArray("\x04\x00\x0d\0\0\0\0\0\0", 9)); // not "FDO": 13, values 0
    EXPECT_EQ(record(4).left(3), QByteArray("\x02\x00\x12", 3)); // 4-20mA: 18

    // Long and wide names.
    ExtendIoMapping module(QString(40, 'M') + QChar(0x4e2d), nullptr);
    const QByteArray moduleNode = module.moduleNodeData(2);
    ASSERT_EQ(moduleNode.size(), 80);
    EXPECT_EQ(moduleNode[0], 2);
    // The 41 characters are cut to the 36 that the name field holds; one more would run into the
    // device id at byte 37.
    EXPECT_EQ(moduleNode.mid(1, 36), QByteArray(36, 'M'));
    EXPECT_EQ(moduleNode.mid(37, 11), QByteArray(11, '\0'));
    ExtendIoMapping wide(QStringLiteral("A") + QChar(0x4e2d) + QStringLiteral("B"), nullptr);
    // A character outside Latin-1 becomes a single zero byte and keeps its place, so B still sits
    // in the third position.
    EXPECT_EQ(wide.moduleNodeData(1).mid(1, 4), QByteArray("A\0B\0", 4));
}

TEST(IoMapping, CountsThatDoNotFitTheirByteAreRefused)
{
    QString text = "<IOs>";
    // 256 inputs are one more than a byte can count; once the last is removed, 255 pass. Plain
    // inputs add no record of their own, hence the bare 80 bytes at the end.
    for (int i = 0; i < 256; ++i)
        text += QStringLiteral("<IO Type=\"DI\" Name=\"D%1\" DataType=\"BOOL\"/>").arg(i);
    text += "</IOs>";
    QDomDocument document;
    ExtendIoMapping module("BIG", nullptr);
    module.readCatalogue(parse(document, text));
    QString error;
    // Failure is reported as an empty array, with the reason in the optional text; callers that
    // pass no text have to test for the empty array.
    EXPECT_TRUE(module.moduleNodeData(1, &error).isEmpty());
    EXPECT_EQ(error, "too many IO channels in BIG");
    module.records().removeLast();
    EXPECT_EQ(module.moduleNodeData(1, &error).size(), 80);
}

TEST(IoMapping, AnEmptyRangeNeverReachesTheImage)
{
    QDomDocument document;
    IoMapping local;
    local.readCatalogue(parse(document, localIo));
    // As a stored project can hold it: the table never makes one.
    local.records()[3].minValue = 5000;
    local.records()[3].maxValue = 1000;
    QString error;
    EXPECT_TRUE(local.localNodeData("NOXA-TEST", &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("%1 of NOXA-TEST: Min Value 5000 is above Max Value 1000").arg(local.records()[3].name));
    // A minimum equal to the maximum is still a range of one value and is accepted.
    local.records()[3].minValue = 1000;
    // Emptied because it still holds the message of the refused call; the last check shows that a
    // successful call writes none.
    error.clear();
    EXPECT_FALSE(local.localNodeData("NOXA-TEST", &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
}
