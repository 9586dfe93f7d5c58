/*
 * Turns the elements of a CFC diagram into XML and back. Reading enters at
 * createCfcElementFromXml, which picks the class by tag. A connection is not made into a line
 * there: the source is known only by its local id and may not have been read yet, so a
 * PendingConnection is appended for the caller to resolve. Writing enters at an element's
 * saveToXml, and a line is stored in the connectionPointIn of its target, while connectionPointOut
 * stays empty. The small readers answer false, 0 or an empty text for bad input and leave it to
 * their caller to drop the element.
 */
#include "CfcBodyDocument.h"
#include "LogoFbElement.h"

#include <QDomDocument>
#include <QtMath>

#include "CfcBlockElement.h"
#include "CfcBranchConnectPoint.h"
#include "CfcLineElement.h"
#include "CfcVarElement.h"
#include "CommentElement.h"
#include "project/PouInterfaceStore.h"
#include "foundation/Utils.h"

namespace {
// Takes whole decimal numbers only. A missing attribute reads as an empty text, which toInt
// refuses, so absent and malformed look the same: false, with *value untouched.
bool readInt(const QDomElement &element, const QString &name, int *value)
{
    bool ok = false;
    const int v = element.attribute(name).toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

// A coordinate as any decimal number; whole units after rounding.
bool readCoordinate(const QDomElement &element, const QString &name, int *value)
{
    bool ok = false;
    const double v = element.attribute(name).toDouble(&ok);
    if (!ok || !qIsFinite(v) || qAbs(v) > 1e9)
        return false;
    *value = qRound(v);
    return true;
}

// Finds the tag at any depth, not just among direct children, in document order. Callers that
// expect a single occurrence therefore have to check the size themselves.
QList<QDomElement> descendants(const QDomElement &element, const QString &tag)
{
    QList<QDomElement> list;
    const QDomNodeList nodes = element.elementsByTagName(tag);
    for (int i = 0; i < nodes.size(); ++i)
        list.append(nodes.at(i).toElement());
    return list;
}

// For elements with a single input. None or several connectionPointIn elements add no record, and
// targetPin keeps its default because there is no pin to choose, unlike in
// CfcBlockElement::loadFromXml.
void readConnectionOf(const QDomElement &element, int localId, QList<PendingConnection> &pending,
                      CfcElementWithLocalId *item)
{
    const QList<QDomElement> points = descendants(element, QStringLiteral("connectionPointIn"));
    if (points.size() != 1)
        return;
    PendingConnection record;
    if (readGraphicsConnection(points.first(), &record)) {
        record.targetLocalId = localId;
        record.target = item;
        pending.append(record);
    }
}

// The connectionPointIn is written even without a line, so an unconnected input still appears. Its
// connection is filled in only when exactly one line ends there.
void writePointIn(const CfcElementWithLocalId *item, const XmlOut &element, const QList<CfcLineElement *> &lines)
{
    const XmlOut pointIn = element.appendChild(QStringLiteral("connectionPointIn"));
    if (lines.size() == 1)
        item->writeConnections(lines.first(), pointIn);
}
} // namespace

// 0 stands for a missing or unreadable id. createCfcElementFromXml refuses ids below 1 except for
// blocks, which take the value as it is.
int readLocalId(const QDomElement &element)
{
    int v = 0;
    return readInt(element, QStringLiteral("localId"), &v) ? v : 0;
}

// 0 stands for a missing or unreadable index; the caller treats anything below 1 as "no index" and
// relies on the name.
int readMyIndex(const QDomElement &element)
{
    int v = 0;
    return readInt(element, QStringLiteral("myIndex"), &v) ? v : 0;
}

// Takes the first position found at any depth. Bend points use the same tag, so the savers must
// write the element's own position before its connections. *position changes only when both
// coordinates are readable.
bool readPosition(const QDomElement &element, QPoint *position)
{
    // at(0) of an empty list is a null node, so a missing position ends in the null check below.
    const QDomElement p = element.elementsByTagName(QStringLiteral("position")).at(0).toElement();
    if (p.isNull())
        return false;
    int x = 0;
    int y = 0;
    if (!readCoordinate(p, QStringLiteral("x"), &x) || !readCoordinate(p, QStringLiteral("y"), &y))
        return false;
    *position = QPoint(x, y);
    return true;
}

// Several expressions are as bad as none: both give an empty text, for which
// createCfcElementFromXml creates no variable.
QString readExpression(const QDomElement &element)
{
    const QList<QDomElement> list = descendants(element, QStringLiteral("expression"));
    return list.size() == 1 ? list.first().text() : QString();
}

QString readCommentText(const QDomElement &element)
{
    const QList<QDomElement> contents = descendants(element, QStringLiteral("content"));
    if (contents.size() != 1)
        return QString();
    // The tag is matched together with its prefix, exactly as CommentElement::saveToXml writes it.
    const QList<QDomElement> paragraphs = descendants(contents.first(), QStringLiteral("xhtml:p"));
    if (paragraphs.size() != 1)
        return QString();
    // A text holding "]]>" is written as several sections.
    QString text;
    // Sections and plain text are joined in document order, which undoes the split of appendCData:
    // "a]]" and ">b" become "a]]>b" again. Other child nodes are ignored.
    for (QDomNode n = paragraphs.first().firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isCDATASection())
            text += n.toCDATASection().data();
        else if (n.isText())
            text += n.toText().data();
    }
    return text;
}

