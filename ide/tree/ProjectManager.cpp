/*
 * Holds an open PLC project together: it loads or creates the Project, builds the tree nodes that
 * show it, and writes both back to plc.xml beside the project file. Folder arrangement lives only
 * in the tree items while the project is open, so it is read from the document once in buildTree
 * and collected from the items again at each save. Saving is staged into a FileWriteBatch, and
 * nothing counts as saved until the batch commits. POUs exist twice, as a PlcPou in the Project
 * and as a node in m_pouComponents, and adding or deleting one has to keep both in step. The
 * activated sub-window selects the POU whose values the monitor timer requests and refreshes.
 */
#include "ProjectManager.h"

#include "foundation/AppSettings.h"
#include "foundation/UserPrompts.h"
#include "core/HandleSubWindow.h"
#include "core/MdiSubWindowWithComponent.h"
#include "project/ui/NewPouDialog.h"
#include "project/PlcDocumentFile.h"
#include "project/ui/PlcPouEditor.h"
#include "project/PouCommands.h"
#include "PouComponent.h"
#include "project/Project.h"
#include "ProjectFolderComponent.h"
#include "ProjectInfoComponent.h"
#include "foundation/FileWriteBatch.h"
#include "foundation/ProtectedWrite.h"
#include "foundation/SharedTables.h"
#include "project/TaskConfig.h"
#include "variables/LocalVarTableManager.h"
#include "project/TaskConfigManager.h"
#include "TasksComponent.h"
#include "foundation/Utils.h"
#include "VariableBranchComponents.h"
#include "project/plc_pou.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMessageBox>
#include <QTableView>
#include <QTimerEvent>
#include <QTreeWidget>

#include <utility>

namespace {
// Clauses told as sentences, one a line.
QString sentences(QStringList clauses)
{
    for (QString &c : clauses)
        if (!c.isEmpty())
            c = c.at(0).toUpper() + c.mid(1) + QLatin1Char('.');
    return clauses.join(QLatin1Char('\n'));
}

// Only the directory of the project file counts: "/work/demo/demo.prj" gives "/work/demo/plc.xml".
// Two project files in one directory would therefore share the same plc.xml.
QString plcPathFor(const QString &projectFilePath)
{
    return QFileInfo(projectFilePath).absolutePath() + QStringLiteral("/plc.xml");
}

// Changes the document when the tag is absent. QDomElement is a handle to a shared node, so the
// parent taken by value is still the caller's element and the returned one stays attached to the
// document.
QDomElement childOrAppend(QDomElement parent, const QString &tag)
{
    QDomElement e = parent.firstChildElement(tag);
    if (e.isNull()) {
        e = parent.ownerDocument().createElement(tag);
        parent.appendChild(e);
    }
    return e;
}

void setText(QDomElement e, const QString &text)
{
    if (e.isNull())
        return;
    // Every child goes, not just the first text node, so the element ends with exactly one text
    // node however it was filled before.
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    e.appendChild(e.ownerDocument().createTextNode(text));
}

// The folders and POUs under a tree item, as the tree shows them.
ProjectFolderNode folderNodeOf(QTreeWidgetItem *item)
{
    ProjectFolderNode node;
    node.name = item->text(0);
    for (int i = 0; i < item->childCount(); ++i) {
        auto *child = dynamic_cast<TreeItemWithComponent *>(item->child(i));
        if (!child)
            continue;
        // Items of other types, such as the variable branches and the tasks under the root, are
        // left out. A POU is recorded by its item text, and buildFolders later looks that text up
        // among the POU names, so the two have to match for the POU to return to its folder.
        const int type = child->getType();
        if (type == FolderItemType)
            node.folders << folderNodeOf(child);
        else if (type == ProgramItemType || type == FunctionItemType || type == FunctionBlockItemType)
            node.pous << child->text(0);
    }
    return node;
}

} // namespace

bool ProjectManager::askText(const QString &title, const QString &label, QString *text)
{
    // Stays false unless the dialog sets it. The text is overwritten in either case, so callers
    // should use it only when the result is true.
    bool accepted = false;
    *text = prompts().text(nullptr, title, label, QLineEdit::Normal, QString(), &accepted);
    return accepted;
}

