#include "LdManager.h"

#include <QUndoCommand>
#include <QUndoStack>

#include "LdNetwork.h"
#include "OutputWidget.h"
#include "PublicResource.h"
#include "Utils.h"
#include "ld_element.h"
#include "plc_pou.h"

namespace {
std::function<void(const QString &)> &messageSink()
{
    static std::function<void(const QString &)> sink;
    return sink;
}

void reportMessage(const QString &line)
{
    if (messageSink()) {
        messageSink()(line);
        return;
    }
    if (OutputWidget *out = PublicResource::getInstance()->getOutputWidget())
        out->myAppendText(line);
}

// "]]>" cannot stand inside one CDATA section: it is split between two.
void appendCData(QDomElement &parent, const QString &text)
{
    QDomDocument doc = parent.ownerDocument();
    int from = 0;
    for (int at = text.indexOf(QLatin1String("]]>")); at >= 0; at = text.indexOf(QLatin1String("]]>"), from)) {
        parent.appendChild(doc.createCDATASection(text.mid(from, at + 2 - from)));
        from = at + 2;
    }
    parent.appendChild(doc.createCDATASection(text.mid(from)));
}

// Inserts a new empty network; the network lives with the body while shown,
// with the command while undone.
class LdInsertNewNetCommand : public QUndoCommand
{
public:
    LdInsertNewNetCommand(LdManager *manager, int index) : m_manager(manager), m_index(index) { }
    ~LdInsertNewNetCommand() override { delete m_undone; }
    void redo() override
    {
        LdNetwork *n = m_undone ? m_undone : LdNetwork::createEmpty(m_manager);
        m_undone = nullptr;
        m_manager->insertNetwork(m_index, n);
    }
    void undo() override { m_undone = m_manager->takeNetwork(m_index); }

private:
    LdManager *m_manager;
    int m_index;
    LdNetwork *m_undone = nullptr;
};
} // namespace

void LdManager::setMessageSink(std::function<void(const QString &)> sink) { messageSink() = std::move(sink); }

LdManager::LdManager() : BodyManager(QDomElement(), nullptr), m_elementFactory(this), m_undoStack(new QUndoStack)
{
    connect(m_undoStack, &QUndoStack::canRedoChanged, this, [this](bool b) { sendUndoState(1, b); });
    connect(m_undoStack, &QUndoStack::canUndoChanged, this, [this](bool b) { sendUndoState(0, b); });
    connect(m_undoStack, &QUndoStack::cleanChanged, this, [this](bool b) { sendUndoState(2, b); });
}

LdManager::~LdManager()
{
    m_undoStack->disconnect();
    delete m_undoStack;
    qDeleteAll(m_networks);
}

void LdManager::sendUndoState(int which, bool enabled)
{
    UndoStateChangEvent event(which, enabled);
    handleVantixEvent(&event);
}

void LdManager::handleVantixEvent(VantixEvent *event)
{
    if (m_pou)
        m_pou->handleVantixEvent(event);
}

LdManager *LdManager::createNew(const QDomElement &ldd, PlcPou *pou)
{
    auto *m = new LdManager;
    m->m_pou = pou;
    m->m_bodyElement = ldd;
    // A new body starts with its network, not with an undo step.
    m->insertNetwork(0, LdNetwork::createEmpty(m));
    return m;
}

LdManager *LdManager::createFromXml(const QDomElement &ldd, PlcPou *pou)
{
    auto *m = new LdManager;
    m->m_pou = pou;
    m->m_bodyElement = ldd;
    const QDomElement title = xmlFindChildElement(ldd, QStringLiteral("blockTitle"));
    m->setBlockTitle(title.attribute(QStringLiteral("title")));
    m->setBlockComment(xmlFindChildElement(title, QStringLiteral("comment")).text());
    int maxId = 0;
    for (QDomNode n = ldd.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.nodeName() != QLatin1String("network"))
            continue;
        m->m_networks.append(LdNetwork::fromXml(m, n.toElement(), maxId));
    }
    m->m_lastLocalId = maxId;
    return m;
}

void LdManager::setBlockTitle(const QString &text) { m_blockTitle = ldCleanText(text); }
void LdManager::setBlockComment(const QString &text) { m_blockComment = ldCleanText(text); }

