/*
 * Shows ladder networks as graphics items: a header with editable title and comment, a canvas
 * below it, and one item per model element, with texts, pins and stubs as children. Items point
 * into the model and take their geometry from it; rebuildItems replaces a network's items, while
 * followLayout only moves them. User actions go the other way: a committed text, menu choice or
 * drop becomes an undoable edit on the network or the manager. Such an edit may rebuild the items,
 * so event handlers finish with it. Losing focus commits a text, unless an LdNoCommitScope is
 * alive.
 */
#include "LdNetItems.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "ContactPinElement.h"
#include "LdGenaricBlocks.h"
#include "LdGraphicsScene.h"
#include "LdManager.h"
#include "LdNetwork.h"
#include "LdStOperand.h"
#include "LdTextFonts.h"
#include "LdUndoCommands.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "sfblocks/LogoSettingDialogCreator.h"
#include "SubPinElement.h"
#include "foundation/UserPrompts.h"
#include "InputLdPin.h"
#include "LdCoilBaseBlock.h"
#include "LdContactBaseBlock.h"
#include "LdEmptyBlock.h"
#include "LdLogoFbElement.h"
#include "LdParallelElement.h"
#include "LdRungQueries.h"
#include "OutputLdPin.h"

namespace {
const QColor HeaderGrey(217, 217, 217);
const QColor CanvasLine(207, 207, 233);
const QColor Placeholder(Qt::darkGray);

// Gives null for a null item, an item outside a scene, or a scene of another class. Callers test
// the result; the paint methods then fall back to a fixed colour.
LdGraphicsScene *ldSceneOf(const QGraphicsItem *item)
{
    return item && item->scene() ? qobject_cast<LdGraphicsScene *>(item->scene()) : nullptr;
}

// While a network's items are rebuilt, the focus leaving a text commits nothing.
bool &rebuilding()
{
    // One flag for the whole process, not one per network: while it is on, a text of another
    // network that loses focus commits nothing either.
    static bool on = false;
    return on;
}
} // namespace

// The earlier value is kept and put back instead of false, so scopes can nest: when an inner one
// ends, the outer one still holds commits back.
LdNoCommitScope::LdNoCommitScope() : m_was(rebuilding()) { rebuilding() = true; }
LdNoCommitScope::~LdNoCommitScope() { rebuilding() = m_was; }

// The search starts at the parent, so a canvas passed in does not find itself. The result is null
// when no ancestor is a canvas.
LdCanvas *canvasOfItem(const QGraphicsItem *item)
{
    for (QGraphicsItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (auto *c = dynamic_cast<LdCanvas *>(p))
            return c;
    }
    return nullptr;
}

// ---- title ----

LdNetworkTileElement::LdNetworkTileElement(const QString &title, QGraphicsItem *parent) : QGraphicsTextItem(parent)
{
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setTextWidth(600);
    document()->setDocumentMargin(2);
    setTitle(title);
}

// During an edit only m_title is stored, so a refresh from the model does not overwrite what the
// user is typing. The dots for an empty title are display text only; m_title stays empty.
void LdNetworkTileElement::setTitle(const QString &text)
{
    m_title = text;
    if (m_editing)
        return;
    setDefaultTextColor(text.isEmpty() ? Placeholder : QColor(Qt::black));
    setPlainText(text.isEmpty() ? QStringLiteral(".....") : text);
}

void LdNetworkTileElement::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    painter->fillRect(boundingRect(), m_editing ? QColor(Qt::white) : HeaderGrey);
    QGraphicsTextItem::paint(painter, option, widget);
}

// The guard makes the start of an edit run once, so m_titleAtStart keeps the text from before the
// first keystroke. It is the undo text and the value that the commit compares with. An empty title
// shows dots, which are removed here so that they cannot be committed as a title.
void LdNetworkTileElement::focusInEvent(QFocusEvent *event)
{
    if (!m_editing) {
        m_editing = true;
        m_titleAtStart = m_title;
        if (m_title.isEmpty()) {
            setPlainText(QString());
            setDefaultTextColor(Qt::black);
        }
        if (scene())
            scene()->clearSelection();
    }
    QGraphicsTextItem::focusInEvent(event);
}

void LdNetworkTileElement::keyPressEvent(QKeyEvent *event)
{
    // Clearing the focus runs focusOutEvent, which commits. The key is not passed on, as the text
    // control would insert a line break.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        clearFocus();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

void LdNetworkTileElement::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsTextItem::mousePressEvent(event);
    // An unaccepted press would go on to the header below, whose handler changes the selection.
    event->accept();
}

void LdNetworkTileElement::focusOutEvent(QFocusEvent *event)
{
    // m_editing must be off before setTitle, which otherwise returns early and leaves the
    // placeholder and colour unset. simplified() folds runs of white space, so " Pump \n on "
    // becomes "Pump on". The signal comes last and only for a changed text, so a visit without
    // changes leaves no undo step.
    if (m_editing && !rebuilding()) {
        m_editing = false;
        const QString text = toPlainText().simplified();
        setTitle(text);
        QGraphicsTextItem::focusOutEvent(event);
        if (text != m_titleAtStart)
            emit titleEdited(m_titleAtStart, text);
        return;
    }
    // During a rebuild the edit ends without a commit, and the typed text is dropped.
    m_editing = false;
    QGraphicsTextItem::focusOutEvent(event);
}

// ---- comment ----

LdNetworkCommentElement::LdNetworkCommentElement(LdNetworkBaseElement *owner, const QString &comment)
    : QGraphicsTextItem(owner), m_owner(owner)
{
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setTextWidth(600);
    // Z values count among siblings, so the comment, with the canvas that is its child, lies above
    // the title.
    setZValue(100);
    QFont f(QStringLiteral("Source Code Pro"));
    f.setPointSizeF(QFont().pointSizeF());
    setFont(f);
    setComment(comment);
    // The height the layout was last told about; checkHeight compares with it and asks for a new
    // layout only when it differs.
    m_layoutHeight = int(boundingRect().height());
}

void LdNetworkCommentElement::setComment(const QString &text)
{
    m_comment = text;
    if (m_editing)
        return;
    setDefaultTextColor(text.isEmpty() ? Placeholder : QColor(Qt::black));
    setPlainText(text.isEmpty() ? QStringLiteral("comment") : text);
}

void LdNetworkCommentElement::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    painter->fillRect(QGraphicsTextItem::boundingRect(), Qt::white);
    QGraphicsTextItem::paint(painter, option, widget);
}

void LdNetworkCommentElement::focusInEvent(QFocusEvent *event)
{
    if (!m_editing) {
        m_editing = true;
        m_commentAtStart = m_comment;
        if (m_comment.isEmpty()) {
            setPlainText(QString());
            setDefaultTextColor(Qt::black);
        }
        if (scene())
            scene()->clearSelection();
    }
    QGraphicsTextItem::focusInEvent(event);
}

void LdNetworkCommentElement::keyPressEvent(QKeyEvent *event)
{
    // Escape does not undo the typing here: it gives up the focus, and focusOutEvent commits the
    // text. Return goes to the base class and starts a new line, so a comment can have several.
    if (event->key() == Qt::Key_Escape) {
        clearFocus();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
    // Checked after each key, so that the networks below move as soon as a line is added or
    // removed.
    checkHeight();
}

void LdNetworkCommentElement::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsTextItem::mousePressEvent(event);
    event->accept();
    checkHeight();
}

void LdNetworkCommentElement::focusOutEvent(QFocusEvent *event)
{
    // Works like the title's commit, with ldCleanText in place of simplified(). The height is
    // checked at the end, because the cleaned text or the placeholder can take another number of
    // lines than what was typed.
    if (m_editing && !rebuilding()) {
        m_editing = false;
        const QString text = ldCleanText(toPlainText());
        setComment(text);
        QGraphicsTextItem::focusOutEvent(event);
        if (text != m_commentAtStart)
            emit commentEdited(m_commentAtStart, text);
        checkHeight();
        return;
    }
    m_editing = false;
    QGraphicsTextItem::focusOutEvent(event);
}

void LdNetworkCommentElement::checkHeight()
{
    const int h = int(boundingRect().height());
    if (h == m_layoutHeight)
        return;
    // Stored before the relayout, so that a nested call during it finds no difference and returns.
    // Heights are compared as whole numbers; a change from 40.2 to 40.8 causes no layout.
    m_layoutHeight = h;
    if (m_owner && m_owner->manager())
        m_owner->manager()->relayoutNetworks();
}

// ---- headers ----

LdNetworkBaseElement::LdNetworkBaseElement(const QString &title, const QString &comment, int titleX)
{
    setFlag(ItemIsSelectable);
    m_title = new LdNetworkTileElement(title, this);
    m_title->setPos(titleX, -1);
    m_comment = new LdNetworkCommentElement(this, comment);
    m_comment->setPos(20, 22);
    // The texts know nothing of undo. They report the old and new text, and the header turns this
    // into a change of the model and an undo command.
    connect(m_title, &LdNetworkTileElement::titleEdited, this, &LdNetworkBaseElement::handleTitleEditedWithUndo);
    connect(m_comment, &LdNetworkCommentElement::commentEdited, this,
            &LdNetworkBaseElement::handleCommentEditedWithUndo);
}

void LdNetworkBaseElement::applyCollapsed() { m_comment->setVisible(!m_collapsed); }

void LdNetworkBaseElement::toggleCollapsed() { setCollapsed(!m_collapsed); }

void LdNetworkBaseElement::setCollapsed(bool on)
{
    // An unchanged state returns here and costs no layout. Otherwise m_collapsed is set before
    // relayoutNetworks, because height() depends on it: a collapsed header reports 22, the strip
    // alone.
    if (on == m_collapsed)
        return;
    m_collapsed = on;
    applyCollapsed();
    if (manager())
        manager()->relayoutNetworks();
    update();
}

