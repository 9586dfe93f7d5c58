/*
 * Builds PublicResource on prepared folders and checks what its constructor leaves behind: the
 * catalogues it parsed, the archives it unpacked or kept, the warnings it gave and the threads it
 * started. Every test passes a resource folder and the prompts of a Warnings object, which
 * collects the warnings as text. The folders are the source tree's platform/data, a test folder of
 * odd catalogues, or a temporary one filled by makeZip(). simulationExtendDeviceIds is shared by
 * the whole process and outlives a PublicResource, so the tests that read it clear it first.
 */
#include "foundation/ExtendDevicesTableWidget.h"
#include "foundation/PublicResource.h"
#include "foundation/SharedTables.h"
#include "core/tests/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QMovie>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <gtest/gtest.h>

namespace {

// The prompts a test hands its objects, with the warnings they were told.
struct Warnings
{
    ScriptedPrompts prompts;
    QStringList texts;
    Warnings()
    {
        // Title and text are joined by '|', so one comparison covers both. The lambda holds this,
        // so a Warnings must not be copied: the copy's prompts would still write to the first
        // object's texts. It must also outlive the PublicResource using it, which is why the tests
        // declare it first.
        prompts.onWarning = [this](const QString &title, const QString &text) { texts << title + "|" + text; };
    }
};

// Ends the threads, as the program does before it ends.
void release(PublicResource &r) { r.shutdownThreads(); }

// Writes an archive with a single entry and creates its folder if needed. The entry name is stored
// as given, so a test can also ask for one that climbs out of the folder. A failing ASSERT returns
// from this helper only; the calling test goes on.
void makeZip(const QString &path, const QString &entry, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    QuaZipFile f(&zip);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(entry)));
    f.write(data);
    // The entry has to be finished before the archive is closed, because closing writes the
    // directory that lists it.
    f.close();
    zip.close();
}

// Both macros must expand to quoted strings, since they are joined with the literal beside them
// when compiling.
const QString standIn = QStringLiteral(NOXA_SOURCE_DIR "/platform/data");
const QString edge = QStringLiteral(NOXA_TEST_DATA_DIR "/edge");

} // namespace

TEST(PublicResource, StandInCatalogues)
{
    Warnings w;
    // Ids left by an earlier test in this process could satisfy the check at the end without this
    // constructor having loaded them.
    simulationExtendDeviceIds.clear();
    PublicResource r(standIn, &w.prompts);
    ASSERT_GE(r.controllerDevices.size(), 3);
    QStringList names;
    for (const DeviceCatalogueEntry &e : r.controllerDevices)
        names << e.name;
    EXPECT_TRUE(names.contains("NOXA-1DN-08042"));
    EXPECT_FALSE(r.extendDevices.isEmpty());
    EXPECT_FALSE(r.controllerCatalogueDoc.isNull());
    EXPECT_FALSE(r.extendCatalogueDoc.isNull());

    const QMap<QString, QList<DeviceModelInfo>> series = r.getDeviceInfoMap();
    // QMap sorts its keys, so this order is that of the names and says nothing of the order in the
    // catalogue.
    EXPECT_EQ(series.keys(), QStringList({"NOXA_1", "NOXA_2", "NOXA_3"}));
    for (const DeviceModelInfo &m : r.getDeviceModels()) {
        EXPECT_TRUE(names.contains(m.norvaltName)) << m.norvaltName.toStdString();
        EXPECT_TRUE(QStringList({"noxa1", "noxa2", "noxa3"}).contains(m.simulationFolder));
        // Ties the catalogue to the disk: a model whose simulation folder lacks adv.png fails
        // here.
        EXPECT_TRUE(QFile::exists(standIn + "/simulation/" + m.simulationFolder + "/adv.png"));
        EXPECT_EQ(r.getMemorySizes(m.norvaltName).size(), 3);
        EXPECT_FALSE(r.getFirmwareFileType(m.norvaltName).isEmpty());
    }
    EXPECT_EQ(r.getSimulationFolder("NOXA-1DN-08042"), "noxa1");
    EXPECT_TRUE(r.getModelDescription("NOXA-1DN-08042").startsWith("NOXA-1"));
    for (const DeviceCatalogueEntry &e : r.extendDevices)
        EXPECT_TRUE(simulationExtendDeviceIds.contains(e.name)) << e.name.toStdString();
    release(r);
}

