// The arrow-key rules of the ladder scene: from an item along the rung graph to
// the item that shows its neighbour, or the positional probe where the graph
// says nothing.
#pragma once

class BlockNodeInterface;
class LdElementTypeInterface;
class LdGraphicsScene;
class LdNetwork;
class LdPinBase;
class ParallelNodeInterface;
class QGraphicsItem;

class LdNavigator
{
public:
    // What a rule found: a target, the positional probe, or no move.
    struct Step
    {
        QGraphicsItem *target = nullptr;
        bool probe = false;
    };

    explicit LdNavigator(const LdGraphicsScene *scene) : s(scene) { }
    Step left(QGraphicsItem *from) const;
    Step right(QGraphicsItem *from) const;
    Step vertical(QGraphicsItem *from, bool up) const;

private:
    QGraphicsItem *item(const LdElementTypeInterface *e) const;
    QGraphicsItem *block(BlockNodeInterface *b) const;
    QGraphicsItem *node(ParallelNodeInterface *p) const;
    QGraphicsItem *leftPinOf(BlockNodeInterface *b) const;
    QGraphicsItem *rightPinOf(BlockNodeInterface *b) const;
    // A wired pin's stub; the pin itself while the stub is not shown.
    QGraphicsItem *stubOf(const LdPinBase *pin) const;
    QGraphicsItem *editorOf(const LdPinBase *pin) const;
    static LdPinBase *pinOf(BlockNodeInterface *b);
    static bool isKind(const BlockNodeInterface *b, int kind);
    QGraphicsItem *leftLineOf(LdNetwork *n) const;
    // Along a line's outputs: a contact's or coil's left pin, an empty block, an input pin's stub.
    QGraphicsItem *outputStop(BlockNodeInterface *b) const;
    // Along a line's inputs: an output pin's stub or a contact's right pin.
    QGraphicsItem *inputStop(BlockNodeInterface *b) const;
    // The neighbour of b in the outputs of its left node (up: the one before).
    Step besideInOutputs(BlockNodeInterface *b, ParallelNodeInterface *line, bool up) const;
    Step besideInInputs(BlockNodeInterface *b, ParallelNodeInterface *line, bool up) const;
    // Up or down among the pins of a block: a wired neighbour is taken by its simple junction.
    Step besidePin(LdPinBase *pin, bool up) const;

    const LdGraphicsScene *s;
};

// The element type of any item of the body: element items, contact pins, pin
// stubs, variable texts, headers and canvases; -1 for anything else.
int ldTypeOf(const QGraphicsItem *item);
