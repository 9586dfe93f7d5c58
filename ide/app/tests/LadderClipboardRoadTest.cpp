// Copy and paste in the ladder editor of the assembled IDE, as a user reuses a
// rung: two contacts selected with the mouse (a click, a Ctrl+click) and copied
// with Ctrl+C, pasted with Ctrl+V at an empty place of a new network of the same
// body and of another program's body; a whole network copied by its header and
// pasted behind the header of another body's network. Each paste is one step of
// the toolbar's Undo, and the pasted elements are new ones.
#include "AssembledApp.h"
#include "RoadLadder.h"
#include "RoadTemplate.h"

#include "ladder/LdBasicBlock.h"
#include "ladder/LdGraphicsScene.h"
#include "ladder/LdGraphicsView.h"
#include "ladder/LdManager.h"
#include "ladder/LdNetItems.h"
#include "ladder/LdNetwork.h"
#include "project/plc_pou.h"
#include "project/ui/PlcPouEditor.h"
#include "shell/MainWindow.h"

#include <QClipboard>
#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

using namespace road;

namespace {

// The instructions of a network with their texts and local ids, in the network's order: "-||-start#3".
QStringList rung(LdGraphicsView *view, int network)
{
    QStringList found;
    if (network >= view->ldScene()->headers().size())
        return found;
    for (LdElementItem *i : view->ldScene()->headers().at(network)->canvas()->elementItems()) {
        auto *e = dynamic_cast<LdElement *>(i->element());
        if (LdBasicBlock *b = basicOf(i))
            if (!b->instructionName().isEmpty())
                found << b->instructionName() + b->upperText() + QLatin1Char('#') + QString::number(e ? e->localId() : -1);
    }
    return found;
}

// The same without the ids.
QStringList instructions(LdGraphicsView *view, int network)
{
    QStringList found = rung(view, network);
    for (QString &s : found)
        s = s.section(QLatin1Char('#'), 0, 0);
    return found;
}

QList<int> ids(LdGraphicsView *view, int network)
{
    QList<int> found;
    for (const QString &s : rung(view, network))
        found << s.section(QLatin1Char('#'), 1).toInt();
    return found;
}

// A key with Ctrl, typed where the user types: the editor's view.
void ctrlKey(LdGraphicsView *view, Qt::Key key)
{
    view->setFocus();
    QTest::keyClick(view, key, Qt::ControlModifier);
}

// A click on the network's header, away from its collapse box.
void clickHeader(LdGraphicsView *view, int network)
{
    clickItem(view, view->ldScene()->headers().at(network), QPointF(100, 10));
}

bool hasClip(const char *format)
{
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    return clip && clip->hasFormat(QLatin1String(format));
}

LdGraphicsView *openLadder(const QString &pou)
{
    doubleClick(treeItem(pou));
    EXPECT_TRUE(QTest::qWaitFor([&pou] {
        return activeLadderView() && activeLadderView()->isVisible() && currentEditor()->pou()->name() == pou;
    }, 5000)) << pou.toStdString();
    return activeLadderView();
}

class LadderClipboardRoad : public TemplateRoad
{
protected:
    void SetUp() override
    {
        TemplateRoad::SetUp();
        window()->setCurrentPage(1);
    }
    // A new ladder program whose first rung is start, a closed stop and the coil motor, drawn with the toolbar.
    LdGraphicsView *drawnRung(const QString &pou)
    {
        if (!newProgram(pou, QStringLiteral("ldRadioButton")))
            return nullptr;
        LdGraphicsView *view = activeLadderView();
        EXPECT_TRUE(view);
        const QList<QPair<const char *, QString>> steps = {{"action_insert_contact", QStringLiteral("start")},
                                                           {"action_insert_close_contact", QStringLiteral("stop")},
                                                           {"action_insert_coil", QStringLiteral("motor")}};
        for (const auto &s : steps) {
            clickElement(view, endBlock(view, 0));
            press(QLatin1String(s.first));
            LdElementItem *placed = itemWhere(view, 0, [](LdElementItem *i) {
                LdBasicBlock *b = basicOf(i);
                return b && !b->instructionName().isEmpty() && b->upperText().isEmpty();
            });
            EXPECT_TRUE(placed) << s.first;
            if (!placed)
                return nullptr;
            typeText(view, placed, s.second);
        }
        return view;
    }
};

} // namespace

