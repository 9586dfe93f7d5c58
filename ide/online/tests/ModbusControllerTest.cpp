// The controller's relay, status poll and watchdog, ticked by hand on an unlinked worker.
#include "online/ModbusController.h"
#include "online/OnlineTransport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Drives a controller through link states and timer ticks by calling its methods by hand, so no
// real time passes. Each test builds a worker that opens no link, puts a controller on it and
// spies on the controller's signals. Both objects live in one thread, so a signal reaches the
// other side during the call and the spies can be read right after it. The received count belongs
// to neither object, so the tests that depend on it set it themselves.
TEST(ModbusController, ASilentLinkIsClosedAtTheFourthTick)
{
    ModbusWorker worker;
    ModbusController controller(&worker);
    QSignalSpy close(&controller, &ModbusController::requestCloseConnection);
    QSignalSpy status(&controller, &ModbusController::requestReadPlcRunStatus);
    QSignalSpy simulation(&controller, &ModbusController::colseSimulationStatus);
    QSignalSpy info(&controller, &ModbusController::readPlcDeviceInfoSg);
    resetModbusReceiveCounter();
    controller.handleStateChange(ModbusWorker::Connected);
    EXPECT_TRUE(controller.statusTimerActive());
    EXPECT_EQ(info.count(), 1);
    for (int tick = 1; tick <= 3; ++tick)
        controller.timeOut();
    EXPECT_EQ(close.count(), 0);
    EXPECT_EQ(status.count(), 3);
    controller.timeOut();
    EXPECT_EQ(close.count(), 1);
    EXPECT_EQ(simulation.count(), 1);
    EXPECT_EQ(status.count(), 3);
    EXPECT_FALSE(controller.statusTimerActive());
}

TEST(ModbusController, AnAnsweringLinkIsClearedEveryThirdTick)
{
    ModbusWorker worker;
    ModbusController controller(&worker);
    QSignalSpy close(&controller, &ModbusController::requestCloseConnection);
    QSignalSpy clear(&controller, &ModbusController::clearModbusReceveCnt);
    controller.handleStateChange(ModbusWorker::Connected);
    // Stands in for received replies, since the unlinked worker gets none. The count has to be
    // above zero before the ticks, or the fourth would close the link.
    modbusReceiveCounter.store(5);
    for (int tick = 1; tick <= 4; ++tick)
        controller.timeOut();
    EXPECT_EQ(clear.count(), 1);
    // The clear goes through the worker: nothing arrives afterwards.
    worker.clearModbusReceveCount();
    for (int tick = 5; tick <= 6; ++tick)
        controller.timeOut();
    // The silence is measured anew from the clear: tick 7 is four ticks after tick 3, the same
    // distance as from connecting to closing on a silent link.
    EXPECT_EQ(close.count(), 0);
    controller.timeOut();
    EXPECT_EQ(close.count(), 1);
}

TEST(ModbusController, StatesArePassedOnAndUnconnectedStopsLiveDebug)
{
    ModbusWorker worker;
    ModbusController controller(&worker);
    QSignalSpy states(&controller, &ModbusController::modbusStateChanged);
    QSignalSpy stop(&controller, &ModbusController::stopLiveDebug);
    QSignalSpy model(&controller, &ModbusController::showPlcDeviceModelInfo);
    controller.handleStateChange(ModbusWorker::Connected);
    controller.handleStateChange(ModbusWorker::Closing);
    // Closing is only passed on; it takes Unconnected to stop the timer.
    EXPECT_TRUE(controller.statusTimerActive());
    // Lowered here so that the check below proves that Unconnected raises it again.
    controller.setReceiveDeviceInfoFlag(false);
    controller.handleStateChange(ModbusWorker::Unconnected);
    EXPECT_FALSE(controller.statusTimerActive());
    EXPECT_TRUE(controller.deviceInfoReceived());
    EXPECT_EQ(stop.count(), 1);
    ASSERT_EQ(states.count(), 3);
    // The states travel as plain numbers: Closing, the second one sent, is 2 and Unconnected is 3.
    EXPECT_EQ(states.at(1).at(0).toInt(), 2);
    EXPECT_EQ(controller.modbusState(), 3);
    controller.closeConnection();
    // The spy has listened since before the first state, so one emission in all means that the
    // state changes and the close together blank the model text once.
    ASSERT_EQ(model.count(), 1);
    EXPECT_TRUE(model.at(0).at(0).toString().isEmpty());
}

TEST(ModbusController, ResultsComeBackAsTheControllersSignals)
{
    ModbusWorker worker;
    ModbusController controller(&worker);
    QSignalSpy vars(&controller, &ModbusController::readVarListComplete);
    // Asking for nothing succeeds even without a link, because no request has to be sent.
    controller.readVarList({});
    ASSERT_EQ(vars.count(), 1);
    EXPECT_TRUE(vars.at(0).at(0).toBool());
    EXPECT_TRUE(vars.at(0).at(1).value<OnlineVarValueMap>().isEmpty());
    QSignalSpy progress(&controller, &ModbusController::downloadProgressSg);
    // Emitted on the worker directly, to test the relay without a download.
    emit worker.downloadProgressFun(1, 55, true);
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.at(0).at(1).toFloat(), 55.0f);
    QSignalSpy registers(&controller, &ModbusController::readRegisterComplete);
    controller.readRegister(10, 2);
    ASSERT_EQ(registers.count(), 1);
    // Unlike the empty variable list, a register read needs the link, and its failure still comes
    // back as a signal.
    EXPECT_FALSE(registers.at(0).at(0).toBool());
}

} // namespace
