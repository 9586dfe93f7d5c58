/*
 * Builds, loads, edits and saves the POUs of a project: functions, function blocks and programs. A
 * POU ties together a DOM helper that holds its XML element, a body manager for the graphic body
 * and a variable table for the interface. Edits collect in these objects and in plain members
 * until save() writes them into the element and registers the interface with the project's store.
 * Creation sets the owner project first, then the helper, the body and the table, since later
 * steps read the earlier ones. Function blocks and programs add monitoring, which goes through
 * PouMonitorImpl to the body's graphic.
 */
#include "plc_pou.h"

#include <QDomCDATASection>
#include <QRegularExpression>

#include "CompiledInstanceTable.h"
#include "variables/LocalVarTableManager.h"
#include "PouDomHelper.h"
#include "PouInterfaceStore.h"
#include "Project.h"
#include "foundation/MessageText.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/Utils.h"
#include "variables/Variable.h"
#include "variables/VariableXml.h"

namespace {
// Counted up before use, so the first POU gets id 1 and 0 is never given out at the start.
// Deleting a POU does not free its id.
quint32 pouIdCounter = 0;

// Without a factory no editor of the language is there: the body stays as it is.
BodyManager *makeBody(BodyManagerFactory *bodies, bool read, int bodyType, const QDomElement &body, PlcPou *pou)
{
    if (!bodies)
        return new PlainBodyManager(bodyType, body, pou);
    return read ? bodies->createFromXml(bodyType, body, pou) : bodies->createNew(bodyType, body, pou);
}
} // namespace

PlcPou::PlcPou(const QString &name, quint32 pouType) : QObject(nullptr), m_pouType(pouType), m_name(name)
{
    m_id = ++pouIdCounter;
}

// The POU owns these three objects. A load that fails early leaves them null, which delete
// accepts. The owner project and the event receiver are only referred to.
PlcPou::~PlcPou()
{
    delete m_variableTableManager;
    delete m_bodyManager;
    delete m_domHelper;
}

quint32 PlcPou::lastId() { return pouIdCounter; }

// Functions keep this empty answer; MonitoredPou overrides it for function blocks and programs.
QList<quint32> PlcPou::monitorAddresses() { return {}; }

void PlcPou::handleVantixEvent(VantixEvent *event)
{
    if (m_eventReceiver)
        m_eventReceiver->handleVantixEvent(event);
}

// Makes the parts of a new, empty POU. The element has to exist before the body and the table can
// be given their child elements of it.
void PlcPou::createBody(int bodyType, QDomElement pousElement, BodyManagerFactory *bodies)
{
    if (bodyType == BodyManager::LdBody)
        m_domHelper = new LdPouDomHelper;
    else
        m_domHelper = new CfcPouDomHelper;
    m_domHelper->createPouElement(m_name, m_pouType, pousElement);
    m_bodyManager = makeBody(bodies, false, bodyType, m_domHelper->bodyElement(), this);
    // Virtual: each kind of POU makes its own class of table here.
    createVariableTableManager();
    // The table names its POU in the drag data of its rows.
    m_variableTableManager->setTableName(m_name);
    // A new POU only hands over the element; loadBody() calls loadXml() instead, to read
    // declarations that exist already.
    m_variableTableManager->setDomElement(m_domHelper->interfaceElement());
}

// Called by each createVariableTableManager() right after the table is made. The owner project
// must be set by then, or the table gets no name environment.
void PlcPou::adoptVariableTable()
{
    m_variableTableManager->setNameEnvironment(m_ownerProject ? m_ownerProject->nameEnvironment() : nullptr);
}

void PlcPou::createNewCfc(QDomElement pousElement, BodyManagerFactory *bodies)
{
    createBody(BodyManager::CfcBody, pousElement, bodies);
}

void PlcPou::createNewLd(QDomElement pousElement, BodyManagerFactory *bodies)
{
    createBody(BodyManager::LdBody, pousElement, bodies);
}

