#include "LdUndoCommands.h"

#include <QDomDocument>

#include <algorithm>

#include "LdGraphicsScene.h"
#include "LdManager.h"
#include "LdNetItems.h"
#include "LdNetwork.h"
#include "ld_element.h"
#include "XmlDocumentReader.h"

LdInsertNewNetCommand::LdInsertNewNetCommand(LdManager *manager, int index) : m_manager(manager), m_index(index) { }

LdInsertNewNetCommand::~LdInsertNewNetCommand() { delete m_undone; }

void LdInsertNewNetCommand::redo()
{
    LdNetwork *n = m_undone ? m_undone : LdNetwork::createEmpty(m_manager);
    m_undone = nullptr;
    m_manager->insertNetwork(m_index, n);
}

void LdInsertNewNetCommand::undo() { m_undone = m_manager->takeNetwork(m_index); }

LdNetInsideCommand::LdNetInsideCommand(LdManager *manager, int index) : m_manager(manager), m_index(index)
{
    if (LdNetwork *n = manager->networkAt(index))
        m_before = n->toXmlText();
    m_lastIdBefore = manager->lastLocalId();
}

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
    const QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("network"));
    int maxId = 0;
    LdNetwork *n = LdNetwork::fromXml(m_manager, e, maxId);
    n->relayout();
    m_manager->replaceNetwork(m_index, n);
    m_manager->setLastLocalId(lastId);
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

LdInsertNetsCommand::LdInsertNetsCommand(LdManager *manager, int index, const QList<LdNetwork *> &networks)
    : m_manager(manager), m_index(index), m_undone(networks), m_count(networks.size())
{ }

LdInsertNetsCommand::~LdInsertNetsCommand() { qDeleteAll(m_undone); }

void LdInsertNetsCommand::redo()
{
    for (int i = 0; i < m_undone.size(); ++i)
        m_manager->insertNetwork(m_index + i, m_undone.at(i));
    m_undone.clear();
}

void LdInsertNetsCommand::undo()
{
    // Exactly the count the redo inserted.
    for (int i = 0; i < m_count; ++i) {
        if (LdNetwork *n = m_manager->takeNetwork(m_index))
            m_undone.append(n);
    }
}

LdRemoveNetsCommand::LdRemoveNetsCommand(LdManager *manager, QList<int> indices) : m_manager(manager)
{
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
        v->ensureVisible(h, 50, 50);
}
} // namespace

void LdRemoveNetsCommand::redo()
{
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
    for (int i = 0; i < m_removed.size() && i < m_indices.size(); ++i)
        m_manager->insertNetwork(m_indices.at(i), m_removed.at(i));
    m_removed.clear();
    if (!m_indices.isEmpty())
        selectNetworkHeader(m_manager, m_indices.last());
}
