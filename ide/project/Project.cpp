/*
 * Keeps a PLCopen project as a DOM document together with the objects built from it: POUs, global
 * variable lists and the task configuration. A project is constructed empty and then filled, from
 * a built-in skeleton or from a given document; the POUs are read first, then the lists, then the
 * tasks. Editing works on the objects, and save brings the document up to date from them, the
 * externals last. DOM elements are shared handles, so a change made through one shows in the
 * document at once.
 */
#include "Project.h"

#include <QRegularExpression>
#include <QSet>

#include "GlobalExternals.h"
#include "variables/GlobalVariableTableManager.h"
#include "variables/LocalVarTableManager.h"
#include "PlcDocumentFile.h"
#include "PouDomHelper.h"
#include "PouInterfaceStore.h"
#include "ProjectNameEnvironment.h"
#include "TaskConfig.h"
#include "TaskConfigManager.h"
#include "foundation/MessageText.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/Utils.h"
#include "VarBranchManagers.h"
#include "variables/Variable.h"
#include "variables/VariableXml.h"
#include "plc_pou.h"

namespace {
const QString plcopenNamespace = QStringLiteral("http://www.plcopen.org/xml/tc6_0201");
// The order is fixed: createDocument and loadDocument pair each entry with a manager by its place,
// IO mapping first and target variables last. Reordering would hand a manager the list of another
// branch.
const QStringList statusListTypes = {QStringLiteral("ioMappingVars"), QStringLiteral("modbusDiagVars"),
    QStringLiteral("fieldVars"), QStringLiteral("extStatusVars"), QStringLiteral("targetVars")};

// True for a list marked retain or constant as a whole. collectUserLists folds such lists into a
// user list, and clearGlobalVarsElements removes them.
bool isSharedList(const QDomElement &e)
{
    return e.tagName() == QLatin1String("globalVars")
        && (e.attribute(QStringLiteral("retain")) == QLatin1String("true")
            || e.attribute(QStringLiteral("constant")) == QLatin1String("true"));
}
} // namespace

PouInterfaceStore *processInterfaceStore()
{
    // Built on the first call and shared by the projects that were given no store, so it outlives
    // each of them.
    static PouInterfaceStore store;
    return &store;
}

// Leaves the document empty and the managers null. createNew or load must fill them before methods
// such as globalVariables run, which use the managers unchecked.
Project::Project(ProjectManager *owner, PouInterfaceStore *store, BodyManagerFactory *bodies)
    : QObject(nullptr), m_projectManager(owner), m_store(store ? store : processInterfaceStore()),
      m_names(std::make_unique<ProjectNameEnvironment>(this)), m_bodies(bodies)
{ }

Project::~Project()
{
    // Closing a project leaves its document whole; only deleting a POU removes its element.
    for (PlcPou *pou : m_pous) {
        if (pou->domHelper())
            pou->domHelper()->setElement(QDomElement());
    }
    // The name environment is a member and is destroyed after this body, so it still exists while
    // the POUs and managers are torn down.
    qDeleteAll(m_pous);
    delete m_globalRootManager;
    delete m_ioMappingRootManager;
    delete m_modbusDiagnosisRootManager;
    delete m_fieldRootManager;
    delete m_extendStatusRootManager;
    delete m_targetVarsRootManager;
    delete m_taskConfigManager;
}

const VariableNameEnvironment *Project::nameEnvironment() const { return m_names.get(); }

Project *Project::createNew(ProjectManager *owner, PouInterfaceStore *store, BodyManagerFactory *bodies)
{
    // The project has no Qt parent, so whoever receives it must delete it.
    auto *project = new Project(owner, store, bodies);
    project->createDocument();
    return project;
}

Project *Project::load(
    const QDomDocument &document, ProjectManager *owner, PouInterfaceStore *store, BodyManagerFactory *bodies)
{
    auto *project = new Project(owner, store, bodies);
    project->loadDocument(document);
    return project;
}

