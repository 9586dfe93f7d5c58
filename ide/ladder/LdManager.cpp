/*
 * Owns the networks of one ladder body and connects them with their scene, undo history, XML and
 * generated text. Toolbar actions find the selected item and turn into undoable edits, while
 * changes to the network list are passed on to the scene if there is one. The scene is made on
 * first demand, so a body can be loaded and saved without it. Saving rewrites the XML first, then
 * generates the text and stores it next to the body. The factory at the end sets the catalogue,
 * prompts, monitor source and message sink only after a manager has been built.
 */
#include "LdManager.h"
#include "foundation/PartlyReadFile.h"

#include <QScopedValueRollback>
#include <QUndoCommand>
#include <QUndoStack>

#include "LdGraphicsScene.h"
#include "LdGraphicsView.h"
#include "LdNetItems.h"
#include "LdNetwork.h"
#include "foundation/CompileErrors.h"
#include "foundation/UserPrompts.h"
#include "foundation/IecType.h"
#include "LdUndoCommands.h"
#include "project/PouInterfaceStore.h"
#include "variables/LocalVarTableManager.h"
#include "foundation/Utils.h"
#include "foundation/XmlDocumentReader.h"
#include "LdLogoFbElement.h"
#include "LdParallelElement.h"
#include "LdPinBase.h"
#include "LdRungQueries.h"
#include "project/plc_pou.h"
#include "project/Project.h"

void LdManager::reportMessage(const QString &line) const
{
    // Without a sink the line is dropped.
    if (m_messageSink)
        m_messageSink(line);
}

UserPrompts &LdManager::prompts() const
{
    return handedPrompts(m_prompts, "The ladder editor");
}

namespace {

// "]]>" cannot stand inside one CDATA section: it is split between two.
void appendCData(QDomElement &parent, const QString &text)
{
    QDomDocument doc = parent.ownerDocument();
    int from = 0;
    // The cut falls after the two brackets: "a]]>b" becomes the sections "a]]" and ">b", which
    // read back as the same text.
    for (int at = text.indexOf(QLatin1String("]]>")); at >= 0; at = text.indexOf(QLatin1String("]]>"), from)) {
        parent.appendChild(doc.createCDATASection(text.mid(from, at + 2 - from)));
        from = at + 2;
    }
    // The rest is appended even when it is empty, so an empty text still gets one section.
    parent.appendChild(doc.createCDATASection(text.mid(from)));
}

} // namespace

LdManager::LdManager() : BodyManager(QDomElement(), nullptr), m_elementFactory(this), m_undoStack(new QUndoStack)
{
    // The first argument tells the receiver which state changed: 0 for undo, 1 for redo, 2 for
    // clean.
    connect(m_undoStack, &QUndoStack::canRedoChanged, this, [this](bool b) { sendUndoState(1, b); });
    connect(m_undoStack, &QUndoStack::canUndoChanged, this, [this](bool b) { sendUndoState(0, b); });
    connect(m_undoStack, &QUndoStack::cleanChanged, this, [this](bool b) { sendUndoState(2, b); });
}

LdManager::~LdManager()
{
    // The stack clears itself when deleted and would still send its state to the POU, so its
    // signals are cut first. The scene goes before the networks because its items refer to them.
    m_undoStack->disconnect();
    delete m_scene;
    m_scene = nullptr;
    delete m_undoStack;
    qDeleteAll(m_networks);
}

LdGraphicsScene *LdManager::scene()
{
    if (!m_scene) {
        m_scene = new LdGraphicsScene(this);
        // Applied once, on the first scene of a newly created body; a body read from XML does not
        // set the flag.
        if (m_selectFirstHeaderOnShow && !m_scene->headers().isEmpty())
            m_scene->headers().first()->setSelected(true);
        m_selectFirstHeaderOnShow = false;
    }
    return m_scene;
}

CanMonitoredGraphicInterface *LdManager::monitoredGraphic() { return scene(); }

void LdManager::locateElement(const PouPosition &position)
{
    LdGraphicsScene *s = scene();
    // Positions count networks from 1 while the header list counts from 0. A position outside the
    // list is ignored.
    if (position.network < 1 || position.network > s->headers().size())
        return;
    LdNetElement *header = s->headers().at(position.network - 1);
    s->selectItem(header, true);
    if (!s->views().isEmpty())
        LdGraphicsView::showItem(s->views().first(), header);
}

