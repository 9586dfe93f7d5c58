/*
 * Owns one display: its pages, their tree nodes and the roots for enumerations, image lists and
 * string lists. Loading reads the pages first, then creates the tree roots, then fills the
 * resource roots; saving writes the same parts back to XML, and buildDisplayImage packs them into
 * a binary image. m_pages and m_pageNodes run in parallel, so code that adds, removes or moves a
 * page has to change both in the same way. Window actions act on the page in the current MDI
 * sub-window.
 */
#include "DisplayManager.h"

#include "DisplayGraphicsObject.h"
#include "DisplayGraphicsScene.h"
#include "DisplayGraphicsStringList.h"
#include "DisplayImage.h"
#include "DisplayMainWindow.h"
#include "DisplayPageComponent.h"
#include "hmi_resources/DisplayStringListComponent.h"
#include "DisplayTreeWidget.h"
#include "foundation/EncryptedFile.h"
#include "hmi_resources/EnumerativesRootComponent.h"
#include "hmi_resources/ImageListRootComponent.h"
#include "core/ProjectContext.h"
#include "core/MdiSubWindowWithComponent.h"
#include "PageRootComponent.h"
#include "foundation/FileWriteBatch.h"
#include "foundation/MessageText.h"
#include "foundation/ProtectedWrite.h"
#include "foundation/SharedTables.h"
#include "foundation/UserPrompts.h"
#include "hmi_resources/StringListRootComponent.h"
#include "VisiablePropertyDialog.h"
#include "core/TreeItemWithComponent.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/Utils.h"
#include "foundation/XmlTextWriter.h"

#include <QAction>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTableView>

DisplayManager::DisplayManager(DisplayTreeWidget *tree, MyMdiArea *mdiArea, QTableView *propertyTable,
                               QObject *parent)
    : QObject(parent), m_tree(tree), m_mdiArea(mdiArea), m_propertyTable(propertyTable)
{
    if (m_mdiArea)
        connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &DisplayManager::subWindowActivatedSlot);
}

DisplayManager::~DisplayManager()
{
    delete m_pageRoot;
    m_pageRoot = nullptr;
    delete m_enumRoot;
    m_enumRoot = nullptr;
    delete m_stringListRoot;
    m_stringListRoot = nullptr;
    delete m_imageListRoot;
    m_imageListRoot = nullptr;
    // The list is copied and cleared before the nodes are deleted, so a node that calls back into
    // removePageNode meanwhile cannot change the list being walked. The roots are set to null for
    // the same reason: the resource getters test them and then return empty results.
    const QList<DisplayPageComponent *> nodes = m_pageNodes;
    m_pageNodes.clear();
    for (DisplayPageComponent *node : nodes)
        delete node;
    // The pages go after their nodes: no node is left pointing at them.
    const QList<DisplayGraphicsScene *> pages = m_pages;
    m_pages.clear();
    qDeleteAll(pages);
}

DisplayManager *DisplayManager::newDisplay(DisplayTreeWidget *tree, MyMdiArea *mdiArea, QTableView *propertyTable)
{
    auto *display = new DisplayManager(tree, mdiArea, propertyTable);
    // The page has to exist before the roots, because createTreeRoots makes a node for each page
    // it finds in m_pages. A page created later needs addPageNode from its creator.
    display->createPage(QStringLiteral("page1"));
    display->createTreeRoots();
    return display;
}

DisplayManager *DisplayManager::load(const QString &path, const QString &password, UserPrompts &prompts,
                                     DisplayTreeWidget *tree, MyMdiArea *mdiArea, QTableView *propertyTable)
{
    // A project made for a model without an LCD has no display yet: switched to one with an
    // LCD, it starts with a new display, as a new project does, not with a failed read.
    if (!QFileInfo::exists(path)) {
        DisplayManager *fresh = newDisplay(tree, mdiArea, propertyTable);
        fresh->setPrompts(&prompts);
        return fresh;
    }
    auto *display = new DisplayManager(tree, mdiArea, propertyTable);
    display->setPrompts(&prompts);
    display->read(path, password, prompts);
    display->m_readNotes.keep(path, &prompts);
    return display;
}