void LdNetworkBaseElement::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    LdGraphicsScene *s = ldSceneOf(this);
    const bool selected = isSelected();
    painter->fillRect(boundingRect(), selected && s ? s->selectionColor() : HeaderGrey);
    const QColor ink = selected ? QColor(Qt::white) : QColor(Qt::black);
    painter->setPen(ink);
    painter->setBrush(ink);
    // Collapsed, the triangle points right; open, it points down. Both lie in the 20 by 20 square
    // that mousePressEvent takes as the toggle.
    const QPolygonF triangle = m_collapsed ? QPolygonF({QPointF(6, 3), QPointF(6, 17), QPointF(13, 10)})
                                           : QPolygonF({QPointF(2, 7), QPointF(17, 7), QPointF(10, 15)});
    painter->drawPolygon(triangle);
    QFont f(QStringLiteral("Arial"), 10);
    f.setBold(true);
    painter->setFont(f);
    // A network header draws its label further right and wider than the block title does; the
    // title texts start behind it, at x 125 and x 100.
    const bool net = elementType() == 1;
    painter->drawText(net ? QRectF(41, 0, 123, 22) : QRectF(21, 0, 78, 22), Qt::AlignLeft | Qt::AlignVCenter,
                      label());
}

void LdNetworkBaseElement::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A press on the triangle toggles and then still goes through the selection below.
    if (QRectF(0, 0, 20, 20).contains(event->pos()))
        toggleCollapsed();
    // Selected items that may not stay beside this header are dropped first, even with Ctrl. A
    // network header keeps other network headers, so several networks can be selected together;
    // another header keeps only itself. After that Ctrl toggles this header, and a plain press
    // leaves it as the sole selection. The loops may deselect while they run, because
    // selectedItems() returns a copy.
    if (QGraphicsScene *s = scene()) {
        for (QGraphicsItem *i : s->selectedItems()) {
            auto *h = dynamic_cast<LdNetworkBaseElement *>(i);
            const bool keep = elementType() == 1 ? (h && h->elementType() == 1) : i == this;
            if (!keep)
                i->setSelected(false);
        }
        if (event->modifiers() & Qt::ControlModifier) {
            setSelected(!isSelected());
        } else {
            for (QGraphicsItem *i : s->selectedItems()) {
                if (i != this)
                    i->setSelected(false);
            }
            setSelected(true);
        }
    }
    event->accept();
}

// The base class is left out, since its release handling could change the selection that the press
// has already settled.
void LdNetworkBaseElement::mouseReleaseEvent(QGraphicsSceneMouseEvent *event) { event->accept(); }

void LdNetworkBaseElement::handleTitleEditedWithUndo(const QString &oldText, const QString &newText)
{
    LdManager *m = manager();
    if (!m)
        return;
    // The model gets the new text first, then the command is pushed. The command takes the
    // network's index and both texts, not this item, which need not live as long as the undo
    // stack. The flag true means the title; false in the method below means the comment.
    m->setHeaderText(networkIndex(), true, newText);
    m->pushUndoCommand(new LdNetCommentCommand(m, networkIndex(), LdNetCommentCommand::Title, oldText, newText));
}

void LdNetworkBaseElement::handleCommentEditedWithUndo(const QString &oldText, const QString &newText)
{
    LdManager *m = manager();
    if (!m)
        return;
    m->setHeaderText(networkIndex(), false, newText);
    m->pushUndoCommand(new LdNetCommentCommand(m, networkIndex(), LdNetCommentCommand::Comment, oldText, newText));
}

LdBlockTitleElement::LdBlockTitleElement(LdManager *manager, const QString &title, const QString &comment)
    : LdNetworkBaseElement(title, comment, 100), m_manager(manager)
{ }

int LdBlockTitleElement::height() const
{
    // The strip of 22 plus the comment: a comment 40.6 high gives 62, as the fraction is cut off.
    return m_collapsed ? 22 : 22 + int(m_comment->boundingRect().height());
}

LdNetElement::LdNetElement(LdNetwork *network)
    : LdNetworkBaseElement(network->title(), network->comment(), 125), m_network(network)
{
    // The canvas is a child of the comment, so it moves and hides with it. It must exist before
    // rebuildItems runs, which fills it.
    m_canvas = new LdCanvas(m_comment);
    if (manager())
        m_canvas->setZoom(manager()->zoom());
    rebuildItems();
}

LdManager *LdNetElement::manager() const { return m_network->manager(); }
int LdNetElement::networkIndex() const { return m_network->index(); }

// The index counts from zero and the label from one: index 0 reads "Network 1:".
QString LdNetElement::label() const { return QStringLiteral("Network %1:").arg(m_network->index() + 1); }

int LdNetElement::height() const
{
    if (m_collapsed)
        return 22;
    // Only the canvas is scaled. With a comment of 24 and a canvas of 90 at 150 percent the height
    // is 22 + 24 + 135 = 181.
    return int(22 + m_comment->boundingRect().height() + m_canvas->boundingRect().height() * m_canvas->zoom() / 100.0);
}

void LdNetElement::applyCollapsed()
{
    LdNetworkBaseElement::applyCollapsed();
    m_canvas->setVisible(!m_collapsed);
}

void LdNetElement::adjustCanvasPos()
{
    const QRectF r = m_comment->boundingRect();
    // The offsets 6 and 16 cancel the canvas's own top left corner at (-6, -16). Under a comment
    // rectangle (0, 0, 600, 24) the origin goes to (6, 40), so the canvas outline starts at (0,
    // 24), right below the text. Changing one pair of numbers means changing the other, and the
    // scaling origin in setZoom too.
    m_canvas->setPos(r.x() + 6, r.y() + r.height() + 16);
}

// Replaces the items of the canvas with new ones for the model as it stands. It is needed when
// elements were added or removed, because an item's element is set in its constructor. Selection,
// focus and an open text edit on the old items are lost.
void LdNetElement::rebuildItems()
{
    // Taking the focus from a text below would otherwise commit it, and so start a new edit of the
    // network in the middle of the rebuild.
    const LdNoCommitScope noCommit;
    m_canvas->setLastSelectedItem(nullptr);
    const QList<QGraphicsItem *> old = m_canvas->childItems();
    for (QGraphicsItem *i : old) {
        if (QGraphicsScene *s = i->scene()) {
            // The scene's focus can lie on a text deep inside the item, hence the ancestor test.
            // It is cleared while the item is still whole, before it leaves the scene.
            if (s->focusItem() && (s->focusItem() == i || i->isAncestorOf(s->focusItem())))
                s->setFocusItem(nullptr);
        }
        // The item is detached from the canvas and the scene at once, so it is no longer drawn or
        // found. Its deletion is put off where possible, because the rebuild may run from one of
        // its own event handlers, such as dropEvent. A plain graphics item has no deleteLater and
        // is deleted directly.
        i->setParentItem(nullptr);
        if (i->scene())
            i->scene()->removeItem(i);
        if (auto *o = dynamic_cast<QGraphicsObject *>(i))
            o->deleteLater();
        else
            delete i;
    }
    // The rubber band's record still names the items just removed and must not be compared with
    // the new ones.
    m_canvas->clearRubberBandItems();
    // An opaque network gets no element items; its canvas stays empty and takes the default size
    // from boundingRect.
    if (!m_network->isOpaque()) {
        new LdElementItem(m_network->leftRail(), m_canvas);
        new LdElementItem(m_network->rightRail(), m_canvas);
        for (LdOrElement *v : m_network->verticalLines())
            new LdElementItem(v, m_canvas);
        for (LdBlockElement *b : m_network->basicBlocks())
            new LdElementItem(b, m_canvas);
        // The pins become siblings of their call, not its children, so each has a position in
        // canvas coordinates. The canvas owns them through the parent argument, which is why the
        // results of new are not kept.
        for (LdFcFBElementBase *c : m_network->blockCalls()) {
            new LdElementItem(c, m_canvas);
            for (InputLdPin *p : c->inputPins())
                new LdElementItem(p, m_canvas);
            for (OutputLdPin *p : c->outputPins())
                new LdElementItem(p, m_canvas);
        }
    }
    // The cached outline belongs to the old children. The header texts are refreshed too; one
    // being edited only stores the new value.
    m_canvas->invalidateRect();
    m_title->setTitle(m_network->title());
    m_comment->setComment(m_network->comment());
    update();
}

// Keeps the items, and with them selection and open edits, and moves them to the model's new
// positions. It suits a change of layout only: if elements came or went, the items would point at
// the wrong ones and rebuildItems is needed.
void LdNetElement::followLayout()
{
    for (LdElementItem *item : m_canvas->elementItems())
        item->followModel();
    m_canvas->invalidateRect();
    update();
}

namespace {
// The Structured Text of one network and the generator's errors, read only.
QDialog *makeCompileDialog(LdNetElement *header)
{
    LdManager *m = header->manager();
    int slotCount = 0;
    const QString text = m ? m->generateNetworkST(header->network(), slotCount) : QString();
    auto *dialog = new QDialog;
    // The dialog has no parent and deletes itself when closed, so the caller shows it and need not
    // keep it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Network %1").arg(header->networkIndex() + 1));
    auto *layout = new QVBoxLayout(dialog);
    auto *view = new QPlainTextEdit(dialog);
    view->setObjectName(QStringLiteral("networkText"));
    view->setReadOnly(true);
    QString shown = text;
    if (m) {
        // Errors are picked by their text. For index 0 the marker is "network[1]"; the closing
        // bracket keeps "network[12]" from matching. Without a manager the view stays empty.
        const QString marker = QStringLiteral("network[%1]").arg(header->networkIndex() + 1);
        for (const QString &e : m->generationErrors()) {
            if (e.contains(marker))
                shown += QStringLiteral("\nerror: ") + e;
        }
    }
    view->setPlainText(shown);
    layout->addWidget(view);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}
} // namespace

