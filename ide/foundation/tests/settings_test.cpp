/*
 * Checks AppSettings, which keeps the program's settings in an ini file. The fixture gives each of
 * its tests a new temporary folder and a store on a file inside it, and tests that care about the
 * stored form open the same file with a plain QSettings. One test starts this program a second
 * time to have two processes share the file, and another makes a write fail through StepFaults.
 * The last test looks at the shared instance, whose file lies below the application's data folder.
 */
#include "foundation/AppSettings.h"
#include "StepFaults.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test works with a
        // null store.
        ASSERT_TRUE(dir.isValid());
        // The cfg folder is left uncreated here on purpose: AppSettings has to make it, as the
        // first test checks.
        file = dir.filePath("cfg/config.ini");
        store.reset(new AppSettings(file));
    }
    // Declared before store, so it is destroyed after it: the settings object is gone before the
    // folder is removed.
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<AppSettings> store;
};

} // namespace

TEST_F(SettingsTest, DefaultsOnFirstStart)
{
    EXPECT_TRUE(QFileInfo(dir.filePath("cfg")).isDir());
    // Nothing has been written yet, so the values from here on are the defaults the getters fall
    // back to.
    EXPECT_EQ(store->getFloatDecimals(), 3);
    EXPECT_EQ(store->getCsvSeparator(), ",");
    EXPECT_EQ(store->getLiveDebugRefreshTime(), 500);
    EXPECT_FALSE(store->getPouBackgroundFlag());
    EXPECT_TRUE(store->getDownloadProject());
    EXPECT_TRUE(store->getPlcTimeSync());
    EXPECT_FALSE(store->getPlcRestartStatus());
    EXPECT_TRUE(store->getLastProjectDir().isEmpty());
    EXPECT_TRUE(store->getLastOpenDir().isEmpty());
    EXPECT_TRUE(store->getLastTcpAddress().isEmpty());
    EXPECT_TRUE(store->getLastRtuPort().isEmpty());
    EXPECT_TRUE(store->getLastModbusCommType().isEmpty());
    EXPECT_TRUE(store->getRecentProjects().isEmpty());
    EXPECT_TRUE(store->getUserImportLibs().isEmpty());
    EXPECT_TRUE(store->getUserFavorites().isEmpty());
}

TEST_F(SettingsTest, RecentListKeepsNineNewestFirst)
{
    // Ten additions to a list of nine: /p/0, the oldest, drops out and /p/9 down to /p/1 remain.
    for (int i = 0; i < 10; ++i)
        store->addRecentProject(QString("/p/%1").arg(i));
    QStringList expected;
    for (int i = 9; i >= 1; --i)
        expected << QString("/p/%1").arg(i);
    EXPECT_EQ(store->getRecentProjects(), expected);
    // An entry already in the list moves to the front instead of being added again, so the size
    // stays nine.
    store->addRecentProject("/p/5");
    const QStringList list = store->getRecentProjects();
    EXPECT_EQ(list.size(), 9);
    EXPECT_EQ(list.first(), "/p/5");
    EXPECT_EQ(list.count("/p/5"), 1);
    store->removeRecentProject("/p/5");
    EXPECT_FALSE(store->getRecentProjects().contains("/p/5"));
    EXPECT_EQ(store->getRecentProjects().size(), 8);
}