void DisplayManager::read(const QString &path, const QString &password, UserPrompts &prompts)
{
    QString pass = password;
    const QString text = openProtectedProject(path, pass, prompts);
    QDomDocument document;
    QString reason;
    if (!XmlDocumentReader::parse(text, &document, &reason)) {
        // A text that cannot be parsed is noted only when the file exists. The roots are created
        // even then, so the caller gets a display without pages whose resource methods still work.
        if (QFileInfo::exists(path))
            m_readNotes.notRead(reason);
        createTreeRoots();
        return;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("Display"))
        m_readNotes.notRead(root.tagName().isEmpty()
                                ? QStringLiteral("it holds no element")
                                : QStringLiteral("its root is \"%1\", not \"Display\"").arg(quotedForMessage(root.tagName())));
    // The resource elements are only remembered in this loop, since the roots that read them do
    // not exist until createTreeRoots has run, and that call needs the pages. If a resource tag
    // occurs twice, the later element replaces the earlier one.
    QDomElement enums, images, strings;
    int counter = 1;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("DisplayPage")) {
            DisplayGraphicsScene *page = DisplayGraphicsScene::fromXml(e, StringListBinding::Keep, this, &m_readNotes);
            // Page ids are not taken from the stored element: they follow the file order, so three
            // pages get 1, 2 and 3.
            page->setPageId(counter++);
            // The explicit "this" is needed because the parameter named prompts hides the method
            // of that name.
            page->setPrompts(this->prompts());
            m_pages.append(page);
        } else if (tag == QLatin1String("DisplayEnum")) {
            enums = e;
        } else if (tag == QLatin1String("DisplayImageList")) {
            images = e;
        } else if (tag == QLatin1String("DisplayStringLists")) {
            strings = e;
        }
    }
    createTreeRoots();
    if (!enums.isNull())
        m_enumRoot->readXml(enums, &m_readNotes);
    if (!images.isNull())
        m_imageListRoot->readXml(images);
    if (!strings.isNull())
        m_stringListRoot->readXml(strings, &m_readNotes);
    // What a save would not write back, at any depth, was not read.
    const QDomDocument written = toXmlDocument();
    m_readNotes.compareWritten(document, written);
}

// The order of the children is fixed: pages in list order, then enumerations, image lists and
// string lists. read also compares this result with the loaded document, so a change to what is
// written here changes what is reported as not read.
QDomDocument DisplayManager::toXmlDocument() const
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("Display"));
    document.appendChild(root);
    for (DisplayGraphicsScene *page : m_pages)
        page->toXml(root);
    if (m_enumRoot)
        m_enumRoot->writeXml(root);
    if (m_imageListRoot)
        m_imageListRoot->writeXml(root);
    if (m_stringListRoot)
        m_stringListRoot->writeXml(root);
    return document;
}

QByteArray DisplayManager::toXmlBytes() const { return xmlDocumentBytes(toXmlDocument()); }

bool DisplayManager::save(const QString &path, const QString &password, QString *error)
{
    FileWriteBatch batch(QFileInfo(path).absolutePath());
    if (stage(batch, path, password) && batch.commit())
        return true;
    // stage puts its own error into the batch through abandon, so the batch's text serves a failed
    // stage as well as a failed commit.
    if (error)
        *error = batch.errorString();
    return false;
}

// Adds the display file to a batch without committing it, so a caller can write it together with
// other files in one commit. save is the variant that commits a batch of its own.
bool DisplayManager::stage(FileWriteBatch &batch, const QString &path, const QString &password)
{
    QString error;
    // Runs before the new contents are added: if what could not be read cannot be kept, the batch
    // is abandoned and the file on disk is not replaced.
    if (!m_readNotes.keepBeforeWrite(batch, path, prompts(), &error)) {
        batch.abandon(error);
        return false;
    }
    return addProtectedFile(batch, path, toXmlBytes(), password);
}

