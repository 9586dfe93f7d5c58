/*
 * Shows the networks of one program body as a stack of headers, each with a canvas of items, and
 * turns mouse, keys, clipboard and drags into edits of the networks. The networks belong to the
 * manager; the scene follows them through syncNetworks() when the list changes and
 * rebuildNetwork() when one of them changes, and both end in relayoutNetworks(). Two pieces of
 * state run through the code: the current canvas and the last selected item, which
 * setLastSelectedItem() and setCurrentCanvas() keep in step. Edits go through undo commands or
 * editWithUndo(). While monitoring, the same items show live values and power flow.
 */
#include "LdGraphicsScene.h"
#include "project/LiveValueSource.h"

#include <QApplication>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDomDocument>
#include <QDrag>
#include <QFocusEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "ContactPinElement.h"
#include "ContactSelectCombo.h"
#include "foundation/UserPrompts.h"
#include "LdContactDefineManager.h"
#include "LdManager.h"
#include "LdGraphicsView.h"
#include "LdNavigator.h"
#include "LdNetItems.h"
#include "LdNetwork.h"
#include "LdNetworkChecks.h"
#include "LdUndoCommands.h"
#include "SubPinElement.h"
#include "foundation/TimeLiteral.h"
#include "online/WatchDragData.h"
#include "InputLdPin.h"
#include "LdBasicBlock.h"
#include "LdEmptyBlock.h"
#include "LdFcFBElementBase.h"
#include "LdParallelElement.h"
#include "LdRubberBand.h"
#include "LdRungQueries.h"
#include "OutputLdPin.h"
#include "project/plc_pou.h"

namespace {
// Whole networks and single elements travel under different clipboard formats, so a paste can tell
// from the format alone which of its two ways applies.
const char NetsFormat[] = "CopyLdSelectedNets";
} // namespace

// ---- scene ----

LdGraphicsScene::LdGraphicsScene(LdManager *manager, QObject *parent)
    : QGraphicsScene(parent), m_manager(manager), m_instructionCombo(new ContactSelectCombo(false)),
      m_dataTypeCombo(new ContactSelectCombo(true))
{
    // Each relayout moves whole networks, so no spatial index is kept up to date; lookups by
    // position walk the items instead.
    setItemIndexMethod(NoIndex);
    addItem(m_instructionCombo);
    addItem(m_dataTypeCombo);
    m_blockTitle = new LdBlockTitleElement(manager, manager->blockTitle(), manager->blockComment());
    addItem(m_blockTitle);
    syncNetworks();
}

LdGraphicsScene::~LdGraphicsScene()
{
    // Items go before the networks they show.
    clear();
}

// Matches headers to networks by pointer, so a network that stays keeps its header, items and
// state. With A, B, C shown and A, D, C wanted, A and C are taken out of the old table, D gets a
// new header, and B remains as the one to remove.
void LdGraphicsScene::syncNetworks()
{
    // The network behind a removed header no longer exists. Its pointer serves here as a key to
    // compare and must not be followed.
    QHash<const LdNetwork *, LdNetElement *> old;
    for (LdNetElement *h : qAsConst(m_headers))
        old.insert(h->network(), h);
    QList<LdNetElement *> now;
    for (LdNetwork *n : m_manager->networks()) {
        LdNetElement *h = old.take(n);
        if (!h) {
            h = new LdNetElement(n);
            addItem(h);
        }
        now.append(h);
    }
    // Replaced before the clean-up, so headerOf() finds no removed header if the focus change or
    // the removal calls back into the scene.
    m_headers = now;
    if (!old.isEmpty()) {
        m_instructionCombo->myHide();
        m_dataTypeCombo->myHide();
        for (LdNetElement *h : qAsConst(old)) {
            // The network of a removed header is gone: nothing of its items may be used again,
            // and an open text of it closes without committing.
            if (m_currentCanvas == h->canvas())
                m_currentCanvas.clear();
            if (m_rubberCanvas == h->canvas()) {
                m_rubberCanvas.clear();
                m_rubberActive = false;
            }
            if (m_lastSelected && h->isAncestorOf(m_lastSelected))
                m_lastSelected.clear();
            if (focusItem() && h->isAncestorOf(focusItem())) {
                const LdNoCommitScope noCommit;
                setFocusItem(nullptr);
            }
            // removeItem() hands the header back to the scene's owner code, so it must be deleted
            // here. deleteLater() waits for the event loop, as one of the header's own event
            // handlers may still be running.
            removeItem(h);
            h->deleteLater();
        }
    }
    relayoutNetworks();
}

// Use this when the contents of a network changed; a network without a header here is ignored.
// Item pointers taken before the call are stale afterwards, so callers have to look items up again
// by element, as showEditedText() does.
void LdGraphicsScene::rebuildNetwork(LdNetwork *network)
{
    LdNetElement *h = headerOf(network);
    if (!h)
        return;
    // A rebuilt network has new items: a list open on an old one closes.
    m_instructionCombo->myHide();
    m_dataTypeCombo->myHide();
    h->rebuildItems();
    // The old items are out of the scene until they are deleted: none stays the last selected.
    if (m_lastSelected && m_lastSelected->scene() != this)
        m_lastSelected.clear();
    // The band was choosing among items that are gone, so the selection by dragging ends; the user
    // has to press again.
    if (m_rubberCanvas == h->canvas())
        m_rubberActive = false;
    relayoutNetworks();
}

// Networks with natural ends at 500 and 740 both end at 740; if none is wider than 600, they end
// at 600. The widest is found in a first pass, since setting ends in the same pass would leave
// earlier networks too short.
void LdGraphicsScene::alignRightRails()
{
    // Every network of the body ends at the same right rail: that of its widest rung.
    int end = 600;
    for (LdNetwork *n : m_manager->networks())
        end = std::max(end, n->naturalRungEnd());
    for (LdNetwork *n : m_manager->networks()) {
        // Skipping networks that already end there keeps a relayout cheap when the common width
        // has not changed. Opaque networks are counted in the maximum but not laid out.
        if (n->rungEnd() == end || n->isOpaque())
            continue;
        n->setRungEnd(end);
        n->relayout();
        // The same elements at new places: the items move, none is made again.
        if (LdNetElement *h = headerOf(n))
            h->followLayout();
    }
}

// Aligning comes first because it may lay networks out anew, and the stacking below reads their
// final heights. Call this after a change to the size of a network, its header or the zoom.
void LdGraphicsScene::relayoutNetworks()
{
    alignRightRails();
    // The headers stacked with a gap of 2; below the last, room to drop or click into.
    m_blockTitle->setPos(0, 0);
    int y = m_blockTitle->height() + 2;
    for (LdNetElement *h : qAsConst(m_headers)) {
        h->adjustCanvasPos();
        h->setPos(0, y);
        y += h->height() + 2;
    }
    // As wide as the widest rung: the headers' bars reach further but are no place to scroll to.
    setSceneRect(0, 0, sceneWidth(), y + 200);
}

