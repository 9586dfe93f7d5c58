// The scene of a ladder body: the selection model, rubber-band selection
// inside one canvas (LdRubberBand), arrow-key navigation (LdNavigator), copy,
// paste and delete, the instruction and data-type drop-downs
// (ContactSelectCombo), zoom, and the online display. Its views are
// LdGraphicsView.
#pragma once

#include <QGraphicsScene>
#include <QPointer>

#include <functional>

#include "project/BodyManager.h"

class BlockNodeInterface;
class ContactSelectCombo;
class InputLdPinBlock;
class LdBlockTitleElement;
class LdCanvas;
class LdElementItem;
class LdElementTypeInterface;
class LdGraphicsView;
class LdManager;
class LdNetElement;
class LdNetwork;
class LdOrElement;
class LdRubberBand;
class LdSideItem;
class LiveValueSource;
class QComboBox;
class QGraphicsObject;
class QGraphicsProxyWidget;

// Where a connect drag was dropped: written by the target, read by the source when its drag has ended.
struct LdConnectRecord
{
    bool orPending = false;
    LdOrElement *orTarget = nullptr;
    bool orAbove = true;
    bool emptyPending = false;
    InputLdPinBlock *emptyPin = nullptr;
    BlockNodeInterface *emptyNode = nullptr;
    bool emptyAbove = true;
};

class LdGraphicsScene : public QGraphicsScene, public CanMonitoredGraphicInterface
{
    Q_OBJECT

public:
    explicit LdGraphicsScene(LdManager *manager, QObject *parent = nullptr);
    ~LdGraphicsScene() override;
    LdManager *manager() const { return m_manager; }

    // Headers for the manager's networks, made or dropped as they come and go.
    void syncNetworks();
    void rebuildNetwork(LdNetwork *network);
    // Stacks the headers and sets the scene rectangle: (0, 0, sceneWidth, below the last header + 200).
    void relayoutNetworks();
    // The widest canvas at the zoom, with a margin; never less than 736.
    int sceneWidth() const;
    // The right rails of all networks at one x; the networks that move are laid out again
    // and their items follow.
    void alignRightRails();
    LdNetElement *headerOf(const LdNetwork *network) const;
    const QList<LdNetElement *> &headers() const { return m_headers; }
    LdBlockTitleElement *blockTitleItem() const { return m_blockTitle; }
    // The item of an element anywhere in the body.
    LdElementItem *itemOf(const LdElementTypeInterface *element) const;

    void selectItem(QGraphicsItem *item, bool clearOthers);
    void setLastSelectedItem(QGraphicsItem *item);
    QGraphicsItem *lastSelectedItem() const;
    void setCurrentCanvas(LdCanvas *canvas);
    LdCanvas *currentCanvas() const { return m_currentCanvas; }
    bool isActive() const { return m_active; }
    QColor selectionColor() const;
    void setZoom(int percent);
    LdGraphicsView *ldView() const;
    // After a text's undo or redo: the network's items again, the element whose
    // text it is selected (unless select is false: the selection stays) and the
    // text shown in every view with margins of 50.
    void showEditedText(LdNetwork *network, LdElementTypeInterface *element, int which, bool select);
    // The same for a title or comment of a network (index) or of the block title (-1).
    void showEditedHeader(int index, bool title);
    // The one selected element item, or null.
    LdElementItem *singleSelectedElement() const;
    // The one selected pin of a contact or coil or stub of a block pin, or null.
    LdSideItem *singleSelectedSideItem() const;

    ContactSelectCombo *instructionCombo() const { return m_instructionCombo; }
    ContactSelectCombo *dataTypeCombo() const { return m_dataTypeCombo; }
    bool showInstructionCombo(LdElementItem *item, const QPointF &point);
    bool showDataTypeCombo(LdElementItem *item, const QPointF &point);

    // The arrow keys: the selection moves from the last selected item along the
    // rung to its neighbour, else to the element found by the probe; null when nothing moved.
    enum Direction { Left, Right, Up, Down };
    QGraphicsItem *moveSelectionLeft();
    QGraphicsItem *moveSelectionRight();
    QGraphicsItem *moveSelectionUp();
    QGraphicsItem *moveSelectionDown();
    // The first element of the item's network met going from the item's edge in
    // steps of 10; past the canvas the previous (up) or next (right, down) network's left line.
    QGraphicsItem *probeNeighbour(QGraphicsItem *item, Direction direction) const;

    // Copy, paste and delete of the selection.
    bool canCopy() const;
    bool canPaste() const;
    bool canDelete() const;
    void copySelection();
    bool pasteClipboard();
    void deleteSelection();
    // Where new and copied networks go: behind the last selected network header,
    // before the first network when only the block title is selected, else behind
    // the network of the current canvas; -1 when nothing says where.
    int networkInsertIndex() const;
    // The selected item that copied elements would be pasted at; null when none may be.
    // An element item, a contact pin or a pin stub.
    QGraphicsObject *elementPasteAnchor() const;

    // Online display.
    void setMonitoring(bool on) override;
    void refreshMonitorView() override;
    QList<quint32> visibleMonitorItems() const override;
    void setMonitorInstances(const QStringList &instances) override;
    bool isMonitoring() const { return m_monitoring; }
    // Its networks on or off line as the scene is; a view attached calls it, as
    // switching with no view changes only the scene's flag.
    void showMonitoring();
    // The live values: its manager's.
    LiveValueSource *monitorSource() const;
    // Writes a value as the double-click does: the prompt, the normalised value, the write.
    bool writeVariableInteractively(const QString &variable);
    QString instancePrefix() const;
    QComboBox *instanceCombo() const { return m_instanceCombo; }
    int debugIndexOf(const QString &name) const;
    // Connect drags: the targets are marked while the drag runs; the edit follows its end.
    LdConnectRecord &connectRecord() { return m_connect; }
    void runEmptyConnectDrag(LdElementItem *source, QWidget *widget);
    void runJunctionConnectDrag(LdElementItem *source, QWidget *widget);
    // The connect drag of a line: its targets above (up) and below (down) are offered.
    void runLineConnectDrag(LdNetwork *network, LdOrElement *line, bool up, bool down, QWidget *widget);
    // A shown value dragged off its box: the variable, with the chosen instance's
    // path, goes to whatever takes it, the watch window.
    void runValueDrag(const QString &name, QWidget *widget);
    // The networks shown in a scene rectangle, collapsed ones skipped.
    QList<LdNetElement *> networksInRect(const QRectF &rect) const;

public slots:
    void handleMonitorInstanceChanged(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QGraphicsItem *moveTo(QGraphicsItem *item);
    QGraphicsItem *moveSelection(Direction direction);

    LdManager *m_manager;
    LdBlockTitleElement *m_blockTitle = nullptr;
    QList<LdNetElement *> m_headers;
    ContactSelectCombo *m_instructionCombo;
    ContactSelectCombo *m_dataTypeCombo;
    bool m_rubberActive = false;
    QPointF m_pressPos;
    LdRubberBand *m_rubberBand = nullptr;
    QPointer<LdCanvas> m_rubberCanvas;
    QPointer<QGraphicsObject> m_lastSelected;
    QPointer<LdCanvas> m_currentCanvas;
    bool m_active = false;
    bool m_monitoring = false;
    QComboBox *m_instanceCombo = nullptr;
    QGraphicsProxyWidget *m_instanceProxy = nullptr;
    LdConnectRecord m_connect;
};