void LdNetElement::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (scene())
        scene()->clearSelection();
    setSelected(true);
    QMenu menu;
    QAction *compile = menu.addAction(QStringLiteral("Compile"));
    // The menu goes through the manager's prompts, which return the chosen action; a dismissed
    // menu matches nothing. The dialog is opened with show(), so the editor stays usable beside
    // it.
    if (manager() && manager()->prompts().menu(&menu, event->screenPos()) == compile)
        showCompileDialog()->show();
}

QDialog *LdNetElement::showCompileDialog() { return makeCompileDialog(this); }

// ---- canvas ----

LdCanvas::LdCanvas(QGraphicsItem *parent) : QGraphicsObject(parent) { setAcceptHoverEvents(true); }

void LdCanvas::setZoom(int percent)
{
    m_zoom = percent;
    // Scaling about the outline's top left corner keeps that corner fixed at any zoom, so
    // adjustCanvasPos needs no zoom factor.
    setTransformOriginPoint(-6, -16);
    setScale(percent / 100.0);
}

LdNetElement *LdCanvas::netElement() const
{
    for (QGraphicsItem *p = parentItem(); p; p = p->parentItem()) {
        if (auto *n = dynamic_cast<LdNetElement *>(p))
            return n;
    }
    return nullptr;
}

LdGraphicsScene *LdCanvas::ldScene() const { return ldSceneOf(this); }

bool LdCanvas::isCurrent() const
{
    LdGraphicsScene *s = ldScene();
    // The current canvas loses its frame while the scene is not active, and gets it back with no
    // change of currentCanvas().
    return s && s->isActive() && s->currentCanvas() == this;
}

// Only QGraphicsObject items can be remembered; anything else is stored as null, and
// lastSelectedItem then reports none.
void LdCanvas::setLastSelectedItem(QGraphicsItem *item) { m_lastSelected = dynamic_cast<QGraphicsObject *>(item); }

QGraphicsItem *LdCanvas::lastSelectedItem() const { return m_lastSelected.data(); }

// Looks through the direct children by pointer identity. Texts, stubs and contact pins lie one
// level deeper and are not found; a null element or one without an item gives null.
LdElementItem *LdCanvas::itemOf(const LdElementTypeInterface *element) const
{
    if (!element)
        return nullptr;
    for (QGraphicsItem *i : childItems()) {
        auto *e = dynamic_cast<LdElementItem *>(i);
        if (e && e->element() == element)
            return e;
    }
    return nullptr;
}

QList<LdElementItem *> LdCanvas::elementItems() const
{
    QList<LdElementItem *> list;
    for (QGraphicsItem *i : childItems()) {
        if (auto *e = dynamic_cast<LdElementItem *>(i))
            list.append(e);
    }
    return list;
}

QRectF LdCanvas::boundingRect() const
{
    // The outline is computed once and cached, so invalidateRect must follow each change of the
    // children. Its top left corner is fixed at (-6, -16). Children covering (0, -50) to (400,
    // 150) give width 400 + 16 and height 150 + 36, so the outline ends at (410, 170): 10 beyond
    // the right edge and 20 beyond the bottom.
    if (m_rectDirty) {
        if (!childItems().isEmpty()) {
            const QRectF c = childrenBoundingRect();
            m_cachedRect = QRectF(-6, -16, c.x() + c.width() + 6 + 10, c.y() + c.height() + 16 + 20);
        } else {
            m_cachedRect = QRectF(-6, -16, 580, 90);
        }
        m_rectDirty = false;
    }
    return m_cachedRect;
}

void LdCanvas::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = boundingRect();
    painter->setPen(CanvasLine);
    painter->drawLine(r.topLeft(), r.topRight());
    // The frame starts 10 below the top line. It is drawn in full for the current canvas and
    // faintly for one under the pointer.
    const QRectF frame(r.x(), r.y() + 10, r.width(), r.height() - 10);
    if (isCurrent()) {
        painter->drawRect(frame);
    } else if (m_hovered) {
        QColor c = CanvasLine;
        c.setAlpha(100);
        painter->setPen(c);
        painter->drawRect(frame);
    }
}

void LdCanvas::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (LdGraphicsScene *s = ldScene())
        s->setCurrentCanvas(this);
    QGraphicsObject::mousePressEvent(event);
}

void LdCanvas::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    m_hovered = true;
    update();
}

void LdCanvas::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    m_hovered = false;
    update();
}

// Can be called again and again while the band is dragged. Only items whose cover changed since
// the last call are touched. With toggle on, a selected contact is deselected when the band
// reaches it and selected again when the band leaves it; without this comparison it would flip on
// each mouse move.
void LdCanvas::rubberBandSelect(const QRectF &sceneRect, bool toggle)
{
    const QRectF r = mapRectFromScene(sceneRect);
    QList<QGraphicsItem *> covered;
    for (LdElementItem *e : elementItems()) {
        const int t = e->elementType();
        // A vertical line counts only when it is a real branch; a simple junction is passed over.
        const bool kind = t == 5 || t == 8 || t == 9 || t == 10 || t == 12 || t == 13
            || (t == 7 && !isSimpleJunction(e->parallelNode()));
        // The item's rectangle is mapped to the canvas, its parent, because r is in canvas
        // coordinates.
        if (kind && e->mapRectToParent(e->boundingRect()).intersects(r))
            covered.append(e);
    }
    for (LdElementItem *e : elementItems()) {
        const bool now = covered.contains(e);
        const bool before = m_rubberBandItems.contains(e);
        if (now == before)
            continue;
        if (toggle)
            e->setSelected(!e->isSelected());
        else
            e->setSelected(now);
    }
    // The base for the next call. A new band must start from an empty list, or items covered by
    // the last one would pass as unchanged.
    m_rubberBandItems = covered;
}

void LdCanvas::deselectHeaders()
{
    if (!scene())
        return;
    for (QGraphicsItem *i : scene()->selectedItems()) {
        if (auto *h = dynamic_cast<LdNetworkBaseElement *>(i))
            h->setSelected(false);
    }
}

// ---- elements ----

LdElementItem::LdElementItem(LdElementTypeInterface *element, LdCanvas *canvas)
    : QGraphicsObject(canvas), m_element(element)
{
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(true);
    setAcceptDrops(true);
    // Lines lie over the wires that meet them, so that a click finds them.
    if (dynamic_cast<ParallelNodeInterface *>(element) && !dynamic_cast<LdFcFBElementBase *>(element))
        setZValue(1);
    // The geometry is set before the children are made, so that they are attached to an item that
    // already has its place and size.
    updateGeometryFromModel();
    if (auto *b = dynamic_cast<LdBasicBlock *>(element)) {
        // A text item is made only for an editor that the block has, so a block may show two
        // texts, one or none.
        if (b->upperEditor())
            new LdVariableTextItem(b->upperEditor(), LdBasicBlock::UpperText, this);
        if (b->lowerEditor())
            new LdVariableTextItem(b->lowerEditor(), LdBasicBlock::LowerText, this);
    }
    if (LdPinBase *pin = this->pin()) {
        // Pins lie above the vertical lines at 1 and the blocks at 0, so a click where they meet
        // finds the pin. A stub is made only for a pin that has a pin block in the rung, on the
        // side its type tells.
        setZValue(2);
        new LdVariableTextItem(pin->editor(), LdVariableTextItem::PinText, this);
        if (pin->pinBlock()) {
            if (pin->elementType() == LdElementTypeInterface::InputPin)
                m_stub = new SubInputPin(this);
            else
                m_stub = new SubOutputPin(this);
        }
    }
    // Contacts have a pin on each side, coils on the left only.
    if (dynamic_cast<LdContactBaseBlock *>(element)) {
        m_leftPin = new LeftContactPinElement(this);
        m_rightPin = new RightContactPinElement(this);
    } else if (dynamic_cast<LdCoilBaseBlock *>(element)) {
        m_leftPin = new LeftContactPinElement(this);
    }
}

void LdElementItem::setHovered(bool on)
{
    if (on == m_hovered)
        return;
    m_hovered = on;
    update();
}

LdPinBase *LdElementItem::pin() const { return dynamic_cast<LdPinBase *>(m_element); }

BlockNodeInterface *LdElementItem::pinBlockNode() const
{
    LdPinBase *p = pin();
    return p ? p->pinBlock() : nullptr;
}

int LdElementItem::elementType() const { return m_element->elementType(); }

LdNetwork *LdElementItem::network() const
{
    // A pin reaches its network through its call, so it is tested first. The result is null for an
    // element of neither kind; the edit methods then return false.
    if (LdPinBase *p = pin())
        return p->blockCall()->network();
    auto *e = dynamic_cast<LdElement *>(m_element);
    return e ? e->network() : nullptr;
}

BlockNodeInterface *LdElementItem::blockNode() const { return dynamic_cast<BlockNodeInterface *>(m_element); }
ParallelNodeInterface *LdElementItem::parallelNode() const { return dynamic_cast<ParallelNodeInterface *>(m_element); }

void LdElementItem::followModel()
{
    // Qt needs this call before the outline changes, or the scene goes on looking for the item in
    // its old place and leaves traces of it on screen.
    prepareGeometryChange();
    updateGeometryFromModel();
    // Children move with the item, but their places relative to it can change as well, for example
    // when a coil grows wider; so each text and side item takes its place anew.
    for (QGraphicsItem *child : childItems()) {
        if (auto *text = dynamic_cast<LdVariableTextItem *>(child))
            text->followEditor();
        else if (auto *side = dynamic_cast<LdSideItem *>(child))
            side->followOwner();
    }
    update();
}

