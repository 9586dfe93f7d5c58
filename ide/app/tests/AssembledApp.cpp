#include "AssembledApp.h"

#include "app/ApplicationAssembly.h"
#include "cfc/CFCgraphicsScene.h"
#include "compile/CompileStateLable.h"
#include "compile/OutputWidget.h"
#include "compile/Workbench.h"
#include "cfc/CFCgraphicsView.h"
#include "config/ConfigurationMainWindow.h"
#include "ladder/LdGraphicsScene.h"
#include "ladder/LdGraphicsView.h"
#include "ladder/LdNetItems.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "core/MdiSubWindowWithComponent.h"
#include "project/ui/PlcPouEditor.h"
#include "shell/ProgrammingMainWindow.h"
#include "ladder/LdElementTypeInterface.h"

#include "testport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QDrag>
#include <QMimeData>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace road {

namespace {
ApplicationAssembly *theAssembly = nullptr;
// The button every question is answered with during whateverIsAsked; none outside it.
int everyQuestion = 0;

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

// The windows whose step runs now: a step may open the next window (a menu entry
// opens a dialog), which takes its own step from within it.
QList<QPointer<QWidget>> &answering()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

QString described(QWidget *w)
{
    if (!w)
        return QStringLiteral("a window that closed");
    QString text = QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" \"") + w->windowTitle()
                   + QLatin1Char('"');
    if (auto *box = qobject_cast<QMessageBox *>(w))
        text += QStringLiteral(": ") + box->text();
    return text;
}

// The next step run on the window the prompts just showed; true when it answered it.
bool answerWith(const PendingStep &next, QWidget *shown)
{
    const QPointer<QWidget> window(shown);
    answering().append(window);
    // Clicks land where the user sees the widgets: once the window is shown and laid out.
    // An offscreen window may never report its exposure; the check below covers a closed one.
    (void)QTest::qWaitForWindowExposed(window.data());
    const bool failedBefore = ::testing::Test::HasFailure();
    const bool done = window && next.step(window);
    answering().removeAll(window);
    answering().removeAll(nullptr);
    if (!done) {
        steps().prepend(next);
        ADD_FAILURE() << "The step \"" << next.what.toStdString() << "\" does not answer "
                      << described(window).toStdString();
        return false;
    }
    // A step that failed may have left its window open with nobody to close it.
    return failedBefore || !::testing::Test::HasFailure();
}

// A window a step left open is the one the user sees next: the next steps take it
// while they answer it (a warning over a dialog was answered, the dialog is
// cancelled). The first step that does not answer it waits for the next window.
void answerWhileOpen(QWidget *shown)
{
    const QPointer<QWidget> window(shown);
    while (window && window->isVisible() && !steps().isEmpty()) {
        const PendingStep next = steps().takeFirst();
        answering().append(window);
        const bool failedBefore = ::testing::Test::HasFailure();
        const bool done = next.step(window);
        answering().removeAll(window);
        answering().removeAll(nullptr);
        if (!done) {
            steps().prepend(next);
            return;
        }
        if (!failedBefore && ::testing::Test::HasFailure() && window && window->isVisible()) {
            window->close();
            return;
        }
    }
}

// Runs the event loop until the window is hidden or gone.
void waitUntilClosed(QWidget *window)
{
    if (!window || !window->isVisible())
        return;
    struct Closing : QObject
    {
        QEventLoop loop;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Hide)
                loop.quit();
            return false;
        }
    } closing;
    window->installEventFilter(&closing);
    QObject::connect(window, &QObject::destroyed, &closing.loop, &QEventLoop::quit);
    closing.loop.exec(QEventLoop::DialogExec);
    if (window)
        window->removeEventFilter(&closing);
}
} // namespace

// As QDialog::exec() runs the dialog, with the step answering it once it is shown.
int RoadPrompts::exec(QDialog *dialog)
{
    // Within whateverIsAsked, a question is answered before the steps that wait for other windows.
    if (auto *box = qobject_cast<QMessageBox *>(dialog); everyQuestion && box && box->icon() == QMessageBox::Question) {
        // That button, else as a user who cancels.
        QAbstractButton *b = box->button(QMessageBox::StandardButton(everyQuestion));
        if (!b)
            b = box->button(QMessageBox::Cancel);
        if (!b)
            b = box->button(QMessageBox::No);
        const QPointer<QAbstractButton> chosen(b);
        steps().prepend({QStringLiteral("whatever is asked"), [chosen](QWidget *) {
                             if (chosen)
                                 QTest::mouseClick(chosen, Qt::LeftButton);
                             return !chosen.isNull();
                         }});
    }
    // Nobody would answer it: the test fails rather than wait for ever.
    if (steps().isEmpty()) {
        ADD_FAILURE() << "Nothing answers " << described(dialog).toStdString();
        return QDialog::Rejected;
    }
    const PendingStep next = steps().takeFirst();
    // The step fills in Qt's own file dialog, as the window system may not show one of its own.
    if (auto *files = qobject_cast<QFileDialog *>(dialog))
        files->setOption(QFileDialog::DontUseNativeDialog);
    const QPointer<QDialog> guard(dialog);
    const bool deleteOnClose = dialog->testAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const bool wasModal = dialog->testAttribute(Qt::WA_ShowModal);
    dialog->setAttribute(Qt::WA_ShowModal, true);
    dialog->setResult(0);
    dialog->show();
    if (!answerWith(next, dialog) && guard && guard->isVisible())
        guard->reject();
    answerWhileOpen(guard);
    waitUntilClosed(guard);
    if (!guard)
        return QDialog::Rejected;
    dialog->setAttribute(Qt::WA_ShowModal, wasModal);
    const int result = dialog->result();
    if (deleteOnClose)
        delete dialog;
    return result;
}

