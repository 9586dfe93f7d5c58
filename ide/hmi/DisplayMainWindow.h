// The "Display" page of the main window: the display tree, the page and
// resource editors in a tabbed MDI area, the "HMI Properties" table, the
// shared output and watch docks and the insert, undo, z-order and align
// actions. Items, tables, dialogs and the display image reach the bound
// display through it.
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
    static DisplayMainWindow *createInstance(QWidget *parent = nullptr);
    static DisplayMainWindow *instance() { return s_instance; }
    ~DisplayMainWindow() override;

    void setDisplayManager(DisplayManager *manager);
    DisplayManager *displayManager() const { return m_displayManager; }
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

    void renameVariable(const QString &newName, const QString &oldName);
    QStringList pageNames() const;
    int pageIndex(const QString &name) const;
    QStringList stringListNames() const;
    DisplayStringListComponent *addStringList(const QString &name);
    DisplayStringListComponent *findStringList(const QString &name);
    QStringList editStringList(const QString &name);
    void removeStringList(DisplayStringListComponent *list);
    QMultiMap<QString, QString> globalVariables(const QList<int> &kinds, const QList<int> &types) const;
    QStringList enumNames();
    QStringList imageListNames();
    int enumIndex(const QString &name);
    int imageListIndex(const QString &name);
    QString enumFirstDescription(const QString &name) const;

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
    explicit DisplayMainWindow(QWidget *parent);
    static DisplayMainWindow *s_instance;

    Ui::DisplayMainWindow *ui;
    QActionGroup *m_insertGroup;
    DisplayManager *m_displayManager = nullptr;
    DisplayItemDelegate *m_delegate = nullptr;
    MyMdiArea *m_mdiArea;
    QList<QPair<QString, QString>> m_enumCache;
    QList<QPair<QString, QString>> m_imageListCache;
};

// Registers the display's resources (icons) and fonts; safe to call often.
void initHmiResources();