void ProjectManager::warn(const QString &title, const QString &text) { prompts().warning(nullptr, title, text); }

bool ProjectManager::askQuestion(const QString &text)
{
    // Return keeps what the question is about.
    return prompts().question(nullptr, QString(), text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
           == QMessageBox::Ok;
}

QString ProjectManager::askFile(const QString &caption, const QString &filter, bool save)
{
    return save ? prompts().saveFileName(nullptr, caption, QString(), filter)
                : prompts().openFileName(nullptr, caption, QString(), filter);
}

// A null store falls back to the one shared by the process. The tree and the MDI area may both be
// null; the nodes are then built without being shown. No parent is set, so whoever receives the
// manager has to delete it.
ProjectManager::ProjectManager(const QString &projectPath, QTreeWidget *projectTree, QMdiArea *mdiArea,
                               PouInterfaceStore *store, UserPrompts *prompts, BodyManagerFactory *bodies)
    : QObject(nullptr), m_projectPath(projectPath), m_projectTree(projectTree), m_mdiArea(mdiArea),
      m_store(store ? store : processInterfaceStore()), m_bodies(bodies),
      m_prompts(prompts)
{
    if (m_mdiArea)
        connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &ProjectManager::handleActivated);
}

ProjectManager::~ProjectManager()
{
    // Editors close below; their activations are no news any more.
    if (m_mdiArea)
        disconnect(m_mdiArea, nullptr, this, nullptr);
    if (m_monitorTimerId >= 0)
        killTimer(m_monitorTimerId);
    // Cleared before any node or POU goes, so nothing reached during the teardown finds a pointer
    // to a deleted POU here.
    m_activePou = nullptr;
    m_activeMonitor = nullptr;
    delete m_ioMappingRootComponent;
    // The POU nodes go before m_project, because they keep pointers to its POUs.
    qDeleteAll(m_pouComponents);
    m_pouComponents.clear();
    delete m_tasksComponent;
    delete m_globalRootComponent;
    delete m_projectInfoComponent;
    // Folder nodes are children of this object; theirs are the last items left.
    qDeleteAll(findChildren<ProjectFolderComponent *>(QString(), Qt::FindDirectChildrenOnly));
    delete m_project;
    delete m_modbusDiagnosisRootComponent;
    delete m_targetVarsRootComponent;
    delete m_fieldRootComponent;
    delete m_extendStatusRootComponent;
}

QString ProjectManager::stampText()
{
    // The English day and month names whatever the locale, so the text reads the same everywhere.
    const QString when =
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd MMM dd HH:mm:ss yyyy"));
    return productTitle() + QStringLiteral("V1.14(") + when + QLatin1Char(')');
}

ProjectManager *ProjectManager::openProject(const QString &projectPath, QString &password, QTreeWidget *projectTree,
                                            QMdiArea *mdiArea, VantixEventInterface *eventReceiver,
                                            QDomElement prjProperties, QString *error, PouInterfaceStore *store,
                                            UserPrompts *prompts, BodyManagerFactory *bodies)
{
    // The manager is returned even if loading fails. m_project is then not set by the load and no
    // tree is built, so the caller has to look at the error text; a save on such a manager is
    // refused in stageProject.
    auto *manager = new ProjectManager(projectPath, projectTree, mdiArea, store, prompts, bodies);
    manager->m_eventReceiver = eventReceiver;
    manager->m_password = password;
    manager->readGeneralProperties(prjProperties);
    manager->loadProject(password, error);
    return manager;
}

ProjectManager *ProjectManager::createProject(const QString &projectPath, QTreeWidget *projectTree,
                                              QMdiArea *mdiArea, VantixEventInterface *eventReceiver,
                                              QDomElement prjProperties, QString *error, PouInterfaceStore *store,
                                            UserPrompts *prompts, BodyManagerFactory *bodies)
{
    auto *manager = new ProjectManager(projectPath, projectTree, mdiArea, store, prompts, bodies);
    manager->m_eventReceiver = eventReceiver;
    manager->createGeneralProperties(prjProperties);
    manager->newProject();
    // The first save follows at once, so plc.xml comes into being together with the project. A
    // failed save is reported through error only, and the manager is still returned.
    manager->saveProject(QString(), error);
    return manager;
}

