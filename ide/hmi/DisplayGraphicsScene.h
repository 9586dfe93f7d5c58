// One HMI page: its items in display order with an id map, its name, id,
// type, origin and size on the LCD, its own undo stack, the "DisplayPage"
// element of "display.xml", the item clipboard, z-order, alignment and the
// page's record in the display image.
#pragma once

#include "DisplayItemFactory.h"

#include <QDomElement>
#include <QGraphicsScene>
#include <QMap>
#include <QPoint>
#include <QUndoStack>

class DisplayGraphicsObject;
class DisplayManager;
class PartlyReadFile;
class QUndoCommand;
class UserPrompts;

class DisplayGraphicsScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit DisplayGraphicsScene(const QString &name, QObject *parent = nullptr);
    ~DisplayGraphicsScene() override;

    QString pageName() const { return m_pageName; }
    // The prompts of the display that holds the page (the rename question, the paste limit).
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    UserPrompts *prompts() const { return m_prompts; }
    // The display of the project that holds the page: its resources and compiled variables.
    void setDisplay(DisplayManager *display) { m_display = display; }
    DisplayManager *display() const { return m_display; }
    void setPageName(const QString &name) { m_pageName = name; }
    int pageId() const { return m_pageId; }
    void setPageId(int id) { m_pageId = id; }
    bool isPopPage() const { return m_isPopPage; }
    void setPopPage(bool pop) { m_isPopPage = pop; }
    bool staticRenderFlag() const { return m_staticRenderFlag; }
    void setStaticRenderFlag(bool on) { m_staticRenderFlag = on; }
    int pageX() const { return m_pageX; }
    int pageY() const { return m_pageY; }
    int xDim() const { return m_xDim; }
    int yDim() const { return m_yDim; }
    bool setPageX(int v);
    bool setPageY(int v);
    bool setXDim(int v);
    bool setYDim(int v);

    QUndoStack *undoStack() { return &m_undoStack; }
    void pushCommand(QUndoCommand *command) { m_undoStack.push(command); }
    const QList<DisplayGraphicsObject *> &itemList() const { return m_itemList; }
    void addItemToPage(DisplayGraphicsObject *item);
    // Puts the item into the scene and at the index of the item order (clamped).
    void insertItemToPage(DisplayGraphicsObject *item, int index);
    // Takes the item out of the id map, the item order and the scene.
    void takeItemFromPage(DisplayGraphicsObject *item);
    void registerItem(int id, DisplayGraphicsObject *item) { m_itemMap.insert(id, item); }
    void unregisterItem(DisplayGraphicsObject *item);
    DisplayGraphicsObject *itemById(int id) const { return m_itemMap.value(id, nullptr); }
    int nextFreeItemId() const;
    int countItemsOfType(int type) const;
    QString generateItemName(int type, const QString &baseName) const;
    qreal maxZValue() const;
    void updateUndoActions();
    void updateSelectionActions();
    QList<DisplayGraphicsObject *> selectedDisplayItems() const;
    const QList<DisplayGraphicsObject *> &selectedItemsOrderList() const { return m_selectedItemsOrderList; }

    void copySelectedItems();
    void pasteFromClipboard(const QPoint &point);
    void emitPasteItems(const QString &content, const QPoint &point, QList<int> &ids);
    QPoint cursorPos() const { return m_cursorPos; }
    void setCursorPos(const QPoint &p) { m_cursorPos = p; }

    void bringSelectedToFront();
    void sendSelectedToBack();
    void moveToLast(DisplayGraphicsObject *item);
    void moveToFirst(DisplayGraphicsObject *item);
    void moveToEnd(DisplayGraphicsObject *item, bool toFirst);
    void bringToFront(DisplayGraphicsObject *item);
    void sendToBack(DisplayGraphicsObject *item);
    void swapItems(DisplayGraphicsObject *a, DisplayGraphicsObject *b);
    void moveItemTo(DisplayGraphicsObject *item, int index);

    void alignSelectedTop();
    void alignSelectedLeft();
    void alignSelectedRight();
    void alignSelectedBottom();

    void renameVariable(const QString &newName, const QString &oldName);

    void pushPropertyChange(int id, const QString &name, const QVariant &newValue, const QVariant &oldValue, int row);
    void pushVisibleFlagChange(bool newFlag, bool oldFlag, int id);
    void pushButtonContentChange(DisplayGraphicsObject *item, const QString &content, bool isImage);
    void pushFormatTypeChange(DisplayGraphicsObject *item, int index);
    void setSetVariableState(int state) { m_setVariableState = state; }
    int setVariableState() const { return m_setVariableState; }

    void setJustInserted(bool on) { m_justInserted = on; }

    void toXml(QDomElement &parent) const;
    // display: the display the page belongs to, where a copied string list goes.
    // notes: given the values that do not read.
    static DisplayGraphicsScene *fromXml(const QDomElement &element,
                                         StringListBinding binding = StringListBinding::Keep,
                                         DisplayManager *display = nullptr, PartlyReadFile *notes = nullptr);
    static DisplayGraphicsObject *createItemFromXml(const QDomElement &element,
                                                    StringListBinding binding = StringListBinding::Copy,
                                                    DisplayManager *display = nullptr,
                                                    PartlyReadFile *notes = nullptr);
    static DisplayGraphicsObject *createItem(int type, const QMap<QString, QString> &properties, int id);

    // The page's record in the display image.
    QByteArray pageToBytes();

public slots:
    void refreshSelectedItemsOrderList();
    void pasteItem();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void alignSelected(int edge);
    void endEditMacroAfterPush();

    QList<DisplayGraphicsObject *> m_selectedItemsOrderList;
    QList<DisplayGraphicsObject *> m_itemList;
    // Items of a kind this IDE does not know, as read, each after the count of known items
    // that stood before it: a save writes them back there.
    QList<QPair<int, QDomElement>> m_unknownItems;
    QString m_pageName;
    UserPrompts *m_prompts = nullptr;
    DisplayManager *m_display = nullptr;
    bool m_staticRenderFlag = false;
    bool m_isPopPage = false;
    QMap<int, DisplayGraphicsObject *> m_itemMap;
    int m_pageId = -1;
    int m_pageX = 0;
    int m_pageY = 0;
    int m_xDim = 128;
    int m_yDim = 64;
    QUndoStack m_undoStack;
    QPoint m_lastMovePos;
    QPoint m_cursorPos;
    bool m_moveMacroOpen = false;
    bool m_deleteMacroOpen = false;
    bool m_editMacroOpen = false;
    int m_setVariableState = 1;
    bool m_justInserted = false;
    bool m_ignoreMove = false;
};
