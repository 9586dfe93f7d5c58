// The link side of the shell: link settings and their dialog, the connection
// button, the status labels, the project upload, and a live link to the
// simulator host on a free port.
#include "CommissioningTestSupport.h"
#include "ShellFixture.h"
#include "compile/Workbench.h"

#include "shell/ButtonCanChangeColor.h"
#include "online/ModbusController.h"
#include "shell/ModbusSetting.h"
#include "core/PageWindow.h"
#include "shell/ProgrammingMainWindow.h"
#include "foundation/PublicResource.h"
#include "foundation/SharedTables.h"
#include "shell/UploadProjectDialog.h"
#include "compile/OutputWidget.h"
#include "online/tests/OnlineTestSlave.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// Writes the entries in the given order and under the given names, so a test can put in a name
// such as ../escaped.txt. The create mode starts the archive afresh, which lets one path serve
// several archives in a row. A failed ASSERT in here returns from this helper only; the calling
// test carries on.
void writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto &e : entries) {
        QuaZipFile f(&zip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.first)));
        f.write(e.second);
        // A zip archive takes one open entry at a time, so each is closed before the next begins.
        f.close();
    }
    // Closing writes the archive's central directory, without which no reader could list the
    // entries.
    zip.close();
}

} // namespace

// Each stored link type gets a settings object of its own, because the start values are read from
// the store when the object is built. Unset, 1, 0 and a non-number start as TCP, while 2 and 7
// start as RTU; the other values keep the same defaults in every case.
TEST(LinkSettings, StartValuesFollowTheStore)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *type;
        bool tcp;
    };
    for (const Case &c : {Case{"", true}, Case{"1", true}, Case{"0", true}, Case{"x", true}, Case{"2", false},
                          Case{"7", false}}) {
        // The type is part of the file name (c.ini, c1.ini, cx.ini), so no case reads what another
        // one stored.
        AppSettings store(dir.filePath(QStringLiteral("c%1.ini").arg(c.type)));
        // The empty type skips the setter, so that case covers a store in which no link type was
        // ever written.
        if (*c.type)
            store.setLastModbusCommType(QString::fromLatin1(c.type));
        ModbusSetting s(nullptr, &store);
        EXPECT_EQ(s.isTcp, c.tcp) << c.type;
        EXPECT_EQ(s.tcpAddress, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(s.tcpPort, 502);
        EXPECT_EQ(s.tcpSlaveAddress, 255);
        EXPECT_EQ(s.baudRate, 38400);
        EXPECT_EQ(s.rtuSlaveAddress, 1);
        EXPECT_EQ(s.frameSetting, QStringLiteral("E.8.1"));
        EXPECT_EQ(s.tcpAddressList, QStringList{QStringLiteral("127.0.0.1")});
    }
    AppSettings store(dir.filePath(QStringLiteral("last.ini")));
    store.setLastTcpAddress(QStringLiteral("10.0.0.7"));
    ModbusSetting s(nullptr, &store);
    EXPECT_EQ(s.tcpAddress, QStringLiteral("10.0.0.7"));
    // The stored address comes first and the default follows it. In the cases above, where the
    // address is the default itself, it is listed only once.
    EXPECT_EQ(s.tcpAddressList, QStringList({QStringLiteral("10.0.0.7"), QStringLiteral("127.0.0.1")}));
}