QString ProjectManager::projectName() const { return QFileInfo(m_projectPath).fileName(); }

// On failure the function returns before the project, the tree or the kept password is touched.
// Refused POUs do not make it fail: the rest of the project opens and a warning names them.
bool ProjectManager::loadProject(QString &password, QString *error)
{
    QDomDocument document;
    const QString plcPath = plcPathFor(QFileInfo(m_projectPath).absoluteFilePath());
    if (!PlcDocumentFile::readProtected(plcPath, password, m_prompts, &document, error))
        return false;
    m_password = password;
    m_project = Project::load(document, this, m_store, m_bodies);
    // What is noted here in m_plcRead matters again at the next save, when stageProject lets it
    // act before plc.xml is staged and gives up if that fails.
    m_project->noteUnreadParts(m_plcRead);
    m_plcRead.keep(plcPath, m_prompts);
    buildTree(true);
    // Their elements are saved as they were read.
    const QStringList refused = m_project->refusedPous();
    if (!refused.isEmpty())
        warn(QStringLiteral("warning"), sentences(refused)
                                            + (refused.size() == 1 ? QStringLiteral("\nplc.xml keeps it as it stands.")
                                                                   : QStringLiteral("\nplc.xml keeps them as they stand.")));
    return true;
}

void ProjectManager::newProject()
{
    m_project = Project::createNew(this, m_store, m_bodies);
    buildTree(false);
}

// Expects m_project to be set. The POU nodes are all made first and placed afterwards, in three
// steps: those listed in a folder, then the remaining ones under the root, then the fixed
// branches.
void ProjectManager::buildTree(bool fromFolders)
{
    m_projectInfoComponent = new ProjectInfoComponent(this, m_mdiArea);
    QTreeWidgetItem *root = m_projectInfoComponent->treeItem();
    if (m_projectTree)
        m_projectTree->addTopLevelItem(root);
    for (PlcPou *pou : m_project->pouList())
        addPouNode(pou);
    // Maps a POU name to whether its node is already placed, and to the node. buildFolders sets
    // the flag, and the loop below puts the nodes still marked false directly under the root.
    QMap<QString, QPair<bool, PouComponent *>> placed;
    for (PouComponent *node : m_pouComponents)
        placed.insert(node->plcPou()->name(), {false, node});
    if (fromFolders) {
        // POUs listed outside any folder are collected in top.pous. saveFolders does not write
        // such a list, so in a file saved here a root POU is missing from it and reaches the root
        // through the leftover loop instead.
        ProjectFolderNode top;
        top.folders = readProjectFolders(m_project->foldersElement(), &top.pous);
        buildFolders(root, top, placed);
    }
    // QMap walks in ascending order of name.
    for (auto it = placed.cbegin(); it != placed.cend(); ++it)
        if (!it.value().first)
            insertChildItemSorted(root, it.value().second->treeItem());
    createBranchNodes();
    if (m_projectTree)
        m_projectTree->expandAll();
    else
        root->setExpanded(true);
}

// Goes through the subfolders before the POUs of the level itself. If a name is listed both in a
// folder and in one of its subfolders, the subfolder gets the node and the later entry is skipped.
// A name without a matching POU is skipped as well.
void ProjectManager::buildFolders(QTreeWidgetItem *parentItem, const ProjectFolderNode &level,
                                  QMap<QString, QPair<bool, PouComponent *>> &placed)
{
    for (const ProjectFolderNode &node : level.folders) {
        auto *folder = new ProjectFolderComponent(this, node.name);
        // Being a direct child of the manager is what lets the destructor find the folder; there
        // is no separate list of folders.
        folder->setParent(this);
        insertChildItemSorted(parentItem, folder->treeItem());
        buildFolders(folder->treeItem(), node, placed);
    }
    for (const QString &name : level.pous) {
        auto it = placed.find(name);
        if (it != placed.end() && !it.value().first) {
            it.value().first = true;
            insertChildItemSorted(parentItem, it.value().second->treeItem());
        }
    }
}

