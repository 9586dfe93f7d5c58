#include "LdNetwork.h"

#include <QHash>
#include <QSet>

#include "LdContactDefineManager.h"
#include "LdElementFactory.h"
#include "LdManager.h"
#include "foundation/Utils.h"
#include "InputLdPin.h"
#include "LdEmptyBlock.h"
#include "LdFbElement.h"
#include "LdFcElement.h"
#include "LdOpaqueBlock.h"
#include "LdParallelElement.h"
#include "OutputLdPin.h"

QString ldCleanText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 && u != '\t' && u != '\n')
            continue;
        // Carriage returns would come back as line feeds; keep what reads back.
        out.append(c);
    }
    return out;
}

LdNetwork::LdNetwork(LdManager *manager) : m_manager(manager) { }

LdNetwork::~LdNetwork()
{
    qDeleteAll(m_basicBlocks);
    qDeleteAll(m_blockCalls);
    qDeleteAll(m_verticalLines);
    delete m_leftRail;
    delete m_rightRail;
}

void LdNetwork::setTitle(const QString &text) { m_title = ldCleanText(text); }
void LdNetwork::setComment(const QString &text) { m_comment = ldCleanText(text); }

void LdNetwork::adopt(LdBlockElement *b)
{
    b->setNetwork(this);
    m_basicBlocks.append(b);
}

void LdNetwork::adopt(LdFcFBElementBase *c)
{
    c->setNetwork(this);
    m_blockCalls.append(c);
}

LdNetwork *LdNetwork::createEmpty(LdManager *manager)
{
    auto *n = new LdNetwork(manager);
    const auto nextId = [manager]() { return manager ? manager->nextLocalId() : 0; };
    n->m_leftRail = new LdLeftLineElement(nextId());
    n->m_leftRail->setNetwork(n);
    n->m_rightRail = new LdRightLineElement(nextId());
    n->m_rightRail->setNetwork(n);
    auto *empty = new LdEmptyBlock(nextId());
    n->adopt(empty);
    n->m_leftRail->outputs.append(empty);
    empty->setLeftNode(n->m_leftRail);
    n->relayout();
    return n;
}

namespace {
QList<QDomElement> allChildElements(const QDomElement &parent)
{
    QList<QDomElement> list;
    for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        list.append(c);
    return list;
}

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

