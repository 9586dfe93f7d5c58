// The CFC body inside "plc.xml": the reader of one item element, the field
// readers and the lines read before their items are resolved.
#pragma once

#include <QDomElement>
#include <QList>
#include <QPoint>
#include <QString>

#include "foundation/XmlOut.h"

class CfcElementWithLocalId;
class PouInterfaceStore;

struct PendingConnection
{
    int sourceLocalId = 0;
    QString sourcePin;
    int targetLocalId = 0;
    QString targetPin;
    QList<QPoint> bendPoints;
    // The item that holds the connectionPointIn; ids can be renumbered on load.
    CfcElementWithLocalId *target = nullptr;
};

// The item for one element, its input-side records appended; null when the
// element is not accepted.
CfcElementWithLocalId *createCfcElementFromXml(
    const QDomElement &element, QList<PendingConnection> &pending, const PouInterfaceStore *store);

int readLocalId(const QDomElement &element);
int readMyIndex(const QDomElement &element);
// Both coordinates as numbers, rounded to whole units.
bool readPosition(const QDomElement &element, QPoint *position);
QString readExpression(const QDomElement &element);
// The text of every CDATA section and text node of the comment's paragraph.
QString readCommentText(const QDomElement &element);
// The drawn line, or else a lone logical connection, of a connectionPointIn.
bool readGraphicsConnection(const QDomElement &pointIn, PendingConnection *record);
QList<QPoint> readBendPoints(const QDomElement &graphicsConnection);

// Writers shared by the items.
void writePosition(const XmlOut &element, const QPointF &position);
// The text in CDATA sections, split so that no "]]>" ends one early.
void appendCData(const XmlOut &element, const QString &text);