// Returns a POU the caller owns, or null. The name may differ from the one in the element, as
// uniquePouName() settles it against the project; save() writes the final name back.
PlcPou *PlcPou::createFromXml(const QDomElement &pouElement, Project *project, BodyManagerFactory *bodies)
{
    const QString pouType = pouElement.attribute(QStringLiteral("pouType"));
    QString name = pouElement.attribute(QStringLiteral("name"));
    // A name that is no identifier is neither compiled nor stored as it stands: the element
    // stays as read, and the reader tells why (Project::pouNameRefusal).
    if (!Project::pouNameRefusal(name).isEmpty())
        return nullptr;
    if (project)
        name = project->uniquePouName(name);
    PlcPou *pou = nullptr;
    if (pouType == QLatin1String("function"))
        pou = new PlcFc(name);
    else if (pouType == QLatin1String("functionBlock"))
        pou = new PlcFb(name);
    else if (pouType == QLatin1String("program"))
        pou = new ProgramPou(name);
    else
        return nullptr;
    // Set before loadBody(), which needs the owner for the table's name environment and for
    // registering the interface.
    pou->m_ownerProject = project;
    if (!pou->loadBody(pouElement, bodies)) {
        delete pou;
        return nullptr;
    }
    pou->readDocumentation();
    return pou;
}

// Picks helper and body manager by the child found in the body element. With both present, FBD
// wins over LDD; with neither, it fails before anything is created.
bool PlcPou::loadBody(const QDomElement &pouElement, BodyManagerFactory *bodies)
{
    const QDomElement body = xmlFindChildElement(pouElement, QStringLiteral("body"));
    const QDomElement fbd = xmlFindChildElement(body, QStringLiteral("FBD"));
    const QDomElement ldd = xmlFindChildElement(body, QStringLiteral("LDD"));
    int bodyType = 0;
    if (!fbd.isNull()) {
        m_domHelper = new CfcPouDomHelper;
        bodyType = BodyManager::CfcBody;
    } else if (!ldd.isNull()) {
        m_domHelper = new LdPouDomHelper;
        bodyType = BodyManager::LdBody;
    } else {
        return false;
    }
    m_domHelper->setElement(pouElement);
    m_bodyManager = makeBody(bodies, true, bodyType, m_domHelper->bodyElement(), this);
    createVariableTableManager();
    m_variableTableManager->setTableName(m_name);
    m_variableTableManager->loadXml(m_domHelper->interfaceElement());
    // The return type is read before registerInterface() hands the function to the store, so the
    // entry is not made from a function without it.
    if (auto *fc = qobject_cast<PlcFc *>(this))
        fc->readReturnType();
    registerInterface();
    return true;
}

// Without a documentation element the text stays as it was, empty for a POU just made.
void PlcPou::readDocumentation()
{
    // The IDE writes the comment as CDATA, other tools as plain text: both are its text.
    const QDomElement documentation = m_domHelper->documentationElement();
    if (!documentation.isNull())
        readCommentText(documentation, &m_documentation);
}

void PlcPou::writeDocumentation()
{
    QDomElement pouElement = m_domHelper->element();
    // The check works on a copy, so the description keeps its own spaces and line breaks.
    QString stripped = m_documentation;
    if (stripAllWhitespace(stripped)) {
        // A cleared description must not come back from the file.
        const QDomElement old = m_domHelper->documentationElement();
        if (!old.isNull())
            pouElement.removeChild(old);
        return;
    }
    QDomElement doc = m_domHelper->documentationElement();
    if (doc.isNull())
        doc = xmlCreateElement(pouElement, QStringLiteral("documentation"));
    // An existing element is emptied and reused; otherwise each save would add one more paragraph
    // to it.
    xmlRemoveChildren(doc);
    QDomElement p = xmlCreateElement(doc, QStringLiteral("xhtml:p"));
    // In CDATA, characters such as < and & stand as typed.
    p.appendChild(pouElement.ownerDocument().createCDATASection(m_documentation));
}

