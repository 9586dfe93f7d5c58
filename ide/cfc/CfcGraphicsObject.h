// The class tree shared by every item of a CFC diagram: local id, error mark,
// the pin interface through which items and lines are joined, and the pin map
// with hover state of variables and blocks.
#pragma once

#include <QDomElement>
#include <QGraphicsObject>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>

#include "foundation/XmlOut.h"

class CFCgraphicsScene;
class CfcLineElement;
class CfcBreakOutBlock;
class CfcBreakInBlock;
class QPainter;

// One pin of an item: (kind, index). The null key is (-2, 0).
struct PinTypeAndInex
{
    enum Kind {
        NoPin = -2,
        ConnectorPin = -1,
        EnPin = 0,
        InputPin = 1,
        EnoPin = 2,
        OutputPin = 3,
        VarOutputPin = 4,
        VarInputPin = 5,
        BranchInputPin = 6,
        BranchOutputPin1 = 7,
        BranchOutputPin2 = 8
    };

    PinTypeAndInex() = default;
    PinTypeAndInex(int kind_, int index_) : kind(kind_), index(index_) { }

    int kind = NoPin;
    int index = 0;

    bool isNull() const { return kind == NoPin; }
    void clear() { *this = PinTypeAndInex(); }
    bool isInputSide() const { return kind == EnPin || kind == InputPin || kind == VarInputPin || kind == BranchInputPin; }
    bool isOutputSide() const
    {
        return kind == EnoPin || kind == OutputPin || kind == VarOutputPin || kind == BranchOutputPin1
            || kind == BranchOutputPin2;
    }
    bool isBranchPin() const { return kind >= BranchInputPin && kind <= BranchOutputPin2; }
    bool operator==(const PinTypeAndInex &o) const { return kind == o.kind && index == o.index; }
    bool operator!=(const PinTypeAndInex &o) const { return !(*this == o); }
    bool operator<(const PinTypeAndInex &o) const { return kind != o.kind ? kind < o.kind : index < o.index; }
};
Q_DECLARE_METATYPE(PinTypeAndInex)

// The build-error mark of an item: 0 none, 1 the whole item, 2 the pin named text.
struct ErrorMark
{
    int kind = 0;
    QString text;
};

constexpr int GridSize = 20;
int gridTruncate(int value);
QPoint gridTruncate(const QPoint &point);
QPoint gridRound(const QPointF &point);
QPoint roundedPoint(const QPointF &point);

// Pen width in device pixels that grows only in whole steps with the zoom.
void setCosmeticPenWidth(QPainter *painter, int width);

// Execution-order state of blocks, output and in-out variables.
class ExcuteOrderInterface
{
public:
    virtual ~ExcuteOrderInterface() = default;
    virtual QList<ExcuteOrderInterface *> predecessors() const = 0;
    virtual bool isSink() const = 0;

    int order() const { return m_order; }
    void setOrder(int order) { m_order = order; }
    bool isVisited() const { return m_visited; }
    void setVisited(bool visited) { m_visited = visited; }
    void resetOrder()
    {
        m_visited = false;
        m_order = -1;
    }

private:
    bool m_visited = false;
    int m_order = -1;
};

class CfcGraphicsObject : public QGraphicsObject
{
    Q_OBJECT
public:
    enum ElementType {
        LineType = 1,
        BlockType = 2,
        InputVarType = 3,
        OutputVarType = 4,
        InOutVarType = 5,
        ConstantType = 6,
        CommentType = 7,
        BranchPointType = 8,
        ConnectorType = 9,
        ContinuationType = 10
    };

    explicit CfcGraphicsObject(QGraphicsItem *parent = nullptr);
    virtual int elementType() const { return 0; }
    virtual void deleteElement() = 0;

    CFCgraphicsScene *cfcScene() const;
    bool isConnecting() const;
    bool isConnectingFromLine() const;

protected:
    // The item's own menu, and the edit dialog of comments and variables.
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
};

