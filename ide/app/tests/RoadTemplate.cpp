/*
 * Prepares Blinker template projects on disk and drives the assembled IDE through opening,
 * switching and closing them. TemplateRoad copies the template into its temporary folder, then
 * opens it; its teardown closes it while that folder still exists. The free functions work without
 * the fixture: templateProjectOf only writes files, while switchModel needs a project already
 * open.
 */
#include "RoadTemplate.h"

#include "app/ApplicationAssembly.h"
#include "foundation/AppSettings.h"
#include "shell/AppManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTabWidget>

namespace road {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // An unreadable file and an empty one give the same result, so a caller cannot tell them
    // apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString fileText(const QString &path) { return QString::fromUtf8(fileBytes(path)); }

ClosedAtEnd::~ClosedAtEnd()
{
    if (assembly() && assembly()->control()->isProjectOpen())
        closeWithoutSaving();
}

namespace {
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The size comparison catches a short write, and the flush brings out an error still held in
    // the buffer, which closing in the destructor would not report.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}
} // namespace

QString templateProjectOf(const QString &folder, const QString &model, const QByteArray &display)
{
    if (!QDir().mkpath(folder) || !copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), folder))
        return QString();
    const QString path = QDir(folder).filePath(QStringLiteral("Blinker.vantrelprj"));
    // Replaces the project file just copied from the template. Both %1 places take the one model
    // argument, inserted without XML escaping.
    const QByteArray record = QStringLiteral("<project deviceName=\"%1\">\n <prjProperties/>\n <files/>\n"
                                             " <configuration deviceTypeName=\"%1\"/>\n</project>\n")
                                  .arg(model)
                                  .toUtf8();
    if (!writeFile(path, record))
        return QString();
    if (!display.isEmpty() && !writeFile(QDir(folder).filePath(QStringLiteral("display.xml")), display))
        return QString();
    return path;
}

void switchModel(const QString &model)
{
    MainProcessControl *control = assembly()->control();
    ASSERT_TRUE(control->isProjectOpen());
    if (control->getAppManager()->getDeviceTypeName() != model) {
        // Kept only to compare addresses, never dereferenced: an open project under a different
        // manager shows that the switch has finished.
        const void *before = control->getAppManager();
        control->switchTarget(model);
        ASSERT_TRUE(QTest::qWaitFor([&] { return control->isProjectOpen() && control->getAppManager() != before; },
                                    30000));
    }
    ASSERT_EQ(control->getAppManager()->getDeviceTypeName(), model);
}

void TemplateRoad::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // Answers left queued by an earlier test must not reach this one's dialogs.
    Answers::clear();
    ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir.path()));
    projectFile = dir.filePath(QStringLiteral("Blinker.vantrelprj"));
    openProject();
}

void TemplateRoad::TearDown()
{
    closeWithoutSaving();
    AppSettings::instance()->removeRecentProject(projectFile);
}

void TemplateRoad::openProject()
{
    assembly()->openFromCommandLine(projectFile);
    ASSERT_TRUE(assembly()->control()->isProjectOpen());
}

void TemplateRoad::showPage(int tab)
{
    QTabBar *tabs = window()->tabWidget()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
    ASSERT_EQ(window()->currentPage(), tab);
}

} // namespace road