// As the box shows itself, the caller going on at once: the step answers it from the event loop.
void RoadPrompts::show(QMessageBox *notice)
{
    if (steps().isEmpty()) {
        ADD_FAILURE() << "Nothing answers " << described(notice).toStdString();
        delete notice;
        return;
    }
    const PendingStep next = steps().takeFirst();
    const QPointer<QWidget> guard(notice);
    // Taken, not yet answered: the test waits for it as for any window being answered.
    answering().append(guard);
    notice->show();
    QMetaObject::invokeMethod(
        notice,
        [next, guard] {
            answering().removeAll(guard);
            if (!answerWith(next, guard) && guard && guard->isVisible())
                guard->close();
        },
        Qt::QueuedConnection);
}

// As QMenu::exec() runs the menu: the entry triggered in it or in one of its submenus.
QAction *RoadPrompts::menu(QMenu *menu, const QPoint &screenPos)
{
    if (steps().isEmpty()) {
        ADD_FAILURE() << "Nothing answers the menu at " << screenPos.x() << "," << screenPos.y();
        return nullptr;
    }
    const PendingStep next = steps().takeFirst();
    const QPointer<QMenu> guard(menu);
    QPointer<QAction> chosen;
    const QMetaObject::Connection picked = QObject::connect(menu, &QMenu::triggered, [&chosen](QAction *a) { chosen = a; });
    menu->popup(screenPos);
    if (!answerWith(next, menu) && guard && guard->isVisible())
        guard->close();
    answerWhileOpen(guard);
    waitUntilClosed(guard);
    QObject::disconnect(picked);
    return chosen;
}

Qt::DropAction RoadPrompts::drag(QDrag *drag, Qt::DropActions, Qt::DropAction)
{
    // The toolkit's own drag loop would wait for a pointer nobody moves.
    if (!onDrag) {
        ADD_FAILURE() << "Nothing answers the drag of "
                      << (drag->mimeData() ? drag->mimeData()->formats().join(',').toStdString() : std::string("nothing"));
        return Qt::IgnoreAction;
    }
    return onDrag(drag);
}

QStringList leftovers()
{
    QStringList left;
    for (const QString &what : Answers::pending())
        left << QStringLiteral("an answer nothing asked for: ") + what;
    Answers::clear();
    if (prompts().onDrag)
        left << QStringLiteral("an onDrag still set");
    prompts().onDrag = nullptr;
    return left;
}

RoadPrompts &prompts()
{
    static RoadPrompts thePrompts;
    return thePrompts;
}

ApplicationAssembly *assembly() { return theAssembly; }
void setAssembly(ApplicationAssembly *assembly) { theAssembly = assembly; }
Workbench &workbench() { return theAssembly->workbench(); }
PublicResource &resource() { return theAssembly->workbench().resource(); }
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

Answers::Step clickButton(int standardButton, QStringList *texts)
{
    return [standardButton, texts](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QAbstractButton *b = box ? box->button(QMessageBox::StandardButton(standardButton)) : nullptr;
        if (!b)
            return false;
        if (texts)
            *texts << box->text();
        else
            EXPECT_TRUE(box->isModal() && box->icon() != QMessageBox::Warning && box->icon() != QMessageBox::Critical)
                << "A warning or notice answered without its text kept for the test: " << box->text().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    };
}

void whateverIsAsked(int standardButton, const std::function<void()> &call)
{
    const int outer = everyQuestion;
    everyQuestion = standardButton;
    call();
    everyQuestion = outer;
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

QPushButton *okButton(QWidget *dialog)
{
    for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
        if (QPushButton *b = box->button(QDialogButtonBox::Ok))
            return b;
    }
    return nullptr;
}

