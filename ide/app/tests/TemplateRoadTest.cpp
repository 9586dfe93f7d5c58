// A template project of the program folder on the assembled IDE: opened through
// the File menu, its save asks first. Cancel writes nothing; "Save as." asks for
// a name and a folder and opens the copy written there, with the template's
// program. The shipped template stays as it was.
#include "AssembledApp.h"
#include "RoadDialogs.h"

#include "app/ApplicationAssembly.h"
#include "foundation/AppSettings.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "shell/ProgrammingMainWindow.h"
#include "shell/SaveTemplateDialog.h"
#include "tree/ProjectTreeWidget.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

using namespace road;

namespace {

// A file that cannot be opened reads as empty, so a missing copy shows up where its content is
// checked, not here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The template question: what it offers noted, then OK on its default or Cancel.
Answers::Step answerTemplateQuestion(bool ok, bool *offeredSaveAs)
{
    // The step runs later, once the dialog is up, and writes through the pointer. The caller's
    // bool must therefore outlive it and means something only after waitForAnswers.
    return answer<SaveTemplateDialog>([ok, offeredSaveAs](SaveTemplateDialog *dialog) {
        // A radio button that is not found counts as not offered, so the test fails on its own
        // check instead of on a null pointer.
        auto *saveAs = dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_saveAs"));
        *offeredSaveAs = saveAs && saveAs->isChecked();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        // ASSERT_TRUE leaves only this step, not the test that queued it.
        ASSERT_TRUE(buttons);
        QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    });
}

// The template folder's entries but for the empty build folders that an open
// project's compiler makes beside its file.
QMap<QString, QByteArray> templateState(const QString &folder)
{
    QMap<QString, QByteArray> state = folderState(folder);
    // Only an empty build folder is dropped. Once a file lies in it, the entry stays and counts as
    // a change. A folder that does not exist also counts as empty, and removing its absent key
    // does nothing.
    for (const QString &build : {QStringLiteral("build"), QStringLiteral("buildx86")})
        if (QDir(folder + QLatin1Char('/') + build).isEmpty())
            state.remove(build);
    return state;
}

// The shipped template put back as it was, whatever a failing road wrote into it.
struct KeptFolder
{
    // Reads the whole tree into memory. A file that cannot be read is listed in entries but not in
    // files, so the destructor neither deletes nor rewrites it.
    explicit KeptFolder(const QString &path) : folder(path)
    {
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            entries << entry;
            QFile f(entry);
            if (!QFileInfo(entry).isDir() && f.open(QIODevice::ReadOnly))
                files.insert(entry, f.readAll());
        }
    }
    ~KeptFolder()
    {
        // What is new is listed first and deleted afterwards, so the walk is not disturbed by its
        // own deletions.
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        QStringList made;
        while (it.hasNext()) {
            const QString entry = it.next();
            if (!entries.contains(entry))
                made.prepend(entry); // the deepest first
        }
        // The walk meets a folder before its contents, and prepending turns that round: a new
        // build and build/config.bin stand here as build/config.bin, build. rmdir takes only an
        // empty folder, so the file has to go first.
        for (const QString &entry : made) {
            if (QFileInfo(entry).isDir())
                QDir().rmdir(entry);
            else
                QFile::remove(entry);
        }
        for (auto f = files.cbegin(); f != files.cend(); ++f) {
            QFile file(f.key());
            // A file that still holds its bytes is left alone and not rewritten.
            if (file.open(QIODevice::ReadOnly) && file.readAll() == f.value())
                continue;
            // A QFile that is open cannot be opened again in another mode. Opening for writing
            // also makes a deleted file anew.
            file.close();
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(f.value());
        }
    }
    QString folder;
    QStringList entries;
    QMap<QString, QByteArray> files;
};

// The settings outlive a single test, so SetUp notes what a road changes in them and TearDown puts
// it back.
class TemplateRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        control = assembly()->control();
        ASSERT_FALSE(control->isProjectOpen());
        ASSERT_TRUE(base.isValid());
        Answers::clear();
        settings = AppSettings::instance();
        lastOpenDir = settings->getLastOpenDir();
        lastProjectDir = settings->getLastProjectDir();
        recent = settings->getRecentProjects();
    }
    void TearDown() override
    {
        // The project is closed before the folder is restored: an open one can still make build
        // folders there, and these would then stay behind.
        if (control->isProjectOpen())
            closeWithoutSaving();
        kept.reset();
        // Only paths added since SetUp are taken out; those the list held before remain.
        for (const QString &p : settings->getRecentProjects())
            if (!recent.contains(p))
                settings->removeRecentProject(p);
        settings->setLastOpenDir(lastOpenDir);
        settings->setLastProjectDir(lastProjectDir);
    }

    MainProcessControl *control = nullptr;
    AppSettings *settings = nullptr;
    QTemporaryDir base;
    QString lastOpenDir;
    QString lastProjectDir;
    QStringList recent;
    const QString folder = QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker");
    // Declared after folder, since members are initialised in that order and this one reads it.
    // The snapshot is thus taken while the fixture is built, before any project is opened.
    std::unique_ptr<KeptFolder> kept = std::make_unique<KeptFolder>(folder);
};

} // namespace

