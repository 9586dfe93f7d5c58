// Keeps the Project-menu entries and Undo/Redo of the programming page in step
// with the project tree's selection and the editor of the current sub-window,
// and carries out those commands. The top of the page's internal event chain.
#pragma once

#include <QObject>

#include "project/VantixEvent.h"

class MyMdiArea;
class ProjectTreeWidget;
class QAction;
class QMdiSubWindow;
class QMenu;
class UndoInterface;

class ProgrammingToolButtonManager : public QObject, public VantixEventInterface
{
    Q_OBJECT
public:
    struct Actions
    {
        QAction *redo;
        QAction *undo;
        QAction *newProgram;
        QAction *newFunction;
        QAction *newFunctionBlock;
        QAction *newTask;
        QMenu *projectMenu;
    };
    ProgrammingToolButtonManager(MyMdiArea *mdiArea, ProjectTreeWidget *tree, const Actions &actions);

    void handleVantixEvent(VantixEvent *event) override;
    // The undo interface of the POU body in the current sub-window, none otherwise.
    UndoInterface *currentUndoTarget() const;

public slots:
    void handleMdiAreaSubWindowSwitch(QMdiSubWindow *window);
    void onUndoTrigged(bool checked = false);
    void onRedoTrigged(bool checked = false);
    int getCurrentTreeItemType();
    void onProjectMenuAboutToShow();
    void onNewProgramTrigged(bool checked = false);
    void onNewFunctionTrigged(bool checked = false);
    void onNewFunctionBlockTrigged(bool checked = false);
    void onNewTaskTrigged(bool checked = false);

private:
    enum PouKind { Program, Function, FunctionBlock };
    void newPou(PouKind kind);

    MyMdiArea *m_mdiArea;
    ProjectTreeWidget *m_tree;
    QAction *m_redo;
    QAction *m_undo;
    QAction *m_newProgram;
    QAction *m_newFunction;
    QAction *m_newFunctionBlock;
    QAction *m_newTask;
    QMenu *m_projectMenu;
};