// The multiplication comes before the division, as the arithmetic is in whole numbers. A canvas
// 1000 wide at zoom 150 gives 1540; one of 400 at zoom 100 gives 440, which is raised to 736.
int LdGraphicsScene::sceneWidth() const
{
    int widest = 0;
    for (LdNetElement *h : m_headers)
        widest = std::max(widest, int(h->canvas()->boundingRect().width()));
    return std::max(736, widest * m_manager->zoom() / 100 + 40);
}

LdNetElement *LdGraphicsScene::headerOf(const LdNetwork *network) const
{
    for (LdNetElement *h : m_headers) {
        if (h->network() == network)
            return h;
    }
    return nullptr;
}

// Pins are not LdElements and have no network of their own, so they are found through the call
// they belong to. Null comes back for a null element, for one whose network has no header here and
// for one the canvas has no item for.
LdElementItem *LdGraphicsScene::itemOf(const LdElementTypeInterface *element) const
{
    if (auto *pin = dynamic_cast<const LdPinBase *>(element)) {
        LdNetElement *h = headerOf(pin->blockCall()->network());
        return h ? h->canvas()->itemOf(element) : nullptr;
    }
    auto *e = dynamic_cast<const LdElement *>(element);
    LdNetElement *h = e ? headerOf(e->network()) : nullptr;
    return h ? h->canvas()->itemOf(element) : nullptr;
}

// The order matters: setLastSelectedItem() may switch canvases, which clears the selection, so the
// item is marked selected only at the end. A null item forgets the last one and, if asked, clears
// the selection.
void LdGraphicsScene::selectItem(QGraphicsItem *item, bool clearOthers)
{
    if (!item) {
        setLastSelectedItem(nullptr);
        if (clearOthers)
            clearSelection();
        return;
    }
    setLastSelectedItem(item);
    if (clearOthers)
        clearSelection();
    item->setSelected(true);
}

QGraphicsItem *LdGraphicsScene::lastSelectedItem() const { return m_lastSelected.data(); }

namespace {
// Elements, their side pins and texts can show the mark; a header or a null item falls through all
// the casts and nothing happens.
void setCurrentMarkOf(QGraphicsObject *item, bool on)
{
    if (auto *e = qobject_cast<LdElementItem *>(item))
        e->setCurrentMark(on);
    else if (auto *side = qobject_cast<LdSideItem *>(item))
        side->setCurrentMark(on);
    else if (auto *text = qobject_cast<LdVariableTextItem *>(item))
        text->setCurrentMark(on);
}
} // namespace

// The last selected item is the starting point of key navigation and the memory of each canvas,
// and is kept apart from Qt's selection, which may hold many items. The old mark goes before the
// new one is set, so two items don't show it at once. This does not select the item; selectItem()
// does both.
void LdGraphicsScene::setLastSelectedItem(QGraphicsItem *item)
{
    setCurrentMarkOf(m_lastSelected.data(), false);
    m_lastSelected = dynamic_cast<QGraphicsObject *>(item);
    if (!item)
        return;
    if (LdCanvas *c = canvasOfItem(item)) {
        // An item inside a collapsed network could not be seen, so the network opens first. Key
        // navigation into a collapsed network depends on this.
        if (LdNetElement *h = c->netElement()) {
            if (h->isCollapsed())
                h->toggleCollapsed();
        }
        // Stored before the canvas switch, because setCurrentCanvas() takes up the canvas's last
        // item again. That way it comes back with this item, and the nested call finds the canvas
        // already current and goes no further.
        c->setLastSelectedItem(item);
        if (c != m_currentCanvas)
            setCurrentCanvas(c);
    }
    setCurrentMarkOf(m_lastSelected.data(), true);
}

// Null means that no canvas is current, as after a press on a header. The new canvas is stored
// before its last item is taken up, which ends the mutual calls with setLastSelectedItem().
void LdGraphicsScene::setCurrentCanvas(LdCanvas *canvas)
{
    if (canvas == m_currentCanvas)
        return;
    LdCanvas *old = m_currentCanvas;
    m_currentCanvas = canvas;
    // Only a move from one canvas to another drops the selection, so selected elements stay within
    // one network. Going to or from null leaves the selection to the caller.
    if (old && canvas)
        clearSelection();
    if (old)
        old->update();
    if (canvas) {
        if (QGraphicsItem *last = canvas->lastSelectedItem())
            setLastSelectedItem(last);
        canvas->update();
    }
}

// Blue while the scene has the focus, grey while it does not. The focus handlers repaint the scene
// so that selected items change colour at once.
QColor LdGraphicsScene::selectionColor() const { return m_active ? QColor(51, 102, 211) : QColor(136, 143, 158); }

// The canvases are scaled first, since the header heights and the scene width in the relayout
// depend on them.
void LdGraphicsScene::setZoom(int percent)
{
    m_manager->setZoom(percent);
    for (LdNetElement *h : qAsConst(m_headers))
        h->canvas()->setZoom(percent);
    relayoutNetworks();
}

// Null when there is no view or more than one. The monitoring code takes null as having no visible
// area to show values in.
LdGraphicsView *LdGraphicsScene::ldView() const
{
    return views().size() == 1 ? qobject_cast<LdGraphicsView *>(views().first()) : nullptr;
}

LdElementItem *LdGraphicsScene::singleSelectedElement() const
{
    const QList<QGraphicsItem *> s = selectedItems();
    return s.size() == 1 ? dynamic_cast<LdElementItem *>(s.first()) : nullptr;
}

namespace {
// Both 0 and 1 ask for the text of a pin, whose item carries the type PinText; other values must
// match exactly. A null item gives null, as the loop then runs over an empty list.
LdVariableTextItem *textItemOf(LdElementItem *item, int which)
{
    for (QGraphicsItem *c : item ? item->childItems() : QList<QGraphicsItem *>()) {
        auto *t = dynamic_cast<LdVariableTextItem *>(c);
        if (t && t->which() == (which == 0 || which == 1 ? int(LdVariableTextItem::PinText) : which))
            return t;
    }
    return nullptr;
}
} // namespace

// Rebuilds the network after a text was changed and brings the user back to the same place. With
// select, the edited element is selected and scrolled into view; without it, the earlier last item
// is restored if the rebuild replaced it.
void LdGraphicsScene::showEditedText(LdNetwork *network, LdElementTypeInterface *element, int which, bool select)
{
    // The rebuild makes new items: the one that was last selected is found again by its element.
    auto *lastItem = qobject_cast<LdElementItem *>(m_lastSelected.data());
    auto *lastSide = qobject_cast<LdSideItem *>(m_lastSelected.data());
    // Taken before the rebuild, because afterwards the items are gone while the elements remain. A
    // side pin is remembered by its owner's element and its own type, from which the new side item
    // is found below.
    LdElementTypeInterface *lastElement = lastItem ? lastItem->element() : lastSide ? lastSide->owner()->element() : nullptr;
    const int lastSideType = lastSide ? lastSide->elementType() : -1;
    const bool wasSelected = m_lastSelected && m_lastSelected->isSelected();
    rebuildNetwork(network);
    LdElementItem *item = itemOf(element);
    if (select && item) {
        selectItem(item, true);
    } else if (lastElement && (!m_lastSelected || m_lastSelected->scene() != this)) {
        LdElementItem *again = itemOf(lastElement);
        QGraphicsObject *side = nullptr;
        // The type decides which side item of the new element stands for the old one; a type that
        // is neither left nor right contact pin means the stub. Without a matching side item the
        // element itself takes its place.
        if (again && lastSideType == LdElementTypeInterface::LeftContactPin)
            side = again->leftPinItem();
        else if (again && lastSideType == LdElementTypeInterface::RightContactPin)
            side = again->rightPinItem();
        else if (again && lastSideType >= 0)
            side = again->stubItem();
        QGraphicsObject *target = side ? side : again;
        // An item that was last but not selected gets back only its mark, so a rebuild doesn't add
        // to the selection.
        if (target && wasSelected)
            selectItem(target, false);
        else if (target)
            setLastSelectedItem(target);
    }
    if (!select)
        return;
    LdVariableTextItem *text = textItemOf(item, which);
    for (QGraphicsView *v : views())
        LdGraphicsView::showItem(v, text ? static_cast<QGraphicsItem *>(text) : item);
}

