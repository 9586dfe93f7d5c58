/*
 * Rebuilds the pasted items from the clipboard text on every execution and keeps only ids, names
 * and a pair base in between, never item pointers. chooseInstanceNames makes a trial build of the
 * blocks and must run before the first redo, because build reads the names it records. The first
 * redo collects the ids the scene hands out, and later ones give them back by position, which
 * relies on build producing items and lines in the same order. Each redo then tidies branch points
 * that lack some of their lines.
 */
#include "CfcPasteItemsCommand.h"

#include <QSet>
#include <algorithm>

#include "CFCManager.h"
#include "CFCgraphicsScene.h"
#include "CfcBodyDocument.h"
#include "CfcBranchConnectPoint.h"
#include "CfcClipboard.h"
#include "CfcLineCommands.h"
#include "project/plc_pou.h"

// The pair base is fixed here while the manager's counter moves only in the first redo, so each
// rebuild numbers its pairs from the same base.
CfcPasteItemsCommand::CfcPasteItemsCommand(CFCgraphicsScene *scene, const QString &clipboardText,
                                           const QPoint &pastePosition, QUndoCommand *parent)
    : CfcUndoCommand(scene, parent), m_text(clipboardText), m_position(snapToGrid(pastePosition)),
      m_pairBase(scene->manager()->nextPairIndex())
{ }

// The caller takes over the returned items and lines: redo hands them to the scene,
// chooseInstanceNames deletes them. Text that cannot be parsed gives an empty result.
CfcPasteItemsCommand::Built CfcPasteItemsCommand::build(bool blocksOnly) const
{
    Built b;
    QDomDocument document;
    if (!CfcClipboard::parse(m_text, &document))
        return b;
    QList<PendingConnection> pending;
    QMap<int, CfcElementWithLocalId *> byId;
    QList<CfcBreakOutBlock *> connectors;
    QList<CfcBreakInBlock *> continuations;
    int ordinal = -1;
    for (QDomNode n = document.documentElement().firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement())
            continue;
        // Counted before the block filter, so a block has the same ordinal in the trial and the
        // full build. For a connector followed by two blocks, the blocks are 1 and 2 in both.
        ++ordinal;
        if (blocksOnly && n.toElement().tagName() != QLatin1String("block"))
            continue;
        CfcElementWithLocalId *item = createCfcElementFromXml(n.toElement(), pending, manager()->blockCatalogue());
        if (!item)
            continue;
        if (item->elementType() == CfcGraphicsObject::BlockType) {
            ++b.blocks;
            // The key is the index the item is about to get, so this must come before the append
            // below.
            b.ordinals.insert(b.items.size(), ordinal);
            auto it = m_instanceNames.constFind(ordinal);
            if (it != m_instanceNames.constEnd())
                static_cast<CfcBlockElement *>(item)->setInstanceNameIfFunctionBlock(it.value());
        } else if (item->elementType() == CfcGraphicsObject::ConnectorType) {
            connectors.append(static_cast<CfcBreakOutBlock *>(item));
        } else if (item->elementType() == CfcGraphicsObject::ContinuationType) {
            continuations.append(static_cast<CfcBreakInBlock *>(item));
        }
        byId.insert(item->localId(), item);
        b.items.append(item);
    }
    if (blocksOnly)
        return b;
    // Lines only between pasted items.
    for (const PendingConnection &record : qAsConst(pending)) {
        if (CfcLineElement *line = manager()->createLineFromConnection(record, byId))
            b.lines.append(line);
    }
    // byId.first() below needs a non-empty map.
    if (b.items.isEmpty())
        return b;
    int minX = byId.first()->pos().x();
    int minY = byId.first()->pos().y();
    for (CfcElementWithLocalId *item : qAsConst(byId)) {
        minX = qMin(minX, roundedPoint(item->pos()).x());
        minY = qMin(minY, roundedPoint(item->pos()).y());
    }
    for (CfcElementWithLocalId *item : qAsConst(b.items))
        b.bounds |= item->sceneBoundingRect();
    // One snapped offset serves all items and lines, so their relative layout survives. With the
    // top left item at (40, 60) and a paste at (100, 100), the offset before snapping is (60, 40).
    const QPoint offset = snapToGrid(m_position - QPoint(minX, minY));
    b.bounds.translate(offset);
    for (CfcElementWithLocalId *item : qAsConst(b.items))
        item->setPos(roundedPoint(item->pos()) + offset);
    for (CfcLineElement *line : qAsConst(b.lines))
        line->translateTo(roundedPoint(line->pos()) + offset);

    // New pair indices in the order of the stored ones; an end is paired only
    // with the one end of the other side that has its stored index.
    std::stable_sort(connectors.begin(), connectors.end(),
                     [](const CfcBreakOutBlock *x, const CfcBreakOutBlock *y) { return x->myIndex() < y->myIndex(); });
    auto countOf = [](const auto &list, int index) {
        return std::count_if(list.begin(), list.end(), [index](const auto *e) { return e->myIndex() == index; });
    };
    QSet<CfcBreakInBlock *> paired;
    for (CfcBreakOutBlock *connector : qAsConst(connectors)) {
        // Read before setMyIndex below overwrites it. With base 10, connectors 3 and 5 and a
        // continuation 5, connector 3 becomes 10, and connector 5 and its continuation both become
        // 11.
        const int stored = connector->myIndex();
        if (countOf(connectors, stored) == 1 && countOf(continuations, stored) == 1) {
            for (CfcBreakInBlock *continuation : qAsConst(continuations)) {
                if (continuation->myIndex() == stored) {
                    connector->setPartner(continuation);
                    continuation->setPartner(connector);
                    continuation->setMyIndex(m_pairBase + b.pairs);
                    paired.insert(continuation);
                }
            }
        }
        // The counter advances only after both ends have used the value; unpaired ends use up a
        // number too.
        connector->setMyIndex(m_pairBase + b.pairs++);
    }
    // An unpaired continuation keeps no stored index that could name a pair of the body.
    for (CfcBreakInBlock *continuation : qAsConst(continuations)) {
        if (!paired.contains(continuation))
            continuation->setMyIndex(m_pairBase + b.pairs++);
    }
    return b;
}

