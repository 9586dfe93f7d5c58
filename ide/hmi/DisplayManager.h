// The HMI display of the open project: its pages and page nodes in one order,
// the four tree roots, the insert mode, "display.xml", page ids and the name
// lookups of items, tables and the display image; it also writes the image.
#pragma once

#include "foundation/PartlyReadFile.h"
#include "hmi_resources/DisplayResourceHost.h"

#include <QDomDocument>
#include <QImage>
#include <QList>
#include <QMultiMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

class DisplayGraphicsScene;
class DisplayMainWindow;
class FileWriteBatch;
class DisplayPageComponent;
class DisplayStringListComponent;
class DisplayTreeWidget;
class EnumerativesRootComponent;
class ImageListRootComponent;
class MyMdiArea;
class PageRootComponent;
class ProjectContext;
class QAction;
class QDomElement;
class QTableView;
class StringListRootComponent;
class UserPrompts;
class VarCsvToMap;
class VariableAssistant;

class DisplayManager : public QObject, public DisplayResourceHost
{
    Q_OBJECT
public:
    DisplayManager(DisplayTreeWidget *tree, MyMdiArea *mdiArea, QTableView *propertyTable, QObject *parent = nullptr);
    ~DisplayManager() override;

    static DisplayManager *newDisplay(DisplayTreeWidget *tree, MyMdiArea *mdiArea, QTableView *propertyTable);
    // prompts: asked for the password of a protected file, told of a failure, and the display's own.
    static DisplayManager *load(const QString &path, const QString &password, UserPrompts &prompts,
                                DisplayTreeWidget *tree, MyMdiArea *mdiArea, QTableView *propertyTable);
    // A file read only in part is kept as "display.xml.unread" once read, and the user told.
    // Writes "display.xml" whole (encrypted with a password).
    bool save(const QString &path, const QString &password = QString(), QString *error = nullptr);
    // The same file as one of a project save, written when the batch commits.
    bool stage(FileWriteBatch &batch, const QString &path, const QString &password = QString());
    // The document that save writes, and its text.
    QDomDocument toXmlDocument() const;
    QByteArray toXmlBytes() const;

    void createTreeRoots();

    DisplayGraphicsScene *createPage(const QString &name);
    DisplayGraphicsScene *createPageFromXml(const QDomElement &element);
    int nextFreePageId() const;
    bool checkPageName(const QString &name, int &reason) const;
    QStringList pageNames() const;
    QString uniquePageName(const QString &name) const;
    void addPageNode(DisplayPageComponent *node);
    void removePageNode(DisplayPageComponent *node);
    bool deletePageNamed(const QString &name, int &index);
    void placePageAt(DisplayPageComponent *node, int index);
    bool canMovePageUp(DisplayPageComponent *node) const;
    bool canMovePageDown(DisplayPageComponent *node) const;
    void movePageUp(DisplayPageComponent *node);
    void movePageDown(DisplayPageComponent *node);
    const QList<DisplayGraphicsScene *> &pages() const { return m_pages; }
    const QList<DisplayPageComponent *> &pageNodes() const { return m_pageNodes; }

    MyMdiArea *mdiArea() const { return m_mdiArea; }
    QMdiArea *resourceArea() const override;
    // The owner's prompts, handed on to the pages, nodes and tables.
    void setPrompts(UserPrompts *prompts);
    UserPrompts *prompts() const override;
    // The display page of the main window that shows this display (its property table,
    // delegate and actions); none without one. Its undo and redo actions act on this display.
    void setWindow(DisplayMainWindow *window);
    DisplayMainWindow *window() const;
    // The variables of the project's last build the image binds its items to; none binds nothing.
    void setCompiledVariables(const VarCsvToMap *table) { m_compiledVariables = table; }
    const VarCsvToMap *compiledVariables() const override { return m_compiledVariables; }
    // The project's variable picker, for the variable rows of the properties; none picks nothing.
    void setVariableAssistant(VariableAssistant *assistant) { m_variableAssistant = assistant; }
    VariableAssistant *variableAssistant() const { return m_variableAssistant; }
    bool chooseVisibility(const QList<int> &dataTypes, const QStringList &choices, QString *choice,
                          QString *variable) override;
    DisplayTreeWidget *displayTree() const { return m_tree; }
    int pageIndex(const QString &name) const;
    QList<QPair<QString, QString>> enumerations() const;
    QList<QPair<QString, QString>> imageLists() const;
    QStringList enumNames() const;
    QStringList imageListNames() const;
    // The place of a name among them, 0 when it is none of them.
    int enumIndex(const QString &name) const;
    int imageListIndex(const QString &name) const;
    // The description of an enumeration, empty for none.
    QString enumFirstDescription(const QString &name) const;
    QStringList stringListNames() const;
    DisplayStringListComponent *addStringList(const QString &name);
    DisplayStringListComponent *findStringList(const QString &name) const;
    QStringList editStringList(const QString &name);
    void removeStringList(DisplayStringListComponent *list);
    DisplayPageComponent *currentPageComponent() const;
    QMultiMap<QString, QString> globalVariables(const QList<int> &kinds, const QList<int> &types) const;

    PageRootComponent *pageRoot() const { return m_pageRoot; }
    EnumerativesRootComponent *enumRoot() const { return m_enumRoot; }
    ImageListRootComponent *imageListRoot() const { return m_imageListRoot; }
    StringListRootComponent *stringListRoot() const { return m_stringListRoot; }

    int insertMode() const { return m_insertMode; }
    void setInsertMode(int mode) { m_insertMode = mode; }
    QString insertImagePath() const { return m_insertImagePath; }
    void setInsertImagePath(const QString &path) { m_insertImagePath = path; }

    void sendToBack();
    void bringToFront();
    void alignTop();
    void alignLeft();
    void alignRight();
    void alignBottom();
    void renameVariable(const QString &newName, const QString &oldName);

    // The display image: header and the four sections.
    QByteArray buildDisplayImage();
    QByteArray pagesToBytes();
    // Writes "lcd.bin" into <folder>/build and <folder>/buildx86 (the open
    // project's folder when none is given); a failed write is a build error.
    bool writeDisplayImage(const QString &projectFolder = QString());

    // The open project the display belongs to; none for a display read on its own.
    void setProjectContext(ProjectContext *context) { m_project = context; }

    // What of "display.xml" was not read, and where it is kept.
    const PartlyReadFile &partlyRead() const { return m_readNotes; }

public slots:
    void redoPage();
    void undoPage();
    void subWindowActivatedSlot();

private:
    void read(const QString &path, const QString &password, UserPrompts &prompts);

    PageRootComponent *m_pageRoot = nullptr;
    EnumerativesRootComponent *m_enumRoot = nullptr;
    ImageListRootComponent *m_imageListRoot = nullptr;
    StringListRootComponent *m_stringListRoot = nullptr;
    QList<DisplayGraphicsScene *> m_pages;
    QList<DisplayPageComponent *> m_pageNodes;
    int m_insertMode = 0;
    // The editor window's widgets; the window outlives every display.
    DisplayTreeWidget *m_tree;
    MyMdiArea *m_mdiArea;
    QTableView *m_propertyTable;
    QString m_insertImagePath;
    QPointer<DisplayMainWindow> m_window;
    QPointer<QAction> m_redoAction;
    QPointer<QAction> m_undoAction;
    PartlyReadFile m_readNotes;
    ProjectContext *m_project = nullptr;
    UserPrompts *m_prompts = nullptr;
    const VarCsvToMap *m_compiledVariables = nullptr;
    VariableAssistant *m_variableAssistant = nullptr;
};