// Runs two dialogs over one settings object and one store: the first is filled in and rejected,
// the second accepted. The checks after the reject also prove that the second dialog starts from
// untouched settings.
TEST(LinkSettings, DialogKeepsOneGroupAndStoresBothOnAccept)
{
    QTemporaryDir dir;
    AppSettings store(dir.filePath(QStringLiteral("c.ini")));
    ModbusSetting s(nullptr, &store);
    {
        std::unique_ptr<ModbusSettingDialog> d(s.createDialog());
        auto *tcp = d->findChild<QGroupBox *>(QStringLiteral("ModbusTcpGroupBox"));
        auto *rtu = d->findChild<QGroupBox *>(QStringLiteral("ModbusRtuGroupBox"));
        ASSERT_TRUE(tcp && rtu);
        EXPECT_TRUE(tcp->isChecked());
        EXPECT_FALSE(rtu->isChecked());
        auto *port = d->findChild<QSpinBox *>(QStringLiteral("IpPortSpinBox"));
        port->setValue(70000);
        // A spin box clamps what it is given to its range, so 70000 ends at the maximum of 65533.
        EXPECT_EQ(port->value(), 65533);
        d->findChild<QComboBox *>(QStringLiteral("comboBox"))->setEditText(QStringLiteral("192.168.1.9"));
        d->findChild<QSpinBox *>(QStringLiteral("RtuAddressSpinBox"))->setValue(7);
        d->findChild<QComboBox *>(QStringLiteral("FrameSettingComboBox"))->setCurrentText(QStringLiteral("O.8.2"));
        d->reject();
        // A reject drops every edit: the port is still 502 and the store holds no link type, which
        // the next start reads as TCP.
        EXPECT_EQ(s.tcpPort, 502);
        EXPECT_TRUE(store.getLastModbusCommType().isEmpty());
    }
    std::unique_ptr<ModbusSettingDialog> d(s.createDialog());
    auto *tcp = d->findChild<QGroupBox *>(QStringLiteral("ModbusTcpGroupBox"));
    auto *rtu = d->findChild<QGroupBox *>(QStringLiteral("ModbusRtuGroupBox"));
    // The slot is called directly because setting a group box's check from code emits no clicked
    // signal. Its argument is the box's new state: unchecking TCP has to check RTU, so one group
    // is chosen at any time.
    d->on_ModbusTcpGroupBox_clicked(false);
    EXPECT_FALSE(tcp->isChecked());
    EXPECT_TRUE(rtu->isChecked());
    d->on_ModbusTcpGroupBox_clicked(true);
    EXPECT_TRUE(tcp->isChecked());
    EXPECT_FALSE(rtu->isChecked());
    d->findChild<QSpinBox *>(QStringLiteral("IpPortSpinBox"))->setValue(1502);
    d->findChild<QSpinBox *>(QStringLiteral("RtuAddressSpinBox"))->setValue(7);
    d->findChild<QComboBox *>(QStringLiteral("baudrateComboBox"))->setCurrentText(QStringLiteral("115200"));
    // RTU is chosen last, after the TCP port was edited, so the accept has to store the values of
    // both groups and not just those of the checked one.
    d->on_ModbusRtuGroupBox_clicked(true);
    d->accept();
    EXPECT_FALSE(s.isTcp);
    // The type 2 is one that the start value test reads back as RTU, so the choice survives a
    // restart.
    EXPECT_EQ(store.getLastModbusCommType(), QStringLiteral("2"));
    EXPECT_EQ(s.tcpPort, 1502);
    EXPECT_EQ(s.rtuSlaveAddress, 7);
    EXPECT_EQ(s.baudRate, 115200);
}

