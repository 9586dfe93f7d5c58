/*
 * Checks, after a test has run, whether the application is back in its idle state, and forces it
 * there if not. One function takes a snapshot of what is still open or running, as a list of texts
 * where an empty list means rest. The waiting and the clean-up both poll that snapshot. Settings
 * are handled apart from it, as raw file bytes taken at test start and compared at test end. The
 * listener ties these together: collect, report, tidy up, restore the settings, then look once
 * more.
 */
#include "AtRest.h"

#include "app/ApplicationAssembly.h"
#include "compile/Workbench.h"
#include "foundation/AppSettings.h"
#include "online/ModbusController.h"
#include "shell/LinkControl.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <unistd.h>

namespace rest {

namespace {

// The pid is what bringToRest kills; the text is what a failure prints.
struct Child
{
    qint64 pid;
    QString text;
};

// The processes whose parent is this one, as the system lists them.
QList<Child> childProcesses()
{
    QList<Child> children;
    const QString self = QString::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...; the name may hold spaces and parentheses.
        const QString line = QString::fromLocal8Bit(stat.readAll());
        // The last parenthesis ends the name, whatever the name holds. From "42 (my (x) app) S 7
        // ..." the text two characters past it splits into "S", "7", ..., so field 0 is the state
        // and field 1 the parent's pid.
        const int close = line.lastIndexOf(QLatin1Char(')'));
        const QStringList fields = line.mid(close + 2).split(QLatin1Char(' '));
        if (close < 0 || fields.size() < 2 || fields.at(1) != self)
            continue;
        const QString name = line.mid(line.indexOf(QLatin1Char('(')) + 1, close - line.indexOf(QLatin1Char('(')) - 1);
        // Name and state go in with one arg call, so a percent sign followed by a digit in a
        // process name is not taken for a placeholder.
        children.append({pid, QStringLiteral("child process %1 (%2, state %3)").arg(pid).arg(name, fields.at(0))});
    }
    return children;
}

// The windows shown besides the main window; a tooltip hides by itself.
QList<QWidget *> openWindows(ApplicationAssembly *assembly)
{
    QList<QWidget *> open;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != assembly->window() && !w->inherits("QTipLabel"))
            open.append(w);
    }
    return open;
}

QString described(QWidget *w)
{
    return QStringLiteral("window %1 \"%2\"%3")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(),
             w->isModal() || w == QApplication::activeModalWidget() ? QStringLiteral(" (modal)") : QString());
}

// Null when there is no controller yet; callers test for it and count that as a closed link.
ModbusController *link(ApplicationAssembly *assembly)
{
    return assembly->workbench().existingModbusController();
}

// A single look without waiting. Each finding is its own entry, and an open project gives exactly
// one, which restlessness relies on when it counts them.
QStringList restlessNow(ApplicationAssembly *assembly)
{
    QStringList left;
    MainProcessControl *control = assembly->control();
    if (control->isProjectOpen())
        left << QStringLiteral("project open: ") + control->getProjectFilePath();
    if (ModbusController *c = link(assembly)) {
        if (c->modbusState() != ModbusWorker::Unconnected)
            left << QStringLiteral("link in state %1 (3 is unconnected)").arg(c->modbusState());
        if (c->statusTimerActive())
            left << QStringLiteral("the link's run-status poll runs");
    }
    // What a controller told goes with the link: a firmware page opened next would show it.
    const ModbusController *c = link(assembly);
    if ((!c || c->modbusState() == ModbusWorker::Unconnected) && !control->link()->getFirmwareVersion().isEmpty())
        left << QStringLiteral("firmware version %1 known with the link closed").arg(control->link()->getFirmwareVersion());
    for (const Child &child : childProcesses())
        left << child.text;
    for (QWidget *w : openWindows(assembly))
        left << described(w);
    return left;
}