QGraphicsView *LdManager::createView()
{
    auto *view = new LdGraphicsView;
    view->setScene(scene());
    return view;
}

void LdManager::relayoutNetworks()
{
    if (m_scene)
        m_scene->relayoutNetworks();
}

// Takes ownership of the network in either case: with an index out of range it is deleted and the
// list stays as it was.
void LdManager::replaceNetwork(int index, LdNetwork *network)
{
    if (index < 0 || index >= m_networks.size()) {
        delete network;
        return;
    }
    LdNetwork *old = m_networks.at(index);
    m_networks[index] = network;
    // The scene must let go of the old network while it still exists; deleting it first would
    // leave items with a dangling pointer.
    if (m_scene)
        m_scene->syncNetworks();
    delete old;
}

void LdManager::networkEdited(LdNetwork *network)
{
    if (!m_scene)
        return;
    m_scene->rebuildNetwork(network);
    // The selection comes after the rebuild so that itemOf finds the new item. It is a request for
    // one time, cleared here so that a later edit does not select the same element again.
    if (LdElementTypeInterface *e = network->selectAfterEdit()) {
        m_scene->selectItem(m_scene->itemOf(e), true);
        network->setSelectAfterEdit(nullptr);
    }
}

void LdManager::setHeaderText(int index, bool title, const QString &text)
{
    // A negative index stands for the title and comment of the whole block, any other for a
    // network. The model is changed first, so the text is stored even without a scene.
    if (index < 0) {
        if (title)
            setBlockTitle(text);
        else
            setBlockComment(text);
    } else if (LdNetwork *n = networkAt(index)) {
        if (title)
            n->setTitle(text);
        else
            n->setComment(text);
    }
    if (!m_scene)
        return;
    LdNetworkBaseElement *h = index < 0 ? static_cast<LdNetworkBaseElement *>(m_scene->blockTitleItem())
                                        : m_scene->headerOf(networkAt(index));
    if (!h)
        return;
    // The text is read back from the model and not taken from the argument, because the setters
    // may have cleaned it.
    if (title)
        h->titleItem()->setTitle(index < 0 ? m_blockTitle : networkAt(index)->title());
    else
        h->commentItem()->setComment(index < 0 ? m_blockComment : networkAt(index)->comment());
    m_scene->relayoutNetworks();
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

// The POU must be set before the push: the undo stack signals its new state at once, and that
// signal is forwarded to the POU. As push also runs the command immediately, the first network
// does not wait for a later redo.
LdManager *LdManager::createNew(const QDomElement &ldd, PlcPou *pou)
{
    auto *m = new LdManager;
    m->m_pou = pou;
    m->m_bodyElement = ldd;
    // A new body's network is its first undo step.
    m->pushUndoCommand(new LdInsertNewNetCommand(m, 0));
    m->m_selectFirstHeaderOnShow = true;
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
    // Passed through all networks of the body and then kept as m_lastLocalId, the number from
    // which pasted networks are counted on.
    int maxId = 0;
    for (QDomNode n = ldd.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.nodeName() != QLatin1String("network"))
            continue;
        // Appending in document order makes the list index the position of the network in the
        // body.
        m->m_networks.append(LdNetwork::fromXml(m, n.toElement(), maxId));
    }
    m->m_lastLocalId = maxId;
    return m;
}

void LdManager::setBlockTitle(const QString &text) { m_blockTitle = ldCleanText(text); }
void LdManager::setBlockComment(const QString &text) { m_blockComment = ldCleanText(text); }

QString LdManager::pouName() const { return m_pou ? m_pou->name() : QString(); }

QString LdManager::variableAddress(const QString &name) const
{
    if (!m_pou || name.isEmpty())
        return QString();
    // A local variable hides a global one of the same name, whatever the case of the letters. If
    // the local has no address, its empty address is returned and the globals are not searched.
    if (LocalVarTableManager *locals = m_pou->variableTableManager()) {
        for (const Variable *v : locals->variablesRef())
            if (v->name().compare(name, Qt::CaseInsensitive) == 0)
                return v->address();
    }
    return m_pou->ownerProject() ? m_pou->ownerProject()->globalVariableAddress(name) : QString();
}

