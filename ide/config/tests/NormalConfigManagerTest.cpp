#include "config/NormalConfigManager.h"

#include "config/ConfigParam.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Root: section A (1), category F with section B (6, optional), section C (2); category E
// whose only section is hidden; a section of the never-downloaded -1.
const char *const definitions = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Definitions>
  <ParaCategory Name="System parameters">
    <ParaCategory Name="A" MainSectionIndex="1">
      <Param Name="Proto_RS485_OB1" DataType="UINT8" DisplayType="Enum" Default="1">
        <ValueOptionList><o value="0" name="0=Modbus Slave"/><o value="1" name="1=Modbus Master"/></ValueOptionList>
      </Param>
      <PlaceHolder ByteCount="2"/>
      <Param Name="Hidden" DataType="UINT16" Download="false" Default="9"/>
      <Param Name="Addr_RS485_OB1" DataType="UINT16" Default="258" Max="300"/>
      <Junk/>
    </ParaCategory>
    <ParaCategory Name="F" isShowInConfig="False">
      <ParaCategory Name="B" MainSectionIndex="262" CheckEnable="true" isShowInConfig="false">
        <Param Name="Twice" Default="1"/>
      </ParaCategory>
    </ParaCategory>
    <ParaCategory Name="C" MainSectionIndex="2" EditByPic="true">
      <Param Name="Twice" Default="2"/>
    </ParaCategory>
    <ParaCategory Name="E"><ParaCategory Name="H" MainSectionIndex="5"><Param Name="InHidden"/></ParaCategory></ParaCategory>
    <ParaCategory Name="Status" MainSectionIndex="-1"><Param Name="State" DataType="UINT32"/></ParaCategory>
  </ParaCategory>
</Definitions>)xml";

QStringList names(const QList<ConfigSection *> &sections)
{
    QStringList list;
    for (const ConfigSection *s : sections)
        list << s->name();
    return list;
}
} // namespace

TEST(NormalConfigManager, CategoriesSectionsAndPayloads)
{
    auto manager = NormalConfigManager::fromText(definitions, {5});
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->rootFolder()->name(), "System parameters");
    // Own sections first, then those of the sub-categories; the hidden one and its empty category gone.
    EXPECT_EQ(names(manager->sections()), QStringList({"A", "C", "Status", "B"}));
    ASSERT_EQ(manager->rootFolder()->folders().size(), 1);
    EXPECT_TRUE(manager->rootFolder()->folders()[0]->isShowInConfig()); // "False" is not "false"
    ConfigSection *a = manager->sections()[0];
    ConfigSection *c = manager->sections()[1];
    ConfigSection *status = manager->sections()[2];
    ConfigSection *b = manager->sections()[3];
    EXPECT_FALSE(b->isShowInConfig());
    EXPECT_TRUE(c->editByPic());
    EXPECT_EQ(b->mainSectionIndex(), 262);
    EXPECT_EQ(a->params().size(), 3);
    EXPECT_EQ(a->layout().size(), 3);
    // 01, the placeholder's 00 00, then 258 as 02 01; the parameter not downloaded adds nothing.
    EXPECT_EQ(a->toByteArray(), QByteArray("\x01\x00\x00\x02\x01", 5));
    // Optional sections start unchecked; -1 never reaches the image.
    EXPECT_TRUE(b->checkEnable());
    EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(b->isDownloaded());
    EXPECT_TRUE(a->isDownloaded());
    EXPECT_TRUE(status->isChecked());
    EXPECT_FALSE(status->isDownloaded());
    EXPECT_EQ(manager->param("InHidden"), nullptr);

    // Set by name, as the ports mirror their settings.
    EXPECT_TRUE(manager->setParamValue("Proto_RS485_OB1", "0=Modbus Slave"));
    EXPECT_FALSE(manager->setParamValue("Proto_RS485_OB1", "7=Other"));
    EXPECT_FALSE(manager->setParamValue("Addr_RS485_OB1", "301"));
    EXPECT_FALSE(manager->setParamValue("Nothing", "1"));
    EXPECT_TRUE(manager->setParamValue("Addr_RS485_OB1", ""));
    EXPECT_EQ(a->toByteArray(), QByteArray("\x00\x00\x00\x02\x01", 5));
    EXPECT_TRUE(a->setParamValueAt(2, 7));
    EXPECT_FALSE(a->setParamValueAt(3, 7));
    // Duplicate names: the later in section order is reached by name.
    EXPECT_TRUE(manager->setParamValue("Twice", "5"));
    EXPECT_EQ(b->params()[0]->configValueText(), "5");
    EXPECT_EQ(c->params()[0]->configValueText(), "");

    manager->restoreSectionChecked("C", false);
    EXPECT_TRUE(c->isChecked());
    manager->setSectionChecked("C", false);
    EXPECT_FALSE(c->isChecked());
}

