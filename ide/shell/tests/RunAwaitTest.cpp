// The wait for a controller's run on a real link controller: asked again at
// each answer until it runs, deaf to error texts and to answers when nothing
// waits, and ended by a lost link or the bound.
#include "shell/RunAwait.h"

#include "online/ModbusController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct Link
{
    ModbusWorker worker;
    ModbusController controller {&worker};
    QSignalSpy asked {&controller, &ModbusController::requestReadPlcRunStatus};

    Link() { controller.handleStateChange(ModbusWorker::Connected); }
    void answer(const QString &text, bool errorText = false) { emit controller.setPlcStatus(errorText, text); }
};

TEST(RunAwait, AsksAtEachAnswerUntilTheControllerRuns)
{
    Link link;
    RunAwait await(&link.controller);
    link.answer(ModbusWorker::tr("stop"));
    EXPECT_EQ(link.asked.count(), 0);
    await.start();
    EXPECT_TRUE(await.isWaiting());
    EXPECT_EQ(link.asked.count(), 1);
    link.answer(ModbusWorker::tr("stop"));
    EXPECT_EQ(link.asked.count(), 2);
    link.answer(QStringLiteral("no answer"), true);
    EXPECT_EQ(link.asked.count(), 2);
    EXPECT_TRUE(await.isWaiting());
    link.answer(ModbusWorker::tr("run"));
    EXPECT_FALSE(await.isWaiting());
    link.answer(ModbusWorker::tr("stop"));
    EXPECT_EQ(link.asked.count(), 2);
}

TEST(RunAwait, EndsWhenTheLinkGoesOrTheBoundPasses)
{
    {
        Link link;
        RunAwait await(&link.controller);
        await.start();
        link.controller.handleStateChange(ModbusWorker::Unconnected);
        link.answer(ModbusWorker::tr("stop"));
        EXPECT_FALSE(await.isWaiting());
        EXPECT_EQ(link.asked.count(), 1);
    }
    {
        Link link;
        RunAwait await(&link.controller, -1);
        await.start();
        link.answer(ModbusWorker::tr("stop"));
        EXPECT_FALSE(await.isWaiting());
        EXPECT_EQ(link.asked.count(), 1);
    }
}

} // namespace