// A point without two whole numbers is left out and the remaining ones keep their order, so one
// bad bend does not cost the whole line.
QList<QPoint> readBendPoints(const QDomElement &graphicsConnection)
{
    QList<QPoint> points;
    for (const QDomElement &p : descendants(graphicsConnection, QStringLiteral("position"))) {
        int x = 0;
        int y = 0;
        if (readInt(p, QStringLiteral("x"), &x) && readInt(p, QStringLiteral("y"), &y))
            points.append(QPoint(x, y));
    }
    return points;
}

// Prefers the drawn connection, whose refLocalId is the item the line really starts at; the
// logical one may name a different source. On false the record is untouched and must not be used.
bool readGraphicsConnection(const QDomElement &pointIn, PendingConnection *record)
{
    QList<QDomElement> found = descendants(pointIn, QStringLiteral("graphicsConnection"));
    bool drawn = true;
    if (found.isEmpty()) {
        // A document of another tool has the logical connection only: a line without bends.
        found = descendants(pointIn, QStringLiteral("connection"));
        drawn = false;
    }
    // Two connections at one input are ambiguous, so neither is taken.
    if (found.size() != 1)
        return false;
    const QDomElement c = found.first();
    int ref = 0;
    if (!readInt(c, QStringLiteral("refLocalId"), &ref))
        return false;
    record->sourceLocalId = ref;
    record->sourcePin = c.attribute(QStringLiteral("formalParameter"));
    if (drawn)
        record->bendPoints = readBendPoints(c);
    return true;
}

void writePosition(const XmlOut &element, const QPointF &position)
{
    // Whole units: the general number form turns 1000000 into an unreadable 1e+06.
    const XmlOut p = element.appendChild(QStringLiteral("position"));
    p.setIntAttribute(QStringLiteral("x"), qRound(position.x()));
    p.setIntAttribute(QStringLiteral("y"), qRound(position.y()));
}

// A CDATA section cannot contain its own end mark, so the text is cut inside each one. For "a]]>b"
// the mark is found at 1, the first section is "a]]", from becomes 3 and the rest ">b" follows. An
// empty text still yields one empty section.
void appendCData(const XmlOut &element, const QString &text)
{
    int from = 0;
    for (;;) {
        const int at = text.indexOf(QLatin1String("]]>"), from);
        if (at < 0)
            break;
        // "]]" ends one section, ">" starts the next.
        element.appendCDataSection(text.mid(from, at + 2 - from));
        from = at + 2;
    }
    element.appendCDataSection(text.mid(from));
}

// Common start of the savers: the local id written here is what the refLocalId of other elements
// points to.
XmlOut CfcElementWithLocalId::appendItemElement(const XmlOut &parent, const QString &tag) const
{
    const XmlOut e = parent.appendChild(tag);
    e.setIntAttribute(QStringLiteral("localId"), m_localId);
    return e;
}

// Writes a line at its target, first as a logical connection, then as drawn. The first refers to
// the element and pin reported by logicalSource, the second to the item where the line starts,
// with its bends. A branch point gets the drawn form only. The line must have a start item.
void CfcElementWithLocalId::writeConnections(const CfcLineElement *line, const XmlOut &pointIn) const
{
    if (elementType() != BranchPointType) {
        CfcElementWithPins *source = nullptr;
        QString pin;
        // Without a logical source only the drawn form is written, which is enough for
        // readGraphicsConnection.
        if (line->logicalSource(&source, &pin)) {
            const XmlOut c = pointIn.appendChild(QStringLiteral("connection"));
            c.setIntAttribute(QStringLiteral("refLocalId"), source->localId());
            if (!pin.isEmpty())
                c.setAttribute(QStringLiteral("formalParameter"), pin);
        }
    }
    const XmlOut g = pointIn.appendChild(QStringLiteral("graphicsConnection"));
    g.setIntAttribute(QStringLiteral("refLocalId"), line->startItem()->localId());
    const QString startPin = line->startPinName();
    if (!startPin.isEmpty())
        g.setAttribute(QStringLiteral("formalParameter"), startPin);
    for (const QPoint &p : line->bendPoints()) {
        const XmlOut b = g.appendChild(QStringLiteral("position"));
        b.setIntAttribute(QStringLiteral("x"), p.x());
        b.setIntAttribute(QStringLiteral("y"), p.y());
    }
}