// A file that cannot be opened gives the same empty bytes as an empty file.
QByteArray settingsBytes()
{
    QFile f(AppSettings::instance()->fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QSettings parses a file by name, so the bytes go through a temporary one, and the values are
// copied out before its folder is removed. The map is empty if that file cannot be written.
QMap<QString, QVariant> settingsOf(const QByteArray &bytes)
{
    QTemporaryDir dir;
    QMap<QString, QVariant> values;
    QFile f(dir.filePath(QStringLiteral("config.ini")));
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return values;
    // Closing flushes the buffered bytes, which QSettings would otherwise not find in the file.
    f.close();
    QSettings s(f.fileName(), QSettings::IniFormat);
    for (const QString &key : s.allKeys())
        values.insert(key, s.value(key));
    return values;
}

// The keys whose values differ, as "key: was, now". What the IDE records of itself whenever a
// project opens, a file is chosen or a link opens (the recent list, the last folders, the last
// link's kind) is not a setting the user made: every test that opens one changes it, as every
// user does.
QStringList changedSettings(const QByteArray &before, const QByteArray &after)
{
    static const QStringList records = {QStringLiteral("app/recentProjList"), QStringLiteral("app/lastProjDir"),
                                        QStringLiteral("app/lastOpenDir"), QStringLiteral("tcp/lastModbusCommType")};
    const QMap<QString, QVariant> was = settingsOf(before), now = settingsOf(after);
    // Keys of both sides, so that an added or a removed key counts too: the side lacking it yields
    // an invalid value, shown as "". Without removing duplicates, a key on both sides would be
    // told twice.
    QStringList keys = was.keys() + now.keys();
    keys.removeDuplicates();
    QStringList changed;
    for (const QString &key : keys)
        if (!records.contains(key) && was.value(key) != now.value(key))
            changed << QStringLiteral("a setting the test changed: %1: \"%2\", now \"%3\"")
                           .arg(key, was.value(key).toStringList().join(','), now.value(key).toStringList().join(','));
    return changed;
}

void restoreSettings(const QByteArray &bytes)
{
    QFile f(AppSettings::instance()->fileName());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

// Waits up to ten seconds, but stops early when the open project is the only entry. With a project
// and a child process there are two entries, so it waits on for the process.
QStringList restlessness(ApplicationAssembly *assembly)
{
    // A link closes, a process ends and a window hides a few turns of the event loop later;
    // an open project stays open.
    (void)QTest::qWaitFor([assembly] {
        const QStringList left = restlessNow(assembly);
        return left.isEmpty() || (left.size() == 1 && assembly->control()->isProjectOpen());
    }, 10000);
    return restlessNow(assembly);
}

// Leaves the settings alone; the caller restores them.
void bringToRest(ApplicationAssembly *assembly)
{
    for (QWidget *w : openWindows(assembly)) {
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        else
            w->close();
    }
    assembly->control()->closeProject();
    if (ModbusController *c = link(assembly); c && c->modbusState() != ModbusWorker::Unconnected)
        c->closeConnection();
    for (const Child &child : childProcesses())
        ::kill(pid_t(child.pid), SIGKILL);
    (void)QTest::qWaitFor([assembly] {
        const ModbusController *c = link(assembly);
        return !c || c->modbusState() == ModbusWorker::Unconnected;
    }, 10000);
    // Cleared after the wait for the link, because restlessNow counts a version still known once
    // the link is closed and the last wait would then run its full time.
    assembly->control()->link()->setFirmwareVersion(QString());
    (void)QTest::qWaitFor([assembly] { return restlessNow(assembly).isEmpty(); }, 10000);
}

KeptSettings::KeptSettings() : m_bytes(settingsBytes()) { }

KeptSettings::~KeptSettings()
{
    // An unchanged file is not rewritten.
    if (settingsBytes() != m_bytes)
        restoreSettings(m_bytes);
}

// The assembly is asked for at each test's end rather than kept as a pointer; leftovers may be an
// empty function.
AtRestCheck::AtRestCheck(std::function<ApplicationAssembly *()> assembly, std::function<QStringList()> leftovers)
    : m_assembly(std::move(assembly)), m_leftovers(std::move(leftovers))
{
}

void AtRestCheck::OnTestStart(const ::testing::TestInfo &)
{
    m_settings = settingsBytes();
}

void AtRestCheck::OnTestEnd(const ::testing::TestInfo &)
{
    // Called before the result is printed: a failure here is the test's own.
    ApplicationAssembly *assembly = m_assembly();
    // Without an assembly nothing is checked, the leftovers included.
    if (!assembly)
        return;
    QStringList left = m_leftovers ? m_leftovers() : QStringList();
    left += restlessness(assembly);
    // Read after the wait, so that what is written while things settle counts as the test's.
    const QByteArray settings = settingsBytes();
    // Differing bytes alone are no failure: if only the recent list changed, the list of changes
    // stays empty.
    const QStringList changed = settings != m_settings ? changedSettings(m_settings, settings) : QStringList();
    left += changed;
    if (left.isEmpty())
        return;
    ADD_FAILURE() << "The test left the IDE not at rest:\n  " << left.join(QStringLiteral("\n  ")).toStdString();
    bringToRest(assembly);
    // Restored after the clean-up, so that anything written while closing is overwritten as well.
    // The whole file goes back, including the records that changedSettings passes over.
    if (!changed.isEmpty())
        restoreSettings(m_settings);
    const QStringList still = restlessNow(assembly);
    if (!still.isEmpty())
        ADD_FAILURE() << "The IDE could not be brought back to rest:\n  " << still.join(QStringLiteral("\n  ")).toStdString();
}

// GoogleTest calls end events in reverse order of the listeners, so one appended here runs before
// the default printer.
void AtRestCheck::install(std::function<ApplicationAssembly *()> assembly, std::function<QStringList()> leftovers)
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new AtRestCheck(std::move(assembly), std::move(leftovers)));
}

} // namespace rest
