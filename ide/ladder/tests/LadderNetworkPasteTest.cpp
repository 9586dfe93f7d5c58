// Whole networks through the clipboard and a body at its ends: networks paste
// behind the last selected header, or before the first network when only the
// block title is selected; one undo takes exactly them back. A body without
// networks, a new body's first undos, and the copy of a collapsed network.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include "LadderEditorSupport.h"

using namespace ldtest;

namespace {

QString titled(const QString &title, int firstId)
{
    return network(empty(firstId + 2), {}, firstId, out(firstId + 2), firstId + 1, {}, {})
        .replace(QStringLiteral("title=\"\""), QStringLiteral("title=\"%1\"").arg(title));
}

QStringList titles(const Editor &e)
{
    QStringList list;
    for (LdNetwork *n : e.manager->networks())
        list << n->title();
    return list;
}

QStringList selectedHeaders(const Editor &e)
{
    QStringList list;
    if (e.scene()->blockTitleItem()->isSelected())
        list << QStringLiteral("block title");
    for (LdNetElement *h : e.scene()->headers()) {
        if (h->isSelected())
            list << h->network()->title();
    }
    return list;
}

// A click on the label of a header, away from its title and collapse box.
void clickHeader(Editor &e, LdNetworkBaseElement *h, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::mouseClick(e.view->viewport(), Qt::LeftButton, mods, e.at(h, QPointF(60, 11)));
}

// Networks P0 and P1 of another body on the clipboard.
void copyTwoNetworks()
{
    Editor from(titled(QStringLiteral("P0"), 100) + titled(QStringLiteral("P1"), 110));
    clickHeader(from, from.scene()->headers().at(0));
    clickHeader(from, from.scene()->headers().at(1), Qt::ControlModifier);
    ASSERT_EQ(selectedHeaders(from), QStringList({"P0", "P1"}));
    QTest::keyClick(from.view->viewport(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("CopyLdSelectedNets")));
    // One network element per copied network, under the format's own root, indented by one.
    const QByteArray payload = QApplication::clipboard()->mimeData()->data(QStringLiteral("CopyLdSelectedNets"));
    ASSERT_TRUE(payload.startsWith("<LdSelectedNets>\n <network")) << payload.left(80).toStdString();
    ASSERT_EQ(payload.count("\n <network"), 2);
}

} // namespace