    bool readOutputs(const QDomElement &line, ParallelNodeInterface *node)
    {
        const QDomElement list = xmlFindChildElement(line, QStringLiteral("outputPins"));
        for (const QDomElement &r : xmlChildElements(list, QStringLiteral("outputPin"))) {
            BlockNodeInterface *b = resolve(r, true);
            if (!b)
                return false;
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
    return !call->inputPins().isEmpty() && call->inputPins().first()->pinBlock() && !call->outputPins().isEmpty();
}
} // namespace

void LdNetwork::keepOpaque(const QDomElement &network, const QString &why)
{
    qDeleteAll(m_basicBlocks);
    m_basicBlocks.clear();
    qDeleteAll(m_blockCalls);
    m_blockCalls.clear();
    qDeleteAll(m_verticalLines);
    m_verticalLines.clear();
    delete m_leftRail;
    m_leftRail = nullptr;
    delete m_rightRail;
    m_rightRail = nullptr;
    m_endBlock = nullptr;
    m_opaque = m_opaqueDocument.importNode(network, true).toElement();
    m_opaqueDocument.appendChild(m_opaque);
    m_opaqueReason = why;
}

bool LdNetwork::readGraph(const QDomElement &e, QString *why)
{
    QSet<int> ids;
    const auto claim = [&ids, why](int id) {
        if (ids.contains(id)) {
            *why = QStringLiteral("local id %1 used twice").arg(id);
            return false;
        }
        ids.insert(id);
        return true;
    };
    const LdElementFactory factory(m_manager);
    const QDomElement basics = xmlFindChildElement(e, QStringLiteral("basicElements"));
    for (const QDomElement &r : allChildElements(basics)) {
        const QString tag = r.tagName();
        LdBlockElement *b = nullptr;
        if (tag == QLatin1String("contact") || tag == QLatin1String("coil")) {
            b = factory.createFromXml(r);
            if (!b)
                b = new LdOpaqueBlock(r.attribute(QStringLiteral("localId")).toInt(), r);
        } else if (tag == QLatin1String("hangElement")) {
            b = LdEmptyBlock::fromXml(r);
        } else {
            continue;
        }
        adopt(b);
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
        adopt(c);
        if (!claim(c->localId()))
            return false;
        if (!isUsableCall(c)) {
            *why = QStringLiteral("block %1 has no BOOL first input or no output").arg(c->localId());
            return false;
        }
    }
    LinkReader links{this, QString()};
    const QDomElement left = xmlFindChildElement(e, QStringLiteral("leftMotherLine"));
    m_leftRail = new LdLeftLineElement(left.attribute(QStringLiteral("localId")).toInt());
    m_leftRail->setNetwork(this);
    const QDomElement right = xmlFindChildElement(e, QStringLiteral("rightMotherLine"));
    m_rightRail = new LdRightLineElement(right.attribute(QStringLiteral("localId")).toInt());
    m_rightRail->setNetwork(this);
    if (!claim(m_leftRail->localId()) || !claim(m_rightRail->localId()))
        return false;
    if (!links.readOutputs(left, m_leftRail) || !links.readInputs(right, m_rightRail)) {
        *why = links.error;
        return false;
    }
    const QDomElement lines = xmlFindChildElement(e, QStringLiteral("verticalLines"));
    for (const QDomElement &r : xmlChildElements(lines, QStringLiteral("verticalLine"))) {
        auto *v = new LdOrElement(r.attribute(QStringLiteral("localId")).toInt());
        v->setNetwork(this);
        m_verticalLines.append(v);
        if (!claim(v->localId()))
            return false;
        if (!links.readInputs(r, v) || !links.readOutputs(r, v)) {
            *why = links.error;
            return false;
        }
    }
    // Every series element must stand between two nodes; empty blocks get their right end from the layout.
    for (LdBlockElement *b : qAsConst(m_basicBlocks)) {
        if (!b->leftNode() || (!b->rightNode() && b->blockKind() != BlockNodeInterface::EmptyKind)) {
            *why = QStringLiteral("element %1 is not linked on both sides").arg(b->localId());
            return false;
        }
    }
    if (m_leftRail->outputs.isEmpty()) {
        *why = QStringLiteral("the left mother line has no output");
        return false;
    }
    for (LdFcFBElementBase *c : qAsConst(m_blockCalls)) {
        c->removeEmptyInputs();
        if (c->inputs.isEmpty() || c->inputs.first() != c->inputPins().first()->pinBlock()) {
            *why = QStringLiteral("block %1 is not wired through its first input").arg(c->localId());
            return false;
        }
    }
    // The layout and the generator walk a rung from left to right: a loop is no rung.
    if (hasCycle()) {
        *why = QStringLiteral("its lines lead back into themselves");
        return false;
    }
    return true;
}

LdNetwork *LdNetwork::fromXml(LdManager *manager, const QDomElement &e, int &maxLocalId)
{
    auto *n = new LdNetwork(manager);
    const QDomElement header = xmlFindChildElement(e, QStringLiteral("networkTitle"));
    n->setTitle(header.attribute(QStringLiteral("title")));
    n->setComment(xmlFindChildElement(header, QStringLiteral("comment")).text());
    QString why;
    if (!n->readGraph(e, &why)) {
        // Ids of the unread network stay taken, so new elements never collide with them.
        raiseToLargestId(e, maxLocalId);
        n->keepOpaque(e, why);
        return n;
    }
    maxLocalId = std::max(maxLocalId, n->maxLocalId());
    maxLocalId = std::max({maxLocalId, n->m_leftRail->localId(), n->m_rightRail->localId()});
    n->relayout();
    n->checkStructure();
    return n;
}

LdNetwork *LdNetwork::fromXmlWithNewIds(LdManager *manager, const QDomElement &e, int &counter)
{
    int ignored = 0;
    LdNetwork *n = fromXml(manager, e, ignored);
    if (n->isOpaque())
        return n;
    for (LdBlockElement *b : qAsConst(n->m_basicBlocks))
        b->setLocalId(++counter);
    for (LdFcFBElementBase *c : qAsConst(n->m_blockCalls))
        c->setLocalId(++counter);
    n->m_leftRail->setLocalId(++counter);
    n->m_rightRail->setLocalId(++counter);
    for (LdOrElement *v : qAsConst(n->m_verticalLines))
        v->setLocalId(++counter);
    return n;
}

void LdNetwork::writeXml(QDomElement &e) const
{
    QDomDocument doc = e.ownerDocument();
    if (isOpaque()) {
        for (QDomNode c = m_opaque.firstChild(); !c.isNull(); c = c.nextSibling())
            e.appendChild(doc.importNode(c, true));
        const QDomNamedNodeMap attrs = m_opaque.attributes();
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            e.setAttribute(a.name(), a.value());
        }
        return;
    }
    QDomElement header = xmlCreateElement(e, QStringLiteral("networkTitle"));
    header.setAttribute(QStringLiteral("title"), m_title);
    QDomElement comment = xmlCreateElement(header, QStringLiteral("comment"));
    comment.appendChild(doc.createTextNode(m_comment));
    QDomElement basics = xmlCreateElement(e, QStringLiteral("basicElements"));
    for (LdBlockElement *b : m_basicBlocks)
        b->saveXml(basics);
    QDomElement calls = xmlCreateElement(e, QStringLiteral("fcFbBlockElements"));
    for (LdFcFBElementBase *c : m_blockCalls)
        c->saveXml(calls);
    m_leftRail->saveXml(e);
    m_rightRail->saveXml(e);
    QDomElement lines = xmlCreateElement(e, QStringLiteral("verticalLines"));
    for (LdOrElement *v : m_verticalLines)
        v->saveXml(lines);
}