// Needs the root node and m_project, since each branch takes its manager from the project. Before
// this has run, the update functions and the variable searches have no branches to work on and
// test for null.
void ProjectManager::createBranchNodes()
{
    QTreeWidgetItem *root = m_projectInfoComponent->treeItem();
    m_globalRootComponent = new GlobalRootComponent(m_project->globalRootManager(), this, m_mdiArea);
    m_globalRootComponent->setPrompts(m_prompts);
    insertChildItemSorted(root, m_globalRootComponent->treeItem());
    m_ioMappingRootComponent = new IoMappingRootComponent(m_project->ioMappingRootManager());
    m_ioMappingRootComponent->setup(this, m_mdiArea);
    m_ioMappingRootComponent->setPrompts(m_prompts);
    insertChildItemSorted(root, m_ioMappingRootComponent->treeItem());
    m_fieldRootComponent = new FieldRootIoMappingComponent(m_project->fieldRootManager());
    m_fieldRootComponent->setMdiArea(m_mdiArea);
    m_fieldRootComponent->setPrompts(m_prompts);
    insertChildItemSorted(root, m_fieldRootComponent->treeItem());
    m_extendStatusRootComponent = new ExtendStatusRootComponent(m_project->extendStatusRootManager());
    m_extendStatusRootComponent->setPrompts(m_prompts);
    m_extendStatusRootComponent->createGeneralStatus(m_mdiArea);
    insertChildItemSorted(root, m_extendStatusRootComponent->treeItem());
    m_modbusDiagnosisRootComponent = new ModbusDiagnosisRootComponent(m_project->modbusDiagnosisRootManager());
    m_modbusDiagnosisRootComponent->setup(m_project, m_mdiArea);
    m_modbusDiagnosisRootComponent->setPrompts(m_prompts);
    insertChildItemSorted(root, m_modbusDiagnosisRootComponent->treeItem());
    m_targetVarsRootComponent = new TargetVarsRootComponent(m_project->targetVarsRootManager(), m_mdiArea);
    m_targetVarsRootComponent->setPrompts(m_prompts);
    insertChildItemSorted(root, m_targetVarsRootComponent->treeItem());
    m_tasksComponent = new TasksComponent(m_project->taskConfigManager(), this);
    insertChildItemSorted(root, m_tasksComponent->treeItem());
}

// Registers the node but does not place its item in the tree. Callers do that: buildTree for
// loaded POUs, importPous for a library, and the tree commands for a new or pasted one.
PouComponent *ProjectManager::addPouNode(PlcPou *pou)
{
    PouComponent *node = pou->pouType() == PlcPou::ProgramPou_ ? new ProgramPouComponent(pou, m_eventReceiver)
                                                                : new PouComponent(pou, m_eventReceiver);
    node->setup(this, m_mdiArea);
    m_pouComponents << node;
    return node;
}

void ProjectManager::readGeneralProperties(QDomElement p)
{
    // Set before the null test, so a project under the template directory is marked even if it has
    // no properties element.
    if (m_projectPath.contains(QCoreApplication::applicationDirPath() + QStringLiteral("/cfg/Templates")))
        m_projectKind = QStringLiteral("Template Project");
    if (p.isNull())
        return;
    QDomElement general = p.firstChildElement(QStringLiteral("generalProperties"));
    if (general.isNull()) {
        general = p.ownerDocument().createElement(QStringLiteral("generalProperties"));
        // The general block is put in front of the existing children, while the elements added
        // further down are appended.
        p.insertBefore(general, p.firstChildElement());
    }
    const QDomElement create = childOrAppend(general, QStringLiteral("createInfo"));
    m_createInfo = create.text();
    // The elements for the edit stamp and the description are kept as handles, so that a save can
    // write into the caller's document. Of the creation stamp only the text is kept, as it does
    // not change afterwards.
    m_editInfoElement = childOrAppend(general, QStringLiteral("editInfo"));
    m_editInfo = m_editInfoElement.text();
    m_projectDescribeElement = childOrAppend(p, QStringLiteral("projectDescribe"));
    m_projectDescription = m_projectDescribeElement.text();
}