TEST_F(LadderClipboardRoad, ContactsAndANetworkArePastedInTheirOwnBodyAndInAnother)
{
    LdGraphicsView *first = drawnRung(QStringLiteral("Conveyor"));
    ASSERT_TRUE(first);
    if (HasFatalFailure())
        return;
    const QStringList drawn = {"-||-start", "-|/|-stop", "-()-motor"};
    ASSERT_EQ(instructions(first, 0), drawn);

    // The two contacts: a click on one, a Ctrl+click on the other; Ctrl+C.
    LdElementItem *start = instruction(first, 0, QStringLiteral("-||-"), QStringLiteral("start"));
    LdElementItem *stop = instruction(first, 0, QStringLiteral("-|/|-"), QStringLiteral("stop"));
    ASSERT_TRUE(start && stop);
    clickElement(first, start);
    QTest::mouseClick(first->viewport(), Qt::LeftButton, Qt::ControlModifier, viewPoint(first, stop, QPointF(55, 0)));
    ASSERT_TRUE(start->isSelected() && stop->isSelected());
    const QList<int> sourceIds = ids(first, 0);
    ctrlKey(first, Qt::Key_C);
    ASSERT_TRUE(hasClip("CopyMultiLdItems"));
    EXPECT_EQ(instructions(first, 0), drawn);
    EXPECT_EQ(ids(first, 0), sourceIds);

    // Pasted at the empty place of a new network of the same body: the contacts in series, new ones.
    clickHeader(first, 0);
    press(QStringLiteral("action_insert_network"));
    ASSERT_EQ(managerOf(first)->networks().size(), 2);
    clickElement(first, endBlock(first, 1));
    ctrlKey(first, Qt::Key_V);
    const QStringList contacts = {"-||-start", "-|/|-stop"};
    EXPECT_EQ(instructions(first, 1), contacts);
    for (int id : ids(first, 1))
        EXPECT_FALSE(sourceIds.contains(id)) << id;
    const QStringList pasted = rung(first, 1);
    press(QStringLiteral("actionUndo"));
    EXPECT_TRUE(instructions(first, 1).isEmpty());
    press(QStringLiteral("actionRedo"));
    EXPECT_EQ(rung(first, 1), pasted);
    EXPECT_EQ(instructions(first, 0), drawn);

    // Pasted into another program's first network.
    ASSERT_TRUE(newProgram(QStringLiteral("Packer"), QStringLiteral("ldRadioButton")));
    LdGraphicsView *second = activeLadderView();
    ASSERT_TRUE(second && second != first);
    clickElement(second, endBlock(second, 0));
    ctrlKey(second, Qt::Key_V);
    EXPECT_EQ(instructions(second, 0), contacts);
    press(QStringLiteral("actionUndo"));
    EXPECT_TRUE(instructions(second, 0).isEmpty());
    press(QStringLiteral("actionRedo"));
    EXPECT_EQ(instructions(second, 0), contacts);

    // The whole first network of the first program, by its header, behind the other's network.
    first = openLadder(QStringLiteral("Conveyor"));
    ASSERT_TRUE(first);
    clickHeader(first, 0);
    ctrlKey(first, Qt::Key_C);
    ASSERT_TRUE(hasClip("CopyLdSelectedNets"));
    second = openLadder(QStringLiteral("Packer"));
    ASSERT_TRUE(second);
    clickHeader(second, 0);
    ctrlKey(second, Qt::Key_V);
    ASSERT_EQ(managerOf(second)->networks().size(), 2);
    EXPECT_EQ(instructions(second, 0), contacts);
    EXPECT_EQ(instructions(second, 1), drawn);
    for (int id : ids(second, 1))
        EXPECT_FALSE(ids(second, 0).contains(id)) << id;
    press(QStringLiteral("actionUndo"));
    EXPECT_EQ(managerOf(second)->networks().size(), 1);
    press(QStringLiteral("actionRedo"));
    ASSERT_EQ(managerOf(second)->networks().size(), 2);

    // Saved: the other program runs the pasted rung.
    press(QStringLiteral("action_save_project"));
    managerOf(second)->generateST();
    const QString st = managerOf(second)->stText();
    EXPECT_TRUE(st.contains(QStringLiteral("start AND NOT(stop)"))) << st.toStdString();
    EXPECT_TRUE(st.contains(QStringLiteral("motor := MSV["))) << st.toStdString();
    QFile plc(dir.filePath(QStringLiteral("plc.xml")));
    ASSERT_TRUE(plc.open(QIODevice::ReadOnly));
    QDomDocument saved;
    ASSERT_TRUE(saved.setContent(&plc));
    const QDomNodeList pous = saved.elementsByTagName(QStringLiteral("pou"));
    QString packer;
    for (int i = 0; i < pous.size(); ++i)
        if (pous.at(i).toElement().attribute(QStringLiteral("name")) == QLatin1String("Packer"))
            packer = pous.at(i).toElement().text();
    EXPECT_TRUE(packer.contains(QStringLiteral("motor := MSV["))) << packer.toStdString();
}
