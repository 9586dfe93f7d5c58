// The graphics items of a ladder body: the
// block title and the network headers with their title and comment texts, the
// canvas of each network, one item per ladder element and the variable texts.
// The items show the rung graph of LdNetwork; an edit rebuilds the items of
// its network.
#pragma once

#include <QGraphicsObject>
#include <QGraphicsTextItem>
#include <QPointer>

#include "LdSideItem.h"

class BlockNodeInterface;
class ContactPinElement;
class InputLdPinBlock;
class QMimeData;
class QTimer;
class SubPinElement;
class QDialog;
class LdBasicBlock;
class LdCanvas;
class LdElementTypeInterface;
class LdGraphicsScene;
class LdManager;
class LdNetwork;
class LdVariableEditor;
class LdOrElement;
class LdPinBase;
class ParallelNodeInterface;

// The title of a header: one line, whitespace simplified, "....." while empty.
class LdNetworkTileElement : public QGraphicsTextItem
{
    Q_OBJECT

public:
    explicit LdNetworkTileElement(const QString &title, QGraphicsItem *parent);
    void setTitle(const QString &text);
    QString title() const { return m_title; }
    bool isEditing() const { return m_editing; }
    QRectF boundingRect() const override { return QRectF(0, 2, 600, 20); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void titleEdited(const QString &oldText, const QString &newText);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QString m_title;
    QString m_titleAtStart;
    bool m_editing = false;
};

// The comment of a header: several lines kept as typed, "comment" while empty.
class LdNetworkCommentElement : public QGraphicsTextItem
{
    Q_OBJECT

public:
    LdNetworkCommentElement(class LdNetworkBaseElement *owner, const QString &comment);
    void setComment(const QString &text);
    QString comment() const { return m_comment; }
    bool isEditing() const { return m_editing; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void commentEdited(const QString &oldText, const QString &newText);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void checkHeight();

    LdNetworkBaseElement *m_owner;
    QString m_comment;
    QString m_commentAtStart;
    bool m_editing = false;
    int m_layoutHeight = 0;
};

// Block title and network headers: the grey bar, the collapse box, title and comment.
class LdNetworkBaseElement : public QGraphicsObject
{
    Q_OBJECT

public:
    LdNetworkBaseElement(const QString &title, const QString &comment, int titleX);
    virtual int elementType() const = 0;
    virtual LdManager *manager() const = 0;
    // -1 for the block title.
    virtual int networkIndex() const = 0;
    virtual int height() const = 0;
    virtual void applyCollapsed();
    void toggleCollapsed();
    void setCollapsed(bool on);
    bool isCollapsed() const { return m_collapsed; }
    LdNetworkTileElement *titleItem() const { return m_title; }
    LdNetworkCommentElement *commentItem() const { return m_comment; }
    QRectF boundingRect() const override { return QRectF(0, 0, 10000, 22); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void handleTitleEditedWithUndo(const QString &oldText, const QString &newText);
    void handleCommentEditedWithUndo(const QString &oldText, const QString &newText);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    // The press chose the selection; the default release would toggle it once more.
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    virtual QString label() const = 0;

    bool m_collapsed = false;
    LdNetworkTileElement *m_title;
    LdNetworkCommentElement *m_comment;
};

class LdBlockTitleElement : public LdNetworkBaseElement
{
    Q_OBJECT

public:
    LdBlockTitleElement(LdManager *manager, const QString &title, const QString &comment);
    int elementType() const override { return 0; }
    LdManager *manager() const override { return m_manager; }
    int networkIndex() const override { return -1; }
    int height() const override;

protected:
    QString label() const override { return QStringLiteral("Block title:"); }

private:
    LdManager *m_manager;
};

class LdNetElement : public LdNetworkBaseElement
{
    Q_OBJECT

public:
    explicit LdNetElement(LdNetwork *network);
    int elementType() const override { return 1; }
    LdManager *manager() const override;
    int networkIndex() const override;
    int height() const override;
    void applyCollapsed() override;
    LdNetwork *network() const { return m_network; }
    LdCanvas *canvas() const { return m_canvas; }
    // Deletes the element items and makes them again from the network.
    void rebuildItems();
    // The network was laid out again with the same elements: its items move to their places.
    void followLayout();
    // "Compile": the network's Structured Text and its errors, read only, in a dialog "Network %1".
    QDialog *showCompileDialog();

public slots:
    void adjustCanvasPos();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    QString label() const override;

private:
    LdNetwork *m_network;
    LdCanvas *m_canvas;
};

class LdElementItem;

// The area of a network's elements below its comment.
class LdCanvas : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit LdCanvas(QGraphicsItem *parent);
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    LdNetElement *netElement() const;
    LdGraphicsScene *ldScene() const;
    bool isCurrent() const;
    void invalidateRect() { m_rectDirty = true; prepareGeometryChange(); }
    void setLastSelectedItem(QGraphicsItem *item);
    QGraphicsItem *lastSelectedItem() const;
    void rubberBandSelect(const QRectF &sceneRect, bool toggle);
    void deselectHeaders();
    void clearRubberBandItems() { m_rubberBandItems.clear(); }
    // The item that shows an element of the network; null when there is none.
    LdElementItem *itemOf(const LdElementTypeInterface *element) const;
    QList<LdElementItem *> elementItems() const;
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    int m_zoom = 100;
    mutable bool m_rectDirty = true;
    mutable QRectF m_cachedRect;
    bool m_hovered = false;
    QPointer<QGraphicsObject> m_lastSelected;
    QList<QGraphicsItem *> m_rubberBandItems;
};

// One ladder element on a canvas: contact, coil, empty block, mother line,
// vertical line or block call. It draws the element and the wires leaving it,
// selects on press, accepts drops and offers "Delete".
class LdElementItem : public QGraphicsObject, public LdConnectTarget
{
    Q_OBJECT

public:
    LdElementItem(LdElementTypeInterface *element, LdCanvas *canvas);
    LdElementTypeInterface *element() const { return m_element; }
    // Its element was laid out again: the item, its texts and side items take its place and size.
    void followModel();
    int elementType() const;
    LdNetwork *network() const;
    BlockNodeInterface *blockNode() const;
    ParallelNodeInterface *parallelNode() const;
    // A pin of a block call and its pin block (null for other items).
    LdPinBase *pin() const;
    BlockNodeInterface *pinBlockNode() const;
    void setCurrentMark(bool on)
    {
        m_current = on;
        update();
    }
    bool isCurrentMark() const { return m_current; }
    void setHovered(bool on);
    // A contact's or coil's pins and a wired pin's stub (null where there is none).
    ContactPinElement *leftPinItem() const { return m_leftPin; }
    ContactPinElement *rightPinItem() const { return m_rightPin; }
    SubPinElement *stubItem() const { return m_stub; }
    QRectF boundingRect() const override { return m_rect; }
    // A contact's or coil's symbol area, where the choosers' corners and bands lie; empty for other items.
    QRectF symbolRect() const;
    // A block call's box below its instance name, what its selection fills and its power outlines; empty for other items.
    QRectF bodyRect() const;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // The drop of a "Contact" or "Coil" instruction, as the drop event does it.
    bool dropInstruction(const QString &format, const QString &instruction);
    // A function or function block dropped on the item: one undoable insertion.
    bool dropBlock(const QString &blockName, bool special);
    // "Delete" of the context menu: one undoable deletion.
    bool deleteWithUndo();
    // The "Set Param" dialog of a special-function call; accepted changes are one
    // step. The item may be gone afterwards (the canvas is rebuilt).
    bool editSpecialParameters();
    bool canDelete() const;
    // "Delete" on a contact's right pin: its output cut from a shared junction.
    bool detachOutputWithUndo();

protected:
    void connectStateChanged() override { update(); }
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void updateGeometryFromModel();
    LdBasicBlock *basicBlock() const;
    void showInstructionChooser();
    void showDataTypeChooser();
    QPointer<QTimer> m_instructionHoverTimer;
    QPointer<QTimer> m_dataTypeHoverTimer;
    ContactPinElement *m_leftPin = nullptr;
    ContactPinElement *m_rightPin = nullptr;
    SubPinElement *m_stub = nullptr;