void LdNetwork::writeNetworkElement(QDomElement &parent) const
{
    QDomElement e = parent.ownerDocument().createElement(QStringLiteral("network"));
    parent.appendChild(e);
    writeXml(e);
}

BlockNodeInterface *LdNetwork::findCopy(const BlockNodeInterface *original) const
{
    if (auto *in = dynamic_cast<const InputLdPinBlock *>(original)) {
        LdFcFBElementBase *call = findBlockCall(in->pin()->blockCall()->localId());
        InputLdPin *pin = call ? call->inputPinAt(in->pin()->indexInBlock()) : nullptr;
        return pin ? pin->pinBlock() : nullptr;
    }
    if (auto *out = dynamic_cast<const OutputLdPinBlock *>(original)) {
        LdFcFBElementBase *call = findBlockCall(out->pin()->blockCall()->localId());
        OutputLdPin *pin = call ? call->outputPinAt(out->pin()->indexInBlock()) : nullptr;
        return pin ? pin->pinBlock() : nullptr;
    }
    auto *element = dynamic_cast<const LdBlockElement *>(original);
    return element ? findBasicElement(element->localId()) : nullptr;
}

LdNetwork *LdNetwork::clone() const
{
    auto *copy = new LdNetwork(nullptr);
    copy->m_temporary = true;
    copy->m_monitoring = m_monitoring;
    if (isOpaque())
        return copy;
    for (LdBlockElement *b : m_basicBlocks)
        copy->adopt(b->clone());
    for (LdFcFBElementBase *c : m_blockCalls)
        copy->adopt(c->clone());
    const auto linkOutputs = [copy](const ParallelNodeInterface *from, ParallelNodeInterface *to) {
        for (BlockNodeInterface *b : from->outputs) {
            if (BlockNodeInterface *c = copy->findCopy(b)) {
                c->setLeftNode(to);
                to->outputs.append(c);
            }
        }
    };
    const auto linkInputs = [copy](const ParallelNodeInterface *from, ParallelNodeInterface *to) {
        for (BlockNodeInterface *b : from->inputs) {
            if (b->blockKind() == BlockNodeInterface::EmptyKind)
                continue;
            if (BlockNodeInterface *c = copy->findCopy(b)) {
                c->setRightNode(to);
                to->inputs.append(c);
            }
        }
    };
    copy->m_leftRail = new LdLeftLineElement(m_leftRail->localId());
    linkOutputs(m_leftRail, copy->m_leftRail);
    copy->m_rightRail = new LdRightLineElement(m_rightRail->localId());
    linkInputs(m_rightRail, copy->m_rightRail);
    for (LdOrElement *v : m_verticalLines) {
        auto *line = new LdOrElement(v->localId());
        copy->m_verticalLines.append(line);
        linkInputs(v, line);
        linkOutputs(v, line);
    }
    for (LdFcFBElementBase *c : qAsConst(copy->m_blockCalls))
        c->removeEmptyInputs();
    return copy;
}