// Runs once per project. The pointers are overwritten without a delete, so a second call would
// lose the first set. The managers have no elements until the caller supplies them.
void Project::createBranchManagers()
{
    m_globalRootManager = new GlobalRootManager(this);
    m_ioMappingRootManager = new IoMappingRootManager(this);
    m_modbusDiagnosisRootManager = new ModbusDiagnosisRootManager(this);
    m_fieldRootManager = new FieldRootManager(this);
    m_extendStatusRootManager = new ExtendStatusRootManager(this);
    m_targetVarsRootManager = new TargetVarsRootManager(this);
}

void Project::createDocument()
{
    m_document = QDomDocument();
    m_loaded = false;
    QDomElement root = m_document.createElement(QStringLiteral("project"));
    m_document.appendChild(root);
    root.setAttribute(QStringLiteral("xmlns"), plcopenNamespace);
    root.setAttribute(QStringLiteral("xmlns:xhtml"), XhtmlNamespace);
    xmlCreateElement(root, QStringLiteral("fileHeader"));
    xmlCreateElement(root, QStringLiteral("contentHeader"));
    QDomElement types = xmlCreateElement(root, QStringLiteral("types"));
    xmlCreateElement(types, QStringLiteral("dataTypes"));
    QDomElement pous = xmlCreateElement(types, QStringLiteral("pous"));
    // This path down to the resource must exist before a list is added: addGlobalVarsElement looks
    // the resource up and returns a null element when there is none.
    QDomElement instances = xmlCreateElement(root, QStringLiteral("instances"));
    QDomElement configurations = xmlCreateElement(instances, QStringLiteral("configurations"));
    QDomElement configuration = xmlCreateElement(configurations, QStringLiteral("configuration"));
    configuration.setAttribute(QStringLiteral("name"), QStringLiteral("Config0"));
    QDomElement resource = xmlCreateElement(configuration, QStringLiteral("resource"));
    resource.setAttribute(QStringLiteral("name"), QStringLiteral("Res0"));

    // The first program is written as plain XML, and readPous below turns it into an object the
    // same way as for a loaded document.
    QDomElement main = xmlCreateElement(pous, QStringLiteral("pou"));
    main.setAttribute(QStringLiteral("name"), QStringLiteral("main"));
    main.setAttribute(QStringLiteral("pouType"), QStringLiteral("program"));
    xmlCreateElement(main, QStringLiteral("interface"));
    xmlCreateElement(xmlCreateElement(main, QStringLiteral("body")), QStringLiteral("FBD"));

    createBranchManagers();
    readPous();

    m_globalRootManager->addVarTable(addGlobalVarsElement(QStringLiteral("GVL_1")));
    // addGlobalVarsElement marks each new list as a user list. The Type is overwritten here, since
    // collectUserLists would otherwise take a status list for a user list at the next load.
    auto addStatusList = [this](const QString &type) {
        QDomElement e = addGlobalVarsElement(QString());
        e.setAttribute(QStringLiteral("Type"), type);
        return e;
    };
    m_ioMappingRootManager->setNewVarsElement(addStatusList(statusListTypes.at(0)));
    m_modbusDiagnosisRootManager->setNewVarsElement(addStatusList(statusListTypes.at(1)));
    m_fieldRootManager->setNewVarsElement(addStatusList(statusListTypes.at(2)));
    m_extendStatusRootManager->setNewVarsElement(addStatusList(statusListTypes.at(3)));
    m_targetVarsRootManager->setNewVarsElement(addStatusList(statusListTypes.at(4)));

    m_taskConfigManager = new TaskConfigManager;
    // A callback rather than a copy, so the tasks see the BOOL globals as they stand when asked.
    // It captures this project, so the task manager must not outlive it.
    m_taskConfigManager->setBoolVariableSource([this] { return boolGlobalVariables(); });
    m_taskConfigManager->createDefault(resource);
}

