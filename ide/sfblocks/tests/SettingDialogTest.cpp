// The "Set Param" dialog and its factory: one dialog per block type, filled
// from a block and written back to it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>

#include "project/BlockDescription.h"
#include "sfblocks/ILogoSettings.h"
#include "sfblocks/LogoFbParamMediator.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "sfblocks/LogoSettingDialogCreator.h"
#include "core/tests/ScriptedPrompts.h"
#include "project/PouLibraryReader.h"
#include "TestLogoFb.h"
#include "foundation/WindowPlacement.h"

namespace {

// Runs the parameter dialogs as an editor would: a TestLogoFb goes to the factory, which fills the
// dialog of its type, and saveTo() writes the widgets back to the block. The factory is one shared
// instance that keeps its dialogs, so a dialog used in one test can turn up again in the next, and
// each test fills it from its own block before relying on its values. The tests cover the
// registered parameters, the stored forms, the reuse of dialogs, OK and Cancel, the name check and
// the placement on screen.
LogoSettingDialogCreator *factory() { return LogoSettingDialogCreator::instance(); }

// Reads the block library from the distribution folder fixed at build time, so the tests follow
// the file as it is and not a copy of its contents.
QList<BlockDescription> shippedBlocks()
{
    QList<BlockDescription> list;
    for (const FuncBlockPara &r : PouLibraryReader::readPouLibrary(
             QStringLiteral(NOXA_DIST_DIR "/xml2bin/pouconv/plcopen/Special_Function_Blocks.xml")))
        list << BlockDescription::fromLibraryBlock(r);
    return list;
}

// What the dialogs tell; it lives as long as the dialogs the factory keeps.
ScriptedPrompts &prompts()
{
    static ScriptedPrompts scripted;
    return scripted;
}

} // namespace

TEST(SettingDialog, EachFrameRegistersItsBlocksParameters)
{
    const QList<BlockDescription> blocks = shippedBlocks();
    // A block added to or taken from the library file has to be counted here too.
    ASSERT_EQ(blocks.size(), 31);
    QStringList keys;
    for (const BlockDescription &d : blocks) {
        SCOPED_TRACE(d.name.toStdString());
        keys << d.name;
        LogoParamSettingDialog *dialog = factory()->dialogForType(d.name);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->settings());
        // paramNames() is expected in sorted order, so the library's own order is sorted before
        // the two are compared.
        QStringList params = d.configParams;
        std::sort(params.begin(), params.end());
        EXPECT_EQ(dialog->settings()->paramNames(), params);
        // a new block keeps the library's values: they are already in its widgets' form
        QMap<QString, QString> initial;
        for (const QString &p : d.configParams)
            initial.insert(p, d.pinInitValue(p));
        TestLogoFb block(d.name, QStringLiteral("inst1"), initial);
        ASSERT_EQ(factory()->createDialog(&block), dialog);
        // Nothing is edited between filling and saving, so a difference below comes from a widget
        // that changes its value on the way through.
        dialog->saveTo(&block, true);
        EXPECT_EQ(block.initValues(), initial);
        EXPECT_TRUE(block.renames.isEmpty());
    }
    std::sort(keys.begin(), keys.end());
    // Compared as whole lists, so a library block without a registered dialog fails, and so does a
    // registered key without a library block.
    QStringList all = LogoFbParamMediator::allKeys();
    std::sort(all.begin(), all.end());
    EXPECT_EQ(keys, all);
}