// Returns the new element so that derived kinds can add to it after the common part is complete.
XmlOut CfcBlockElement::writeBlock(const XmlOut &parent) const
{
    const XmlOut e = appendItemElement(parent, QStringLiteral("block"));
    // Orders are stored counting from 1: order() 0 is written as 1.
    e.setIntAttribute(QStringLiteral("executionOrderId"), order() + 1);
    e.setAttribute(QStringLiteral("typeName"), m_typeName);
    // loadFromXml takes the mere presence of this attribute as the mark of a function block, so a
    // plain function must not get an empty one.
    if (!m_instanceName.isEmpty())
        e.setAttribute(QStringLiteral("instanceName"), m_instanceName);
    writePosition(e, pos());
    // Every save of a large project walks every pin: each one's entry is looked up once.
    const auto writePin = [&](const XmlOut &group, const PinTypeAndInex &pin, const QString &name, bool input) {
        const XmlOut v = group.appendChild(QStringLiteral("variable"));
        v.setAttribute(QStringLiteral("formalParameter"), name);
        const auto entry = m_pins.constFind(pin);
        const bool known = entry != m_pins.constEnd();
        if (known && entry->negated)
            v.setAttribute(QStringLiteral("negated"), QStringLiteral("true"));
        // An output never lists its lines; each is saved at the input it leads to.
        if (!input) {
            v.appendChild(QStringLiteral("connectionPointOut"));
            return;
        }
        const XmlOut pointIn = v.appendChild(QStringLiteral("connectionPointIn"));
        if (known && entry->lines.size() == 1)
            writeConnections(entry->lines.first(), pointIn);
    };
    const XmlOut inputs = e.appendChild(QStringLiteral("inputVariables"));
    // EN and ENO are separate pin kinds, so they do not shift the others: InputPin 0 is the first
    // entry of m_inputs with or without EN.
    if (m_hasEnEno)
        writePin(inputs, PinTypeAndInex(PinTypeAndInex::EnPin, 0), QStringLiteral("EN"), true);
    for (int i = 0; i < m_inputs.size(); ++i)
        writePin(inputs, PinTypeAndInex(PinTypeAndInex::InputPin, i), m_inputs.at(i), true);
    // Written empty; loadFromXml skips this group.
    e.appendChild(QStringLiteral("inOutVariables"));
    const XmlOut outputs = e.appendChild(QStringLiteral("outputVariables"));
    if (m_hasEnEno)
        writePin(outputs, PinTypeAndInex(PinTypeAndInex::EnoPin, 0), QStringLiteral("ENO"), false);
    for (int i = 0; i < m_outputs.size(); ++i)
        writePin(outputs, PinTypeAndInex(PinTypeAndInex::OutputPin, i), m_outputs.at(i), false);
    return e;
}

void CfcBlockElement::saveToXml(const XmlOut &parent) const { writeBlock(parent); }

