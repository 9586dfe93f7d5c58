/*
 * Turns a network record into linked objects and back. Reading makes the contacts, coils, empty
 * blocks and calls first, then the rails and vertical lines, whose pin lists name the others by
 * local id and so set the links. Checks on the finished graph follow. The first failure ends the
 * read with a reason, and the network then keeps its whole record instead of a usable graph.
 * Writing copies such a record, or else lets each element save itself.
 */
#include "LdNetworkXml.h"

#include <QDomDocument>
#include <QSet>

#include <algorithm>

#include "InputLdPin.h"
#include "LdElementFactory.h"
#include "LdEmptyBlock.h"
#include "LdFbElement.h"
#include "LdFcElement.h"
#include "LdNetwork.h"
#include "LdNetworkChecks.h"
#include "LdOpaqueBlock.h"
#include "LdParallelElement.h"
#include "OutputLdPin.h"
#include "foundation/Utils.h"

namespace {
// Takes children of any tag in document order, as contacts, coils and empty blocks stand mixed in
// one list. A null parent gives an empty list.
QList<QDomElement> allChildElements(const QDomElement &parent)
{
    QList<QDomElement> list;
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        list.append(c);
    return list;
}

// Goes through the record and everything below it. The localId attribute counts, refLocalId does
// not, and an id that is no number reads as 0.
void raiseToLargestId(const QDomElement &e, int &maxLocalId)
{
    if (e.hasAttribute(QStringLiteral("localId")))
        maxLocalId = std::max(maxLocalId, e.attribute(QStringLiteral("localId")).toInt());
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        raiseToLargestId(c, maxLocalId);
}

// Reads one link list; a reference that names nothing, or a block already
// linked on that side, leaves the network unread.
struct LinkReader
{
    LdNetwork *network;
    QString error;

    // Finds the block a link record names, or sets error and gives null. For a line's output it
    // looks among the call's input pins, since what leaves the line enters the call; for a line's
    // input it is the other way round.
    BlockNodeInterface *resolve(const QDomElement &record, bool asOutput)
    {
        const int id = record.attribute(QStringLiteral("refLocalId")).toInt();
        if (xmlGetBoolAttribute(record, QStringLiteral("isFuncPin")) == 0) {
            LdFcFBElementBase *call = network->findBlockCall(id);
            const QString pin = record.attribute(QStringLiteral("pinName"));
            BlockNodeInterface *b = nullptr;
            if (call)
                b = asOutput ? static_cast<BlockNodeInterface *>(call->findInputPinBlock(pin))
                             : static_cast<BlockNodeInterface *>(call->findOutputPinBlock(pin));
            if (!b)
                error = QStringLiteral("pin %1 of block %2 not found").arg(pin).arg(id);
            return b;
        }
        LdBlockElement *b = network->findBasicElement(id);
        if (!b)
            error = QStringLiteral("element %1 not found").arg(id);
        return b;
    }

    // Links both ways, from block to node and from node to block. The list keeps the record's
    // order, which the tests for first and last output and the search for neighbouring rows rely
    // on.
    bool readOutputs(const QDomElement &line, ParallelNodeInterface *node)
    {
        const QDomElement list = xmlFindChildElement(line, QStringLiteral("outputPins"));
        for (const QDomElement &r : xmlChildElements(list, QStringLiteral("outputPin"))) {
            BlockNodeInterface *b = resolve(r, true);
            if (!b)
                return false;
            // Output pin blocks are let through here so that they get their own error below.
            if (b->leftNode() && b->blockKind() != BlockNodeInterface::OutputPinKind) {
                error = QStringLiteral("element %1 linked twice").arg(r.attribute(QStringLiteral("refLocalId")));
                return false;
            }
            if (b->blockKind() == BlockNodeInterface::OutputPinKind) {
                error = QStringLiteral("output pin used as a line output");
                return false;
            }
            b->setLeftNode(node);
            node->outputs.append(b);
        }
        return true;
    }

    bool readInputs(const QDomElement &line, ParallelNodeInterface *node)
    {
        const QDomElement list = xmlFindChildElement(line, QStringLiteral("inputPins"));
        for (const QDomElement &r : xmlChildElements(list, QStringLiteral("inputPin"))) {
            BlockNodeInterface *b = resolve(r, false);
            if (!b)
                return false;
            if (b->blockKind() == BlockNodeInterface::InputPinKind) {
                error = QStringLiteral("input pin used as a line input");
                return false;
            }
            // A block has one right node. A second line taking it as input would overwrite that
            // link while the first line still listed the block.
            if (b->rightNode()) {
                error = QStringLiteral("element %1 linked twice").arg(r.attribute(QStringLiteral("refLocalId")));
                return false;
            }
            b->setRightNode(node);
            node->inputs.append(b);
        }
        return true;
    }
};

// A block call needs a wired first input and an output to stand in a rung.
bool isUsableCall(const LdFcFBElementBase *call)
{
    // The tests run in this order because first() must not be called on an empty list.
    return !call->inputPins().isEmpty() && call->inputPins().first()->pinBlock() && !call->outputPins().isEmpty();
}
} // namespace