    LdElementTypeInterface *m_element;
    QRectF m_rect;
    bool m_current = false;
    bool m_hovered = false;
    bool m_dropMarked = false;
};

// The variable text above or below a contact or coil: a second
// click on it edits; Return, Enter or focus out commits; Escape cancels.
class LdVariableTextItem : public QGraphicsTextItem
{
    Q_OBJECT

public:
    // The which of a pin's parameter text.
    enum { PinText = 0 };
    LdVariableTextItem(LdVariableEditor *editor, int which, LdElementItem *owner);
    // Where its editor now stands on the owner.
    void followEditor();
    int which() const { return m_which; }
    bool isEditing() const { return m_editing; }
    QString variableName() const;
    // The name online monitoring reads and writes: a function block's output
    // pin without text stands for the instance's output.
    QString monitoredName() const;
    LdElementItem *owner() const { return m_owner; }
    // 22 for a contact's or coil's text, 18 and 19 for the texts of input and output pins.
    int elementType() const;
    // The arrow keys select a text (a click selects its owner); the frame marks it current.
    void setCurrentMark(bool on);
    bool isCurrentMark() const { return m_current; }
    // Online display: the value box under the text.
    void showMonitorValue(const QString &text, bool status);
    // Where the value box is, in the item's coordinates.
    QRectF valueBoxRect() const;
    QString monitorText() const;
    bool monitorStatus() const;
    QRectF boundingRect() const override;
    // Where the pointer hits the text: the value box, not the element's symbol while it is not edited.
    QPainterPath shape() const override;
    bool contains(const QPointF &point) const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void startEditing();
    // Ends editing: a valid operand emits textEnter, anything else shows the old text.
    void commit();
    void cancel();

signals:
    void textEnter(const QString &text);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void showModelText();
    void showTextColour();

    LdVariableEditor *m_editor;
    int m_which;
    LdElementItem *m_owner;
    bool m_editing = false;
    bool m_current = false;
    // A press on the value box: a move from there drags the value.
    bool m_boxPressed = false;
    QPointF m_boxPressAt;
};

LdCanvas *canvasOfItem(const QGraphicsItem *item);

// While one lives, a text that loses the focus commits nothing: its items are about to go.
class LdNoCommitScope
{
public:
    LdNoCommitScope();
    ~LdNoCommitScope();
    LdNoCommitScope(const LdNoCommitScope &) = delete;
    LdNoCommitScope &operator=(const LdNoCommitScope &) = delete;

private:
    bool m_was;
};

// The format of a block payload ("newBlock", "UserFc", ...), empty when there is none, and its block name.
QString ldBlockFormatOf(const QMimeData *mime);
QString ldBlockNameOf(const QMimeData *mime, const QString &format);
// A connect drag dropped on an offered target: the target goes into the scene's record;
// pinBlock is the target's pin block when it is an input pin.
void ldRecordConnectDrop(LdGraphicsScene *scene, const LdConnectTarget *target, const QMimeData *mime,
                         InputLdPinBlock *pinBlock);
