// Drawing a connection by clicks in a CFC scene: a press on a free pin, or on a
// grid point of a line, starts the rubber line; clicks fix its corners; a click
// on a free pin of the other side ends it as one undo step.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QPointer>

#include "CfcGraphicsObject.h"

class CFCgraphicsScene;
class CfcLineElement;
class DrawConnectLine;

class CfcConnectionMode
{
public:
    explicit CfcConnectionMode(CFCgraphicsScene *scene);
    ~CfcConnectionMode();
    CfcConnectionMode(const CfcConnectionMode &) = delete;
    CfcConnectionMode &operator=(const CfcConnectionMode &) = delete;

    void beginFromPin(CfcElementWithPins *item, const PinTypeAndInex &pin);
    // The drawn line ends on a free input-side pin.
    void beginFromLine(CfcLineElement *line, const QPoint &scenePoint);
    void cancel();
    // True when a connection was being drawn; the click then belongs to it.
    bool handleClick(const QPoint &point);
    // The rubber line's end follows the pointer.
    void follow(const QPoint &point);

    bool isConnecting() const { return m_connecting; }
    bool isFromLine() const { return m_fromLine; }
    DrawConnectLine *rubberLine() const { return m_rubberLine; }

private:
    void setConnecting(bool on);
    // The rubber line's last corner at the target.
    void finishRubberLine(const QPointF &end);
    void dropRubberLine();

    CFCgraphicsScene *m_scene;
    bool m_connecting = false;
    bool m_fromLine = false;
    QPointer<CfcElementWithPins> m_startItem;
    QPointer<CfcLineElement> m_startLine;
    PinTypeAndInex m_startPin;
    DrawConnectLine *m_rubberLine = nullptr;
};