void clickOk(QWidget *dialog)
{
    QPushButton *ok = okButton(dialog);
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

void clickRadio(QRadioButton *button)
{
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    EXPECT_TRUE(button->isChecked()) << button->objectName().toStdString();
}

void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

namespace {
// The button that shows the action on a toolbar the user sees; none when no such toolbar shows it.
QWidget *visibleButton(QAction *a)
{
    for (QToolBar *bar : window()->findChildren<QToolBar *>()) {
        QWidget *button = bar->widgetForAction(a);
        if (button && button->isVisible())
            return button;
    }
    return nullptr;
}
} // namespace

QAction *action(const QString &nameOrText)
{
    // Pages have actions of the same name (Undo, Redo): the one the user sees counts.
    QList<QAction *> named;
    for (QAction *a : window()->findChildren<QAction *>()) {
        if (a->objectName() == nameOrText)
            named << a;
    }
    if (named.isEmpty()) {
        // The menus of the menu bars too: some belong to objects outside the window.
        QList<QAction *> all = window()->findChildren<QAction *>();
        for (QMenuBar *bar : window()->findChildren<QMenuBar *>()) {
            for (QAction *m : bar->actions()) {
                if (m->menu())
                    all << m->menu()->actions();
            }
        }
        for (QAction *a : all) {
            if (a->text() == nameOrText && !named.contains(a))
                named << a;
        }
    }
    for (QAction *a : named) {
        if (visibleButton(a))
            return a;
    }
    return named.value(0);
}

void press(const QString &nameOrText)
{
    QAction *a = action(nameOrText);
    ASSERT_TRUE(a) << nameOrText.toStdString();
    ASSERT_TRUE(a->isEnabled()) << nameOrText.toStdString();
    if (QWidget *button = visibleButton(a))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        a->trigger();
}

void movePointer(QWidget *widget, const QPoint &at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

QWidget *openCell(QAbstractItemView *view, const QModelIndex &cell)
{
    view->scrollTo(cell);
    const QPoint at = view->visualRect(cell).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QWidget *editor = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (editor = view->indexWidget(cell)) != nullptr; }))
        << cell.row() << "," << cell.column();
    return editor;
}

void typeIntoCell(QAbstractItemView *view, const QModelIndex &cell, const QString &text)
{
    QWidget *editor = openCell(view, cell);
    if (!editor)
        return;
    QWidget *keys = editor->focusProxy() ? editor->focusProxy() : editor;
    // A spin box takes the keys itself and hands them to its line.
    if (qobject_cast<QAbstractSpinBox *>(editor))
        keys = editor;
    QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keys, text);
    QTest::keyClick(keys, Qt::Key_Return);
}

void dragGesture(QWidget *widget, const QPoint &from, int beyond)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    const QPoint to = from + QPoint(QApplication::startDragDistance() + beyond, 0);
    QMouseEvent moved(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &moved);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

QTreeWidget *configTree() { return window()->configurationWindow()->findChild<QTreeWidget *>(QStringLiteral("treeWidget")); }

QTreeWidgetItem *configItem(const QString &text)
{
    return configTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

QPoint shownConfigItem(QTreeWidgetItem *item)
{
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    QTreeWidget *tree = configTree();
    tree->scrollToItem(item);
    EXPECT_TRUE(QTest::qWaitFor([tree, item] { return tree->itemAt(tree->visualItemRect(item).center()) == item; }, 5000));
    return tree->visualItemRect(item).center();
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

LdGraphicsView *activeLadderView()
{
    PlcPouEditor *editor = currentEditor();
    return editor ? qobject_cast<LdGraphicsView *>(editor->bodyView()) : nullptr;
}

QMap<QString, QByteArray> filesIn(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(QDir(folder).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return files;
}

bool copyFiles(const QString &from, const QString &to)
{
    for (const QString &name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return false;
    return true;
}

quint16 freePort() { return quint16(::freePort()); }

bool simulatorOnAFreePort()
{
    const quint16 port = freePort();
    if (port != 0)
        qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
    return port != 0;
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

QString outputText() { return workbench().getOutputWidget()->toPlainText(); }

void doubleClickOutputLine(const QString &line)
{
    OutputWidget *out = workbench().getOutputWidget();
    QTextBlock block = out->document()->begin();
    while (block.isValid() && block.text() != line)
        block = block.next();
    ASSERT_TRUE(block.isValid()) << line.toStdString();
    QTextCursor at(block);
    out->setTextCursor(at);
    out->ensureCursorVisible();
    ASSERT_TRUE(QTest::qWaitFor([out] { return out->isVisible(); }, 5000));
    QTest::mouseDClick(out->viewport(), Qt::LeftButton, Qt::NoModifier, out->cursorRect(at).center());
}

void startSimulation(int from)
{
    MainWindow *w = window();
    press(QStringLiteral("action_simulation"));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->downloadStateLabel()->state() == LabelSucceeded
                                             || w->downloadStateLabel()->state() == LabelFailed
                                             || (!w->simulationAction()->isChecked() && w->simulationAction()->isEnabled()); },
                                240000));
    ASSERT_EQ(w->downloadStateLabel()->state(), LabelSucceeded) << outputText().mid(from).toStdString();
}

void closeWithoutSaving()
{
    whateverIsAsked(QMessageBox::No, [] { assembly()->control()->menuColseProject(); });
}

void stopAndCloseWithoutSaving()
{
    if (window()->liveDebugAction()->isChecked())
        window()->liveDebugAction()->trigger();
    if (window()->simulationAction()->isChecked())
        window()->simulationAction()->trigger();
    closeWithoutSaving();
}

} // namespace road
