/*
 * Holds one display page: its items, their selection and undo history, its XML form and its bytes
 * for the display image. Three item collections must stay in step: m_itemList gives the order for
 * storing and for records, m_itemMap finds items by id, and m_selectedItemsOrderList remembers the
 * order of selection. Edits from keys, mouse and property table become commands on the page's undo
 * stack, and macros join those that belong to one action. fromXml builds a page, toXml writes it
 * back with unknown items in their places, and pageToBytes renders the fixed background and
 * appends the records of the other items.
 */
#include "DisplayGraphicsScene.h"

#include "DisplayGraphicsAnimation.h"
#include "DisplayGraphicsButton.h"
#include "DisplayGraphicsObject.h"
#include "DisplayGraphicsStringList.h"
#include "DisplayGraphicsText.h"
#include "DisplayGraphicsVariable.h"
#include "DisplayGraphicsView.h"
#include "DisplayImage.h"
#include "DisplayMainWindow.h"
#include "DisplayManager.h"
#include "DisplayPropertyTable.h"
#include "DisplayUndoCommands.h"
#include "core/RefershVariableDialog.h"
#include "foundation/MessageText.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/XmlTextWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QDomDocument>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaProperty>
#include <QMimeData>
#include <QPainter>

#include <cmath>

namespace {
// A format name of its own, so that ordinary text on the clipboard is not taken for items.
const QString itemClipboardFormat = QStringLiteral("DisplayCopyItemList");
} // namespace

DisplayGraphicsScene::DisplayGraphicsScene(const QString &name, QObject *parent)
    : QGraphicsScene(parent), m_pageName(name)
{
    // A fixed rectangle; without it the scene's rectangle would grow with the items placed
    // outside.
    setSceneRect(0, 0, 128, 64);
    connect(&m_undoStack, &QUndoStack::indexChanged, this, [this] { updateUndoActions(); });
    connect(this, &QGraphicsScene::selectionChanged, this, &DisplayGraphicsScene::updateSelectionActions);
    connect(this, &QGraphicsScene::selectionChanged, this, &DisplayGraphicsScene::refreshSelectedItemsOrderList);
}

DisplayGraphicsScene::~DisplayGraphicsScene()
{
    // The items go while this is still a page: no selection change reaches a half-destroyed one.
    blockSignals(true);
    // The commands go before the items, because some of them, such as moveCommand, were given item
    // pointers.
    m_undoStack.clear();
    clear();
}

// Returns true for any number, as the three setters below do; the one-byte range is checked in
// pageToBytes.
bool DisplayGraphicsScene::setPageX(int v)
{
    m_pageX = v;
    update();
    return true;
}

bool DisplayGraphicsScene::setPageY(int v)
{
    m_pageY = v;
    update();
    return true;
}

bool DisplayGraphicsScene::setXDim(int v)
{
    m_xDim = v;
    update();
    return true;
}

bool DisplayGraphicsScene::setYDim(int v)
{
    m_yDim = v;
    update();
    return true;
}

// Enters the item in the list and the scene but not in m_itemMap, so this alone does not make it
// findable by id.
void DisplayGraphicsScene::addItemToPage(DisplayGraphicsObject *item)
{
    m_itemList.append(item);
    addItem(item);
}

void DisplayGraphicsScene::insertItemToPage(DisplayGraphicsObject *item, int index)
{
    // An index outside the list is moved to its nearest end: 9 in a list of three items appends.
    m_itemList.insert(qBound(0, index, m_itemList.size()), item);
    addItem(item);
}

// Removes the item from all page collections without deleting it; after removeItem the caller owns
// it. It must also leave the selection order, whose pointers are used again at the next selection
// change.
void DisplayGraphicsScene::takeItemFromPage(DisplayGraphicsObject *item)
{
    unregisterItem(item);
    m_itemList.removeAll(item);
    m_selectedItemsOrderList.removeAll(item);
    if (item->scene() == this)
        removeItem(item);
}

void DisplayGraphicsScene::unregisterItem(DisplayGraphicsObject *item)
{
    const auto it = m_itemMap.find(item->itemId());
    // Erases the entry just when it still points to this item, so another item registered under
    // the same id keeps its place.
    if (it != m_itemMap.end() && it.value() == item)
        m_itemMap.erase(it);
}

