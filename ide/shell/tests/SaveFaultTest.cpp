// A project's save on a disk that fails: every step of every file it writes
// failed in turn (as SQLite's I/O-error tests do), the disk filling up at every
// write, and the saving process killed at random points; after each, the
// project opens as it was before the save or as the save left it, never a mix
// of both and never an empty file. The same for the files the IDE writes alone:
// the watch list, the favourites, the settings file and a library export.
#include "shell/AppManager.h"
#include "foundation/tests/StepFaults.h"
#include "core/tests/ScriptedPrompts.h"
#include "compile/Workbench.h"
#include "foundation/AppSettings.h"
#include "foundation/FileWriteBatch.h"
#include "foundation/PublicResource.h"
#include "hmi/DisplayManager.h"
#include "online/WatchWindowManager.h"
#include "project/Project.h"
#include "tree/PouLibraryExport.h"
#include "tree/ProjectManager.h"
#include "tree/library/LibraryFavoriteTree.h"
#include "testseed.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace {

// The program's workbench, made in main(): the program folder and catalogues the projects read.
Workbench *theWorkbench = nullptr;

using Files = QMap<QString, QByteArray>;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below the folder, hidden ones too; the time of the save blanked.
Files filesIn(const QString &folder)
{
    static const QRegularExpression stamp(QStringLiteral("<editInfo>[^<]*</editInfo>"));
    Files files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray bytes = readAll(path);
        if (path.endsWith(QLatin1String(".vantrelprj")) || path.endsWith(QLatin1String("plc.xml")))
            bytes = QString::fromUtf8(bytes).replace(stamp, QStringLiteral("<editInfo/>")).toUtf8();
        files.insert(QDir(folder).relativeFilePath(path), bytes);
    }
    return files;
}

void lay(const QString &folder, const Files &files)
{
    QDir(folder).removeRecursively();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = folder + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(it.value()), it.value().size());
    }
}

// What differs between two states of the folder, for a failure's message.
std::string difference(const Files &now, const Files &before, const Files &after)
{
    QStringList out;
    QStringList names = now.keys() + before.keys() + after.keys();
    names.removeDuplicates();
    for (const QString &name : names) {
        const char *as = !now.contains(name)                   ? "missing"
                         : now.value(name) == before.value(name) ? (before.value(name) == after.value(name) ? "" : "old")
                         : now.value(name) == after.value(name)  ? "new"
                                                                 : "neither";
        if (*as)
            out << name + QStringLiteral(": ") + QLatin1String(as);
    }
    return out.join(QStringLiteral(", ")).toStdString();
}

const QString templateFolder = QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker");

// The changes the save carries into the program part, the project file, the display and the watch list.
void edit(AppManager *app)
{
    Project *project = app->getProjectManager()->project();
    ASSERT_NE(project->addCfcProgram(QStringLiteral("Second")), nullptr);
    app->getProjectManager()->setProjectDescription(QStringLiteral("saved again"));
    ASSERT_NE(app->displayManager(), nullptr);
    app->displayManager()->createPage(QStringLiteral("page2"));
    app->getWatchManager()->addVariable(QStringLiteral("Watched"));
}

