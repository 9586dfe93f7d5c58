// The node of a POU: shows its name and kind, opens its editor in a sub-window
// of the programming page, offers its context menu and drag data, and passes the
// POU's internal events on to the toolbar.
#pragma once

#include <QList>

#include "ProjectTreeNode.h"
#include "project/VantixEvent.h"

class HandleSubWindow;
class PlcPou;
class ProgramInstanceComponent;
class ProjectManager;
class QMdiArea;

class PouComponent : public ProjectTreeNode, public ForHandleSubWindowInterFace, public VantixEventInterface
{
    Q_OBJECT
public:
    PouComponent(PlcPou *pou, VantixEventInterface *eventReceiver);
    // The open editor goes with the node: it shows the POU.
    ~PouComponent() override;

    int componentType() const override { return PouComponentType; }
    void setup(ProjectManager *manager, QMdiArea *mdiArea);
    PlcPou *plcPou() const { return m_pou; }
    HandleSubWindow *subWindowHolder() const { return m_subWindow; }

    TreeItemWithComponent *treeItem() override;
    void doubleClicked() override;
    void showContextMenu(const QPoint &position) override;
    QMimeData *createMimeData() override;
    QWidget *createSubWindowWidget(QWidget *parent) override;
    bool canCloseSubWindow() override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    void handleVantixEvent(VantixEvent *event) override;

    // Opens the editor, or brings it to the front.
    void openEditor();
    // False, with the reason, when the project refuses the name.
    virtual bool rename(const QString &newName, QString *error = nullptr);
    // Removes the POU from the project and deletes this node, without asking.
    virtual void removeMyself();
    static QString pouTypeText(quint32 pouType);
    static QIcon pouIcon(quint32 pouType);

public slots:
    // The menu's rename: asks for the name and shows a refusal.
    bool renameAction();
    void editPouDescription();
    void copy();
    // The menu's delete: asks first, then the POU goes with its node.
    bool deleteMyselfAction();
    void closeMdiWindow();
    // Asks for a file and writes the POU as a PLC library; a failed write warns.
    void exportLibrary();

public:
    // The POU as a PLC library file, written whole or not at all.
    bool exportTo(const QString &fileName, QString *error = nullptr);

protected:
    int itemType() const override;
    QString itemText() const override;
    void fillItem(TreeItemWithComponent *item) override;

    PlcPou *m_pou;
    VantixEventInterface *m_eventReceiver;
    ProjectManager *m_manager = nullptr;
    HandleSubWindow *m_subWindow = nullptr;
};

class ProgramPouComponent : public PouComponent
{
    Q_OBJECT
public:
    using PouComponent::PouComponent;
    // The instance nodes outlive this node at project close: they forget it.
    ~ProgramPouComponent() override;
    int componentType() const override { return ProgramPouComponentType; }
    QMimeData *createMimeData() override;
    bool rename(const QString &newName, QString *error = nullptr) override;

    void addInstanceComponent(ProgramInstanceComponent *instance);
    void removeInstanceComponent(ProgramInstanceComponent *instance);
    QList<ProgramInstanceComponent *> instanceComponents() const { return m_instances; }
    // Every instance leaves its task, last first.
    void detachInstances();

private:
    QList<ProgramInstanceComponent *> m_instances;
};