TEST(PublicResource, CatalogueEdgeCases)
{
    Warnings w;
    simulationExtendDeviceIds.clear();
    // The counts, positions and names below describe the files in the edge folder, so a change to
    // those files has to be matched here.
    PublicResource r(edge, &w.prompts);

    ASSERT_EQ(r.controllerDevices.size(), 2);
    EXPECT_EQ(r.controllerDevices[0].name, "M1");
    EXPECT_EQ(r.controllerDevices[0].description, "first");
    EXPECT_EQ(r.controllerDevices[1].name, "M2");
    EXPECT_TRUE(r.controllerDevices[1].description.isEmpty());
    EXPECT_TRUE(r.extendDevices.isEmpty()); // malformed file is skipped

    const QList<DeviceModelInfo> models = r.getDeviceModels();
    ASSERT_EQ(models.size(), 6);
    EXPECT_EQ(models[0].position, 1); // the comment counts; blank text is not kept by the parser
    EXPECT_EQ(models[0].description, "PLC ; 24VDC");
    EXPECT_EQ(models[0].inputPower, "24VDC");
    EXPECT_EQ(models[0].powerOffRetain, "4KB");
    EXPECT_EQ(models[0].display, "No");
    EXPECT_TRUE(models[0].supportsExtension);
    EXPECT_FALSE(models[1].supportsExtension);
    // The leading separator belongs to the expected text. With LCD in the description the display
    // is "Yes", while models[0] without it gives "No".
    EXPECT_EQ(models[2].description, " ; 24VDC ; LCD");
    EXPECT_EQ(models[2].display, "Yes");
    EXPECT_EQ(models[3].display, "No");
    EXPECT_FALSE(models[3].supportsExtension);
    EXPECT_EQ(models[3].inputPower, "--");
    // A record without a norvalt name still counts among the six models; it drops out later, when
    // the series are formed.
    EXPECT_TRUE(models[5].norvaltName.isEmpty());

    // Duplicate names answer from the first record.
    EXPECT_EQ(r.getMemorySizes("DUP"), QStringList({"64KB", "16KB", "4KB"}));
    EXPECT_EQ(r.getSimulationFolder("DUP"), "noxa1");
    EXPECT_TRUE(r.getMemorySizes("NONE").isEmpty());
    EXPECT_TRUE(r.getSimulationFolder("NONE").isEmpty());
    // The tessun name of a record is tested before the velkor names of later ones.
    EXPECT_EQ(r.getFirmwareFileType("T-DUP2"), "second");
    EXPECT_EQ(r.getFirmwareFileType("NOXA-2B"), "second");
    EXPECT_EQ(r.getFirmwareFileType("BYVELKOR"), "by-tessun");
    // An empty name gives an empty type, even though models[5] has an empty norvalt name.
    EXPECT_TRUE(r.getFirmwareFileType("").isEmpty());

    // Blank norvalt names and unknown series join no series.
    const QMap<QString, QList<DeviceModelInfo>> series = r.getDeviceInfoMap();
    EXPECT_EQ(series.keys(), QStringList({"NOXA_1", "NOXA_2"}));
    EXPECT_EQ(series.value("NOXA_1").size(), 1);

    EXPECT_EQ(simulationExtendDeviceIds.value("E-ONE"), 32u); // the later element replaces the id
    // Keys are case-sensitive: the id is found under "na" and not under "NA".
    EXPECT_EQ(simulationExtendDeviceIds.value("na"), 26u);
    EXPECT_FALSE(simulationExtendDeviceIds.contains("NA"));
    EXPECT_FALSE(simulationExtendDeviceIds.contains("E-BAD"));
    EXPECT_FALSE(simulationExtendDeviceIds.contains("E-WORSE"));
    EXPECT_FALSE(simulationExtendDeviceIds.contains("E-OTHER"));
    // E-ONE and na are the whole table. The count holds because the table was cleared before the
    // constructor ran.
    EXPECT_EQ(simulationExtendDeviceIds.size(), 2);
    release(r);
}

