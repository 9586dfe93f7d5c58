#include "AssembledApp.h"

#include "ApplicationAssembly.h"
#include "LdGraphicsScene.h"
#include "LdNetItems.h"
#include "MainWindow.h"
#include "MdiSubWindowWithComponent.h"
#include "PlcPouEditor.h"
#include "ProgrammingMainWindow.h"
#include "ld_element.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace road {

namespace {
ApplicationAssembly *theAssembly = nullptr;

struct PendingStep
{
    QString what;
    Answers::Step step;
};

QList<PendingStep> &steps()
{
    static QList<PendingStep> list;
    return list;
}

QTimer *&answerTimer()
{
    static QTimer *timer = nullptr;
    return timer;
}

// The windows whose answer runs now: an answer may open the next window (a menu
// entry opens a dialog), which is answered from within it.
QList<QPointer<QWidget>> &answering()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

void answerOpenWindow()
{
    if (steps().isEmpty())
        return;
    QWidget *w = QApplication::activePopupWidget();
    if (!w)
        w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || answering().contains(w))
        return;
    const PendingStep next = steps().takeFirst();
    const QPointer<QWidget> window(w);
    answering().append(window);
    // Outside the polling timer, which does not fire again while its own call runs.
    QTimer::singleShot(0, [next, window] {
        if (!window) {
            answering().removeAll(nullptr);
            steps().prepend(next);
            return;
        }
        // Clicks land where the user sees the widgets: once the window is shown and laid out.
        // An offscreen window may never report its exposure; the check below covers a closed one.
        (void)QTest::qWaitForWindowExposed(window.data());
        if (!window) {
            answering().removeAll(nullptr);
            steps().prepend(next);
            return;
        }
        const bool done = next.step(window);
        answering().removeAll(window);
        answering().removeAll(nullptr);
        if (!done)
            steps().prepend(next);
    });
}
} // namespace

ApplicationAssembly *assembly() { return theAssembly; }
MainWindow *window() { return theAssembly ? theAssembly->window() : nullptr; }

void Answers::push(const QString &what, Step step) { steps().append({what, std::move(step)}); }
bool Answers::isEmpty() { return steps().isEmpty() && answering().isEmpty(); }
QStringList Answers::pending()
{
    QStringList names;
    for (const PendingStep &s : steps())
        names << s.what;
    return names;
}
void Answers::clear() { steps().clear(); }

void Answers::start()
{
    answerTimer() = new QTimer;
    answerTimer()->setInterval(20);
    QObject::connect(answerTimer(), &QTimer::timeout, [] { answerOpenWindow(); });
    answerTimer()->start();
}

void Answers::stop()
{
    delete answerTimer();
    answerTimer() = nullptr;
}

Answers::Step clickButton(int standardButton)
{
    return [standardButton](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QAbstractButton *b = box ? box->button(QMessageBox::StandardButton(standardButton)) : nullptr;
        if (!b)
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    };
}

Answers::Step chooseMenuEntry(const QString &text)
{
    return [text](QWidget *w) {
        auto *menu = qobject_cast<QMenu *>(w);
        if (!menu)
            return false;
        for (QAction *a : menu->actions()) {
            if (a->text() == text) {
                // The entry under the keyboard's highlight, then Return, as a user picks it.
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return true;
            }
        }
        return false;
    };
}

QAction *action(const QString &nameOrText)
{
    for (QAction *a : window()->findChildren<QAction *>()) {
        if (a->objectName() == nameOrText)
            return a;
    }
    for (QAction *a : window()->findChildren<QAction *>()) {
        if (a->text() == nameOrText)
            return a;
    }
    return nullptr;
}

void press(const QString &nameOrText)
{
    QAction *a = action(nameOrText);
    ASSERT_TRUE(a) << nameOrText.toStdString();
    ASSERT_TRUE(a->isEnabled()) << nameOrText.toStdString();
    for (QToolBar *bar : window()->findChildren<QToolBar *>()) {
        QWidget *button = bar->widgetForAction(a);
        if (button && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    a->trigger();
}

LdGraphicsView *activeLadderView()
{
    ProgrammingMainWindow *page = window()->programmingWindow();
    QMdiSubWindow *sub = page->getMdiArea()->currentSubWindow();
    auto *editor = sub ? qobject_cast<PlcPouEditor *>(sub->widget()) : nullptr;
    return editor ? qobject_cast<LdGraphicsView *>(editor->bodyView()) : nullptr;
}

QPoint viewPoint(LdGraphicsView *view, QGraphicsItem *item, QPointF local)
{
    LdGraphicsView::showItem(view, item);
    return view->mapFromScene(item->mapToScene(local));
}

void clickItem(LdGraphicsView *view, QGraphicsItem *item, QPointF local)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, viewPoint(view, item, local));
}

void clickElement(LdGraphicsView *view, LdElementItem *item)
{
    const qreal w = item->boundingRect().width();
    const int t = item->elementType();
    const qreal x = t == LdElementTypeInterface::Contact ? 55 : t == LdElementTypeInterface::Coil ? w - 55 : w / 2;
    clickItem(view, item, item->blockNode() ? QPointF(x, 0) : item->boundingRect().center());
}

void typeText(LdGraphicsView *view, LdElementItem *item, const QString &text)
{
    clickElement(view, item);
    LdVariableTextItem *t = nullptr;
    for (QGraphicsItem *c : item->childItems()) {
        if (auto *v = dynamic_cast<LdVariableTextItem *>(c))
            t = t ? t : v;
    }
    ASSERT_TRUE(t);
    clickItem(view, t, t->boundingRect().center());
    ASSERT_TRUE(t->isEditing());
    QTest::keyClicks(view->viewport(), text);
    QTest::keyClick(view->viewport(), Qt::Key_Return);
}

} // namespace road

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VantrelRoadTests"));
    ::testing::InitGoogleTest(&argc, argv);
    int code = 0;
    {
        ApplicationAssembly assembly{QStringLiteral(NOXA_DIST_DIR)};
        road::theAssembly = &assembly;
        assembly.window()->resize(1600, 1000);
        assembly.window()->show();
        QApplication::setActiveWindow(assembly.window());
        road::Answers::start();
        code = RUN_ALL_TESTS();
        road::Answers::stop();
        road::theAssembly = nullptr;
    }
    return code;
}