// Expects a freshly created block, since pins are appended to the lists. Pin names and their
// number come from the XML, not from the catalogue; the store, which may be null, only tells
// whether the block is extensible.
void CfcBlockElement::loadFromXml(const QDomElement &element, QList<PendingConnection> &pending,
                                  const PouInterfaceStore *store)
{
    // Must precede the pins, whose pending records copy localId().
    setLocalId(readLocalId(element));
    m_typeName = element.attribute(QStringLiteral("typeName"));
    m_isFunctionBlock = element.hasAttribute(QStringLiteral("instanceName"));
    m_instanceName = element.attribute(QStringLiteral("instanceName"));
    QPoint position;
    // A block without a readable position is kept at (0, 0), while createCfcElementFromXml drops
    // other elements in that case.
    if (!readPosition(element, &position))
        position = QPoint();
    setPos(position);
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const bool inputs = child.tagName() == QLatin1String("inputVariables");
        if (!inputs && child.tagName() != QLatin1String("outputVariables"))
            continue;
        // The enable name depends on the group: "EN" among the outputs is an ordinary pin.
        const QString enable = inputs ? QStringLiteral("EN") : QStringLiteral("ENO");
        for (QDomElement v = child.firstChildElement(QStringLiteral("variable")); !v.isNull();
             v = v.nextSiblingElement(QStringLiteral("variable"))) {
            const QString name = v.attribute(QStringLiteral("formalParameter"));
            const bool negated = v.attribute(QStringLiteral("negated")) == QLatin1String("true");
            PinTypeAndInex pin;
            if (name == enable) {
                m_hasEnEno = true;
                pin = PinTypeAndInex(inputs ? PinTypeAndInex::EnPin : PinTypeAndInex::EnoPin, 0);
            } else {
                // The pin just appended, whatever else the list holds.
                QStringList &list = inputs ? m_inputs : m_outputs;
                list.append(name);
                pin = PinTypeAndInex(inputs ? PinTypeAndInex::InputPin : PinTypeAndInex::OutputPin, list.size() - 1);
            }
            // Indexing creates the pin's entry, so it is done for negated pins only; isPinNegated
            // reads a missing entry as not negated.
            if (negated)
                m_pins[pin].negated = true;
            if (!inputs)
                continue;
            for (QDomElement point = v.firstChildElement(QStringLiteral("connectionPointIn")); !point.isNull();
                 point = point.nextSiblingElement(QStringLiteral("connectionPointIn"))) {
                PendingConnection record;
                if (readGraphicsConnection(point, &record)) {
                    record.targetLocalId = localId();
                    // The pin is recorded by name, which covers EN as well as the ordinary inputs.
                    record.targetPin = name;
                    record.target = this;
                    pending.append(record);
                }
            }
        }
    }
    m_width = updateWidth();
    // The count comes from the pins just read and the minimum from the catalogue: a function
    // described with 2 inputs but stored with 4 gets m_inputCount 4 and m_minInputCount 2. EN is
    // not counted, as it is not in m_inputs.
    if (store && store->blockKind(m_typeName) == BlockDescription::LibraryFunction) {
        const BlockDescription d = store->blockDescription(m_typeName);
        if (d.extensible) {
            m_extensible = true;
            m_inputCount = m_inputs.size();
            m_minInputCount = d.inputCount;
        }
    }
}

// Shared by the variable kinds, which differ in tag and flags. The order is ignored unless
// withOrder is set, hence the -1 from kinds that have none.
void CfcVarElement::writeVariable(const XmlOut &parent, const QString &tag, bool withOrder, bool pointIn,
                                  bool pointOut, int order) const
{
    const XmlOut e = appendItemElement(parent, tag);
    // Constants share the inVariable tag with inputs; this attribute alone tells them apart when
    // read back.
    if (m_varKind == ConstantType)
        e.setAttribute(QStringLiteral("subType"), QStringLiteral("constant"));
    if (withOrder)
        e.setIntAttribute(QStringLiteral("executionOrderId"), order + 1);
    writePosition(e, pos());
    if (pointIn)
        writePointIn(this, e, linesAt(PinTypeAndInex(PinTypeAndInex::VarInputPin, 0)));
    if (pointOut)
        e.appendChild(QStringLiteral("connectionPointOut"));
    e.appendChild(QStringLiteral("expression")).appendText(m_name);
}

void CfcInputVarElement::saveToXml(const XmlOut &parent) const
{
    writeVariable(parent, QStringLiteral("inVariable"), false, false, true, -1);
}

void CfcConstantElement::saveToXml(const XmlOut &parent) const
{
    writeVariable(parent, QStringLiteral("inVariable"), false, false, true, -1);
}

void CfcOutputVarElement::saveToXml(const XmlOut &parent) const
{
    writeVariable(parent, QStringLiteral("outVariable"), true, true, false, order());
}

// Can be both target and source, so it has both connection points; its own line is stored in the
// first.
void CfcInOutVarElement::saveToXml(const XmlOut &parent) const
{
    writeVariable(parent, QStringLiteral("inOutVariable"), true, true, true, order());
}

void CommentElement::saveToXml(const XmlOut &parent) const
{
    const XmlOut e = appendItemElement(parent, QStringLiteral("comment"));
    writePosition(e, pos());
    appendCData(e.appendChild(QStringLiteral("content")).appendChild(QStringLiteral("xhtml:p")), m_text);
    // The xhtml prefix used above has to be bound to a namespace for the document to be
    // well-formed in that respect.
    parent.declareXhtml();
}

