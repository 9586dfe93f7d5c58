/*
 * Checks that a Workbench makes its own widgets, Modbus controller and worker, and that these go
 * with it. Two workbenches on one resource must not share any of them, though the worker runs on
 * the resource's Modbus thread. The second test destroys a workbench while the resource lives on,
 * which separates the workbench's ownership from the resource's.
 */
#include "foundation/KeywordHighlighter.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "compile/OutputWidget.h"
#include "foundation/PublicResource.h"
#include "core/tests/ScriptedPrompts.h"
#include "online/WatchWindowWidget.h"
#include "compile/Workbench.h"

#include <QPointer>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString edge = QStringLiteral(NOXA_SOURCE_DIR "/ide/foundation/tests/data/edge");

// What the resource objects tell, unheard: the test folder lacks the program's resources.
ScriptedPrompts quiet;

} // namespace

TEST(Workbench, HoldsItsOwnWidgetsWorkerControllerAndStateLines)
{
    PublicResource r(edge, &quiet);
    Workbench w(r);
    Workbench other(r);
    EXPECT_EQ(&w.resource(), &r);
    EXPECT_EQ(w.parent(), nullptr);

    ASSERT_NE(w.getOutputWidget(), nullptr);
    EXPECT_EQ(w.getOutputWidget()->parent(), nullptr);
    EXPECT_EQ(w.getOutputHighlighter()->document(), w.getOutputWidget()->document());
    EXPECT_NE(w.getWatchWindowWidget(), nullptr);
    // Two workbenches share nothing but the resource object they were handed.
    EXPECT_NE(other.getOutputWidget(), w.getOutputWidget());
    EXPECT_NE(other.getWatchWindowWidget(), w.getWatchWindowWidget());

    // Asking for an existing controller makes none; getModbusController creates it on first use
    // and returns the same one afterwards.
    EXPECT_EQ(w.existingModbusController(), nullptr);
    ModbusController *c = w.getModbusController();
    ModbusWorker *worker = w.getModbusWorker();
    EXPECT_EQ(w.existingModbusController(), c);
    EXPECT_EQ(c->worker(), worker);
    EXPECT_EQ(w.getModbusController(), c);
    EXPECT_NE(other.getModbusController(), c);
    EXPECT_EQ(worker->thread(), r.getModbusThread());
    EXPECT_EQ(worker->state(), 3);

    w.getOutputWidget()->clear();
    w.handleModbusStateChange(1);
    w.handleModbusStateChange(3);
    // 7 is no link state and adds no line.
    w.handleModbusStateChange(7);
    EXPECT_EQ(w.getOutputWidget()->toPlainText(), "USB(Modbus Rtu) connected\nUSB(Mobbus Rtu) unconnected\n");
    // The state lines went to the window of the workbench that was told, not to its neighbour on
    // the same resource.
    EXPECT_TRUE(other.getOutputWidget()->toPlainText().isEmpty());
    r.shutdownThreads();
}

TEST(Workbench, TakesWhatItMadeAlongAndLeavesWhatAWindowTook)
{
    QWidget window;
    QPointer<QObject> controller, worker, output, watch;
    // Stands outside the block, so whatever vanishes at its end was destroyed by the workbench and
    // not by the resource.
    PublicResource r(edge, &quiet);
    {
        Workbench w(r);
        controller = w.getModbusController();
        worker = w.getModbusWorker();
        output = w.getOutputWidget();
        // The window becomes the owner, and the workbench has to leave this widget alone when it
        // goes.
        w.getWatchWindowWidget()->setParent(&window);
        watch = w.getWatchWindowWidget();
        // The worker lives on the link's thread: it goes once that thread has ended.
        r.shutdownThreads();
    }
    const std::pair<const char *, QPointer<QObject> *> owned[]
        = {{"controller", &controller}, {"worker", &worker}, {"output widget", &output}};
    for (const auto &[name, object] : owned)
        EXPECT_TRUE(object->isNull()) << name;
    ASSERT_FALSE(watch.isNull());
    EXPECT_EQ(watch->parent(), &window);
}