void CfcPasteItemsCommand::chooseInstanceNames()
{
    m_instanceNames.clear();
    m_declare.clear();
    m_singleIndex = -1;
    Built b = build(true);
    const PlcPou *pou = m_scene->pou();
    // Names are compared in upper case, so two that differ only in case count as the same.
    QSet<QString> taken;
    if (pou) {
        for (const QString &n : pou->variableNames())
            taken.insert(n.toUpper());
    }
    for (CfcElementWithLocalId *e : manager()->itemMap()) {
        if (e->elementType() == CfcGraphicsObject::BlockType)
            taken.insert(static_cast<CfcBlockElement *>(e)->instanceName().toUpper());
    }
    QSet<QString> assigned;
    for (int i = 0; i < b.items.size(); ++i) {
        if (b.items[i]->elementType() != CfcGraphicsObject::BlockType)
            continue;
        auto *block = static_cast<CfcBlockElement *>(b.items[i]);
        if (!block->isFunctionBlock())
            continue;
        const QString name = block->instanceName();
        // Of two pasted instances with the same free, declared name T1, the first keeps it and the
        // second becomes T1_0, or T1_1 if that is taken. Without a POU every instance is renamed.
        const bool declaredUnused = pou && !name.isEmpty() && pou->isVariableNameUsed(name)
            && !manager()->isInstanceNameUsed(name) && !assigned.contains(name.toUpper());
        if (declaredUnused) {
            assigned.insert(name.toUpper());
            continue;
        }
        QString unique;
        for (int n = 0;; ++n) {
            unique = name + QLatin1Char('_') + QString::number(n);
            if (!taken.contains(unique.toUpper()) && !assigned.contains(unique.toUpper()))
                break;
        }
        assigned.insert(unique.toUpper());
        const int ordinal = b.ordinals.value(i);
        m_instanceNames.insert(ordinal, unique);
        m_declare.insert(ordinal, block->typeName());
        // Set only for a renamed instance; one that keeps its name leaves -1, and
        // singleInstanceName is then empty.
        if (b.blocks == 1)
            m_singleIndex = ordinal;
    }
    // The trial items never entered the scene, so they are freed here.
    qDeleteAll(b.lines);
    qDeleteAll(b.items);
}

