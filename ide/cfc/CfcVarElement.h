// Input, output and in-out variables and constants of a CFC diagram.
#pragma once

#include <QFont>
#include <QPainterPath>

#include "CfcGraphicsObject.h"
#include "MonitorImpl.h"

// Each concrete class fixes its kind, pins and width constant in its constructor and supplies an
// outline and a text box. Hit areas, connect points and stubs then follow from the two pin flags.
class CfcVarElement : public CfcElementVarAndBlockBase
{
public:
    // Kind 3 input, 4 output, 5 in-out, 6 constant; null for any other.
    static CfcVarElement *create(int kind, const QString &text);
    static QFont textFont();
    static int widthForName(const QString &text);

    QString name() const { return m_name; }
    int varKind() const { return m_varKind; }
    void setName(const QString &text);

    int itemHeight() const override { return 20; }
    // Rebuilds the outline too, but does not announce the geometry change; on an item already in a
    // scene, call prepareGeometryChange() first, as setName() does.
    int updateWidth() override;
    // The area between the two pin cells, 15 to 85 at width 100. Painting uses textBox() instead,
    // which differs by kind.
    QRectF textRect() const override { return QRectF(15, 3, m_width - 30, 14); }
    QRectF boundingRect() const override { return QRectF(0, 0, m_width, itemHeight()); }
    QRect pinRect(const PinTypeAndInex &pin) const override;
    PinTypeAndInex pinAt(const QPoint &point) const override;
    QPoint pinConnectPoint(const PinTypeAndInex &pin) const override;
    void paintBackground(QPainter *painter) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void deleteElement() override;
    const QPainterPath &outline() const { return m_outline; }

protected:
    CfcVarElement(int kind, bool leftPin, bool rightPin, int widthConstant);
    // Called from updateWidth() once m_width is set, and must derive the whole path from it.
    virtual void updateOutline() = 0;
    void drawOutline(QPainter *painter);
    void drawPinStubs(QPainter *painter, bool markLeft, bool markRight);
    // The text box inside the item and its alignment.
    virtual void textBox(QRectF *box, Qt::Alignment *align) const = 0;
    // Overrides of textBox() ask this as well, to keep the name clear of the badges: at width 100
    // an output's text ends at 74 and its first badge starts at 76.
    virtual bool showsOrderBadges() const { return false; }
    void paintBadges(QPainter *painter, int firstX, int order);
    void writeVariable(const XmlOut &parent, const QString &tag, bool withOrder, bool pointIn, bool pointOut,
                       int order) const;

    QString m_name = QStringLiteral("?");
    int m_varKind;
    // Empty until the first updateWidth(); used for both the fill and the border.
    QPainterPath m_outline;
    bool m_leftPin;
    bool m_rightPin;
    // Added to the text width before rounding, as room for pins and margins: 70 for in-out
    // variables, 64 for the others.
    int m_widthConstant;
};

// Has only a right pin and takes no part in the execution order, so a search for predecessors ends
// here.
class CfcInputVarElement : public CfcVarElement, public MonitoredItem
{
public:
    CfcInputVarElement();
    int elementType() const override { return InputVarType; }
    void saveToXml(const XmlOut &parent) const override;

    QList<MonitorPoint> monitorPoints() const override;
    QPoint monitorOrigin() const override { return roundedPoint(pos()); }

protected:
    void updateOutline() override;
    void textBox(QRectF *box, Qt::Alignment *align) const override;
};

// Shares pin side and text box with the input variable, but is not monitored and has a plain
// rectangle as its outline.
class CfcConstantElement : public CfcVarElement
{
public:
    CfcConstantElement();
    int elementType() const override { return ConstantType; }
    void saveToXml(const XmlOut &parent) const override;

protected:
    void updateOutline() override;
    void textBox(QRectF *box, Qt::Alignment *align) const override;
};

class CfcOutputVarElement : public CfcVarElement, public MonitoredItem, public ExcuteOrderInterface
{
public:
    CfcOutputVarElement();
    int elementType() const override { return OutputVarType; }
    void saveToXml(const XmlOut &parent) const override;

    QList<MonitorPoint> monitorPoints() const override;
    QPoint monitorOrigin() const override { return roundedPoint(pos()); }

    QList<ExcuteOrderInterface *> predecessors() const override;
    // Holds without looking at any lines, since there is no right pin for one to leave from.
    bool isSink() const override { return true; }

protected:
    void updateOutline() override;
    void textBox(QRectF *box, Qt::Alignment *align) const override;
    bool showsOrderBadges() const override;
};

// Passes a value on, so it can be both a successor and a predecessor in the execution order.
class CfcInOutVarElement : public CfcVarElement, public MonitoredItem, public ExcuteOrderInterface
{
public:
    CfcInOutVarElement();
    int elementType() const override { return InOutVarType; }
    void saveToXml(const XmlOut &parent) const override;
    QList<CfcLineElement *> downstreamLines() const override;

    QList<MonitorPoint> monitorPoints() const override;
    QPoint monitorOrigin() const override { return roundedPoint(pos()); }

    QList<ExcuteOrderInterface *> predecessors() const override;
    // Collects the downstream lines anew on each call, so the answer changes as soon as a line at
    // the right pin is added or removed.
    bool isSink() const override { return downstreamLines().isEmpty(); }

protected:
    void updateOutline() override;
    void textBox(QRectF *box, Qt::Alignment *align) const override;
    bool showsOrderBadges() const override;
};

// The driver of a pin with exactly one line that is not a feedback line.
ExcuteOrderInterface *pinPredecessor(const QList<CfcLineElement *> &lines);
