// A call of a function or an instance of a function block in a CFC diagram.
#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

#include "project/BlockDescription.h"
#include "CfcGraphicsObject.h"
#include "MonitorImpl.h"

class PlcPou;
class PouInterfaceStore;
class UserPrompts;
class QTimer;
struct PendingConnection;

class CfcBlockElement : public CfcElementVarAndBlockBase, public MonitoredItem, public ExcuteOrderInterface
{
    Q_OBJECT
public:
    explicit CfcBlockElement(QGraphicsItem *parent = nullptr);
    ~CfcBlockElement() override;

    static CfcBlockElement *create(const BlockDescription &description, const QString &instanceName);
    void setBlockDescription(const BlockDescription &description);
    // Fills the block from a block element; never rejects it.
    void loadFromXml(const QDomElement &element, QList<PendingConnection> &pending, const PouInterfaceStore *store);

    static QFont typeNameFont();
    static QFont pinNameFont();

    int elementType() const override { return BlockType; }
    int sortY() const override;
    void deleteElement() override;
    void saveToXml(const XmlOut &parent) const override;

    QPoint pinConnectPoint(const PinTypeAndInex &pin) const override;
    QList<CfcLineElement *> downstreamLines() const override;
    PinTypeAndInex pinAt(const QPoint &point) const override;
    QString pinName(const PinTypeAndInex &pin) const override;
    int itemHeight() const override;
    int updateWidth() override;
    void paintBackground(QPainter *painter) override;
    QRectF textRect() const override;
    QRect pinRect(const PinTypeAndInex &pin) const override;
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    virtual void paintOverlay(QPainter *) { }

    QList<MonitorPoint> monitorPoints() const override;
    QPoint monitorOrigin() const override { return roundedPoint(pos()); }

    QList<ExcuteOrderInterface *> predecessors() const override;
    bool isSink() const override { return downstreamLines().isEmpty(); }

    QString typeName() const { return m_typeName; }
    QString instanceName() const { return m_instanceName; }
    bool isFunctionBlock() const { return m_isFunctionBlock; }
    bool isExtensible() const { return m_extensible; }
    int inputCount() const { return m_inputCount; }
    int minInputCount() const { return m_minInputCount; }
    bool hasEnEno() const { return m_hasEnEno; }
    QStringList inputs() const { return m_inputs; }
    QStringList outputs() const { return m_outputs; }
    int inputPinCount() const { return m_inputs.size(); }
    QString inputPinName(int i) const { return m_inputs.value(i); }
    PinTypeAndInex inputPinByName(const QString &name) const;
    PinTypeAndInex outputPinByName(const QString &name) const;
    bool canRemoveInputPin() const { return m_extensible && m_inputCount > 0; }
    bool isPinNegated(const PinTypeAndInex &pin) const { return m_pins.value(pin).negated; }
    QMap<QString, QPoint> inputPinRows() const;
    QMap<QString, QPoint> outputPinRows() const;

    void togglePinNegation(const PinTypeAndInex &pin);
    // Appends IN<n+1> after a last input IN<n> of an extensible block.
    void addInputPin();
    // Removes the last input of an extensible block with its pin entry.
    void removeInputPin();
    // Shows or hides EN/ENO; hiding forgets both pin entries. Their lines are
    // deleted beforehand by the undoable "Enable EN/ENO pins" macro.
    void toggleEnEno();
    // "Increase pins" and "Decrease pins" of the programming window follow this
    // block while it is the one selected item.
    void updatePinActions() const;
    // The pin tool tip's timer while the pointer rests on a pin; null otherwise.
    QTimer *tipTimer() const { return m_tipTimer; }
    // The block state a deleted block is restored from.
    struct State
    {
        QString typeName;
        bool extensible = false;
        int inputCount = 0;
        int minInputCount = 0;
        bool isFunctionBlock = false;
        QString instanceName;
        bool hasEnEno = false;
        QStringList inputs;
        QStringList outputs;
    };
    State state() const;
    void setState(const State &state);
    void setInstanceName(const QString &name);
    void setInstanceNameIfFunctionBlock(const QString &name);
    // The pin highlighted under a dragged variable; the null key for none.
    PinTypeAndInex dropTargetPin() const { return m_dropTargetPin; }
    void setDropTargetPin(const PinTypeAndInex &pin);
    // An identifier that the POU has no variable of, whatever the letter case;
    // a refused name shows its warning.
    static bool checkInstanceName(UserPrompts &prompts, const PlcPou *pou, const QString &name);
    bool checkInstanceName(UserPrompts &prompts, const QString &name) const;
    // Asks for a new name and renames the instance as one undo step.
    void renameInstance();
    void negatePinCommand(const PinTypeAndInex &pin);

public slots:
    // The hovered pin's tool tip from the block catalogue, at a screen position.
    void showTips(const QPoint &screenPos);

public:
    // Only the body reader sets the enable pins directly.
    void setHasEnEno(bool on) { m_hasEnEno = on; }

protected:
    // The block element of saveToXml, for the kinds that add to it.
    XmlOut writeBlock(const XmlOut &parent) const;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    // body fill, body fill while selected, outline and texts
    void setColours(const QColor &fill, const QColor &selectedFill, const QColor &pen);

private:
    void paintPins(QPainter *painter);
    void paintPin(QPainter *painter, const PinTypeAndInex &pin, bool left, int rowY, const QString &name);
    void paintBadges(QPainter *painter);
    int rows() const { return qMax(m_inputs.size(), m_outputs.size()); }
    int e() const { return m_hasEnEno ? 1 : 0; }
    int f() const { return m_isFunctionBlock ? 1 : 0; }

    QString m_typeName;
    bool m_extensible = false;
    int m_inputCount = 0;
    int m_minInputCount = 0;
    bool m_isFunctionBlock = false;
    QString m_instanceName;
    bool m_hasEnEno = false;
    QStringList m_inputs;
    QStringList m_outputs;
    PinTypeAndInex m_dropTargetPin;
    QTimer *m_tipTimer = nullptr;
    QPoint m_tipScreenPos;
    QColor m_textColor = QColor(0, 0, 128);
    QColor m_fillColor = QColor(148, 181, 218);
    QColor m_selectedFillColor = QColor(84, 117, 154);
};
