// The run road of a user in the assembled IDE, on a copy of the Blinker
// template: a build that fails names the POU and the network of its error and
// a double click opens the editor there; the simulator started from the
// toolbar, a variable of the program dragged from its table into the watch
// window shows its live value, the editor offers the program's instance, a
// value written from the watch window reads back and stays readable; the
// simulation stopped, nothing is shown as live any more.
#include "AssembledApp.h"
#include "WorkbenchServices.h"

#include "AppManager.h"
#include "ApplicationAssembly.h"
#include "BuildAndRunManager.h"
#include "CFCgraphicsScene.h"
#include "CFCgraphicsView.h"
#include "CompileStateLable.h"
#include "LdGraphicsScene.h"
#include "LdManager.h"
#include "LdNetItems.h"
#include "LdNetwork.h"
#include "MainProcessControl.h"
#include "MainWindow.h"
#include "MdiSubWindowWithComponent.h"
#include "ModbusController.h"
#include "ModbusWorker.h"
#include "OutputWidget.h"
#include "PlcPouEditor.h"
#include "ProgrammingMainWindow.h"
#include "PublicResource.h"
#include "ShellPrompts.h"
#include "WatchWindowView.h"
#include "WatchWindowWidget.h"
#include "ld_element.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeWidget>

#include <memory>

using namespace road;