// Brings the element up to date with the objects in memory. The body goes first, then the list of
// variables it refers to, then the table that takes this list, so the order matters. A POU without
// a helper has no element and is left alone.
void PlcPou::save()
{
    if (!m_domHelper)
        return;
    m_domHelper->element().setAttribute(QStringLiteral("name"), m_name);
    if (m_bodyManager)
        m_bodyManager->saveBody();
    updateReferencedVariables();
    if (m_variableTableManager) {
        if (m_bodyManager && m_bodyManager->bodyType() == BodyManager::LdBody) {
            // A negative count means the body cannot tell, and the size read from the file is
            // kept. With a loaded size of 8, a count of 3 writes 3 and a count of -1 writes 8.
            const int slotCount = m_bodyManager->stackSlotCount();
            m_variableTableManager->saveXmlWithStack(
                slotCount >= 0 ? slotCount : m_variableTableManager->loadedStackSize());
        } else
            m_variableTableManager->saveXml();
    }
    writeDocumentation();
    // Registered again, so that the store follows the interface edited since the last save.
    registerInterface();
}

// The old entry is removed while m_name still holds the old name. The element itself keeps its
// name attribute until the next save().
void PlcPou::rename(const QString &newName)
{
    if (m_ownerProject)
        m_ownerProject->interfaceStore()->removeBlock(m_name);
    m_name = newName;
    if (m_variableTableManager)
        m_variableTableManager->setTableName(newName);
    registerInterface();
}

QDomElement PlcPou::pouElement() const { return m_domHelper ? m_domHelper->element() : QDomElement(); }

UndoInterface *PlcPou::undoInterface() const { return m_bodyManager ? m_bodyManager->undoInterface() : nullptr; }

// Does nothing when there is no table or the table makes no variable for the name.
void PlcPou::addVariableWithAddress(const QString &name, const QString &type, const QString &address)
{
    if (!m_variableTableManager)
        return;
    Variable *v = m_variableTableManager->createVariable(name);
    if (!v)
        return;
    v->setName(name);
    v->setType(type);
    // Tests for null, not for empty: addVariable() passes a null string and leaves the address
    // untouched, while an empty but non-null one is set.
    if (!address.isNull())
        v->setAddress(address);
    m_variableTableManager->insertVariable(v, -1);
}

void PlcPou::addVariable(const QString &name, const QString &type) { addVariableWithAddress(name, type, QString()); }

bool PlcPou::renameVariable(const QString &oldName, const QString &newName)
{
    return m_variableTableManager && m_variableTableManager->renameVariable(oldName, newName);
}

bool PlcPou::isVariableNameUsed(const QString &name) const
{
    return m_variableTableManager && m_variableTableManager->isNameUsed(name);
}

QStringList PlcPou::variableNames() const
{
    return m_variableTableManager ? m_variableTableManager->variableNames() : QStringList();
}

// A position of another kind than 0 goes to the body if it names an element or a network:
// elementId -1 with network 2 does, elementId -1 with network 0 does nothing. Kind 0 stores the
// variable's name for the table to show, unless it is blank.
void PlcPou::locate(const PouPosition &position)
{
    if (!m_bodyManager)
        return;
    if (position.kind != 0 && (position.elementId >= 0 || position.network > 0)) {
        m_bodyManager->locateElement(position);
        return;
    }
    // A copy for the blank check; the name is stored as it came.
    QString name = position.variableName;
    if (position.kind == 0 && !stripAllWhitespace(name) && m_variableTableManager)
        m_selectedVariable = position.variableName;
}

// Follows a renaming made outside this POU. If the POU declares the old name, its references mean
// its own variable; if it declares the new one, renamed references would land on that variable. In
// both cases the body stays as it is.
void PlcPou::syncRenamedVariable(const QString &oldName, const QString &newName)
{
    if (m_variableTableManager && m_variableTableManager->containsAnyName({oldName, newName}))
        return;
    if (m_bodyManager)
        m_bodyManager->renameVariableReferences(oldName, newName);
}

// Programs match neither cast and so get no entry. A POU without an owner project has no store to
// register with.
void PlcPou::registerInterface()
{
    if (!m_ownerProject)
        return;
    PouInterfaceStore *store = m_ownerProject->interfaceStore();
    if (auto *fc = qobject_cast<PlcFc *>(this))
        store->registerFunction(fc);
    else if (auto *fb = qobject_cast<PlcFb *>(this))
        store->registerFunctionBlock(fb);
}