// A negative index means the title of the whole block, 0 and up a network. An index past the last
// network does nothing. title chooses between the title and the comment text to scroll to.
void LdGraphicsScene::showEditedHeader(int index, bool title)
{
    LdNetworkBaseElement *h = index < 0 ? static_cast<LdNetworkBaseElement *>(m_blockTitle)
                                        : (index < m_headers.size() ? m_headers.at(index) : nullptr);
    if (!h)
        return;
    setCurrentCanvas(nullptr);
    selectItem(h, true);
    QGraphicsItem *text = title ? static_cast<QGraphicsItem *>(h->titleItem()) : h->commentItem();
    for (QGraphicsView *v : views())
        LdGraphicsView::showItem(v, text);
}

LdSideItem *LdGraphicsScene::singleSelectedSideItem() const
{
    const QList<QGraphicsItem *> s = selectedItems();
    return s.size() == 1 ? qobject_cast<LdSideItem *>(s.first()->toGraphicsObject()) : nullptr;
}

// One combo serves all elements, so it is loaded for this one before it is shown. The point is in
// the item's coordinates and is mapped to the scene, where the combo lives. The result is that of
// loadFor(); the combo appears and takes the focus in either case.
bool LdGraphicsScene::showInstructionCombo(LdElementItem *item, const QPointF &point)
{
    const bool ok = m_instructionCombo->loadFor(item);
    m_instructionCombo->setPos(item->mapToScene(point));
    m_instructionCombo->show();
    m_instructionCombo->setFocus(Qt::OtherFocusReason);
    return ok;
}

bool LdGraphicsScene::showDataTypeCombo(LdElementItem *item, const QPointF &point)
{
    const bool ok = m_dataTypeCombo->loadFor(item);
    m_dataTypeCombo->setPos(item->mapToScene(point));
    m_dataTypeCombo->show();
    m_dataTypeCombo->setFocus(Qt::OtherFocusReason);
    return ok;
}

// ---- arrow-key navigation ----

QGraphicsItem *LdGraphicsScene::moveTo(QGraphicsItem *item)
{
    // A collapsed network opens when its item is selected (setLastSelectedItem).
    if (!item || !(item->flags() & QGraphicsItem::ItemIsSelectable))
        return nullptr;
    selectItem(item, true);
    if (QGraphicsView *v = views().value(0))
        LdGraphicsView::showItem(v, item);
    // The returned item tells keyPressEvent() that the key was used; after a null the key goes on
    // to the default handling.
    return item;
}


namespace {
LdNetwork *networkOfItem(const QGraphicsItem *item)
{
    LdCanvas *c = canvasOfItem(item);
    LdNetElement *h = c ? c->netElement() : nullptr;
    return h ? h->network() : nullptr;
}
} // namespace

// Searches by position where the rung's structure names no neighbour. From 10 beyond the item's
// edge it steps 10 at a time within the canvas: with the right edge at 200 and direction Right it
// looks at 210, 220 and so on. If nothing fits, it goes to the left rail of the neighbouring
// network, or to none for Left.
QGraphicsItem *LdGraphicsScene::probeNeighbour(QGraphicsItem *item, Direction direction) const
{
    LdCanvas *canvas = canvasOfItem(item);
    LdNetwork *n = networkOfItem(item);
    if (!canvas || !n)
        return nullptr;
    const int dx = direction == Left ? -1 : direction == Right ? 1 : 0;
    const int dy = direction == Up ? -1 : direction == Down ? 1 : 0;
    // Uses the shape and not the bounding rectangle, which may be larger than the part that can be
    // hit.
    const QRectF r = item->mapRectToScene(item->shape().boundingRect());
    const QRectF area = canvas->mapRectToScene(canvas->boundingRect());
    QPointF p(dx > 0 ? r.right() + 10 : dx < 0 ? r.left() - 10 : r.center().x(),
              dy > 0 ? r.bottom() + 10 : dy < 0 ? r.top() - 10 : r.center().y());
    p = QPointF(int(p.x()), int(p.y()));
    while (area.contains(p)) {
        // The topmost item there, when it is an element of this network (mother lines to variable texts).
        const QList<QGraphicsItem *> under = items(p);
        for (QGraphicsItem *i : under) {
            if (i == item)
                continue;
            const int t = ldTypeOf(i);
            if (t >= LdElementTypeInterface::LeftLine && t <= LdElementTypeInterface::VariableEditor
                && canvasOfItem(i) == canvas && (i->flags() & QGraphicsItem::ItemIsSelectable))
                return i;
            // Only the topmost item other than the starting one is judged at each point. If it
            // doesn't qualify, what lies beneath it is ignored and the search steps on.
            break;
        }
        p += QPointF(dx * 10, dy * 10);
    }
    // Out of the network: up to the previous one's left line, right and down to the next one's.
    LdNetwork *other = direction == Up ? n->previousNetwork() : direction == Left ? nullptr : n->nextNetwork();
    return other ? itemOf(other->leftRail()) : nullptr;
}

// The navigator answers either with a target from the rung's structure or with a request to probe
// by position. Without a last selected item there is nowhere to start, and null is returned.
QGraphicsItem *LdGraphicsScene::moveSelection(Direction direction)
{
    QGraphicsItem *from = m_lastSelected.data();
    if (!from)
        return nullptr;
    const LdNavigator nav(this);
    const LdNavigator::Step s = direction == Left ? nav.left(from)
        : direction == Right       ? nav.right(from)
                                   : nav.vertical(from, direction == Up);
    return moveTo(s.probe ? probeNeighbour(from, direction) : s.target);
}

QGraphicsItem *LdGraphicsScene::moveSelectionLeft() { return moveSelection(Left); }
QGraphicsItem *LdGraphicsScene::moveSelectionRight() { return moveSelection(Right); }
QGraphicsItem *LdGraphicsScene::moveSelectionUp() { return moveSelection(Up); }
QGraphicsItem *LdGraphicsScene::moveSelectionDown() { return moveSelection(Down); }

// ---- clipboard and deletion ----