void LdElementItem::updateGeometryFromModel()
{
    // A block's position is the point where the wire enters it, so y 0 is the wire and the
    // rectangle reaches above and below it.
    if (BlockNodeInterface *b = blockNode()) {
        setPos(b->x(), b->y());
        int w = b->width();
        // A coil takes its bounding width as it is, a contact at least that. Other blocks stretch
        // to the line on their right: with x 100, width 40 and a line at 180, w becomes 80, so the
        // wire has no gap.
        if (auto *c = dynamic_cast<LdContactBaseBlock *>(m_element))
            w = std::max(w, c->boundingWidth());
        else if (auto *c = dynamic_cast<LdCoilBaseBlock *>(m_element))
            w = c->boundingWidth();
        else if (b->rightNode())
            w = std::max(w, b->rightNode()->leftX() - b->x());
        m_rect = QRectF(0, -b->heightAbove(), w, b->heightAbove() + b->heightBelow());
        return;
    }
    if (LdPinBase *pin = this->pin()) {
        LdFcFBElementBase *call = pin->blockCall();
        const bool input = pin->elementType() == LdElementTypeInterface::InputPin;
        // An unwired pin is 17 long. A wired input pin reaches back to its pin block: with the
        // call at 300 and the block at 240 the length is 60, or 40 when a stub draws the last 20.
        // A wired output pin reaches on to the next line, or 20 where there is none. The lower
        // limit of 4 keeps the rectangle from becoming empty or negative.
        int len = 17;
        if (pin->isRungConnected()) {
            BlockNodeInterface *b = pin->pinBlock();
            len = input ? call->x() - b->x() : (b->rightNode() ? b->rightNode()->leftX() : call->rightX() + 20) - call->rightX();
            // The stub draws the last 20 next to a vertical line.
            if (SubPinElement::isShownFor(pin))
                len -= 20;
            len = std::max(len, 4);
        }
        // An input pin is placed at the call's left edge and extends into negative x; an output
        // pin starts at the right edge and extends to the right.
        setPos(input ? call->x() : call->rightX(), call->y() + pin->pinOffset());
        m_rect = input ? QRectF(-len, -8, len, 16) : QRectF(0, -8, len, 16);
        return;
    }
    ParallelNodeInterface *p = parallelNode();
    if (!p)
        return;
    // A call is also a parallel node, so it must be taken here, before the code for lines.
    if (auto *call = dynamic_cast<LdFcFBElementBase *>(m_element)) {
        setPos(call->x(), call->y());
        m_rect = QRectF(0, -call->headerHeight(), call->blockWidth(), call->headerHeight() + call->bodyHeight());
        return;
    }
    const bool rail = p->parallelKind() == ParallelNodeInterface::LeftLineKind
        || p->parallelKind() == ParallelNodeInterface::RightLineKind;
    // Both rails span the rung as the left one does: from above its first row to below its last.
    const ParallelNodeInterface *span = rail && network() ? network()->leftRail() : p;
    // A line spans the rows of the blocks that end or start at it. With blocks at y 40 and 100 it
    // runs from 40 to 100, even if its own y lies at one of them.
    int top = span->y(), bottom = span->y();
    for (const BlockNodeList *list : {&span->inputs, &span->outputs}) {
        for (BlockNodeInterface *b : *list) {
            top = std::min(top, b->y());
            bottom = std::max(bottom, b->y());
        }
    }
    // The rails also reach down to the height the left rail states, so they stay long enough when
    // the blocks alone end higher.
    if (rail && network())
        bottom = std::max(bottom, network()->leftRail()->rowBaseline + network()->leftRail()->railHeight());
    if (rail) {
        top -= 20;
        bottom += 20;
    }
    // A line is placed at y 0, so its rectangle holds canvas heights directly. It has a margin of
    // 4 on each side to make a thin line easy to hit: from 40 to 100 it covers 36 to 104. paint
    // takes the 4 off again.
    setPos(p->x(), 0);
    m_rect = QRectF(-4, top - 4, 8, bottom - top + 8);
}

namespace {
// The orange triangle in a corner of a selected symbol where a chooser opens.
void drawChooserMarker(QPainter *painter, const QPointF &a, const QPointF &corner, const QPointF &c)
{
    const QPointF points[] = {a, corner, c};
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 164, 0));
    painter->drawPolygon(points, 3);
    painter->restore();
}
} // namespace

QRectF LdElementItem::bodyRect() const
{
    const auto *call = dynamic_cast<const LdFcFBElementBase *>(m_element);
    // Empty for anything but a block call; paint then marks m_rect instead.
    return call ? QRectF(0, -30, call->blockWidth() - 1, call->bodyHeight() + 19) : QRectF();
}

void LdElementItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    LdGraphicsScene *s = ldSceneOf(this);
    QColor sel = s ? s->selectionColor() : QColor(51, 102, 211);
    const QRectF body = bodyRect();
    // A selected block call fills its box; its instance name above stays on the canvas.
    const QRectF marked = body.isEmpty() ? m_rect : body;
    if (isSelected()) {
        sel.setAlpha(80);
        painter->fillRect(marked, sel);
    }
    // The wire of a line, a pin in the rung or an empty position: online green
    // where power reaches it, blue dashed where not; black offline and selected.
    const bool online = network() && network()->isMonitoring() && !isSelected();
    const auto wirePen = [online](bool powered, int width) {
        QPen pen = online ? ldPowerPen(powered) : QPen(Qt::black);
        pen.setWidth(width);
        return pen;
    };
    painter->setPen(QPen(Qt::black, 1));
    const int t = elementType();
    const qreal w = m_rect.width();
    auto *catalogueContact = dynamic_cast<LdGenaricContactBlock *>(m_element);
    auto *catalogueCoil = dynamic_cast<LdGenaricCoilBlock *>(m_element);
    if (catalogueContact || catalogueCoil) {
        // A catalogue instruction: its text in a box (a contact) or between arcs (a coil), the data type below.
        auto *b = static_cast<LdBasicBlock *>(dynamic_cast<LdBlockElement *>(m_element));
        // A catalogue coil is laid out for a width of 110 and shifted to the right end of its
        // item. At width 150 d is 40, so its closing bar at 109 + d stands at 149.
        const int d = catalogueCoil ? int(w) - 110 : 0;
        const int left = (catalogueContact ? catalogueContact->boxLeft() : catalogueCoil->boxLeft()) + d;
        const int right = (catalogueContact ? catalogueContact->boxRight() : catalogueCoil->boxRight()) + d;
        const int h = b->hasDataType() ? 15 : 7;
        QPen pen(catalogueContact && b->structureError ? QColor(Qt::red) : QColor(Qt::black), 2);
        painter->setPen(pen);
        // The pins draw the wire at the sides.
        const int leftEnd = catalogueCoil ? catalogueCoil->leftPinWidth() : 20;
        const int rightEnd = catalogueCoil ? 109 + d : 90;
        // The wire pieces are drawn only where the box leaves room between itself and the pins; a
        // wide text uses the space up.
        if (left > leftEnd)
            painter->drawLine(QPointF(leftEnd, 0), QPointF(left, 0));
        if (rightEnd > right)
            painter->drawLine(QPointF(right, 0), QPointF(rightEnd, 0));
        if (catalogueContact) {
            painter->drawLine(QPointF(left, -h), QPointF(left, h));
            painter->drawLine(QPointF(right, -h), QPointF(right, h));
        } else {
            const QRectF arcs(0, b->hasDataType() ? -30 : -15, 24, b->hasDataType() ? 60 : 30);
            // Qt takes angles in sixteenths of a degree. From 155 over 50 degrees gives the left
            // bow, from 335 over 50 the right one.
            painter->drawArc(arcs.translated(left, 0), 155 * 16, 50 * 16);
            painter->drawArc(arcs.translated(right - 24, 0), 335 * 16, 50 * 16);
            painter->drawLine(QPointF(109 + d, -5), QPointF(109 + d, 5));
        }
        QFont f(QStringLiteral("Arial"), 10);
        f.setWeight(75);
        painter->setFont(f);
        // The same rectangle as symbolRect(): for a coil of width 150 both start at 60. The
        // markers drawn here must match the areas that the hover and double click handlers test
        // there. With a data type it is 32 high, 16 for each text.
        const QRectF r(20 + d, b->hasDataType() ? -16 : -8, 70, b->hasDataType() ? 32 : 16);
        const QString symbol = catalogueContact ? catalogueContact->symbolText() : catalogueCoil->symbolText();
        if (b->hasDataType()) {
            painter->drawText(QRectF(r.x(), r.y(), r.width(), r.height() - 16), Qt::AlignCenter, symbol);
            painter->drawText(QRectF(r.x(), r.y() + 16, r.width(), r.height() - 16), Qt::AlignCenter, b->dataType());
        } else {
            painter->drawText(r, Qt::AlignCenter, symbol);
        }
        if (isSelected()) {
            // The chooser markers: instruction at the top right, data type at the bottom right.
            if (b->instructionSelectable())
                drawChooserMarker(painter, QPointF(r.right() - 7, r.top()), r.topRight(), QPointF(r.right(), r.top() + 7));
            if (b->hasDataType())
                drawChooserMarker(painter, QPointF(r.right() - 7, r.bottom()), r.bottomRight(),
                                  QPointF(r.right(), r.bottom() - 7));
        }
    } else if (t == LdElementTypeInterface::Contact || t == LdElementTypeInterface::Coil) {
        // The interface pointer needs a dynamic cast to get across to LdBlockElement; the static
        // step down relies on the type test just made.
        auto *b = static_cast<LdBasicBlock *>(dynamic_cast<LdBlockElement *>(m_element));
        // The left end of a symbol 70 wide. A contact has it at a fixed 20; a coil's is counted
        // from the right, so that the coil stays at the end of its item whatever the width. The
        // bars or arcs stand between s0 + 20 and s0 + 50.
        const qreal s0 = t == LdElementTypeInterface::Contact ? 20 : w - 90;
        // Online each part shows its own power: the leads what reaches and leaves
        // the element, the symbol whether it conducts. Selected, all is white.
        const bool monitored = network() && network()->isMonitoring();
        const QPen offline(t == LdElementTypeInterface::Contact && b->structureError ? QColor(Qt::red) : QColor(Qt::black), 2);
        const auto partPen = [&](bool powered) {
            return isSelected() ? QPen(Qt::white, 2) : monitored ? ldPowerPen(powered) : offline;
        };
        // The pins draw the wire at the sides; opaque records have none.
        const bool pins = m_leftPin != nullptr;
        painter->setPen(partPen(b->inputPowered));
        // With pins the lead starts at the symbol, without them at the item's edge. The right lead
        // likewise stops at 90 where a right pin goes on, and else runs to the full width.
        painter->drawLine(QPointF(pins ? s0 : 0, 0), QPointF(s0 + 20, 0));
        painter->setPen(partPen(b->outputPowered));
        painter->drawLine(QPointF(s0 + 50, 0), QPointF(pins && m_rightPin ? 90 : w, 0));
        painter->setPen(partPen(b->conductsNow));
        if (t == LdElementTypeInterface::Contact) {
            painter->drawLine(QPointF(s0 + 20, -8), QPointF(s0 + 20, 8));
            painter->drawLine(QPointF(s0 + 50, -8), QPointF(s0 + 50, 8));
        } else {
            // Half ellipses: 180 degrees from 90 give the left half, from -90 the right one.
            painter->drawArc(QRectF(s0 + 20, -8, 12, 16), 90 * 16, 180 * 16);
            painter->drawArc(QRectF(s0 + 38, -8, 12, 16), -90 * 16, 180 * 16);
        }
        const QString name = b->instructionName();
        // A name with a slash is drawn as a stroke through the symbol. The plain contact and coil
        // need no more than their bars or arcs; other names and opaque blocks show up to four
        // letters of the name.
        if (name.contains(QLatin1Char('/')))
            painter->drawLine(QPointF(s0 + 42, -7), QPointF(s0 + 28, 7));
        else if (b->isOpaque() || !(name == QLatin1String("-||-") || name == QLatin1String("-()-")))
            painter->drawText(QRectF(s0 + 20, -8, 30, 16), Qt::AlignCenter, name.left(4));
        if (isSelected() && b->instructionSelectable()) {
            const QRectF r = symbolRect();
            drawChooserMarker(painter, QPointF(r.right() - 7, r.top()), r.topRight(), QPointF(r.right(), r.top() + 7));
        }
    } else if (t == LdElementTypeInterface::EmptyBlock) {
        painter->setPen(wirePen(blockNode() && blockNode()->inputPowered, 1));
        painter->drawLine(QPointF(0, 0), QPointF(w, 0));
        QPen dash(QColor(136, 143, 158));
        dash.setStyle(Qt::DashLine);
        painter->setPen(dash);
        painter->drawRect(QRectF(10, -8, 20, 16));
    } else if (t == LdElementTypeInterface::FcCall || t == LdElementTypeInterface::FbCall) {
        auto *call = dynamic_cast<LdFcFBElementBase *>(m_element);
        const bool logo = call->isLogoFb();
        // Selected, the fill is drawn 3 smaller on each side, so that the selection colour
        // underneath shows as a border.
        painter->fillRect(isSelected() ? body.adjusted(3, 3, -3, -3) : body,
                          logo ? QColor(255, 222, 140) : QColor(223, 224, 232));
        const QRectF title(1, -29, call->blockWidth() - 3, 18);
        painter->fillRect(isSelected() ? title.adjusted(2, 2, -2, 0) : title,
                          logo ? QColor(213, 150, 0) : QColor(202, 204, 217));
        // Each text in the font its width was measured in (updateWidth), so that it fits the box.
        painter->setPen(Qt::black);
        painter->setFont(ldTitleFont());
        painter->drawText(title, Qt::AlignCenter, call->funcType());
        if (auto *fb = dynamic_cast<LdFbElement *>(m_element)) {
            painter->setFont(ldVariableFont());
            painter->drawText(QRectF(0, -50, call->blockWidth() - 1, 19), Qt::AlignCenter, fb->instanceName());
        }
        painter->setFont(ldPinNameFont());
        for (InputLdPin *p : call->inputPins())
            painter->drawText(QRectF(4, p->pinOffset() - 10, call->blockWidth() - 5, 19), Qt::AlignLeft | Qt::AlignVCenter,
                              call->inputPinLabel(p));
        for (OutputLdPin *p : call->outputPins())
            painter->drawText(QRectF(0, p->pinOffset() - 10, call->blockWidth() - 5, 19), Qt::AlignRight | Qt::AlignVCenter,
                              p->pinName());
        // Online the box shows whether the call runs, as a contact's symbol does.
        if (online) {
            painter->setPen(ldPowerPen(call->isPowered()));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(body);
        }
    } else if (LdPinBase *pin = this->pin()) {
        // An unwired pin other than BOOL is orange; a pin in the rung shows the power of its pin block.
        if (pin->isRungConnected())
            painter->setPen(wirePen(pinBlockNode() && pinBlockNode()->isPowered(), 1));
        else
            painter->setPen(QPen(pin->isBool() ? QColor(Qt::black) : QColor(255, 164, 0), 1));
        painter->drawLine(QPointF(m_rect.left(), 0), QPointF(m_rect.right(), 0));
    } else {
        // Mother lines and branch lines.
        painter->setPen(wirePen(parallelNode() && parallelNode()->isPowered(), t == LdElementTypeInterface::OrLine ? 1 : 3));
        // Takes off the margin of 4 that updateGeometryFromModel added for clicks.
        painter->drawLine(QPointF(0, m_rect.top() + 4), QPointF(0, m_rect.bottom() - 4));
    }
    // One frame serves three states. The colour tells a drop target from the rest, and the dashes
    // tell the current item from one that is only under the pointer.
    if (m_current || m_dropMarked || m_hovered) {
        QPen frame(m_dropMarked ? QColor(Qt::darkGreen) : sel);
        frame.setStyle(m_current ? Qt::DashLine : Qt::DotLine);
        painter->setPen(frame);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(marked.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // Drawn last so that it lies on top, and only while the item is offered as an end for a
    // connection.
    if (connectState() != 0)
        ldDrawConnectMarker(painter, m_rect.center(), isConnectHighlighted());
}

void LdElementItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    LdGraphicsScene *s = ldSceneOf(this);
    if (!s) {
        event->ignore();
        return;
    }
    // Ctrl toggles this item and leaves the others alone, but must record it as the last selected
    // itself. A plain press leaves both to selectItem.
    if (event->modifiers() & Qt::ControlModifier) {
        setSelected(!isSelected());
        s->setLastSelectedItem(this);
    } else {
        s->selectItem(this, true);
    }
    if (event->button() == Qt::LeftButton && (elementType() == LdElementTypeInterface::Contact
                                              || elementType() == LdElementTypeInterface::Coil)) {
        // A press on the symbol opens the instruction list, as the catalogue allows.
        const qreal s0 = elementType() == LdElementTypeInterface::Contact ? 20 : m_rect.width() - 90;
        // The press must fall between the bars or arcs, 30 wide from s0 + 20, with Alt as the only
        // modifier; with Ctrl held as well nothing opens.
        if (QRectF(s0 + 20, -8, 30, 16).contains(event->pos()) && event->modifiers() == Qt::AltModifier)
            s->showInstructionCombo(this, QPointF(s0 + 20, 10));
    }
    event->accept();
}

namespace {
LdBasicBlock *asBasic(LdElementTypeInterface *e) { return dynamic_cast<LdBasicBlock *>(e); }

// A simple junction whose output is an input pin other than the first: "Delete" detaches that pin.
InputLdPinBlock *detachablePinAfter(ParallelNodeInterface *j)
{
    // The order of the tests matters: only a simple junction may be asked for its one output, and
    // the cast below relies on that output being an input pin.
    if (!isSimpleJunction(j) || j->outputs.first()->blockKind() != BlockNodeInterface::InputPinKind)
        return nullptr;
    auto *p = static_cast<InputLdPinBlock *>(j->outputs.first());
    // The first input pin carries the call in the rung and gives null, so it is not offered for
    // detaching.
    return p->pin()->blockCall()->inputPins().first() == p->pin() ? nullptr : p;
}

bool inputPinCanDetach(const LdPinBase *pin)
{
    return pin->elementType() == LdElementTypeInterface::InputPin && pin->isRungConnected()
        && pin->blockCall()->inputPins().first() != pin;
}
} // namespace

void LdElementItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // A call of this class opens its parameters on any left double click; the symbol's choosers
    // below also need the item to be selected.
    if (event->button() == Qt::LeftButton && dynamic_cast<LdLogoFbElement *>(m_element)) {
        event->accept();
        editSpecialParameters();
        return;
    }
    if (const LdBasicBlock *b = event->button() == Qt::LeftButton && isSelected() ? basicBlock() : nullptr) {
        // The top band of the symbol switches the instruction, the bottom band the data type.
        const QRectF r = symbolRect();
        const QPointF p = event->pos();
        if (r.contains(p)) {
            event->accept();
            // Each band leaves the outer 16 at the right free for the hover areas. For a contact
            // the symbol runs from x 20 to 90 and the band from 10 to 74; the part left of 20 is
            // already excluded by r.contains. A double click elsewhere on the symbol is taken but
            // does nothing.
            if (b->instructionSelectable() && QRectF(r.right() - 80, r.top(), 64, 16).contains(p))
                showInstructionChooser();
            else if (b->hasDataType() && QRectF(r.right() - 80, r.bottom() - 16, 64, 16).contains(p))
                showDataTypeChooser();
            return;
        }
    }
    QGraphicsObject::mouseDoubleClickEvent(event);
}