namespace {

bool settle() { return QTest::qWaitFor([] { return Answers::isEmpty(); }, 5000); }

QTreeWidget *projectTree() { return window()->programmingWindow()->findChild<QTreeWidget *>(QStringLiteral("treeWidget")); }

QTreeWidgetItem *treeItem(const QString &text)
{
    const QList<QTreeWidgetItem *> found = projectTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

QPoint shownAt(QTreeWidgetItem *item)
{
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    projectTree()->scrollToItem(item);
    return projectTree()->visualItemRect(item).center();
}

void doubleClick(QTreeWidgetItem *item)
{
    QTest::mouseDClick(projectTree()->viewport(), Qt::LeftButton, Qt::NoModifier, shownAt(item));
}

void contextMenuOn(QTreeWidgetItem *item)
{
    QWidget *viewport = projectTree()->viewport();
    const QPoint p = shownAt(item);
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, viewport->mapToGlobal(p));
    QApplication::sendEvent(viewport, &event);
}

PlcPouEditor *currentEditor()
{
    QMdiSubWindow *sub = window()->programmingWindow()->getMdiArea()->currentSubWindow();
    return sub ? qobject_cast<PlcPouEditor *>(sub->widget()) : nullptr;
}

CFCgraphicsView *currentCfcView()
{
    PlcPouEditor *editor = currentEditor();
    return editor ? qobject_cast<CFCgraphicsView *>(editor->bodyView()) : nullptr;
}

// The new-POU dialog: ladder, the name, OK.
Answers::Step newLadderPou(const QString &name)
{
    return [=](QWidget *w) {
        auto *ld = w->findChild<QRadioButton *>(QStringLiteral("ldRadioButton"));
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        auto *box = w->findChild<QDialogButtonBox *>();
        if (!ld || !edit || !box)
            return false;
        ld->setFocus();
        QTest::keyClick(ld, Qt::Key_Space);
        EXPECT_TRUE(ld->isChecked());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return true;
    };
}

LdManager *managerOf(LdGraphicsView *view) { return view && view->ldScene() ? view->ldScene()->manager() : nullptr; }

LdElementItem *endBlock(LdGraphicsView *view, int network)
{
    return view->ldScene()->itemOf(managerOf(view)->networkAt(network)->endBlock());
}

LdElementItem *coilOf(LdGraphicsView *view, int network)
{
    for (LdElementItem *i : view->ldScene()->headers().at(network)->canvas()->elementItems()) {
        auto *b = dynamic_cast<LdBasicBlock *>(dynamic_cast<LdBlockElement *>(i->element()));
        if (b && b->instructionName() == QLatin1String("-()-"))
            return i;
    }
    return nullptr;
}

// The lines the output window got since it held `from` characters.
QStringList outputSince(int from)
{
    return WorkbenchServices::of(shellResource())->getOutputWidget()->toPlainText().mid(from).split(QLatin1Char('\n'));
}

quint16 freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

class RunRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Answers::clear();
        const QString source = QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker");
        for (const QString &name : QDir(source).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source + QLatin1Char('/') + name, dir.filePath(name)));
        window()->setCurrentPage(1);
        assembly()->openFromCommandLine(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
        ASSERT_TRUE(MainProcessControl::getInstance()->isProjectOpen());
    }
    void TearDown() override
    {
        if (window()->simulationAction()->isChecked())
            window()->simulationAction()->trigger();
        Answers::push(QStringLiteral("save first?"), clickButton(QMessageBox::No));
        MainProcessControl::getInstance()->menuColseProject();
        Answers::clear();
        qunsetenv("NOXA_SIM_MODBUS_PORT");
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(RunRoad, BuildErrorNamesItsNetworkAndOpensIt)
{
    Answers::push(QStringLiteral("tree menu"), chooseMenuEntry(QStringLiteral("New program")));
    Answers::push(QStringLiteral("new POU"), newLadderPou(QStringLiteral("Rung")));
    contextMenuOn(projectTree()->topLevelItem(0));
    ASSERT_TRUE(settle()) << Answers::pending().join(',').toStdString();
    ASSERT_TRUE(treeItem(QStringLiteral("Rung")));
    if (!activeLadderView())
        doubleClick(treeItem(QStringLiteral("Rung")));
    ASSERT_TRUE(QTest::qWaitFor([] { return activeLadderView() && activeLadderView()->isVisible(); }, 5000));
    LdGraphicsView *view = activeLadderView();

    // The first network as it came; a second one with a coil on a name nothing declares.
    clickItem(view, view->ldScene()->headers().at(0), QPointF(100, 10));
    press(QStringLiteral("action_insert_network"));
    ASSERT_EQ(managerOf(view)->networks().size(), 2);
    clickElement(view, endBlock(view, 1));
    press(QStringLiteral("action_insert_coil"));
    ASSERT_TRUE(coilOf(view, 1));
    typeText(view, coilOf(view, 1), QStringLiteral("ghost"));
    if (HasFatalFailure())
        return;

    // Another editor in front, then the build.
    doubleClick(treeItem(QStringLiteral("main")));
    ASSERT_TRUE(QTest::qWaitFor([] { return currentCfcView() != nullptr; }, 5000));
    const int from = WorkbenchServices::of(shellResource())->getOutputWidget()->toPlainText().size();
    press(QStringLiteral("actioncompile_project"));
    ASSERT_TRUE(QTest::qWaitFor([] { return window()->compileStateLabel()->state() == LabelFailed
                                            || window()->compileStateLabel()->state() == LabelSucceeded; },
                                120000));
    const QStringList lines = outputSince(from);
    ASSERT_EQ(window()->compileStateLabel()->state(), LabelFailed) << lines.join('\n').toStdString();
    QStringList named;
    for (const QString &l : lines) {
        if (l.contains(QLatin1String("ghost")) && l.contains(QLatin1String("error")))
            named << l;
        // Every line of the compiler that can be mapped is shown by its place.
        EXPECT_FALSE(l.contains(QLatin1String("plc.st:")) && l.contains(QLatin1String(": error:"))) << l.toStdString();
    }
    ASSERT_EQ(named.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(named.first().startsWith(QLatin1String("error: pou[Rung] network[2] "))) << named.first().toStdString();

    // A double click on that line opens the ladder editor at the network.
    OutputWidget *out = WorkbenchServices::of(shellResource())->getOutputWidget();
    QTextBlock block = out->document()->begin();
    while (block.isValid() && block.text() != named.first())
        block = block.next();
    ASSERT_TRUE(block.isValid());
    QTextCursor at(block);
    out->setTextCursor(at);
    out->ensureCursorVisible();
    ASSERT_TRUE(QTest::qWaitFor([out] { return out->isVisible(); }, 5000));
    QTest::mouseDClick(out->viewport(), Qt::LeftButton, Qt::NoModifier, out->cursorRect(at).center());
    ASSERT_TRUE(QTest::qWaitFor([] { return activeLadderView() != nullptr; }, 5000));
    view = activeLadderView();
    ASSERT_EQ(view->ldScene()->headers().size(), 2);
    EXPECT_TRUE(view->ldScene()->headers().at(1)->isSelected());
    EXPECT_FALSE(view->ldScene()->headers().at(0)->isSelected());
    EXPECT_TRUE(view->visibleSceneRect().intersects(view->ldScene()->headers().at(1)->sceneBoundingRect().toRect()));
}

TEST_F(RunRoad, SimulatedVariableIsWatchedAndGoesOfflineWhenStopped)
{
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
    doubleClick(treeItem(QStringLiteral("main")));
    ASSERT_TRUE(QTest::qWaitFor([] { return currentCfcView() != nullptr; }, 5000));
    PlcPouEditor *editor = currentEditor();
    CFCgraphicsScene *scene = currentCfcView()->cfcScene();

    MainWindow *w = window();
    const int from = WorkbenchServices::of(shellResource())->getOutputWidget()->toPlainText().size();
    press(QStringLiteral("action_simulation"));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->downloadStateLabel()->state() == LabelSucceeded
                                             || w->downloadStateLabel()->state() == LabelFailed
                                             || (!w->simulationAction()->isChecked() && w->simulationAction()->isEnabled()); },
                                240000));
    ASSERT_EQ(w->downloadStateLabel()->state(), LabelSucceeded) << outputSince(from).join('\n').toStdString();
    ModbusController *link = MainProcessControl::getInstance()->getAppManager()->buildAndRunManager()->modbusController();
    ASSERT_EQ(link->modbusState(), int(ModbusWorker::Connected));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->runStateLabel()->text() == QLatin1String("run"); }, 20000));
    EXPECT_EQ(action(QStringLiteral("action_plc_run"))->text(), QStringLiteral("PLC stop"));

    press(QStringLiteral("action_live_debug"));
    // The editor offers the program's own instance and shows it.
    ASSERT_TRUE(QTest::qWaitFor([scene] { return !scene->monitoredInstance().isEmpty(); }, 5000));
    EXPECT_EQ(scene->monitoredInstance(), QStringLiteral("MAIN"));

    // Count dragged from the program's table into the watch window.
    auto *table = qobject_cast<QTableView *>(editor->varTableView());
    ASSERT_TRUE(table);
    QModelIndex count;
    for (int r = 0; r < table->model()->rowCount() && !count.isValid(); ++r)
        if (table->model()->index(r, 0).data().toString() == QLatin1String("Count"))
            count = table->model()->index(r, 0);
    ASSERT_TRUE(count.isValid());
    table->scrollTo(count);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(count).center());
    // What the table's drag carries, as its start of a drag takes it.
    std::unique_ptr<QMimeData> mime(table->model()->mimeData(table->selectionModel()->selectedIndexes()));
    ASSERT_TRUE(mime);
    // The watch window shown as the window's dock menu shows it.
    auto *dock = window()->programmingWindow()->findChild<QDockWidget *>(QStringLiteral("watchDockWidget"));
    ASSERT_TRUE(dock);
    if (!dock->isVisible())
        dock->toggleViewAction()->trigger();
    WatchWindowView *watch = WorkbenchServices::of(shellResource())->getWatchWindowWidget()->view();
    ASSERT_TRUE(QTest::qWaitFor([watch] { return watch->isVisible(); }, 5000));
    const QPoint p(10, 10);
    QDragEnterEvent enter(p, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(watch->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(p, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(watch->viewport(), &drop);
    QAbstractItemModel *rows = watch->model();
    ASSERT_TRUE(rows);
    QModelIndex value;
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->index(r, 0).data().toString() == QLatin1String("main.Count"))
            value = rows->index(r, 1);
    ASSERT_TRUE(value.isValid());
    // The counter's live value, rising.
    bool ok = false;
    int first = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        first = value.data().toString().toInt(&ok);
        return ok;
    }, 20000)) << value.data().toString().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return value.data().toString().toInt(&ok) > first && ok; }, 20000))
        << value.data().toString().toStdString();

    // A value written from the watch window reads back; the row goes on showing
    // values and the output window gets nothing for the write.
    const int beforeWrite = WorkbenchServices::of(shellResource())->getOutputWidget()->toPlainText().size();
    const int seen = value.data().toString().toInt();
    watch->scrollTo(value);
    // The cell chosen, F2, the new value, Return.
    QTest::mouseClick(watch->viewport(), Qt::LeftButton, Qt::NoModifier, watch->visualRect(value).center());
    QTest::keyClick(watch, Qt::Key_F2);
    auto *edit = watch->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(edit && edit->isVisible());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("-20000"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const int now = value.data().toString().toInt(&ok);
        return ok && now < seen - 10000;
    }, 20000)) << value.data().toString().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The cell is drawn with its text, not left blank.
        const QImage cell = watch->viewport()->grab(watch->visualRect(value)).toImage();
        // Inside the cell's border lines.
        const QRgb ground = cell.pixel(3, 3);
        int inked = 0;
        for (int x = 3; x < cell.width() - 3; ++x)
            for (int y = 3; y < cell.height() - 3; ++y)
                inked += cell.pixel(x, y) != ground;
        return inked > 10;
    }, 5000));
    for (const QString &l : outputSince(beforeWrite))
        EXPECT_FALSE(l.startsWith(QLatin1String("##"))) << l.toStdString();

    // Simulation stopped: the link goes, and with it every sign of a live controller.
    press(QStringLiteral("action_simulation"));
    EXPECT_TRUE(QTest::qWaitFor([link] { return link->modbusState() == int(ModbusWorker::Unconnected); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->runStateLabel()->text() == QLatin1String("stop")
                                             && w->runStateLabel()->styleSheet().isEmpty(); }, 5000))
        << w->runStateLabel()->text().toStdString() << " " << w->runStateLabel()->styleSheet().toStdString();
    EXPECT_EQ(action(QStringLiteral("action_plc_run"))->text(), QStringLiteral("PLC run"));
    EXPECT_TRUE(value.data().toString().isEmpty()) << value.data().toString().toStdString();
    EXPECT_TRUE(scene->monitoredInstance().isEmpty());
}
