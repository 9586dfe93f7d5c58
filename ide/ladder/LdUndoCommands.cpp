/*
 * Each command changes the ladder body through the manager and keeps what the reverse step needs:
 * a detached network, its XML text, or the old and new strings. Networks are found by index, so
 * redo and undo must run in stack order, which brings the body back to the state in which the
 * index was taken. The commands other than the comment and removal ones also put back the last
 * local id, so the counter fits the body on both sides of a step. Selecting and showing depend on
 * a scene; the change to the body does not.
 */
#include "LdUndoCommands.h"

#include <QDomDocument>

#include <algorithm>

#include "LdGraphicsScene.h"
#include "LdGraphicsView.h"
#include "LdManager.h"
#include "LdNetItems.h"
#include "LdNetwork.h"
#include "LdBasicBlock.h"
#include "LdFcFBElementBase.h"
#include "InputLdPin.h"
#include "OutputLdPin.h"
#include "foundation/XmlDocumentReader.h"

namespace {
// The scene's focus leaves the items of the body: no current canvas, no last selected item.
void clearSceneFocus(LdManager *manager)
{
    if (!manager->hasScene())
        return;
    LdGraphicsScene *s = manager->scene();
    s->setCurrentCanvas(nullptr);
    s->selectItem(nullptr, true);
}

// The headers of the networks from..from+count-1 become the selected items, or the
// header before from (the block title before the first) when count is 0; the last one is shown.
void selectHeaders(LdManager *manager, int from, int count)
{
    if (!manager->hasScene())
        return;
    LdGraphicsScene *s = manager->scene();
    clearSceneFocus(manager);
    QList<LdNetworkBaseElement *> chosen;
    // With from 3 and count 2, headers 3 and 4 are chosen; with from 3 and count 0 it is header 2.
    if (count == 0) {
        if (from == 0)
            chosen.append(s->blockTitleItem());
        else if (from - 1 < s->headers().size())
            chosen.append(s->headers().at(from - 1));
    }
    for (int i = from; i < from + count && i < s->headers().size(); ++i)
        chosen.append(s->headers().at(i));
    for (LdNetworkBaseElement *h : qAsConst(chosen))
        h->setSelected(true);
    if (chosen.isEmpty())
        return;
    for (QGraphicsView *v : s->views())
        LdGraphicsView::showItem(v, chosen.last());
}
} // namespace

// The counter is read here, before the first redo creates the network, so that undo can return to
// it.
LdInsertNewNetCommand::LdInsertNewNetCommand(LdManager *manager, int index)
    : m_manager(manager), m_index(index), m_lastIdBefore(manager->lastLocalId())
{ }

// m_undone is set only between an undo and the next redo; at other times it is null and the delete
// does nothing.
LdInsertNewNetCommand::~LdInsertNewNetCommand() { delete m_undone; }

void LdInsertNewNetCommand::redo()
{
    LdNetwork *n = m_undone ? m_undone : LdNetwork::createEmpty(m_manager);
    // From here on the body holds the network; a pointer left behind would let the destructor
    // delete it while it is shown.
    m_undone = nullptr;
    m_manager->insertNetwork(m_index, n);
    // The first run reads the counter as createEmpty leaves it; later runs create nothing, so they
    // set it again after undo turned it back.
    if (m_first)
        m_lastIdAfter = m_manager->lastLocalId();
    else
        m_manager->setLastLocalId(m_lastIdAfter);
    m_first = false;
    selectHeaders(m_manager, m_index, 1);
}

void LdInsertNewNetCommand::undo()
{
    // Done while the network is still in the body, so the scene lets go of its canvas and items
    // before they leave.
    clearSceneFocus(m_manager);
    m_undone = m_manager->takeNetwork(m_index);
    m_manager->setLastLocalId(m_lastIdBefore);
    selectHeaders(m_manager, m_index, 0);
}

LdNetInsideCommand::LdNetInsideCommand(LdManager *manager, int index) : m_manager(manager), m_index(index)
{
    if (LdNetwork *n = manager->networkAt(index))
        m_before = n->toXmlText();
    m_lastIdBefore = manager->lastLocalId();
}