void ProjectManager::createGeneralProperties(QDomElement p)
{
    if (p.isNull())
        return;
    QDomDocument doc = p.ownerDocument();
    QDomElement general = doc.createElement(QStringLiteral("generalProperties"));
    p.appendChild(general);
    QDomElement create = doc.createElement(QStringLiteral("createInfo"));
    m_createInfo = stampText();
    create.appendChild(doc.createTextNode(m_createInfo));
    general.appendChild(create);
    // Left empty here; the first staging that is not a comparison fills it through
    // updateGeneralProperties.
    m_editInfoElement = doc.createElement(QStringLiteral("editInfo"));
    general.appendChild(m_editInfoElement);
    m_projectDescribeElement = doc.createElement(QStringLiteral("projectDescribe"));
    p.appendChild(m_projectDescribeElement);
}

void ProjectManager::updateGeneralProperties()
{
    if (!m_editInfoElement.isNull()) {
        m_editInfo = stampText();
        setText(m_editInfoElement, m_editInfo);
    }
    if (!m_projectDescribeElement.isNull())
        setText(m_projectDescribeElement, m_projectDescription);
}

// An empty path means the project's own file. Another path directs this one write to that
// directory and leaves m_projectPath unchanged. Both a refused staging and a failed commit are
// reported from the batch, which is why stageProject leaves its reasons there with abandon.
bool ProjectManager::saveProject(const QString &path, QString *error)
{
    const QString target = path.isEmpty() ? m_projectPath : path;
    FileWriteBatch batch(QFileInfo(target).absolutePath());
    if (stageProject(batch, path) && batch.commit())
        return true;
    if (error)
        *error = batch.errorString();
    return false;
}

// Only adds plc.xml to the batch; the caller commits. This allows other files to be staged in the
// same batch and written with it.
bool ProjectManager::stageProject(FileWriteBatch &batch, const QString &path)
{
    if (!m_project) {
        batch.abandon(tr("The program part of the project is not loaded."));
        return false;
    }
    // A save stamps the document; a comparison finds whether anything but the stamp would change.
    if (batch.comparing()) {
        if (!m_projectDescribeElement.isNull())
            setText(m_projectDescribeElement, m_projectDescription);
    } else {
        updateGeneralProperties();
    }
    // The order matters: the project and then the folders are brought up to date in the document,
    // the namespace is ensured, and only then is the document turned into bytes. A change made
    // after serialize would miss the file.
    m_project->save();
    saveFolders();
    ensureXhtmlNamespace(m_project->document());
    const QString target = path.isEmpty() ? m_projectPath : path;
    const QString plcPath = plcPathFor(QFileInfo(target).absoluteFilePath());
    QString error;
    if (!m_plcRead.keepBeforeWrite(batch, plcPath, m_prompts, &error)) {
        batch.abandon(error);
        return false;
    }
    const QByteArray bytes = PlcDocumentFile::serialize(m_project->document(), m_project->keptBodies());
    // During a build's save the file is staged with an empty password, and its bytes and path are
    // remembered. protectBuildProgram uses them afterwards to write the same content with the real
    // password.
    if (m_savingForBuild) {
        m_buildProgram = bytes;
        m_buildProgramPath = plcPath;
    }
    return addProtectedFile(batch, plcPath, bytes, m_savingForBuild ? QString() : m_password);
}

