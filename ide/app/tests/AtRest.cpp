#include "AtRest.h"

#include "app/ApplicationAssembly.h"
#include "compile/Workbench.h"
#include "online/ModbusController.h"
#include "shell/LinkControl.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <unistd.h>

namespace rest {

namespace {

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
        const int close = line.lastIndexOf(QLatin1Char(')'));
        const QStringList fields = line.mid(close + 2).split(QLatin1Char(' '));
        if (close < 0 || fields.size() < 2 || fields.at(1) != self)
            continue;
        const QString name = line.mid(line.indexOf(QLatin1Char('(')) + 1, close - line.indexOf(QLatin1Char('(')) - 1);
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

ModbusController *link(ApplicationAssembly *assembly)
{
    return assembly->workbench().existingModbusController();
}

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

} // namespace

QStringList restlessness(ApplicationAssembly *assembly)
{
    // A link closes, a process ends and a window hides a few turns of the event loop later.
    (void)QTest::qWaitFor([assembly] { return restlessNow(assembly).isEmpty(); }, 10000);
    return restlessNow(assembly);
}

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
    assembly->control()->link()->setFirmwareVersion(QString());
    (void)QTest::qWaitFor([assembly] { return restlessNow(assembly).isEmpty(); }, 10000);
}

AtRestCheck::AtRestCheck(std::function<ApplicationAssembly *()> assembly, std::function<QStringList()> leftovers)
    : m_assembly(std::move(assembly)), m_leftovers(std::move(leftovers))
{
}

void AtRestCheck::OnTestEnd(const ::testing::TestInfo &)
{
    // Called before the result is printed: a failure here is the test's own.
    ApplicationAssembly *assembly = m_assembly();
    if (!assembly)
        return;
    QStringList left = m_leftovers ? m_leftovers() : QStringList();
    left += restlessness(assembly);
    if (left.isEmpty())
        return;
    ADD_FAILURE() << "The test left the IDE not at rest:\n  " << left.join(QStringLiteral("\n  ")).toStdString();
    bringToRest(assembly);
    const QStringList still = restlessNow(assembly);
    if (!still.isEmpty())
        ADD_FAILURE() << "The IDE could not be brought back to rest:\n  " << still.join(QStringLiteral("\n  ")).toStdString();
}

void AtRestCheck::install(std::function<ApplicationAssembly *()> assembly, std::function<QStringList()> leftovers)
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new AtRestCheck(std::move(assembly), std::move(leftovers)));
}

} // namespace rest
