// The editing toolbars of the programming page (CFC elements and pins, ladder
// networks, automatic connection) and what they act on: the editor of the
// current tab, the armed insertion, the connection cursor and the zoom label.
// The page owns it and deletes it before its form; the actions are the form's.
#pragma once

#include <QCursor>
#include <QObject>

namespace Ui {
class ProgrammingMainWindow;
}
class AddElementInfo;
class CfcViewCommands;
class LdManagerCommands;
class MyMdiArea;
class QAction;
class QLabel;
class QMainWindow;
class QMdiSubWindow;

class ProgrammingEditActions : public QObject
{
    Q_OBJECT
public:
    // page: where the zoom label shows, in its status bar; mdiArea: the tabbed editors.
    ProgrammingEditActions(Ui::ProgrammingMainWindow &ui, MyMdiArea *mdiArea, QMainWindow *page);
    ~ProgrammingEditActions() override;

    // The targets of the editing actions in the current sub-window, none without one.
    CfcViewCommands *currentCfcView() const;
    LdManagerCommands *currentLdManager() const;

    AddElementInfo *getAddElementInfo() const { return m_addElementInfo; }
    // which: an EditorHost::PinActions value; other values change nothing.
    void setPinActionsEnabled(int which, bool enabled);
    void updateZoomLabel();
    const QCursor &connectionCursor() const { return m_connectionCursor; }
    QLabel *zoomLabel() const { return m_zoomLabel; }

    QAction *enEnoAction() const;
    QAction *increasePinsAction() const;
    QAction *decreasePinsAction() const;
    QAction *variableAction() const;
    QAction *constantAction() const;
    QAction *commentAction() const;
    QAction *newBlockAction() const;
    QAction *autoConnectAction() const;

public slots:
    void handleMdiAreaActionSubWindow(QMdiSubWindow *window);

private:
    // Arms one kind of insertion in the CFC editors.
    void arm(int elementType);
    void withCfcView(void (CfcViewCommands::*command)());
    void withLdManager(void (LdManagerCommands::*command)());

    Ui::ProgrammingMainWindow &ui;
    MyMdiArea *m_mdiArea;
    AddElementInfo *m_addElementInfo = nullptr;
    QCursor m_connectionCursor;
    QLabel *m_zoomLabel = nullptr;
};