bool ProjectManager::protectBuildProgram(QString *error)
{
    // Taking the bytes also empties the members, so the remembered program is used once. A second
    // call without a build in between finds nothing and saves the whole project.
    const QByteArray bytes = std::exchange(m_buildProgram, QByteArray());
    const QString path = std::exchange(m_buildProgramPath, QString());
    if (bytes.isEmpty())
        return saveProject(QString(), error);
    // The document is not written again: a project of a thousand POUs takes longer to
    // save than to build, and what the build read is on disk already.
    if (m_password.isEmpty())
        return true;
    // Only a file the build's save did write is written again: one whose save did not commit
    // is the old one still, and the new one alone beside the old project would leave it half
    // saved. The project is then saved whole.
    QFile written(path);
    // Compares the full content and not just the file's existence, since an older plc.xml would
    // also open.
    if (!written.open(QIODevice::ReadOnly) || written.readAll() != bytes)
        return saveProject(QString(), error);
    written.close();
    FileWriteBatch batch(QFileInfo(path).absolutePath());
    if (addProtectedFile(batch, path, bytes, m_password) && batch.commit())
        return true;
    if (error)
        *error = batch.errorString();
    return false;
}

void ProjectManager::saveProjectAs()
{
    if (m_saveAs)
        m_saveAs();
}

// Walks the live tree, so folders moved, renamed or deleted since loading are saved as they now
// stand. Before the tree is built, an empty arrangement is written.
void ProjectManager::saveFolders()
{
    const ProjectFolderNode top
        = m_projectInfoComponent ? folderNodeOf(m_projectInfoComponent->treeItem()) : ProjectFolderNode();
    // Directly under the project node a POU is not listed.
    writeProjectFolders(m_project->foldersElement(), top.folders);
}

QStringList ProjectManager::taskNames() const { return m_project ? m_project->taskNames() : QStringList(); }

void ProjectManager::refreshPouInterface(quint32 pouId)
{
    if (m_project)
        m_project->refreshPouInterface(pouId);
}

void ProjectManager::syncRenamedVariable(const QString &oldName, const QString &newName)
{
    if (m_project)
        m_project->syncRenamedVariable(oldName, newName);
}

QMultiMap<QString, QString> ProjectManager::globalVariablesOfTypes(const QList<int> &codes,
                                                                   const QStringList &types) const
{
    const VariableBranchComponent *branches[] = {m_ioMappingRootComponent, m_globalRootComponent,
                                                 m_modbusDiagnosisRootComponent, m_extendStatusRootComponent,
                                                 m_fieldRootComponent, m_targetVarsRootComponent};
    // The pickers name elementary types; the branches answer by type number.
    QList<int> numbers;
    // An unknown type name yields 0 and is dropped, so 0 must not stand for a usable type.
    for (const QString &type : types)
        if (const int number = varTypeIndexOf(type))
            numbers << number;
    QMultiMap<QString, QString> result;
    // The codes count from 1 in the order of the array above: code 2 reads branches[1], the global
    // variables. Changing the order of the array changes what each code selects. Codes outside 1
    // to 6 have no effect.
    for (int code = 1; code <= 6; ++code) {
        const VariableBranchComponent *branch = branches[code - 1];
        if (!codes.contains(code) || !branch)
            continue;
        result += branch->variablesOfTypes(numbers);
    }
    return result;
}

QStringList ProjectManager::boolGlobalVariables() const
{
    return m_project ? m_project->boolGlobalVariables() : QStringList();
}

bool ProjectManager::locateGlobalVariable(const QString &name)
{
    VariableBranchComponent *branches[] = {m_globalRootComponent, m_fieldRootComponent, m_ioMappingRootComponent,
                                           m_modbusDiagnosisRootComponent, m_extendStatusRootComponent,
                                           m_targetVarsRootComponent};
    // The first branch that knows the name ends the search, so the array order decides when a name
    // occurs in more than one branch.
    for (VariableBranchComponent *branch : branches)
        if (branch && branch->locateVariable(name))
            return true;
    return false;
}