// The lowest unused id: with 0, 1 and 3 taken the result is 2. An id is free again as soon as its
// item is unregistered.
int DisplayGraphicsScene::nextFreeItemId() const
{
    int n = 0;
    while (m_itemMap.contains(n))
        ++n;
    return n;
}

int DisplayGraphicsScene::countItemsOfType(int type) const
{
    int n = 0;
    for (DisplayGraphicsObject *item : m_itemList)
        n += item->itemType() == type;
    return n;
}

// Adds the first number that makes the name unique on this page: with "Picture_0" and "Picture_2"
// in use, kind 3 gets "Picture_1". When stripAllWhitespace returns true the prefix comes from the
// kind, otherwise from baseName, which gets a number as well. Kind 0 without a base name gives an
// empty name.
QString DisplayGraphicsScene::generateItemName(int type, const QString &baseName) const
{
    QSet<QString> names;
    for (DisplayGraphicsObject *item : m_itemList)
        names.insert(item->itemName());
    QString prefix;
    // A copy is handed over, so that baseName can still serve as the prefix unchanged.
    QString copy = baseName;
    if (stripAllWhitespace(copy)) {
        static const QMap<int, QString> prefixes = {
            {1, QStringLiteral("String_")},    {2, QStringLiteral("Edit_")},   {3, QStringLiteral("Picture_")},
            {4, QStringLiteral("Animation_")}, {5, QStringLiteral("Button_")}, {6, QStringLiteral("StringList_")}};
        if (type == 0)
            return QString();
        prefix = prefixes.value(type);
    } else {
        prefix = baseName;
    }
    for (int n = 0;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!names.contains(name))
            return name;
    }
}

qreal DisplayGraphicsScene::maxZValue() const
{
    const QList<QGraphicsItem *> all = items();
    if (all.isEmpty())
        return 0;
    // Starts from a real item and not from 0, so a page with just negative values gives the right
    // maximum: -3 and -1 give -1.
    qreal z = all.first()->zValue();
    for (QGraphicsItem *i : all)
        z = qMax(z, i->zValue());
    return z;
}

void DisplayGraphicsScene::updateUndoActions()
{
    // A page can exist without a display, and a display without a window; then there are no
    // actions to update.
    if (DisplayMainWindow *w = m_display ? m_display->window() : nullptr) {
        w->setRedoEnabled(m_undoStack.canRedo());
        w->setUndoEnabled(m_undoStack.canUndo());
    }
}

void DisplayGraphicsScene::updateSelectionActions()
{
    const int n = selectedItems().size();
    if (DisplayMainWindow *w = m_display ? m_display->window() : nullptr) {
        w->setZOrderActionsEnabled(n >= 1);
        // Aligning needs a reference item and at least one other.
        w->setAlignActionsEnabled(n >= 2);
    }
}

QList<DisplayGraphicsObject *> DisplayGraphicsScene::selectedDisplayItems() const
{
    QList<DisplayGraphicsObject *> list;
    for (QGraphicsItem *i : selectedItems())
        if (auto *d = dynamic_cast<DisplayGraphicsObject *>(i))
            list << d;
    return list;
}

// Keeps the items in the order in which they were selected, which the scene's own selection does
// not promise. Deselected items drop out and new ones go to the end: selecting A, then B gives A,
// B, and deselecting A leaves B. alignSelected takes the first entry as its reference.
void DisplayGraphicsScene::refreshSelectedItemsOrderList()
{
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (int i = m_selectedItemsOrderList.size() - 1; i >= 0; --i)
        if (!m_selectedItemsOrderList.at(i)->isSelected())
            m_selectedItemsOrderList.removeAt(i);
    const QList<DisplayGraphicsObject *> selected = selectedDisplayItems();
    for (int i = selected.size() - 1; i >= 0; --i)
        if (!m_selectedItemsOrderList.contains(selected.at(i)))
            m_selectedItemsOrderList.append(selected.at(i));
}

// Puts the same XML on the clipboard twice: under the page's own format for pasting and as plain
// text for other programs. The clipboard takes ownership of the mime object.
void DisplayGraphicsScene::copySelectedItems()
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("displayClipboard"));
    document.appendChild(root);
    for (DisplayGraphicsObject *item : selectedDisplayItems())
        item->toXml(root);
    const QString text = xmlDocumentText(document);
    auto *mime = new QMimeData;
    mime->setData(itemClipboardFormat, text.toUtf8());
    mime->setText(text);
    QApplication::clipboard()->setMimeData(mime);
}