void Project::loadDocument(const QDomDocument &document)
{
    // QDomDocument is a handle, so the tree is shared with the caller: lists added or converted
    // below appear in the caller's document too.
    m_document = document;
    m_loaded = true;
    createBranchManagers();
    readPous();
    m_globalRootManager->loadVarTables(collectUserLists());

    QDomElement resource = resourceElement();
    FixedBranchManager *managers[] = {m_ioMappingRootManager, m_modbusDiagnosisRootManager, m_fieldRootManager,
        m_extendStatusRootManager, m_targetVarsRootManager};
    for (int i = 0; i < statusListTypes.size(); ++i) {
        QDomElement e = xmlFindChildElementByAttribute(
            resource, QStringLiteral("globalVars"), QStringLiteral("Type"), statusListTypes.at(i));
        // A document without this status list gets an empty one, so that its manager has an
        // element to work on. With no resource there is nowhere to put it, and the manager is
        // handed a null element.
        if (e.isNull() && !resource.isNull()) {
            e = addGlobalVarsElement(QString());
            e.setAttribute(QStringLiteral("Type"), statusListTypes.at(i));
        }
        managers[i]->setVarsElement(e);
    }
    m_taskConfigManager = new TaskConfigManager;
    m_taskConfigManager->setBoolVariableSource([this] { return boolGlobalVariables(); });
    m_taskConfigManager->load(resource);
    // Every POU and interface is known now: a body's record is what a save would write.
    for (PlcPou *pou : qAsConst(m_pous))
        if (BodyManager *body = pou->bodyManager())
            body->keepIfAsWritten();
    // The names and text of the bodies kept as read are taken now, while the project opens,
    // so that the first save copies them as every later one does.
    stampKeptBodies();
    // With no body kept there is neither text nor names to prepare, and opening skips the pass
    // over the whole document.
    if (m_keptBodies.isEmpty())
        return;
    m_keptBodyNames.readAll();
    // Called for the text it leaves in m_keptBodies, which stampKeptBodies has just filled with
    // the elements to keep.
    PlcDocumentFile::serialize(m_document, &m_keptBodies);
}

void Project::readPous()
{
    const QDomElement pous = pousElement();
    for (QDomElement e = pous.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // POUs marked as library copies stay in the document but get no object. The attribute is
        // matched letter for letter here, in noteUnreadParts and in refusedPous, so its spelling
        // has to stay.
        if (e.tagName() != QLatin1String("pou") || e.attribute(QStringLiteral("isUserImpot")) == QLatin1String("true"))
            continue;
        // Null means the POU was not taken. Its element is left in the document, where
        // noteUnreadParts and refusedPous look for it.
        if (PlcPou *pou = PlcPou::createFromXml(e, this, m_bodies))
            m_pous.append(pou);
    }
}