TEST_F(SettingsTest, ValuesAndRules)
{
    store->setLastTcpAddress("192.168.1.5");
    // The loopback address is not remembered; the earlier address stays.
    store->setLastTcpAddress("127.0.0.1");
    EXPECT_EQ(store->getLastTcpAddress(), "192.168.1.5");
    store->setCsvSeparator(";");
    EXPECT_EQ(store->getCsvSeparator(), ";");
    // A tab is not taken as separator. The result is the default comma, not the ";" that was set
    // before.
    store->setCsvSeparator("\t");
    EXPECT_EQ(store->getCsvSeparator(), ",");
    store->setFloatDecimals(5);
    EXPECT_EQ(store->getFloatDecimals(), 5);
    store->setLiveDebugRefreshTime(250);
    EXPECT_EQ(store->getLiveDebugRefreshTime(), 250);
    store->setPlcRestartStatus(true);
    EXPECT_TRUE(store->getPlcRestartStatus());
    store->setLastRtuPort("/dev/ttyUSB0");
    EXPECT_EQ(store->getLastRtuPort(), "/dev/ttyUSB0");
    store->setLastModbusCommType("2");
    EXPECT_EQ(store->getLastModbusCommType(), "2");
    store->setLastProjectDir("/home/u/prj");
    store->setLastOpenDir("/home/u");
    EXPECT_EQ(store->getLastProjectDir(), "/home/u/prj");
    EXPECT_EQ(store->getLastOpenDir(), "/home/u");
    store->setPouBackgroundFlag(true);
    // Destroys the store before the file is read and changed behind its back.
    store.reset();

    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.value("downloadOptions/plcRestartStatus").toString(), "1");
    EXPECT_EQ(raw.value("poubackground/flag").toString(), "1");
    // The number 2 reads as false, although a missing key gives true.
    raw.setValue("downloadOptions/downloadProject", 2);
    // The key must be spelled as AppSettings reads it; otherwise the 5 stored above would come
    // back. Text that is no number gives 0, not the default of 3.
    raw.setValue("float/lastDeicmalNum", "abc");
    raw.sync();
    AppSettings again(file);
    EXPECT_FALSE(again.getDownloadProject());
    EXPECT_EQ(again.getFloatDecimals(), 0);
    EXPECT_EQ(again.getLastTcpAddress(), "192.168.1.5");
}

TEST_F(SettingsTest, UserImportLibs)
{
    store->addUserImportLib("Lib", "/cfg/UserLib/a.poulib");
    // The same name and path are stored once, while the same name with another path makes a second
    // entry.
    store->addUserImportLib("Lib", "/cfg/UserLib/a.poulib");
    store->addUserImportLib("Lib", "/cfg/UserLib/b.poulib");
    store->addUserImportLib("Other", "/cfg/UserLib/c.poulib");
    const QList<QPair<QString, QString>> expected
        = {{"Lib", "/cfg/UserLib/a.poulib"}, {"Lib", "/cfg/UserLib/b.poulib"}, {"Other", "/cfg/UserLib/c.poulib"}};
    EXPECT_EQ(store->getUserImportLibs(), expected);
    store->removeUserImportLib("Lib", "/cfg/UserLib/a.poulib");
    store->removeUserImportLib("Other", "/cfg/UserLib/c.poulib");
    // Removing a name that was never added changes nothing.
    store->removeUserImportLib("Missing", "x");
    const QList<QPair<QString, QString>> left = {{"Lib", "/cfg/UserLib/b.poulib"}};
    EXPECT_EQ(store->getUserImportLibs(), left);
    QSettings raw(file, QSettings::IniFormat);
    raw.beginGroup("UserImportLib");
    // Other lost its last path, so its key must leave the file too instead of staying with an
    // empty list.
    EXPECT_FALSE(raw.contains("Other"));
}

TEST_F(SettingsTest, UserFavorites)
{
    store->addUserFavorite("Timers", "TON");
    store->addUserFavorite("Timers", "TOF");
    store->addUserFavorite("Math", "ADD");
    store->removeUserFavorite("Timers", "TON", false);
    EXPECT_EQ(store->getUserFavorites().value("Timers"), QStringList({"TOF"}));
    // TOF was the last entry left in Timers, and the group disappears with it.
    store->removeUserFavorite("Timers", "TOF", false);
    EXPECT_FALSE(store->getUserFavorites().contains("Timers"));
    // With true as last argument the whole group goes, although ADD is still in it.
    store->removeUserFavorite("Math", "", true);
    EXPECT_TRUE(store->getUserFavorites().isEmpty());
}