// Everything is checked before the command is pushed, so a refused paste changes nothing and
// leaves no undo step.
void DisplayGraphicsScene::pasteFromClipboard(const QPoint &point)
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(itemClipboardFormat))
        return;
    const QString content = QString::fromUtf8(mime->data(itemClipboardFormat));
    // Every pasted string-list item brings a list of its own: they count against the limit.
    int pastedLists = 0;
    QDomDocument document;
    if (!XmlDocumentReader::parse(content, &document))
        return;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        pastedLists += e.attribute(QStringLiteral("type")) == QLatin1String("DisplayGraphicsStringList");
    // With 61 lists on the page three more are accepted, as 64 is allowed; with 62 the whole paste
    // is refused. Content without string lists skips the test.
    if (pastedLists > 0 && countItemsOfType(6) + pastedLists > 64) {
        handedPrompts(m_prompts, "The display page")
            .warning(nullptr, QStringLiteral("warning!"), tr("The number of added lists cannot exceed 64."));
        return;
    }
    pushCommand(new PasteDisplyCommand(this, content, point));
}

// The point was set by the right click that opened the menu.
void DisplayGraphicsScene::pasteItem() { pasteFromClipboard(m_cursorPos); }

// Passes the work to the first view. Without a view, or with one of another class, ids stays as
// the caller gave it.
void DisplayGraphicsScene::emitPasteItems(const QString &content, const QPoint &point, QList<int> &ids)
{
    const QList<QGraphicsView *> list = views();
    if (list.isEmpty())
        return;
    if (auto *view = qobject_cast<DisplayGraphicsView *>(list.first()))
        view->emitPasteItems(content, point, ids);
}

// Places the item one above the highest of the others: with others at 3 and 7 it gets 8, and alone
// on the page it gets 1.
void DisplayGraphicsScene::bringToFront(DisplayGraphicsObject *item)
{
    qreal z = 0;
    bool any = false;
    for (QGraphicsItem *i : items())
        if (i != item) {
            // The first other item sets the start value; starting from 0 would be wrong when all
            // the others lie below it.
            z = any ? qMax(z, i->zValue()) : i->zValue();
            any = true;
        }
    item->setZValue(z + 1);
}

// The mirror of bringToFront: others at 3 and 7 give 2.
void DisplayGraphicsScene::sendToBack(DisplayGraphicsObject *item)
{
    qreal z = 0;
    bool any = false;
    for (QGraphicsItem *i : items())
        if (i != item) {
            z = any ? qMin(z, i->zValue()) : i->zValue();
            any = true;
        }
    item->setZValue(z - 1);
}

// Changes list order and stacking together, since the list order decides the order in the file and
// a loaded page gets its z values from that order.
void DisplayGraphicsScene::moveToLast(DisplayGraphicsObject *item)
{
    const int i = m_itemList.indexOf(item);
    if (i < 0)
        return;
    // Sent before the move, while i is still the item's index in the list.
    item->emitMoveItemToLast(i);
    m_itemList.move(i, m_itemList.size() - 1);
    bringToFront(item);
}

void DisplayGraphicsScene::moveToFirst(DisplayGraphicsObject *item)
{
    const int i = m_itemList.indexOf(item);
    if (i < 0)
        return;
    item->emitMoveItemToFirst(i);
    m_itemList.move(i, 0);
    sendToBack(item);
}

void DisplayGraphicsScene::moveToEnd(DisplayGraphicsObject *item, bool toFirst)
{
    if (toFirst)
        moveToFirst(item);
    else
        moveToLast(item);
}

// Each item gets a command of its own. The loop runs from the end of the selection, so the first
// entry is raised last.
void DisplayGraphicsScene::bringSelectedToFront()
{
    const QList<DisplayGraphicsObject *> selected = selectedDisplayItems();
    for (int k = selected.size() - 1; k >= 0; --k) {
        DisplayGraphicsObject *item = selected.at(k);
        // Height and index are read before the move, as the command needs the state to return to.
        const qreal z0 = item->zValue();
        const int i = m_itemList.indexOf(item);
        if (i < 0)
            continue;
        moveToLast(item);
        pushCommand(new ZValueChangeCommand(this, item->itemId(), z0, false, i));
    }
}

