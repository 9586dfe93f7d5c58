/*
 * Pins the bytes of the configuration image on the way from parsed XML to the finished file. Small
 * helpers build I/O mappings and number their addresses, stopStateNode turns the records' defaults
 * into one node, collectNodes lines it up with the section and I/O nodes, checkNodes judges the
 * list and build joins it. Defaults have to be set before stopStateNode runs, because it copies
 * them, and its bytes have to exist before collectNodes takes them in. The last test hands
 * checkNodes lists made by hand and compares the text of each refusal.
 */
#include "config/ConfigImage.h"

#include "foundation/Checksum.h"
#include "config/IoMapping.h"
#include "config/NormalConfigManager.h"

#include <QDomDocument>
#include <gtest/gtest.h>

#include <memory>

namespace {
// Reads size bytes, lowest byte first, for sizes up to 4: the bytes 34 01 (hex) give 0x0134 = 308.
// Nothing checks the bounds here, so offset + size must stay within the array.
quint32 le(const QByteArray &b, int offset, int size)
{
    quint32 v = 0;
    // The cast to quint8 comes before the widening because char may be signed: 0x80 would
    // otherwise become 0xFFFFFF80 and spill into the higher bytes.
    for (int i = 0; i < size; ++i)
        v |= quint32(quint8(b[offset + i])) << (8 * i);
    return v;
}

std::unique_ptr<IoMapping> localIo(const QString &ios)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent("<LocalIO>" + ios + "</LocalIO>"));
    auto m = std::make_unique<IoMapping>();
    m->readCatalogue(document.documentElement());
    return m;
}

// The module is created with a null second argument and returned as a raw pointer, so the caller
// has to delete it.
ExtendIoMapping *module(const QString &type, const QString &ios)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent("<IOs>" + ios + "</IOs>"));
    auto *m = new ExtendIoMapping(type, nullptr);
    m->readCatalogue(document.documentElement());
    return m;
}

// The four counters run on from the local I/O through the modules in list order, one counter per
// kind. With three local outputs, numbered 0 to 2, the first output of the first module gets
// number 3.
void assign(IoMapping *local, const QList<ExtendIoMapping *> &modules)
{
    quint32 di = 0, dout = 0, ai = 0, ao = 0;
    local->assignAddresses(di, dout, ai, ao);
    for (ExtendIoMapping *m : modules)
        m->assignAddresses(di, dout, ai, ao);
}
} // namespace

TEST(ConfigImage, LayoutWithoutSectionsOrModules)
{
    auto local = localIo("<IO Type=\"DI\" Name=\"DI0\" DataType=\"BOOL\"/>");
    assign(local.get(), {});
    const QByteArray stop = ConfigImage::stopStateNode(1, 0, local.get(), {});
    QString error;
    // A null manager means no parameter sections, which leaves the local I/O node and the
    // stop-state node.
    const QList<ConfigImageNode> nodes = ConfigImage::collectNodes(nullptr, local.get(), "NOXA-1DN-08042", {}, stop, &error);
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_TRUE(ConfigImage::checkNodes(nodes, 0).isEmpty());
    const QByteArray file = ConfigImage::build(nodes);
    // The size field counts neither itself nor the CRC: the file has 439 bytes, so the field holds
    // 433. The CRC in turn covers everything from byte 6 on.
    EXPECT_EQ(le(file, 0, 4), quint32(file.size() - 6));
    EXPECT_EQ(le(file, 4, 2), crc16OfByteArray(file.mid(6)));
    EXPECT_EQ(le(file, 6, 2), 2u);
    EXPECT_EQ(file.mid(8, 33), QByteArray(33, '\0'));
    // Local IO node at offset 0, the stop-state node right after it.
    EXPECT_EQ(file[41], 5);
    // Table entries start at byte 41 and take 5 bytes each: one for the id, two for the length,
    // two for the offset. Two entries end at 41 + 2 * 5 = 51, where the node data begins, and
    // offsets count from there.
    EXPECT_EQ(le(file, 42, 2), 80u);
    EXPECT_EQ(le(file, 44, 2), 0u);
    EXPECT_EQ(file[46], 11);
    EXPECT_EQ(le(file, 47, 2), 308u);
    EXPECT_EQ(le(file, 49, 2), 80u);
    EXPECT_EQ(file.size(), 51 + 80 + 308);
    EXPECT_EQ(file.mid(51 + 80, 2), QByteArray("\x01\x00", 2));
    EXPECT_EQ(file.mid(51 + 1, 14), QByteArray("NOXA-1DN-08042"));
    // The same input gives the same bytes.
    EXPECT_EQ(ConfigImage::build(nodes), file);
}