TEST(NormalConfigManager, SavedValuesRoundTrip)
{
    auto manager = NormalConfigManager::fromText(definitions, {5});
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->setParamValue("Addr_RS485_OB1", "12"));
    manager->setSectionChecked("B", true);
    QDomDocument document;
    document.setContent(QStringLiteral("<normalConfigParams/>"));
    manager->writeXml(document.documentElement());
    QStringList tags;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        tags << e.tagName() + ":" + e.attribute("Name") + ":" + e.attribute("ConfigValue") + e.attribute("isChecked");
    EXPECT_EQ(tags, QStringList({"NormalParam:Proto_RS485_OB1:", "NormalParam:Hidden:", "NormalParam:Addr_RS485_OB1:12",
                                 "NormalParam:Twice:", "NormalParam:State:", "NormalParam:Twice:",
                                 "NormalSection:B:true"}));

    QTemporaryDir dir;
    const QString path = dir.filePath("NormalConfigParams.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(definitions);
    file.close();
    // A saved value of a hidden section and a non-optional "NormalSection" are ignored.
    QDomElement saved = document.documentElement();
    QDomElement hidden = document.createElement("NormalParam");
    hidden.setAttribute("Name", "InHidden");
    hidden.setAttribute("ConfigValue", "3");
    saved.appendChild(hidden);
    QDomElement section = document.createElement("NormalSection");
    section.setAttribute("Name", "A");
    section.setAttribute("isChecked", "false");
    saved.appendChild(section);
    auto back = NormalConfigManager::loadFromProject(path, {5}, saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->param("Addr_RS485_OB1")->configValueText(), "12");
    EXPECT_TRUE(back->sections()[3]->isChecked());
    EXPECT_TRUE(back->sections()[0]->isChecked());
    EXPECT_EQ(back->param("InHidden"), nullptr);
}

TEST(NormalConfigManager, NoManagerWithoutUsableSections)
{
    const QByteArray cases[] = {
        "",
        "<Definitions/>",
        "<Definitions><ParaCategory Name=\"R\"/></Definitions>",
        "<Definitions><ParaCategory Name=\"R\"><ParaCategory Name=\"E\"/></ParaCategory></Definitions>",
        "<Definitions><ParaCategory Name=\"R\"><ParaCategory Name=\"H\" MainSectionIndex=\"5\"/></ParaCategory>"
        "</Definitions>",
        "<Definitions><ParaCategory Name=\"R\"",
        // Nested far past the XML reader's limit.
        "<Definitions>" + QByteArray("<ParaCategory Name=\"R\" MainSectionIndex=\"1\">").repeated(30000)
            + QByteArray("</ParaCategory>").repeated(30000) + "</Definitions>",
    };
    for (const QByteArray &c : cases)
        EXPECT_FALSE(NormalConfigManager::fromText(c, {5})) << c.constData();
    EXPECT_FALSE(NormalConfigManager::loadDefinitions("/nonexistent/NormalConfigParams.xml", {}));
    // A section without parameters exists, with an empty payload; the root's own number is never read.
    auto empty = NormalConfigManager::fromText(
        "<D><ParaCategory Name=\"R\" MainSectionIndex=\"3\"><ParaCategory Name=\"S\" MainSectionIndex=\"8\"/>"
        "</ParaCategory></D>",
        {});
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->sections().size(), 1);
    EXPECT_EQ(empty->sections()[0]->toByteArray(), QByteArray());
    // Nesting deeper than any real file is cut off rather than recursed into.
    QByteArray deep = "<D><ParaCategory Name=\"R\">";
    for (int i = 0; i < 200; ++i)
        deep += "<ParaCategory Name=\"n\">";
    deep += "<ParaCategory Name=\"S\" MainSectionIndex=\"1\"/>";
    for (int i = 0; i < 200; ++i)
        deep += "</ParaCategory>";
    deep += "</ParaCategory></D>";
    EXPECT_FALSE(NormalConfigManager::fromText(deep, {}));
}