void DisplayGraphicsScene::sendSelectedToBack()
{
    const QList<DisplayGraphicsObject *> selected = selectedDisplayItems();
    for (int k = selected.size() - 1; k >= 0; --k) {
        DisplayGraphicsObject *item = selected.at(k);
        const qreal z0 = item->zValue();
        const int i = m_itemList.indexOf(item);
        if (i < 0)
            continue;
        moveToFirst(item);
        // True stands for a move to the front of the list, the same meaning as toFirst in
        // moveToEnd.
        pushCommand(new ZValueChangeCommand(this, item->itemId(), z0, true, i));
    }
}

// Exchanges both list places and z values, so the two orders still match; if either item is not on
// the page, nothing changes.
void DisplayGraphicsScene::swapItems(DisplayGraphicsObject *a, DisplayGraphicsObject *b)
{
    const int i = m_itemList.indexOf(a);
    const int j = m_itemList.indexOf(b);
    if (i < 0 || j < 0)
        return;
    m_itemList.swapItemsAt(i, j);
    const qreal z = a->zValue();
    a->setZValue(b->zValue());
    b->setZValue(z);
}

// Changes just the list order and leaves the z value alone. The signal follows the move and
// carries the clamped index.
void DisplayGraphicsScene::moveItemTo(DisplayGraphicsObject *item, int index)
{
    const int i = m_itemList.indexOf(item);
    if (i < 0)
        return;
    const int to = qBound(0, index, m_itemList.size() - 1);
    m_itemList.move(i, to);
    item->emitMoveItem(i, to);
}

// Aligns the visible edges, borders included, with those of the item selected first; 0 is top, 1
// left, 2 right and anything else bottom. A reference at y 10 with border 2 has its top edge at 8,
// so an item with border 1 goes to y 9.
void DisplayGraphicsScene::alignSelected(int edge)
{
    const QList<DisplayGraphicsObject *> selected = selectedDisplayItems();
    if (selected.size() < 2 || m_selectedItemsOrderList.isEmpty())
        return;
    DisplayGraphicsObject *ref = m_selectedItemsOrderList.first();
    const QRectF rr = ref->boundingRect();
    QMap<int, QPair<int, int>> positions;
    double line = 0;
    switch (edge) {
    case 0: line = ref->pos().y() + rr.y(); break;
    case 1: line = ref->pos().x() + rr.x(); break;
    case 2: line = ref->mapToScene(rr.bottomRight()).x(); break;
    default: line = ref->mapToScene(rr.bottomRight()).y(); break;
    }
    for (DisplayGraphicsObject *item : selected) {
        const QRectF r = item->boundingRect();
        double now = 0, wanted = 0;
        switch (edge) {
        case 0: now = item->pos().y(); wanted = line - r.y(); break;
        case 1: now = item->pos().x(); wanted = line - r.x(); break;
        // For the right edge the item's own extent is taken off: a line at 30 and a rectangle from
        // 0 to 8 give x 22.
        case 2: now = item->pos().x(); wanted = line - (r.x() + r.width()); break;
        default: now = item->pos().y(); wanted = line - (r.y() + r.height()); break;
        }
        // Old and new coordinate by item id. The reference is included and keeps its place.
        positions.insert(item->itemId(), qMakePair(int(now), int(wanted)));
    }
    // The last argument tells whether the numbers are x or y coordinates.
    pushCommand(new ItemsTopLeftAlignCommand(this, positions, edge == 1 || edge == 2));
}

void DisplayGraphicsScene::alignSelectedTop() { alignSelected(0); }
void DisplayGraphicsScene::alignSelectedLeft() { alignSelected(1); }
void DisplayGraphicsScene::alignSelectedRight() { alignSelected(2); }
void DisplayGraphicsScene::alignSelectedBottom() { alignSelected(3); }

