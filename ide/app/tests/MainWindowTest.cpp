/*
 * Checks the one main window that ShellEnv keeps for the whole test program: its four pages, the
 * widget that moves between them, closing it, and the entries of its menus. The window and its
 * control outlive each test, so state left by one test is seen by the next. The tests therefore
 * set the page or close the project they depend on first, and the close test keeps the window's
 * signals from ending the program. Menus are compared by their texts, with separators included.
 */
#include "ShellFixture.h"

#include "compile/OutputWidget.h"
#include "core/PageWindow.h"
#include "shell/ProgrammingMainWindow.h"
#include "foundation/PublicResource.h"

#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTabWidget>

TEST(MainWindow, FourPagesEachWithFileThenSettings)
{
    MainWindow *w = ShellEnv::window;
    ASSERT_EQ(w->tabWidget()->count(), 4);
    const QStringList names = {"Configuration", "Programming", "Display", "Commissioning"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w->tabWidget()->tabText(i), names[i]);
        // Only the two ends are fixed: File comes first and Settings last, and a page may have
        // menus of its own between them.
        const QList<QAction *> menus = w->pageMainWindow(i)->menuBar()->actions();
        ASSERT_GE(menus.size(), 2);
        EXPECT_EQ(menus.first()->text(), QStringLiteral("File"));
        EXPECT_EQ(menus.last()->text(), QStringLiteral("Settings"));
    }
    EXPECT_EQ(w->windowTitle(), QStringLiteral("NorvaltPLC Studio"));
}

TEST(MainWindow, TabChangeMovesTheSharedWidgetsAndReportsThePage)
{
    MainWindow *w = ShellEnv::window;
    // The start page is set before the signal is connected, so that this change is not recorded in
    // pages.
    w->setCurrentPage(1);
    QList<int> pages;
    QMetaObject::Connection c = QObject::connect(w, &MainWindow::mainPageChanged, [&](int p) { pages << p; });
    w->setCurrentPage(2);
    // The lambda holds a reference to the local list while the window lives on, so the connection
    // must end within this test.
    QObject::disconnect(c);
    // Indices count from 0 but the signal counts from 1: page index 2 is reported as 3.
    EXPECT_EQ(pages, QList<int>({3}));
    QWidget *output = w->pageWindow(2)->outputDockWidget();
    EXPECT_NE(output, nullptr);
    // There is one output widget for the pages, so the page that was left no longer has it.
    EXPECT_EQ(w->pageWindow(1)->outputDockWidget(), nullptr);
    // Valid indices are 0 to 3. Both 4 and -1 are ignored, and the page stays at 2.
    w->setCurrentPage(4);
    w->setCurrentPage(-1);
    EXPECT_EQ(w->currentPage(), 2);
    w->setCurrentPage(1);
}

TEST(MainWindow, ClosingWithoutProjectAsksNothing)
{
    MainProcessControl *control = ShellEnv::assembly->control();
    // A project left open by an earlier test is closed first, with No for whatever it asks. Those
    // questions are then cleared, so the final check sees only what closing the window asks.
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    ShellEnv::questions.clear();
    ShellEnv::window->show();
    {
        // The program would end with its window: the test program's other tests still run in it.
        QSignalBlocker stay(ShellEnv::window);
        EXPECT_TRUE(ShellEnv::window->close());
    }
    EXPECT_TRUE(ShellEnv::questions.isEmpty());
}

namespace {
QStringList entryTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}
} // namespace

TEST(MainWindow, FileAndSettingsMenusHoldTheirEntriesInOrder)
{
    MainProcessControl *control = ShellEnv::assembly->control();
    const QStringList file = entryTexts(control->getFileMenu());
    const QStringList expected = {"New project", "Open project", "Close Project", "-", "Save project",
                                  "Save Project As...", "-", "Switch device type", "Security", "-",
                                  "Compile project", "Connect", "Download code", "Upload Project",
                                  "Live debug mode", "Simulation mode", "-", "Recent Projects", "-",
                                  "Appliction examples"};
    EXPECT_EQ(file, expected);

    QMenu *settings = control->getSettingsMenu();
    EXPECT_EQ(entryTexts(settings), QStringList({"Preferences...", "PLC", "-", "Help"}));
    QMenu *plc = settings->actions().at(1)->menu();
    ASSERT_NE(plc, nullptr);
    EXPECT_EQ(entryTexts(plc), QStringList({"PLC run", "Factory restoration"}));

    ProgrammingMainWindow *page = ShellEnv::window->programmingWindow();
    struct Case
    {
        bool run, ok;
        const char *text;
    };
    // The entry offers the opposite of the present state, and only a run state with ok set counts
    // as running: run without ok still reads PLC run.
    for (const Case &c : {Case{true, true, "PLC stop"}, Case{false, true, "PLC run"}, Case{true, false, "PLC run"}}) {
        page->plcRun()->setPlcRunStatusFlag(c.run, c.ok);
        EXPECT_EQ(page->plcRun()->plcRunAction()->text(), QLatin1String(c.text));
    }
}