TEST(LinkWidgets, ColourButtonAndUploadFolderPage)
{
    ButtonCanChangeColor button;
    button.setButtonColor(QColor(Qt::gray));
    // Two greys are meant here: Qt's gray is #a0a0a4, while the border uses the style sheet's own
    // colour name.
    EXPECT_EQ(button.styleSheet(), QStringLiteral("QPushButton { background-color: #a0a0a4; border: 2px inset gray; }"));
    EXPECT_EQ(button.width(), 100);
    EXPECT_FALSE(button.isCheckable());

    // The list is static and shared between tests, so anything left in it would break the exact
    // comparison below.
    ShellEnv::warnings.clear();
    // With true the dialog asks for a folder to save into; with false, as further down, it shows
    // the path of a project and asks about that.
    UploadProjectDialog folder(*ShellEnv::prompts, true, QString());
    folder.savePathEdit()->setText(QStringLiteral("/no/such/folder/at/all"));
    folder.accept();
    // A result of 0 means that accept did not finish the dialog: a missing folder warns and leaves
    // it unaccepted, so the user can correct the path and accept again, as the next lines do.
    EXPECT_EQ(folder.result(), 0);
    EXPECT_EQ(ShellEnv::warnings, QStringList{QStringLiteral("warning!|The path does not exist.")});
    QTemporaryDir dir;
    folder.savePathEdit()->setText(dir.path());
    folder.accept();
    EXPECT_EQ(folder.result(), int(QDialog::Accepted));
    UploadProjectDialog question(*ShellEnv::prompts, false, QStringLiteral("/p/P.vantrelprj"));
    EXPECT_EQ(question.findChild<QLineEdit *>(QStringLiteral("lineEdit_projectPath"))->text(),
              QStringLiteral("/p/P.vantrelprj"));
    question.accept();
    EXPECT_EQ(question.result(), int(QDialog::Accepted));
}

// The flag passed to refreshPlcRunStatus picks the label: false is the run state, true the error.
// The run state also drives the PLC run action, whose text offers the opposite of the current
// state.
TEST_F(ShellTest, StatusLabelsFollowTheController)
{
    MainWindow *w = ShellEnv::window;
    control->link()->refreshPlcRunStatus(false, QStringLiteral("run"));
    EXPECT_EQ(w->runStateLabel()->text(), QStringLiteral("run"));
    EXPECT_EQ(w->runStateLabel()->styleSheet(), QStringLiteral("background-color: green;"));
    EXPECT_TRUE(w->programmingWindow()->plcRun()->isPlcRunning());
    EXPECT_EQ(w->programmingWindow()->plcRun()->plcRunAction()->text(), QStringLiteral("PLC stop"));
    control->link()->refreshPlcRunStatus(false, QStringLiteral("stop"));
    EXPECT_EQ(w->runStateLabel()->styleSheet(), QStringLiteral("background-color: red;"));
    EXPECT_EQ(w->programmingWindow()->plcRun()->plcRunAction()->text(), QStringLiteral("PLC run"));
    // A text that is neither run nor stop leaves the label without a colour.
    control->link()->refreshPlcRunStatus(false, QStringLiteral("not loaded"));
    EXPECT_EQ(w->runStateLabel()->styleSheet(), QStringLiteral("background-color: transparent;"));
    control->link()->refreshPlcRunStatus(true, QStringLiteral("No error"));
    EXPECT_EQ(w->errorLabel()->styleSheet(), QStringLiteral("background-color: transparent;"));
    control->link()->refreshPlcRunStatus(true, QStringLiteral("123"));
    EXPECT_EQ(w->errorLabel()->styleSheet(), QStringLiteral("background-color: red;"));
    EXPECT_EQ(w->errorLabel()->text(), QStringLiteral("123"));
    // Sets the error text back before the loop, this time in lower case. The check that follows
    // shows that 123 coloured the label but raised no prompt, as it is not a bus fault text.
    control->link()->refreshPlcRunStatus(true, QStringLiteral("no error"));
    EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join('\n').toStdString();

    // A bus fault of modules 1 to 7 is told once per change of the text, through the prompts;
    // module 8's fault and other codes only show in the label.
    for (int code : {38, 110, 111, 112, 113, 114, 115, 116, 117, 118, 126}) {
        SCOPED_TRACE(code);
        const QString text = controllerCodeTexts.value(code);
        ASSERT_FALSE(text.isEmpty());
        control->link()->refreshPlcRunStatus(true, text);
        // The same text is sent twice on purpose. For code 112 the first call warns and the second
        // must not, so exactly one warning is expected.
        control->link()->refreshPlcRunStatus(true, text);
        EXPECT_EQ(w->errorLabel()->text(), text);
        const QStringList told = takeWarnings();
        // Codes 110 to 116 belong to modules 1 to 7; 117 is module 8, the first one past the range
        // that prompts.
        if (code >= 110 && code <= 116)
            EXPECT_EQ(told, QStringList(QStringLiteral("Waring!|%1\nCommunication bus error. Reboot PLC.").arg(text)));
        else
            EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    }
    // The window outlives this test, so the error label is put back to its quiet state.
    control->link()->refreshPlcRunStatus(true, QStringLiteral("no error"));
    control->link()->showPlcDeviceModel_(QStringLiteral("noxa1"));
    EXPECT_EQ(w->modelLabel()->text(), QStringLiteral("PLC Model: noxa1"));
    // An empty model clears the whole label, including its prefix.
    control->link()->showPlcDeviceModel_(QString());
    EXPECT_TRUE(w->modelLabel()->text().isEmpty());
}

