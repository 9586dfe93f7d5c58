/*
 * Works in two stages on the items and lines the manager hands over. First the lines that close a
 * loop are marked, by a LoopSearch from the blocks and in-out variables taken left to right, or by
 * markBackEdges when that search runs out of budget. Then the items are numbered from 0, going
 * through the sinks top to bottom and visiting the predecessors of an item before the item itself.
 * Marks and numbers of an earlier run are reset before each stage.
 */
#include "ExecutionOrder.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "CFCManager.h"
#include "CfcGraphicsObject.h"
#include "CfcLineElement.h"

namespace {
// The sort in computeExecutionOrder uses the result unchecked, so every item with an order has to
// be a CfcElementWithPins too.
CfcElementWithPins *pinsOf(ExcuteOrderInterface *e) { return dynamic_cast<CfcElementWithPins *>(e); }

// The loop search: a line is feedback when it returns to an item on the
// current path. Items are explored again per route, so the search stops after
// a budget of visits; false then.
class LoopSearch
{
public:
    explicit LoopSearch(long budget) : m_budget(budget) { }

    bool run(const QList<CfcElementWithPins *> &start)
    {
        for (CfcElementWithPins *e : start) {
            // m_visited only spares start items already reached; visit itself goes through an item
            // again on another route.
            if (!m_visited.contains(e)) {
                visit(e);
                if (m_exhausted)
                    return false;
            }
        }
        return true;
    }

private:
    // True says that e lies on the current path, so the line that led to it closes a loop. In A to
    // B to A, started at A, the line from B back to A is marked.
    bool visit(CfcElementWithPins *e)
    {
        if (m_path.contains(e))
            return true;
        if (--m_budget < 0) {
            m_exhausted = true;
            return false;
        }
        m_visited.insert(e);
        m_path.insert(e);
        for (CfcLineElement *l : downstream(e)) {
            if (visit(l->endItem()))
                l->setFeedback(true);
            if (m_exhausted)
                break;
        }
        // Off the path again, so that a second route to e, as in a diamond, is not taken for a
        // loop.
        m_path.remove(e);
        return false;
    }

    // Items are met again on every route; their lines are traced once.
    const QList<CfcLineElement *> &downstream(CfcElementWithPins *e)
    {
        auto it = m_downstream.find(e);
        if (it == m_downstream.end())
            it = m_downstream.insert(e, e->downstreamLines());
        return *it;
    }

    long m_budget;
    bool m_exhausted = false;
    QHash<CfcElementWithPins *, QList<CfcLineElement *>> m_downstream;
    QSet<CfcElementWithPins *> m_path;
    QSet<CfcElementWithPins *> m_visited;
};

// One depth-first pass: every line to an item still being explored is a back edge.
void markBackEdges(const QList<CfcElementWithPins *> &start)
{
    enum { Open = 1, Done = 2 };
    QHash<CfcElementWithPins *, int> state;
    struct Frame
    {
        CfcElementWithPins *item;
        QList<CfcLineElement *> lines;
        int next;
    };
    for (CfcElementWithPins *root : start) {
        if (state.contains(root))
            continue;
        QList<Frame> stack;
        state.insert(root, Open);
        stack.append({root, root->downstreamLines(), 0});
        while (!stack.isEmpty()) {
            Frame &top = stack.last();
            if (top.next >= top.lines.size()) {
                state.insert(top.item, Done);
                stack.removeLast();
                continue;
            }
            // The line and its end are read before the append below, which can move the frames and
            // leave top dangling.
            CfcLineElement *l = top.lines[top.next++];
            CfcElementWithPins *end = l->endItem();
            // 0 is an item not met yet. A Done item is reached by a second route, without a loop,
            // and needs no further work.
            const int s = state.value(end, 0);
            if (s == Open) {
                l->setFeedback(true);
            } else if (s == 0) {
                state.insert(end, Open);
                stack.append({end, end->downstreamLines(), 0});
            }
        }
    }
}

// Numbers the predecessors before e. The visited mark is set before the recursion, so a loop ends
// at an item already entered.
void number(ExcuteOrderInterface *e, int &counter)
{
    if (e->isVisited())
        return;
    e->setVisited(true);
    for (ExcuteOrderInterface *p : e->predecessors())
        number(p, counter);
    e->setOrder(++counter);
}
} // namespace

void clearExecutionOrder(const QList<CfcElementWithLocalId *> &items)
{
    for (CfcElementWithLocalId *item : items) {
        if (auto *e = dynamic_cast<ExcuteOrderInterface *>(item))
            e->resetOrder();
    }
}

void computeExecutionOrder(const QList<CfcElementWithLocalId *> &items, const QList<CfcLineElement *> &lines)
{
    for (CfcLineElement *l : lines)
        l->setFeedback(false);

    QList<CfcElementWithPins *> start;
    QList<ExcuteOrderInterface *> numbered;
    for (CfcElementWithLocalId *item : items) {
        auto *e = dynamic_cast<ExcuteOrderInterface *>(item);
        if (!e)
            continue;
        numbered.append(e);
        if (item->elementType() == CfcGraphicsObject::BlockType || item->elementType() == CfcGraphicsObject::InOutVarType)
            start.append(static_cast<CfcElementWithPins *>(item));
    }
    // The search order decides which line of a loop is marked, so it follows the drawing and not
    // the order of the maps.
    std::stable_sort(start.begin(), start.end(), [](CfcElementWithPins *a, CfcElementWithPins *b) {
        if (a->pos().x() != b->pos().x())
            return a->pos().x() < b->pos().x();
        return a->sortY() < b->sortY();
    });
    // 1000 items and 1000 lines allow 100000 visits.
    LoopSearch search(50L * (items.size() + lines.size()));
    if (!search.run(start)) {
        // Chained diamonds make the search exponential; one linear pass then.
        for (CfcLineElement *l : lines)
            l->setFeedback(false);
        markBackEdges(start);
    }

    std::stable_sort(numbered.begin(), numbered.end(), [](ExcuteOrderInterface *a, ExcuteOrderInterface *b) {
        CfcElementWithPins *pa = pinsOf(a);
        CfcElementWithPins *pb = pinsOf(b);
        if (pa->sortY() != pb->sortY())
            return pa->sortY() < pb->sortY();
        return pa->pos().x() < pb->pos().x();
    });
    for (ExcuteOrderInterface *e : qAsConst(numbered))
        e->resetOrder();
    // number adds before it assigns, so the first item gets 0.
    int counter = -1;
    for (ExcuteOrderInterface *e : qAsConst(numbered)) {
        if (e->isSink())
            number(e, counter);
    }
    // Items that no sink depends on are numbered last.
    for (ExcuteOrderInterface *e : qAsConst(numbered)) {
        if (!e->isVisited())
            number(e, counter);
    }
}

// Without the leading :: the name would find this member, which takes no arguments.
void CFCManager::computeExecutionOrder() { ::computeExecutionOrder(m_itemMap.values(), m_lineMap.values()); }

void CFCManager::clearExecutionOrder() { ::clearExecutionOrder(m_itemMap.values()); }
