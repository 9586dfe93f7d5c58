// A new programming page restores the links recorded in the settings: its own
// process, so that the application is assembled after the links were recorded.
#include "app/ApplicationAssembly.h"
#include "shell/MainProcessControl.h"
#include "foundation/AppSettings.h"
#include "tree/library/LibraryTree.h"
#include "shell/MainWindow.h"
#include "project/PouInterfaceStore.h"
#include "shell/ProgrammingMainWindow.h"
#include "foundation/PublicResource.h"
#include "core/tests/ScriptedPrompts.h"
#include "core/MessageBoxWidth.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardItem>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
// The test writes one library file, records two links in the settings, one to that file and one to
// a file that is absent, and then assembles the application to see what its library pane makes of
// them. main prepares the application object and the scripted prompts first. The test hands those
// prompts to the assembly through a global pointer, and their warning handler collects texts in a
// list that the test expects to stay empty.
QStringList warnings;
ScriptedPrompts *prompts = nullptr;

TEST(LibraryRestore, ANewWindowRestoresTheRecordedLinksAndDropsVanishedOnes)
{
    const QString folder = ProgrammingLibraryPane::userLibraryFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("restored.poulib"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The smallest content the checks need: one function block, Restored, with a single BOOL
    // input.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project><pous>"
               "<pou name=\"Restored\" pouType=\"functionBlock\"><interface><inputVars><variable name=\"IN\">"
               "<type><BOOL/></type></variable></inputVars></interface><body><ST/></body></pou></pous></project>");
    file.close();
    // A file left by an earlier run would turn the vanished link into a valid one.
    QFile::remove(folder + QStringLiteral("gone.poulib"));
    AppSettings *settings = AppSettings::instance();
    // Records from an earlier run would upset the count of 1 and the exact list compared below.
    for (const auto &link : settings->getUserImportLibs())
        settings->removeUserImportLib(link.first, link.second);
    // The settings hold the path in its /cfg/UserLib/ form, while the pane is expected to report
    // the same file under userLibraryFolder().
    settings->addUserImportLib(QStringLiteral("Kept"), QStringLiteral("/cfg/UserLib/restored.poulib"));
    settings->addUserImportLib(QStringLiteral("Gone"), QStringLiteral("/cfg/UserLib/gone.poulib"));

    {
        // Both links must be recorded before this point. The block's end destroys the assembly, so
        // the last two checks run without it.
        ApplicationAssembly assembly{QStringLiteral(NOXA_DIST_DIR), prompts};
        ProgrammingMainWindow *w = assembly.window()->programmingWindow();
        // Two links were recorded and one survives; stopping here on any other count protects the
        // index 0 reads below.
        ASSERT_EQ(w->libraryPane()->userLibraryCount(), 1);
        EXPECT_EQ(w->libraryPane()->userLibraryName(0), QStringLiteral("Kept"));
        EXPECT_EQ(w->libraryPane()->userLibraryPath(0), folder + QStringLiteral("restored.poulib"));
        EXPECT_TRUE(assembly.control()->getPouInterfaceStore()->contains(QStringLiteral("Restored")));
        auto *tree = w->findChild<LibraryTree *>(QStringLiteral("treeView"));
        ASSERT_NE(tree->topFolder(QStringLiteral("Kept")), nullptr);
        EXPECT_EQ(tree->topFolder(QStringLiteral("Kept"))->child(0)->text(), QStringLiteral("Restored"));
        // The vanished link must also leave the settings, not just the pane.
        EXPECT_EQ(settings->getUserImportLibs(),
                  (QList<QPair<QString, QString>> {{QStringLiteral("Kept"), QStringLiteral("/cfg/UserLib/restored.poulib")}}));
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        // One removal is expected to clear the catalogue, the file on disk and the record.
        w->libraryPane()->removeUserLibrary(0, false);
        EXPECT_FALSE(assembly.control()->getPouInterfaceStore()->contains(QStringLiteral("Restored")));
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("restored.poulib")));
    EXPECT_TRUE(settings->getUserImportLibs().isEmpty());
}
} // namespace

int main(int argc, char **argv)
{
    // Set before the application is made, so that standard paths looked up from then on point to
    // Qt's test locations instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    const std::unique_ptr<QApplication> app = ApplicationAssembly::makeApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ScriptedPrompts scripted;
    scripted.onWarning = [](const QString &title, const QString &text) { warnings << title + QLatin1Char('|') + text; };
    // A prompt without a scripted answer fails the test.
    scripted.onUnscripted = [](const QString &asked) { ADD_FAILURE() << "Nothing answers " << asked.toStdString(); };
    prompts = &scripted;
    const int code = RUN_ALL_TESTS();
    prompts = nullptr;
    return code;
}
