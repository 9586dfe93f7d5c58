// The series-parallel tree of a network: leaves are blocks, OrRect joins groups
// between the same two nodes, AndRect joins groups in series.
#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class BlockNodeInterface;
class ParallelNodeInterface;

// A rect stands between two nodes. The first and last queries tell whether it touches the edges of
// the left node's outputs or the right node's inputs; a rect that touches both edges covers that
// whole side.
class LdLayoutRect
{
public:
    // reduce picks its static_cast by this value, so a class must return the kind that matches its
    // own type.
    enum Kind { Leaf = 0, Or = 1, And = 2 };
    virtual ~LdLayoutRect() = default;
    virtual int kind() const = 0;
    virtual bool spansAllOutputsOfLeft() const = 0;
    virtual bool spansAllInputsOfRight() const = 0;
    virtual bool isFirstOutputOfLeft() const = 0;
    virtual bool isLastOutputOfLeft() const = 0;
    virtual bool isFirstInputOfRight() const = 0;
    virtual bool isLastInputOfRight() const = 0;
    // Operand texts of the contacts; a group child is bracketed.
    virtual QString toExpression() const = 0;
    virtual BlockNodeInterface *lastBlock() const = 0;

    // Both nodes are borrowed, not owned, and stay null until a derived constructor sets them.
    ParallelNodeInterface *left = nullptr;
    ParallelNodeInterface *right = nullptr;
};

class LeafRect : public LdLayoutRect
{
public:
    explicit LeafRect(BlockNodeInterface *block);
    int kind() const override { return Leaf; }
    // A single block is first and last at once only when it is the sole output of its left node.
    bool spansAllOutputsOfLeft() const override { return isFirstOutputOfLeft() && isLastOutputOfLeft(); }
    bool spansAllInputsOfRight() const override { return isFirstInputOfRight() && isLastInputOfRight(); }
    bool isFirstOutputOfLeft() const override;
    bool isLastOutputOfLeft() const override;
    bool isFirstInputOfRight() const override;
    bool isLastInputOfRight() const override;
    QString toExpression() const override;
    BlockNodeInterface *lastBlock() const override { return node; }

    BlockNodeInterface *node;
};

class LdGroupRect : public LdLayoutRect
{
public:
    QString toExpression() const override;
    // Descends through the last children to a leaf. This needs a non-empty list, which both group
    // constructors ensure by starting with two children.
    BlockNodeInterface *lastBlock() const override { return children.last()->lastBlock(); }
    // Borrowed pointers: the rects belong to the LdRectStack that made them, so a tree must not be
    // used after its stack is gone.
    QList<LdLayoutRect *> children;

protected:
    virtual QString joiner() const = 0;
};

class OrRect : public LdGroupRect
{
public:
    OrRect(LdLayoutRect *first, LdLayoutRect *second);
    int kind() const override { return Or; }
    // Relies on the children being in the order of the node's outputs. For three branches, an Or
    // of the first two is first but not last; it spans the side once the third is appended.
    bool spansAllOutputsOfLeft() const override { return isFirstOutputOfLeft() && isLastOutputOfLeft(); }
    bool spansAllInputsOfRight() const override { return isFirstInputOfRight() && isLastInputOfRight(); }
    bool isFirstOutputOfLeft() const override { return children.first()->isFirstOutputOfLeft(); }
    bool isLastOutputOfLeft() const override { return children.last()->isLastOutputOfLeft(); }
    bool isFirstInputOfRight() const override { return children.first()->isFirstInputOfRight(); }
    bool isLastInputOfRight() const override { return children.last()->isLastInputOfRight(); }
    // The ends need no update, since reduce appends only a rect with the same two ends.
    void append(LdLayoutRect *child) { children.append(child); }

protected:
    QString joiner() const override { return QStringLiteral(" OR "); }
};

class AndRect : public LdGroupRect
{
public:
    AndRect(LdLayoutRect *first, LdLayoutRect *second);
    int kind() const override { return And; }
    // Only the first child touches the left node and only the last touches the right one, so each
    // side is answered by one child.
    bool spansAllOutputsOfLeft() const override { return children.first()->spansAllOutputsOfLeft(); }
    bool spansAllInputsOfRight() const override { return children.last()->spansAllInputsOfRight(); }
    bool isFirstOutputOfLeft() const override { return children.first()->isFirstOutputOfLeft(); }
    bool isLastOutputOfLeft() const override { return children.first()->isLastOutputOfLeft(); }
    bool isFirstInputOfRight() const override { return children.last()->isFirstInputOfRight(); }
    bool isLastInputOfRight() const override { return children.last()->isLastInputOfRight(); }
    void append(LdLayoutRect *child)
    {
        children.append(child);
        // The right end must move with the new child, or the next join would be tested against an
        // inner node. Appending n2 to n3 to a group from n0 to n2 makes it n0 to n3.
        right = child->right;
    }

protected:
    QString joiner() const override { return QStringLiteral(" AND "); }
};

bool sameEnds(const LdLayoutRect *a, const LdLayoutRect *b);
bool canJoinInSeries(const LdLayoutRect *first, const LdLayoutRect *second);
bool canJoinContactsInParallel(const LdLayoutRect *first, const LdLayoutRect *second);
bool canJoinContactsInSeries(const LdLayoutRect *first, const LdLayoutRect *second);

// Owns every rect made during one reduction; the stack holds the top-level ones.
class LdRectStack
{
public:
    // contactsOnly: the generator's rule, in which only contacts fold.
    explicit LdRectStack(bool contactsOnly) : m_contactsOnly(contactsOnly) { }
    // Folding looks only at the top of the stack, so neighbouring branches and series parts must
    // be pushed next to each other, from left to right and first to last.
    void push(BlockNodeInterface *block);
    // A single entry means everything pushed has folded into one tree; several entries are parts
    // that no rule could join. The pointers live as long as this stack.
    const QList<LdLayoutRect *> &rects() const { return m_stack; }

private:
    void reduce();
    template <typename T> T *make(LdLayoutRect *a, LdLayoutRect *b)
    {
        // Growing the vector moves the unique_ptrs but not the rects, so pointers held in the
        // stack and in children stay valid.
        m_owned.push_back(std::make_unique<T>(a, b));
        return static_cast<T *>(m_owned.back().get());
    }

    bool m_contactsOnly;
    // Bottom to top in push order; reduce treats the upper of two entries as the right-hand or
    // later branch.
    QList<LdLayoutRect *> m_stack;
    std::vector<std::unique_ptr<LdLayoutRect>> m_owned;
};
