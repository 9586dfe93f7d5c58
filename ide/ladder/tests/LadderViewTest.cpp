// The view and the scene's mouse handling: Ctrl and the wheel zoom the body
// between 10 and 300 percent, anything else scrolls; a rubber band drawn from
// an empty spot of a network selects in that network only.
#include <gtest/gtest.h>

#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "LadderEditorSupport.h"
#include "ladder/LdRubberBand.h"
#include "ladder/LdBasicBlock.h"

using namespace ldtest;

namespace {

QString emptyNetwork(int first) { return network(empty(first + 2), {}, first, out(first + 2), first + 1, {}, {}); }

// Contacts a and b in series, then the coil q.
QString series(int first)
{
    return network(contact(first + 2, QStringLiteral("a")) + contact(first + 3, QStringLiteral("b"))
                       + coil(first + 4, QStringLiteral("q")),
                   {}, first, out(first + 2), first + 1, in(first + 4),
                   line(first + 5, in(first + 2), out(first + 3)) + line(first + 6, in(first + 3), out(first + 4)));
}

// As many contacts as asked in series, then the coil q: a rung wider than the editor.
QString longSeries(int first, int contacts)
{
    QString elements, lines;
    const int coilId = first + 2 + contacts;
    for (int i = 0; i < contacts; ++i)
        elements += contact(first + 2 + i, QStringLiteral("c%1").arg(i));
    elements += coil(coilId, QStringLiteral("q"));
    for (int i = 0; i < contacts; ++i)
        lines += line(coilId + 1 + i, in(first + 2 + i), out(first + 3 + i));
    return network(elements, {}, first, out(first + 2), first + 1, in(coilId), lines);
}

void wheel(Editor &e, int delta, Qt::KeyboardModifiers mods)
{
    const QPoint p = e.view->viewport()->rect().center();
    QWheelEvent w(QPointF(p), QPointF(e.view->viewport()->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(e.view->viewport(), &w);
}

void moveWithButton(Editor &e, const QPoint &to)
{
    QMouseEvent move(QEvent::MouseMove, to, e.view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(e.view->viewport(), &move);
}

LdRubberBand *rubberBand(Editor &e)
{
    for (QGraphicsItem *i : e.scene()->items()) {
        if (auto *band = dynamic_cast<LdRubberBand *>(i))
            return band;
    }
    return nullptr;
}

} // namespace

TEST(LadderView, CtrlWheelZoomsBetweenTenAndThreeHundredPercent)
{
    QString body;
    for (int i = 0; i < 12; ++i)
        body += emptyNetwork(10 * (i + 1));
    Editor e(body);
    QScrollBar *bar = e.view->verticalScrollBar();
    LdCanvas *canvas = e.scene()->headers().first()->canvas();
    for (int i = 0; i < 20; ++i)
        wheel(e, 120, Qt::ControlModifier);
    EXPECT_EQ(e.view->zoomPercent(), 300);
    EXPECT_EQ(e.manager->zoom(), 300);
    EXPECT_EQ(canvas->zoom(), 300);
    // At a limit the wheel neither zooms nor scrolls.
    int at = bar->value();
    wheel(e, 120, Qt::ControlModifier);
    EXPECT_EQ(e.view->zoomPercent(), 300);
    EXPECT_EQ(bar->value(), at);
    for (int i = 0; i < 29; ++i)
        wheel(e, -120, Qt::ControlModifier);
    EXPECT_EQ(e.view->zoomPercent(), 10);
    EXPECT_EQ(canvas->zoom(), 10);
    at = bar->value();
    wheel(e, -120, Qt::ControlModifier);
    EXPECT_EQ(e.view->zoomPercent(), 10);
    EXPECT_EQ(bar->value(), at);
    for (int i = 0; i < 9; ++i)
        wheel(e, 120, Qt::ControlModifier);
    ASSERT_EQ(e.view->zoomPercent(), 100);
    // Without Ctrl, or with another modifier besides, the wheel scrolls.
    bar->setValue(0);
    wheel(e, -120, Qt::NoModifier);
    EXPECT_GT(bar->value(), 0);
    wheel(e, -120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e.view->zoomPercent(), 100);
    EXPECT_EQ(canvas->zoom(), 100);
}

TEST(LadderView, ARubberBandStaysInsideTheCanvasItStartedIn)
{
    Editor e(series(10) + series(20));
    LdCanvas *first = e.scene()->headers().at(0)->canvas();
    LdCanvas *second = e.scene()->headers().at(1)->canvas();
    const QRectF area = first->mapRectToScene(first->boundingRect());
    // From the empty top right corner of the first network down into the second one.
    const QPoint start = e.view->mapFromScene(area.topRight() + QPointF(-3, 3));
    ASSERT_EQ(e.scene()->items(e.view->mapToScene(start)).size(), 1);
    QTest::mousePress(e.view->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(e.scene()->currentCanvas(), first);
    const QPointF far = second->mapToScene(second->boundingRect().center());
    const QPoint end = e.view->mapFromScene(QPointF(area.left() + 3, far.y()));
    moveWithButton(e, end);
    LdRubberBand *band = rubberBand(e);
    ASSERT_TRUE(band);
    EXPECT_TRUE(band->isVisible());
    EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(band->boundingRect()));
    for (LdBasicBlock *b : {basic(e.net(0), "-||-", "a"), basic(e.net(0), "-||-", "b"), basic(e.net(0), "-()-")})
        EXPECT_TRUE(e.item(b)->isSelected());
    for (LdBasicBlock *b : {basic(e.net(1), "-||-", "a"), basic(e.net(1), "-||-", "b"), basic(e.net(1), "-()-")})
        EXPECT_FALSE(e.item(b)->isSelected());
    QTest::mouseRelease(e.view->viewport(), Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_FALSE(band->isVisible());
    EXPECT_EQ(e.scene()->currentCanvas(), first);
    // The selection is the network's: one Delete removes the three elements in one step.
    ASSERT_TRUE(e.scene()->canDelete());
    QTest::keyClick(e.view->viewport(), Qt::Key_Delete);
    EXPECT_EQ(e.steps(), 1);
    EXPECT_FALSE(basic(e.net(0), "-||-"));
    EXPECT_TRUE(basic(e.net(1), "-||-", "a"));
}

// The scene is as wide as the widest rung at the zoom with a margin of 40, never
// under 736, and reaches 200 below the last network; the headers stand 2 apart.
// So the editor scrolls sideways only as far as a rung goes, and an empty body
// has room under its title.
TEST(LadderView, TheSceneEndsWithTheWidestRungAndBelowTheLastNetwork)
{
    {
        Editor e{QString()};
        ASSERT_TRUE(e.manager->networks().isEmpty());
        EXPECT_EQ(e.scene()->sceneRect(), QRectF(0, 0, 736, e.scene()->blockTitleItem()->height() + 202));
        EXPECT_EQ(e.view->horizontalScrollBar()->maximum(), 0);
    }
    {
        Editor e(emptyNetwork(10) + series(20));
        EXPECT_EQ(e.scene()->sceneRect().width(), 736);
        EXPECT_EQ(e.view->horizontalScrollBar()->maximum(), 0);
    }
    Editor e(emptyNetwork(10) + series(20) + longSeries(100, 14) + series(300));
    const QList<LdNetElement *> headers = e.scene()->headers();
    ASSERT_EQ(headers.size(), 4);
    for (const int zoom : {100, 200, 50}) {
        SCOPED_TRACE(zoom);
        e.scene()->setZoom(zoom);
        QApplication::processEvents();
        int y = e.scene()->blockTitleItem()->height() + 2;
        qreal widest = 0, rightmost = 0;
        for (LdNetElement *h : headers) {
            EXPECT_EQ(h->pos(), QPointF(0, y));
            y += h->height() + 2;
            widest = std::max(widest, qreal(int(h->canvas()->boundingRect().width())));
            for (LdElementItem *i : h->canvas()->elementItems())
                rightmost = std::max(rightmost, i->sceneBoundingRect().right());
        }
        const QRectF r = e.scene()->sceneRect();
        EXPECT_EQ(r.topLeft(), QPointF(0, 0));
        EXPECT_EQ(r.height(), y + 200);
        EXPECT_EQ(r.width(), std::max(736, int(widest) * zoom / 100 + 40));
        // Every element can be scrolled to, and not much more.
        EXPECT_LE(rightmost, r.right());
        if (r.width() > 736)
            EXPECT_GE(rightmost, r.right() - 60 * zoom / 100 - 40) << "empty canvas beyond the rungs";
        QScrollBar *bar = e.view->horizontalScrollBar();
        EXPECT_NEAR(bar->maximum(), std::max(0, int(r.width()) - e.view->viewport()->width()), 1);
    }
}

// Every network's right rail stands where the widest rung's does: a rung that grows
// past the others moves their rails, coils and texts to where items made anew for
// them would stand (the items are moved, not made again); shrunk back, they return.
TEST(LadderView, TheRightRailsOfAllNetworksFollowTheWidestRung)
{
    Editor e(series(20) + series(40));
    const auto railX = [&e](LdNetwork *n) { return e.item(n->rightRail())->sceneBoundingRect().center().x(); };
    const auto coilEnd = [&e](LdNetwork *n) { return e.item(basic(n, "-()-", "q"))->sceneBoundingRect().right() - 1; };
    const qreal start = railX(e.net(0));
    EXPECT_EQ(railX(e.net(1)), start);
    const QPointer<LdElementItem> coil = e.item(basic(e.net(0), "-()-", "q"));

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(e.net(1)->editWithUndo(&LdNetwork::insertContactAfter, basic(e.net(1), "-||-", "a"), "-||-"));
    ASSERT_GT(e.net(1)->naturalRungEnd(), e.net(0)->naturalRungEnd());
    EXPECT_GT(railX(e.net(0)), start);
    EXPECT_EQ(railX(e.net(0)), railX(e.net(1)));
    EXPECT_EQ(coilEnd(e.net(0)), railX(e.net(0)));
    EXPECT_EQ(e.item(basic(e.net(0), "-()-", "q")), coil.data());
    expectItemsStandAsMadeAnew(e, e.net(0));

    for (int i = 0; i < 3; ++i)
        e.manager->undoStack()->undo();
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(railX(e.net(n)), start);
        EXPECT_EQ(coilEnd(e.net(n)), start);
        expectItemsStandAsMadeAnew(e, e.net(n));
    }
}