// Meant to run once per display, after the pages are in m_pages, since a second call would replace
// the root pointers and append a second node for each page. Without a tree widget the roots and
// nodes are still made, just not shown.
void DisplayManager::createTreeRoots()
{
    m_pageRoot = new PageRootComponent(this);
    if (m_tree)
        m_tree->addTopLevelItem(m_pageRoot->treeItem());
    // Nodes are appended in page order, which starts off the matching indexes of m_pageNodes and
    // m_pages that the move and place methods rely on.
    for (DisplayGraphicsScene *page : qAsConst(m_pages)) {
        DisplayPageComponent *node = DisplayPageComponent::createWithItems(page, m_mdiArea, this);
        m_pageNodes.append(node);
        m_pageRoot->treeItem()->addChild(node->treeItem());
    }
    m_enumRoot = new EnumerativesRootComponent(this);
    m_imageListRoot = new ImageListRootComponent(this);
    m_stringListRoot = new StringListRootComponent(this);
    if (m_tree) {
        m_tree->addTopLevelItem(m_enumRoot->treeItem());
        m_tree->addTopLevelItem(m_imageListRoot->treeItem());
        m_tree->addTopLevelItem(m_stringListRoot->treeItem());
    }
}

DisplayGraphicsScene *DisplayManager::createPage(const QString &name)
{
    auto *page = new DisplayGraphicsScene(name);
    // The id is chosen before the page joins m_pages, so the new page's own id is not among those
    // counted as used.
    page->setPageId(nextFreePageId());
    page->setPrompts(prompts());
    page->setDisplay(this);
    m_pages.append(page);
    return page;
}

DisplayGraphicsScene *DisplayManager::createPageFromXml(const QDomElement &element)
{
    // Unlike read, which keeps the stored list names, this asks for copies of the named string
    // lists, so the roots must already exist. The page comes back without a tree node; the caller
    // has to add one with addPageNode.
    DisplayGraphicsScene *page = DisplayGraphicsScene::fromXml(element, StringListBinding::Copy, this);
    page->setPageId(nextFreePageId());
    page->setPrompts(prompts());
    page->setDisplay(this);
    m_pages.append(page);
    return page;
}

int DisplayManager::nextFreePageId() const
{
    QSet<int> used;
    for (DisplayGraphicsScene *page : m_pages)
        used.insert(page->pageId());
    int id = 1;
    // Takes the lowest gap, not the highest id plus one: with pages 1, 2 and 4 the next page gets
    // 3. The id of a removed page is therefore used again.
    while (used.contains(id))
        ++id;
    return id;
}

// On failure reason becomes 1 for an empty name and 2 for a name already in use; on success it is
// left unchanged, so the caller should look at it only after false.
bool DisplayManager::checkPageName(const QString &name, int &reason) const
{
    if (name.isEmpty()) {
        reason = 1;
        return false;
    }
    if (pageNames().contains(name)) {
        reason = 2;
        return false;
    }
    return true;
}

QStringList DisplayManager::pageNames() const
{
    QStringList names;
    for (DisplayGraphicsScene *page : m_pages)
        names << page->pageName();
    return names;
}

QString DisplayManager::uniquePageName(const QString &name) const
{
    const QString base = name.isEmpty() ? QStringLiteral("page") : name;
    const QStringList names = pageNames();
    if (!names.contains(base))
        return base;
    // Counts up until a name is free: with "page1" and "page1_1" present, "page1" becomes
    // "page1_2". An empty name starts from "page". The loop ends because the number of pages is
    // finite.
    for (int n = 1;; ++n) {
        const QString candidate = base + QLatin1Char('_') + QString::number(n);
        if (!names.contains(candidate))
            return candidate;
    }
}

void DisplayManager::addPageNode(DisplayPageComponent *node) { m_pageNodes.append(node); }

// Takes the node and its page out of both lists but deletes neither, so from here on the display's
// destructor no longer frees them.
void DisplayManager::removePageNode(DisplayPageComponent *node)
{
    m_pageNodes.removeAll(node);
    m_pages.removeAll(node->page());
}

bool DisplayManager::deletePageNamed(const QString &name, int &index)
{
    for (int i = 0; i < m_pageNodes.size(); ++i) {
        if (m_pageNodes.at(i)->page()->pageName() == name) {
            // The position is stored before the deletion, while it is still valid, so that the
            // page can later be put back there with placePageAt. The loop returns at once because
            // deletePage may change the list it walks. If no page has the name, index is left
            // unchanged.
            index = i;
            m_pageNodes.at(i)->deletePage();
            return true;
        }
    }
    return false;
}

