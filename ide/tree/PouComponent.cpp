/*
 * Links a POU with its tree item, its editor window and the project's commands. The menu actions
 * ask the user through the ProjectManager and then call rename(), exportTo() or removeMyself(),
 * which do the work without asking. The window holder gets this node as its interface for the
 * editor widget, the closing question and the title. Events of the POU arrive at the node and are
 * passed on to the receiver given at construction. A program's node also tracks its instance nodes
 * and keeps them in step with renaming and destruction. setup() must run before the menu or the
 * editor is used.
 */
#include "PouComponent.h"

#include "TreeIcons.h"

#include "EditPouDescriptionDialog.h"
#include "foundation/UserPrompts.h"
#include "core/HandleSubWindow.h"
#include "PouLibraryExport.h"
#include "ProgramInstanceComponent.h"
#include "project/Project.h"
#include "ProjectManager.h"
#include "project/plc_pou.h"

#include <QDataStream>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>

namespace {
// The bytes are a QString in QDataStream form, with a length in front, so the drop side has to
// read them through a QDataStream and not as plain text.
QByteArray streamedName(const QString &name)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << name;
    return bytes;
}
} // namespace

// The node puts itself between the POU and the receiver: the POU reports to the node, and
// handleVantixEvent() forwards.
PouComponent::PouComponent(PlcPou *pou, VantixEventInterface *eventReceiver)
    : m_pou(pou), m_eventReceiver(eventReceiver)
{
    initTreeIcons();
    if (m_pou)
        m_pou->setEventReceiver(this);
}

PouComponent::~PouComponent()
{
    if (m_subWindow) {
        m_subWindow->destroySubWindow();
        delete m_subWindow;
    }
    // The POU may live longer than its node, so it must not keep a pointer to it as receiver.
    if (m_pou)
        m_pou->setEventReceiver(nullptr);
}

// Until this has run there is no window holder, and openEditor() does nothing. A second call
// replaces the holder.
void PouComponent::setup(ProjectManager *manager, QMdiArea *mdiArea)
{
    m_manager = manager;
    delete m_subWindow;
    m_subWindow = new HandleSubWindow(this, mdiArea);
}

TreeItemWithComponent *PouComponent::treeItem()
{
    // Only programs, functions and function blocks are shown.
    const quint32 type = m_pou ? m_pou->pouType() : 0;
    // Works as a range check because the function block type lies between these two. A node
    // without a POU counts as type 0 and gets no item, so callers have to expect null.
    if (type < PlcPou::FunctionPou || type > PlcPou::ProgramPou_)
        return nullptr;
    return ProjectTreeNode::treeItem();
}

int PouComponent::itemType() const
{
    switch (m_pou ? m_pou->pouType() : 0) {
    case PlcPou::FunctionPou: return FunctionItemType;
    case PlcPou::FunctionBlockPou: return FunctionBlockItemType;
    default: return ProgramItemType;
    }
}

QString PouComponent::itemText() const { return m_pou ? m_pou->name() : QString(); }

QIcon PouComponent::pouIcon(quint32 pouType)
{
    initTreeIcons();
    switch (pouType) {
    case PlcPou::FunctionPou: return QIcon(QStringLiteral("://VantrelIcon/fbd_fc.png"));
    case PlcPou::FunctionBlockPou: return QIcon(QStringLiteral("://VantrelIcon/fbd_fb.png"));
    default: return QIcon(QStringLiteral("://VantrelIcon/fbd_program.png"));
    }
}

// Reads m_pou unchecked; treeItem() has already returned null for a node without a POU.
void PouComponent::fillItem(TreeItemWithComponent *item)
{
    item->setIcon(0, pouIcon(m_pou->pouType()));
    item->setToolTip(0, m_pou->documentation());
    item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
}

void PouComponent::doubleClicked() { openEditor(); }

void PouComponent::openEditor()
{
    if (m_subWindow)
        m_subWindow->showSubWindow();
}