void CfcBranchConnectPoint::saveToXml(const XmlOut &parent) const
{
    const XmlOut e = appendItemElement(parent, QStringLiteral("branchPoint"));
    writePosition(e, pos());
    const XmlOut pointIn = e.appendChild(QStringLiteral("connectionPointIn"));
    if (m_inputLine)
        writeConnections(m_inputLine, pointIn);
    e.appendChild(QStringLiteral("connectionPointOut"));
}

// Both keys of the pair are stored. An end without an index writes -1, which the reader again
// takes as "no index", falling back to the name.
void CfcConnectorPairEnd::writePairAttributes(const XmlOut &element) const
{
    element.setAttribute(QStringLiteral("name"), label());
    element.setIntAttribute(QStringLiteral("myIndex"), m_myIndex);
}

// The end that receives a line, so it has a connectionPointIn, left empty while m_line is null.
void CfcBreakOutBlock::saveToXml(const XmlOut &parent) const
{
    const XmlOut e = appendItemElement(parent, QStringLiteral("connector"));
    writePairAttributes(e);
    writePosition(e, pos());
    const XmlOut pointIn = e.appendChild(QStringLiteral("connectionPointIn"));
    if (m_line)
        writeConnections(m_line, pointIn);
}

// The end that lines start from. Its tie to the connector is the name and index, not a stored
// connection.
void CfcBreakInBlock::saveToXml(const XmlOut &parent) const
{
    const XmlOut e = appendItemElement(parent, QStringLiteral("continuation"));
    writePairAttributes(e);
    writePosition(e, pos());
    e.appendChild(QStringLiteral("connectionPointOut"));
}

// Returns a new element that the caller has to take over, or null for an unknown tag or unusable
// data. Outside the block branch, refusals come before anything is allocated or added to pending,
// so a null result leaves nothing behind.
CfcElementWithLocalId *createCfcElementFromXml(
    const QDomElement &element, QList<PendingConnection> &pending, const PouInterfaceStore *store)
{
    const QString tag = element.tagName();
    if (tag == QLatin1String("block")) {
        if (element.attribute(QStringLiteral("isLogoFB")).toLower() == QLatin1String("true"))
            return LogoFbElement::createFromXml(element, pending, store);
        auto *block = new CfcBlockElement;
        block->loadFromXml(element, pending, store);
        return block;
    }
    const int localId = readLocalId(element);
    QPoint position;
    if (localId < 1 || !readPosition(element, &position))
        return nullptr;
    CfcElementWithLocalId *item = nullptr;
    bool readsConnection = false;
    if (tag == QLatin1String("comment")) {
        const QString text = readCommentText(element);
        // Missing, repeated or malformed content also arrives here as an empty text.
        if (text.isEmpty())
            return nullptr;
        item = new CommentElement(text);
    } else if (tag == QLatin1String("inVariable") || tag == QLatin1String("outVariable")
               || tag == QLatin1String("inOutVariable")) {
        const QString expression = readExpression(element);
        if (expression.isEmpty())
            return nullptr;
        // subType is looked at for inVariable only; on the other two tags it has no effect.
        int kind = CfcGraphicsObject::InputVarType;
        if (tag == QLatin1String("outVariable"))
            kind = CfcGraphicsObject::OutputVarType;
        else if (tag == QLatin1String("inOutVariable"))
            kind = CfcGraphicsObject::InOutVarType;
        else if (element.attribute(QStringLiteral("subType")) == QLatin1String("constant"))
            kind = CfcGraphicsObject::ConstantType;
        item = CfcVarElement::create(kind, expression);
        readsConnection = kind == CfcGraphicsObject::OutputVarType || kind == CfcGraphicsObject::InOutVarType;
    } else if (tag == QLatin1String("branchPoint")) {
        item = new CfcBranchConnectPoint;
        readsConnection = true;
    } else if (tag == QLatin1String("connector") || tag == QLatin1String("continuation")) {
        const int index = readMyIndex(element);
        const QString name = element.attribute(QStringLiteral("name"));
        // Without an index the pair is found by its name.
        if (index < 1 && name.isEmpty())
            return nullptr;
        CfcConnectorPairEnd *end = nullptr;
        if (tag == QLatin1String("connector")) {
            end = new CfcBreakOutBlock;
            readsConnection = true;
        } else {
            end = new CfcBreakInBlock;
        }
        // 0 and negative values all become -1, the one mark for "no index".
        end->setMyIndex(index >= 1 ? index : -1);
        end->setStoredName(name);
        item = end;
    } else {
        return nullptr;
    }
    item->setLocalId(localId);
    item->setPos(position);
    // Comes last because the record keeps a pointer to the item, which must stay alive as long as
    // the pending list is in use.
    if (readsConnection)
        readConnectionOf(element, localId, pending, item);
    return item;
}