// Hands the body's list of used variables to the table. Only CFC and LD bodies supply one, and
// only tables of kind 2 to 4 take it; others keep what they have.
void PlcPou::updateReferencedVariables()
{
    if (!m_bodyManager || !m_variableTableManager)
        return;
    const int type = m_bodyManager->bodyType();
    if (type != BodyManager::CfcBody && type != BodyManager::LdBody)
        return;
    const int kind = m_variableTableManager->tableKind();
    if (kind >= 2 && kind <= 4)
        m_variableTableManager->setReferencedVariables(m_bodyManager->referencedVariables());
}

// Changes the table's referenced variables, as a save does, but writes nothing into the element.
// Notes that already hold a reason are left as they are.
void PlcPou::noteUnread(PartlyReadFile &notes)
{
    if (!notes.isWhole())
        return;
    // What a save hands the table, so it writes what a save would.
    updateReferencedVariables();
    const QString pou = quotedForMessage(m_name);
    if (m_bodyManager) {
        // Collected apart, so that the reason can be put into a message that names the POU and the
        // place.
        PartlyReadFile body;
        m_bodyManager->noteUnread(body);
        if (!body.isWhole())
            notes.notRead(QStringLiteral("in the body of the POU \"%1\" %2").arg(pou, body.reason()));
    }
    if (m_variableTableManager && m_domHelper) {
        // Stays -1 for bodies other than LD. For LD it follows the same fallback as save(), or the
        // comparison would report a stack size that a save does write.
        int stack = -1;
        if (m_bodyManager && m_bodyManager->bodyType() == BodyManager::LdBody) {
            const int counted = m_bodyManager->stackSlotCount();
            stack = counted >= 0 ? counted : m_variableTableManager->loadedStackSize();
        }
        // A variable's comment is read in more forms than the one written, and noted apart.
        static const PartlyReadFile::WrittenParts comments {{}, {QStringLiteral("documentation")}, QString()};
        PartlyReadFile declarations;
        // Compares the interface as read with the one the table would write now; what differs
        // would be lost by a save.
        declarations.compareWritten(
            m_domHelper->interfaceElement(), m_variableTableManager->interfaceAsSaved(stack).documentElement(), comments);
        if (!declarations.isWhole())
            notes.notRead(QStringLiteral("in the interface of the POU \"%1\" %2").arg(pou, declarations.reason()));
    }
}

// The shared path of the createCfc() and createLd() functions. The owner is set before the body is
// made, because the table asks for it. The member pointer names a PlcPou method but calls it
// virtually, so a PlcFc runs its own override and gets its return type. The new POU is not
// registered here.
template<class P>
P *PlcPou::createNew(const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies,
                     void (PlcPou::*createBody)(QDomElement, BodyManagerFactory *))
{
    auto *pou = new P(name);
    pou->m_ownerProject = project;
    (pou->*createBody)(pousElement, bodies);
    return pou;
}

PlcFc::PlcFc(const QString &name) : PlcPou(name, FunctionPou) { }

PlcFc *PlcFc::createCfc(const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies)
{
    return createNew<PlcFc>(name, pousElement, project, bodies, &PlcPou::createNewCfc);
}

PlcFc *PlcFc::createLd(const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies)
{
    return createNew<PlcFc>(name, pousElement, project, bodies, &PlcPou::createNewLd);
}

// The base call comes first, as it makes the helper. The created return type is then read into
// m_returnType, since save() writes that member back and would otherwise overwrite it with an
// empty one.
void PlcFc::createNewCfc(QDomElement pousElement, BodyManagerFactory *bodies)
{
    PlcPou::createNewCfc(pousElement, bodies);
    m_domHelper->createReturnType();
    readReturnType();
}

void PlcFc::createNewLd(QDomElement pousElement, BodyManagerFactory *bodies)
{
    PlcPou::createNewLd(pousElement, bodies);
    m_domHelper->createReturnType();
    readReturnType();
}

void PlcFc::readReturnType() { m_returnType = m_domHelper ? m_domHelper->returnTypeName() : QString(); }

// setReturnType() on the POU changes only the member; the element gets it here.
void PlcFc::save()
{
    PlcPou::save();
    if (m_domHelper)
        m_domHelper->setReturnType(m_returnType);
}