void LdManager::writeNetworks(QDomElement &body) const
{
    QDomElement title = xmlCreateElement(body, QStringLiteral("blockTitle"));
    title.setAttribute(QStringLiteral("title"), m_blockTitle);
    xmlCreateElement(title, QStringLiteral("comment")).appendChild(body.ownerDocument().createTextNode(m_blockComment));
    for (LdNetwork *n : qAsConst(m_networks))
        n->writeNetworkElement(body);
}

QDomDocument LdManager::bodyAsSaved() const
{
    // A save leaves what is not an element (a comment) where it stood.
    const QDomDocument scratch = xmlEmptiedCopy(m_bodyElement);
    // A QDomElement is a handle to shared data, so writing through it fills the scratch document
    // that is returned.
    QDomElement body = scratch.documentElement();
    writeNetworks(body);
    return scratch;
}

namespace {

// A special block's parameter without a value is one not set: a save leaves it out, and
// one that a save keeps where it stood is no more read there than before.
void removeUnsetValues(QDomElement body)
{
    // This list is live and shrinks as elements are removed. The unset ones are therefore
    // collected first and removed in a second loop; removing them while counting up would skip
    // neighbours.
    const QDomNodeList values = body.elementsByTagName(QStringLiteral("initValue"));
    QList<QDomElement> unset;
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i).toElement().attribute(QStringLiteral("value")).isEmpty())
            unset << values.at(i).toElement();
    for (QDomElement &e : unset)
        e.parentNode().removeChild(e);
}

} // namespace

void LdManager::noteUnread(PartlyReadFile &notes) const
{
    // A deep copy, since removeUnsetValues changes what it is given and a plain copy of the
    // element would share its nodes with the real body.
    QDomElement read = m_bodyElement.cloneNode(true).toElement();
    removeUnsetValues(read);
    const QDomDocument saved = bodyAsSaved();
    // Both sides lose their unset values before the comparison, so a parameter without a value is
    // not noted as a difference.
    removeUnsetValues(saved.documentElement());
    notes.compareWritten(read, saved.documentElement(), {{}, {}, QStringLiteral("localId")});
}

void LdManager::saveBody()
{
    // The networks are written again from the model, so the old children must go first or each
    // save would add a second set.
    xmlRemoveChildren(m_bodyElement);
    writeNetworks(m_bodyElement);
    generateST();
    // The text, errors and warnings used from here on are read after generateST, in this order.
    const QString text = m_markedText;
    for (const QString &e : qAsConst(m_generationErrors)) {
        // A green build never drops a network. A build saves twice: the error is told once.
        if (compileWarningLists.addProgramError(QStringLiteral("error: ") + e))
            reportMessage(QStringLiteral("error: ") + e);
    }
    for (const QString &w : qAsConst(m_generationWarnings)) {
        if (compileWarningLists.addProgramWarning(QStringLiteral("warning: ") + w))
            reportMessage(QStringLiteral("warning: ") + w);
    }
    // Checked only after the messages are out, so that a manager without a body element still
    // reports its errors.
    if (m_bodyElement.isNull())
        return;
    // The build compiles the body's text: a body that lost its "ST" gets one back.
    QDomNode body = m_bodyElement.parentNode();
    // The text is stored in a sibling of the ladder element, so an element without a parent has no
    // place for it.
    if (body.isNull())
        return;
    QDomElement st = xmlFindChildElement(body, QStringLiteral("ST"));
    if (st.isNull())
        st = xmlCreateElement(body, QStringLiteral("ST"));
    // The old text is removed first, which leaves one paragraph however often the body is saved.
    xmlRemoveChildren(st);
    QDomElement p = xmlCreateElement(st, QStringLiteral("xhtml:p"));
    appendCData(p, text);
}

