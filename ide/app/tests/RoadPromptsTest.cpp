// The road prompts themselves: what the IDE asks through them opens as the real
// window, the queued step answers it with clicks and keys, and the window's own
// result is the answer; a step that does not answer its window fails the test
// instead of leaving it open; and the running IDE's prompts a notice and the font
// chooser come from.
#include "AssembledApp.h"

#include "shell/MainWindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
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

// A notice: the call returns at once, the next step answers the box from the event
// loop and keeps its text; with no step waiting the test fails and nothing shows,
// and a step that does not keep its text fails it too.
TEST_F(RoadPromptsTest, ANoticeIsAnsweredByTheNextStepAfterTheCallerWentOn)
{
    QStringList texts;
    Answers::push(QStringLiteral("notice"), clickButton(QMessageBox::Ok, &texts));
    prompts().notice(nullptr, QStringLiteral("Waring!"), QStringLiteral("Bus fault"));
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_FALSE(Answers::isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([] { return Answers::isEmpty(); }, 10000));
    EXPECT_EQ(texts, QStringList{QStringLiteral("Bus fault")});

    EXPECT_NONFATAL_FAILURE(prompts().notice(nullptr, QStringLiteral("Waring!"), QStringLiteral("Nobody")),
                            "Nothing answers QMessageBox");
    EXPECT_NONFATAL_FAILURE(
        {
            Answers::push(QStringLiteral("notice unread"), clickButton(QMessageBox::Ok));
            prompts().notice(nullptr, QStringLiteral("Waring!"), QStringLiteral("Unread"));
            (void)QTest::qWaitFor([] { return Answers::isEmpty(); }, 10000);
        },
        "notice answered without its text kept");
    EXPECT_TRUE(Answers::isEmpty());
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox *>(w) && w->isVisible()) << w->windowTitle().toStdString();
}

// The running IDE's notice: shown and not modal when the call returns, with the look
// of an information box, and deleted once the user closes it.
TEST(DialogPromptsTest, ANoticeDoesNotBlockAndGoesWhenClosed)
{
    DialogPrompts shown;
    // Were the box modal, this would close it from its own event loop and fail the test.
    bool returned = false;
    QMetaObject::invokeMethod(
        qApp,
        [&returned] {
            if (returned)
                return;
            ADD_FAILURE() << "The notice blocked its caller";
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<QMessageBox *>(w))
                    w->close();
        },
        Qt::QueuedConnection);
    shown.notice(nullptr, QStringLiteral("Waring!"), QStringLiteral("Module 1\nCommunication bus error."));
    returned = true;
    QPointer<QMessageBox> box;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->text().startsWith(QLatin1String("Module 1")))
            box = b;
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Waring!"));
    EXPECT_EQ(box->text(), QStringLiteral("Module 1\nCommunication bus error."));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_FALSE(box->testAttribute(Qt::WA_QuitOnClose));
    (void)QTest::qWaitForWindowExposed(box.data());
    ASSERT_TRUE(box);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&box] { return box.isNull(); }, 10000));
}

// The running IDE's font chooser: Qt's font dialog over every kind of font, run as the
// IDE's dialogs run, from the font given; the one chosen when accepted, none otherwise.
TEST(DialogPromptsTest, TheFontChooserStartsAtTheFontGiven)
{
    struct Chooser : DialogPrompts
    {
        QFont pick;
        bool accept = true;
        QFont started;
        QFontDialog::FontDialogOptions options;
        int exec(QDialog *dialog) override
        {
            auto *fonts = qobject_cast<QFontDialog *>(dialog);
            if (!fonts)
                return QDialog::Rejected;
            started = fonts->currentFont();
            options = fonts->options();
            fonts->setCurrentFont(pick);
            if (accept)
                fonts->accept();
            else
                fonts->reject();
            return fonts->result();
        }
    } chooser;
    QFont initial(QStringLiteral("DejaVu Sans"));
    initial.setPointSize(9);
    chooser.pick = QFont(QStringLiteral("DejaVu Sans Mono"));
    chooser.pick.setPointSize(14);
    bool accepted = false;
    const QFont chosen = chooser.font(nullptr, initial, &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(chooser.started.family(), initial.family());
    EXPECT_EQ(chooser.started.pointSize(), 9);
    EXPECT_EQ(chooser.options, QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts
                                   | QFontDialog::MonospacedFonts | QFontDialog::ProportionalFonts);
    EXPECT_EQ(chosen.pointSize(), 14);
    chooser.accept = false;
    EXPECT_EQ(chooser.font(nullptr, initial, &accepted), initial);
    EXPECT_FALSE(accepted);
}
