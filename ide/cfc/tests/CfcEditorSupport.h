// The editor of a CFC body as the tests drive it: a body with scripted
// prompts, its view shown offscreen, mouse and key events sent to the
// viewport, and the check that every line is in the map and on both pins.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <memory>

#include "cfc/CFCgraphicsView.h"
#include "core/tests/ScriptedPrompts.h"
#include "core/EditorHost.h"
#include "CfcTestSupport.h"
#include "cfc/CfcUndoCommands.h"
#include "cfc/CfcVarElement.h"

namespace cfctest {
// Editor ties a loaded body, its scene and one view together and is the single object a test
// needs. Items enter through undo commands and come back as pointers looked up in the manager's
// map, while gestures are given in scene coordinates and turned into viewport events that are
// handled before the call returns. A test can therefore check the stack and the maps right after a
// gesture. The order of the members and the steps of the destructor matter, because the view and
// the prompts are tied to the body's manager.
const PinTypeAndInex VarOut(PinTypeAndInex::VarOutputPin, 0);
const PinTypeAndInex VarIn(PinTypeAndInex::VarInputPin, 0);
const PinTypeAndInex In0(PinTypeAndInex::InputPin, 0);
const PinTypeAndInex Out0(PinTypeAndInex::OutputPin, 0);
const PinTypeAndInex En(PinTypeAndInex::EnPin, 0);
const PinTypeAndInex Eno(PinTypeAndInex::EnoPin, 0);

// Only X carries text, as a typed letter would; other keys are sent with an empty one. The event
// goes straight to the widget, so keyboard focus plays no part.
inline void pressKey(QWidget *w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, key == Qt::Key_X ? QStringLiteral("x") : QString());
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(w, &release);
}

// The page around an editor: what its toolbar armed and its auto-connect switch.
struct TestEditorHost : EditorHost
{
    AddElementInfo *armedInsertion() const override { return armed; }
    void setPinActionsEnabled(int, bool) override { }
    void updateZoomLabel() override { }
    QCursor connectionCursor() const override { return QCursor(); }
    QList<QAction *> blockPinActions() const override { return {}; }
    bool isAutoConnectChecked() const override { return autoConnect; }
    QStringList globalVariableNames() const override { return {}; }

    // Null means that nothing is armed, which is what a test gets unless it sets this.
    AddElementInfo *armed = nullptr;
    bool autoConnect = false;
};

struct Editor
{
    // A body of its own, or the body of a program POU.
    explicit Editor(bool withPou = false)
        : body(QString(), withPou), view(static_cast<CFCgraphicsView *>(body.manager->createView()))
    {
        // Set before any gesture, so that questions go to the scripted answers and no dialog waits
        // for a user.
        body.manager->setPrompts(&prompts);
        scene = body.manager->scene();
        // A fixed rectangle keeps the scene from growing with its items, which could shift the
        // view between two events of one gesture.
        scene->setSceneRect(0, 0, 1200, 900);
        view->resize(1000, 700);
        view->show();
        // Lets the show and layout events through, so the viewport has its final size before
        // points are mapped to it.
        QApplication::processEvents();
    }
    ~Editor()
    {
        // The view has to go while the body is still alive. Members are destroyed only after this
        // destructor's body, so the pending deletes are also carried out before the manager goes.
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QUndoStack *stack() { return scene->undoStack(); }
    // The mapping follows the view's scrolling and zoom at the moment of the call.
    QPoint toView(const QPoint &scenePoint) const { return view->mapFromScene(QPointF(scenePoint)); }
    // As Qt expects, button is the one that caused the event and buttons are those held after it:
    // none is left for a release, and a move has no causing button.
    void send(QEvent::Type type, const QPoint &scenePoint, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPoint p = toView(scenePoint);
        QMouseEvent e(type, p, view->viewport()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void move(const QPoint &p, Qt::MouseButtons buttons = Qt::NoButton)
    {
        send(QEvent::MouseMove, p, Qt::NoButton, buttons);
    }
    void click(const QPoint &p)
    {
        // The pointer arrives before it presses, as with a real mouse, so hover handling sees the
        // point first.
        move(p);
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void drag(const QPoint &from, const QList<QPoint> &via)
    {
        move(from);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (const QPoint &p : via)
            move(p, Qt::LeftButton);
        // The release comes where the last move ended, or at the start if there were no moves.
        send(QEvent::MouseButtonRelease, via.isEmpty() ? from : via.last(), Qt::LeftButton, Qt::NoButton);
    }
    CfcVarElement *var(int kind, const QPoint &at, const QString &name)
    {
        // The stack owns the command after the push; its id is read straight away, while the
        // command is still there. The result is null if no item of the expected class was made.
        auto *c = CfcInsertVarCommand::create(scene, kind, at, name);
        scene->pushUndoCommand(c);
        return dynamic_cast<CfcVarElement *>(body.manager->itemById(c->localId()));
    }
    CfcBlockElement *block(const QString &type, const QPoint &at, const QString &instance = QString())
    {
        auto *c = new CfcInsertBlockCommand(scene, shippedCatalogue()->blockDescription(type), at, instance);
        scene->pushUndoCommand(c);
        return dynamic_cast<CfcBlockElement *>(body.manager->itemById(c->localId()));
    }
    static QPoint pinPoint(CfcElementWithPins *e, const PinTypeAndInex &pin)
    {
        // The pin's offset is relative to the item, so the result is in scene coordinates and has
        // to be asked for again after a move.
        return roundedPoint(e->pos()) + e->pinConnectPoint(pin);
    }
    // A point inside the pin's cell, off its border.
    static QPoint inPin(CfcElementWithPins *e, const PinTypeAndInex &pin)
    {
        const QPoint p = pinPoint(e, pin);
        // Inputs are on the left and outputs on the right, so inwards means plus or minus: an
        // input at (400, 220) gives (406, 220), an output at (480, 220) gives (474, 220).
        return pin.isInputSide() ? p + QPoint(6, 0) : p - QPoint(6, 0);
    }
    // The first loop goes from the map to the items at both ends, the second from the items' pins
    // back to the map, so a leftover on either side is found. A failed ASSERT ends just this
    // method; a caller that must stop has to ask HasFatalFailure().
    void expectConsistent() const
    {
        CFCManager *m = body.manager.get();
        for (CfcLineElement *l : m->lineMap()) {
            ASSERT_EQ(l->scene(), scene);
            ASSERT_TRUE(l->startItem() && l->endItem());
            ASSERT_EQ(m->itemById(l->startItem()->localId()), l->startItem());
            ASSERT_EQ(m->itemById(l->endItem()->localId()), l->endItem());
            ASSERT_TRUE(l->startItem()->allLines().contains(l));
            ASSERT_TRUE(l->endItem()->allLines().contains(l));
        }
        for (CfcElementWithLocalId *e : m->itemMap()) {
            ASSERT_EQ(e->scene(), scene);
            // Items without pins are checked for their scene only.
            if (auto *p = dynamic_cast<CfcElementWithPins *>(e)) {
                for (CfcLineElement *l : p->allLines())
                    ASSERT_EQ(m->lineById(l->lineId()), l);
            }
        }
    }

    // Before the body: its manager asks them to the end.
    ScriptedPrompts prompts;
    LoadedBody body;
    CFCgraphicsScene *scene;
    std::unique_ptr<CFCgraphicsView> view;
};
} // namespace cfctest