void ProjectManager::gotoPouPosition(const QString &pouName, const PouPosition &position)
{
    for (PouComponent *node : m_pouComponents) {
        if (node->plcPou()->name() != pouName)
            continue;
        // The editor is opened before locating, so there is a view to move. An element id of 0
        // counts as a position, but a network of 0 does not: with element -1, network 0 and no
        // variable name, the POU is just opened.
        node->doubleClicked();
        if (position.elementId >= 0 || position.network > 0 || !position.variableName.isEmpty())
            node->plcPou()->locate(position);
        // The table of the open editor shows the variable the position names.
        if (position.kind == 0 && !position.variableName.trimmed().isEmpty())
            node->plcPou()->variableTableManager()->selectVariable(position.variableName);
    }
}

PouComponent *ProjectManager::findProgramComponent(const QString &name) const
{
    for (PouComponent *node : m_pouComponents)
        if (node->plcPou()->pouType() == PlcPou::ProgramPou_ && node->plcPou()->name() == name)
            return node;
    return nullptr;
}

QList<QStringList> ProjectManager::programList() const
{
    QList<QStringList> rows;
    for (PouComponent *node : m_pouComponents)
        if (node->plcPou()->pouType() == PlcPou::ProgramPou_)
            rows << QStringList{node->plcPou()->name(), QStringLiteral("Program")};
    return rows;
}

// Takes the node off the list without deleting it, and returns null for one that is not listed.
// The caller then holds a node the destructor no longer deletes through that list.
PouComponent *ProjectManager::removePouComponent(PouComponent *node)
{
    return m_pouComponents.removeOne(node) ? node : nullptr;
}

void ProjectManager::deletePou(PouComponent *node)
{
    if (!removePouComponent(node))
        return;
    // Read before the node is deleted, because the POU is needed again at the end. The active
    // pointers are cleared first, or the next monitor tick would use a deleted POU; the node goes
    // before the POU it shows.
    PlcPou *pou = node->plcPou();
    if (m_activePou == pou) {
        m_activePou = nullptr;
        m_activeMonitor = nullptr;
    }
    // No task keeps an instance of a deleted program.
    if (auto *program = dynamic_cast<ProgramPouComponent *>(node))
        program->detachInstances();
    delete node;
    if (m_project && pou)
        m_project->deletePou(pou);
}

void ProjectManager::updateIoMappings(const QList<IoMappingEntry> &mappings)
{
    if (m_ioMappingRootComponent)
        m_ioMappingRootComponent->updateIoMappings(mappings);
}

void ProjectManager::updateModbusDevices(const QList<RS485Config *> &serialPorts,
                                         const QList<TcpConfig *> &ethernetPorts)
{
    if (m_modbusDiagnosisRootComponent)
        m_modbusDiagnosisRootComponent->updateDevices(serialPorts, ethernetPorts);
}

void ProjectManager::updateFieldDevices(const QList<FieldTable *> &fieldTables)
{
    if (m_fieldRootComponent)
        m_fieldRootComponent->updateDevices(fieldTables);
}

void ProjectManager::updateExtendModules(const QStringList &moduleNames)
{
    if (m_extendStatusRootComponent)
        m_extendStatusRootComponent->updateModules(moduleNames);
}

PouComponent *ProjectManager::newPou(quint32 pouType, const QString &title)
{
    if (!m_project)
        return nullptr;
    NewPouDialog dialog;
    dialog.setWindowTitle(title);
    // Cancelling returns null without a message, whereas a name or type the project refuses is
    // explained in a warning. Callers see null in both cases.
    if (prompts().exec(&dialog) != QDialog::Accepted)
        return nullptr;
    QString error;
    PlcPou *pou = m_project->addNewPou(pouType, dialog.language(), dialog.pouName(), &error);
    if (!pou && !error.isEmpty())
        warn(QStringLiteral("Warning"), error);
    return pou ? addPouNode(pou) : nullptr;
}

ProgramPouComponent *ProjectManager::newProgram()
{
    // The cast relies on addPouNode making a ProgramPouComponent for every POU of the program
    // type. A null result stays null through it.
    return static_cast<ProgramPouComponent *>(newPou(PlcPou::ProgramPou_, QStringLiteral("New Program")));
}

PouComponent *ProjectManager::newFunction() { return newPou(PlcPou::FunctionPou, QStringLiteral("New Function")); }