QString LdManager::pouName() const { return m_pou ? m_pou->name() : QString(); }

void LdManager::saveBody()
{
    xmlRemoveChildren(m_bodyElement);
    QDomDocument doc = m_bodyElement.ownerDocument();
    QDomElement title = xmlCreateElement(m_bodyElement, QStringLiteral("blockTitle"));
    title.setAttribute(QStringLiteral("title"), m_blockTitle);
    xmlCreateElement(title, QStringLiteral("comment")).appendChild(doc.createTextNode(m_blockComment));
    for (LdNetwork *n : qAsConst(m_networks))
        n->writeNetworkElement(m_bodyElement);
    const QString text = generateST();
    for (const QString &e : qAsConst(m_generationErrors))
        reportMessage(QStringLiteral("error: ") + e);
    if (m_bodyElement.isNull())
        return;
    // The build compiles the body's text: a body that lost its "ST" gets one back.
    QDomNode body = m_bodyElement.parentNode();
    if (body.isNull())
        return;
    QDomElement st = xmlFindChildElement(body, QStringLiteral("ST"));
    if (st.isNull())
        st = xmlCreateElement(body, QStringLiteral("ST"));
    xmlRemoveChildren(st);
    QDomElement p = xmlCreateElement(st, QStringLiteral("xhtml:p"));
    appendCData(p, text);
}

BodyReferencedVariables LdManager::referencedVariables() const
{
    BodyReferencedVariables map;
    for (LdNetwork *n : m_networks) {
        for (LdFcFBElementBase *c : n->blockCalls()) {
            if (c->elementType() != LdElementTypeInterface::FbCall || !c->isLogoFb())
                continue;
            auto *logo = static_cast<LdLogoFbElement *>(c);
            if (logo->initValues().isEmpty())
                continue;
            map.insert(logo->instanceName(), logo->initValues());
        }
    }
    return map;
}

void LdManager::redo() { m_undoStack->redo(); }
void LdManager::undo() { m_undoStack->undo(); }
bool LdManager::canRedo() const { return m_undoStack->canRedo(); }
bool LdManager::canUndo() const { return m_undoStack->canUndo(); }

LdNetwork *LdManager::networkAt(int index) const { return m_networks.value(index, nullptr); }

void LdManager::insertNetwork(int index, LdNetwork *network)
{
    m_networks.insert(qBound(0, index, m_networks.size()), network);
}

LdNetwork *LdManager::takeNetwork(int index)
{
    return index >= 0 && index < m_networks.size() ? m_networks.takeAt(index) : nullptr;
}

void LdManager::pushUndoCommand(QUndoCommand *command) { m_undoStack->push(command); }

void LdManager::appendNewNetwork() { pushUndoCommand(new LdInsertNewNetCommand(this, m_networks.size())); }

// The selection-driven slots act on the editor's scene, which this body does not show yet.
void LdManager::deleteNetworkHandle() { }
void LdManager::insertContact(const QString &) { }
void LdManager::insertBranch() { }
void LdManager::insertBranchAbove() { }
void LdManager::insertBlock() { }
void LdManager::insertCoil() { }
void LdManager::openAllNetwork() { }
void LdManager::closeAllNetwork() { }

LdBodyManagerFactory::LdBodyManagerFactory() : m_previous(BodyManagerFactory::current())
{
    BodyManagerFactory::setCurrent(this);
}

LdBodyManagerFactory::~LdBodyManagerFactory()
{
    if (BodyManagerFactory::current() == this)
        BodyManagerFactory::setCurrent(m_previous);
}

BodyManager *LdBodyManagerFactory::createNew(int bodyType, const QDomElement &bodyElement, PlcPou *pou)
{
    if (bodyType == BodyManager::LdBody)
        return LdManager::createNew(bodyElement, pou);
    return m_previous->createNew(bodyType, bodyElement, pou);
}

BodyManager *LdBodyManagerFactory::createFromXml(int bodyType, const QDomElement &bodyElement, PlcPou *pou)
{
    if (bodyType == BodyManager::LdBody)
        return LdManager::createFromXml(bodyElement, pou);
    return m_previous->createFromXml(bodyType, bodyElement, pou);
}
