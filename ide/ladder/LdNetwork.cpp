/*
 * Keeps the lifetime, ownership, copying and lookup of a rung's graph; reading and writing XML is
 * passed on to LdNetworkXml. adopt and setRails hand elements over and set their back pointer, and
 * the destructor deletes whatever the network still lists. A link is held on both sides: a block
 * names its left and right node, and that node lists the block in outputs or inputs, so both must
 * change together. Local ids tie a copy to its original: clone finds each block's partner through
 * findCopy. createEmpty and replaceBlock call relayout once their links are complete.
 */
#include "LdNetwork.h"

#include <algorithm>

#include "LdContactDefineManager.h"
#include "LdManager.h"
#include "LdNetworkXml.h"
#include "InputLdPin.h"
#include "LdBasicBlock.h"
#include "LdEmptyBlock.h"
#include "LdFcFBElementBase.h"
#include "LdParallelElement.h"
#include "OutputLdPin.h"

// Drops characters below 0x20 except tab and line feed, so "a\r\nb" becomes "a\nb". An empty text
// stays empty.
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

// Nothing checks for duplicates: an element adopted twice would be listed twice and deleted twice
// by the destructor.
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

void LdNetwork::adopt(LdOrElement *j)
{
    j->setNetwork(this);
    m_verticalLines.append(j);
}

// Neither line may be null, since both are used at once; the network deletes them from now on.
void LdNetwork::setRails(LdLeftLineElement *left, LdRightLineElement *right)
{
    m_leftRail = left;
    m_leftRail->setNetwork(this);
    m_rightRail = right;
    m_rightRail->setNetwork(this);
}

// The other network must not be this one, as its lists are walked while ours grow. Block calls
// cannot be dropped: all of them move.
void LdNetwork::takeElements(LdNetwork &from, const QList<BlockNodeInterface *> &droppedBlocks,
                             const QList<ParallelNodeInterface *> &droppedLines)
{
    for (LdBlockElement *b : qAsConst(from.m_basicBlocks)) {
        if (!droppedBlocks.contains(b))
            adopt(b);
    }
    // A moved block is recognised by now standing in our list. It has to leave the other list, or
    // both destructors would delete it; the dropped ones stay there and die with that network.
    from.m_basicBlocks.erase(std::remove_if(from.m_basicBlocks.begin(), from.m_basicBlocks.end(),
                                            [this](LdBlockElement *b) { return m_basicBlocks.contains(b); }),
                             from.m_basicBlocks.end());
    for (LdFcFBElementBase *c : qAsConst(from.m_blockCalls))
        adopt(c);
    from.m_blockCalls.clear();
    for (LdOrElement *v : qAsConst(from.m_verticalLines)) {
        if (!droppedLines.contains(v))
            adopt(v);
    }
    from.m_verticalLines.erase(std::remove_if(from.m_verticalLines.begin(), from.m_verticalLines.end(),
                                              [this](LdOrElement *v) { return m_verticalLines.contains(v); }),
                               from.m_verticalLines.end());
}

// Pointers are nulled and lists cleared after the deletes because the network lives on and its
// destructor runs over them again.
void LdNetwork::keepOpaque(const QDomElement &record, const QString &why)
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
    // A DOM node belongs to its document, so the record is copied with all its children into the
    // network's own one. From this assignment on isOpaque returns true.
    m_opaque = m_opaqueDocument.importNode(record, true).toElement();
    m_opaqueDocument.appendChild(m_opaque);
    m_opaqueReason = why;
}

LdNetwork *LdNetwork::createEmpty(LdManager *manager)
{
    auto *n = new LdNetwork(manager);
    // Without a manager all three elements get id 0.
    const auto nextId = [manager]() { return manager ? manager->nextLocalId() : 0; };
    n->m_leftRail = new LdLeftLineElement(nextId());
    n->m_leftRail->setNetwork(n);
    n->m_rightRail = new LdRightLineElement(nextId());
    n->m_rightRail->setNetwork(n);
    auto *empty = new LdEmptyBlock(nextId());
    n->adopt(empty);
    // The empty block is linked to the left line only, on both sides of the link; its right end
    // stays open.
    n->m_leftRail->outputs.append(empty);
    empty->setLeftNode(n->m_leftRail);
    n->relayout();
    return n;
}