PouComponent *ProjectManager::newFunctionBlock()
{
    return newPou(PlcPou::FunctionBlockPou, QStringLiteral("New Function Block"));
}

PouComponent *ProjectManager::pastePou()
{
    QStringList refusals;
    PlcPou *pou = m_project ? PouCommands::pastePou(m_project, &refusals) : nullptr;
    // Tested apart from the result, so refusals are shown whether or not a POU came out of the
    // paste.
    if (!refusals.isEmpty())
        warn(QStringLiteral("Warning"), sentences(refusals));
    return pou ? addPouNode(pou) : nullptr;
}

void ProjectManager::importPous(const QString &libraryPath, QTreeWidgetItem *parentItem)
{
    if (!m_project)
        return;
    QStringList refusals;
    // Import may succeed in part: each POU that was accepted gets its node, and the refusals are
    // gathered into a single warning after the loop. Without a parent item the nodes are
    // registered but not placed.
    for (PlcPou *pou : PouCommands::importPous(m_project, libraryPath, &refusals)) {
        PouComponent *node = addPouNode(pou);
        if (parentItem)
            insertChildItemSorted(parentItem, node->treeItem());
    }
    if (!refusals.isEmpty())
        warn(QStringLiteral("Warning"), sentences(refusals));
}

void ProjectManager::copyPou(const QString &name)
{
    if (m_project && !name.isEmpty())
        PouCommands::copyPou(m_project, name);
}

ProjectFolderComponent *ProjectManager::newFolder()
{
    QString name;
    if (!askText(QStringLiteral("New Folder"), QStringLiteral("Name"), &name))
        return nullptr;
    auto *folder = new ProjectFolderComponent(this, name);
    // Ties the folder's life to the manager. The item is not in the tree yet, and since
    // saveFolders reads only the tree, the folder is saved only once the caller has placed it.
    folder->setParent(this);
    return folder;
}

void ProjectManager::handleActivated(QMdiSubWindow *window)
{
    // Reset first, so activating a window that shows no POU stops the polling. Qt also sends a
    // null window when none is active, and the casts below let that through as null.
    m_activePou = nullptr;
    m_activeMonitor = nullptr;
    auto *sub = dynamic_cast<MdiSubWindowWithComponent *>(window);
    auto *node = sub ? dynamic_cast<PouComponent *>(sub->getComponent()) : nullptr;
    if (node && node->plcPou()) {
        m_activePou = node->plcPou();
        // Null when the POU does not offer the monitor interface; it is then active but not
        // polled.
        m_activeMonitor = dynamic_cast<PouMonitorInterface *>(m_activePou);
    }
}

void ProjectManager::setMonitorEnabled(bool on)
{
    if (m_project)
        for (PlcPou *pou : m_project->pouList())
            if (auto *monitor = dynamic_cast<PouMonitorInterface *>(pou))
                monitor->setMonitorEnabled(on);
    // Any running timer is stopped even when monitoring is switched on again. Otherwise two timers
    // would run, and the first could no longer be stopped by its id; the restart also picks up the
    // current refresh interval.
    if (m_monitorTimerId >= 0)
        killTimer(m_monitorTimerId);
    m_monitorTimerId = -1;
    if (!on) {
        // One more refresh after the POUs were switched off, since no timer tick will follow to
        // update the open editor.
        if (m_activeMonitor)
            m_activeMonitor->refreshMonitor();
        return;
    }
    m_monitorTimerId = startTimer(AppSettings::instance()->getLiveDebugRefreshTime(), Qt::CoarseTimer);
}

void ProjectManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_monitorTimerId || !m_activeMonitor)
        return;
    // Only the POU in the active window is polled, so the request stays limited to what is being
    // looked at. The refresh follows directly and does not wait for an answer here; values that
    // arrive later show at the next tick.
    const QList<quint32> addresses = m_activeMonitor->monitorAddresses();
    if (m_valueRequest)
        m_valueRequest(addresses);
    m_activeMonitor->refreshMonitor();
}