void DisplayManager::placePageAt(DisplayPageComponent *node, int index)
{
    // The node and page are removed first, so the call both moves a listed page and inserts one
    // that is not listed. The bounds apply to the shortened lists: with three pages and index 5,
    // two remain and the page goes to position 2, the end.
    m_pageNodes.removeAll(node);
    m_pages.removeAll(node->page());
    const int at = qBound(0, index, m_pageNodes.size());
    m_pageNodes.insert(at, node);
    m_pages.insert(qBound(0, index, m_pages.size()), node->page());
}

bool DisplayManager::canMovePageUp(DisplayPageComponent *node) const { return m_pageNodes.indexOf(node) > 0; }

bool DisplayManager::canMovePageDown(DisplayPageComponent *node) const
{
    const int i = m_pageNodes.indexOf(node);
    return i >= 0 && i < m_pageNodes.size() - 1;
}

void DisplayManager::movePageUp(DisplayPageComponent *node)
{
    const int i = m_pageNodes.indexOf(node);
    if (i <= 0)
        return;
    // Both lists swap the same positions. The order of m_pages decides the order in the saved file
    // and in the image; the tree items are not moved here.
    m_pageNodes.swapItemsAt(i, i - 1);
    m_pages.swapItemsAt(i, i - 1);
}

void DisplayManager::movePageDown(DisplayPageComponent *node)
{
    const int i = m_pageNodes.indexOf(node);
    if (i < 0 || i >= m_pageNodes.size() - 1)
        return;
    m_pageNodes.swapItemsAt(i, i + 1);
    m_pages.swapItemsAt(i, i + 1);
}

int DisplayManager::pageIndex(const QString &name) const { return pageNames().indexOf(name); }

QList<QPair<QString, QString>> DisplayManager::enumerations() const
{
    return m_enumRoot ? m_enumRoot->enumerations() : QList<QPair<QString, QString>>();
}

QList<QPair<QString, QString>> DisplayManager::imageLists() const
{
    return m_imageListRoot ? m_imageListRoot->imageLists() : QList<QPair<QString, QString>>();
}

QStringList DisplayManager::stringListNames() const
{
    return m_stringListRoot ? m_stringListRoot->stringListNames() : QStringList();
}

DisplayStringListComponent *DisplayManager::addStringList(const QString &name)
{
    return m_stringListRoot ? m_stringListRoot->addStringList(name) : nullptr;
}

DisplayStringListComponent *DisplayManager::findStringList(const QString &name) const
{
    return m_stringListRoot ? m_stringListRoot->findStringList(name) : nullptr;
}

QStringList DisplayManager::editStringList(const QString &name)
{
    return m_stringListRoot ? m_stringListRoot->editStringList(name) : QStringList();
}

void DisplayManager::removeStringList(DisplayStringListComponent *list)
{
    if (m_stringListRoot)
        m_stringListRoot->removeStringList(list);
}

DisplayPageComponent *DisplayManager::currentPageComponent() const
{
    if (!m_mdiArea)
        return nullptr;
    // The MDI area also holds the resource editors, so the current sub-window need not be a page.
    // The null result is what turns the undo, z-order and align calls into no-ops for such
    // windows.
    auto *window = qobject_cast<MdiSubWindowWithComponent *>(m_mdiArea->currentSubWindow());
    if (!window || !window->getComponent() || window->getComponent()->componentType() != 43)
        return nullptr;
    return dynamic_cast<DisplayPageComponent *>(window->getComponent());
}

QMdiArea *DisplayManager::resourceArea() const { return m_mdiArea; }

DisplayMainWindow *DisplayManager::window() const { return m_window; }

void DisplayManager::setWindow(DisplayMainWindow *window)
{
    // Returning early for the same window keeps the actions from being connected twice, which
    // would run two undo steps for one click.
    if (window == m_window)
        return;
    // Only connections from the old actions to this display are cut, so other receivers of the
    // same actions keep theirs. This has to happen before the pointers are replaced.
    if (m_redoAction)
        disconnect(m_redoAction, nullptr, this, nullptr);
    if (m_undoAction)
        disconnect(m_undoAction, nullptr, this, nullptr);
    m_window = window;
    m_redoAction = window ? window->redoAction() : nullptr;
    m_undoAction = window ? window->undoAction() : nullptr;
    if (m_redoAction)
        connect(m_redoAction, &QAction::triggered, this, &DisplayManager::redoPage);
    if (m_undoAction)
        connect(m_undoAction, &QAction::triggered, this, &DisplayManager::undoPage);
}