// Runs the parameter dialog and makes its result one undoable edit. False means there is no dialog
// for this element, the user cancelled, the item went away meanwhile, or the network reported
// false.
bool LdElementItem::editSpecialParameters()
{
    auto *call = dynamic_cast<LdLogoFbElement *>(m_element);
    LdNetwork *n = network();
    LogoParamSettingDialog *dialog = call && n ? LogoSettingDialogCreator::instance()->createDialog(call) : nullptr;
    if (!dialog)
        return false;
    // The dialog is shared with the CFC editor, where the name can change.
    QLineEdit *name = dialog->nameEdit();
    // The old state is remembered, because the name field must be as it was for the dialog's next
    // user. It is put back before the early return below.
    const bool wasReadOnly = name && name->isReadOnly();
    if (name)
        name->setReadOnly(true);
    // While the dialog runs, events are still handled and a rebuild can delete this item. The
    // guard is tested before the model is touched.
    const QPointer<LdElementItem> alive(this);
    dialog->setPrompts(&n->manager()->prompts());
    const int result = n->manager()->prompts().exec(dialog);
    if (name)
        name->setReadOnly(wasReadOnly);
    if (result != QDialog::Accepted || !alive)
        return false;
    // The dialog can only write straight into the call. So the values are saved, written, read as
    // the new set and put back, and the network then makes the change itself with the old state
    // still in place. Without the step back the undo would find the new values as the old ones.
    const QMap<QString, QString> before = call->initValues();
    dialog->saveTo(call, false);
    const QMap<QString, QString> after = call->initValues();
    call->initValues() = before;
    return n->setSpecialParametersWithUndo(call, after);
}

void LdElementItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The press decided the selection; the base would toggle a Ctrl selection back.
    event->accept();
}

// Says whether "Delete" applies to this item. deleteWithUndo does not repeat the tests for empty
// blocks and pins, so callers ask here first.
bool LdElementItem::canDelete() const
{
    switch (elementType()) {
    case LdElementTypeInterface::Contact:
    case LdElementTypeInterface::Coil:
    case LdElementTypeInterface::FcCall:
    case LdElementTypeInterface::FbCall:
        return true;
    case LdElementTypeInterface::EmptyBlock:
        // An empty block can go only while its left node has another output, so the last branch of
        // a node stays.
        return blockNode()->leftNode() && blockNode()->leftNode()->outputs.size() != 1;
    case LdElementTypeInterface::OrLine:
        // A real junction can be deleted itself. A simple one only stands for the input pin after
        // it, and counts if that pin can be detached.
        return !isSimpleJunction(parallelNode()) || detachablePinAfter(parallelNode());
    case LdElementTypeInterface::InputPin:
        return inputPinCanDetach(pin());
    case LdElementTypeInterface::OutputPin:
        // The line after the pin must keep at least one other input.
        return pin()->isRungConnected() && pin()->pinBlock()->rightNode()->inputs.size() > 1;
    default:
        return false;
    }
}

bool LdElementItem::deleteWithUndo()
{
    LdNetwork *n = network();
    if (!n)
        return false;
    switch (elementType()) {
    case LdElementTypeInterface::Contact:
        return n->editWithUndo(&LdNetwork::deleteContact, asBasic(m_element));
    case LdElementTypeInterface::Coil:
        return n->editWithUndo(&LdNetwork::deleteCoil, asBasic(m_element));
    case LdElementTypeInterface::EmptyBlock:
        return n->editWithUndo(&LdNetwork::deleteEmptyBlock, static_cast<LdEmptyBlock *>(dynamic_cast<LdBlockElement *>(m_element)));
    case LdElementTypeInterface::FcCall:
    case LdElementTypeInterface::FbCall:
        return n->editWithUndo(&LdNetwork::deleteBlockCall, dynamic_cast<LdFcFBElementBase *>(m_element));
    case LdElementTypeInterface::OrLine: {
        // The static cast holds because the element type is OrLine. A simple junction is not
        // removed itself: the edit detaches the pin that follows.
        auto *j = static_cast<LdOrElement *>(parallelNode());
        if (!isSimpleJunction(j))
            return n->editWithUndo(&LdNetwork::deleteJunction, j);
        if (InputLdPinBlock *p = detachablePinAfter(j))
            return n->editWithUndo(&LdNetwork::detachInputPin, p);
        return false;
    }
    case LdElementTypeInterface::InputPin:
        return n->editWithUndo(&LdNetwork::detachInputPin, static_cast<InputLdPinBlock *>(pinBlockNode()));
    case LdElementTypeInterface::OutputPin:
        return n->editWithUndo(&LdNetwork::detachOutputPin, static_cast<OutputLdPinBlock *>(pinBlockNode()));
    default:
        return false;
    }
}

bool LdElementItem::detachOutputWithUndo()
{
    BlockNodeInterface *b = blockNode();
    LdNetwork *n = network();
    // Only contacts and coils qualify; pins and empty blocks give false.
    if (!n || !b || (b->blockKind() != BlockNodeInterface::ContactKind && b->blockKind() != BlockNodeInterface::CoilKind))
        return false;
    return n->editWithUndo(&LdNetwork::detachBlockOutput, b);
}

void LdElementItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    const int t = elementType();
    // Two degrees of refusal: an element for which the menu makes no sense shows none, while an
    // empty block or a wired output pin shows "Delete" greyed when canDelete says no.
    bool shown = false;
    bool enabled = true;
    switch (t) {
    case LdElementTypeInterface::Contact:
    case LdElementTypeInterface::Coil:
    case LdElementTypeInterface::FcCall:
    case LdElementTypeInterface::FbCall:
        shown = true;
        break;
    case LdElementTypeInterface::EmptyBlock:
        shown = true;
        enabled = canDelete();
        break;
    case LdElementTypeInterface::OrLine:
        shown = canDelete();
        break;
    case LdElementTypeInterface::InputPin:
        shown = inputPinCanDetach(pin());
        break;
    case LdElementTypeInterface::OutputPin:
        shown = pin()->isRungConnected();
        enabled = canDelete();
        break;
    default:
        break;
    }
    if (!shown) {
        // An ignored event goes on to the items beneath, which may have a menu of their own.
        event->ignore();
        return;
    }
    LdGraphicsScene *s = ldSceneOf(this);
    if (s && !isSelected())
        s->selectItem(this, true);
    QMenu menu;
    QAction *del = menu.addAction(QStringLiteral("Delete"));
    del->setEnabled(enabled);
    LdNetwork *n = network();
    // The action lives in the local menu, so it is compared before the menu ends. The deletion may
    // rebuild the items, so nothing follows it.
    if (n && n->manager() && n->manager()->prompts().menu(&menu, event->screenPos()) == del)
        deleteWithUndo();
}

namespace {
const QStringList BlockFormats = {QStringLiteral("newBlock"), QStringLiteral("UserFc"), QStringLiteral("UserFb"),
                                  QStringLiteral("StandardFc"), QStringLiteral("StandardFb")};
const QString EmptyConnect = QStringLiteral("LdEmptyElementConnect");
const QString OrConnect = QStringLiteral("LdOrElementConnect");
} // namespace

// The block name of a block payload: a serialised text for "newBlock", else text up to the first zero.
QString ldBlockNameOf(const QMimeData *mime, const QString &format)
{
    const QByteArray data = mime->data(format);
    if (format == QLatin1String("newBlock")) {
        QDataStream in(data);
        QString name;
        in >> name;
        // A damaged payload gives an empty name instead of a half-read one.
        return in.status() == QDataStream::Ok ? name : QString();
    }
    const int zero = data.indexOf('\0');
    return QString::fromUtf8(zero >= 0 ? data.left(zero) : data);
}

QString ldBlockFormatOf(const QMimeData *mime)
{
    // The first format of the list that is present wins, so a payload with several is read by the
    // list's order, not by its own.
    for (const QString &f : BlockFormats) {
        if (mime->hasFormat(f))
            return f;
    }
    return QString();
}

void ldRecordConnectDrop(LdGraphicsScene *scene, const LdConnectTarget *target, const QMimeData *mime,
                         InputLdPinBlock *pinBlock)
{
    // Makes no edit, but notes in the scene's record where the connection ends. State 1 names a
    // pin block as the target of an empty position, other states the target's own node. States 2
    // and 3 also set the side, above for 2 and below for 3; in other states the earlier side is
    // left as it was.
    LdConnectRecord &r = scene->connectRecord();
    const int state = target->connectState();
    const bool above = state == 2;
    if (mime->hasFormat(EmptyConnect)) {
        r.emptyPending = true;
        if (state == 1)
            r.emptyPin = pinBlock;
        else
            r.emptyNode = target->connectTarget();
        if (state == 2 || state == 3)
            r.emptyAbove = above;
    } else {
        r.orPending = true;
        r.orTarget = target->connectJunction();
        if (state == 2 || state == 3)
            r.orAbove = above;
    }
}

namespace {
bool isRungPin(const LdElementItem *item)
{
    LdPinBase *p = item->pin();
    return p && p->isRungConnected();
}
} // namespace