namespace {
// The list follows the order of the headers from top to bottom, not the order of selecting, so
// last() is the lowest selected network. networkInsertIndex() and the order of copied networks
// rely on it.
QList<LdNetElement *> selectedHeaders(const LdGraphicsScene *s)
{
    QList<LdNetElement *> list;
    for (LdNetElement *h : s->headers()) {
        if (h->isSelected())
            list.append(h);
    }
    return list;
}

QList<LdElementItem *> selectedElements(const LdGraphicsScene *s)
{
    QList<LdElementItem *> list;
    for (QGraphicsItem *i : s->selectedItems()) {
        if (auto *e = dynamic_cast<LdElementItem *>(i))
            list.append(e);
    }
    return list;
}
} // namespace

namespace {
const char ElementsFormat[] = "CopyMultiLdItems";

// Lines, empty positions and pins are not copied by themselves.
bool isCopiedElement(int t)
{
    return t == LdElementTypeInterface::Contact || t == LdElementTypeInterface::Coil
        || t == LdElementTypeInterface::FcCall || t == LdElementTypeInterface::FbCall;
}

// Where copied elements may be pasted (not on a coil).
bool isPasteTargetType(int t)
{
    return t == LdElementTypeInterface::OrLine || t == LdElementTypeInterface::EmptyBlock
        || t == LdElementTypeInterface::Contact || t == LdElementTypeInterface::FcCall
        || t == LdElementTypeInterface::FbCall || t == LdElementTypeInterface::InputPin
        || t == LdElementTypeInterface::OutputPin || t == LdElementTypeInterface::SubInputPin
        || t == LdElementTypeInterface::SubOutputPin || t == LdElementTypeInterface::LeftContactPin
        || t == LdElementTypeInterface::RightContactPin;
}

int elementTypeOfItem(const QGraphicsObject *item)
{
    if (auto *e = qobject_cast<const LdElementItem *>(item))
        return e->elementType();
    if (auto *side = qobject_cast<const LdSideItem *>(item))
        return side->elementType();
    return -1;
}
} // namespace

// Selected headers come before selected elements, the same precedence as in copySelection() and
// deleteSelection(). If the order differs between these, a command may act on something else than
// the one it was enabled for.
bool LdGraphicsScene::canCopy() const
{
    if (!selectedHeaders(this).isEmpty())
        return true;
    if (!m_currentCanvas)
        return false;
    for (LdElementItem *e : selectedElements(this)) {
        if (isCopiedElement(e->elementType()))
            return true;
    }
    return false;
}

// Elements are pasted at exactly one place: one item must be selected, and it must be the last
// selected one of the current canvas and of a fitting type. Null means that no element paste is
// possible, and pasteClipboard() then looks for networks.
QGraphicsObject *LdGraphicsScene::elementPasteAnchor() const
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!m_currentCanvas || !mime || !mime->hasFormat(QLatin1String(ElementsFormat)) || selectedItems().size() != 1)
        return nullptr;
    QGraphicsItem *last = m_currentCanvas->lastSelectedItem();
    QGraphicsObject *anchor = last ? last->toGraphicsObject() : nullptr;
    return anchor && anchor->isSelected() && isPasteTargetType(elementTypeOfItem(anchor)) ? anchor : nullptr;
}

// Networks go behind the lowest selected one, otherwise to the top if the block title is selected,
// otherwise behind the network being worked in. With headers 1 and 3 selected the result is 4.
// Without any of these it is -1, and nothing may be pasted.
int LdGraphicsScene::networkInsertIndex() const
{
    const QList<LdNetElement *> headers = selectedHeaders(this);
    if (!headers.isEmpty())
        return headers.last()->networkIndex() + 1;
    if (m_blockTitle->isSelected())
        return 0;
    if (m_currentCanvas && m_currentCanvas->netElement())
        return m_currentCanvas->netElement()->networkIndex() + 1;
    return -1;
}

bool LdGraphicsScene::canPaste() const
{
    if (elementPasteAnchor())
        return true;
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(QLatin1String(NetsFormat)) && networkInsertIndex() >= 0;
}

// One deletable item in the selection is enough. The deletion itself tests each element again and
// may leave some in place.
bool LdGraphicsScene::canDelete() const
{
    if (!selectedHeaders(this).isEmpty())
        return true;
    if (!m_currentCanvas)
        return false;
    for (QGraphicsItem *i : selectedItems()) {
        QGraphicsObject *o = i->toGraphicsObject();
        if (auto *e = qobject_cast<LdElementItem *>(o)) {
            if (e->canDelete())
                return true;
        } else if (auto *pin = qobject_cast<RightContactPinElement *>(o)) {
            if (pin->canDelete())
                return true;
        }
    }
    return false;
}

void LdGraphicsScene::copySelection()
{
    const QList<LdNetElement *> headers = selectedHeaders(this);
    if (headers.isEmpty()) {
        LdNetElement *h = m_currentCanvas ? m_currentCanvas->netElement() : nullptr;
        if (!h)
            return;
        QList<int> basics, calls;
        for (LdElementItem *e : selectedElements(this)) {
            auto *el = dynamic_cast<LdElement *>(e->element());
            // Elements of another network are skipped, since the payload is made by one network
            // from ids that it looks up itself.
            if (!el || el->network() != h->network() || !isCopiedElement(e->elementType()))
                continue;
            (dynamic_cast<LdFcFBElementBase *>(el) ? calls : basics).append(el->localId());
        }
        // Calls are passed apart from contacts and coils. An empty payload leaves the clipboard as
        // it was instead of wiping what the user copied before.
        const QByteArray payload = h->network()->copyElements(basics, calls);
        if (payload.isEmpty())
            return;
        auto *mime = new QMimeData;
        mime->setData(QLatin1String(ElementsFormat), payload);
        QApplication::clipboard()->setMimeData(mime);
        return;
    }
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("LdSelectedNets"));
    doc.appendChild(root);
    for (LdNetElement *h : headers)
        h->network()->writeNetworkElement(root);
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(NetsFormat), doc.toByteArray(1));
    // The clipboard takes ownership of the mime object, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

// Tries elements first and networks second, in the order canPaste() tests them. True means that
// something was inserted.
bool LdGraphicsScene::pasteClipboard()
{
    if (QGraphicsObject *anchor = elementPasteAnchor()) {
        const QByteArray payload = QApplication::clipboard()->mimeData()->data(QLatin1String(ElementsFormat));
        // A contact pin stands for its owner (the left one in front of it), a stub for its pin.
        auto *side = qobject_cast<LdSideItem *>(anchor);
        LdElementItem *item = side ? side->owner() : qobject_cast<LdElementItem *>(anchor);
        // Only the left contact pin means insertion in front of the element; the right pin and the
        // element itself mean behind or at it, as the network decides.
        const bool before = side && side->elementType() == LdElementTypeInterface::LeftContactPin;
        LdNetwork *n = item ? item->network() : nullptr;
        // The paste rebuilds the anchor's item: nothing of it is used afterwards.
        return n && n->pasteElementsWithUndo(payload, item->element(), before);
    }
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    const int at = networkInsertIndex();
    if (!mime || !mime->hasFormat(QLatin1String(NetsFormat)) || at < 0)
        return false;
    // Reading the networks may use up local ids. The old counter is put back if nothing came out,
    // and otherwise goes to the command together with the networks.
    const int lastId = m_manager->lastLocalId();
    const QList<LdNetwork *> nets = m_manager->readPastedNetworks(mime->data(QLatin1String(NetsFormat)));
    if (nets.isEmpty()) {
        m_manager->setLastLocalId(lastId);
        return false;
    }
    m_manager->pushUndoCommand(new LdInsertNetsCommand(m_manager, at, nets, lastId));
    return true;
}