namespace {
QStringList namesOf(const QList<QPair<QString, QString>> &entries)
{
    QStringList names;
    for (const auto &e : entries)
        names << e.first;
    return names;
}
} // namespace

QStringList DisplayManager::enumNames() const { return namesOf(enumerations()); }

QStringList DisplayManager::imageListNames() const { return namesOf(imageLists()); }

// An unknown name gives -1 from indexOf, which becomes 0, so the result cannot tell a missing name
// from the first entry. imageListIndex works the same way.
int DisplayManager::enumIndex(const QString &name) const { return qMax(0, enumNames().indexOf(name)); }

int DisplayManager::imageListIndex(const QString &name) const { return qMax(0, imageListNames().indexOf(name)); }

QString DisplayManager::enumFirstDescription(const QString &name) const
{
    for (const auto &e : enumerations())
        if (e.first == name)
            return e.second;
    return QString();
}

void DisplayManager::setPrompts(UserPrompts *prompts)
{
    m_prompts = prompts;
    // Pages already present get the new prompts here; pages made later take them from prompts()
    // when they are created or read.
    for (DisplayGraphicsScene *page : qAsConst(m_pages))
        page->setPrompts(m_prompts);
}

UserPrompts *DisplayManager::prompts() const
{
    return m_prompts;
}

bool DisplayManager::chooseVisibility(const QList<int> &dataTypes, const QStringList &choices, QString *choice,
                                      QString *variable)
{
    VisiablePropertyDialog dialog(dataTypes, choices, this);
    // choice and variable are written only when the dialog is accepted, so after false the caller
    // still has its old values.
    if (userPrompts().exec(&dialog) != QDialog::Accepted)
        return false;
    *choice = dialog.visibleValue();
    *variable = dialog.selectedVariable();
    return true;
}

QMultiMap<QString, QString> DisplayManager::globalVariables(const QList<int> &kinds, const QList<int> &types) const
{
    QMultiMap<QString, QString> result;
    if (!m_project)
        return result;
    QStringList typeNames;
    for (int t : types)
        if (varTypeIndexNames.contains(t))
            typeNames << varTypeIndexNames.value(t);
    QList<int> done;
    for (int kind : kinds) {
        // The group name is found by searching the map for its value. A number without a group is
        // skipped, and so is a repeated one: with kinds 1, 1 and 2 the second 1 would otherwise
        // put each of its variables into the multimap twice.
        const QString group = globalVarGroupNames.key(kind);
        if (group.isEmpty() || done.contains(kind))
            continue;
        done << kind;
        // One query per group: a name held by two groups is listed once for each.
        const QMap<QString, QString> found = m_project->getGlobalVariables(typeNames, {group});
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            result.insert(it.key(), it.value());
    }
    return result;
}

void DisplayManager::redoPage()
{
    if (DisplayPageComponent *node = currentPageComponent())
        if (node->page())
            node->page()->undoStack()->redo();
}

void DisplayManager::undoPage()
{
    if (DisplayPageComponent *node = currentPageComponent())
        if (node->page())
            node->page()->undoStack()->undo();
}

void DisplayManager::subWindowActivatedSlot()
{
    DisplayPageComponent *node = currentPageComponent();
    // The undo and selection actions are shared by the pages, so the activated page has to set
    // their state anew. When another kind of window is activated they stay as they were.
    if (!node || !node->page())
        return;
    node->page()->updateUndoActions();
    node->page()->updateSelectionActions();
}

void DisplayManager::sendToBack()
{
    if (DisplayPageComponent *node = currentPageComponent())
        node->sendItemsToBack();
}

void DisplayManager::bringToFront()
{
    if (DisplayPageComponent *node = currentPageComponent())
        node->bringItemsToFront();
}

void DisplayManager::alignTop()
{
    if (DisplayPageComponent *node = currentPageComponent())
        node->alignItemsTop();
}

void DisplayManager::alignLeft()
{
    if (DisplayPageComponent *node = currentPageComponent())
        node->alignItemsLeft();
}