TEST(PublicResource, UnpacksArchivesOnceAndWarnsForMissingOnes)
{
    Warnings w;
    QTemporaryDir tmp;
    const QString a = tmp.path();
    makeZip(a + "/devices/devices.zip", "controller/NorvaltDevices.xml",
        "<r><Devices><Device Name=\"Z1\" Description=\"zip\"/></Devices></r>");
    makeZip(a + "/simulation/simulation.zip", "common/extendDevices.xml", "<r/>");
    // A subfolder without an archive is enough for xml2bin to raise no warning. The cfg folder
    // does not exist at all, so the single warning expected below is about cfg.
    QDir().mkpath(a + "/xml2bin/matiec");
    {
        PublicResource r(a, &w.prompts);
        ASSERT_EQ(r.controllerDevices.size(), 1);
        EXPECT_EQ(r.controllerDevices[0].name, "Z1");
        release(r);
    }
    // A successfully unpacked archive is deleted, so the next start has nothing to unpack again.
    EXPECT_FALSE(QFile::exists(a + "/devices/devices.zip"));
    EXPECT_FALSE(QFile::exists(a + "/simulation/simulation.zip"));
    EXPECT_TRUE(QFile::exists(a + "/simulation/common/extendDevices.xml"));
    ASSERT_EQ(w.texts.size(), 1);
    EXPECT_EQ(w.texts[0], "warning!|The resource file 'cfg' a failed to be decompressed.");

    w.texts.clear();
    // Gives cfg some content, so the second start has no reason left to warn. The device must now
    // come from the unpacked XML, as devices.zip is gone.
    QDir().mkpath(a + "/cfg/x");
    {
        PublicResource again(a, &w.prompts);
        EXPECT_EQ(again.controllerDevices.size(), 1);
        release(again);
    }
    EXPECT_TRUE(w.texts.isEmpty());
}

TEST(PublicResource, AllFourArchivesUnpackedAndRemoved)
{
    Warnings w;
    QTemporaryDir tmp;
    const QString a = tmp.path();
    const char *const archives[]
        = {"devices/devices.zip", "cfg/cfg.zip", "simulation/simulation.zip", "xml2bin/xml2bin.zip"};
    // Each archive carries its own relative path as content, so unpacking into the wrong folder
    // shows: cfg/inside/file.txt must read "cfg/cfg.zip".
    for (const char *zip : archives)
        makeZip(a + "/" + zip, "inside/file.txt", zip);
    // A subfolder already beside cfg.zip must neither stop the unpacking nor be removed by it.
    QDir().mkpath(a + "/cfg/kept");
    {
        PublicResource r(a, &w.prompts);
        release(r);
    }
    EXPECT_TRUE(w.texts.isEmpty());
    for (const char *zip : archives) {
        const QString path = a + "/" + zip;
        EXPECT_FALSE(QFile::exists(path)) << zip;
        QFile f(QFileInfo(path).absolutePath() + "/inside/file.txt");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << zip;
        EXPECT_EQ(f.readAll(), QByteArray(zip));
    }
    EXPECT_TRUE(QFileInfo(a + "/cfg/kept").isDir());
}

TEST(PublicResource, BadArchiveStaysAndIsReported)
{
    Warnings w;
    QTemporaryDir tmp;
    const QString a = tmp.path();
    // Unpacked into cfg, this entry would land one level up, as outside.txt in the temporary
    // folder itself.
    makeZip(a + "/cfg/cfg.zip", "../outside.txt", "evil");
    // Content in the other three folders keeps them quiet, so the one warning expected has to be
    // about cfg.
    for (const char *d : {"/devices/x", "/simulation/x", "/xml2bin/x"})
        QDir().mkpath(a + d);
    PublicResource r(a, &w.prompts);
    // Unlike an unpacked archive, a refused one stays on disk.
    EXPECT_TRUE(QFile::exists(a + "/cfg/cfg.zip"));
    EXPECT_FALSE(QFile::exists(a + "/outside.txt"));
    ASSERT_EQ(w.texts.size(), 1);
    EXPECT_TRUE(w.texts[0].startsWith("warning!|The resource file 'cfg'"));
    release(r);
}