TEST(SettingDialog, NewBlocksStoreTheirWidgetsForms)
{
    struct Case
    {
        const char *type;
        QMap<QString, QString> library, stored;
    };
    // Empty or out-of-range values take the form of their widget: an Offset of 15000 stops at
    // 10000, V4 at 32767, and 100 samples become 8 while 32 is kept. Foo belongs to no widget and
    // stays as it was.
    const std::vector<Case> cases {
        {"Analog_Amplifier", {{"Gain", ""}, {"Offset", ""}}, {{"Gain", "0.00"}, {"Offset", "0"}}},
        {"Analog_Comparator", {{"Gain", ""}, {"Offset", "15000"}}, {{"Gain", "0.00"}, {"Offset", "10000"}}},
        {"Analog_Filter", {{"NumberOfSamples", "100"}}, {{"NumberOfSamples", "8"}}},
        {"Analog_Filter", {{"NumberOfSamples", "32"}}, {{"NumberOfSamples", "32"}}},
        {"Analog_Ramp", {{"SpeedOfChange", "0"}, {"Foo", ""}}, {{"SpeedOfChange", "1"}, {"Foo", ""}}},
        {"On_Delay", {{"T", "T#90s"}}, {{"T", "T#0h1m30s0ms"}}},
        {"AverageValue", {{"SamplingTime_Value", ""}, {"SamplingTime_Type", ""}, {"NumberOfSamples", ""}},
            {{"SamplingTime_Value", "1"}, {"SamplingTime_Type", "0"}, {"NumberOfSamples", "1"}}},
        {"Analog_MUX", {{"V4", "40000"}}, {{"V4", "32767"}}},
        {"No_Such_Block", {{"X", ""}}, {{"X", ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        TestLogoFb block(QString::fromLatin1(c.type), QStringLiteral("b1"), c.library);
        // An unknown type gets no dialog, and its block then keeps its values untouched.
        if (LogoParamSettingDialog *d = factory()->createDialog(&block))
            d->saveTo(&block, true);
        EXPECT_EQ(block.initValues(), c.stored);
    }
}

TEST(SettingDialog, OneDialogPerExactKey)
{
    LogoParamSettingDialog *first = factory()->dialogForType(QStringLiteral("On_Delay"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Set Param");
    EXPECT_EQ(factory()->dialogForType(QStringLiteral("On_Delay")), first);
    // the keys are exact, for the lookup and for the cache alike
    EXPECT_EQ(factory()->dialogForType(QStringLiteral("on_delay")), nullptr);
    EXPECT_EQ(factory()->dialogForType(QStringLiteral("ON_DELAY")), nullptr);
    EXPECT_EQ(factory()->dialogForType(QStringLiteral("Nothing")), nullptr);

    TestLogoFb a(QStringLiteral("On_Delay"), QStringLiteral("a"), {{"T", "T#0h0m2s0ms"}});
    // The empty T names no time that could overwrite the fields, so the 2 s of the first block
    // would remain if filling did not reset them.
    TestLogoFb b(QStringLiteral("On_Delay"), QStringLiteral("b"), {{"T", ""}});
    EXPECT_EQ(factory()->createDialog(&a), first);
    EXPECT_EQ(first->settings()->paramValue(QStringLiteral("T")), "T#0h0m2s0ms");
    EXPECT_EQ(factory()->createDialog(&b), first);
    EXPECT_EQ(first->settings()->paramValue(QStringLiteral("T")), "T#0h0m0s0ms"); // nothing of a shows through
    EXPECT_EQ(first->nameEdit()->text(), "b");

    // cleared dialogs go and are built again
    QPointer<LogoParamSettingDialog> gone = first;
    // The QPointer is checked without a turn of the event loop in between, so clear() has to
    // delete the dialogs at once. The plain pointer first must not be used after this.
    factory()->clear();
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(factory()->dialogForType(QStringLiteral("On_Delay")));
}

TEST(SettingDialog, CancelChangesNothingOkWritesValuesAndOnlyAChangedName)
{
    TestLogoFb block(QStringLiteral("Analog_Amplifier"), QStringLiteral("amp1"),
        {{"Gain", "1.50"}, {"Offset", "5"}, {"Foo", "7"}});
    LogoParamSettingDialog *d = factory()->createDialog(&block);
    ASSERT_TRUE(d);
    // Found by object name, so renaming the spin box in the frame breaks this test. The pointer
    // serves all three rounds because the same dialog is filled again each time.
    auto *offset = d->findChild<QSpinBox *>(QStringLiteral("spinBox_Offset"));
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->value(), 5);

    // exec() blocks in its own event loop, so the edits are queued beforehand and run inside it.
    // The lambda must end the dialog, or exec() would not return.
    QTimer::singleShot(0, [&] {
        offset->setValue(99);
        d->nameEdit()->setText(QStringLiteral("other"));
        d->reject();
    });
    EXPECT_EQ(d->exec(), QDialog::Rejected);
    EXPECT_EQ(block.initValues().value("Offset"), "5");
    EXPECT_TRUE(block.renames.isEmpty());

    // Filling again discards the 99 and the name "other" left in the widgets by the cancelled
    // round; otherwise the save below would record a rename.
    factory()->createDialog(&block);
    QTimer::singleShot(0, [&] {
        offset->setValue(42);
        d->accept();
    });
    ASSERT_EQ(d->exec(), QDialog::Accepted);
    d->saveTo(&block, false);
    EXPECT_EQ(block.initValues(),
        (QMap<QString, QString> {{"Gain", "1.50"}, {"Offset", "42"}, {"Foo", "7"}})); // Foo kept, nothing added
    EXPECT_TRUE(block.renames.isEmpty()); // the same name is no rename

    // Only the name is edited this time. The saves before recorded no rename, so the list must
    // hold exactly this one.
    factory()->createDialog(&block);
    QTimer::singleShot(0, [&] {
        d->nameEdit()->setText(QStringLiteral("amp2"));
        d->accept();
    });
    ASSERT_EQ(d->exec(), QDialog::Accepted);
    d->saveTo(&block, false);
    EXPECT_EQ(block.renames, QStringList {"amp2"});
}

TEST(SettingDialog, RefusesABadOrTakenName)
{
    TestLogoFb block(QStringLiteral("On_Delay"), QStringLiteral("TON1"), {{"T", "T#0h0m1s0ms"}});
    // The block's own name is among the taken ones, as in a real project, so the dialog has to
    // make an exception for it.
    block.taken = QStringList {"TON1", "Lamp"};
    LogoParamSettingDialog *d = factory()->createDialog(&block);
    ASSERT_TRUE(d);
    d->setPrompts(&prompts());
    // Shown without exec(), so that accept() can be called directly and its effect seen at once.
    d->show();
    for (const char *bad : {"1abc", "a b", "", "lamp"}) {
        SCOPED_TRACE(bad);
        // Cleared for each name, so that a wrongly accepted one shows as a result other than 0.
        d->setResult(0);
        d->nameEdit()->setText(QString::fromLatin1(bad));
        QString title;
        prompts().onWarning = [&title](const QString &shown, const QString &) { title = shown; };
        d->accept();
        // The handler refers to the local title, which ends with this pass, while the prompts live
        // on.
        prompts().onWarning = nullptr;
        EXPECT_EQ(title, "Warning");
        EXPECT_TRUE(d->isVisible()); // the dialog stays for another try
        EXPECT_EQ(d->result(), 0);
    }
    // its own name in another case is no clash
    d->nameEdit()->setText(QStringLiteral("ton1"));
    d->accept();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    d->saveTo(&block, false);
    // The clash check ignores case but the rename does not: "ton1" differs from "TON1" and is
    // written.
    EXPECT_EQ(block.renames, QStringList {"ton1"});
}

// Each dialog opens whole within the smallest screen and the screen it is on,
// centred on the window it opens over; a frame taller than that room scrolls.
TEST(SettingDialog, EveryDialogFitsTheScreenCentredOnItsWindow)
{
    QWidget editor;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed off the middle of the screen, so that centring on the editor and on the screen give
    // different results. On a screen of 800x600 at the origin the editor's centre is near (340,
    // 255), the screen's near (400, 300).
    editor.setGeometry(screen.x() + 40, screen.y() + 30, screen.width() * 3 / 4, screen.height() * 3 / 4);
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    const QRect room = screen.intersected(QRect(screen.topLeft(), WindowPlacement::smallestScreen()));
    // Counts the frames that had to scroll, so that the end of the test can tell whether the
    // scrolling check ran at all.
    int scrolled = 0;
    for (const QString &key : LogoFbParamMediator::allKeys()) {
        SCOPED_TRACE(key.toStdString());
        LogoParamSettingDialog *dialog = factory()->dialogForType(key);
        ASSERT_TRUE(dialog);
        // Activated again for each dialog, since the one shown before may have taken the
        // activation.
        QApplication::setActiveWindow(&editor);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // The frame geometry includes the title bar and borders, which have to fit as well.
        const QRect frame = dialog->frameGeometry();
        EXPECT_TRUE(frame.width() <= room.width() && frame.height() <= room.height() && screen.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_TRUE(buttons);
        const QRect ok(buttons->button(QDialogButtonBox::Ok)->mapToGlobal(QPoint(0, 0)),
                       buttons->button(QDialogButtonBox::Ok)->size());
        EXPECT_TRUE(ok.isValid() && screen.contains(ok));
        // Centred on the editor, moved no further than into the screen.
        QRect wanted(QPoint(0, 0), frame.size());
        wanted.moveCenter(editor.frameGeometry().center());
        // bottom() is the last row inside, hence the + 1: with rows 0 to 599 and a height of 500
        // the lowest top is 599 - 500 + 1 = 100. The outer max keeps the top edge visible if the
        // dialog is taller than the screen.
        wanted.moveTop(std::max(std::min(wanted.top(), screen.bottom() - wanted.height() + 1), screen.top()));
        wanted.moveLeft(std::max(std::min(wanted.left(), screen.right() - wanted.width() + 1), screen.left()));
        // The tolerance is for the sum of both offsets, enough for one pixel of rounding in each
        // direction.
        EXPECT_LE((frame.topLeft() - wanted.topLeft()).manhattanLength(), 2)
            << frame.x() << "," << frame.y() << " wanted " << wanted.x() << "," << wanted.y();
        // What does not fit scrolls: its whole content stays reachable.
        auto *scroll = dialog->findChild<QScrollArea *>();
        ASSERT_TRUE(scroll && scroll->widget() == dialog->settingFrame());
        // The part of the frame that the viewport cannot show: a height of 700 in a viewport of
        // 500 hides 200, and the scroll bar must then reach at least 200.
        const int hidden = scroll->widget()->height() - scroll->viewport()->height();
        if (hidden > 0) {
            ++scrolled;
            EXPECT_GE(scroll->verticalScrollBar()->maximum(), hidden);
        }
        dialog->hide();
    }
    // The weekly timer's frame is taller than the room of a small screen.
    if (room.height() < 760) {
        EXPECT_GT(scrolled, 0);
    }
}
