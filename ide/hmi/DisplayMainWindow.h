// The "Display" page of the main window: the display tree, the page and
// resource editors in a tabbed MDI area, the "HMI Properties" table, the
// shared output and watch docks and the insert, undo, z-order and align
// actions. The display it shows reaches it as its window.
#pragma once

#include "core/PageWindow.h"

#include <QMainWindow>
#include <QMultiMap>
#include <QPair>
#include <QPointer>

namespace Ui {
class DisplayMainWindow;
}

class DisplayItemDelegate;
class DisplayManager;
class DisplayStringListComponent;
class DisplayTreeWidget;
class MyMdiArea;
class QActionGroup;
class QTableView;

class DisplayMainWindow : public QMainWindow, public WorkPage
{
    Q_OBJECT
public:
    explicit DisplayMainWindow(QWidget *parent = nullptr);
    ~DisplayMainWindow() override;

    // The display of the open project the page shows; none when it has none.
    void setDisplayManager(DisplayManager *manager);
    DisplayManager *displayManager() const;
    DisplayTreeWidget *displayTree() const;
    MyMdiArea *mdiArea() const { return m_mdiArea; }
    QTableView *propertyTableView() const;
    DisplayItemDelegate *itemDelegate() const { return m_delegate; }
    QActionGroup *insertActionGroup() const { return m_insertGroup; }
    Ui::DisplayMainWindow *form() const { return ui; }

    QAction *undoAction() const;
    QAction *redoAction() const;
    void setUndoEnabled(bool on);
    void setRedoEnabled(bool on);
    void setZOrderActionsEnabled(bool on);
    void setAlignActionsEnabled(bool on);
    void resetInsertActions();
    void setInsertActionsCheckable(bool on);

    void setOutputWidget(QWidget *widget) override;
    void setWatchWidget(QWidget *widget) override;
    void showOutputDock() override;
    QWidget *outputDockWidget() const override;
    QWidget *watchDockWidget() const override;

public slots:
    void handleInsertActiontrigged(QAction *action);
    void handleSendItemToBack();
    void handleBringItemToFront();
    void handleItemsAlignTop();
    void handleItemsAlignLeft();
    void handleItemsAlignRight();
    void handleItemsAlignBottom();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::DisplayMainWindow *ui;
    QActionGroup *m_insertGroup;
    QPointer<DisplayManager> m_displayManager;
    DisplayItemDelegate *m_delegate = nullptr;
    MyMdiArea *m_mdiArea;
};

// Registers the display's resources (icons) and fonts; safe to call often.
void initHmiResources();
