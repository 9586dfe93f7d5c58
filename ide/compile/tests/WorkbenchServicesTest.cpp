/*
 * Checks that WorkbenchServices::of gives one set of services per PublicResource and that the set
 * goes when the resource goes. The first test compares identities and the links between widgets,
 * controller, worker and thread. The second lets a resource leave its scope and looks at what is
 * left, with one widget handed to a window beforehand.
 */
#include "foundation/KeywordHighlighter.h"
#include "online/ModbusController.h"
#include "online/ModbusWorker.h"
#include "compile/OutputWidget.h"
#include "foundation/PublicResource.h"
#include "core/tests/ScriptedPrompts.h"
#include "online/WatchWindowWidget.h"
#include "compile/WorkbenchServices.h"

#include <QPointer>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString edge = QStringLiteral(NOXA_SOURCE_DIR "/ide/foundation/tests/data/edge");

// What the resource objects tell, unheard: the test folder lacks the program's resources.
ScriptedPrompts quiet;

} // namespace

TEST(WorkbenchServices, OneSetPerResourceWithWorkerControllerAndStateLines)
{
    PublicResource r(edge, &quiet);
    PublicResource other(edge, &quiet);
    WorkbenchServices *s = WorkbenchServices::of(&r);
    EXPECT_EQ(WorkbenchServices::of(&r), s);
    EXPECT_NE(WorkbenchServices::of(&other), s);
    // Being the resource's child is what ties the life of the services to it.
    EXPECT_EQ(s->parent(), &r);

    ASSERT_NE(s->getOutputWidget(), nullptr);
    // A widget can only have a widget as parent, so the object tree cannot delete this one along
    // with the services.
    EXPECT_EQ(s->getOutputWidget()->parent(), nullptr);
    EXPECT_EQ(s->getOutputHighlighter()->document(), s->getOutputWidget()->document());
    EXPECT_NE(s->getWatchWindowWidget(), nullptr);
    EXPECT_NE(WorkbenchServices::of(&other)->getOutputWidget(), s->getOutputWidget());

    ModbusController *c = s->getModbusController();
    ModbusWorker *worker = s->getModbusWorker();
    EXPECT_EQ(c->worker(), worker);
    EXPECT_EQ(s->getModbusController(), c);
    EXPECT_EQ(worker->thread(), r.getModbusThread());
    EXPECT_EQ(worker->state(), 3);

    s->getOutputWidget()->clear();
    s->handleModbusStateChange(1);
    s->handleModbusStateChange(3);
    // 7 is no link state and adds no line: two messages are expected from three calls.
    s->handleModbusStateChange(7);
    EXPECT_EQ(s->getOutputWidget()->toPlainText(), "USB(Modbus Rtu) connected\nUSB(Mobbus Rtu) unconnected\n");
    r.shutdownThreads();
    other.shutdownThreads();
}

TEST(WorkbenchServices, GoWithTheResourceAndLeaveWhatAWindowTook)
{
    QWidget window;
    // A QPointer turns null when its object is destroyed, so it can be asked after the block.
    QPointer<QObject> services, controller, worker, output, watch;
    {
        PublicResource r(edge, &quiet);
        WorkbenchServices *s = WorkbenchServices::of(&r);
        services = s;
        controller = s->getModbusController();
        worker = s->getModbusWorker();
        output = s->getOutputWidget();
        // The new parent owns the widget from here on, and the window outlives the block.
        s->getWatchWindowWidget()->setParent(&window);
        watch = s->getWatchWindowWidget();
    }
    const std::pair<const char *, QPointer<QObject> *> owned[]
        = {{"services", &services}, {"controller", &controller}, {"worker", &worker}, {"output widget", &output}};
    for (const auto &[name, object] : owned)
        EXPECT_TRUE(object->isNull()) << name;
    ASSERT_FALSE(watch.isNull());
    EXPECT_EQ(watch->parent(), &window);
}