// Fills n step by step and returns false with why set at the first fault. What was built by then
// stays in n, so the caller must not use it as a graph.
bool LdNetworkXml::readGraph(LdNetwork &n, const QDomElement &e, QString *why)
{
    QSet<int> ids;
    // Blocks, calls, rails and vertical lines share one range of ids: a contact with id 5 and a
    // vertical line with id 5 end the read.
    const auto claim = [&ids, why](int id) {
        if (ids.contains(id)) {
            *why = QStringLiteral("local id %1 used twice").arg(id);
            return false;
        }
        ids.insert(id);
        return true;
    };
    const LdElementFactory factory(n.manager());
    const QDomElement basics = xmlFindChildElement(e, QStringLiteral("basicElements"));
    for (const QDomElement &r : allChildElements(basics)) {
        const QString tag = r.tagName();
        LdBlockElement *b = nullptr;
        if (tag == QLatin1String("contact") || tag == QLatin1String("coil")) {
            b = factory.createFromXml(r);
            // A contact or coil the factory cannot make becomes an opaque block, so one unknown
            // instruction does not cost the whole graph.
            if (!b)
                b = new LdOpaqueBlock(r.attribute(QStringLiteral("localId")).toInt(), r);
        } else if (tag == QLatin1String("hangElement")) {
            b = LdEmptyBlock::fromXml(r);
        } else {
            continue;
        }
        // Adopted before its id is checked, so the network already holds the block when a repeated
        // id ends the read.
        n.adopt(b);
        if (!claim(b->localId()))
            return false;
    }
    const QDomElement calls = xmlFindChildElement(e, QStringLiteral("fcFbBlockElements"));
    for (const QDomElement &r : allChildElements(calls)) {
        LdFcFBElementBase *c = nullptr;
        if (r.tagName() == QLatin1String("fcBlock"))
            c = LdFcElement::createFromXml(r);
        else if (r.tagName() == QLatin1String("fbBlock"))
            c = LdFbElement::createFromXml(r);
        else
            continue;
        n.adopt(c);
        if (!claim(c->localId()))
            return false;
        if (!isUsableCall(c)) {
            *why = QStringLiteral("block %1 has no BOOL first input or no output").arg(c->localId());
            return false;
        }
    }
    // Links can be read from here on, as a reference must find an element or call that is already
    // adopted.
    LinkReader links{&n, QString()};
    const QDomElement left = xmlFindChildElement(e, QStringLiteral("leftMotherLine"));
    const QDomElement right = xmlFindChildElement(e, QStringLiteral("rightMotherLine"));
    // A missing id reads as 0, so a record without ids on both rails is refused for using 0 twice.
    n.setRails(new LdLeftLineElement(left.attribute(QStringLiteral("localId")).toInt()),
               new LdRightLineElement(right.attribute(QStringLiteral("localId")).toInt()));
    if (!claim(n.leftRail()->localId()) || !claim(n.rightRail()->localId()))
        return false;
    if (!links.readOutputs(left, n.leftRail()) || !links.readInputs(right, n.rightRail())) {
        *why = links.error;
        return false;
    }
    const QDomElement lines = xmlFindChildElement(e, QStringLiteral("verticalLines"));
    for (const QDomElement &r : xmlChildElements(lines, QStringLiteral("verticalLine"))) {
        auto *v = new LdOrElement(r.attribute(QStringLiteral("localId")).toInt());
        n.adopt(v);
        if (!claim(v->localId()))
            return false;
        if (!links.readInputs(r, v) || !links.readOutputs(r, v)) {
            *why = links.error;
            return false;
        }
    }
    // Every series element must stand between two nodes; empty blocks get their right end from the layout.
    for (LdBlockElement *b : qAsConst(n.basicBlocks())) {
        if (!b->leftNode() || (!b->rightNode() && b->blockKind() != BlockNodeInterface::EmptyKind)) {
            *why = QStringLiteral("element %1 is not linked on both sides").arg(b->localId());
            return false;
        }
    }
    if (n.leftRail()->outputs.isEmpty()) {
        *why = QStringLiteral("the left mother line has no output");
        return false;
    }
    for (LdFcFBElementBase *c : qAsConst(n.blockCalls())) {
        // Empty inputs are dropped first, since the test compares the first input left with the
        // block of the call's first pin.
        c->removeEmptyInputs();
        if (c->inputs.isEmpty() || c->inputs.first() != c->inputPins().first()->pinBlock()) {
            *why = QStringLiteral("block %1 is not wired through its first input").arg(c->localId());
            return false;
        }
    }
    // The layout and the generator walk a rung from left to right: a loop is no rung.
    if (LdNetworkChecks(n).hasCycle()) {
        *why = QStringLiteral("its lines lead back into themselves");
        return false;
    }
    return true;
}