LdBlockElement *LdNetwork::findBasicElement(int id) const
{
    for (LdBlockElement *b : m_basicBlocks) {
        if (b->localId() == id)
            return b;
    }
    return nullptr;
}

LdFcFBElementBase *LdNetwork::findBlockCall(int id) const
{
    for (LdFcFBElementBase *c : m_blockCalls) {
        if (c->localId() == id)
            return c;
    }
    return nullptr;
}

LdOrElement *LdNetwork::findVerticalLine(int id) const
{
    for (LdOrElement *v : m_verticalLines) {
        if (v->localId() == id)
            return v;
    }
    return nullptr;
}

int LdNetwork::maxLocalId() const
{
    int m = 1;
    for (LdBlockElement *b : m_basicBlocks)
        m = std::max(m, b->localId());
    for (LdFcFBElementBase *c : m_blockCalls)
        m = std::max(m, c->localId());
    for (LdOrElement *v : m_verticalLines)
        m = std::max(m, v->localId());
    return m;
}

int LdNetwork::index() const { return m_manager ? m_manager->networks().indexOf(const_cast<LdNetwork *>(this)) : -1; }

LdNetwork *LdNetwork::previousNetwork() const
{
    const int i = index();
    return i > 0 ? m_manager->networks().at(i - 1) : nullptr;
}

LdNetwork *LdNetwork::nextNetwork() const
{
    const int i = index();
    return i >= 0 && i + 1 < m_manager->networks().size() ? m_manager->networks().at(i + 1) : nullptr;
}

bool LdNetwork::replaceBlock(LdBlockElement *oldElement, const QString &instruction)
{
    auto *old = dynamic_cast<LdBasicBlock *>(oldElement);
    if (!old || !m_manager)
        return false;
    LdBasicBlock *fresh = m_manager->elementFactory()->createWithNewId(instruction);
    if (!fresh)
        return false;
    if (old->upperEditor() && fresh->upperEditor())
        fresh->setUpperText(old->upperText());
    if (old->lowerEditor() && fresh->lowerEditor())
        fresh->setLowerText(old->lowerText());
    const LdContactDefine *define = LdContactDefineManager::instance()->findDefine(instruction);
    if (define && define->dataTypeSyncSelection.contains(old->dataType()))
        fresh->setDataType(old->dataType());
    fresh->setLeftNode(old->leftNode());
    fresh->setRightNode(old->rightNode());
    if (old->leftNode())
        old->leftNode()->replaceOutput(old, fresh);
    if (old->rightNode())
        old->rightNode()->replaceInput(old, fresh);
    m_basicBlocks.removeOne(old);
    adopt(fresh);
    if (m_endBlock == oldElement)
        m_endBlock = nullptr;
    delete old;
    relayout();
    return true;
}