// Compares the document with the objects read from it and only reports, so it belongs after
// loading and before a save rewrites the elements.
void Project::noteUnreadParts(PartlyReadFile &notes) const
{
    auto noteList = [&notes](const QDomElement &list) {
        for (QDomElement v = list.firstChildElement(); !v.isNull(); v = v.nextSiblingElement())
            if (v.tagName() == QLatin1String("variable") || v.tagName() == QLatin1String("myVariable"))
                noteUnreadVariableParts(v, notes);
    };
    // Equality of QDomElement compares the node referred to and not its content, so two POUs with
    // the same text are still told apart below.
    QList<QDomElement> read;
    for (const PlcPou *pou : m_pous)
        read << pou->pouElement();
    for (QDomElement pou = pousElement().firstChildElement(QStringLiteral("pou")); !pou.isNull();
         pou = pou.nextSiblingElement(QStringLiteral("pou"))) {
        // A linked library's copies are written anew from the library at every save.
        if (pou.attribute(QStringLiteral("isUserImpot")) == QLatin1String("true"))
            continue;
        const QString name = pou.attribute(QStringLiteral("name"));
        // One the IDE cannot open (a body it does not know, a misspelt one) is kept as it
        // stands, but the project would go on without it; one refused for its name is told so
        // on its own.
        if (!read.contains(pou) && pouNameRefusal(name).isEmpty())
            notes.notRead(QStringLiteral("the POU \"%1\" has no body the IDE reads, and it is not opened")
                              .arg(quotedForMessage(name)));
        QString comment;
        const QDomElement documentation = pou.firstChildElement(QStringLiteral("documentation"));
        if (!documentation.isNull() && !readCommentText(documentation, &comment))
            notes.notRead(QStringLiteral("the comment of the POU \"%1\" holds more than text, which is not read")
                              .arg(quotedForMessage(name)));
        const QDomElement declarations = pou.firstChildElement(QStringLiteral("interface"));
        for (QDomElement section = declarations.firstChildElement(); !section.isNull();
             section = section.nextSiblingElement())
            noteList(section);
    }
    for (QDomElement list = resourceElement().firstChildElement(); !list.isNull(); list = list.nextSiblingElement()) {
        // The Type decides here, whatever the tag, so EmptyGlobalVars lists are looked at too. A
        // list of an older release was given this Type by collectUserLists while loading.
        if (list.attribute(QStringLiteral("Type")) != QLatin1String("globalVars"))
            continue;
        noteList(list);
        // A save writes the list's variables anew, and nothing else of what it holds.
        const QString name = quotedForMessage(list.attribute(QStringLiteral("name")));
        // Walks nodes instead of elements, because firstChildElement would pass over comments.
        // Plain text between the elements gets no note.
        for (QDomNode n = list.firstChild(); !n.isNull(); n = n.nextSibling()) {
            const QString tag = n.nodeName();
            if (n.isComment())
                notes.notRead(QStringLiteral("the global variable list \"%1\" holds a comment, which is not read").arg(name));
            else if (n.isElement() && tag != QLatin1String("variable") && tag != QLatin1String("myVariable"))
                notes.notRead(QStringLiteral("the global variable list \"%1\" holds the element \"%2\", which is not read")
                                  .arg(name, quotedForMessage(tag)));
        }
    }
    // What a save writes anew of the POUs and the tasks, compared with what was read.
    for (PlcPou *pou : m_pous)
        pou->noteUnread(notes);
    if (m_taskConfigManager)
        m_taskConfigManager->noteUnread(notes);
}

// Returns the user lists in document order and converts older ones on the way. Given a bare
// globalVars with A and a retain list with B, the result is one list GVL_1 holding A and B, with B
// marked retain="true" and the retain list gone. Without a bare list, the shared lists stay as
// they are.
QList<QDomElement> Project::collectUserLists()
{
    QList<QDomElement> lists;
    QDomElement resource = resourceElement();
    for (QDomElement e = resource.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString type = e.attribute(QStringLiteral("Type"));
        if ((e.tagName() == QLatin1String("globalVars") || e.tagName() == QLatin1String("EmptyGlobalVars"))
            && type == QLatin1String("globalVars")) {
            lists << e;
        } else if (e.tagName() == QLatin1String("globalVars") && !e.hasAttributes()) {
            // A list of an older release: it takes the shared retain and constant lists in.
            QList<QDomElement> shared;
            // The shared lists are gathered before one is removed, since a removed element no
            // longer leads to its next sibling. The element e itself stays in place, so the outer
            // loop can go on from it.
            for (QDomElement s = resource.firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
                if (isSharedList(s))
                    shared << s;
            }
            for (QDomElement &s : shared) {
                // A list marked both retain and constant counts as retain, because that is tested
                // first.
                const QString mark = s.attribute(QStringLiteral("retain")) == QLatin1String("true")
                    ? QStringLiteral("retain")
                    : QStringLiteral("constant");
                // A clone is appended rather than the node itself: appendChild would move the node
                // out of its list and break off this walk.
                for (QDomElement c = s.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                    // The copy keeps what its list said of it.
                    QDomElement copy = c.cloneNode(true).toElement();
                    // A variable carrying either attribute, even as "false", keeps its own
                    // marking; the others take that of the list.
                    if (!copy.hasAttribute(QStringLiteral("retain")) && !copy.hasAttribute(QStringLiteral("constant")))
                        copy.setAttribute(mark, QStringLiteral("true"));
                    e.appendChild(copy);
                }
                resource.removeChild(s);
            }
            e.setAttribute(QStringLiteral("Type"), QStringLiteral("globalVars"));
            e.setAttribute(QStringLiteral("name"), QStringLiteral("GVL_1"));
            lists << e;
        }
    }
    return lists;
}

