// A step taken while a text is being edited in place: an undo, a redo or an
// edit of the same network rebuilds the network's items under the open
// editor. The editor closes without committing what was typed, no further
// step is pushed, and nothing of the old items is used afterwards.
#include <gtest/gtest.h>

#include <QTest>

#include "LadderEditorSupport.h"
#include "ladder/LdBasicBlock.h"

using namespace ldtest;

namespace {

// Network 0: contact a, then an open end; network 1: empty.
QString body()
{
    const QString first = network(contact(3, QStringLiteral("a")) + empty(5), {}, 1, out(3), 2, {}, line(7, in(3), out(5)));
    const QString second = network(empty(12), {}, 10, out(12), 11, {}, {});
    return first + second;
}

enum Text { ContactText, NetworkTitle, NetworkComment, BlockTitle };
enum Step { Undo, Redo, EditOfTheNetwork };

QGraphicsTextItem *openEditor(Editor &e, Text kind)
{
    switch (kind) {
    case ContactText: {
        LdBasicBlock *a = basic(e.net(), "-||-", QStringLiteral("a"));
        e.clickElement(a);
        LdVariableTextItem *t = e.textOf(a);
        e.click(t);
        return t;
    }
    case NetworkTitle: e.click(e.scene()->headers().first()->titleItem()); return e.scene()->headers().first()->titleItem();
    case NetworkComment:
        e.click(e.scene()->headers().first()->commentItem());
        return e.scene()->headers().first()->commentItem();
    case BlockTitle: e.click(e.scene()->blockTitleItem()->titleItem()); return e.scene()->blockTitleItem()->titleItem();
    }
    return nullptr;
}

bool isEditing(QGraphicsTextItem *t)
{
    if (auto *v = dynamic_cast<LdVariableTextItem *>(t))
        return v->isEditing();
    if (auto *title = dynamic_cast<LdNetworkTileElement *>(t))
        return title->isEditing();
    if (auto *comment = dynamic_cast<LdNetworkCommentElement *>(t))
        return comment->isEditing();
    return false;
}

// Every text item of the scene that is being edited.
QList<QGraphicsTextItem *> openEditors(Editor &e)
{
    QList<QGraphicsTextItem *> list;
    for (QGraphicsItem *i : e.scene()->items()) {
        auto *t = dynamic_cast<QGraphicsTextItem *>(i);
        if (t && isEditing(t))
            list << t;
    }
    return list;
}

} // namespace

TEST(LadderOpenEditor, AStepUnderAnOpenEditorClosesItWithoutCommitting)
{
    struct Case
    {
        Text text;
        Step step;
        // The block title's editor is not on a rebuilt network: it stays open.
        bool staysOpen;
    };
    QList<Case> cases;
    for (Text t : {ContactText, NetworkTitle, NetworkComment, BlockTitle}) {
        for (Step s : {Undo, Redo, EditOfTheNetwork})
            cases.append({t, s, t == BlockTitle || (s == EditOfTheNetwork && t != ContactText)});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << c.text << " step " << c.step);
        Editor e(body());
        const QString created = e.lddBytes();
        // One edit of network 0: a coil at its open end.
        e.clickElement(firstEmpty(e.net()));
        e.manager->insertCoil();
        ASSERT_TRUE(basic(e.net(), "-()-"));
        const QString withCoil = e.lddBytes();
        if (c.step == Redo)
            e.manager->undo();
        QGraphicsTextItem *editor = openEditor(e, c.text);
        ASSERT_TRUE(isEditing(editor));
        QTest::keyClicks(e.view->viewport(), QStringLiteral("zzz"));
        const int count = e.steps();
        const int index = e.manager->undoStack()->index();
        QString expected;
        switch (c.step) {
        case Undo:
            e.manager->undo();
            expected = created;
            break;
        case Redo:
            e.manager->redo();
            expected = withCoil;
            break;
        case EditOfTheNetwork:
            // A drop ends while the text is open.
            e.drop(e.item(basic(e.net(), "-||-")), QStringLiteral("Contact"), QStringLiteral("-|/|-"));
            ASSERT_TRUE(basic(e.net(), "-|/|-"));
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(e.steps(), count + (c.step == EditOfTheNetwork ? 1 : 0));
        if (c.staysOpen) {
            EXPECT_EQ(openEditors(e).size(), 1);
        } else {
            EXPECT_TRUE(openEditors(e).isEmpty());
            EXPECT_FALSE(e.scene()->focusItem() && isEditing(dynamic_cast<QGraphicsTextItem *>(e.scene()->focusItem())));
        }
        // Nothing of what was typed reached the body.
        if (c.step != EditOfTheNetwork)
            EXPECT_EQ(e.lddBytes(), expected);
        EXPECT_EQ(e.manager->blockTitle(), QString());
        EXPECT_EQ(e.net()->title(), QString());
        EXPECT_EQ(e.net()->comment(), QString());
        EXPECT_EQ(e.net(1)->title(), QString());
        ASSERT_TRUE(basic(e.net(), "-||-", QStringLiteral("a")));
        // The keys and clicks that follow reach live items only; an editor still
        // open commits what was typed as one step of its own.
        if (!c.staysOpen) {
            QTest::keyClick(e.view->viewport(), Qt::Key_Return);
            QTest::keyClick(e.view->viewport(), Qt::Key_Right);
            QTest::keyClick(e.view->viewport(), Qt::Key_X);
        }
        e.clickElement(basic(e.net(), "-||-", QStringLiteral("a")));
        QTest::keyClick(e.view->viewport(), Qt::Key_Right);
        EXPECT_TRUE(openEditors(e).isEmpty());
        EXPECT_EQ(e.manager->undoStack()->index(), index + (c.step == Undo ? -1 : 1) + (c.staysOpen ? 1 : 0));
        const QString typed = QStringLiteral("zzz");
        EXPECT_EQ(e.manager->blockTitle(), c.staysOpen && c.text == BlockTitle ? typed : QString());
        EXPECT_EQ(e.net()->title(), c.staysOpen && c.text == NetworkTitle ? typed : QString());
        EXPECT_EQ(e.net()->comment(), c.staysOpen && c.text == NetworkComment ? typed : QString());
        EXPECT_EQ(e.net(1)->title(), QString());
    }
}

// A text committed with Return is one step pushed from inside the editor: its
// redo rebuilds the items under the editor's key handler, and the undo that
// follows at once puts the old text back into a live item.
TEST(LadderOpenEditor, ATextCommittedFromInsideItsEditorUndoesAtOnce)
{
    Editor e(body());
    LdBasicBlock *a = basic(e.net(), "-||-", QStringLiteral("a"));
    const int id = a->localId();
    e.typeText(a, QStringLiteral("start"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(e.steps(), 1);
    e.manager->undo();
    auto *again = static_cast<LdBasicBlock *>(e.net()->findBasicElement(id));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->upperText(), QStringLiteral("a"));
    EXPECT_EQ(e.textOf(again)->toPlainText(), QStringLiteral("\"a\""));
    EXPECT_TRUE(openEditors(e).isEmpty());
    // Editing again at once works on the new items.
    e.typeText(again, QStringLiteral("stop"));
    EXPECT_EQ(static_cast<LdBasicBlock *>(e.net()->findBasicElement(id))->upperText(), QStringLiteral("stop"));
    EXPECT_EQ(e.steps(), 1);
}