// Feeds versions straight into the check without a link. The check remembers the version it is
// given and warns if it does not match the expected V1.17.
TEST_F(ShellTest, FirmwareCheckUsesTheVersionTable)
{
    EXPECT_EQ(control->link()->getSoftwareVersion(), QStringLiteral("V1.14"));
    EXPECT_EQ(control->link()->getCompatibleFirmwareVersion(), QStringLiteral("V1.17"));
    // The same rule as the about window: the expected version or one of its sub-versions.
    for (const char *accepted : {"V1.17", "V1.17.2"}) {
        control->link()->checkVerCompatibility(QLatin1String(accepted));
        EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << accepted;
        EXPECT_EQ(control->link()->getFirmwareVersion(), QLatin1String(accepted));
    }
    // A plain prefix comparison would accept all of these but the first. V1.170 goes on with a
    // digit and the build text with a space, whereas a sub-version needs a dot after V1.17.
    for (const char *refused : {"V1.16", "V1.170", "V1.17 build 3"}) {
        // Cleared for each version, so that the size of 1 counts the warnings of this version
        // alone.
        ShellEnv::warnings.clear();
        control->link()->checkVerCompatibility(QLatin1String(refused));
        ASSERT_EQ(ShellEnv::warnings.size(), 1) << refused;
        EXPECT_TRUE(ShellEnv::warnings.first().contains(QStringLiteral("Plc firmware version: ") + QLatin1String(refused)));
    }
    // No link told these: forgotten as a closing link forgets the version.
    control->link()->setFirmwareVersion(QString());
}