// Turns a dropped contact or coil into the edit that suits this element. A contact goes before an
// empty block or a wired input pin, at a junction, and after a contact, coil or wired output pin.
// A coil is taken by an empty block only. Other pairs give false and change nothing.
bool LdElementItem::dropInstruction(const QString &format, const QString &instruction)
{
    LdNetwork *n = network();
    if (!n)
        return false;
    const int t = elementType();
    if (format == QLatin1String("Contact")) {
        if (t == LdElementTypeInterface::EmptyBlock)
            return n->editWithUndo(&LdNetwork::insertContactBefore, blockNode(), instruction);
        if (t == LdElementTypeInterface::OrLine)
            return n->editWithUndo(&LdNetwork::insertContactAtJunction, static_cast<LdOrElement *>(parallelNode()), instruction);
        if (t == LdElementTypeInterface::Contact || t == LdElementTypeInterface::Coil)
            return n->editWithUndo(&LdNetwork::insertContactAfter, blockNode(), instruction);
        if (t == LdElementTypeInterface::InputPin && isRungPin(this))
            return n->editWithUndo(&LdNetwork::insertContactBefore, pinBlockNode(), instruction);
        if (t == LdElementTypeInterface::OutputPin && isRungPin(this))
            return n->editWithUndo(&LdNetwork::insertContactAfter, pinBlockNode(), instruction);
    } else if (format == QLatin1String("Coil") && t == LdElementTypeInterface::EmptyBlock) {
        return n->editWithUndo(&LdNetwork::insertCoil, blockNode(), instruction);
    }
    return false;
}

bool LdElementItem::dropBlock(const QString &blockName, bool special)
{
    LdNetwork *n = network();
    if (!n)
        return false;
    switch (elementType()) {
    case LdElementTypeInterface::EmptyBlock:
        // An empty block is passed false whatever the payload says; the other targets pass special
        // on.
        return n->editWithUndo(&LdNetwork::insertBlockBefore, blockName, blockNode(), false);
    case LdElementTypeInterface::Contact:
    case LdElementTypeInterface::Coil:
        // The element's left pin: the block goes before it.
        return n->editWithUndo(&LdNetwork::insertBlockBefore, blockName, blockNode(), special);
    case LdElementTypeInterface::OrLine: {
        ParallelNodeInterface *j = parallelNode();
        // A simple junction has a single output, so the block goes before that. Only a real branch
        // is handled as a junction.
        if (isSimpleJunction(j))
            return n->editWithUndo(&LdNetwork::insertBlockBefore, blockName, j->outputs.first(), special);
        return n->editWithUndo(&LdNetwork::insertBlockAtJunction, blockName, static_cast<LdOrElement *>(j), special);
    }
    case LdElementTypeInterface::InputPin:
        if (isRungPin(this))
            return n->editWithUndo(&LdNetwork::insertBlockBefore, blockName, pinBlockNode(), special);
        return false;
    case LdElementTypeInterface::OutputPin:
        if (isRungPin(this))
            return n->recordUnchangedEdit();
        return false;
    default:
        return false;
    }
}

namespace {
// Used both when a drag enters and when it is dropped, so that what is highlighted and what is
// taken agree.
bool acceptsDrop(const LdElementItem *item, const QMimeData *mime)
{
    const int t = item->elementType();
    const bool pinTarget = t == LdElementTypeInterface::InputPin || t == LdElementTypeInterface::OutputPin;
    if (mime->hasFormat(QStringLiteral("Contact")) || !ldBlockFormatOf(mime).isEmpty()) {
        // A pin that is not wired into the rung has no pin block to insert beside, so it refuses.
        if (pinTarget)
            return isRungPin(item);
        return t == LdElementTypeInterface::EmptyBlock || t == LdElementTypeInterface::OrLine
            || t == LdElementTypeInterface::Contact || t == LdElementTypeInterface::Coil;
    }
    // A coil must end the rung: it is taken only by an empty block whose right node is the right
    // rail. An empty block before a branch line refuses it, though dropInstruction itself does not
    // test this.
    if (mime->hasFormat(QStringLiteral("Coil")) && t == LdElementTypeInterface::EmptyBlock && item->blockNode()->rightNode()
        && item->blockNode()->rightNode()->parallelKind() == ParallelNodeInterface::RightLineKind)
        return true;
    if (mime->hasFormat(EmptyConnect) || mime->hasFormat(OrConnect))
        return item->connectState() != 0;
    return false;
}
} // namespace

void LdElementItem::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    const bool ok = acceptsDrop(this, event->mimeData());
    event->setAccepted(ok);
    // The two marks exclude each other: a connection target gets the highlighted marker, any other
    // accepting item the green frame.
    m_dropMarked = ok && connectState() == 0;
    setConnectHighlighted(ok && connectState() != 0);
    update();
}

void LdElementItem::dragLeaveEvent(QGraphicsSceneDragDropEvent *)
{
    m_dropMarked = false;
    setConnectHighlighted(false);
    update();
}

void LdElementItem::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    m_dropMarked = false;
    setConnectHighlighted(false);
    const QMimeData *mime = event->mimeData();
    if (!acceptsDrop(this, mime)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop may rebuild this item: nothing of it is used afterwards.
    if (mime->hasFormat(QStringLiteral("Contact"))) {
        dropInstruction(QStringLiteral("Contact"), QString::fromUtf8(mime->data(QStringLiteral("Contact"))));
        return;
    }
    const QString blockFormat = ldBlockFormatOf(mime);
    if (!blockFormat.isEmpty()) {
        // The extra mark counts only together with a standard function block; with the other
        // formats it is ignored.
        const bool special = blockFormat == QLatin1String("StandardFb") && mime->hasFormat(QStringLiteral("IsSupper"));
        dropBlock(ldBlockNameOf(mime, blockFormat), special);
        return;
    }
    if (mime->hasFormat(QStringLiteral("Coil"))) {
        dropInstruction(QStringLiteral("Coil"), QString::fromUtf8(mime->data(QStringLiteral("Coil"))));
        return;
    }
    if (LdGraphicsScene *s = ldSceneOf(this)) {
        // The cast is made only for an input pin item; for other types a null pin block is passed.
        auto *pinBlock = elementType() == LdElementTypeInterface::InputPin ? static_cast<InputLdPinBlock *>(pinBlockNode())
                                                                           : nullptr;
        ldRecordConnectDrop(s, this, mime, pinBlock);
    }
}

void LdElementItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // The distance is measured on the screen, so a drag needs the same hand movement at any zoom.
    // Shorter moves go to the base class.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton)).manhattanLength()
            < QApplication::startDragDistance()) {
        QGraphicsObject::mouseMoveEvent(event);
        return;
    }
    LdGraphicsScene *s = ldSceneOf(this);
    if (!s)
        return;
    // Only empty positions and simple junctions start a connection; dragging other elements does
    // nothing.
    if (elementType() == LdElementTypeInterface::EmptyBlock)
        s->runEmptyConnectDrag(this, event->widget());
    else if (elementType() == LdElementTypeInterface::OrLine && isSimpleJunction(parallelNode()))
        s->runJunctionConnectDrag(this, event->widget());
}

void LdElementItem::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    m_hovered = true;
    update();
}

void LdElementItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    m_hovered = false;
    // Deleting the timers stops a chooser from opening after the pointer has left. The guarded
    // pointers become null by this, and hoverMoveEvent makes new timers when needed.
    delete m_instructionHoverTimer;
    delete m_dataTypeHoverTimer;
    update();
}

LdBasicBlock *LdElementItem::basicBlock() const
{
    const int t = elementType();
    // Testing the type first keeps out other blocks; callers take null as "no symbol here".
    if (t != LdElementTypeInterface::Contact && t != LdElementTypeInterface::Coil)
        return nullptr;
    return dynamic_cast<LdBasicBlock *>(dynamic_cast<LdBlockElement *>(m_element));
}

QRectF LdElementItem::symbolRect() const
{
    const LdBasicBlock *b = basicBlock();
    if (!b)
        return QRectF();
    // For a coil of width 150 the symbol runs from x 60 to 130. The rectangle is empty for other
    // elements, which shape() of the text items tests for.
    const qreal s0 = elementType() == LdElementTypeInterface::Contact ? 20 : m_rect.width() - 90;
    return b->hasDataType() ? QRectF(s0, -16, 70, 32) : QRectF(s0, -8, 70, 16);
}

void LdElementItem::showInstructionChooser()
{
    if (LdGraphicsScene *s = ldSceneOf(this))
        s->showInstructionCombo(this, symbolRect().topLeft());
}

void LdElementItem::showDataTypeChooser()
{
    if (LdGraphicsScene *s = ldSceneOf(this))
        s->showDataTypeCombo(this, QPointF(symbolRect().x(), 0));
}

void LdElementItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    QGraphicsObject::hoverMoveEvent(event);
    const LdBasicBlock *b = basicBlock();
    if (!b)
        return;
    // A pointer that rests on a corner of the selected symbol opens its chooser, again every 420 ms.
    const QRectF r = symbolRect();
    const QPointF p = event->pos();
    const bool inside = isSelected() && r.contains(p);
    const bool onInstruction = inside && b->instructionSelectable() && QRectF(r.right() - 16, r.top(), 16, 16).contains(p);
    // The corners are 16 square and cannot overlap, because a symbol with a data type is 32 high.
    const bool onDataType = inside && !onInstruction && b->hasDataType()
        && QRectF(r.right() - 16, r.bottom() - 16, 16, 16).contains(p);
    // Each move on the corner starts the timer anew, so it runs out only when the pointer rests
    // for 420 ms. The timer is made on first use and is a child of the item, so it ends with it.
    auto restart = [this](QPointer<QTimer> &timer, void (LdElementItem::*show)()) {
        if (!timer) {
            timer = new QTimer(this);
            timer->setInterval(420);
            connect(timer, &QTimer::timeout, this, show);
        }
        timer->start();
    };
    if (onInstruction)
        restart(m_instructionHoverTimer, &LdElementItem::showInstructionChooser);
    else if (m_instructionHoverTimer)
        m_instructionHoverTimer->stop();
    if (onDataType)
        restart(m_dataTypeHoverTimer, &LdElementItem::showDataTypeChooser);
    else if (m_dataTypeHoverTimer)
        m_dataTypeHoverTimer->stop();
}

// ---- variable texts ----