// Follows a renamed variable through the properties that can hold its name. renameSyncChoice
// steers it: 0 and 4 stop the whole run, 2 renames without asking, and any other value asks for
// each place found. Each rename is pushed as an undoable property change.
void DisplayGraphicsScene::renameVariable(const QString &newName, const QString &oldName)
{
    static const char *const names[] = {"variable", "visibleItem", "actionPar"};
    // Works on a copy, so a change of the page's list during the loop cannot disturb it.
    const QList<DisplayGraphicsObject *> items = m_itemList;
    for (DisplayGraphicsObject *item : items) {
        for (const char *name : names) {
            // Tested again for every property, so a choice that changes while a dialog is open
            // takes effect at the next one.
            if (renameSyncChoice == 0 || renameSyncChoice == 4)
                return;
            const int index = item->metaObject()->indexOfProperty(name);
            if (index < 0)
                continue;
            if (qstrcmp(name, "actionPar") == 0) {
                auto *button = qobject_cast<DisplayGraphicsButton *>(item);
                // The parameter is treated as a variable name just for this action; for others an
                // equal text is left alone.
                if (!button || button->action() != DisplayGraphicsObject::InvertBooL)
                    continue;
            }
            // With the flag set, visibleItem is not treated as a variable reference.
            if (qstrcmp(name, "visibleItem") == 0 && item->isVisibleItemFalg())
                continue;
            const QString key = QString::fromLatin1(name);
            const int row = item->indexOfProperty(propertyIdByKey.value(key));
            if (item->property(name).toString() != oldName)
                continue;
            if (renameSyncChoice != 2) {
                const QString message = QStringLiteral("The variable \"") + oldName + QStringLiteral("\" is referenced at \"Display:")
                    + m_pageName + QStringLiteral(" item:type=") + itemKindNames.value(item->itemType())
                    + QStringLiteral(",id=") + QString::number(item->itemId()) + QStringLiteral(",property=")
                    + propertyLabelByKey.value(key) + QStringLiteral("\".Should it be synchronized and modified to \"")
                    + newName + QStringLiteral("\" ?");
                RefershVariableDialog dialog(message);
                // Accepting the dialog is not enough: the choice must also be 1 or 2 afterwards,
                // otherwise this place is skipped.
                if (handedPrompts(m_prompts, "The display page").exec(&dialog) != QDialog::Accepted
                    || (renameSyncChoice != 1 && renameSyncChoice != 2))
                    continue;
            }
            pushPropertyChange(item->itemId(), key, newName, oldName, row);
        }
    }
}

// Closes the macro that the pushed change belongs to. State 4 marks that change as the last of a
// "Set Variable" group and returns to 1; otherwise a macro opened by one of the other push methods
// ends here. In state 3 with no such macro open, the group stays open for more changes.
void DisplayGraphicsScene::endEditMacroAfterPush()
{
    if (m_setVariableState == 4) {
        m_undoStack.endMacro();
        m_setVariableState = 1;
    } else if (m_editMacroOpen) {
        m_undoStack.endMacro();
        m_editMacroOpen = false;
    }
}

void DisplayGraphicsScene::pushPropertyChange(int id, const QString &name, const QVariant &newValue,
                                              const QVariant &oldValue, int row)
{
    // State 2 asks for a group: the first change opens the macro and sets 3, later ones join it,
    // and the change pushed in state 4 ends it.
    if (m_setVariableState == 2) {
        // If this stayed set, endEditMacroAfterPush would close the new macro right after its
        // first change.
        m_editMacroOpen = false;
        m_undoStack.beginMacro(QStringLiteral("Set Variable"));
        m_setVariableState = 3;
    }
    pushCommand(new EditItemPropertyCommand(this, id, name, newValue, oldValue, row));
    endEditMacroAfterPush();
}

// Leaves the macro open on purpose: the pushPropertyChange that follows ends it, so one undo takes
// back both flag and value. A caller must therefore push a property change next.
void DisplayGraphicsScene::pushVisibleFlagChange(bool newFlag, bool oldFlag, int id)
{
    m_editMacroOpen = true;
    m_undoStack.beginMacro(QStringLiteral("Set Visible"));
    pushCommand(new SetVisibleFlagCommand(this, id, newFlag, oldFlag));
}

// Follows the same pattern as pushVisibleFlagChange. The old content is read from the button here,
// so it must be called before the button changes.
void DisplayGraphicsScene::pushButtonContentChange(DisplayGraphicsObject *item, const QString &content, bool isImage)
{
    auto *button = qobject_cast<DisplayGraphicsButton *>(item);
    if (!button)
        return;
    m_editMacroOpen = true;
    m_undoStack.beginMacro(QStringLiteral("Set Button Text/Img"));
    pushCommand(new setButtonContentCommand(this, item->itemId(), content, button->buttonContent(), isImage,
                                            button->isImageFlag()));
}