class SaveFault : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("Blinker"));
        file = folder + QStringLiteral("/Blinker.vantrelprj");
        QDir().mkpath(folder);
        for (const QString &name : QDir(templateFolder).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(templateFolder + QLatin1Char('/') + name, folder + QLatin1Char('/') + name));
        prompts.onWarning = [this](const QString &, const QString &text) { warnings << text; };
        // The project as the IDE wrote it, then the same project edited and saved.
        std::unique_ptr<AppManager> app(open());
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(app->saveProject()) << app->lastError().toStdString();
        oldFiles = filesIn(folder);
        edit(app.get());
        {
            StepFaults count;
            ASSERT_TRUE(app->saveProject()) << app->lastError().toStdString();
            steps = count.count();
            writes = count.writes();
        }
        newFiles = filesIn(folder);
        for (const char *changed : {"Blinker.vantrelprj", "plc.xml", "display.xml", "watch.xml"})
            ASSERT_NE(oldFiles.value(QLatin1String(changed)), newFiles.value(QLatin1String(changed))) << changed;
        ASSERT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }

    AppManager *open() { return AppManager::loadProject(*theWorkbench, nullptr, file, prompts); }

    // The edited project saved with the disk failing as the faults say. The project keeps
    // its changes in memory whatever the save says: nothing is lost, a later save writes it.
    struct Save
    {
        bool saved = false;
        QString error;
    };
    Save faultySave(StepFaults::Action action, int at, int error, bool writesOnly)
    {
        lay(folder, oldFiles);
        std::unique_ptr<AppManager> app(open());
        EXPECT_NE(app, nullptr);
        if (!app)
            return {};
        edit(app.get());
        Save result;
        {
            StepFaults faults(action, at, error, writesOnly);
            result.saved = app->saveProject();
            EXPECT_TRUE(faults.hit());
        }
        EXPECT_NE(app->getProjectManager()->project()->findPou(QStringLiteral("Second")), nullptr);
        if (!result.saved)
            result.error = app->lastError();
        return result;
    }

    // Opened as a user opens it: the old project or the saved one, whole; the saved one
    // only when the save said it saved.
    void expectOldOrNew(const std::string &what, bool saved = false)
    {
        std::unique_ptr<AppManager> app(open());
        ASSERT_NE(app, nullptr) << what << ": " << warnings.join(QLatin1Char('\n')).toStdString();
        const Files now = filesIn(folder);
        if (saved)
            EXPECT_TRUE(now == newFiles) << what << ", reported saved: " << difference(now, oldFiles, newFiles);
        else
            EXPECT_TRUE(now == oldFiles || now == newFiles) << what << ": " << difference(now, oldFiles, newFiles);
        if (now == newFiles)
            EXPECT_NE(app->getProjectManager()->project()->findPou(QStringLiteral("Second")), nullptr) << what;
    }

    QTemporaryDir dir;
    QString folder, file;
    ScriptedPrompts prompts;
    QStringList warnings;
    Files oldFiles, newFiles;
    int steps = 0, writes = 0;
};

} // namespace

TEST_F(SaveFault, EveryFailedStepOfASaveLeavesTheOldProjectOrTheNew)
{
    ASSERT_GT(steps, 10);
    for (int n = 1; n <= steps; ++n) {
        const Save save = faultySave(StepFaults::Fail, n, EIO, false);
        // Only the end of the journal may fail unseen: the new files are all in place by then.
        if (!save.saved)
            EXPECT_TRUE(save.error.contains(QLatin1String("Input/output error"))) << n << ": " << save.error.toStdString();
        expectOldOrNew("step " + std::to_string(n), save.saved);
    }
}

TEST_F(SaveFault, ADiskThatFillsUpAtAnyWriteIsReportedAndLeavesTheOldProject)
{
    ASSERT_GT(writes, 3);
    for (int n = 1; n <= writes; ++n) {
        const Save save = faultySave(StepFaults::FillDisk, n, ENOSPC, true);
        EXPECT_FALSE(save.saved) << n;
        const QString &error = save.error;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write ") + folder)) << n << ": " << error.toStdString();
        EXPECT_TRUE(error.endsWith(QLatin1String(": No space left on device"))) << n << ": " << error.toStdString();
        std::unique_ptr<AppManager> app(open());
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(filesIn(folder), oldFiles) << "write " << n << ": " << difference(filesIn(folder), oldFiles, newFiles);
    }
}

// Run by the test below in a process of its own, killed before a step of the save.
TEST(SaveFaultChild, DISABLED_SavesTheEditedProject)
{
    const QString file = qEnvironmentVariable("NOXA_SAVE_FAULT_PROJECT");
    ASSERT_FALSE(file.isEmpty()) << "run by SaveFault.AKillAtRandomPointsOfASaveLeavesTheOldProjectOrTheNew";
    ScriptedPrompts prompts;
    std::unique_ptr<AppManager> app(AppManager::loadProject(*theWorkbench, nullptr, file, prompts));
    ASSERT_NE(app, nullptr);
    edit(app.get());
    StepFaults faults(StepFaults::Kill, qEnvironmentVariableIntValue("NOXA_SAVE_FAULT_KILL_AT"));
    EXPECT_TRUE(app->saveProject());
}

