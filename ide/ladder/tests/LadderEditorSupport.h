// The ladder editor in a window, offscreen, driven like a user drives it:
// clicks, typed texts, drops and toolbar slots.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QMap>
#include <QMouseEvent>
#include <QMimeData>
#include <QTest>
#include <QTextStream>
#include <QUndoStack>
#include <QWindow>

#include <functional>
#include <memory>

#include "LadderTestSupport.h"
#include "core/tests/ScriptedPrompts.h"
#include "ladder/LdGraphicsScene.h"
#include "ladder/LdGraphicsView.h"
#include "ladder/LdNetItems.h"
#include "ladder/LdNetwork.h"
#include "project/PouInterfaceStore.h"
#include "ladder/LdBasicBlock.h"
#include "ladder/LdEmptyBlock.h"
#include "ladder/LdParallelElement.h"
#include <QLineEdit>

namespace ldtest {


// A new LD body in its editor window.
struct Editor
{
    QDomDocument doc;
    // What the body asks: drags, texts, dialogs; unscripted ones are cancelled.
    ScriptedPrompts prompts;
    std::unique_ptr<LdManager> manager;
    std::unique_ptr<LdGraphicsView> view;
    bool borrowed = false;

    Editor()
    {
        doc.setContent(QStringLiteral("<pou name=\"main\"><body><LDD/><ST/></body></pou>"));
        manager.reset(LdManager::createNew(lddElement(), nullptr));
        open();
    }
    explicit Editor(const QString &networks)
    {
        doc.setContent(QStringLiteral("<pou name=\"main\"><body><LDD><blockTitle title=\"\"><comment/></blockTitle>%1"
                                      "</LDD><ST/></body></pou>")
                           .arg(networks));
        manager.reset(LdManager::createFromXml(lddElement(), nullptr));
        open();
    }
    // The editor of a body owned by its POU.
    explicit Editor(LdManager *pouBody) : borrowed(true)
    {
        manager.reset(pouBody);
        open();
    }
    ~Editor()
    {
        view.reset();
        if (borrowed)
            manager.release();
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void open()
    {
        manager->setPrompts(&prompts);
        view.reset(static_cast<LdGraphicsView *>(manager->createView()));
        view->resize(1000, 700);
        view->show();
        QApplication::setActiveWindow(view.get());
        view->setFocus();
    }
    QDomElement lddElement() const
    {
        return xmlFindChildElement(xmlFindChildElement(doc.documentElement(), QStringLiteral("body")),
                                   QStringLiteral("LDD"));
    }
    LdGraphicsScene *scene() const { return manager->scene(); }
    LdNetwork *net(int i = 0) const { return manager->networkAt(i); }
    LdElementItem *item(const LdElementTypeInterface *e) const { return scene()->itemOf(e); }
    QPoint at(QGraphicsItem *item, QPointF local = QPointF(-1, -1)) const
    {
        if (local == QPointF(-1, -1))
            local = item->boundingRect().center();
        view->ensureVisible(item);
        return view->mapFromScene(item->mapToScene(local));
    }
    void click(QGraphicsItem *item, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, at(item));
    }
    // A click on the element's symbol, away from its texts.
    void clickElement(const LdElementTypeInterface *e, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        LdElementItem *i = item(e);
        ASSERT_TRUE(i);
        // A contact's symbol lies between its pins (0 to 20, 90 on); a coil's 55 before its right end.
        const qreal w = i->boundingRect().width();
        const int t = i->elementType();
        const qreal x = t == LdElementTypeInterface::Contact ? 55 : t == LdElementTypeInterface::Coil ? w - 55 : w / 2;
        const QPointF p = i->blockNode() ? QPointF(x, 0) : i->boundingRect().center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, at(i, p));
    }
    LdVariableTextItem *textOf(const LdElementTypeInterface *e, int which = LdBasicBlock::UpperText) const
    {
        for (QGraphicsItem *c : item(e)->childItems()) {
            auto *t = dynamic_cast<LdVariableTextItem *>(c);
            if (t && t->which() == which)
                return t;
        }
        return nullptr;
    }
    // Select, click the text again, type, Return.
    void typeText(const LdElementTypeInterface *e, const QString &text)
    {
        clickElement(e);
        LdVariableTextItem *t = textOf(e);
        ASSERT_TRUE(t);
        click(t);
        ASSERT_TRUE(t->isEditing());
        QTest::keyClicks(view->viewport(), text);
        QTest::keyClick(view->viewport(), Qt::Key_Return);
    }
    void drop(QGraphicsItem *target, const QString &format, const QString &payload)
    {
        QMimeData mime;
        mime.setData(format, payload.toUtf8());
        const QPoint p = at(target);
        QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QDropEvent dropEvent(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &dropEvent);
    }
    QString lddBytes()
    {
        manager->saveBody();
        QString s;
        QTextStream out(&s);
        lddElement().save(out, -1);
        return s;
    }
    QString storedText() const
    {
        QString text;
        const QDomElement st = xmlFindChildElement(xmlFindChildElement(doc.documentElement(), QStringLiteral("body")),
                                                   QStringLiteral("ST"));
        const QDomElement p = xmlFindChildElement(st, QStringLiteral("xhtml:p"));
        for (QDomNode n = p.firstChild(); !n.isNull(); n = n.nextSibling())
            text += n.toCDATASection().data();
        return text;
    }
    int steps() const { return manager->undoStack()->count(); }
    // The drag's data over the item and released there.
    void dropDragOn(QDrag *drag, QGraphicsItem *target)
    {
        const QPoint p = at(target);
        QDragEnterEvent enter(p, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(p, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QDropEvent dropEvent(p, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &dropEvent);
    }
    // A left press on the item and a move past the drag distance; while the drag runs, during() acts.
    void pressAndDrag(QGraphicsItem *source, const std::function<void(QDrag *)> &during)
    {
        prompts.onDrag = [&during](QDrag *d) {
            during(d);
            return Qt::MoveAction;
        };
        const QPoint p = at(source);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        const QPoint q = p + QPoint(QApplication::startDragDistance() + 5, 0);
        QMouseEvent move(QEvent::MouseMove, q, view->viewport()->mapToGlobal(q), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, q);
        prompts.onDrag = nullptr;
    }
    // The items a running connect drag offers.
    QList<LdElementItem *> offered(int network = 0) const
    {
        QList<LdElementItem *> list;
        for (LdElementItem *i : scene()->headers().at(network)->canvas()->elementItems()) {
            if (i->connectState() != 0)
                list.append(i);
        }
        return list;
    }
};

inline LdBasicBlock *basic(LdNetwork *n, const QString &instruction, const QString &text = QString())
{
    for (LdBlockElement *b : n->basicBlocks()) {
        auto *bb = dynamic_cast<LdBasicBlock *>(b);
        if (bb && bb->instructionName() == instruction && (text.isNull() || bb->upperText() == text))
            return bb;
    }
    return nullptr;
}

inline LdEmptyBlock *firstEmpty(LdNetwork *n)
{
    for (LdBlockElement *b : n->basicBlocks()) {
        if (b->blockKind() == BlockNodeInterface::EmptyKind)
            return static_cast<LdEmptyBlock *>(b);
    }
    return nullptr;
}

// The outlines of a network's items and of their texts and side items, by element.
inline QMap<const LdElementTypeInterface *, QList<QRectF>> itemOutlines(Editor &e, LdNetwork *n)
{
    QMap<const LdElementTypeInterface *, QList<QRectF>> all;
    for (LdElementItem *i : e.scene()->headerOf(n)->canvas()->elementItems()) {
        QList<QRectF> rects {i->sceneBoundingRect()};
        for (QGraphicsItem *c : i->childItems())
            rects << c->sceneBoundingRect();
        all.insert(i->element(), rects);
    }
    return all;
}

// The network's items, moved to new places, stand where items made anew stand.
inline void expectItemsStandAsMadeAnew(Editor &e, LdNetwork *n)
{
    const auto moved = itemOutlines(e, n);
    e.scene()->headerOf(n)->rebuildItems();
    EXPECT_EQ(itemOutlines(e, n), moved);
}

inline const QString Example9 = QStringLiteral("MSV[0] := (start OR motor) AND NOT(stop);\nmotor := MSV[0];\n\n");

// Builds the start/stop rung of the generator example the way a user does.
inline void buildExample9(Editor &e)
{
    LdNetwork *n = e.net();
    // A "Contact" drop on the new network's empty position.
    e.drop(e.item(firstEmpty(n)), QStringLiteral("Contact"), QStringLiteral("-||-"));
    LdBasicBlock *start = basic(e.net(), "-||-");
    ASSERT_TRUE(start);
    // The coil in place of the empty end.
    e.clickElement(firstEmpty(e.net()));
    e.manager->insertCoil();
    ASSERT_TRUE(basic(e.net(), "-()-"));
    // A branch below the first contact, a contact in it, its end joined to the line above.
    e.clickElement(basic(e.net(), "-||-"));
    e.manager->insertBranch();
    LdEmptyBlock *branch = firstEmpty(e.net());
    ASSERT_TRUE(branch);
    e.clickElement(branch);
    e.manager->insertContact(QStringLiteral("-||-"));
    n = e.net();
    LdEmptyBlock *open = firstEmpty(n);
    ASSERT_TRUE(open);
    LdBasicBlock *upper = dynamic_cast<LdBasicBlock *>(n->leftRail()->outputs.first());
    ASSERT_TRUE(upper);
    n->editWithUndo(&LdNetwork::connectEmptyAbove, open, upper);
    // The normally closed contact behind the joining line.
    n = e.net();
    LdOrElement *join = nullptr;
    for (LdOrElement *v : n->verticalLines()) {
        if (v->inputs.size() == 2)
            join = v;
    }
    ASSERT_TRUE(join);
    e.clickElement(join);
    e.manager->insertContact(QStringLiteral("-|/|-"));
    n = e.net();
    auto *first = dynamic_cast<LdBasicBlock *>(n->leftRail()->outputs.at(0));
    auto *second = dynamic_cast<LdBasicBlock *>(n->leftRail()->outputs.at(1));
    ASSERT_TRUE(first && second);
    const int firstId = first->localId();
    const int secondId = second->localId();
    e.typeText(first, QStringLiteral("start"));
    e.typeText(dynamic_cast<LdBasicBlock *>(e.net()->findBasicElement(secondId)), QStringLiteral("motor"));
    e.typeText(basic(e.net(), "-|/|-"), QStringLiteral("stop"));
    e.typeText(basic(e.net(), "-()-"), QStringLiteral("motor"));
    EXPECT_EQ(static_cast<LdBasicBlock *>(e.net()->findBasicElement(firstId))->upperText(), QStringLiteral("start"));
}


// TON (function block) and AND3 (function of three BOOL inputs) as the library gives them.
struct Catalogue
{
    PouInterfaceStore store;
    Catalogue()
    {
        FuncBlockPara ton;
        ton.name = QStringLiteral("TON");
        ton.inputs = {{QStringLiteral("IN"), QStringLiteral("BOOL")}, {QStringLiteral("PT"), QStringLiteral("TIME")}};
        ton.outputs = {{QStringLiteral("Q"), QStringLiteral("BOOL")}, {QStringLiteral("ET"), QStringLiteral("TIME")}};
        FuncBlockPara and3;
        and3.name = QStringLiteral("AND3");
        and3.isFunctionBlock = false;
        and3.returnType = QStringLiteral("BOOL");
        and3.inputs = {{QStringLiteral("IN1"), QStringLiteral("BOOL")},
                       {QStringLiteral("IN2"), QStringLiteral("BOOL")},
                       {QStringLiteral("IN3"), QStringLiteral("BOOL")}};
        store.addLibraryBlocks({ton, and3}, false);
    }
};

// Answers the instance-name prompt from a list; records the texts it was shown.
struct Prompt
{
    QStringList answers;
    QStringList shown;
    bool cancel = false;
    ScriptedPrompts &prompts;
    explicit Prompt(ScriptedPrompts &to) : prompts(to)
    {
        prompts.onText = [this](const QString &, const QString &, const QString &value, bool *accepted) {
            shown << value;
            if (cancel || answers.isEmpty())
                return value;
            *accepted = true;
            return answers.takeFirst();
        };
    }
    ~Prompt() { prompts.onText = nullptr; }
    Prompt(const Prompt &) = delete;
    Prompt &operator=(const Prompt &) = delete;
};

// A function call "F" with the given pin elements, and its boolean pins.
inline QString fcCall(int id, const QString &inputs, const QString &outputs)
{
    return QStringLiteral("<fcBlock localId=\"%1\" funcType=\"F\" enSupport=\"priEn\" isHaveEn=\"false\" "
                          "isCanIncreasePin=\"false\" increasePinCount=\"0\" extendPinStartIndex=\"0\">"
                          "<inputs>%2</inputs><outputs>%3</outputs></fcBlock>")
        .arg(id)
        .arg(inputs, outputs);
}

inline QString inputPin(const QString &name, const QString &var = QString())
{
    return QStringLiteral("<inputPin pinName=\"%1\" isBool=\"true\" isInOut=\"false\"%2/>")
        .arg(name, var.isEmpty() ? QString() : QStringLiteral(" variable=\"%1\"").arg(var));
}

inline QString outputPin(const QString &name, const QString &var = QString())
{
    return QStringLiteral("<outputPin pinName=\"%1\" isBool=\"true\"%2/>")
        .arg(name, var.isEmpty() ? QString() : QStringLiteral(" variable=\"%1\"").arg(var));
}

// The pointer as the window system reports it: through the widget's window, so
// that Qt itself makes the enter, hover and double-click events from it.
inline void systemMouseMove(QWidget *widget, const QPoint &at)
{
    QTest::mouseMove(widget->window()->windowHandle(), widget->mapTo(widget->window(), at));
}

// Press, release, press, release at one place: the second press is the double click.
inline void systemDoubleClick(QWidget *widget, const QPoint &at)
{
    QTest::mouseDClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       widget->mapTo(widget->window(), at));
}

} // namespace ldtest