// The other process of the next test: this program again, on the file it is given;
// disabled so that only that test runs it.
TEST(SettingsOtherProcess, DISABLED_AddsItsEntries)
{
    // Set by the parent test. A run of all disabled tests without it fails here with a hint
    // instead of touching some other file.
    const QString file = qEnvironmentVariable("NOXA_SETTINGS_OTHER_FILE");
    ASSERT_FALSE(file.isEmpty()) << "run by SettingsTest.AnotherProcessKeepsAndIsKept";
    AppSettings other(file);
    other.addRecentProject("/p/second");
    other.setLastProjectDir("/second");
    // This process never set the value, so it must come from what the parent wrote before starting
    // it.
    EXPECT_EQ(other.getLastOpenDir(), "/first");
}

// Two processes of the program side by side: neither loses what the other wrote.
TEST_F(SettingsTest, AnotherProcessKeepsAndIsKept)
{
    store->addRecentProject("/p/first");
    store->setLastOpenDir("/first");
    QProcess other;
    // Starts from the current environment, so that the child still has the variables it may need
    // to run, and adds the file name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NOXA_SETTINGS_OTHER_FILE", file);
    other.setProcessEnvironment(env);
    // Puts error output and normal output in one stream, so the message below shows both when the
    // child fails.
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SettingsOtherProcess.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(other.waitForFinished(120000)) << other.errorString().toStdString();
    ASSERT_EQ(other.exitCode(), 0) << other.readAll().toStdString();
    // The store was opened before the child wrote, yet it must return the child's value.
    EXPECT_EQ(store->getLastProjectDir(), "/second");
    // The addition has to build on the list as it now stands in the file; building on the list
    // from before the child ran would lose /p/second.
    store->addRecentProject("/p/third");
    const QStringList expected{"/p/third", "/p/second", "/p/first"};
    EXPECT_EQ(store->getRecentProjects(), expected);
    QSettings disk(file, QSettings::IniFormat);
    EXPECT_EQ(disk.value("app/recentProjList").toStringList(), expected);
    EXPECT_EQ(disk.value("app/lastOpenDir").toString(), "/first");
}

// A change the disk cannot take leaves the file as it was and says why; the next one,
// with room again, is written.
TEST_F(SettingsTest, AChangeTheDiskCannotTakeKeepsTheOldFileAndSaysWhy)
{
    store->setLastProjectDir("/old");
    store->addRecentProject("/p/kept");
    QFile disk(file);
    ASSERT_TRUE(disk.open(QIODevice::ReadOnly));
    const QByteArray before = disk.readAll();
    disk.close();
    {
        // The fault lasts for this block. The checks after it read the disk normally and the later
        // write has room again.
        StepFaults full(StepFaults::FillDisk, 1, ENOSPC, true);
        store->setLastProjectDir("/new");
        // Proves that the write really met the full disk; without it the test could pass with
        // nothing having failed.
        EXPECT_TRUE(full.hit());
    }
    EXPECT_EQ(store->lastError(), "Cannot write " + file + ": No space left on device");
    // The getter returns the old value as well, so the object and the file still agree after the
    // failure.
    EXPECT_EQ(store->getLastProjectDir(), "/old");
    EXPECT_EQ(store->getRecentProjects(), QStringList{"/p/kept"});
    ASSERT_TRUE(disk.open(QIODevice::ReadOnly));
    EXPECT_EQ(disk.readAll(), before);
    disk.close();
    // Hidden files are listed too, so a partly written temporary file left beside config.ini would
    // show.
    EXPECT_EQ(QDir(dir.filePath("cfg")).entryList(QDir::Files | QDir::Hidden), QStringList{"config.ini"});
    store->setLastProjectDir("/new");
    // A successful write clears the error of the one before.
    EXPECT_TRUE(store->lastError().isEmpty());
    EXPECT_EQ(store->getLastProjectDir(), "/new");
}

TEST(SettingsInstance, LivesBelowAppDataFolder)
{
    AppSettings *s = AppSettings::instance();
    EXPECT_EQ(s, AppSettings::instance());
    EXPECT_EQ(s->fileName(), appDataDir() + "/cfg/config.ini");
    EXPECT_TRUE(QFileInfo(appDataDir() + "/cfg").isDir());
    // The blank before the slash is part of the folder name. The name also differs from the
    // application name that main() sets, so it does not follow from that.
    EXPECT_TRUE(s->fileName().contains("/NorvaltPLC Studio /cfg/"));
}