TEST_F(SaveFault, AKillAtRandomPointsOfASaveLeavesTheOldProjectOrTheNew)
{
    std::mt19937 random(testseed::seed("SaveFault.AKillAtRandomPointsOfASaveLeavesTheOldProjectOrTheNew"));
    // The last step always, the others at random.
    QList<int> points{steps};
    for (int i = 0; i < 7; ++i)
        points << int(random() % unsigned(steps)) + 1;
    for (const int n : qAsConst(points)) {
        lay(folder, oldFiles);
        const ChildRun child = runChildTests(QStringLiteral("SaveFaultChild.*Project"), dir.filePath(QStringLiteral("tmp")),
            {{QStringLiteral("NOXA_SAVE_FAULT_PROJECT"), file}, {QStringLiteral("NOXA_SAVE_FAULT_KILL_AT"), QString::number(n)}});
        ASSERT_TRUE(child.finished) << child.output.toStdString();
        EXPECT_TRUE(child.killed) << "step " << n << ": " << child.output.toStdString();
        expectOldOrNew("killed before step " + std::to_string(n));
    }
}

namespace {

// A file the IDE writes on its own: its old content, then the new one written.
struct Writer
{
    const char *name;
    QString file; // below the test's folder
    std::function<bool(const QString &path, QString *error)> writeOld, writeNew;
};

QList<Writer> writers(AppManager *app)
{
    QList<Writer> list;
    list.append({"watch list", QStringLiteral("watch.xml"),
                 [](const QString &path, QString *error) {
                     WatchWindowManager watch;
                     watch.addVariable(QStringLiteral("First"));
                     return watch.saveXml(path, error);
                 },
                 [](const QString &path, QString *error) {
                     WatchWindowManager watch;
                     watch.addVariable(QStringLiteral("First"));
                     watch.addVariable(QStringLiteral("Second"));
                     return watch.saveXml(path, error);
                 }});
    auto favourites = [](int folders) {
        return [folders](const QString &path, QString *error) {
            LibraryFavoriteTree tree;
            ScriptedPrompts told;
            told.onWarning = [error](const QString &, const QString &text) { *error = text; };
            tree.setPrompts(&told);
            tree.setFilePath(path);
            QByteArray file = "<FavoritesTree><FavoritesBar name=\"Favorites\">";
            for (int i = 0; i < folders; ++i)
                file += "<Folder name=\"Folder" + QByteArray::number(i) + "\"/>";
            EXPECT_TRUE(tree.readFavorites(file + "</FavoritesBar></FavoritesTree>"));
            return tree.saveFavorites() && error->isEmpty();
        };
    };
    list.append({"favourites", QStringLiteral("FavoritesTree.xml"), favourites(1), favourites(2)});
    auto setting = [](const char *value) {
        return [value](const QString &path, QString *error) {
            AppSettings settings(path);
            settings.setLastProjectDir(QLatin1String(value));
            *error = settings.lastError();
            return error->isEmpty();
        };
    };
    list.append({"settings", QStringLiteral("cfg/config.ini"), setting("/old"), setting("/new")});
    Project *project = app->getProjectManager()->project();
    auto library = [project](QStringList names) {
        return [project, names](const QString &path, QString *error) {
            QList<PlcPou *> pous;
            for (const QString &name : names)
                pous << project->findPou(name);
            return writePouLibrary(path, pous, error);
        };
    };
    list.append({"library export", QStringLiteral("export.poulib"), library({QStringLiteral("main")}),
                 library({QStringLiteral("main"), QStringLiteral("Second")})});
    return list;
}

} // namespace