TEST(PublicResource, ThreadsMovieAndStateLines)
{
    Warnings w;
    // The constructor alone starts both threads; nothing else is called before they are found
    // running.
    PublicResource r(edge, &w.prompts);
    EXPECT_TRUE(r.getCompileThread()->isRunning());
    EXPECT_TRUE(r.getModbusThread()->isRunning());
    EXPECT_NE(r.getCompileThread(), r.getModbusThread());
    EXPECT_EQ(r.getCompileThread()->parent(), &r);
    EXPECT_EQ(r.getBusyMovie()->fileName(), ":/VantrelIcon/busy.gif");
    EXPECT_TRUE(r.getBusyMovie()->isValid());
    EXPECT_EQ(r.getBusyMovie()->frameCount(), 8);
    EXPECT_EQ(r.getBusyMovie()->state(), QMovie::NotRunning);

    // The flag picks the prefix, true for "Modbus TCP" and false for "USB(Modbus Rtu)", and the
    // number picks the state word: 2 is "closing" with either.
    EXPECT_EQ(PublicResource::modbusStateText(0, true), "Modbus TCP connecting");
    EXPECT_EQ(PublicResource::modbusStateText(2, true), "Modbus TCP closing");
    EXPECT_EQ(PublicResource::modbusStateText(3, true), "Modbus TCP unconnected");
    EXPECT_EQ(PublicResource::modbusStateText(2, false), "USB(Modbus Rtu) closing");

    ExtendDevicesTableWidget *table = r.getExtendDevicesTable();
    // The table is made once; a second call must return the same object.
    EXPECT_EQ(r.getExtendDevicesTable(), table);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Extend Device name");
    // The test deletes the table while r still lives. The destructor of r has to notice this, or
    // the table would be deleted twice.
    delete table;

    r.shutdownThreads();
    EXPECT_FALSE(r.getCompileThread()->isRunning());
    EXPECT_FALSE(r.getModbusThread()->isRunning());
    r.stopModbusThread(); // not running: nothing happens
    // A second shutdown after the one above must do no harm.
    release(r);
}

// Reads no definitions and just counts the calls, so a test can tell how often PublicResource
// loads its library.
class StandInLibrary : public ModbusDeviceLibrary
{
public:
    void loadDefinitions() override { ++loads; }
    int loads = 0;
};

TEST(PublicResource, FreesWhatItOwnsAndLeavesWhatAWindowTook)
{
    Warnings w;
    // Declared outside the blocks so that it outlives both PublicResource objects. A QPointer
    // turns null when its object is deleted, which makes the deletions visible afterwards.
    QWidget window;
    QPointer<QObject> movie, table, library, takenTable;
    {
        // There is no release() in this block: the destructor must end the threads by itself,
        // because Qt aborts the program when a running QThread is destroyed.
        PublicResource r(edge, &w.prompts, [] { return new StandInLibrary; });
        movie = r.getBusyMovie();
        table = r.getExtendDevicesTable();
        library = r.getModbusDeviceLibrary();
        ASSERT_FALSE(library.isNull());
        // The library was fetched twice by now, yet its definitions were loaded once.
        EXPECT_EQ(static_cast<StandInLibrary *>(r.getModbusDeviceLibrary())->loads, 1);
    }
    {
        PublicResource r(edge, &w.prompts);
        // Once the table has another parent it belongs to the window, and the destructor of r must
        // leave it alone.
        r.getExtendDevicesTable()->setParent(&window);
        takenTable = r.getExtendDevicesTable();
    }
    const std::pair<const char *, QPointer<QObject> *> owned[]
        = {{"busy movie", &movie}, {"extension table", &table}, {"device library", &library}};
    for (const auto &[name, object] : owned)
        EXPECT_TRUE(object->isNull()) << name;
    ASSERT_FALSE(takenTable.isNull());
    EXPECT_EQ(takenTable->parent(), &window);
}

TEST(PublicResource, TellsItsPromptsOfEveryMissingResourceFolder)
{
    // An empty program folder: every resource folder is missing.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    Warnings w;
    {
        PublicResource r(tmp.path(), &w.prompts);
        release(r);
    }
    // Four texts in total and four different ones found below mean that each folder is reported
    // exactly once.
    EXPECT_EQ(w.texts.size(), 4);
    for (const char *base : {"devices", "cfg", "simulation", "xml2bin"})
        EXPECT_TRUE(w.texts.contains(
            QStringLiteral("warning!|The resource file '%1' a failed to be decompressed.").arg(QLatin1String(base))))
            << base;
}

TEST(PublicResource, HasALibraryOnlyFromTheFactoryGiven)
{
    Warnings w;
    {
        PublicResource r(edge, &w.prompts);
        EXPECT_EQ(r.getModbusDeviceLibrary(), nullptr);
        release(r);
    }
    PublicResource r(edge, &w.prompts, [] { return new StandInLibrary; });
    ASSERT_NE(r.getModbusDeviceLibrary(), nullptr);
    // As a child of r the library is freed with it, so the caller of the getter must not delete
    // it.
    EXPECT_EQ(r.getModbusDeviceLibrary()->parent(), &r);
    EXPECT_EQ(static_cast<StandInLibrary *>(r.getModbusDeviceLibrary())->loads, 1);
    release(r);
}