// With headers selected, whole networks are removed and selected elements are ignored. Otherwise
// the selection is first sorted into lists of ids, and then one undoable edit works through them
// in a fixed order. Only elements of the current canvas's network are touched.
void LdGraphicsScene::deleteSelection()
{
    const QList<LdNetElement *> headers = selectedHeaders(this);
    if (!headers.isEmpty()) {
        QList<int> indices;
        for (LdNetElement *h : headers)
            indices.append(h->networkIndex());
        m_manager->pushUndoCommand(new LdRemoveNetsCommand(m_manager, indices));
        return;
    }
    LdNetwork *n = m_currentCanvas && m_currentCanvas->netElement() ? m_currentCanvas->netElement()->network() : nullptr;
    if (!n)
        return;
    // Ids, not pointers: a deletion may remove other selected elements (a contact its line).
    struct PinRef
    {
        // The local id of the call; together with the pin's index in it, this finds the pin again
        // without keeping a pointer.
        int call;
        int index;
    };
    QList<int> lines, empties, contacts, coils, fcs, fbs, rightPins;
    QList<PinRef> inputPins, outputPins;
    for (QGraphicsItem *i : selectedItems()) {
        QGraphicsObject *o = i->toGraphicsObject();
        if (auto *pin = qobject_cast<RightContactPinElement *>(o)) {
            auto *owner = dynamic_cast<LdElement *>(pin->owner()->element());
            if (owner && owner->network() == n)
                rightPins.append(owner->localId());
            continue;
        }
        auto *e = qobject_cast<LdElementItem *>(o);
        if (!e || e->network() != n)
            continue;
        if (LdPinBase *p = e->pin()) {
            // Pins are named by their place in the call, so the lists stay usable as long as no
            // step of the edit adds or removes pins of that call.
            const PinRef ref{p->blockCall()->localId(), p->indexInBlock()};
            (e->elementType() == LdElementTypeInterface::InputPin ? inputPins : outputPins).append(ref);
            continue;
        }
        auto *el = dynamic_cast<LdElement *>(e->element());
        if (!el)
            continue;
        switch (e->elementType()) {
        case LdElementTypeInterface::OrLine: lines.append(el->localId()); break;
        case LdElementTypeInterface::EmptyBlock: empties.append(el->localId()); break;
        case LdElementTypeInterface::Contact: contacts.append(el->localId()); break;
        case LdElementTypeInterface::Coil: coils.append(el->localId()); break;
        case LdElementTypeInterface::FcCall: fcs.append(el->localId()); break;
        case LdElementTypeInterface::FbCall: fbs.append(el->localId()); break;
        default: break;
        }
    }
    // The pins of a selected call go with it.
    const auto ofCalls = [&](const QList<PinRef> &pins) {
        QList<PinRef> kept;
        for (const PinRef &p : pins) {
            if (!fcs.contains(p.call) && !fbs.contains(p.call))
                kept.append(p);
        }
        return kept;
    };
    inputPins = ofCalls(inputPins);
    outputPins = ofCalls(outputPins);
    // Elements first, then pins and outputs, lines last; whatever must stay for a sound rung stays.
    n->editWithUndo([=] {
        // |= evaluates its right side each time. With || the first success would keep the
        // remaining deletions from running.
        bool changed = false;
        for (int id : contacts)
            changed |= n->deleteContact(dynamic_cast<LdBasicBlock *>(n->findBasicElement(id)));
        for (int id : coils)
            changed |= n->deleteCoil(dynamic_cast<LdBasicBlock *>(n->findBasicElement(id)));
        for (const QList<int> &calls : {fcs, fbs}) {
            for (int id : calls)
                changed |= n->deleteBlockCall(n->findBlockCall(id));
        }
        for (int id : empties)
            changed |= n->deleteEmptyBlock(dynamic_cast<LdEmptyBlock *>(n->findBasicElement(id)));
        for (const PinRef &r : inputPins) {
            LdFcFBElementBase *call = n->findBlockCall(r.call);
            InputLdPin *p = call ? call->inputPins().value(r.index) : nullptr;
            // The first input is never detached, as it ties the call to the rung and anchors its
            // height.
            if (p && p->isRungConnected() && call->inputPins().first() != p)
                changed |= n->detachInputPin(p->pinBlock());
        }
        for (const PinRef &r : outputPins) {
            LdFcFBElementBase *call = n->findBlockCall(r.call);
            OutputLdPin *p = call ? call->outputPins().value(r.index) : nullptr;
            // An output may leave a line only if the line keeps another input. This is tested
            // afresh for each pin, because an earlier detach may have left this one as the last.
            if (p && p->isRungConnected() && p->pinBlock()->rightNode()->inputs.size() > 1)
                changed |= n->detachOutputPin(p->pinBlock());
        }
        // A contact's right pin: its output cut from a line it shares.
        for (int id : rightPins) {
            // Looked up again by id, since the contact may have been deleted in the first step of
            // this edit; then there is nothing left to cut.
            LdBlockElement *b = n->findBasicElement(id);
            if (b && b->rightNode() && b->rightNode()->inputs.size() > 1)
                changed |= n->detachBlockOutput(b);
        }
        for (int id : lines) {
            LdOrElement *j = n->findVerticalLine(id);
            if (!j)
                continue;
            // A junction that is not simple is removed as such. A simple one can only be opened
            // where it leads into an input pin that isn't the call's first, so the pin is detached
            // instead; otherwise the line stays.
            if (!isSimpleJunction(j)) {
                changed |= n->deleteJunction(j);
                continue;
            }
            auto *p = dynamic_cast<InputLdPinBlock *>(j->outputs.first());
            if (p && p->pin()->blockCall()->inputPins().first() != p->pin())
                changed |= n->detachInputPin(p);
        }
        // Tells editWithUndo() whether the network was altered at all, as each step may have
        // refused.
        return changed;
    });
}

// ---- connect drags ----