// Takes four uploads through the end handler: a good archive, one with an escaping entry, one
// without a project file, and one reported as failed. The same archive path is written anew for
// the first three.
TEST_F(ShellTest, AnUploadedArchiveOpensAsItsProject)
{
    control->link()->setTransferPause(0);
    const QString archive = dir.filePath(QStringLiteral("temp.zip"));
    writeZip(archive, {{QStringLiteral("Blinker.vantrelprj"), QByteArray("<project/>")},
                       {QStringLiteral("POU/MAIN.xml"), QByteArray("<pou/>")}});
    EXPECT_EQ(LinkControl::findProjectNameInArchive(archive), QStringLiteral("Blinker"));
    // The folder named after the project is already taken, so the archive must be unpacked into
    // Blinker_1 and leave the existing folder alone.
    QDir().mkpath(dir.filePath(QStringLiteral("Blinker")));
    QString offered;
    // Starts as true so that the check below also fails if the question was never asked.
    bool archiveWhileAsked = true;
    ShellEnv::dialogs.openUploaded = [&](const QString &file) {
        offered = file;
        // Unpacked, the archive is gone before the question, however long it waits.
        archiveWhileAsked = QFileInfo::exists(archive);
        // Declining leaves the unpacked files in place, which the checks below rely on, and opens
        // no project.
        return false;
    };
    control->link()->handleEndUploadProject(true, archive);
    EXPECT_TRUE(ShellEnv::warnings.isEmpty()) << ShellEnv::warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(offered, dir.filePath(QStringLiteral("Blinker_1/Blinker.vantrelprj")));
    EXPECT_FALSE(archiveWhileAsked);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Blinker_1/POU/MAIN.xml"))));
    EXPECT_FALSE(QFileInfo::exists(archive));

    // An escaping entry refuses the archive, nothing is written.
    writeZip(archive, {{QStringLiteral("Evil.vantrelprj"), QByteArray("<project/>")},
                       {QStringLiteral("../escaped.txt"), QByteArray("x")}});
    // Emptied so that a leftover path from the first upload cannot hide whether the question was
    // asked again.
    offered.clear();
    control->link()->handleEndUploadProject(true, archive);
    ASSERT_EQ(ShellEnv::warnings.size(), 1);
    EXPECT_TRUE(ShellEnv::warnings.first().startsWith(QStringLiteral("warning!|Unzipping the project failed. entry '../escaped.txt'")))
        << ShellEnv::warnings.first().toStdString();
    EXPECT_TRUE(offered.isEmpty());
    // Seen from the project's own folder, ../escaped.txt would land here, next to the archive.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escaped.txt"))));
    // The valid project entry comes first in the archive, so a missing folder shows that the
    // refusal came before any entry was kept.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Evil"))));
    EXPECT_FALSE(QFileInfo::exists(archive));

    ShellEnv::warnings.clear();
    writeZip(archive, {{QStringLiteral("readme.txt"), QByteArray("x")}});
    control->link()->handleEndUploadProject(true, archive);
    EXPECT_EQ(ShellEnv::warnings, QStringList{QStringLiteral("warning!|The uploaded resource file format is incorrect.")});
    ShellEnv::warnings.clear();
    control->link()->handleEndUploadProject(false, archive);
    EXPECT_EQ(ShellEnv::warnings, QStringList{QStringLiteral("warning!|Upload failed.")});
    // The callback refers to local variables of this test, so it must be removed before they go
    // out of scope.
    ShellEnv::dialogs.openUploaded = nullptr;
    control->link()->setTransferPause(1000);
}