// The shipped LCD section is the controller's HMI node as the firmware reads it:
// start-on-custom-pages flag, contrast and backlight time-out, one 16-bit word
// each, behind the registers 10700 to 10702 of the online commissioning.
TEST(NormalConfigManager, ShippedLcdSectionIsTheControllersHmiNode)
{
    auto manager = NormalConfigManager::loadDefinitions(
        QStringLiteral(NOXA_SOURCE_DIR "/platform/data/devices/controller/NormalConfigParams.xml"), {});
    ASSERT_TRUE(manager);
    ConfigSection *lcd = nullptr;
    for (ConfigSection *s : manager->sections())
        if (s->mainSectionIndex() == 3)
            lcd = s;
    ASSERT_NE(lcd, nullptr);
    ASSERT_TRUE(manager->setParamValue("Backlight", "120"));
    const QByteArray node = lcd->toByteArray();
    ASSERT_EQ(node.size(), 70);
    auto word = [&node](int offset) { return quint8(node[offset]) | quint8(node[offset + 1]) << 8; };

    struct Field
    {
        const char *name;
        int offset, reg, value;
    };
    const Field fields[] = {
        {"StartOnCustomPages", 0, 10700, 0}, // the home page when idle
        {"Contrast", 2, 10701, 19},          // within the firmware's 10 to 25
        {"Backlight", 4, 10702, 120},        // seconds
    };
    for (const Field &f : fields) {
        ConfigParam *p = manager->param(QLatin1String(f.name));
        ASSERT_NE(p, nullptr) << f.name;
        EXPECT_EQ(word(f.offset), f.value) << f.name;
        EXPECT_EQ(p->address(), f.reg) << f.name;
        int at = 0;
        for (ConfigParamBase *entry : lcd->layout()) {
            if (entry == p)
                break;
            at += entry->toByteArray().size();
        }
        EXPECT_EQ(at, f.offset) << f.name;
    }
    EXPECT_EQ(manager->param("Backlight")->defaultValueText(), "60");
    // The contrast cannot be set where the firmware would replace it.
    EXPECT_FALSE(manager->setParamValue("Contrast", "40"));
}

// The shipped clock and version parameters are the registers the controller
// serves: the clock read at holding registers 10600 to 10606, set at 10608 to
// 10613 and applied at 10614; the firmware and hardware version texts at input
// registers 700 and 715, thirty characters each. None of them adds a byte to
// the configuration image.
TEST(NormalConfigManager, ShippedClockAndVersionsAreTheRegistersTheControllerServes)
{
    auto manager = NormalConfigManager::loadDefinitions(
        QStringLiteral(NOXA_SOURCE_DIR "/platform/data/devices/controller/NormalConfigParams.xml"), {});
    ASSERT_TRUE(manager);
    struct Served
    {
        const char *name;
        int partition, address, bytes;
        bool writable;
    };
    const Served served[] = {
        {"Clock_Year", 4, 10600, 2, false},      {"Clock_Month", 4, 10601, 2, false},
        {"Clock_Day", 4, 10602, 2, false},       {"Clock_Weekday", 4, 10603, 2, false},
        {"Clock_Hour", 4, 10604, 2, false},      {"Clock_Minute", 4, 10605, 2, false},
        {"Clock_Second", 4, 10606, 2, false},    {"SetClock_Year", 4, 10608, 2, true},
        {"SetClock_Month", 4, 10609, 2, true},   {"SetClock_Day", 4, 10610, 2, true},
        {"SetClock_Hour", 4, 10611, 2, true},    {"SetClock_Minute", 4, 10612, 2, true},
        {"SetClock_Second", 4, 10613, 2, true},  {"SetClock_Apply", 4, 10614, 2, true},
        {"FirmwareVersion", 3, 700, 30, false},  {"HardwareVersion", 3, 715, 30, false},
    };
    for (const Served &s : served) {
        ConfigParam *p = manager->param(QLatin1String(s.name));
        ASSERT_NE(p, nullptr) << s.name;
        EXPECT_EQ(p->partition(), s.partition) << s.name;
        EXPECT_EQ(p->address(), s.address) << s.name;
        EXPECT_EQ(p->byteSize(), s.bytes) << s.name;
        EXPECT_EQ(p->writable(), s.writable) << s.name;
        EXPECT_TRUE(p->readable()) << s.name;
        EXPECT_FALSE(p->description().startsWith(QLatin1String("Not served"))) << s.name;
    }
    // The hardware version stays in the downloaded version node; the rest is never downloaded.
    for (ConfigSection *section : manager->sections())
        for (ConfigParamBase *entry : section->layout())
            for (const Served &s : served)
                if (QLatin1String(s.name) != QLatin1String("HardwareVersion"))
                    EXPECT_NE(entry, manager->param(QLatin1String(s.name))) << s.name;
    // A clock that the firmware would refuse cannot be set.
    EXPECT_FALSE(manager->param("SetClock_Month")->setSetValue("13"));
    EXPECT_TRUE(manager->param("SetClock_Month")->setSetValue("12"));
}