void DisplayGraphicsScene::pushFormatTypeChange(DisplayGraphicsObject *item, int index)
{
    auto *variable = qobject_cast<DisplayGraphicsVariable *>(item);
    // Leaves before the macro is opened, so an item of another kind cannot leave one open.
    if (!variable)
        return;
    m_editMacroOpen = true;
    m_undoStack.beginMacro(QStringLiteral("Set Format Type"));
    pushCommand(new SetEnumTypeCommand(this, item->itemId(), index, variable->formatTypeIndex()));
}

void DisplayGraphicsScene::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    bool underPointer = false;
    for (QGraphicsItem *i : items(event->scenePos()))
        underPointer |= dynamic_cast<DisplayGraphicsObject *>(i) != nullptr;
    if (!underPointer && selectedItems().isEmpty()) {
        // Remembers the clicked place, where pasteItem will put the items.
        m_cursorPos = event->scenePos().toPoint();
        QMenu menu;
        connect(menu.addAction(tr("Paste")), &QAction::triggered, this, &DisplayGraphicsScene::pasteItem);
        handedPrompts(m_prompts, "The display page").menu(&menu, event->screenPos());
    }
    // Passed on in every case, so that an item under the pointer gets to show its own menu.
    QGraphicsScene::contextMenuEvent(event);
}

void DisplayGraphicsScene::keyPressEvent(QKeyEvent *event)
{
    const QList<DisplayGraphicsObject *> selected = selectedDisplayItems();
    QPoint delta;
    switch (event->key()) {
    case Qt::Key_Left: delta = QPoint(-1, 0); break;
    case Qt::Key_Up: delta = QPoint(0, -1); break;
    case Qt::Key_Right: delta = QPoint(1, 0); break;
    case Qt::Key_Down: delta = QPoint(0, 1); break;
    default: break;
    }
    // A null delta means that no arrow key was pressed. Arrow keys end here even without a
    // selection and are not passed to the base class.
    if (!delta.isNull()) {
        if (!selected.isEmpty()) {
            QList<QGraphicsItem *> list;
            for (DisplayGraphicsObject *d : selected)
                list << d;
            // Each key press moves all selected items by one pixel and is an undo step of its own.
            pushCommand(new moveCommand(this, list, delta.x(), delta.y()));
        }
        event->accept();
        return;
    }
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+Z does not undo.
    if (event->key() == Qt::Key_Z && event->modifiers() == Qt::ControlModifier) {
        m_undoStack.undo();
    } else if (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier) {
        m_undoStack.redo();
    } else if (event->key() == Qt::Key_Delete) {
        if (!selected.isEmpty()) {
            // The deletions that the signals bring about are gathered in one macro, so one undo
            // brings all the items back. The loop uses the list taken at the start, since the
            // selection shrinks as items go.
            m_undoStack.beginMacro(tr("Delete Items"));
            m_deleteMacroOpen = true;
            for (DisplayGraphicsObject *item : selected)
                emit item->deleteThisItem();
            // Tested again because code reached through the signals may have cleared the flag; the
            // macro must be ended just once.
            if (m_deleteMacroOpen) {
                m_undoStack.endMacro();
                m_deleteMacroOpen = false;
            }
        }
    } else if (event->key() == Qt::Key_C) {
        copySelectedItems();
    } else if (event->key() == Qt::Key_V) {
        pasteFromClipboard(m_cursorPos);
    }
    QGraphicsScene::keyPressEvent(event);
}

void DisplayGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_lastMovePos = event->scenePos().toPoint();
    QGraphicsScene::mousePressEvent(event);
    // Read after the base class has handled the press, as that is what updates the selection. A
    // press on an empty place clears it, and the drag that follows moves nothing.
    m_ignoreMove = selectedItems().isEmpty();
}

// Turns a drag into move commands. The base class is not called, so Qt does not drag the items
// itself and each shift passes through the undo stack.
void DisplayGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // The drag right after an insertion moves nothing until the button is released.
    if (m_justInserted) {
        m_ignoreMove = true;
        return;
    }
    const QPoint pos = event->scenePos().toPoint();
    m_cursorPos = pos;
    const QList<DisplayGraphicsObject *> selected = selectedDisplayItems();
    if (m_ignoreMove || event->buttons() != Qt::LeftButton || selected.isEmpty())
        return;
    if (!m_moveMacroOpen) {
        // Opened at the first move of a drag and closed on release, so the whole drag is one undo
        // step.
        m_undoStack.beginMacro(tr("Move Items"));
        m_moveMacroOpen = true;
    }
    const QPoint delta = pos - m_lastMovePos;
    if (delta.isNull())
        return;
    // The next delta counts from here: going from (10, 10) to (13, 11) pushes (3, 1), and what
    // follows starts at (13, 11). A stale value would apply the same distance again.
    m_lastMovePos = pos;
    QList<QGraphicsItem *> list;
    for (DisplayGraphicsObject *d : selected)
        list << d;
    pushCommand(new moveCommand(this, list, delta.x(), delta.y()));
}

void DisplayGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_justInserted = false;
    if (m_moveMacroOpen) {
        m_moveMacroOpen = false;
        m_undoStack.endMacro();
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

void DisplayGraphicsScene::toXml(QDomElement &parent) const
{
    QDomElement page = xmlCreateElement(parent, QStringLiteral("DisplayPage"));
    page.setAttribute(QStringLiteral("name"), m_pageName);
    page.setAttribute(QStringLiteral("isPopPage"), m_isPopPage ? QStringLiteral("true") : QStringLiteral("false"));
    const std::pair<const char *, int> fields[] = {{"X", m_pageX}, {"Y", m_pageY}, {"xDim", m_xDim}, {"yDim", m_yDim}};
    for (const auto &f : fields)
        xmlAppendText(xmlCreateElement(page, QString::fromLatin1(f.first)), QString::number(f.second));
    auto unknown = m_unknownItems.cbegin();
    for (int i = 0; i <= m_itemList.size(); ++i) {
        // Puts items of unknown type back where they were read. The first member is the number of
        // known items that stood before: an unknown one between two known ones has 1 and is
        // written ahead of the second. When known items were deleted and the number is now too
        // large, the last round writes it at the end.
        for (; unknown != m_unknownItems.cend() && (unknown->first <= i || i == m_itemList.size()); ++unknown)
            page.appendChild(page.ownerDocument().importNode(unknown->second, true));
        if (i < m_itemList.size())
            m_itemList.at(i)->toXml(page);
    }
}

// Builds a page without a parent, which the caller then owns. Items of an unknown type are kept
// and reported instead of lost. notes may be null; then the items are still kept, but nothing is
// reported from here.
DisplayGraphicsScene *DisplayGraphicsScene::fromXml(const QDomElement &element, StringListBinding binding,
                                                    DisplayManager *display, PartlyReadFile *notes)
{
    auto *scene = new DisplayGraphicsScene(element.attribute(QStringLiteral("name")));
    scene->setDisplay(display);
    scene->m_isPopPage = element.attribute(QStringLiteral("isPopPage")) == QLatin1String("true");
    const std::pair<const char *, int *> fields[] = {
        {"X", &scene->m_pageX}, {"Y", &scene->m_pageY}, {"xDim", &scene->m_xDim}, {"yDim", &scene->m_yDim}};
    const QDomNodeList children = element.childNodes();
    for (int i = 0; i < children.size(); ++i) {
        const QDomElement child = children.at(i).toElement();
        if (child.isNull())
            continue;
        const QString tag = child.tagName();
        if (tag == QLatin1String("displayItem")) {
            DisplayGraphicsObject *item = createItemFromXml(child, binding, display, notes);
            if (!item) {
                scene->m_unknownItems.append({scene->m_itemList.size(), child.cloneNode(true).toElement()});
                if (notes)
                    notes->keptAsRead(QStringLiteral("the display item of the type \"%1\" on the page \"%2\"")
                                          .arg(quotedForMessage(child.attribute(QStringLiteral("type"))),
                                              quotedForMessage(scene->m_pageName)));
                continue;
            }
            // Names are not stored, so each item gets a new one. This happens before the item
            // joins the list, so its own name is not among those compared.
            item->setItemName(scene->generateItemName(item->itemType(), QString()));
            // The position among the page's child nodes serves as both z value and id. Later items
            // lie on top, and ids need not start at 0: after four leading fields the first item
            // gets 4.
            item->setZValue(i);
            scene->m_itemList.append(item);
            scene->addItem(item);
            item->setItemId(i);
            scene->m_itemMap.insert(i, item);
        } else {
            for (const auto &f : fields) {
                if (tag != QLatin1String(f.first))
                    continue;
                *f.second = readNumber(tag, child.text(), notes);
            }
        }
    }
    return scene;
}

// Sets the stored properties in the order of the file. A value that does not convert leaves the
// property at its default and is noted, so one bad value does not cost the item. An unknown type
// gives null.
DisplayGraphicsObject *DisplayGraphicsScene::createItemFromXml(const QDomElement &element, StringListBinding binding,
                                                               DisplayManager *display, PartlyReadFile *notes)
{
    DisplayGraphicsObject *item = createStoredItemOfKind(itemKindOfClassName(element.attribute(QStringLiteral("type"))));
    if (!item)
        return nullptr;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        if (item->isStoredProperty(child.tagName()) && !item->setPropertyFromText(child.tagName(), child.text())
            && notes)
            notes->unreadValue(child.tagName(), child.text());
    // Done after the loop, when the item's stored values are in place.
    if (binding == StringListBinding::Copy)
        if (auto *list = qobject_cast<DisplayGraphicsStringList *>(item))
            list->takeCopyOfNamedList(display);
    return item;
}

// Rebuilds an item from a propertySnapshot under the given id. It is not added to a page and has
// no name yet, as the name is not stored. An unknown kind gives null.
DisplayGraphicsObject *DisplayGraphicsScene::createItem(int type, const QMap<QString, QString> &properties, int id)
{
    DisplayGraphicsObject *item = createStoredItemOfKind(type);
    if (!item)
        return nullptr;
    // The snapshot is ordered by name; the stored order matters (format before enumValue).
    const QMetaObject *mo = item->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(mo->property(i).name());
        const auto it = properties.constFind(name);
        if (it != properties.cend() && item->isStoredProperty(name))
            item->setPropertyFromText(name, it.value());
    }
    item->setItemId(id);
    return item;
}