// Each answer is queued before the action that raises its dialog is pressed, and waitForAnswers
// comes before the outcome is looked at.
TEST_F(TemplateRoad, SavingATemplateAsksAndWritesOnlyTheCopyTheUserNames)
{
    const QString templateFile = folder + QStringLiteral("/Blinker.vantrelprj");
    ASSERT_TRUE(QFileInfo::exists(templateFile));
    // Taken before the project is opened, so that opening, cancelling and both later saves are
    // measured against the same state.
    const QMap<QString, QByteArray> shipped = templateState(folder);

    Answers::push(QStringLiteral("open dialog"), chooseFile(templateFile));
    press(QStringLiteral("action_open_project"));
    ASSERT_TRUE(waitForAnswers());
    ASSERT_TRUE(control->isProjectOpen());
    ASSERT_EQ(control->getProjectFilePath(), templateFile);
    EXPECT_EQ(changedEntries(templateState(folder), shipped), "");

    // Cancelled: nothing saved, the template still open.
    bool offeredSaveAs = false;
    Answers::push(QStringLiteral("template question"), answerTemplateQuestion(false, &offeredSaveAs));
    press(QStringLiteral("action_save_project"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_TRUE(offeredSaveAs);
    EXPECT_EQ(control->getProjectFilePath(), templateFile);
    EXPECT_EQ(changedEntries(templateState(folder), shipped), "");

    // "Save as.": the copy under the name and in the folder typed, opened.
    offeredSaveAs = false;
    // The answers are queued in the order the dialogs come: OK on the template question leads to
    // the one for name and folder.
    Answers::push(QStringLiteral("template question"), answerTemplateQuestion(true, &offeredSaveAs));
    Answers::push(QStringLiteral("save as dialog"), nameProject(QStringLiteral("Conveyor"), base.path()));
    press(QStringLiteral("action_save_project"));
    ASSERT_TRUE(waitForAnswers());
    EXPECT_TRUE(offeredSaveAs);
    // The name typed serves twice: Conveyor becomes a folder in base and the project file inside
    // it, Conveyor/Conveyor.vantrelprj.
    const QString copy = base.filePath(QStringLiteral("Conveyor"));
    const QString copyFile = copy + QStringLiteral("/Conveyor.vantrelprj");
    // The copy may still be opening when the last dialog has been answered, so its path is polled
    // for up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->getProjectFilePath() == copyFile; }, 30000))
        << control->getProjectFilePath().toStdString();
    // The project file is renamed in the copy, not written beside one with the template's name.
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("/Blinker.vantrelprj")));
    QDomDocument project;
    ASSERT_TRUE(project.setContent(readAll(copyFile)));
    EXPECT_EQ(project.documentElement().attribute(QStringLiteral("deviceName")), QStringLiteral("NOXA-2DE-16124"));
    // The template's program, with its description.
    QDomDocument plc;
    ASSERT_TRUE(plc.setContent(readAll(copy + QStringLiteral("/plc.xml"))));
    QStringList pous;
    const QDomNodeList pouElements = plc.elementsByTagName(QStringLiteral("pou"));
    // Each pou becomes its type and name in one text, such as "program main". Comparing the whole
    // list also catches an additional pou or one of another type.
    for (int i = 0; i < pouElements.size(); ++i)
        pous << pouElements.at(i).toElement().attribute(QStringLiteral("pouType")) + QLatin1Char(' ')
                    + pouElements.at(i).toElement().attribute(QStringLiteral("name"));
    EXPECT_EQ(pous, QStringList(QStringLiteral("program main")));
    EXPECT_TRUE(readAll(copyFile).contains("counts up every cycle"));
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/display.xml")).isFile());
    QTreeView *tree = window()->programmingWindow()->getProjectTreeWidget();
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), QStringLiteral("Conveyor.vantrelprj"));
    // value(0) gives an empty text for an empty list, so the check fails instead of reading past
    // the end.
    EXPECT_EQ(settings->getRecentProjects().value(0), copyFile);

    // The copy saves in place, asking nothing; the template is as shipped.
    press(QStringLiteral("action_save_project"));
    // No answer was queued for this save, so a template question raised here would be left
    // standing as the active modal widget.
    EXPECT_TRUE(Answers::isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The build output lies beside the copy's project file, while the template's own folder is
    // compared once more below.
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/buildx86/config.bin")).isFile());
    EXPECT_EQ(changedEntries(templateState(folder), shipped), "");
}