LdVariableTextItem::LdVariableTextItem(LdVariableEditor *editor, int which, LdElementItem *owner)
    : QGraphicsTextItem(owner), m_editor(editor), m_which(which), m_owner(owner)
{
    setTextWidth(100);
    setFlag(ItemIsSelectable);
    setPos(editor->x(), editor->y());
    showModelText();
    setVisible(editor->isVisible());
    // The committed text becomes one undoable edit of the network.
    connect(this, &LdVariableTextItem::textEnter, this, [this](const QString &text) {
        // The network is asked for at commit time, not captured when the item is made. A pin's
        // text is addressed by call, side and index, an element's by block and the upper or lower
        // place in m_which.
        LdNetwork *n = m_owner->network();
        if (!n)
            return;
        if (LdPinBase *pin = m_owner->pin()) {
            n->setPinTextWithUndo(pin->blockCall(), pin->elementType() == LdElementTypeInterface::InputPin,
                                  pin->indexInBlock(), text);
            return;
        }
        if (auto *b = dynamic_cast<LdBasicBlock *>(dynamic_cast<LdBlockElement *>(m_owner->element())))
            n->setElementTextWithUndo(b, m_which, text);
    });
}

void LdVariableTextItem::followEditor()
{
    // Its outline holds the value box when online.
    prepareGeometryChange();
    // Only the place is renewed; the text is left as it is, so an open edit goes on through a new
    // layout.
    setPos(m_editor->x(), m_editor->y());
}

QString LdVariableTextItem::variableName() const { return m_editor->variableName(); }

int LdVariableTextItem::elementType() const
{
    if (m_which != PinText || !m_owner)
        return LdElementTypeInterface::VariableEditor;
    return m_owner->elementType() == LdElementTypeInterface::InputPin ? LdElementTypeInterface::InputPinEditor
                                                                       : LdElementTypeInterface::OutputPinEditor;
}

void LdVariableTextItem::setCurrentMark(bool on)
{
    if (on == m_current)
        return;
    m_current = on;
    update();
}

QString LdVariableTextItem::monitoredName() const
{
    // An output pin names its own monitored variable, which need not be the text shown; other
    // texts use the editor's variable name.
    if (m_which == PinText && m_owner && m_owner->elementType() == LdElementTypeInterface::OutputPin)
        return static_cast<OutputLdPin *>(m_owner->pin())->monitoredName();
    return variableName();
}

QString LdVariableTextItem::monitorText() const { return m_editor->monitorText; }
bool LdVariableTextItem::monitorStatus() const { return m_editor->monitorStatus; }

void LdVariableTextItem::showMonitorValue(const QString &text, bool status)
{
    // The value is kept in the editor, not in the item, so an item made anew for the same editor
    // shows it at once. The box has a fixed size, so a repaint is enough.
    m_editor->monitorText = text;
    m_editor->monitorStatus = status;
    update();
}

namespace {
bool showsMonitorBox(const LdElementItem *owner) { return owner->network() && owner->network()->isMonitoring(); }
QRectF monitorBoxRect(bool below) { return QRectF(2, below ? 14 : -14, 96, 16); }
} // namespace

QRectF LdVariableTextItem::valueBoxRect() const { return monitorBoxRect(m_editor->isBelow()); }

QRectF LdVariableTextItem::boundingRect() const
{
    // The outline grows by the value box while the network is monitored. Switching monitoring
    // therefore changes it without a change of the text, and followEditor announces this to the
    // scene.
    QRectF r = QGraphicsTextItem::boundingRect();
    if (showsMonitorBox(m_owner))
        r = r.united(monitorBoxRect(m_editor->isBelow()));
    return r;
}

QPainterPath LdVariableTextItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    const QRectF symbol = m_owner->symbolRect();
    if (!m_editing && !symbol.isEmpty()) {
        // The text's margin reaches into the symbol below or above it; the symbol's corners
        // and bands belong to the element, whose hover and double click open the choosers.
        QPainterPath cut;
        // The symbol rectangle is in the owner's coordinates, so it is mapped from the parent.
        // During an edit nothing is cut, and a click anywhere on the text sets the cursor.
        cut.addRect(mapRectFromParent(symbol));
        path = path.subtracted(cut);
    }
    // The value box is part of the item: presses and double-clicks on it find the item.
    if (showsMonitorBox(m_owner)) {
        // Added after the cut, so that a box overlapping the symbol keeps its full area.
        QPainterPath box;
        box.addRect(valueBoxRect());
        path = path.united(box);
    }
    return path;
}

// Hit tests must follow the shape above, with the symbol cut out and the value box added, rather
// than the text area of the base class.
bool LdVariableTextItem::contains(const QPointF &point) const { return shape().contains(point); }

void LdVariableTextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    // Selected and not being edited: white on the selection colour, without Qt's dashed frame.
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (isSelected() && !m_editing) {
        LdGraphicsScene *s = ldSceneOf(this);
        painter->fillRect(QGraphicsTextItem::boundingRect(), s ? s->selectionColor() : QColor(51, 102, 211));
    }
    QGraphicsTextItem::paint(painter, &plain, widget);
    if (m_current) {
        painter->save();
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QGraphicsTextItem::boundingRect());
        painter->restore();
    }
    if (!showsMonitorBox(m_owner))
        return;
    // The box is drawn after the text and covers it where the two overlap. Red ink means
    // monitorStatus is set.
    const QRectF box = monitorBoxRect(m_editor->isBelow());
    painter->fillRect(box, QColor(211, 211, 211));
    painter->setPen(m_editor->monitorStatus ? QColor(Qt::red) : QColor(Qt::black));
    QFont f(QStringLiteral("Source Code Pro"), 10);
    f.setWeight(63);
    painter->setFont(f);
    painter->drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, m_editor->monitorText);
}

void LdVariableTextItem::showModelText()
{
    showTextColour();
    setPlainText(m_editor->shownText());
}

void LdVariableTextItem::showTextColour()
{
    // White is for the filled background of a selected text. startEditing sets black itself, as no
    // fill is drawn during an edit.
    if (isSelected())
        setDefaultTextColor(Qt::white);
    else
        setDefaultTextColor(m_editor->isPlaceholder() ? QColor(Qt::red) : QColor(Qt::black));
}

QVariant LdVariableTextItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Acts after the selection has changed, so isSelected() already gives the new state. An open
    // edit keeps its black text.
    if (change == ItemSelectedHasChanged && !m_editing)
        showTextColour();
    return QGraphicsTextItem::itemChange(change, value);
}

void LdVariableTextItem::startEditing()
{
    if (m_editing)
        return;
    m_editing = true;
    setDefaultTextColor(Qt::black);
    // The edit starts from the variable name, not from shownText(), so a red placeholder is not
    // taken for input.
    setPlainText(m_editor->variableName());
    // Must come before setFocus: without text interaction the item cannot take the focus. The
    // whole text is then selected, so that typing replaces it.
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setFocus(Qt::MouseFocusReason);
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    setTextCursor(c);
}

void LdVariableTextItem::cancel()
{
    // Cleared first, so that a focus loss caused by the next steps finds no open edit and commit()
    // returns at once.
    m_editing = false;
    setTextInteractionFlags(Qt::NoTextInteraction);
    showModelText();
}

void LdVariableTextItem::commit()
{
    if (!m_editing)
        return;
    // The text is read before cancel(), which puts the model's text back into the document. The
    // display thus shows the old value until the model accepts the new one.
    const QString text = toPlainText().trimmed();
    const QString old = m_editor->variableName();
    cancel();
    // A pin's parameter may be left out (empty); otherwise only an operand is taken.
    const bool acceptable = isValidStOperand(text) || (m_which == PinText && text.isEmpty());
    if (text == old || !acceptable)
        return; // an invalid text shows the old one and emits nothing
    // Last, because the edit it starts may rebuild this item. After Return the later focus loss
    // calls commit() again, but m_editing is off by then, so one entry gives one edit.
    emit textEnter(text);
}

void LdVariableTextItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_editing) {
        // During an edit the press belongs to the text control, which sets the cursor.
        QGraphicsTextItem::mousePressEvent(event);
        event->accept();
        return;
    }
    LdGraphicsScene *s = ldSceneOf(this);
    m_boxPressed = false;
    // Online, the value box is a handle of the value, not of the text.
    if (event->button() == Qt::LeftButton && showsMonitorBox(m_owner)
        && valueBoxRect().contains(event->pos())) {
        // Only remembers the place; the drag starts in mouseMoveEvent once the pointer has moved
        // far enough.
        m_boxPressed = true;
        m_boxPressAt = event->pos();
        if (s)
            s->selectItem(m_owner, true);
        event->accept();
        return;
    }
    // A second click on the element, or a click on the text the arrow keys selected, edits.
    if ((m_owner->isSelected() || isSelected()) && s && s->selectedItems().size() == 1)
        startEditing();
    else if (s)
        s->selectItem(m_owner, true);
    event->accept();
}

void LdVariableTextItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_boxPressed) {
        QGraphicsTextItem::mouseMoveEvent(event);
        return;
    }
    if ((event->pos() - m_boxPressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag, so that one press starts one drag even if no release event arrives
    // here.
    m_boxPressed = false;
    if (LdGraphicsScene *s = ldSceneOf(this))
        s->runValueDrag(monitoredName(), event->widget());
}

void LdVariableTextItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_boxPressed = false;
    QGraphicsTextItem::mouseReleaseEvent(event);
}

void LdVariableTextItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Unlike in the network comment, Escape drops the typing. cancel() has to come before
        // clearFocus(), whose focus event would otherwise commit the text.
        cancel();
        clearFocus();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

void LdVariableTextItem::focusOutEvent(QFocusEvent *event)
{
    QGraphicsTextItem::focusOutEvent(event);
    // Clicking elsewhere commits like Return. During a rebuild this is left out, since the item is
    // about to be removed and an edit would change the network while its items are being replaced.
    if (!rebuilding())
        commit();
}
