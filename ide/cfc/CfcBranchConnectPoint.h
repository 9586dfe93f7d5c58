// Branch points (one line in, two out) and connector pairs (a connector that
// receives a line and its continuation that starts the line again).
#pragma once

#include "CfcGraphicsObject.h"


// Declares the items that split a line or interrupt it: a branch point with one input and two
// outputs, and the two ends of a connector pair. Lines are held as plain pointers that attachLine
// and detachLine set and clear; a null pointer means no line is there. The pair ends share a base
// class with the line, the index shown as the label and the name from the file, while each
// subclass adds its partner, its pin position and its outline. Partner links are set separately on
// each end, so code that pairs two ends must set both.
class CfcBranchConnectPoint : public CfcElementWithPins
{
    Q_OBJECT
public:
    explicit CfcBranchConnectPoint(QGraphicsItem *parent = nullptr);

    int elementType() const override { return BranchPointType; }
    void deleteElement() override;
    void saveToXml(const XmlOut &parent) const override;

    // All three pins lie on the item's origin, so every attached line meets at the item's
    // position.
    QPoint pinConnectPoint(const PinTypeAndInex &) const override { return QPoint(0, 0); }
    void detachLine(const PinTypeAndInex &pin, CfcLineElement *line) override;
    PinTypeAndInex pinAt(const QPoint &point) const override;
    void attachLine(const PinTypeAndInex &pin, CfcLineElement *line) override;
    bool isPinFree(const PinTypeAndInex &pin) const override;
    int lineCount(const PinTypeAndInex &pin) const override;
    QList<CfcLineElement *> allLines() const override;

    // Centred on the origin because the pins and the painted dot are there.
    QRectF boundingRect() const override { return QRectF(-5, -5, 10, 10); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    CfcLineElement *inputLine() const { return m_inputLine; }
    CfcLineElement *output1Line() const { return m_output1Line; }
    CfcLineElement *output2Line() const { return m_output2Line; }

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    CfcLineElement **slot(const PinTypeAndInex &pin);
    CfcLineElement *const *slot(const PinTypeAndInex &pin) const;

    CfcLineElement *m_inputLine = nullptr;
    CfcLineElement *m_output1Line = nullptr;
    CfcLineElement *m_output2Line = nullptr;
    // Set and cleared by the hover handlers; paint draws the frame around the dot while it is
    // true.
    bool m_hovered = false;
};

// Shared part of connector and continuation: partner, pair index, one line.
class CfcConnectorPairEnd : public CfcElementWithPins
{
    Q_OBJECT
public:
    explicit CfcConnectorPairEnd(QGraphicsItem *parent = nullptr);

    void deleteElement() override;
    void detachLine(const PinTypeAndInex &, CfcLineElement *line) override
    {
        // A null line detaches whatever is held; any other line must be the one held here, or
        // nothing changes.
        if (!line || m_line == line)
            m_line = nullptr;
    }
    // Pair ends offer no pin to the mouse and report it as taken, so a drawn connection cannot end
    // on them. Lines arrive through attachLine, which replaces the pointer without asking
    // isPinFree.
    PinTypeAndInex pinAt(const QPoint &) const override { return PinTypeAndInex(); }
    void attachLine(const PinTypeAndInex &, CfcLineElement *line) override { m_line = line; }
    bool isPinFree(const PinTypeAndInex &) const override { return false; }
    // A fixed answer that does not depend on m_line; use line() to learn whether a line is
    // attached.
    int lineCount(const PinTypeAndInex &) const override { return 1; }
    QList<CfcLineElement *> allLines() const override;
    QRectF boundingRect() const override { return QRectF(0, 0, 60, 20); }

    int myIndex() const { return m_myIndex; }
    void setMyIndex(int index) { m_myIndex = index; }
    CfcLineElement *line() const { return m_line; }
    // Built from the pair index on each call, so index 3 gives "C3" and a new index shows at the
    // next repaint.
    QString label() const { return QStringLiteral("C%1").arg(m_myIndex); }
    // The name read from the file, used to pair ends without a stored index.
    QString storedName() const { return m_storedName; }
    void setStoredName(const QString &name) { m_storedName = name; }

protected:
    void paintEnd(QPainter *painter, const QPolygon &outline, const QLine &stub, const QRect &labelBox);
    void writePairAttributes(const XmlOut &element) const;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

    // Stays -1 until a pair index is assigned.
    int m_myIndex = -1;
    CfcLineElement *m_line = nullptr;
    QString m_storedName;
};

// Each end points to the other's class, so one of them has to be declared ahead.
class CfcBreakInBlock;

class CfcBreakOutBlock : public CfcConnectorPairEnd
{
    Q_OBJECT
public:
    using CfcConnectorPairEnd::CfcConnectorPairEnd;
    int elementType() const override { return ConnectorType; }
    void saveToXml(const XmlOut &parent) const override;
    // Middle of the left edge, where the incoming line ends. The separate command relies on this
    // offset when it places the connector.
    QPoint pinConnectPoint(const PinTypeAndInex &) const override { return QPoint(0, 10); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    CfcBreakInBlock *partner() const { return m_partner; }
    // Sets this direction only; the partner's own pointer is left as it was.
    void setPartner(CfcBreakInBlock *partner) { m_partner = partner; }

private:
    CfcBreakInBlock *m_partner = nullptr;
};

class CfcBreakInBlock : public CfcConnectorPairEnd
{
    Q_OBJECT
public:
    using CfcConnectorPairEnd::CfcConnectorPairEnd;
    int elementType() const override { return ContinuationType; }
    void saveToXml(const XmlOut &parent) const override;
    // Middle of the right edge, where the line starts again. The separate command subtracts this
    // same offset, so the two must change together.
    QPoint pinConnectPoint(const PinTypeAndInex &) const override { return QPoint(60, 10); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    CfcBreakOutBlock *partner() const { return m_partner; }
    void setPartner(CfcBreakOutBlock *partner) { m_partner = partner; }

private:
    CfcBreakOutBlock *m_partner = nullptr;
};