void DisplayManager::alignRight()
{
    if (DisplayPageComponent *node = currentPageComponent())
        node->alignItemsRight();
}

void DisplayManager::alignBottom()
{
    if (DisplayPageComponent *node = currentPageComponent())
        node->alignItemsBottom();
}

void DisplayManager::renameVariable(const QString &newName, const QString &oldName)
{
    for (DisplayGraphicsScene *page : qAsConst(m_pages)) {
        // The choice is tested again before each page, so a value of 0 or 4 set while one page is
        // being renamed also stops the pages after it.
        if (renameSyncChoice == 0 || renameSyncChoice == 4)
            return;
        page->renameVariable(newName, oldName);
    }
}

QByteArray DisplayManager::pagesToBytes()
{
    // The records are built first because the offset table in front of them needs their sizes.
    // Records of 10, 6 and 4 bytes give the count 3 and the offsets 0, 10 and 16, counted from the
    // end of the table, not from the start of the section.
    QList<QByteArray> records;
    for (DisplayGraphicsScene *page : qAsConst(m_pages))
        records << page->pageToBytes();
    QByteArray out;
    DisplayImage::putU16(out, quint32(records.size()));
    quint32 offset = 0;
    for (const QByteArray &r : records) {
        DisplayImage::putU16(out, offset);
        offset += quint32(r.size());
    }
    // The offsets are 16 bits: a record starting beyond them cannot be found.
    quint32 lastStart = records.isEmpty() ? 0 : offset - quint32(records.last().size());
    // Offsets only grow, so testing the last one covers the rest. In the example above the sum is
    // 20 and the last record has 4 bytes, so it starts at 16; the last record itself may reach
    // past 65535.
    if (records.size() > 65535 || lastStart > 65535)
        DisplayImage::reportError(QStringLiteral("Pages"), QStringLiteral("too large"));
    for (const QByteArray &r : records)
        out.append(r);
    DisplayImage::padToFour(out);
    return out;
}

QByteArray DisplayManager::buildDisplayImage()
{
    const QByteArray pages = pagesToBytes();
    // A missing root still contributes an empty section, so the image has four sections in any
    // case.
    const QByteArray enums = m_enumRoot ? m_enumRoot->toBytes() : DisplayImage::resourceSection({});
    const QByteArray images = m_imageListRoot ? m_imageListRoot->toBytes() : DisplayImage::resourceSection({});
    const QByteArray strings = m_stringListRoot ? m_stringListRoot->toBytes() : DisplayImage::resourceSection({});
    // A string-list item names its list by one byte, 0xFF standing for none.
    if (stringListNames().size() > 255)
        DisplayImage::reportError(QStringLiteral("String Lists"), QStringLiteral("too large"));
    QByteArray out;
    DisplayImage::putU16(out, 0xFFFF);
    DisplayImage::putU8(out, 0);
    DisplayImage::putU8(out, 4);
    // The sizes stand in the same order as the sections, and a reader finds a section by adding up
    // those before it. The header takes 20 bytes, 4 plus four sizes of 4, so with 24 bytes of
    // pages and 8 of enumerations the image lists start at 52.
    for (const QByteArray *section : {&pages, &enums, &images, &strings})
        DisplayImage::putU32(out, quint32(section->size()));
    out += pages + enums + images + strings;
    return out;
}

bool DisplayManager::writeDisplayImage(const QString &projectFolder)
{
    const QByteArray bytes = buildDisplayImage();
    // An empty argument stands for the folder of the open project's file.
    const QString folder = projectFolder.isEmpty()
        ? QFileInfo(m_project ? m_project->projectFilePath() : QString()).absolutePath()
        : projectFolder;
    bool ok = true;
    // "config.bin" beside it is the configuration image the save writes: each image keeps its own file.
    for (const char *build : {"/build", "/buildx86"}) {
        const QString dir = folder + QLatin1String(build);
        QString error;
        if (!QDir().mkpath(dir) || !writeProtectedFile(dir + QStringLiteral("/lcd.bin"), bytes, QString(), &error)) {
            compileWarningLists.addDisplayWarning(
                QStringLiteral("error: display image: ")
                + (error.isEmpty() ? QStringLiteral("Cannot create %1").arg(dir) : error));
            ok = false;
        }
    }
    return ok;
}
