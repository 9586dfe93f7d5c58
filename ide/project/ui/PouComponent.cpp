/*
 * Ties a PLC POU to its node in the programming tree and to its editor sub-window. The constructor
 * makes the node the POU's event receiver, and events that arrive are forwarded unchanged to the
 * receiver given by the creator. setup() has to run before the editor can open, because it creates
 * the window holder that this node serves with a widget, title and icon. Rename and delete from
 * the menu ask the user first, then go through rename() or the project manager.
 */
#include "PouComponent.h"

#include "HandleSubWindow.h"
#include "MdiSubWindowWithComponent.h"
#include "ProjectManager.h"
#include "Project.h"
#include "plc_pou.h"

#include <QDataStream>
#include <QMenu>
#include <QMimeData>

PouComponent::PouComponent(PlcPou *pou, VantixEventInterface *eventReceiver)
    : m_pou(pou), m_eventReceiver(eventReceiver)
{
    if (m_pou)
        m_pou->setEventReceiver(this);
}

// The editor window is taken down before the POU is detached. Without the reset to null the POU
// would keep a deleted node as its event receiver.
PouComponent::~PouComponent()
{
    if (m_subWindow) {
        m_subWindow->destroySubWindow();
        delete m_subWindow;
    }
    if (m_pou)
        m_pou->setEventReceiver(nullptr);
}

// Until this has run, m_manager and m_subWindow are null, and opening, copying or deleting does
// nothing.
void PouComponent::setup(ProjectManager *manager, QMdiArea *mdiArea)
{
    m_manager = manager;
    delete m_subWindow;
    m_subWindow = new HandleSubWindow(this, mdiArea);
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

void PouComponent::doubleClicked() { openEditor(); }

void PouComponent::openEditor()
{
    if (m_subWindow)
        m_subWindow->showSubWindow();
}

void PouComponent::showContextMenu(const QPoint &position)
{
    // The menu sits on the stack without a parent, and nothing reads the node after exec(): Delete
    // destroys this node while exec() is still running.
    QMenu menu;
    connect(menu.addAction(tr("Open")), &QAction::triggered, this, &PouComponent::openEditor);
    connect(menu.addAction(tr("Rename")), &QAction::triggered, this, &PouComponent::renameAction);
    connect(menu.addAction(tr("Copy")), &QAction::triggered, this, &PouComponent::copy);
    connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &PouComponent::deleteMyselfAction);
    menu.exec(position);
}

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
    if (!ProjectManager::askText(tr("Rename"), tr("New Name:"), &name))
        return false;
    QString error;
    if (!rename(name, &error)) {
        ProjectManager::warn(QStringLiteral("Warning"), error);
        return false;
    }
    return true;
}

bool PouComponent::deleteMyselfAction()
{
    if (!m_pou || !m_manager)
        return false;
    const QString question = tr("Are you sure to delete the selected PLC object?\n\nType - %1\nName - %2")
                                 .arg(pouTypeText(m_pou->pouType()), m_pou->name());
    if (!ProjectManager::askQuestion(question))
        return false;
    // No member may be read after this call, so a constant is returned.
    m_manager->deletePou(this); // deletes this node
    return true;
}

void PouComponent::copy()
{
    if (m_manager && m_pou)
        m_manager->copyPou(m_pou->name());
}

// Whatever is not a function is marked as a function block, even a node without a POU; program
// nodes therefore need their own override.
QMimeData *PouComponent::createMimeData()
{
    auto *data = new QMimeData;
    const bool function = m_pou && m_pou->pouType() == PlcPou::FunctionPou;
    data->setData(QStringLiteral("NODE_TYPE"), function ? QByteArrayLiteral("FC_NODE") : QByteArrayLiteral("FB_NODE"));
    return data;
}

QMimeData *ProgramPouComponent::createMimeData()
{
    auto *data = new QMimeData;
    QByteArray name;
    // QDataStream stores the string with a length prefix, so a drop target must read the name back
    // through a QDataStream, not as plain text.
    QDataStream stream(&name, QIODevice::WriteOnly);
    stream << (m_pou ? m_pou->name() : QString());
    data->setData(QStringLiteral("newProgramInstance"), name);
    data->setData(QStringLiteral("NODE_TYPE"), QByteArrayLiteral("PROGRAM_NODE"));
    return data;
}

QWidget *PouComponent::createSubWindowWidget(QWidget *) { return m_pou ? m_pou->createEditor() : nullptr; }

QPair<QString, QIcon> PouComponent::subWindowTitleAndIcon()
{
    TreeItemWithComponent *item = treeItem();
    return {item->text(0), item->icon(0)};
}

void PouComponent::handleVantixEvent(VantixEvent *event)
{
    if (m_eventReceiver)
        m_eventReceiver->handleVantixEvent(event);
}

// Checks before it changes anything, so a refused name leaves the POU, the tree and the title as
// they were. A POU without an owner project is renamed unchecked.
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
    const QString oldName = m_pou->name();
    m_pou->rename(newName);
    treeItem()->setText(0, newName);
    if (m_pou->pouType() == PlcPou::ProgramPou_ && m_manager)
        m_manager->programRenamed(oldName, newName);
    // Comes after the tree item got its new text, since subWindowTitleAndIcon() takes the title
    // from that item.
    if (m_subWindow)
        m_subWindow->updateTitle();
    return true;
}