LdNetwork *LdNetwork::fromXml(LdManager *manager, const QDomElement &network, int &maxLocalId)
{
    return LdNetworkXml::read(manager, network, maxLocalId);
}

LdNetwork *LdNetwork::fromXmlWithNewIds(LdManager *manager, const QDomElement &network, int &counter)
{
    return LdNetworkXml::readWithNewIds(manager, network, counter);
}

void LdNetwork::writeXml(QDomElement &network) const { LdNetworkXml::write(*this, network); }
void LdNetwork::writeNetworkElement(QDomElement &parent) const { LdNetworkXml::writeNetworkElement(*this, parent); }
QString LdNetwork::toXmlText() const { return LdNetworkXml::toText(*this); }

// A pin block is found through its call's id and the pin's index, other blocks through their own
// id. It therefore works only while both networks use the same ids; a missing partner gives null.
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
    // The copy of an opaque network has neither mother lines nor elements, and is not opaque
    // itself.
    if (isOpaque())
        return copy;
    for (LdBlockElement *b : m_basicBlocks)
        copy->adopt(b->clone());
    for (LdFcFBElementBase *c : m_blockCalls)
        copy->adopt(c->clone());
    // Blocks and calls must already be cloned, because findCopy searches the copy. Appending in
    // the original's order keeps the branches in the same sequence.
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
            // Empty blocks end open, so the copy gets no right link for them.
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

// Gives at least 1, even without elements; the ids of the mother lines are not counted.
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

// -1 without a manager or when the manager does not list this network, as for a clone.
int LdNetwork::index() const { return m_manager ? m_manager->networks().indexOf(const_cast<LdNetwork *>(this)) : -1; }

LdNetwork *LdNetwork::previousNetwork() const
{
    const int i = index();
    return i > 0 ? m_manager->networks().at(i - 1) : nullptr;
}

LdNetwork *LdNetwork::nextNetwork() const
{
    const int i = index();
    // The test for i >= 0 matters: with index -1, i + 1 would be 0 and the first network would
    // pass as the next one.
    return i >= 0 && i + 1 < m_manager->networks().size() ? m_manager->networks().at(i + 1) : nullptr;
}

// Both refusals come before the first change, so false leaves the graph untouched. After true the
// old element is deleted and the caller's pointer to it is invalid.
bool LdNetwork::replaceBlock(LdBlockElement *oldElement, const QString &instruction)
{
    auto *old = dynamic_cast<LdBasicBlock *>(oldElement);
    if (!old || !m_manager)
        return false;
    LdBasicBlock *fresh = m_manager->elementFactory()->createWithNewId(instruction);
    if (!fresh)
        return false;
    // A text is carried over only when both elements have an editor at that place.
    if (old->upperEditor() && fresh->upperEditor())
        fresh->setUpperText(old->upperText());
    if (old->lowerEditor() && fresh->lowerEditor())
        fresh->setLowerText(old->lowerText());
    // The old data type is kept only if the new instruction's definition lists it; otherwise the
    // new element keeps the type it was created with.
    const LdContactDefine *define = LdContactDefineManager::instance()->findDefine(instruction);
    if (define && define->dataTypeSyncSelection.contains(old->dataType()))
        fresh->setDataType(old->dataType());
    fresh->setLeftNode(old->leftNode());
    fresh->setRightNode(old->rightNode());
    // The neighbours' lists still point to the old element and must be switched before it is
    // deleted. An open side has no node and is passed over.
    if (old->leftNode())
        old->leftNode()->replaceOutput(old, fresh);
    if (old->rightNode())
        old->rightNode()->replaceInput(old, fresh);
    m_basicBlocks.removeOne(old);
    adopt(fresh);
    // Cleared before the delete, so that the end block never points to freed memory.
    if (m_endBlock == oldElement)
        m_endBlock = nullptr;
    delete old;
    relayout();
    return true;
}