QDomElement Project::pousElement() const
{
    if (m_document.isNull())
        return QDomElement();
    return xmlFindChildElement(
        xmlFindChildElement(m_document.documentElement(), QStringLiteral("types")), QStringLiteral("pous"));
}

// Goes by tag alone, so a loaded document need not use the names Config0 and Res0 that a new one
// gets.
QDomElement Project::resourceElement() const
{
    QDomElement e = xmlFindChildElement(m_document.documentElement(), QStringLiteral("instances"));
    e = xmlFindChildElement(e, QStringLiteral("configurations"));
    e = xmlFindChildElement(e, QStringLiteral("configuration"));
    return xmlFindChildElement(e, QStringLiteral("resource"));
}

// Creates the element when it is missing, so even a mere look can change the document. The result
// is null only when there is no root.
QDomElement Project::foldersElement()
{
    QDomElement root = m_document.documentElement();
    QDomElement folders = xmlFindChildElement(root, QStringLiteral("folders"));
    if (folders.isNull() && !root.isNull())
        folders = xmlCreateElement(root, QStringLiteral("folders"));
    return folders;
}

QStringList Project::taskNames() const
{
    QStringList names;
    // The task manager is made late in opening a project; until then the answer is an empty list.
    if (!m_taskConfigManager)
        return names;
    for (const TaskConfig *t : m_taskConfigManager->tasks())
        names << t->name();
    return names;
}

// Ignores case, so "MAIN" finds "main". Returns null when there is no match.
PlcPou *Project::findPou(const QString &name) const
{
    for (PlcPou *pou : m_pous) {
        if (pou->name().compare(name, Qt::CaseInsensitive) == 0)
            return pou;
    }
    return nullptr;
}

// For "MAIN.FB1.S", MAIN is found as a POU and FB1 among its variables; if FB1 has the type Motor,
// the POU Motor is looked up next and S is sought there. The type of S is the result.
QString Project::declaredType(const QString &path) const
{
    const QStringList parts = path.split(QLatin1Char('.'));
    auto typeIn = [&parts](const QList<Variable *> &variables, int at) {
        for (const Variable *v : variables)
            if (v->name().compare(parts.at(at), Qt::CaseInsensitive) == 0)
                return v->type();
        return QString();
    };
    // A single name is sought in the user lists alone; the status branches are not searched.
    if (parts.size() == 1)
        return typeIn(m_globalRootManager->variables(), 0);
    PlcPou *pou = findPou(parts.first());
    QString type;
    for (int i = 1; i < parts.size(); ++i) {
        if (!pou || !pou->variableTableManager())
            return QString();
        type = typeIn(pou->variableTableManager()->variablesRef(), i);
        if (type.isEmpty())
            return QString();
        // Null is normal for a type such as BOOL. It does no harm at the last part; if another
        // part follows, the check at the top of the loop returns empty.
        pou = findPou(type);
    }
    return type;
}

QDomElement Project::addGlobalVarsElement(const QString &listName)
{
    QDomElement resource = resourceElement();
    if (resource.isNull())
        return QDomElement();
    // Lists stand before the tasks, as the PLCopen schema orders a resource.
    QDomElement e = m_document.createElement(QStringLiteral("globalVars"));
    QDomElement task = xmlFindChildElement(resource, QStringLiteral("task"));
    if (task.isNull())
        resource.appendChild(e);
    else
        resource.insertBefore(e, task);
    e.setAttribute(QStringLiteral("Type"), QStringLiteral("globalVars"));
    if (!listName.isEmpty())
        e.setAttribute(QStringLiteral("name"), listName);
    return e;
}