TEST(LadderNetworkPaste, GoesBehindTheLastSelectedHeaderOrBeforeTheFirstNetwork)
{
    struct Case
    {
        const char *name;
        std::function<void(Editor &)> select;
        QStringList after;
        QStringList selectedAfterUndo;
    };
    const QList<Case> cases = {
        {"block title", [](Editor &e) { clickHeader(e, e.scene()->blockTitleItem()); },
         {"P0", "P1", "N0", "N1"}, {"block title"}},
        {"first network", [](Editor &e) { clickHeader(e, e.scene()->headers().at(0)); },
         {"N0", "P0", "P1", "N1"}, {"N0"}},
        {"last network", [](Editor &e) { clickHeader(e, e.scene()->headers().at(1)); },
         {"N0", "N1", "P0", "P1"}, {"N1"}},
        {"block title and the first network",
         [](Editor &e) {
             clickHeader(e, e.scene()->blockTitleItem());
             clickHeader(e, e.scene()->headers().at(0), Qt::ControlModifier);
         },
         {"N0", "P0", "P1", "N1"}, {"N0"}},
        {"a click into the first network", [](Editor &e) { e.click(e.scene()->headers().at(0)->canvas()); },
         {"N0", "P0", "P1", "N1"}, {"N0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        copyTwoNetworks();
        if (HasFatalFailure())
            return;
        Editor e(titled(QStringLiteral("N0"), 10) + titled(QStringLiteral("N1"), 20));
        const QString before = e.lddBytes();
        const int lastId = e.manager->lastLocalId();
        c.select(e);
        ASSERT_TRUE(e.scene()->canPaste());
        QTest::keyClick(e.view->viewport(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(e.steps(), 1);
        EXPECT_EQ(titles(e), c.after);
        // The pasted networks are selected, with ids the body never used.
        EXPECT_EQ(selectedHeaders(e), QStringList({"P0", "P1"}));
        for (LdNetwork *n : e.manager->networks()) {
            if (n->title().startsWith(QLatin1Char('P')))
                EXPECT_GT(n->leftRail()->localId(), lastId);
        }
        const QString pasted = e.lddBytes();
        e.manager->undo();
        EXPECT_EQ(titles(e), QStringList({"N0", "N1"}));
        EXPECT_EQ(e.lddBytes(), before);
        EXPECT_EQ(e.manager->lastLocalId(), lastId);
        EXPECT_EQ(selectedHeaders(e), c.selectedAfterUndo);
        e.manager->redo();
        EXPECT_EQ(e.lddBytes(), pasted);
        EXPECT_EQ(selectedHeaders(e), QStringList({"P0", "P1"}));
    }
}

TEST(LadderNetworkPaste, WithNothingSelectedNothingIsPasted)
{
    copyTwoNetworks();
    if (HasFatalFailure())
        return;
    Editor e(titled(QStringLiteral("N0"), 10));
    e.scene()->setCurrentCanvas(nullptr);
    e.scene()->selectItem(nullptr, true);
    EXPECT_FALSE(e.scene()->canPaste());
    EXPECT_FALSE(e.scene()->pasteClipboard());
    QTest::keyClick(e.view->viewport(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.steps(), 0);
    EXPECT_EQ(titles(e), QStringList{"N0"});
}

// A body without networks: the keys find nothing to act on but a paste at its
// block title, and its first new network goes to position 0.
TEST(LadderNetworkPaste, ABodyWithoutNetworks)
{
    copyTwoNetworks();
    if (HasFatalFailure())
        return;
    Editor e{QString()};
    ASSERT_TRUE(e.manager->networks().isEmpty());
    const QString before = e.lddBytes();
    clickHeader(e, e.scene()->blockTitleItem());
    EXPECT_EQ(selectedHeaders(e), QStringList{"block title"});
    EXPECT_FALSE(e.scene()->canCopy());
    EXPECT_FALSE(e.scene()->canDelete());
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Delete})
        QTest::keyClick(e.view->viewport(), k);
    EXPECT_EQ(e.steps(), 0);
    EXPECT_EQ(selectedHeaders(e), QStringList{"block title"});
    QTest::keyClick(e.view->viewport(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(titles(e), QStringList({"P0", "P1"}));
    e.manager->undo();
    EXPECT_EQ(e.lddBytes(), before);
    EXPECT_EQ(selectedHeaders(e), QStringList{"block title"});
    e.manager->appendNewNetwork();
    ASSERT_EQ(e.manager->networks().size(), 1);
    EXPECT_EQ(selectedHeaders(e), QStringList{""});
    e.manager->undo();
    EXPECT_EQ(e.lddBytes(), before);
    EXPECT_EQ(selectedHeaders(e), QStringList{"block title"});
}

// createNew's network is the first undo step: after one edit the first undo
// leaves the body as created, the second leaves it without networks and the
// block title selected; redo brings both back.
TEST(LadderNetworkPaste, TheFirstUndosOfANewBody)
{
    Editor e;
    ASSERT_EQ(e.steps(), 1);
    const QString created = e.lddBytes();
    const int createdId = e.manager->lastLocalId();
    EXPECT_EQ(selectedHeaders(e), QStringList{""});
    e.drop(e.item(firstEmpty(e.net())), QStringLiteral("Contact"), QStringLiteral("-||-"));
    ASSERT_TRUE(basic(e.net(), "-||-"));
    const QString edited = e.lddBytes();
    e.manager->undo();
    EXPECT_EQ(e.lddBytes(), created);
    EXPECT_EQ(e.manager->lastLocalId(), createdId);
    // The network rebuilt: its canvas is current, nothing of its old items is selected.
    EXPECT_EQ(e.scene()->currentCanvas(), e.scene()->headers().first()->canvas());
    EXPECT_TRUE(e.scene()->selectedItems().isEmpty());
    e.manager->undo();
    EXPECT_TRUE(e.manager->networks().isEmpty());
    EXPECT_FALSE(e.manager->canUndo());
    EXPECT_EQ(e.manager->lastLocalId(), 0);
    EXPECT_EQ(selectedHeaders(e), QStringList{"block title"});
    EXPECT_EQ(e.scene()->currentCanvas(), nullptr);
    e.manager->redo();
    EXPECT_EQ(e.lddBytes(), created);
    EXPECT_EQ(selectedHeaders(e), QStringList{""});
    e.manager->redo();
    EXPECT_EQ(e.lddBytes(), edited);
}

// Collapsing is not part of a network: a collapsed one copies whole and pastes expanded.
TEST(LadderNetworkPaste, ACollapsedNetworkCopiesWhole)
{
    Editor from;
    buildExample9(from);
    if (HasFatalFailure())
        return;
    LdNetElement *h = from.scene()->headers().first();
    QTest::mouseClick(from.view->viewport(), Qt::LeftButton, Qt::NoModifier, from.at(h, QPointF(10, 10)));
    ASSERT_TRUE(h->isCollapsed());
    clickHeader(from, h);
    ASSERT_TRUE(from.scene()->canCopy());
    QTest::keyClick(from.view->viewport(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(h->isCollapsed());

    Editor to;
    clickHeader(to, to.scene()->blockTitleItem());
    QTest::keyClick(to.view->viewport(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(to.manager->networks().size(), 2);
    EXPECT_FALSE(to.scene()->headers().first()->isCollapsed());
    int slotCount = 0;
    EXPECT_EQ(to.manager->generateNetworkST(to.net(0), slotCount), from.manager->generateNetworkST(from.net(0), slotCount));
    EXPECT_EQ(to.net(0)->basicBlocks().size(), from.net(0)->basicBlocks().size());
}