bool isVarOrBlock(const CfcGraphicsObject *item);

class CfcElementWithLocalId : public CfcGraphicsObject
{
    Q_OBJECT
public:
    explicit CfcElementWithLocalId(QGraphicsItem *parent = nullptr);

    int localId() const { return m_localId; }
    void setLocalId(int id) { m_localId = id; }
    ErrorMark errorMark() const { return m_errorMark; }
    void setErrorMark(const ErrorMark &mark);

    virtual void saveToXml(const XmlOut &parent) const = 0;
    virtual int sortY() const;

    // Writes the connection of one line into a connectionPointIn.
    void writeConnections(const CfcLineElement *line, const XmlOut &pointIn) const;
    // The element written for this item below parent, with localId set.
    XmlOut appendItemElement(const XmlOut &parent, const QString &tag) const;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    int m_localId = 0;
    ErrorMark m_errorMark;
};

class CfcElementWithPins : public CfcElementWithLocalId
{
    Q_OBJECT
public:
    explicit CfcElementWithPins(QGraphicsItem *parent = nullptr);

    virtual QPoint pinConnectPoint(const PinTypeAndInex &pin) const = 0;
    virtual void detachLine(const PinTypeAndInex &pin, CfcLineElement *line) = 0;
    virtual QList<CfcLineElement *> downstreamLines() const { return {}; }
    virtual PinTypeAndInex pinAt(const QPoint &point) const = 0;
    virtual QString pinName(const PinTypeAndInex &) const { return QString(); }
    virtual void attachLine(const PinTypeAndInex &pin, CfcLineElement *line) = 0;
    virtual bool isPinFree(const PinTypeAndInex &pin) const = 0;
    virtual int lineCount(const PinTypeAndInex &pin) const = 0;
    // Every line attached at any pin, each once.
    virtual QList<CfcLineElement *> allLines() const = 0;
};

struct PinEntry
{
    bool negated = false;
    QList<CfcLineElement *> lines;
};

class CfcElementVarAndBlockBase : public CfcElementWithPins
{
    Q_OBJECT
public:
    explicit CfcElementVarAndBlockBase(QGraphicsItem *parent = nullptr);

    void detachLine(const PinTypeAndInex &pin, CfcLineElement *line) override;
    void attachLine(const PinTypeAndInex &pin, CfcLineElement *line) override;
    bool isPinFree(const PinTypeAndInex &pin) const override;
    int lineCount(const PinTypeAndInex &pin) const override;
    QList<CfcLineElement *> allLines() const override;
    bool hasLines(const PinTypeAndInex &pin) const;
    QList<CfcLineElement *> linesAt(const PinTypeAndInex &pin) const { return m_pins.value(pin).lines; }

    CfcLineElement *firstLine() const;
    QList<CfcBreakOutBlock *> connectedConnectors() const;
    QList<CfcBreakInBlock *> connectedContinuations() const;
    virtual int itemHeight() const = 0;
    virtual int updateWidth() = 0;
    virtual void paintBackground(QPainter *painter);
    virtual QRectF textRect() const = 0;
    virtual QRect pinRect(const PinTypeAndInex &pin) const = 0;

    int width() const { return m_width; }
    PinTypeAndInex hoveredPin() const { return m_hoveredPin; }
    const QMap<PinTypeAndInex, PinEntry> &pins() const { return m_pins; }
    // Moves the start of every line at an output-side pin to the pin's point.
    void updateOutputLines();

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    // A point strictly inside the cell.
    static bool strictlyInside(const QRect &cell, const QPoint &point);
    void drawHoverFrame(QPainter *painter) const;

    int m_width = 0;
    PinTypeAndInex m_hoveredPin;
    PinTypeAndInex m_pressedPin;
    QMap<PinTypeAndInex, PinEntry> m_pins;
};