namespace {
// A scroll during a drag replays the last mouse move: no second drag starts inside the first.
bool &dragRunning()
{
    static bool on = false;
    return on;
}

// The flag is set around the whole drag, which relies on prompts.drag() returning only once the
// drag has ended. Callers must test dragRunning() before they build a drag.
Qt::DropAction runDrag(UserPrompts &prompts, QDrag *drag, Qt::DropActions actions = Qt::MoveAction)
{
    dragRunning() = true;
    const Qt::DropAction a = prompts.drag(drag, actions, Qt::IgnoreAction);
    dragRunning() = false;
    return a;
}

// The item that stands for a connection to block t: the junction on its right, the
// empty position behind that junction, an output pin or the contact's right pin.
QGraphicsObject *targetItemFor(const LdGraphicsScene *s, BlockNodeInterface *t)
{
    // Only contacts and output pins can be connection targets; for other kinds the caller gets
    // null and marks nothing.
    const int kind = t->blockKind();
    if (kind != BlockNodeInterface::ContactKind && kind != BlockNodeInterface::OutputPinKind)
        return nullptr;
    ParallelNodeInterface *r = t->rightNode();
    if (isSimpleJunction(r)) {
        BlockNodeInterface *after = r->outputs.first();
        if (after->blockKind() == BlockNodeInterface::EmptyKind)
            return s->itemOf(dynamic_cast<LdElementTypeInterface *>(after));
        return s->itemOf(dynamic_cast<LdElementTypeInterface *>(r));
    }
    if (kind == BlockNodeInterface::OutputPinKind)
        return s->itemOf(static_cast<OutputLdPinBlock *>(t)->pin());
    LdElementItem *contact = s->itemOf(dynamic_cast<LdElementTypeInterface *>(t));
    return contact ? contact->rightPinItem() : nullptr;
}

LdConnectTarget *asConnectTarget(QGraphicsObject *item) { return dynamic_cast<LdConnectTarget *>(item); }

// The kind is checked before the static_cast, which has no check of its own. A block that leads
// straight into a call or has no right node gives null.
LdOrElement *junctionRightOf(BlockNodeInterface *t)
{
    ParallelNodeInterface *r = t->rightNode();
    return r && r->parallelKind() == ParallelNodeInterface::OrKind ? static_cast<LdOrElement *>(r) : nullptr;
}
} // namespace

// Connects an empty position by dragging. Possible targets are worked out beforehand and marked on
// their items, then the drag runs, and the item dropped on leaves its choice in m_connect. The
// edit follows after the drag, when the marks are gone, because it rebuilds the very items that
// took part.
void LdGraphicsScene::runEmptyConnectDrag(LdElementItem *source, QWidget *widget)
{
    LdNetwork *n = source->network();
    auto *e = dynamic_cast<LdEmptyBlock *>(source->element());
    if (!n || !e || !e->leftNode() || dragRunning())
        return;
    // Guarded pointers, because events handled during the drag may delete marked items; a deleted
    // one is then skipped when the marks are removed.
    QList<QPointer<QGraphicsObject>> marked;
    const auto mark = [&](QGraphicsObject *item, int state, BlockNodeInterface *target) {
        LdConnectTarget *t = asConnectTarget(item);
        if (!t)
            return;
        t->setConnectState(state, target);
        marked.append(item);
    };
    for (const bool above : {true, false}) {
        QList<BlockNodeInterface *> blocks;
        QList<InputLdPinBlock *> pins;
        QList<LdFcFBElementBase *> calls;
        if (above)
            n->collectEmptyTargetsAbove(e, blocks, pins, calls);
        else
            n->collectEmptyTargetsBelow(e, blocks, pins);
        // Blocks above are offered only to the first output of the left node and blocks below only
        // to the last, so a new connection does not cross a sibling branch. Input pins are offered
        // in either case.
        const bool end = above ? isFirstOutputOfLeftNode(e) : isLastOutputOfLeftNode(e);
        if (end) {
            for (BlockNodeInterface *t : qAsConst(blocks)) {
                if (above ? LdNetworkChecks(*n).canConnectAbove(e, t) : LdNetworkChecks(*n).canConnectBelow(e, t))
                    mark(targetItemFor(this, t), above ? 2 : 3, t);
            }
        }
        for (InputLdPinBlock *p : qAsConst(pins)) {
            // State 1 marks a pin, 2 a target above, 3 a target below, and 0 takes the mark away
            // again.
            if (LdNetworkChecks(*n).canConnectToPin(p, e))
                mark(itemOf(p->pin()), 1, p);
        }
    }
    // Emptied before the drag, so that a drag ending without a drop leaves nothing pending and no
    // earlier choice is carried out again.
    m_connect = LdConnectRecord();
    auto *drag = new QDrag(widget ? static_cast<QObject *>(widget) : static_cast<QObject *>(this));
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("LdEmptyElementConnect"), QByteArray());
    drag->setMimeData(mime);
    runDrag(m_manager->prompts(), drag);
    delete drag;
    for (const QPointer<QGraphicsObject> &i : qAsConst(marked)) {
        if (LdConnectTarget *t = asConnectTarget(i.data()))
            t->setConnectState(0, nullptr);
    }
    // Copied and reset before the edit, so that nothing stale is left in m_connect whatever the
    // edit sets off.
    const LdConnectRecord r = m_connect;
    m_connect = LdConnectRecord();
    if (!r.emptyPending)
        return;
    if (r.emptyPin)
        n->editWithUndo(&LdNetwork::connectEmptyToPin, e, r.emptyPin);
    else if (r.emptyNode && r.emptyAbove)
        n->editWithUndo(&LdNetwork::connectEmptyAbove, e, r.emptyNode);
    else if (r.emptyNode)
        n->editWithUndo(&LdNetwork::connectEmptyBelow, e, r.emptyNode);
}

// Drags a shown value to a watch list, so the action is a copy and the rung is not changed. It
// works only while monitoring. Without a source the lookup answers -1 for each path.
void LdGraphicsScene::runValueDrag(const QString &name, QWidget *widget)
{
    LiveValueSource *source = monitorSource();
    if (!m_monitoring || name.isEmpty() || dragRunning())
        return;
    auto *drag = new QDrag(widget ? static_cast<QObject *>(widget) : static_cast<QObject *>(this));
    drag->setMimeData(WatchDragData::forShownValue(instancePrefix(), name, [source](const QString &path) {
        return source ? source->debugIndex(path) : -1;
    }));
    runDrag(m_manager->prompts(), drag, Qt::CopyAction);
    delete drag;
}

void LdGraphicsScene::runJunctionConnectDrag(LdElementItem *source, QWidget *widget)
{
    auto *j = dynamic_cast<LdOrElement *>(source->element());
    // A branch line does not start a drag.
    if (j && isSimpleJunction(j))
        runLineConnectDrag(source->network(), j, true, true, widget);
}

// Merges a vertical line with another by dragging, in the same steps as the drag of an empty
// position. up and down say which directions are offered. The test against the network's own lines
// turns away a junction that has meanwhile been removed.
void LdGraphicsScene::runLineConnectDrag(LdNetwork *n, LdOrElement *j, bool up, bool down, QWidget *widget)
{
    if (!n || !j || !n->verticalLines().contains(j) || dragRunning())
        return;
    QList<QPointer<QGraphicsObject>> marked;
    for (const bool above : {true, false}) {
        if (above ? !up : !down)
            continue;
        QList<BlockNodeInterface *> blocks;
        QList<InputLdPinBlock *> pins;
        QList<LdFcFBElementBase *> calls;
        if (above)
            n->collectJunctionTargetsAbove(j, blocks, pins, calls);
        else
            n->collectJunctionTargetsBelow(j, blocks, pins);
        for (BlockNodeInterface *t : qAsConst(blocks)) {
            LdOrElement *kept = junctionRightOf(t);
            // Only blocks that already end at a junction qualify, since two junctions are to
            // become one. That junction is stored with the target so the drop knows which one to
            // merge.
            QGraphicsObject *item = kept ? targetItemFor(this, t) : nullptr;
            LdConnectTarget *target = asConnectTarget(item);
            if (!target || !LdNetworkChecks(*n).canMergeJunctions(kept, j))
                continue;
            target->setConnectState(above ? 2 : 3, t);
            target->setConnectJunction(kept);
            marked.append(item);
        }
    }
    m_connect = LdConnectRecord();
    auto *drag = new QDrag(widget ? static_cast<QObject *>(widget) : static_cast<QObject *>(this));
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("LdOrElementConnect"), QByteArray());
    drag->setMimeData(mime);
    runDrag(m_manager->prompts(), drag);
    delete drag;
    for (const QPointer<QGraphicsObject> &i : qAsConst(marked)) {
        if (LdConnectTarget *t = asConnectTarget(i.data())) {
            t->setConnectState(0, nullptr);
            t->setConnectJunction(nullptr);
        }
    }
    const LdConnectRecord r = m_connect;
    m_connect = LdConnectRecord();
    // mergeJunctions() gets the upper junction first: the target if it was dropped on above,
    // otherwise the dragged one.
    if (r.orPending && r.orTarget)
        n->editWithUndo(&LdNetwork::mergeJunctions, r.orAbove ? r.orTarget : j, r.orAbove ? j : r.orTarget);
}