// Must be called once the edit is done; without it m_after stays empty and a later redo has no
// network to rebuild.
void LdNetInsideCommand::recordNewState()
{
    if (LdNetwork *n = m_manager->networkAt(m_index))
        m_after = n->toXmlText();
    m_lastIdAfter = m_manager->lastLocalId();
}

void LdNetInsideCommand::restore(const QString &xml, int lastId)
{
    QDomDocument doc;
    if (!XmlDocumentReader::parse(xml, &doc))
        return;
    clearSceneFocus(m_manager);
    const QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("network"));
    int maxId = 0;
    LdNetwork *n = LdNetwork::fromXml(m_manager, e, maxId);
    n->relayout();
    m_manager->replaceNetwork(m_index, n);
    m_manager->setLastLocalId(lastId);
    // replaceNetwork brought in a new object, so its canvas is looked up afresh; the one that was
    // current before belonged to the replaced network.
    if (m_manager->hasScene()) {
        if (LdNetElement *h = m_manager->scene()->headerOf(n))
            m_manager->scene()->setCurrentCanvas(h->canvas());
    }
}

void LdNetInsideCommand::redo()
{
    if (m_first) {
        m_first = false;
        return;
    }
    restore(m_after, m_lastIdAfter);
}

void LdNetInsideCommand::undo() { restore(m_before, m_lastIdBefore); }

LdTextEditorCommand::LdTextEditorCommand(LdManager *manager, int index, const QString &oldText,
                                         const QString &newText, int elementType, int localId, int which, int pinIndex)
    : m_manager(manager), m_index(index), m_old(oldText), m_new(newText), m_elementType(elementType),
      m_localId(localId), m_which(which), m_pinIndex(pinIndex), m_lastIdBefore(manager->lastLocalId())
{ }

void LdTextEditorCommand::apply(const QString &text)
{
    LdNetwork *n = m_manager->networkAt(m_index);
    if (!n || n->isOpaque())
        return;
    LdElementTypeInterface *target = nullptr;
    // The element type decides where the local id is looked up: contacts and coils among the basic
    // elements, the three call types among the block calls, where m_which then picks the pin's
    // side.
    if (m_elementType == LdElementTypeInterface::Contact || m_elementType == LdElementTypeInterface::Coil) {
        auto *b = dynamic_cast<LdBasicBlock *>(n->findBasicElement(m_localId));
        if (b && ((m_which == LdBasicBlock::UpperText && b->upperEditor())
                  || (m_which == LdBasicBlock::LowerText && b->lowerEditor()))) {
            b->applyEditorText(text, m_which, m_pinIndex);
            target = b;
        }
    } else if (m_elementType == LdElementTypeInterface::FcFbBase || m_elementType == LdElementTypeInterface::FcCall
               || m_elementType == LdElementTypeInterface::FbCall) {
        LdFcFBElementBase *call = n->findBlockCall(m_localId);
        LdPinBase *pin = nullptr;
        if (call && m_which == 0)
            pin = call->inputPinAt(m_pinIndex);
        else if (call && m_which == 1)
            pin = call->outputPinAt(m_pinIndex);
        if (pin) {
            pin->applyEditorText(text, m_which, m_pinIndex);
            target = pin;
        }
    }
    // No element, pin or editor fits: the network is neither laid out nor shown, though redo and
    // undo still set the id counter.
    if (!target)
        return;
    n->relayout();
    if (m_manager->hasScene())
        m_manager->scene()->showEditedText(n, target, m_which, m_which != 1);
}

void LdTextEditorCommand::redo()
{
    apply(m_new);
    if (m_first)
        m_lastIdAfter = m_manager->lastLocalId();
    else
        m_manager->setLastLocalId(m_lastIdAfter);
    m_first = false;
}

void LdTextEditorCommand::undo()
{
    apply(m_old);
    m_manager->setLastLocalId(m_lastIdBefore);
}

LdNetCommentCommand::LdNetCommentCommand(LdManager *manager, int index, int kind, const QString &oldText,
                                         const QString &newText)
    : m_manager(manager), m_index(index), m_kind(kind), m_old(oldText), m_new(newText)
{ }