BodyReferencedVariables LdManager::referencedVariables() const
{
    BodyReferencedVariables map;
    for (LdNetwork *n : m_networks) {
        for (LdFcFBElementBase *c : n->blockCalls()) {
            // Both tests guard the static_cast below: only a function-block call that says it is a
            // special block may be treated as an LdLogoFbElement.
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

void LdManager::redo()
{
    // While the flag is set, pushUndoCommand discards new steps. The rollback object restores the
    // old value on every way out, including an exception.
    const QScopedValueRollback<bool> replaying(m_replaying, true);
    m_undoStack->redo();
}

void LdManager::undo()
{
    const QScopedValueRollback<bool> replaying(m_replaying, true);
    m_undoStack->undo();
}
bool LdManager::canRedo() const { return m_undoStack->canRedo(); }
bool LdManager::canUndo() const { return m_undoStack->canUndo(); }

// An index outside the list, negative ones included, gives null, which callers have to check.
LdNetwork *LdManager::networkAt(int index) const { return m_networks.value(index, nullptr); }

void LdManager::insertNetwork(int index, LdNetwork *network)
{
    // The index is clamped into the list: with three networks, 9 appends at position 3 and -1
    // inserts at 0. The manager owns the network from here on.
    m_networks.insert(qBound(0, index, m_networks.size()), network);
    if (m_scene)
        m_scene->syncNetworks();
}

// Ownership passes to the caller, since a network taken out is no longer deleted with the manager.
// An index out of range returns null and changes nothing.
LdNetwork *LdManager::takeNetwork(int index)
{
    LdNetwork *n = index >= 0 && index < m_networks.size() ? m_networks.takeAt(index) : nullptr;
    if (n && m_scene)
        m_scene->syncNetworks();
    return n;
}

void LdManager::pushUndoCommand(QUndoCommand *command)
{
    // A step pushed while another is undone or redone would delete that one as it runs.
    if (m_replaying) {
        // The caller has given the command away, so it is freed here just as the stack would free
        // it later.
        delete command;
        return;
    }
    m_undoStack->push(command);
}

void LdManager::appendNewNetwork()
{
    // Behind the selection as a paste would go; without one, at the end.
    const int at = m_scene ? m_scene->networkInsertIndex() : -1;
    // A negative position means that nothing marks a place: with three networks the new one then
    // goes in at index 3.
    pushUndoCommand(new LdInsertNewNetCommand(this, at < 0 ? int(m_networks.size()) : at));
}

// The toolbar slots act on the one selected item of the scene.
namespace {
// With no single item selected the network stays null, and the toolbar slots stop there.
struct ToolbarTarget
{
    LdNetwork *network = nullptr;
    int type = -1;
    // The element's block node; a contact pin's owner; a wired BOOL pin's (or its stub's) pin block.
    BlockNodeInterface *block = nullptr;
    ParallelNodeInterface *line = nullptr;
};

// Null for a pin that is not BOOL or not wired to a rung, so the slots that need a block leave
// such a pin alone.
BlockNodeInterface *wiredPinBlock(LdPinBase *pin)
{
    return pin && pin->isBool() && pin->isRungConnected() ? pin->pinBlock() : nullptr;
}

ToolbarTarget toolbarTarget(LdManager *m)
{
    ToolbarTarget t;
    // Asked first because scene() would create a scene just to find nothing selected in it.
    if (!m->hasScene())
        return t;
    // Side items are looked at before elements. A contact's own pins lead to the contact's block,
    // while the stub of a block pin leads to the block wired to that pin.
    if (LdSideItem *side = m->scene()->singleSelectedSideItem()) {
        t.network = side->network();
        t.type = side->elementType();
        if (t.type == LdElementTypeInterface::LeftContactPin || t.type == LdElementTypeInterface::RightContactPin)
            t.block = side->owner()->blockNode();
        else
            t.block = wiredPinBlock(side->owner()->pin());
        return t;
    }
    LdElementItem *item = m->scene()->singleSelectedElement();
    if (!item)
        return t;
    t.network = item->network();
    t.type = item->elementType();
    // A selected pin fills only the block; the line is set just for elements that are not pins.
    if (LdPinBase *pin = item->pin()) {
        t.block = wiredPinBlock(pin);
    } else {
        t.block = item->blockNode();
        t.line = item->parallelNode();
    }
    return t;
}
} // namespace

void LdManager::deleteNetworkHandle()
{
    if (!m_scene)
        return;
    // The indices are collected before the push, because the command runs at once and may change
    // the headers this loop walks over.
    QList<int> indices;
    for (LdNetElement *h : m_scene->headers()) {
        if (h->isSelected())
            indices.append(h->networkIndex());
    }
    if (!indices.isEmpty())
        pushUndoCommand(new LdRemoveNetsCommand(this, indices));
}

void LdManager::insertContact(const QString &instruction)
{
    const ToolbarTarget t = toolbarTarget(this);
    LdNetwork *n = t.network;
    if (!n)
        return;
    // The side of the selected item decides the place: left pins and inputs insert before the
    // block, right pins and outputs after it. A contact or coil itself inserts after, an empty
    // block before.
    switch (t.type) {
    case LdElementTypeInterface::EmptyBlock:
    case LdElementTypeInterface::LeftContactPin:
    case LdElementTypeInterface::InputPin:
    case LdElementTypeInterface::SubInputPin:
        if (t.block)
            n->editWithUndo(&LdNetwork::insertContactBefore, t.block, instruction);
        break;
    case LdElementTypeInterface::Contact:
    case LdElementTypeInterface::Coil:
    case LdElementTypeInterface::RightContactPin:
    case LdElementTypeInterface::OutputPin:
    case LdElementTypeInterface::SubOutputPin:
        if (t.block)
            n->editWithUndo(&LdNetwork::insertContactAfter, t.block, instruction);
        break;
    // A simple junction is handled as the place ahead of its first output block; any other
    // junction needs the edit that works on the junction itself.
    case LdElementTypeInterface::OrLine:
        if (isSimpleJunction(t.line))
            n->editWithUndo(&LdNetwork::insertContactBefore, t.line->outputs.first(), instruction);
        else
            n->editWithUndo(&LdNetwork::insertContactAtJunction, static_cast<LdOrElement *>(t.line), instruction);
        break;
    default: break;
    }
}

namespace {
// Gives the block a branch is drawn around, shared by the insertion above and below. Right pins,
// outputs and junctions that are not simple give null, and the slots then do nothing.
BlockNodeInterface *branchTarget(const ToolbarTarget &t)
{
    switch (t.type) {
    case LdElementTypeInterface::EmptyBlock:
    case LdElementTypeInterface::Contact:
    case LdElementTypeInterface::Coil:
    case LdElementTypeInterface::LeftContactPin:
    case LdElementTypeInterface::InputPin:
    case LdElementTypeInterface::SubInputPin:
        return t.block;
    case LdElementTypeInterface::OrLine:
        return isSimpleJunction(t.line) ? t.line->outputs.first() : nullptr;
    default:
        return nullptr;
    }
}
} // namespace

void LdManager::insertBranch()
{
    const ToolbarTarget t = toolbarTarget(this);
    if (BlockNodeInterface *b = t.network ? branchTarget(t) : nullptr)
        t.network->editWithUndo(&LdNetwork::insertBranchBelow, b);
}

void LdManager::insertBranchAbove()
{
    const ToolbarTarget t = toolbarTarget(this);
    if (BlockNodeInterface *b = t.network ? branchTarget(t) : nullptr)
        t.network->editWithUndo(&LdNetwork::insertBranchAbove, b);
}

void LdManager::insertCoil()
{
    const ToolbarTarget t = toolbarTarget(this);
    // Coils are offered from an empty block, a contact or another coil; a selected pin or junction
    // has no effect.
    if (t.network && (t.type == LdElementTypeInterface::EmptyBlock || t.type == LdElementTypeInterface::Contact
                      || t.type == LdElementTypeInterface::Coil))
        t.network->editWithUndo(&LdNetwork::insertCoil, t.block, QStringLiteral("-()-"));
}

void LdManager::insertBlock() { }

const PouInterfaceStore *LdManager::blockCatalogue() const
{
    return m_catalogue;
}

namespace {
bool isKeyword(const QString &name)
{
    // Keywords are compared without regard to case, so "if" is refused just like "IF".
    for (const QString &k : IecType::iecKeywords()) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The type of the POU variable of that name (any case); null when there is none.
const Variable *findVariable(const PlcPou *pou, const QString &name)
{
    if (!pou || !pou->variableTableManager())
        return nullptr;
    for (const Variable *v : pou->variableTableManager()->variablesRef()) {
        if (v->name().compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return nullptr;
}
} // namespace

// Asks until the name can be used. A new name is returned with reused false; the name of an
// existing variable is accepted only if its type is this block, and sets reused. A name held by a
// variable of another type brings the question back, and Cancel returns an empty string.
QString LdManager::askInstanceName(const QString &blockName, bool *reused)
{
    *reused = false;
    QString text = makeUniqueName(blockName);
    for (;;) {
        bool ok = false;
        // The text is both proposal and answer, so after a refusal the prompt opens with what the
        // user typed and not with the generated name.
        text = prompts()
                   .text(nullptr, QStringLiteral("Function Block Instance"), QStringLiteral("Instance Name"),
                         QLineEdit::Normal, text, &ok)
                   .trimmed();
        if (!ok)
            return QString();
        if (!isValidIdentifier(text) || isKeyword(text))
            continue;
        const Variable *v = findVariable(pou(), text);
        if (!v)
            return text;
        // The type must match exactly, upper and lower case included, although the variable was
        // found by name in any case.
        if (v->type() == blockName) {
            *reused = true;
            return text;
        }
    }
}
// Folding is a view state: no undo step.
void LdManager::openAllNetwork()
{
    // Without a scene there are no headers, and the call does nothing.
    if (m_scene) {
        for (LdNetElement *h : m_scene->headers())
            h->setCollapsed(false);
    }
}

void LdManager::closeAllNetwork()
{
    if (m_scene) {
        for (LdNetElement *h : m_scene->headers())
            h->setCollapsed(true);
    }
}

// Hands the factory's services to a finished manager and returns the same pointer, so the calls
// below can wrap the creation directly.
LdManager *LdBodyManagerFactory::equip(LdManager *manager) const
{
    manager->setBlockCatalogue(m_catalogue);
    manager->setPrompts(m_prompts);
    manager->setMonitorSource(m_monitorSource);
    manager->setMessageSink(m_messageSink);
    return manager;
}

BodyManager *LdBodyManagerFactory::createNew(int bodyType, const QDomElement &bodyElement, PlcPou *pou)
{
    // Only ladder bodies are made here; every other type goes to the base factory with the same
    // arguments.
    if (bodyType == BodyManager::LdBody) {
        return equip(LdManager::createNew(bodyElement, pou));
    }
    return BodyManagerFactory::createNew(bodyType, bodyElement, pou);
}

BodyManager *LdBodyManagerFactory::createFromXml(int bodyType, const QDomElement &bodyElement, PlcPou *pou)
{
    if (bodyType == BodyManager::LdBody) {
        return equip(LdManager::createFromXml(bodyElement, pou));
    }
    return BodyManagerFactory::createFromXml(bodyType, bodyElement, pou);
}

namespace {
// 16777216 bytes; a payload of exactly this size is still read.
constexpr int MaxClipboardBytes = 16 * 1024 * 1024;
} // namespace

// Takes all networks or none. The caller owns the returned networks, which are not yet in the
// body; an empty list means the payload was refused.
QList<LdNetwork *> LdManager::readPastedNetworks(const QByteArray &payload)
{
    QList<LdNetwork *> list;
    // Foreign input: no huge payloads; the reader refuses document types and deep nesting.
    if (payload.size() > MaxClipboardBytes)
        return list;
    QDomDocument doc;
    if (!XmlDocumentReader::parse(payload, &doc) || doc.documentElement().tagName() != QLatin1String("LdSelectedNets"))
        return list;
    // Ids are counted in a local copy. If m_lastLocalId is 40 and the paste is refused, it is
    // still 40 afterwards; only an accepted paste moves it on.
    int counter = m_lastLocalId;
    bool ok = true;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // One foreign element refuses the whole paste instead of being skipped, so a partly
        // understood selection is never inserted.
        if (e.tagName() != QLatin1String("network")) {
            ok = false;
            break;
        }
        // Checked as the loader checks a body: a record that does not read into a sound graph refuses the paste.
        LdNetwork *n = LdNetwork::fromXmlWithNewIds(this, e, counter);
        // Appended before the check so that a refused network is deleted with the others below.
        list.append(n);
        if (n->isOpaque()) {
            ok = false;
            break;
        }
    }
    if (!ok || list.isEmpty()) {
        qDeleteAll(list);
        return {};
    }
    m_lastLocalId = counter;
    // The layout is worked out only once the paste is accepted, so no opaque network gets here.
    for (LdNetwork *n : qAsConst(list))
        n->relayout();
    return list;
}