// Each file the IDE writes alone: every step failed, a full disk at every write, and
// its process killed at random steps; the file is the old one or the new one, whole.
TEST_F(SaveFault, TheFilesWrittenAloneAreOldOrNewWhateverFails)
{
    std::unique_ptr<AppManager> app(open());
    ASSERT_NE(app, nullptr);
    Project *project = app->getProjectManager()->project();
    if (!project->findPou(QStringLiteral("Second")))
        ASSERT_NE(project->addCfcProgram(QStringLiteral("Second")), nullptr);
    std::mt19937 random(testseed::seed("SaveFault.TheFilesWrittenAloneAreOldOrNewWhateverFails"));
    const QList<Writer> list = writers(app.get());
    for (int w = 0; w < list.size(); ++w) {
        const Writer &writer = list.at(w);
        SCOPED_TRACE(writer.name);
        const QString place = dir.filePath(QStringLiteral("alone"));
        const QString path = place + QLatin1Char('/') + writer.file;
        QDir(place).removeRecursively();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        ASSERT_TRUE(writer.writeNew(path, &error)) << error.toStdString();
        const QByteArray after = readAll(path);
        QDir(place).removeRecursively();
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(writer.writeOld(path, &error)) << error.toStdString();
        const QByteArray before = readAll(path);
        ASSERT_NE(before, after);
        int count = 0, written = 0;
        {
            StepFaults steps;
            ASSERT_TRUE(writer.writeNew(path, &error)) << error.toStdString();
            count = steps.count();
            written = steps.writes();
        }
        const Files done = filesIn(place);
        // The new file only when the writer said it wrote it.
        auto expectOldOrNew = [&](const std::string &what, bool wrote) {
            const Files now = filesIn(place);
            if (wrote)
                EXPECT_TRUE(now.value(writer.file) == after) << what << ", reported written";
            else
                EXPECT_TRUE(now.value(writer.file) == before || now.value(writer.file) == after) << what;
            EXPECT_EQ(now.keys(), done.keys()) << what; // nothing left beside it
        };
        auto layOld = [&] {
            QDir(place).removeRecursively();
            QDir().mkpath(QFileInfo(path).absolutePath());
            QString ignored;
            ASSERT_TRUE(writer.writeOld(path, &ignored));
        };
        for (int n = 1; n <= count; ++n) {
            layOld();
            bool wrote = false;
            {
                StepFaults faults(StepFaults::Fail, n, EIO);
                error.clear();
                wrote = writer.writeNew(path, &error);
            }
            expectOldOrNew("step " + std::to_string(n), wrote);
        }
        for (int n = 1; n <= written; ++n) {
            layOld();
            {
                StepFaults faults(StepFaults::FillDisk, n, ENOSPC, true);
                error.clear();
                EXPECT_FALSE(writer.writeNew(path, &error));
            }
            EXPECT_TRUE(error.contains(QLatin1String("No space left on device"))) << error.toStdString();
            EXPECT_EQ(readAll(path), before) << "write " << n;
            expectOldOrNew("write " + std::to_string(n), false);
        }
        for (int round = 0; round < 3; ++round) {
            const int n = int(random() % unsigned(count)) + 1;
            layOld();
            const ChildRun child = runChildTests(QStringLiteral("SaveFaultChild.*Alone"), dir.filePath(QStringLiteral("tmp")),
                {{QStringLiteral("NOXA_SAVE_FAULT_PROJECT"), file}, {QStringLiteral("NOXA_SAVE_FAULT_WRITER"), QString::number(w)},
                 {QStringLiteral("NOXA_SAVE_FAULT_PATH"), path}, {QStringLiteral("NOXA_SAVE_FAULT_KILL_AT"), QString::number(n)}});
            ASSERT_TRUE(child.finished) << child.output.toStdString();
            EXPECT_TRUE(child.killed) << child.output.toStdString();
            // A killed writer leaves its part beside the file: a stray, never the file.
            const Files now = filesIn(place);
            EXPECT_TRUE(now.value(writer.file) == before || now.value(writer.file) == after) << "killed at " << n;
        }
    }
}

TEST(SaveFaultChild, DISABLED_WritesTheFileAlone)
{
    const QString file = qEnvironmentVariable("NOXA_SAVE_FAULT_PROJECT");
    ASSERT_FALSE(file.isEmpty()) << "run by SaveFault.TheFilesWrittenAloneAreOldOrNewWhateverFails";
    ScriptedPrompts prompts;
    std::unique_ptr<AppManager> app(AppManager::loadProject(*theWorkbench, nullptr, file, prompts));
    ASSERT_NE(app, nullptr);
    Project *project = app->getProjectManager()->project();
    if (!project->findPou(QStringLiteral("Second")))
        ASSERT_NE(project->addCfcProgram(QStringLiteral("Second")), nullptr);
    const Writer writer = writers(app.get()).at(qEnvironmentVariableIntValue("NOXA_SAVE_FAULT_WRITER"));
    StepFaults faults(StepFaults::Kill, qEnvironmentVariableIntValue("NOXA_SAVE_FAULT_KILL_AT"));
    QString error;
    EXPECT_TRUE(writer.writeNew(qEnvironmentVariable("NOXA_SAVE_FAULT_PATH"), &error));
}

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VantrelSaveFaultTests"));
    ScriptedPrompts quiet;
    PublicResource resource(QStringLiteral(NOXA_DIST_DIR), &quiet);
    Workbench workbench(resource);
    theWorkbench = &workbench;
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    theWorkbench = nullptr;
    resource.shutdownThreads(2000);
    return result;
}