// Writes the page as its id, the number of records and the records themselves. The first record is
// the background: a zero byte, position, size, the number -1 and the bitmap. The call also clears
// the user's selection.
QByteArray DisplayGraphicsScene::pageToBytes()
{
    clearSelection();
    QImage background;
    if (m_xDim > 0 && m_yDim > 0) {
        background = QImage(m_xDim, m_yDim, QImage::Format_ARGB32);
        background.fill(Qt::transparent);
        // While this is set, items draw just their static part and no selection frame; it must be
        // reset, or the editor would go on showing them that way.
        m_staticRenderFlag = true;
        QPainter p(&background);
        // Source and target have the same size, so nothing is scaled; the page offset just picks
        // the part of the scene.
        render(&p, QRectF(0, 0, m_xDim, m_yDim), QRectF(m_pageX, m_pageY, m_xDim, m_yDim), Qt::IgnoreAspectRatio);
        p.end();
        m_staticRenderFlag = false;
    }
    // Each size is written as a single byte. The error is reported and building goes on, so the
    // caller still gets bytes.
    if (m_xDim > 255 || m_yDim > 255 || m_xDim < 0 || m_yDim < 0)
        DisplayImage::reportError(m_pageName, QStringLiteral("too large"));
    QByteArray records;
    DisplayImage::putU8(records, 0);
    DisplayImage::putU8(records, m_pageX);
    DisplayImage::putU8(records, m_pageY);
    DisplayImage::putU8(records, m_xDim);
    DisplayImage::putU8(records, m_yDim);
    DisplayImage::putI32(records, -1);
    records.append(imageToLcdBitmap(background));
    // Starts at 1 for the background record.
    int count = 1;
    for (DisplayGraphicsObject *item : m_itemList) {
        QByteArray record;
        switch (item->itemType()) {
        case 1:
            // A text with its flag set gets no record of its own.
            if (!item->isVisibleItemFalg())
                record = item->toBytes();
            break;
        case 2:
        case 5:
        case 6:
            record = item->toBytes();
            break;
        case 4: {
            QString name = static_cast<DisplayGraphicsAnimation *>(item)->variable();
            // An animation gets a record depending on its variable, tested on a local copy so that
            // the item's name stays as it is.
            if (!stripAllWhitespace(name))
                record = item->toBytes();
            break;
        }
        // Pictures end here without a record: they keep the default static part and so are drawn
        // into the background.
        default:
            break;
        }
        // An empty record must not be counted, or the count would no longer match the records that
        // follow it.
        if (record.isEmpty())
            continue;
        records.append(record);
        ++count;
    }
    if (count > 255)
        DisplayImage::reportError(m_pageName, QStringLiteral("too large"));
    QByteArray out;
    // Written last, because the count is known just after the loop.
    DisplayImage::putU8(out, m_pageId);
    DisplayImage::putU8(out, count);
    out.append(records);
    return out;
}
