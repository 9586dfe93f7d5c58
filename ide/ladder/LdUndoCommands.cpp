#include "LdUndoCommands.h"

#include <QDomDocument>

#include <algorithm>

#include "LdManager.h"
#include "LdNetwork.h"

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
    if (!doc.setContent(xml))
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

LdNetCommentCommand::LdNetCommentCommand(LdManager *manager, int index, int kind, const QString &oldText,
                                         const QString &newText)
    : m_manager(manager), m_index(index), m_kind(kind), m_old(oldText), m_new(newText)
{ }

void LdNetCommentCommand::apply(const QString &text)
{
    m_manager->setHeaderText(m_index, m_kind == Title, text);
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

void LdRemoveNetsCommand::redo()
{
    for (int i = m_indices.size() - 1; i >= 0; --i) {
        if (LdNetwork *n = m_manager->takeNetwork(m_indices.at(i)))
            m_removed.prepend(n);
    }
}

void LdRemoveNetsCommand::undo()
{
    for (int i = 0; i < m_removed.size() && i < m_indices.size(); ++i)
        m_manager->insertNetwork(m_indices.at(i), m_removed.at(i));
    m_removed.clear();
}