TEST(ConfigImage, SectionsModulesAndStopValues)
{
    // Two of these four sections become nodes. Index -1 yields none, and neither does the section
    // with CheckEnable set; 264 is cut to its low byte, 264 - 256 = 8.
    const QByteArray params = R"xml(<D><ParaCategory Name="System parameters">
      <ParaCategory Name="Start" MainSectionIndex="7"><Param Name="StartMode" Default="1"/></ParaCategory>
      <ParaCategory Name="Status" MainSectionIndex="-1"><Param Name="S"/></ParaCategory>
      <ParaCategory Name="Wrapped" MainSectionIndex="264"><Param Name="W" DataType="UINT32"/><PlaceHolder ByteCount="2"/></ParaCategory>
      <ParaCategory Name="Optional" MainSectionIndex="9" CheckEnable="true"><Param Name="O"/></ParaCategory>
      </ParaCategory></D>)xml";
    auto manager = NormalConfigManager::fromText(params, {});
    ASSERT_TRUE(manager);
    // DO0, fast output DO1, DO2, AO0; a module with two DO and an AO.
    auto local = localIo("<IO Type=\"DO\" Name=\"DO0\" DataType=\"BOOL\"/>"
                         "<IO Type=\"DO(FDO)\" Name=\"DO1\" DataType=\"BOOL\"/>"
                         "<IO Type=\"DO\" Name=\"DO2\" DataType=\"BOOL\"/>"
                         "<IO Type=\"AO\" Name=\"AO0\" DataType=\"INT\"/>");
    // Record indices follow the order of the XML, so 1 is the fast output and 3 the analogue one.
    local->records()[1].defaultValue = 1;
    local->records()[3].defaultValue = 700;
    QList<ExtendIoMapping *> modules = {
        module("NX-E8DO", "<IO Type=\"DO\" Name=\"DO0\" DataType=\"BOOL\"/><IO Type=\"DO\" Name=\"DO1\" DataType=\"BOOL\"/>"
                          "<IO Type=\"AO\" Name=\"AO0\" DataType=\"INT\"/>"),
        module("NX-E4AI", ""), module("NX-E8DI", "")};
    modules[0]->records()[1].defaultValue = 1;
    modules[0]->records()[2].defaultValue = 260;
    assign(local.get(), modules);

    const QByteArray stop = ConfigImage::stopStateNode(0, 1, local.get(), modules);
    ASSERT_EQ(stop.size(), 308);
    EXPECT_EQ(stop.mid(0, 4), QByteArray("\x00\x01\x00\x00", 4));
    // Output n's own default, the fast output included: %QX0.1 is 1, the module's %QX0.4 is 1.
    EXPECT_EQ(stop.mid(4, 6), QByteArray("\x00\x01\x00\x00\x01\x00", 6));
    // Analogue defaults are two-byte words from byte 244 on, numbered like the addresses: the
    // local 700 comes first, the module's 260 next.
    EXPECT_EQ(le(stop, 244, 2), 700u);
    EXPECT_EQ(le(stop, 246, 2), 260u);

    QString error;
    const QList<ConfigImageNode> nodes = ConfigImage::collectNodes(manager.get(), local.get(), "NOXA-2DE-16124", modules, stop, &error);
    QList<int> ids;
    for (const ConfigImageNode &n : nodes)
        ids << n.id;
    // Section nodes come first, then the local I/O and the three modules, all with id 5, and the
    // stop state last.
    EXPECT_EQ(ids, QList<int>({7, 8, 5, 5, 5, 5, 11}));
    // Four bytes for the UINT32 without a default plus two from the placeholder.
    EXPECT_EQ(nodes[1].data, QByteArray(6, '\0'));
    // The first byte of a module's node is its place in the module list, counted from 1.
    EXPECT_EQ(nodes[3].data[0], 1);
    EXPECT_EQ(nodes[4].data[0], 2);
    EXPECT_EQ(nodes[5].data[0], 3);
    EXPECT_TRUE(ConfigImage::checkNodes(nodes, modules.size()).isEmpty());
    const QByteArray file = ConfigImage::build(nodes);
    EXPECT_EQ(le(file, 6, 2), 7u);
    // Offsets add up the lengths before them.
    quint32 offset = 0;
    for (int i = 0; i < nodes.size(); ++i) {
        // Node 7 has 1 byte and node 8 has 6, so the third entry, the local I/O, must hold offset
        // 7.
        EXPECT_EQ(le(file, 41 + 5 * i + 3, 2), offset);
        offset += le(file, 41 + 5 * i + 1, 2);
    }
    EXPECT_EQ(quint32(file.size()), 41 + 5 * 7 + offset);
    qDeleteAll(modules);
}

TEST(ConfigImage, WhatTheControllerWouldNotTakeIsRefused)
{
    const QByteArray stop(308, '\0');
    const ConfigImageNode io{5, QByteArray(80, '\0')};
    struct Case {
        QList<ConfigImageNode> nodes;
        int modules;
        const char *reason;
    };
    // One node over the limit. The case passes 7 modules, which is still allowed, so the node
    // count alone causes the refusal.
    QList<ConfigImageNode> seventeen;
    for (int i = 0; i < 16; ++i)
        seventeen << io;
    seventeen << ConfigImageNode{11, stop};
    // An empty reason means the list is accepted. The module limit is judged by the number passed
    // in, as the last case shows: its list has just two nodes.
    const Case cases[] = {
        {{io, {11, stop}}, 0, ""},
        {{{7, QByteArray(1, '\0')}, io, {11, stop}}, 0, ""},
        {{{7, QByteArray(2, '\0')}, io, {11, stop}}, 0, "node 7 has 2 bytes, the controller expects 1"},
        {{{12, QByteArray(1, '\0')}, io, {11, stop}}, 0, "node id 12 is not one the controller knows"},
        {{{0, QByteArray(1, '\0')}, io, {11, stop}}, 0, "node id 0 is not one the controller knows"},
        {{{5, QByteArray(1025, '\0')}, {11, stop}}, 0, "node 5 has 1025 bytes, the controller takes at most 1024"},
        {{io, {11, QByteArray(300, '\0')}}, 0, "node 11 has 300 bytes, the controller expects 308"},
        {seventeen, 7, "17 nodes, the controller takes at most 16"},
        {{io, {11, stop}}, 8, "more than 7 expansion modules"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ConfigImage::checkNodes(c.nodes, c.modules), c.reason);
    }
}
