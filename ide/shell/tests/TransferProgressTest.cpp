// The transfer progress window: its titles, its bar, and that it is hidden by
// the transfer that showed it, also when that goes, and by no other.
#include "shell/TransferProgress.h"

#include "shell/ProgressFrame.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TransferProgress, TitlesByDirectionAndFile)
{
    // File types 0, 5 and -1 have no name of their own, so their titles are the bare direction
    // word with its trailing blank.
    const struct
    {
        bool download;
        int fileType;
        const char *title;
    } cases[] = {
        {true, 1, "Download program..."},
        {true, 2, "Download firmware..."},
        {true, 3, "Download parameter configuration..."},
        {false, 4, "Upload project..."},
        {true, 0, "Download "},
        {false, 5, "Upload "},
        {false, -1, "Upload "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TransferProgress::title(c.download, c.fileType), QString::fromLatin1(c.title))
            << c.download << " " << c.fileType;
}

TEST(TransferProgress, ShowFeedAndHide)
{
    ProgressFrame *frame = ProgressFrame::instance();
    TransferProgress progress(nullptr);
    // A leftover 55 makes the later check for 0 meaningful: a bar that already stood at 0 would
    // pass even if showing did not reset it.
    frame->setValue(55, true);
    progress.showTransferProgress(true, 3);
    EXPECT_TRUE(progress.isShown());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->caption(), QStringLiteral("Download parameter configuration..."));
    EXPECT_EQ(frame->value(), 0);
    // The progress comes as a float and the bar holds an int: 42.9 has to arrive as 42, cut off
    // and not rounded to 43.
    progress.setDownloadFileProgress(1, 42.9f, true);
    EXPECT_EQ(frame->value(), 42);
    // A firmware file's progress is not the window's.
    progress.setDownloadFileProgress(2, 80.0f, true);
    EXPECT_EQ(frame->value(), 42);
    // Shown again without a hide in between: the caption changes and the bar starts over from 42
    // to 0.
    progress.showTransferProgress(true, 1);
    EXPECT_EQ(frame->caption(), QStringLiteral("Download program..."));
    EXPECT_EQ(frame->value(), 0);
    progress.hideTransferProgress();
    EXPECT_FALSE(progress.isShown());
    EXPECT_FALSE(frame->isVisible());
}

TEST(TransferProgress, GoneWhileShownHidesOnlyItsOwn)
{
    ProgressFrame *frame = ProgressFrame::instance();
    // Both objects of this test work on the one shared frame. The unique_ptr lets the test end the
    // first object's life at a chosen point and look at the frame afterwards.
    auto shown = std::make_unique<TransferProgress>(nullptr);
    shown->showTransferProgress(true, 1);
    {
        // This one is destroyed without having shown anything, so the frame must stay visible for
        // the object that did.
        TransferProgress other(nullptr);
    }
    EXPECT_TRUE(frame->isVisible());
    shown.reset();
    EXPECT_FALSE(frame->isVisible());
}

} // namespace