void PouComponent::showContextMenu(const QPoint &position)
{
    QMenu menu;
    connect(menu.addAction(tr("Rename")), &QAction::triggered, this, &PouComponent::renameAction);
    connect(menu.addAction(tr("Edit Description")), &QAction::triggered, this, &PouComponent::editPouDescription);
    connect(menu.addAction(tr("Copy")), &QAction::triggered, this, &PouComponent::copy);
    connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &PouComponent::deleteMyselfAction);
    connect(menu.addAction(tr("Close Window")), &QAction::triggered, this, &PouComponent::closeMdiWindow);
    menu.addSeparator();
    connect(menu.addAction(QIcon(QStringLiteral(":/VantrelIcon/output.png")), tr("Export to library")),
            &QAction::triggered, this, &PouComponent::exportLibrary);
    // The Delete action can destroy this node while the menu runs, so nothing after this call may
    // touch a member.
    m_manager->prompts().menu(&menu, position);
}

// Covers the standard kinds too, though they have no tree item. Type 4 gives "FUNCTION BLOCK", and
// a number above 5 gives "DEFAULT".
QString PouComponent::pouTypeText(quint32 pouType)
{
    switch (pouType) {
    case 0: return QStringLiteral("UNDEFINE");
    case 1: return QStringLiteral("STANDARD FUNCTION");
    case 2: return QStringLiteral("STANDARD FUNCTION BLOCK");
    case 3: return QStringLiteral("FUNCTION");
    case 4: return QStringLiteral("FUNCTION BLOCK");
    case 5: return QStringLiteral("PROGRAM");
    }
    return QStringLiteral("DEFAULT");
}

bool PouComponent::renameAction()
{
    QString name;
    if (!m_manager || !m_manager->askText(tr("Rename"), tr("New Name:"), &name))
        return false;
    QString error;
    // rename() is virtual, so for a program this also updates its instance nodes.
    if (!rename(name, &error)) {
        m_manager->warn(tr("Warning"), error);
        return false;
    }
    return true;
}

void PouComponent::editPouDescription()
{
    if (!m_pou || !m_manager)
        return;
    EditPouDescriptionDialog dialog(m_pou->name(), m_pou->documentation());
    if (m_manager->prompts().exec(&dialog) != QDialog::Accepted)
        return;
    const QString description = dialog.description();
    m_pou->setDocumentation(description);
    // Uses m_item and not treeItem(): an item that does not exist yet takes its tooltip from the
    // POU in fillItem().
    if (m_item)
        m_item->setToolTip(0, description);
}

// After true the node no longer exists, so the caller must not use it again. False means that the
// user declined or that the POU or manager is missing.
bool PouComponent::deleteMyselfAction()
{
    if (!m_pou || !m_manager)
        return false;
    const QString question = tr("Are you sure to delete the selected PLC object?\n\nType - %1\nName - %2")
                                 .arg(pouTypeText(m_pou->pouType()), m_pou->name());
    if (!m_manager->askQuestion(question))
        return false;
    removeMyself();
    return true;
}

void PouComponent::removeMyself()
{
    if (m_manager)
        m_manager->deletePou(this); // deletes this node
}

void PouComponent::closeMdiWindow()
{
    if (m_subWindow)
        m_subWindow->closeSubWindow(false);
}

void PouComponent::copy()
{
    if (m_manager && m_pou)
        m_manager->copyPou(m_pou->name());
}

void PouComponent::exportLibrary()
{
    if (!m_pou || !m_manager)
        return;
    const QString file = m_manager->askFile(QStringLiteral("Export To Library"),
                                            QStringLiteral("Pou Export files(*.poulib);;All Files(*)"), true);
    // An empty name means no file was chosen, which is not an error and gives no warning.
    if (file.isEmpty())
        return;
    QString error;
    if (!exportTo(file, &error))
        m_manager->warn(tr("Warning"), error);
}

// Without a POU it returns false and leaves the error text as it was; otherwise the reason comes
// from writePouLibrary().
bool PouComponent::exportTo(const QString &fileName, QString *error)
{
    return m_pou && writePouLibrary(fileName, {m_pou}, error);
}