// ---- events ----

void LdGraphicsScene::focusInEvent(QFocusEvent *event)
{
    m_active = true;
    QGraphicsScene::focusInEvent(event);
    update();
}

void LdGraphicsScene::focusOutEvent(QFocusEvent *event)
{
    m_active = false;
    QGraphicsScene::focusOutEvent(event);
    update();
}

// While a text is being edited, all keys go to it: copy, delete and the arrows then work on the
// text, not on the rung. Otherwise the shortcuts are taken only if the action is possible now, and
// a key that moved nothing goes on to the default handling.
void LdGraphicsScene::keyPressEvent(QKeyEvent *event)
{
    QGraphicsItem *focus = focusItem();
    const bool inText = focus && (focus->type() == QGraphicsTextItem::Type || dynamic_cast<QGraphicsTextItem *>(focus))
        && (static_cast<QGraphicsTextItem *>(focus)->textInteractionFlags() & Qt::TextEditable);
    if (!inText) {
        if (event->matches(QKeySequence::Copy) && canCopy()) {
            copySelection();
            return;
        }
        if (event->matches(QKeySequence::Paste) && canPaste()) {
            pasteClipboard();
            return;
        }
        if (event->matches(QKeySequence::Delete) && canDelete()) {
            deleteSelection();
            return;
        }
        // Arrow keys may arrive with the keypad modifier, so it is masked out; Shift, Ctrl and Alt
        // still keep navigation from starting.
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            QGraphicsItem *moved = nullptr;
            switch (event->key()) {
            case Qt::Key_Left: moved = moveSelectionLeft(); break;
            case Qt::Key_Right: moved = moveSelectionRight(); break;
            case Qt::Key_Up: moved = moveSelectionUp(); break;
            case Qt::Key_Down: moved = moveSelectionDown(); break;
            default: break;
            }
            if (moved)
                return;
        }
    }
    QGraphicsScene::keyPressEvent(event);
}

// Settles the rubber band, the current canvas and the header selection before the default handling
// selects the pressed item. The base call has to stay last: a change of canvas clears the
// selection and would undo what it selected.
void LdGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_rubberActive = false;
    const QList<QGraphicsItem *> under = items(event->scenePos());
    // A canvas as the only item under the mouse means empty ground, where a rubber band starts. On
    // an element the press belongs to that element.
    if (under.size() == 1) {
        if (auto *c = dynamic_cast<LdCanvas *>(under.first())) {
            c->clearRubberBandItems();
            c->deselectHeaders();
            m_rubberActive = true;
            m_pressPos = event->scenePos();
            if (!m_rubberBand) {
                // Made at the first use and then kept; the scene owns it, and a release only hides
                // it.
                m_rubberBand = new LdRubberBand;
                addItem(m_rubberBand);
            }
            m_rubberBand->setStart(m_pressPos);
            // The band can't grow beyond the canvas it began in, so it selects within one network.
            m_rubberBand->setLimit(c->mapRectToScene(c->boundingRect()));
            m_rubberBand->setEnd(m_pressPos);
            m_rubberCanvas = c;
        }
    }
    for (QGraphicsItem *i : under) {
        if (auto *c = dynamic_cast<LdCanvas *>(i)) {
            setCurrentCanvas(c);
            break;
        }
    }
    bool onHeader = false;
    for (QGraphicsItem *i : under)
        onHeader |= dynamic_cast<LdNetworkBaseElement *>(i) != nullptr;
    // Headers and elements are not selected together: a press on a header leaves no canvas
    // current, and a press elsewhere deselects the headers. Copy, paste and delete would otherwise
    // prefer a header left selected.
    if (onHeader) {
        setCurrentCanvas(nullptr);
    } else {
        for (QGraphicsItem *i : selectedItems()) {
            if (dynamic_cast<LdNetworkBaseElement *>(i))
                i->setSelected(false);
        }
    }
    QGraphicsScene::mousePressEvent(event);
}

void LdGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Selects anew at each move, so items the band no longer covers can be let go; with Ctrl the
    // canvas is told to treat the selection differently. The canvas is tested because its network
    // may have gone during the drag.
    if (m_rubberActive && m_rubberBand) {
        m_rubberBand->setEnd(event->scenePos());
        if (m_rubberCanvas)
            m_rubberCanvas->rubberBandSelect(m_rubberBand->boundingRect(), event->modifiers() & Qt::ControlModifier);
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void LdGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_rubberActive) {
        m_rubberActive = false;
        if (m_rubberBand)
            m_rubberBand->hide();
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

// While monitoring, a double click offers to write the topmost variable text instead of opening an
// editor. The event is accepted even if no text was hit, so the default handling can't start an
// edit.
void LdGraphicsScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_monitoring) {
        QGraphicsScene::mouseDoubleClickEvent(event);
        return;
    }
    for (QGraphicsItem *i : items(event->scenePos())) {
        if (auto *t = dynamic_cast<LdVariableTextItem *>(i)) {
            writeVariableInteractively(t->monitoredName());
            break;
        }
    }
    event->accept();
}

// ---- online display ----

LiveValueSource *LdGraphicsScene::monitorSource() const { return m_manager->monitorSource(); }

// Empty before the combo exists and after monitoring ends; the names built from it then begin with
// a dot, and debugIndexOf() falls back on the plain name.
QString LdGraphicsScene::instancePrefix() const { return m_instanceCombo ? m_instanceCombo->currentText() : QString(); }

// The name within the chosen instance wins over the plain one. With instance Main and name start
// it asks for MAIN.START first and for START only if that is unknown. The source is asked in
// capitals; -1 means there is no such variable.
int LdGraphicsScene::debugIndexOf(const QString &name) const
{
    LiveValueSource *source = monitorSource();
    if (!source || name.isEmpty())
        return -1;
    const int qualified = source->debugIndex((instancePrefix() + QLatin1Char('.') + name).toUpper());
    return qualified >= 0 ? qualified : source->debugIndex(name.toUpper());
}