// An uploaded archive that would unpack far past what a project holds (a deflate
// bomb: 200 MiB of zeros in a few hundred KiB) is refused whole before anything is
// written: the user is told, no project folder is left and the archive goes.
TEST_F(ShellTest, AnUploadedBombIsRefusedWholeAndLeavesNothing)
{
    control->link()->setTransferPause(0);
    // A folder of its own lets the final check demand that it be entirely empty.
    const QString folder = dir.filePath(QStringLiteral("uploads"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString archive = folder + QStringLiteral("/temp.zip");
    writeZip(archive, {{QStringLiteral("Bomb.vantrelprj"), QByteArray("<project/>")},
                       {QStringLiteral("plc.xml"), QByteArray(200 << 20, '\0')}});
    // Confirms the premise: the archive is below 1 MiB although its content is 209,715,200 bytes,
    // so a look at the file size alone would not reveal the problem.
    ASSERT_LT(QFileInfo(archive).size(), 1 << 20);
    bool offered = false;
    ShellEnv::dialogs.openUploaded = [&](const QString &) { return offered = true; };
    ShellEnv::warnings.clear();
    control->link()->handleEndUploadProject(true, archive);
    ASSERT_EQ(ShellEnv::warnings.size(), 1);
    EXPECT_TRUE(ShellEnv::warnings.first().startsWith(QStringLiteral("warning!|Unzipping the project failed. '")))
        << ShellEnv::warnings.first().toStdString();
    EXPECT_TRUE(ShellEnv::warnings.first().contains(QStringLiteral("would unpack to more than")));
    EXPECT_FALSE(offered);
    // Hidden entries are listed too, so a leftover under a dot name would be noticed, as would the
    // archive itself.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
    ShellEnv::dialogs.openUploaded = nullptr;
    control->link()->setTransferPause(1000);
}

// Follows one link through its life: settings, connection, the state shown in the window, and the
// loss when the simulator process is killed. In the controller's state, 1 is an open link and 3 a
// closed one.
TEST_F(ShellTest, ConnectToTheSimulatorAndLoseIt)
{
    KordaviewOnFreePort simulator;
    ASSERT_TRUE(simulator.start()) << simulator.host.readAll().toStdString();
    const quint16 port = simulator.port;
    QProcess &host = simulator.host;

    MainWindow *w = ShellEnv::window;
    ModbusSetting *s = control->link()->modbusSetting();
    // Stands in for the settings dialog and has to be set before the click that asks for it.
    ShellEnv::dialogs.linkSettings = tcpLinkTo(port);
    w->connectionButton()->click();
    EXPECT_EQ(w->connectionButton()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s->tcpPort, port);
    ModbusController *controller = ShellEnv::workbench().getModbusController();
    w->connectAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return controller->modbusState() == 1; }, 60000));
    // The model arrives only after the link is open, so it is waited for and not compared at once.
    EXPECT_TRUE(waitUntil([&] { return w->modelLabel()->text() == QStringLiteral("PLC Model: simulation"); }, 60000))
        << w->modelLabel()->text().toStdString();
    EXPECT_TRUE(w->connectionButton()->styleSheet().contains(QStringLiteral("#00ff00")));
    EXPECT_TRUE(w->uploadAction()->isEnabled());
    EXPECT_TRUE(w->connectAction()->isChecked());
    EXPECT_TRUE(waitUntil([&] { return !w->runStateLabel()->text().isEmpty(); }, 30000));

    // The settings button does nothing while a link is open.
    bool asked = false;
    // The callback records the call and returns true in one expression; the flag staying false
    // shows that the dialog was not even asked for.
    ShellEnv::dialogs.linkSettings = [&](ModbusSetting *) { return asked = true; };
    w->connectionButton()->click();
    EXPECT_FALSE(asked);

    host.kill();
    // The clock starts once the process has gone, so the time it takes to die does not count
    // against the bound.
    host.waitForFinished(30000);
    QElapsedTimer lost;
    lost.start();
    // The wait is much longer than the bound, so a slow detection is reported with its measured
    // time and does not end the test here.
    ASSERT_TRUE(waitUntil([&] { return controller->modbusState() == 3; }, 60000));
    // The watchdog's bound (10 s) plus the machine's load.
    EXPECT_LT(lost.elapsed(), 10000 + 5000);
    EXPECT_TRUE(waitUntil([&] { return w->connectionButton()->styleSheet().contains(QStringLiteral("#ffffff")); }, 5000));
    EXPECT_FALSE(w->uploadAction()->isEnabled());
    EXPECT_FALSE(w->connectAction()->isChecked());
    EXPECT_TRUE(control->link()->getFirmwareVersion().isEmpty());
    ShellEnv::dialogs.linkSettings = nullptr;
}

