// Online mode of the CFC scene against a test double of the compiled table and
// the live-value monitor: the instance selector, the visible indices, the
// writing of a value by a double click, the value drag, and the factory that
// hands the bodies what their owner gives it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>

#include "CfcEditorSupport.h"
#include "cfc/MonitorImpl.h"
#include "project/plc_pou.h"

using namespace cfctest;

namespace {
struct FakeMonitor : LiveValueSource
{
    int debugIndex(const QString &upperPath) const override { return indices.value(upperPath, -1); }
    MonitorValue value(int index) const override { return values.value(index, MonitorValue {true, false, false, {}}); }
    int writeValue(int index, const QString &text, QString *refusal) override
    {
        if (!refuse.isEmpty()) {
            *refusal = refuse;
            return -1;
        }
        writes.append(qMakePair(index, text));
        return 0;
    }
    QString refuse;
    QMap<QString, int> indices;
    QMap<int, MonitorValue> values;
    QList<QPair<int, QString>> writes;
};

struct Online : Editor
{
    Online() : Editor(true)
    {
        body.manager->setMonitorValues(&monitor);
        monitor.indices = {{QStringLiteral("MAIN.GO"), 3}, {QStringLiteral("OTHER.GO"), 4}, {QStringLiteral("T"), 5}};
        monitor.values[3] = MonitorValue {false, false, false, QStringLiteral("TRUE")};
        monitor.values[5] = MonitorValue {false, false, false, QStringLiteral("T#1s500ms")};
    }
    void doubleClick(const QPoint &p)
    {
        click(p);
        send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    // The prompt's prefilled text, answered with a new one.
    QString prompted;
    void answer(const QString &text, int result = QDialog::Accepted)
    {
        prompts.onText = [this, text, result](const QString &, const QString &, const QString &value,
                                              bool *accepted) {
            prompted = value;
            *accepted = result == QDialog::Accepted;
            return text;
        };
    }
    // An instance's variable go, the global t and a constant, shown for MAIN.
    void goOnlineWithThreeItems()
    {
        go = var(CfcGraphicsObject::InputVarType, QPoint(100, 100), QStringLiteral("go"));
        t = var(CfcGraphicsObject::OutputVarType, QPoint(400, 100), QStringLiteral("t"));
        k = var(CfcGraphicsObject::ConstantType, QPoint(100, 300), QStringLiteral("5"));
        scene->setMonitoring(true);
        scene->setMonitorInstances({QStringLiteral("MAIN")});
    }
    FakeMonitor monitor;
    CfcVarElement *go = nullptr;
    CfcVarElement *t = nullptr;
    CfcVarElement *k = nullptr;
};

void expectSelectorTopRight(Online &ed)
{
    QGraphicsProxyWidget *item = ed.scene->instanceSelectorItem();
    ASSERT_TRUE(item);
    const QPoint topRight = ed.view->mapFromScene(item->pos() + QPointF(int(item->boundingRect().width()), 0));
    EXPECT_NEAR(topRight.x(), ed.view->viewport()->width() - 1, 1);
    EXPECT_NEAR(topRight.y(), 0, 1);
}
} // namespace

TEST(CfcOnline, SelectorChoosesTheInstanceAndItemsLookTheirIndicesUp)
{
    Online ed;
    CfcVarElement *go = ed.var(CfcGraphicsObject::InputVarType, QPoint(100, 100), QStringLiteral("go"));
    ASSERT_TRUE(go);
    ed.scene->setMonitoring(true);
    EXPECT_FALSE(ed.scene->isMonitoringActive());
    EXPECT_FALSE(ed.scene->instanceSelectorItem());
    EXPECT_TRUE(ed.scene->visibleMonitorItems().isEmpty());

    ed.scene->setMonitorInstances({QStringLiteral("MAIN"), QStringLiteral("OTHER")});
    ASSERT_TRUE(ed.scene->instanceSelector());
    EXPECT_EQ(ed.scene->instanceSelector()->currentText(), QStringLiteral("MAIN"));
    EXPECT_TRUE(ed.scene->isMonitoringActive());
    EXPECT_EQ(ed.body.pou->monitoredInstance(), QStringLiteral("MAIN"));
    EXPECT_EQ(ed.scene->visibleMonitorItems(), QList<quint32>({3}));
    expectSelectorTopRight(ed);

    ed.scene->instanceSelector()->setCurrentText(QStringLiteral("OTHER"));
    EXPECT_EQ(ed.scene->visibleMonitorItems(), QList<quint32>({4}));
    EXPECT_EQ(ed.body.pou->monitoredInstance(), QStringLiteral("OTHER"));

    // Scrolled or resized, the selector stays at the top right.
    ed.scene->setSceneRect(0, 0, 3000, 3000);
    ed.view->horizontalScrollBar()->setValue(400);
    ed.view->verticalScrollBar()->setValue(300);
    expectSelectorTopRight(ed);
    ed.view->resize(800, 500);
    QApplication::processEvents();
    expectSelectorTopRight(ed);

    ed.scene->setMonitoring(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ed.scene->instanceSelectorItem());
    EXPECT_FALSE(ed.scene->isMonitoringActive());
}

TEST(CfcOnline, DoubleClickWritesAVariableWithItsValueOffered)
{
    Online ed;
    ed.goOnlineWithThreeItems();
    CfcVarElement *go = ed.go, *t = ed.t, *k = ed.k;
    const QPoint inside(10, 10);

    ed.answer(QStringLiteral("FALSE"));
    ed.doubleClick(roundedPoint(go->pos()) + inside);
    EXPECT_EQ(ed.prompted, QStringLiteral("TRUE"));
    EXPECT_EQ(ed.prompts.asked, QStringList({QStringLiteral("text: Writes a variable value: MAIN.GO:")}));
    // A global variable is found under its own name; a short TIME value is offered in full.
    ed.answer(QStringLiteral("T#2s"));
    ed.doubleClick(roundedPoint(t->pos()) + inside);
    EXPECT_EQ(ed.prompted, QStringLiteral("T#0d0h0m1s500ms"));
    EXPECT_EQ(ed.monitor.writes,
              (QList<QPair<int, QString>>({qMakePair(3, QStringLiteral("FALSE")), qMakePair(5, QStringLiteral("T#2s"))})));

    // An unmatched TIME text is offered as it is; an empty answer or Cancel writes nothing.
    ed.monitor.values[5].text = QStringLiteral("T#later");
    ed.answer(QString());
    ed.doubleClick(roundedPoint(t->pos()) + inside);
    EXPECT_EQ(ed.prompted, QStringLiteral("T#later"));
    ed.answer(QStringLiteral("TRUE"), QDialog::Rejected);
    ed.doubleClick(roundedPoint(go->pos()) + inside);
    // A constant asks nothing.
    ed.prompted.clear();
    ed.answer(QStringLiteral("9"));
    ed.doubleClick(roundedPoint(k->pos()) + inside);
    EXPECT_TRUE(ed.prompted.isEmpty());
    EXPECT_EQ(ed.monitor.writes.size(), 2);
    // Online, a double click edits nothing.
    EXPECT_EQ(k->name(), QStringLiteral("5"));
}

// The box's offered text accepted as it is leaves the controller's value alone;
// a value the variable cannot hold is told with the reason.
TEST(CfcOnline, AnUnchangedBoxWritesNothingAndARefusalIsTold)
{
    Online ed;
    ed.goOnlineWithThreeItems();
    const QPoint inside(10, 10);
    ed.answer(QStringLiteral("TRUE"));
    ed.doubleClick(roundedPoint(ed.go->pos()) + inside);
    EXPECT_EQ(ed.prompted, QStringLiteral("TRUE"));
    ed.answer(QStringLiteral("T#0d0h0m1s500ms"));
    ed.doubleClick(roundedPoint(ed.t->pos()) + inside);
    EXPECT_TRUE(ed.monitor.writes.isEmpty());
    QStringList told;
    ed.prompts.onWarning = [&told](const QString &title, const QString &text) { told << title + QStringLiteral("|") + text; };
    ed.monitor.refuse = QStringLiteral("\"2\" is no BOOL value: TRUE, FALSE, 1 or 0");
    ed.answer(QStringLiteral("2"));
    ed.doubleClick(roundedPoint(ed.go->pos()) + inside);
    EXPECT_EQ(told, QStringList {QStringLiteral("Writes a variable value|MAIN.GO: \"2\" is no BOOL value: TRUE, FALSE, 1 or 0")});
    EXPECT_TRUE(ed.monitor.writes.isEmpty());
}

TEST(CfcOnline, MovedPressOnAVariableDragsItsPathThroughThePrompts)
{
    Online ed;
    ed.goOnlineWithThreeItems();
    CfcVarElement *go = ed.go, *t = ed.t, *k = ed.k;
    QStringList dragged;
    ed.prompts.onDrag = [&dragged](QDrag *drag) {
        const QMimeData *data = drag->mimeData();
        dragged << data->formats().join(QLatin1Char(',')) + QLatin1Char(' ') + data->text();
        return Qt::CopyAction;
    };
    const QPoint inside(10, 10);
    const int index = ed.stack()->index();
    struct Case
    {
        CfcVarElement *item;
        int distance;
        QString drag;
    };
    const int far = QApplication::startDragDistance() + 4;
    // An instance's variable by its path, a global by its name; a constant or a short move drags nothing.
    for (const Case &c : {Case {go, far, QStringLiteral("instanceVariable,text/plain MAIN.go")},
                          Case {t, far, QStringLiteral("globalVariable,text/plain t")}, Case {k, far, QString()},
                          Case {go, 1, QString()}}) {
        dragged.clear();
        const QPoint from = roundedPoint(c.item->pos()) + inside;
        ed.drag(from, {from + QPoint(c.distance, 0)});
        EXPECT_EQ(dragged, c.drag.isEmpty() ? QStringList() : QStringList({c.drag})) << c.item->name().toStdString();
    }
    // Online nothing moved.
    EXPECT_EQ(roundedPoint(go->pos()), QPoint(100, 100));
    EXPECT_EQ(ed.stack()->index(), index);
}

TEST(CfcOnline, FactoryHandsItsOwnersPromptsValuesAndHostToEveryBody)
{
    ScriptedPrompts prompts;
    FakeMonitor values;
    TestEditorHost host;
    CfcBodyManagerFactory factory(shippedCatalogue());
    factory.setPrompts(&prompts);
    factory.setMonitorValues(&values);
    factory.setEditorHost(&host);
    QDomDocument document;
    document.setContent(QStringLiteral("<body><FBD/></body>"));
    const QDomElement fbd = document.documentElement().firstChildElement();
    std::unique_ptr<BodyManager> made(factory.createNew(BodyManager::CfcBody, fbd, nullptr));
    std::unique_ptr<BodyManager> read(factory.createFromXml(BodyManager::CfcBody, fbd, nullptr));
    for (BodyManager *body : {made.get(), read.get()}) {
        auto *manager = static_cast<CFCManager *>(body);
        ASSERT_EQ(body->bodyType(), int(BodyManager::CfcBody));
        EXPECT_EQ(&manager->prompts(), &prompts);
        EXPECT_EQ(&manager->monitorValues(), &values);
        EXPECT_EQ(manager->editorHost(), &host);
    }
    // A body made alone reads no value of these (it has no prompts to ask through).
    LoadedBody alone;
    EXPECT_NE(&alone.manager->monitorValues(), &values);
    EXPECT_EQ(alone.manager->editorHost(), nullptr);
}