// Puts the element ahead of the resource's other elements, whereas addGlobalVarsElement places a
// list next to the tasks.
void Project::insertVarsElement(const QDomElement &element)
{
    QDomElement resource = resourceElement();
    if (resource.isNull())
        return;
    const QDomElement first = resource.firstChildElement();
    if (first.isNull())
        resource.appendChild(element);
    else
        resource.insertBefore(element, first);
}

void Project::clearGlobalVarsElements()
{
    QDomElement resource = resourceElement();
    QList<QDomElement> shared;
    // Collected first and removed afterwards, because removing an element inside the walk would
    // end it.
    for (QDomElement e = resource.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (isSharedList(e))
            shared << e;
    }
    for (QDomElement &e : shared) {
        xmlRemoveChildren(e);
        resource.removeChild(e);
    }
}

// Passes a failed creation on as null without storing it. The loops over m_pous use their entries
// unchecked and rely on this.
PlcPou *Project::appendPou(PlcPou *pou)
{
    if (pou)
        m_pous.append(pou);
    return pou;
}

// This and the five methods after it differ in the POU class and the body language. They do not
// check the name themselves; addNewPou does so before calling them.
PlcPou *Project::addCfcProgram(const QString &name)
{
    return appendPou(ProgramPou::createCfc(name, pousElement(), this, m_bodies));
}

PlcPou *Project::addLdProgram(const QString &name)
{
    return appendPou(ProgramPou::createLd(name, pousElement(), this, m_bodies));
}

PlcPou *Project::addCfcFunction(const QString &name)
{
    return appendPou(PlcFc::createCfc(name, pousElement(), this, m_bodies));
}

PlcPou *Project::addLdFunction(const QString &name)
{
    return appendPou(PlcFc::createLd(name, pousElement(), this, m_bodies));
}

PlcPou *Project::addCfcFunctionBlock(const QString &name)
{
    return appendPou(PlcFb::createCfc(name, pousElement(), this, m_bodies));
}

PlcPou *Project::addLdFunctionBlock(const QString &name)
{
    return appendPou(PlcFb::createLd(name, pousElement(), this, m_bodies));
}

// Only a refused name sets the error text. An unknown language or type code returns null and
// leaves it untouched, so a caller must test the result and not the text.
PlcPou *Project::addNewPou(quint32 pouType, int language, const QString &name, QString *error)
{
    if (!checkNewPouName(name, error))
        return nullptr;
    const bool cfc = language == BodyManager::CfcBody;
    if (!cfc && language != BodyManager::LdBody)
        return nullptr;
    switch (pouType) {
    case PlcPou::ProgramPou_:
        return cfc ? addCfcProgram(name) : addLdProgram(name);
    case PlcPou::FunctionPou:
        return cfc ? addCfcFunction(name) : addLdFunction(name);
    case PlcPou::FunctionBlockPou:
        return cfc ? addCfcFunctionBlock(name) : addLdFunctionBlock(name);
    default:
        return nullptr;
    }
}

// Does not itself look for a POU of the same name; uniquePouName gives a free one.
PlcPou *Project::addPouFromXml(const QDomElement &pouElement)
{
    return appendPou(PlcPou::createFromXml(pouElement, this, m_bodies));
}

void Project::deletePou(PlcPou *pou)
{
    // Null and a POU that is not in this project's list are ignored, so the delete below meets
    // only a POU held here.
    if (!pou || !m_pous.contains(pou))
        return;
    // The store is told by name, so this has to come while the POU still exists.
    if (pou->pouType() != PlcPou::ProgramPou_)
        m_store->removeBlock(pou->name());
    // Taken off the list first, so that a walk over m_pous during the destruction does not meet a
    // dying object.
    m_pous.removeOne(pou);
    // The DOM helper still has its element here, unlike in the project's destructor, so the
    // element leaves the document with the POU.
    delete pou;
}