QString CfcPasteItemsCommand::singleInstanceName() const { return m_instanceNames.value(m_singleIndex); }

// Replaces the proposed name, which the first redo then also declares, as the type is stored under
// the same ordinal. Does nothing without a single renamed instance.
void CfcPasteItemsCommand::setSingleInstanceName(const QString &name)
{
    if (m_singleIndex >= 0)
        m_instanceNames.insert(m_singleIndex, name);
}

void CfcPasteItemsCommand::redo()
{
    Built b = build();
    if (m_firstRedo) {
        m_firstRedo = false;
        int &nextPair = manager()->nextPairIndex();
        // The maximum keeps the counter from moving backwards if it has already passed this range.
        nextPair = qMax(nextPair, m_pairBase + b.pairs);
        for (CfcElementWithLocalId *item : qAsConst(b.items))
            m_elementIds.append(m_scene->addElement(item, -1));
        // Undo leaves these variables declared, so later redos skip this step.
        if (PlcPou *pou = m_scene->pou()) {
            for (auto it = m_declare.constBegin(); it != m_declare.constEnd(); ++it) {
                const QString name = m_instanceNames.value(it.key());
                if (!pou->isVariableNameUsed(name))
                    pou->addVariable(name, it.value());
            }
        }
        for (CfcLineElement *line : qAsConst(b.lines))
            m_lineIds.append(m_scene->addLine(line, -1));
        // The margins are 100 at the left and top and 400 at the right and bottom: in a scene from
        // 0 to 1000, a paste reaching beyond 600 makes it grow.
        if (!b.items.isEmpty() && !m_scene->sceneRect().adjusted(100, 100, -400, -400).contains(b.bounds))
            m_scene->growSceneRect();
    } else {
        // The same text builds the same items; anything beyond the kept ids is dropped.
        for (int k = 0; k < b.items.size(); ++k) {
            if (k < m_elementIds.size())
                m_scene->addElement(b.items[k], m_elementIds[k]);
            else
                delete b.items[k];
        }
        for (int k = 0; k < b.lines.size(); ++k) {
            if (k < m_lineIds.size())
                m_scene->addLine(b.lines[k], m_lineIds[k]);
            else
                delete b.lines[k];
        }
    }
    // Needed after every rebuild, since the text brings back the incomplete branch points each
    // time.
    tidyBranchPoints();
}

void CfcPasteItemsCommand::tidyBranchPoints()
{
    for (int id : qAsConst(m_elementIds)) {
        auto *bp = dynamic_cast<CfcBranchConnectPoint *>(element(id));
        if (!bp)
            continue;
        CfcLineElement *in = bp->inputLine();
        CfcLineElement *out1 = bp->output1Line();
        CfcLineElement *out2 = bp->output2Line();
        // A point with both outputs stays, even without an input.
        if (out1 && out2)
            continue;
        CfcLineElement *out = out1 ? out1 : out2;
        if (out && in) {
            // Run directly and not pushed on the undo stack, so the join stays part of this paste.
            DeleteBranchPointOnLineCommand join(m_scene, bp,
                                                out1 ? PinTypeAndInex::BranchOutputPin1 : PinTypeAndInex::BranchOutputPin2);
            join.redo();
            continue;
        }
        // At most one line is left at this point; it goes before the branch point it hangs on.
        if (out || in) {
            DeleteLineSimpleCommand drop(m_scene, out ? out : in);
            drop.redo();
        }
        removeElement(id);
    }
}

void CfcPasteItemsCommand::undo()
{
    // The id lists are not cleared, because the next redo assigns the same ids again.
    for (int id : qAsConst(m_elementIds))
        m_scene->removeElement(id);
    for (int id : qAsConst(m_lineIds))
        m_scene->removeLine(id);
}