// Only the vertical extent counts, and touching the edge is enough. Collapsed networks are left
// out, as their texts are not shown.
QList<LdNetElement *> LdGraphicsScene::networksInRect(const QRectF &rect) const
{
    QList<LdNetElement *> list;
    for (LdNetElement *h : m_headers) {
        if (h->isCollapsed())
            continue;
        const QRectF c = h->canvas()->mapRectToScene(h->canvas()->boundingRect());
        if (c.bottom() >= rect.top() && c.top() <= rect.bottom())
            list.append(h);
    }
    return list;
}

void LdGraphicsScene::setMonitoring(bool on)
{
    m_monitoring = on;
    // Deleting the proxy also deletes the combo embedded in it, so both pointers are cleared at
    // once. instancePrefix() and setMonitorInstances() test the combo pointer and would otherwise
    // use a dying widget.
    if (!on && m_instanceProxy) {
        m_instanceProxy->deleteLater();
        m_instanceProxy = nullptr;
        m_instanceCombo = nullptr;
    }
    if (ldView())
        showMonitoring();
}

// Only networks whose state differs are laid out again, so a repeated call costs little. The stack
// is rearranged once at the end, after all the new heights are known.
void LdGraphicsScene::showMonitoring()
{
    bool changed = false;
    for (LdNetwork *n : m_manager->networks()) {
        if (n->isMonitoring() == m_monitoring)
            continue;
        changed = true;
        n->setMonitoring(m_monitoring);
        n->relayout();
        // The value boxes change only the places and sizes: the items follow.
        if (LdNetElement *h = headerOf(n))
            h->followLayout();
    }
    if (changed)
        relayoutNetworks();
}

namespace {
QRectF visibleRect(const LdGraphicsScene *s)
{
    LdGraphicsView *v = s->ldView();
    return v ? QRectF(v->visibleSceneRect()) : QRectF();
}
} // namespace

// Gives the indices of what can be seen now, so only these need reading; ask again after
// scrolling. A variable shown in several places appears several times in the list.
QList<quint32> LdGraphicsScene::visibleMonitorItems() const
{
    QList<quint32> list;
    if (!ldView())
        return list;
    for (LdNetElement *h : networksInRect(visibleRect(this))) {
        for (LdElementItem *e : h->canvas()->elementItems()) {
            for (QGraphicsItem *c : e->childItems()) {
                auto *t = dynamic_cast<LdVariableTextItem *>(c);
                const int index = t ? debugIndexOf(t->monitoredName()) : -1;
                if (index >= 0)
                    list.append(quint32(index));
            }
        }
    }
    return list;
}

// Puts the values last read into the visible texts and then recomputes the power flow from them.
// Networks outside the view keep their old display until they are refreshed in view.
void LdGraphicsScene::refreshMonitorView()
{
    if (!ldView() || !m_monitoring)
        return;
    LiveValueSource *source = monitorSource();
    for (LdNetElement *h : networksInRect(visibleRect(this))) {
        LdNetwork *n = h->network();
        if (!n->isMonitoring() || n->isOpaque())
            continue;
        for (LdElementItem *e : h->canvas()->elementItems()) {
            for (QGraphicsItem *c : e->childItems()) {
                auto *t = dynamic_cast<LdVariableTextItem *>(c);
                if (!t)
                    continue;
                const int index = debugIndexOf(t->monitoredName());
                MonitorValue v;
                // Missing until a value is found, so an unknown name or an absent source blanks
                // the box rather than leaving an old value in it.
                v.missing = true;
                if (source && index >= 0)
                    v = source->value(index);
                t->showMonitorValue(v.missing ? QString() : v.text, v.failed);
            }
        }
        // Power flows after the boxes: contacts conduct by their box's text.
        n->walkRung([](BlockNodeInterface *b) {
            // Left node, block, right node: each takes its power from what lies before it, so
            // another order would show power from the previous refresh.
            if (b->leftNode())
                b->leftNode()->updatePowerFlow();
            b->updatePowerFlow();
            if (b->rightNode())
                b->rightNode()->updatePowerFlow();
        });
        h->update();
        for (LdElementItem *e : h->canvas()->elementItems())
            e->update();
    }
}

// The combo is made at the first call and refilled later. Refilling changes the current text, so
// handleMonitorInstanceChanged() runs from here as well as when the user chooses.
void LdGraphicsScene::setMonitorInstances(const QStringList &instances)
{
    if (!m_instanceCombo) {
        m_instanceCombo = new QComboBox;
        m_instanceCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        m_instanceProxy = addWidget(m_instanceCombo);
        // Keeps the combo above the networks, which share the scene with it.
        m_instanceProxy->setZValue(9999);
        connect(m_instanceCombo, &QComboBox::currentTextChanged, this, &LdGraphicsScene::handleMonitorInstanceChanged);
    }
    m_instanceCombo->clear();
    m_instanceCombo->addItems(instances);
    if (LdGraphicsView *v = ldView())
        v->placeInstanceCombo();
}

void LdGraphicsScene::handleMonitorInstanceChanged(const QString &text)
{
    if (PlcPou *p = m_manager ? m_manager->pou() : nullptr)
        p->setMonitoredInstance(text);
    // The boxes show the chosen instance's values from the next read on, none of the last one's.
    refreshMonitorView();
}

// Asks for a new value, offering the present one, and writes it. True comes back only if a write
// was made and accepted; cancelling, an empty text, an unchanged text and a variable without a
// read value all give false.
bool LdGraphicsScene::writeVariableInteractively(const QString &name)
{
    LiveValueSource *source = monitorSource();
    if (!source || name.isEmpty())
        return false;
    QString key = (instancePrefix() + QLatin1Char('.') + name).toUpper();
    if (source->debugIndex(key) < 0) {
        if (!key.contains(name))
            return false;
        key = name;
    }
    const int index = source->debugIndex(key);
    if (index < 0)
        return false;
    const MonitorValue v = source->value(index);
    if (v.missing)
        return false; // a value must have been read before it is written
    QString text = v.text;
    if (text.startsWith(QLatin1String("T#"))) {
        // An unmatched literal is offered as it was, not as zero.
        bool matched = false;
        const QString full = normalizeTimeLiteral(text, &matched);
        if (matched)
            text = full;
    }
    const QString title = QObject::tr("Writes a variable value");
    const QString label = key + QLatin1Char(':');
    bool accepted = false;
    // The comparison is with the text as offered, after a time value was normalized. Compared with
    // the raw value, plain OK on a reformatted time would count as a change and be written.
    const QString offered = text;
    text = m_manager->prompts().text(nullptr, title, label, QLineEdit::Normal, text, &accepted);
    // OK on the offered text changes nothing: the controller keeps what it holds.
    if (!accepted || text.isEmpty() || text == offered)
        return false;
    QString refusal;
    // A result of -1 is a failed write. It is reported as a message each time, and a dialog
    // appears in addition only if the source gave a reason.
    if (source->writeValue(index, text, &refusal) == -1) {
        m_manager->reportMessage(QStringLiteral("error: write of %1 failed").arg(key)
                                 + (refusal.isEmpty() ? QString() : QStringLiteral(": ") + refusal));
        if (!refusal.isEmpty())
            m_manager->prompts().warning(nullptr, title, key + QStringLiteral(": ") + refusal);
        return false;
    }
    return true;
}