QMimeData *PouComponent::createMimeData()
{
    // One test covers both a missing POU and a kind that is not shown, so m_pou can be read below.
    // The data object has no parent and is not kept here, so the caller takes it over.
    if (!treeItem())
        return nullptr;
    auto *data = new QMimeData;
    const bool function = m_pou->pouType() == PlcPou::FunctionPou;
    data->setData(QStringLiteral("newBlock"), streamedName(m_pou->name()));
    data->setData(QStringLiteral("NODE_TYPE"), function ? QByteArrayLiteral("FC_NODE") : QByteArrayLiteral("FB_NODE"));
    return data;
}

// Uses its own format for the name, so a drop target can tell a program, which becomes an
// instance, from a function or block.
QMimeData *ProgramPouComponent::createMimeData()
{
    if (!treeItem())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(QStringLiteral("newProgramInstance"), streamedName(m_pou->name()));
    data->setData(QStringLiteral("NODE_TYPE"), QByteArrayLiteral("PROGRAM_NODE"));
    return data;
}

// Makes a new editor on each call and ignores the parent. Null until setup() has supplied the
// manager.
QWidget *PouComponent::createSubWindowWidget(QWidget *)
{
    return m_pou && m_manager ? m_pou->createEditor(m_manager->prompts()) : nullptr;
}

bool PouComponent::canCloseSubWindow()
{
    // A node outside a project has no one to ask: its window closes.
    return !m_manager
           || m_manager->prompts().question(nullptr, tr("Close"), tr("Are you sure to close this window?"),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
                  != QMessageBox::No;
}

// Taken from the tree item, so the window shows the same text and icon as the tree; a POU without
// an item gives its name and no icon.
QPair<QString, QIcon> PouComponent::subWindowTitleAndIcon()
{
    TreeItemWithComponent *item = treeItem();
    if (!item)
        return {itemText(), QIcon()};
    return {item->text(0), item->icon(0)};
}

void PouComponent::handleVantixEvent(VantixEvent *event)
{
    if (m_eventReceiver)
        m_eventReceiver->handleVantixEvent(event);
}

// The project is asked before anything changes, so a refused name leaves the POU, the tree and the
// window as they were. A POU that belongs to no project is renamed without a check.
bool PouComponent::rename(const QString &newName, QString *error)
{
    if (!m_pou)
        return false;
    QString reason;
    Project *project = m_pou->ownerProject();
    if (project && !project->checkPouRename(newName, m_pou->name(), &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    // The store forgets the old name; the POU registers under the new one.
    m_pou->rename(newName);
    if (TreeItemWithComponent *item = treeItem())
        item->setText(0, newName);
    // Must follow the change of the item's text, because subWindowTitleAndIcon() reads the title
    // from there; the other way round the window would show the old name.
    if (m_subWindow)
        m_subWindow->updateTitle();
    return true;
}

ProgramPouComponent::~ProgramPouComponent()
{
    // forgetProgram() only clears the instance's pointer and leaves m_instances alone, so the loop
    // can run over the list itself.
    for (ProgramInstanceComponent *instance : qAsConst(m_instances))
        instance->forgetProgram();
}

bool ProgramPouComponent::rename(const QString &newName, QString *error)
{
    if (!PouComponent::rename(newName, error))
        return false;
    // Runs after the base has renamed the POU, because each instance reads the new name from it.
    for (ProgramInstanceComponent *instance : qAsConst(m_instances))
        instance->updatePouName();
    return true;
}

// Keeps every instance in the list once. removeInstanceComponent() removes a single entry, so a
// duplicate would stay behind as a pointer to a deleted node.
void ProgramPouComponent::addInstanceComponent(ProgramInstanceComponent *instance)
{
    if (instance && !m_instances.contains(instance))
        m_instances << instance;
}

void ProgramPouComponent::removeInstanceComponent(ProgramInstanceComponent *instance)
{
    m_instances.removeOne(instance);
}

void ProgramPouComponent::detachInstances()
{
    // detach() deletes the instance and takes it out of this list through
    // removeInstanceComponent(). The list shrinks on each pass, which ends the loop and rules out
    // iterating over it.
    while (!m_instances.isEmpty())
        m_instances.last()->detach();
}