namespace {
// The project uploaded from the controller at that port into folder through the toolbar's
// action, with no pause between the steps; the link closed again once the upload told
// its end. What it told is in ShellEnv::warnings.
void uploadThroughTheToolbar(MainProcessControl *control, quint16 port, const QString &folder)
{
    control->link()->setTransferPause(0);
    MainWindow *w = ShellEnv::window;
    ShellEnv::dialogs.linkSettings = tcpLinkTo(port);
    w->connectionButton()->click();
    ModbusController *controller = ShellEnv::workbench().getModbusController();
    w->connectAction()->trigger();
    // A fatal failure here leaves only this helper, which is why its callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(waitUntil([&] { return controller->modbusState() == 1; }, 60000));
    ASSERT_TRUE(waitUntil([&] { return w->uploadAction()->isEnabled(); }, 30000));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A copy of the current callback, put back at the end so that later tests find the one they
    // had.
    const auto uploadFolder = ShellEnv::dialogs.uploadFolder;
    ShellEnv::dialogs.uploadFolder = [folder](QString *chosen) {
        *chosen = folder;
        return true;
    };
    // The next warning is taken as the end of the upload, so earlier ones must go first. The
    // helper therefore suits uploads that end with a warning; without one, the wait runs its full
    // 60 s and fails.
    ShellEnv::warnings.clear();
    w->uploadAction()->trigger();
    EXPECT_TRUE(waitUntil([&] { return !ShellEnv::warnings.isEmpty(); }, 60000));
    // The same action that opened the link closes it when triggered again.
    w->connectAction()->trigger();
    EXPECT_TRUE(waitUntil([&] { return controller->modbusState() == 3; }, 30000));
    ShellEnv::dialogs.linkSettings = nullptr;
    ShellEnv::dialogs.uploadFolder = uploadFolder;
    control->link()->setTransferPause(1000);
}

// Everything in the folder including hidden entries, so that an empty list means nothing was left
// behind.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}
} // namespace

// A controller that announces a project and then answers every data request with "more
// follows" and no byte: the upload ends, says why in the output window and fails once,
// and leaves nothing in the folder.
TEST_F(ShellTest, AnUploadThatNeverProgressesFailsOnceAndLeavesNoFile)
{
    OnlineTestSlave slave(OnlineTestSlave::Tcp);
    ASSERT_GT(slave.port(), 0);
    slave.actAsController("NOXA-2DE-16124", "V1.17.2");
    // Set before the link is opened, so that the very first data request already meets the stall.
    slave.uploadStalls = true;
    const QString folder = dir.filePath(QStringLiteral("uploads"));
    ASSERT_NO_FATAL_FAILURE(uploadThroughTheToolbar(control, quint16(slave.port()), folder));
    // Comparing the whole list proves both the text and that it was told just once. The reason
    // goes to the output window, not into the warning.
    EXPECT_EQ(ShellEnv::warnings, QStringList{QStringLiteral("warning!|Upload failed.")});
    EXPECT_TRUE(ShellEnv::workbench().getOutputWidget()->toPlainText().contains(
        QStringLiteral("The controller sent no file data in 16 replies; the upload is stopped.")));
    EXPECT_TRUE(entries(folder).isEmpty()) << entries(folder).join(' ').toStdString();
}

// Here the simulator host itself answers, with no project stored. That case has its own message,
// distinct from the plain failure of a broken transfer.
TEST_F(ShellTest, UploadFromAControllerWithoutAProjectSaysSoAndLeavesNoFile)
{
    KordaviewOnFreePort simulator;
    ASSERT_TRUE(simulator.start()) << simulator.host.readAll().toStdString();
    const QString folder = dir.filePath(QStringLiteral("uploads"));
    ASSERT_NO_FATAL_FAILURE(uploadThroughTheToolbar(control, simulator.port, folder));
    EXPECT_EQ(ShellEnv::warnings,
              QStringList{QStringLiteral("warning!|Upload failed: no project stored on the controller.")});
    EXPECT_TRUE(entries(folder).isEmpty()) << entries(folder).join(' ').toStdString();
    // The host is a separate process; it is ended and waited for here so that it does not run on
    // beside the next test.
    simulator.host.kill();
    simulator.host.waitForFinished(30000);
}

// Compares the box's size hint before and after widening. The hint must reach the width of the
// title text plus 160 pixels, and must not become smaller than it was.
TEST(MessageBoxWidth, AWarningIsAsWideAsItsTitle)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("warning!"), QStringLiteral("Upload failed."), QMessageBox::Ok);
    const int before = box.sizeHint().width();
    widenForTitle(&box);
    EXPECT_GE(box.sizeHint().width(), box.fontMetrics().horizontalAdvance(QStringLiteral("warning!")) + 160);
    EXPECT_GE(box.sizeHint().width(), before);
}