void PlcFc::createVariableTableManager()
{
    m_variableTableManager = new FCVariableTableManager;
    adoptVariableTable();
}

// An empty list when the body has no graphic to monitor.
QList<quint32> PouMonitorImpl::monitorAddresses()
{
    CanMonitoredGraphicInterface *graphic = monitoredGraphic();
    return graphic ? graphic->visibleMonitorItems() : QList<quint32>();
}

void PouMonitorImpl::setMonitorEnabled(bool on)
{
    CanMonitoredGraphicInterface *graphic = monitoredGraphic();
    if (!graphic)
        return;
    graphic->setMonitoring(on);
    // Instance names are handed over only when monitoring goes on, so a later compile reaches the
    // graphic with the next switching on.
    if (on)
        graphic->setMonitorInstances(instanceNames());
}

void PouMonitorImpl::refreshMonitor()
{
    if (CanMonitoredGraphicInterface *graphic = monitoredGraphic())
        graphic->refreshMonitorView();
}

// Asks the target each time instead of keeping the pointer, so the answer follows the POU's
// present body.
CanMonitoredGraphicInterface *PouMonitorImpl::monitoredGraphic() { return m_target->monitoredGraphic(); }

QStringList PouMonitorImpl::instanceNames() const { return m_target->instanceNames(); }

MonitoredPou::MonitoredPou(const QString &name, quint32 pouType) : PlcPou(name, pouType)
{
    // Passes a POU still under construction, which is fine as the constructor of PouMonitorImpl
    // only stores the pointer.
    m_monitor = new PouMonitorImpl(this);
}

MonitoredPou::~MonitoredPou() { delete m_monitor; }

QList<quint32> MonitoredPou::monitorAddresses() { return m_monitor->monitorAddresses(); }

void MonitoredPou::setMonitorEnabled(bool on)
{
    m_monitor->setMonitorEnabled(on);
    // Switching off also forgets the chosen instance, so the next session starts without one.
    if (!on)
        m_monitoredInstance.clear();
}

void MonitoredPou::refreshMonitor() { m_monitor->refreshMonitor(); }

CanMonitoredGraphicInterface *MonitoredPou::monitoredGraphic()
{
    return m_bodyManager ? m_bodyManager->monitoredGraphic() : nullptr;
}

// The table is asked with the name in upper case: "Motor1" is looked up as "MOTOR1". Without an
// owner project or a compiled table the list is empty.
QStringList MonitoredPou::instanceNames() const
{
    const CompiledInstanceTable *table = m_ownerProject ? m_ownerProject->compiledInstances() : nullptr;
    return table ? table->instancePaths(m_name.toUpper()) : QStringList();
}

PlcFb::PlcFb(const QString &name) : MonitoredPou(name, FunctionBlockPou) { }

PlcFb *PlcFb::createCfc(const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies)
{
    return createNew<PlcFb>(name, pousElement, project, bodies, &PlcPou::createNewCfc);
}

PlcFb *PlcFb::createLd(const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies)
{
    return createNew<PlcFb>(name, pousElement, project, bodies, &PlcPou::createNewLd);
}

// Called from createBody() and loadBody(), so a new and a loaded function block get the same class
// of table.
void PlcFb::createVariableTableManager()
{
    m_variableTableManager = new FBVariableTableManager;
    adoptVariableTable();
}

ProgramPou::ProgramPou(const QString &name) : MonitoredPou(name, ProgramPou_) { }

ProgramPou *ProgramPou::createCfc(
    const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies)
{
    // ProgramPou has no override of createNewCfc(), so the plain version runs and no return type
    // is created.
    return createNew<ProgramPou>(name, pousElement, project, bodies, &PlcPou::createNewCfc);
}

ProgramPou *ProgramPou::createLd(
    const QString &name, QDomElement pousElement, Project *project, BodyManagerFactory *bodies)
{
    return createNew<ProgramPou>(name, pousElement, project, bodies, &PlcPou::createNewLd);
}

void ProgramPou::createVariableTableManager()
{
    m_variableTableManager = new ProgramVariableTableManager;
    adoptVariableTable();
}