// Hands back a network in either case, with a graph or opaque, so callers must ask isOpaque()
// before they use the rails.
LdNetwork *LdNetworkXml::read(LdManager *manager, const QDomElement &e, int &maxLocalId)
{
    auto *n = new LdNetwork(manager);
    const QDomElement header = xmlFindChildElement(e, QStringLiteral("networkTitle"));
    n->setTitle(header.attribute(QStringLiteral("title")));
    n->setComment(xmlFindChildElement(header, QStringLiteral("comment")).text());
    QString why;
    if (!readGraph(*n, e, &why)) {
        // Ids of the unread network stay taken, so new elements never collide with them.
        raiseToLargestId(e, maxLocalId);
        n->keepOpaque(e, why);
        return n;
    }
    maxLocalId = std::max(maxLocalId, n->maxLocalId());
    maxLocalId = std::max({maxLocalId, n->leftRail()->localId(), n->rightRail()->localId()});
    // The layout comes first because it gives empty blocks their right ends, which the structure
    // check can then see.
    n->relayout();
    LdNetworkChecks(*n).checkStructure();
    return n;
}

LdNetwork *LdNetworkXml::readWithNewIds(LdManager *manager, const QDomElement &e, int &counter)
{
    int ignored = 0;
    LdNetwork *n = read(manager, e, ignored);
    // An opaque network goes back with the ids of its record, and counter stays where it was.
    if (n->isOpaque())
        return n;
    for (LdBlockElement *b : qAsConst(n->basicBlocks()))
        b->setLocalId(++counter);
    for (LdFcFBElementBase *c : qAsConst(n->blockCalls()))
        c->setLocalId(++counter);
    n->leftRail()->setLocalId(++counter);
    n->rightRail()->setLocalId(++counter);
    for (LdOrElement *v : qAsConst(n->verticalLines()))
        v->setLocalId(++counter);
    return n;
}

void LdNetworkXml::write(const LdNetwork &n, QDomElement &e)
{
    QDomDocument doc = e.ownerDocument();
    if (n.isOpaque()) {
        // The nodes belong to another document, so importNode makes deep copies for this one and
        // leaves the kept record whole.
        for (QDomNode c = n.opaqueRecord().firstChild(); !c.isNull(); c = c.nextSibling())
            e.appendChild(doc.importNode(c, true));
        const QDomNamedNodeMap attrs = n.opaqueRecord().attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            e.setAttribute(a.name(), a.value());
        }
        return;
    }
    QDomElement header = xmlCreateElement(e, QStringLiteral("networkTitle"));
    header.setAttribute(QStringLiteral("title"), n.title());
    QDomElement comment = xmlCreateElement(header, QStringLiteral("comment"));
    comment.appendChild(doc.createTextNode(n.comment()));
    QDomElement basics = xmlCreateElement(e, QStringLiteral("basicElements"));
    for (LdBlockElement *b : n.basicBlocks())
        b->saveXml(basics);
    QDomElement calls = xmlCreateElement(e, QStringLiteral("fcFbBlockElements"));
    for (LdFcFBElementBase *c : n.blockCalls())
        c->saveXml(calls);
    n.leftRail()->saveXml(e);
    n.rightRail()->saveXml(e);
    QDomElement lines = xmlCreateElement(e, QStringLiteral("verticalLines"));
    for (LdOrElement *v : n.verticalLines())
        v->saveXml(lines);
}

void LdNetworkXml::writeNetworkElement(const LdNetwork &n, QDomElement &parent)
{
    QDomElement e = parent.ownerDocument().createElement(QStringLiteral("network"));
    parent.appendChild(e);
    write(n, e);
}

QString LdNetworkXml::toText(const LdNetwork &n)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("LDD"));
    doc.appendChild(root);
    writeNetworkElement(n, root);
    // With an indent of -1 Qt adds no white space, so the text has no line breaks or indentation
    // of its own.
    return doc.toString(-1);
}
