// The road prompts themselves: what the IDE asks through them opens as the real
// window, the queued step answers it with clicks and keys, and the window's own
// result is the answer; a step that does not answer its window fails the test
// instead of leaving it open.
#include "AssembledApp.h"

#include "shell/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>

using namespace road;

namespace {

class RoadPromptsTest : public ::testing::Test
{
protected:
    void SetUp() override { Answers::clear(); }
    void TearDown() override { Answers::clear(); }
};

} // namespace

TEST_F(RoadPromptsTest, MessageBoxAndMenuGiveWhatTheStepClicked)
{
    QStringList texts;
    Answers::push(QStringLiteral("question"), clickButton(QMessageBox::No, &texts));
    EXPECT_EQ(prompts().question(window(), QStringLiteral("Title"), QStringLiteral("Save first?"),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton),
              QMessageBox::No);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Save first?")});

    QMenu menu;
    menu.addAction(QStringLiteral("Cut"));
    QAction *paste = menu.addAction(QStringLiteral("Paste"));
    Answers::push(QStringLiteral("menu"), chooseMenuEntry(QStringLiteral("Paste")));
    EXPECT_EQ(prompts().menu(&menu, window()->mapToGlobal(QPoint(200, 200))), paste);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(Answers::isEmpty());
}

TEST_F(RoadPromptsTest, FileDialogGivesThePathTyped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Answers::push(QStringLiteral("open"), answer<QFileDialog>([path](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        retype(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    }));
    EXPECT_EQ(prompts().openFileName(window(), QStringLiteral("Import"), dir.path(), QStringLiteral("CSV (*.csv)")),
              path);
}

// A message box the next step does not answer: the test fails, the box is closed
// and the call returns; the step waits for the next window.
TEST_F(RoadPromptsTest, AStepThatDoesNotAnswerItsWindowFailsAndClosesIt)
{
    static QMessageBox::StandardButton asked;
    EXPECT_NONFATAL_FAILURE(
        {
            Answers::push(QStringLiteral("a menu entry"), chooseMenuEntry(QStringLiteral("Paste")));
            asked = prompts().question(window(), QStringLiteral("Title"), QStringLiteral("Go on?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        },
        "does not answer QMessageBox");
    EXPECT_NE(asked, QMessageBox::Yes);
    EXPECT_EQ(Answers::pending(), QStringList{QStringLiteral("a menu entry")});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A question nobody scripted: the test fails at once instead of waiting for ever,
// and the IDE hears no Yes.
TEST_F(RoadPromptsTest, AWindowNobodyAnswersFailsTheTestAndOpensNot)
{
    static QMessageBox::StandardButton asked;
    static QAction *picked;
    EXPECT_NONFATAL_FAILURE(asked = prompts().question(window(), QStringLiteral("Title"), QStringLiteral("Go on?"),
                                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton),
                            "Nothing answers QMessageBox");
    EXPECT_NE(asked, QMessageBox::Yes);
    QMenu menu;
    menu.addAction(QStringLiteral("Cut"));
    static QMenu *shown;
    shown = &menu;
    EXPECT_NONFATAL_FAILURE(picked = prompts().menu(shown, QPoint(10, 10)), "Nothing answers the menu");
    EXPECT_EQ(picked, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(menu.isVisible());
}