void LdNetCommentCommand::apply(const QString &text)
{
    m_manager->setHeaderText(m_index, m_kind == Title, text);
    if (m_manager->hasScene())
        m_manager->scene()->showEditedHeader(m_index, m_kind == Title);
}

void LdNetCommentCommand::redo()
{
    if (m_first) {
        m_first = false;
        return;
    }
    apply(m_new);
}

void LdNetCommentCommand::undo() { apply(m_old); }

// The networks already exist and have their ids, so the counter read here is the one after the
// insertion, and the one before must come from the caller. Until the first redo the command owns
// them through m_undone.
LdInsertNetsCommand::LdInsertNetsCommand(LdManager *manager, int index, const QList<LdNetwork *> &networks,
                                         int lastIdBefore)
    : m_manager(manager), m_index(index), m_undone(networks), m_count(networks.size()),
      m_lastIdBefore(lastIdBefore), m_lastIdAfter(manager->lastLocalId())
{ }

LdInsertNetsCommand::~LdInsertNetsCommand() { qDeleteAll(m_undone); }

void LdInsertNetsCommand::redo()
{
    clearSceneFocus(m_manager);
    for (int i = 0; i < m_undone.size(); ++i)
        m_manager->insertNetwork(m_index + i, m_undone.at(i));
    m_undone.clear();
    m_manager->setLastLocalId(m_lastIdAfter);
    selectHeaders(m_manager, m_index, m_count);
}

void LdInsertNetsCommand::undo()
{
    clearSceneFocus(m_manager);
    // Exactly the count the redo inserted.
    for (int i = 0; i < m_count; ++i) {
        // Taken at the same index each time, since the next network moves up into the gap;
        // appending keeps their order for the redo.
        if (LdNetwork *n = m_manager->takeNetwork(m_index))
            m_undone.append(n);
    }
    m_manager->setLastLocalId(m_lastIdBefore);
    selectHeaders(m_manager, m_index, 0);
}

LdRemoveNetsCommand::LdRemoveNetsCommand(LdManager *manager, QList<int> indices) : m_manager(manager)
{
    // unique drops only neighbouring duplicates, hence the sort first: 5, 2, 5 becomes 2, 5. A
    // duplicate left in would remove a second network.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    m_indices = indices;
}

LdRemoveNetsCommand::~LdRemoveNetsCommand() { qDeleteAll(m_removed); }

namespace {
// The header of the network at index (clamped to the last one) becomes the one
// selected item and is shown; with no network left nothing is selected.
void selectNetworkHeader(LdManager *manager, int index)
{
    LdGraphicsScene *s = manager->scene();
    if (!s)
        return;
    s->setCurrentCanvas(nullptr);
    s->selectItem(nullptr, true);
    const QList<LdNetElement *> &headers = s->headers();
    if (headers.isEmpty())
        return;
    LdNetElement *h = headers.at(std::min(index, int(headers.size()) - 1));
    h->setSelected(true);
    if (LdGraphicsView *v = s->ldView())
        LdGraphicsView::showItem(v, h);
}
} // namespace

void LdRemoveNetsCommand::redo()
{
    // From the highest index down, so that a removal does not shift those still to come. Indices 1
    // and 3 are taken as 3, then 1, and prepending leaves m_removed in the order of m_indices.
    for (int i = m_indices.size() - 1; i >= 0; --i) {
        if (LdNetwork *n = m_manager->takeNetwork(m_indices.at(i)))
            m_removed.prepend(n);
    }
    // The network that took the place of the first one removed.
    if (!m_indices.isEmpty())
        selectNetworkHeader(m_manager, m_indices.first());
}

void LdRemoveNetsCommand::undo()
{
    // Lowest index first: each network put back restores the positions that the higher indices
    // were counted in.
    for (int i = 0; i < m_removed.size() && i < m_indices.size(); ++i)
        m_manager->insertNetwork(m_indices.at(i), m_removed.at(i));
    m_removed.clear();
    if (!m_indices.isEmpty())
        selectNetworkHeader(m_manager, m_indices.last());
}