void Project::refreshPouInterface(quint32 pouId)
{
    for (PlcPou *pou : m_pous) {
        if (pou->id() == pouId)
            pou->registerInterface();
    }
}

void Project::syncRenamedVariable(const QString &oldName, const QString &newName)
{
    for (PlcPou *pou : m_pous) {
        // Read anew before each POU, so a value of 0 or 4 set while one POU is handled also stops
        // those after it.
        if (renameSyncChoice == 0 || renameSyncChoice == 4)
            return;
        pou->syncRenamedVariable(oldName, newName);
    }
}

// Reads the elements in the document, so edits not yet saved do not count. POUs without an object,
// such as library copies, add no names.
QSet<QString> Project::namesInBodies() const
{
    QSet<QString> names;
    for (const PlcPou *pou : m_pous)
        names.unite(GlobalExternals::namesInBody(pou->pouElement()));
    return names;
}

// Starts both collections afresh and enters each kept body in both under the same stamp, so the
// kept text and the kept names agree on its state. A body whose stamp is 0 goes into neither.
void Project::stampKeptBodies()
{
    m_keptBodies.begin();
    m_keptBodyNames.begin();
    for (const PlcPou *pou : qAsConst(m_pous))
        if (const BodyManager *body = pou->bodyManager())
            if (const quint64 stamp = body->savedStamp()) {
                m_keptBodies.keep(body->bodyElement(), stamp);
                m_keptBodyNames.stamp(body->bodyElement(), stamp);
            }
}

void Project::save()
{
    for (PlcPou *pou : m_pous)
        pou->save();
    // Comes after the POUs' own save, as the stamps have to tell what that save left unchanged.
    stampKeptBodies();
    // The library POUs are written before the externals at the end, so that step finds them in
    // "pous" as well.
    if (m_userLibraryWriter)
        m_userLibraryWriter(pousElement());
    if (m_taskConfigManager)
        m_taskConfigManager->save();
    m_globalRootManager->save();
    m_ioMappingRootManager->save();
    m_modbusDiagnosisRootManager->save();
    m_fieldRootManager->save();
    m_extendStatusRootManager->save();
    m_targetVarsRootManager->save();
    // Last, when every global list stands as the build will read it.
    GlobalExternals::writeAll(pousElement(), resourceElement().parentNode().toElement(), &m_keptBodyNames);
    // Called for its side effect: the saved document has a "folders" element even if nothing asked
    // for it before.
    foldersElement();
}

// Judges the form of the name alone; whether it is already in use is checked by checkNewPouName.
QString Project::pouNameRefusal(const QString &name)
{
    if (isValidIdentifier(name))
        return QString();
    return QStringLiteral("the POU \"%1\" is not taken, since a POU name is a letter or \"_\" followed by letters, "
                          "digits and \"_\"")
        .arg(name);
}

// Works from the document and not from m_pous, because a refused POU has no object.
QStringList Project::refusedPous() const
{
    QStringList refusals;
    for (QDomElement pou = pousElement().firstChildElement(QStringLiteral("pou")); !pou.isNull();
         pou = pou.nextSiblingElement(QStringLiteral("pou"))) {
        if (pou.attribute(QStringLiteral("isUserImpot")) == QLatin1String("true"))
            continue;
        const QString refusal = pouNameRefusal(pou.attribute(QStringLiteral("name")));
        if (!refusal.isEmpty())
            refusals << refusal;
    }
    return refusals;
}

// Form is tested before uniqueness, and uniqueness ignores case: with "main" present, "Main" is
// refused. The error pointer may be null.
bool Project::checkNewPouName(const QString &name, QString *error) const
{
    if (!isValidIdentifier(name)) {
        if (error)
            *error = QStringLiteral("Invalid name");
        return false;
    }
    if (findPou(name)) {
        if (error)
            *error = QStringLiteral("Object name already exist");
        return false;
    }
    return true;
}

