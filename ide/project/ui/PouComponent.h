// The node of a POU: opens its editor in a sub-window of the programming page
// and passes the POU's internal events on to the toolbar.
#pragma once

#include "ProjectTreeNode.h"
#include "VantixEvent.h"

class HandleSubWindow;
class PlcPou;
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

    void doubleClicked() override;
    void showContextMenu(const QPoint &position) override;
    QMimeData *createMimeData() override;
    QWidget *createSubWindowWidget(QWidget *parent) override;
    QPair<QString, QIcon> subWindowTitleAndIcon() override;
    void handleVantixEvent(VantixEvent *event) override;

    // Opens the editor, or brings it to the front.
    void openEditor();
    // False, with the reason, when the project refuses the name.
    bool rename(const QString &newName, QString *error = nullptr);
    void copy();
    // The menu's rename: asks for the name and shows a refusal.
    bool renameAction();
    // The menu's delete: asks first, then the POU goes with its node.
    bool deleteMyselfAction();
    static QString pouTypeText(quint32 pouType);

protected:
    int itemType() const override;
    QString itemText() const override;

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
    int componentType() const override { return ProgramPouComponentType; }
    QMimeData *createMimeData() override;
};