bool Project::checkPouRename(const QString &newName, const QString &oldName, QString *error) const
{
    // A change of case alone, such as "pump" to "Pump", has to pass here, since the duplicate
    // check would find the POU itself and refuse it.
    if (newName.compare(oldName, Qt::CaseInsensitive) == 0)
        return true;
    return checkNewPouName(newName, error);
}

// Returns a free name unchanged, otherwise the base name with the lowest free number from 1. With
// Pump, Pump_1 and Pump_3 present, asking for "Pump_3" gives the base Pump and the used numbers 1
// and 3, so the result is Pump_2.
QString Project::uniquePouName(const QString &name) const
{
    if (!findPou(name))
        return name;
    // The first group is greedy, so only the last number is cut off: "A_1_2" has the base "A_1".
    static const QRegularExpression numbered(QRegularExpression::anchoredPattern(QStringLiteral("(.*)_(\\d+)")));
    const QRegularExpressionMatch m = numbered.match(name);
    const QString base = m.hasMatch() ? m.captured(1) : name;
    // Ignores case as findPou does; otherwise "PUMP_1" would be missed and the name returned would
    // clash with it.
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(%1)_(\\d+)").arg(QRegularExpression::escape(base))),
        QRegularExpression::CaseInsensitiveOption);
    QSet<qint64> used;
    for (const PlcPou *pou : m_pous) {
        const QRegularExpressionMatch pm = pattern.match(pou->name());
        bool ok = false;
        // A number too long for 64 bits leaves ok false and is passed over. Leading zeros are
        // dropped, so "Pump_01" takes up the number 1.
        const qint64 number = pm.hasMatch() ? pm.captured(2).toLongLong(&ok) : 0;
        if (ok)
            used.insert(number);
    }
    qint64 n = 1;
    while (used.contains(n))
        ++n;
    return base + QLatin1Char('_') + QString::number(n);
}

// The order matters to globalVariableAddress, which takes the first match: a user list wins over
// the IO mapping, and that over the other branches.
QList<Variable *> Project::globalVariables() const
{
    QList<Variable *> all = m_globalRootManager->variables();
    all += m_ioMappingRootManager->variables();
    all += m_fieldRootManager->variables();
    all += m_modbusDiagnosisRootManager->variables();
    all += m_extendStatusRootManager->variables();
    all += m_targetVarsRootManager->variables();
    return all;
}

QStringList Project::globalVariableNames() const
{
    QStringList names;
    for (const Variable *v : globalVariables())
        names << v->name();
    return names;
}

// Empty is also the answer for a variable that has no address, so it does not prove the name
// unknown.
QString Project::globalVariableAddress(const QString &name) const
{
    for (const Variable *v : globalVariables())
        if (v->name().compare(name, Qt::CaseInsensitive) == 0)
            return v->address();
    return QString();
}

QStringList Project::boolGlobalVariables() const
{
    const QStringList types {QStringLiteral("BOOL")};
    QStringList names = m_ioMappingRootManager->variablesOfTypes(types).keys();
    names += m_globalRootManager->variablesOfTypes(types).keys();
    // The names of two branches were joined end to end, so one sort at the end gives the common
    // order. It goes by character code, which puts "Zone" before "alarm".
    std::sort(names.begin(), names.end());
    return names;
}

QList<PouTypeInfo> Project::pouTypeInfos() const
{
    QList<PouTypeInfo> infos;
    for (const PlcPou *pou : m_pous) {
        PouTypeInfo info;
        info.name = pou->name();
        info.isFunctionBlock = qobject_cast<const PlcFb *>(pou) != nullptr;
        // The table stays the POU's own, so an entry must not be used after that POU is deleted.
        info.variables = pou->variableTableManager();
        infos << info;
    }
    return infos;
}
