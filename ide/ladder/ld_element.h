// The elements of a ladder network and the rung graph they form: block nodes
// (contacts, coils, empty positions, pin blocks) in series between parallel
// nodes (mother lines, vertical lines, block calls). This is the data and
// geometry of the elements; drawing and interaction live with the editor.
#pragma once

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

#include "sfblocks/iLogoFb.h"

class LdNetwork;
// Declared ahead because the two node families refer to each other: a block points to its parallel
// nodes, and a parallel node lists its blocks.
class ParallelNodeInterface;

class LdElementTypeInterface
{
public:
    // The numbers are written out, so a new type takes a free value instead of shifting the
    // existing ones. A special-function call has no value of its own: it reports FbCall and is
    // told apart by isLogoFb().
    enum ElementType {
        BlockTitle = 0,
        NetHeader = 1,
        Canvas = 2,
        NetworkTitle = 3,
        NetworkComment = 4,
        LeftLine = 5,
        RightLine = 6,
        OrLine = 7,
        EmptyBlock = 8,
        Contact = 9,
        Coil = 10,
        FcFbBase = 11,
        FcCall = 12,
        FbCall = 13,
        InputPin = 14,
        SubInputPin = 15,
        OutputPin = 16,
        SubOutputPin = 17,
        InputPinEditor = 18,
        OutputPinEditor = 19,
        LeftContactPin = 20,
        RightContactPin = 21,
        VariableEditor = 22
    };
    virtual ~LdElementTypeInterface() = default;
    virtual int elementType() const = 0;
};

// Common root of both node families. It is kept apart from LdElementTypeInterface because a pin's
// block is a node of the graph without being an element with a type or local id. isParallelNode()
// tells a walker which family it holds before it casts.
class VirtualNode
{
public:
    virtual ~VirtualNode() = default;
    virtual bool isParallelNode() const = 0;
    virtual void updatePowerFlow() = 0;
};

// The text of a variable above or below an element: the name in double quotes,
// or the red placeholder, wrapped to a width of 100; measures its own height.
class LdVariableEditor : public LdElementTypeInterface
{
public:
    explicit LdVariableEditor(bool below = false) : m_below(below) { }
    int elementType() const override { return VariableEditor; }
    // Shows the name and returns the height its text takes.
    virtual int setVariableName(const QString &name);
    // The bare name as it was set. What is displayed, quotes or placeholder included, comes from
    // shownText(), so use this one for comparing and storing.
    virtual QString variableName() const { return m_variableName; }
    QString shownText() const;
    // There is no separate flag for the placeholder: an empty name is the placeholder state, and
    // setting any non-empty name ends it.
    bool isPlaceholder() const { return m_variableName.isEmpty(); }
    bool isBelow() const { return m_below; }
    void setExtraOffset(int offset) { m_extraOffset = offset; }
    int extraOffset() const { return m_extraOffset; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    void setPos(int x, int y)
    {
        m_x = x;
        m_y = y;
    }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // Online display: the value box's text and whether the controller flagged it.
    QString monitorText;
    bool monitorStatus = false;

    // Height of a text in the editor's font, wrapped like the editor wraps it.
    static int measureTextHeight(const QString &shown);

private:
    QString m_variableName;
    bool m_below;
    int m_extraOffset = 0;
    int m_x = 0;
    int m_y = 0;
    bool m_visible = true;
};

// Identity of an element within its network. The network pointer is a plain back reference that
// the element does not own, and it is null until setNetwork() is called.
class LdElement : public LdElementTypeInterface
{
public:
    explicit LdElement(int localId) : m_localId(localId) { }
    int localId() const { return m_localId; }
    void setLocalId(int id) { m_localId = id; }
    LdNetwork *network() const { return m_network; }
    void setNetwork(LdNetwork *network) { m_network = network; }
    bool isMonitored() const;

private:
    int m_localId;
    LdNetwork *m_network = nullptr;
};

// A node in series, with one parallel node on its left and one on its right. Either pointer is
// null while the block is unlinked, and the block owns neither neighbour.
class BlockNodeInterface : public VirtualNode
{
public:
    // The value 3 is not assigned, so do not use a kind as a dense index or loop over the range.
    enum Kind { ContactKind = 0, CoilKind = 1, EmptyKind = 2, InputPinKind = 4, OutputPinKind = 5 };

    bool isParallelNode() const override { return false; }
    void updatePowerFlow() override;
    virtual int blockKind() const = 0;
    ParallelNodeInterface *leftNode() const { return m_leftNode; }
    ParallelNodeInterface *rightNode() const { return m_rightNode; }
    // Records one direction of the link only. The parallel node's outputs list is not touched
    // here, so whoever links or unlinks a block has to update both sides, or walks from the left
    // and from the right will disagree.
    virtual void setLeftNode(ParallelNodeInterface *node) { m_leftNode = node; }
    virtual void setRightNode(ParallelNodeInterface *node) { m_rightNode = node; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    // Virtual because a coil does more than store its position. setY() needs no such hook and is a
    // plain setter.
    virtual void setX(int x) { m_x = x; }
    void setY(int y) { m_y = y; }
    int rightEndX() const { return m_rightEndX; }
    virtual void setRightEndX(int x) { m_rightEndX = x; }
    // The vertical extent is given as two parts, above and below, and not as one height, so blocks
    // of different shapes can share a row. An empty position gives 12 and 12, 24 in all.
    virtual int heightAbove() const = 0;
    virtual int heightBelow() const = 0;
    virtual int width() const = 0;
    virtual void writeAsOutputPin(QDomElement &list) const = 0;
    virtual void writeAsInputPin(QDomElement &list) const = 0;
    // The block's own state, regardless of whether power arrives at it: a closed contact inverts
    // the result of its base, and pin blocks and empty positions answer true. Whether power leaves
    // the block is the question for isPowered().
    virtual bool conducts() const = 0;
    // Ask this and not the outputPowered field: an empty position overrides it to answer false
    // whatever the field holds.
    virtual bool isPowered() const { return outputPowered; }

    // Working state of the graph passes, public so that free functions can set it. It describes
    // the last pass and not the block itself, so a new pass must not rely on old values.
    bool structureError = false;
    bool reached = false;
    int rowAscent = 0;
    bool inputPowered = false;
    bool conductsNow = false;
    bool outputPowered = false;

protected:
    ParallelNodeInterface *m_leftNode = nullptr;
    ParallelNodeInterface *m_rightNode = nullptr;
    int m_x = 0;
    int m_y = 0;
    int m_rightEndX = 0;
};

using BlockNodeList = QList<BlockNodeInterface *>;

// A node where branches meet or part: blocks ending here are its inputs, blocks starting here its
// outputs. The order in both lists matters, since first, last and "after" are decided by position.
// The lists hold plain pointers and do not own the blocks.
class ParallelNodeInterface : public VirtualNode
{
public:
    enum Kind { LeftLineKind = 0, RightLineKind = 1, OrKind = 2, FcKind = 3, FbKind = 4 };

    bool isParallelNode() const override { return true; }
    void updatePowerFlow() override;
    virtual int parallelKind() const = 0;
    // Hands out the list itself, so a change made through the reference alters the graph at once.
    // The left node stored in an added or removed block does not follow by itself.
    BlockNodeList &outputNodes() { return outputs; }
    BlockNodeList &inputNodes() { return inputs; }
    const BlockNodeList &outputNodes() const { return outputs; }
    const BlockNodeList &inputNodes() const { return inputs; }
    virtual int leftX() const { return m_x; }
    // The first placement takes any x, later ones only move right.
    void setX(int x);
    // A line has no width, so its left and right x are the same. A block call overrides this one,
    // which is why blocks leaving a node should be placed from rightX() and not from x().
    virtual int rightX() const { return m_x; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    // Unlike setX(), this takes any value at any time, so y may also move up again.
    void setY(int y) { m_y = y; }
    virtual void insertOutputAfter(BlockNodeInterface *after, BlockNodeInterface *block);
    virtual void replaceOutput(BlockNodeInterface *old, BlockNodeInterface *replacement);
    virtual void replaceInput(BlockNodeInterface *old, BlockNodeInterface *replacement);
    virtual void removeEmptyInputs();
    virtual void appendInput(BlockNodeInterface *block);
    // Empty by default for nodes that need no adjustment of their own; the right line keeps this
    // version.
    virtual void updateGeometry() { }
    virtual bool isPowered() const { return powered; }

    // Puts the node back in the state it is created in: cursor before the first output and x open
    // again. Both belong together, because a repeated walk over the outputs would otherwise start
    // with an x still held from the walk before.
    void resetOutputCursor()
    {
        outputCursor = -1;
        xNotFixed = true;
    }
    // The cursor is the index of the last output already passed. With three outputs it answers
    // false for -1, 0 and 1 and true for 2. With none, size() - 1 is -1 and the node is exhausted
    // from the start; this relies on the size being signed.
    bool outputsExhausted() const { return outputCursor >= outputs.size() - 1; }
    // Returns the output after the cursor, the next one to handle: index 0 while the cursor is
    // still -1. It gives null once the list is used up, and also for an empty list.
    BlockNodeInterface *outputAtCursor() const
    {
        return outputCursor + 1 < outputs.size() ? outputs.at(outputCursor + 1) : nullptr;
    }
    // Does not check the end of the list. A cursor moved too far does no harm to the two queries
    // above, which go on answering null and exhausted.
    void advanceOutputCursor() { ++outputCursor; }

    BlockNodeList inputs;
    BlockNodeList outputs;
    // The stored result behind isPowered(). The left line overrides that method and leaves this
    // field false, so read the method and not the field.
    bool powered = false;
    bool xNotFixed = true;
    bool onSearchPath = false;
    bool visited = false;
    // -1 means that no output has been passed yet.
    int outputCursor = -1;
    int orderIndex = -1;
    int rowBaseline = 0;
    int height = 0;

protected:
    int m_x = 0;
    int m_y = 0;
};

// Graph queries shared by the layout, the generator and the editing operations.
bool isSimpleJunction(const ParallelNodeInterface *node);
// These four depend on the order in the neighbour's list and not on coordinates, so they can be
// asked before the layout has placed anything.
bool isFirstOutputOfLeftNode(const BlockNodeInterface *block);
bool isLastOutputOfLeftNode(const BlockNodeInterface *block);
bool isFirstInputOfRightNode(const BlockNodeInterface *block);
bool isLastInputOfRightNode(const BlockNodeInterface *block);
BlockNodeInterface *inputAbove(const BlockNodeInterface *block);
bool allInputsReached(const ParallelNodeInterface *node);

// The link record a line writes for one of its blocks.
void writeLinkRecord(QDomElement &list, const QString &tag, int refLocalId, const QString &isFuncPin,
                     const QString &pinName = QString());

// Joins an element's identity with its place in the graph. The two bases are separate subobjects,
// so a BlockNodeInterface pointer must be converted with a proper C++ cast. A pin's block is not
// an LdBlockElement, and dynamic_cast yields null for it.
class LdBlockElement : public LdElement, public BlockNodeInterface
{
public:
    using LdElement::LdElement;
    virtual void saveXml(QDomElement &parent) const = 0;
    // A structural copy: same class family and local id, no links, no texts.
    virtual LdBlockElement *clone() const = 0;
};

// Base of contacts and coils: the variable texts and the data type.
class LdBasicBlock : public LdBlockElement
{
public:
    // Tells applyEditorText() which of the two texts an edit belongs to.
    enum EditorWhich { UpperText = 3, LowerText = 4 };

    explicit LdBasicBlock(int localId) : LdBlockElement(localId) { }
    virtual QString instructionName() const = 0;
    // Catalogue and unknown instructions are not the editor's own.
    virtual bool isOpaque() const { return false; }

    QString upperText() const { return m_upperText; }
    QString lowerText() const { return m_lowerText; }
    int upperTextHeight() const { return m_upperTextHeight; }
    int lowerTextHeight() const { return m_lowerTextHeight; }
    // Null for an element without an upper operand, because the editor exists only after
    // makeUpperEditor(). The element keeps ownership, so do not delete the pointer or hold it
    // longer than the element. The same goes for the lower editor.
    LdVariableEditor *upperEditor() const { return m_upperEditor.get(); }
    LdVariableEditor *lowerEditor() const { return m_lowerEditor.get(); }
    void setUpperText(const QString &text);
    void setLowerText(const QString &text);
    void applyEditorText(const QString &text, int which, int pinIndex);
    QList<LdVariableEditor *> variableEditors() const;

    bool hasDataType() const { return m_hasDataType; }
    QString dataType() const { return m_dataType; }
    // Both setters do the same at this level. They are separate virtuals, so overriding one leaves
    // the other a plain assignment.
    virtual void setDataType(const QString &type) { m_dataType = type; }
    virtual void setDataTypeQuietly(const QString &type) { m_dataType = type; }
    bool instructionSelectable() const { return m_instructionSelectable; }

    // With a data type the shape is 32 high, without one 16, so giving an element a data type
    // changes the room its row needs.
    int shapeHeight() const { return m_hasDataType ? 32 : 16; }
    int heightAbove() const override;
    int heightBelow() const override;
    // The nominal width. What the element covers on screen can be larger, since contacts and coils
    // are stretched to what stands on their right; see their boundingWidth().
    int width() const override { return 110; }
    void saveXml(QDomElement &parent) const override;

protected:
    void makeUpperEditor(int x, int y);
    void makeLowerEditor(int x, int y);
    // What a catalogue entry gives the element: data type, operand editors, the selector.
    void setUpCatalogueOperands(bool dataTypeSelect, const QString &firstDataType, bool hasParam1, bool hasParam2,
                                bool hasGroup);
    // The element name of the record: fixed for contacts and for coils, while an opaque block
    // returns the tag it was read with.
    virtual QString recordTag() const = 0;

    QString m_upperText;
    QString m_lowerText;
    int m_upperTextHeight = 0;
    int m_lowerTextHeight = 0;
    // Owning the editors through unique_ptr also makes the block non-copyable, so duplicates have
    // to come from clone().
    std::unique_ptr<LdVariableEditor> m_upperEditor;
    std::unique_ptr<LdVariableEditor> m_lowerEditor;
    bool m_hasDataType = false;
    QString m_dataType;
    bool m_instructionSelectable = false;
};

// Can be created itself and then stands for a contact without a known instruction: the name is
// UNDEFINE and the operand is the upper text unchanged.
class LdContactBaseBlock : public LdBasicBlock
{
public:
    explicit LdContactBaseBlock(int localId) : LdBasicBlock(localId) { }
    QString instructionName() const override { return QStringLiteral("UNDEFINE"); }
    // The contact as an expression for the generated structured text. Subclasses wrap the upper
    // text instead of changing it.
    virtual QString stOperand() const { return m_upperText; }
    int elementType() const override { return Contact; }
    int blockKind() const override { return ContactKind; }
    void writeAsOutputPin(QDomElement &list) const override;
    void writeAsInputPin(QDomElement &list) const override;
    bool conducts() const override;
    void setRightEndX(int x) override;
    LdBlockElement *clone() const override;
    // Bounding width: from the element to its right parallel node.
    int boundingWidth() const { return m_rightEndX - m_x; }
    int leftPinWidth() const { return 20; }
    int rightPinWidth() const { return m_rightPinWidth; }

protected:
    QString recordTag() const override { return QStringLiteral("contact"); }

private:
    int m_rightPinWidth = 20;
};

class LdOpenContactBlock : public LdContactBaseBlock
{
public:
    explicit LdOpenContactBlock(int localId);
    QString instructionName() const override { return QStringLiteral("-||-"); }
};

class LdCloseContactBlock : public LdContactBaseBlock
{
public:
    explicit LdCloseContactBlock(int localId);
    QString instructionName() const override { return QStringLiteral("-|/|-"); }
    // For the upper text Start this gives NOT(Start). The parentheses keep the negation over the
    // whole operand even if the text is itself an expression.
    QString stOperand() const override { return QStringLiteral("NOT(%1)").arg(m_upperText); }
    // The base has to be named: a plain conducts() here would call this override again without
    // end.
    bool conducts() const override { return !LdContactBaseBlock::conducts(); }
};

// Can be created itself like the contact base; its statement is then just the upper text.
class LdCoilBaseBlock : public LdBasicBlock
{
public:
    explicit LdCoilBaseBlock(int localId) : LdBasicBlock(localId) { }
    QString instructionName() const override { return QStringLiteral("UNDEFINE"); }
    // The statement with %2 (or the template's next placeholder) left for the power source.
    virtual QString stStatement() const { return m_upperText; }
    int elementType() const override { return Coil; }
    int blockKind() const override { return CoilKind; }
    void writeAsOutputPin(QDomElement &list) const override;
    void writeAsInputPin(QDomElement &list) const override;
    bool conducts() const override;
    void setX(int x) override;
    LdBlockElement *clone() const override;
    // A coil stands against the right rail at rungEnd: it is stretched to reach it.
    int boundingWidth() const { return m_x + 110 <= m_rungEnd ? m_rungEnd + 1 - m_x : 110; }
    int leftPinWidth() const { return m_leftPinWidth; }
    // Only stores the x of the rail. boundingWidth() is computed from it on each call, so nothing
    // has to be refreshed afterwards.
    void setRungEnd(int x) { m_rungEnd = x; }

protected:
    QString recordTag() const override { return QStringLiteral("coil"); }

private:
    // With the rail at 600, a coil at x 400 satisfies 400 + 110 <= 600 and gets 601 - 400 = 201,
    // one unit past the rail's x. At x 500 the sum is 610, so it keeps the plain 110.
    int m_rungEnd = 600;
    int m_leftPinWidth = 20;
};

class LdOpenCoilBlock : public LdCoilBaseBlock
{
public:
    explicit LdOpenCoilBlock(int localId);
    QString instructionName() const override { return QStringLiteral("-()-"); }
    // Both placeholders are filled in one pass, and %2 is replaced by itself so that it survives
    // for the caller. The text Lamp gives "Lamp := %2;", which becomes a complete statement only
    // after a further arg() with the power source.
    QString stStatement() const override { return QStringLiteral("%1 := %2;").arg(m_upperText, QStringLiteral("%2")); }
};

class LdCloseCoilBlock : public LdCoilBaseBlock
{
public:
    explicit LdCloseCoilBlock(int localId);
    QString instructionName() const override { return QStringLiteral("-(/)-"); }
    QString stStatement() const override
    {
        // Works like the open coil, with the power source negated: Lamp gives "Lamp := NOT(%2);".
        return QStringLiteral("%1 := NOT(%2);").arg(m_upperText, QStringLiteral("%2"));
    }
    // Names the base explicitly, since an unqualified call would recurse into this override.
    bool conducts() const override { return !LdCoilBaseBlock::conducts(); }
};

// A contact or coil record whose instruction nobody knows: kept as read, links
// and attributes unchanged, so that a save writes it back.
class LdOpaqueBlock : public LdBasicBlock
{
public:
    LdOpaqueBlock(int localId, const QDomElement &record);
    // Read from the kept record on each call; a record without the attribute gives an empty name.
    QString instructionName() const override { return m_record.attribute(QStringLiteral("instructName")); }
    bool isOpaque() const override { return true; }
    // The element type and the block kind both follow from the one flag, so the two answers cannot
    // contradict each other.
    int elementType() const override { return m_isCoil ? Coil : Contact; }
    int blockKind() const override { return m_isCoil ? CoilKind : ContactKind; }
    void writeAsOutputPin(QDomElement &list) const override;
    void writeAsInputPin(QDomElement &list) const override;
    // The condition of an unknown instruction cannot be evaluated, so the block counts as not
    // conducting.
    bool conducts() const override { return false; }
    void saveXml(QDomElement &parent) const override;
    LdBlockElement *clone() const override;

protected:
    QString recordTag() const override { return m_record.tagName(); }

private:
    // A QDomElement is a handle to shared node data, so copying the handle does not duplicate the
    // record. A document belonging to the block lets the record exist apart from the one it was
    // read from.
    QDomDocument m_document;
    QDomElement m_record;
    bool m_isCoil;
};

// A free position in a rung. It takes part in the graph and the layout like any other block but
// has no operand and no instruction.
class LdEmptyBlock : public LdBlockElement
{
public:
    explicit LdEmptyBlock(int localId) : LdBlockElement(localId) { }
    static LdEmptyBlock *fromXml(const QDomElement &record);
    int elementType() const override { return EmptyBlock; }
    int blockKind() const override { return EmptyKind; }
    int heightAbove() const override { return 12; }
    int heightBelow() const override { return 12; }
    int width() const override { return 40; }
    void writeAsOutputPin(QDomElement &list) const override;
    // Does nothing on purpose: asked to write itself as an input, an empty position adds no record
    // to the list.
    void writeAsInputPin(QDomElement &) const override { }
    bool conducts() const override { return true; }
    // Together with conducts() this means that an empty position does not break its own row, yet a
    // node asking isPowered() gets no power from it. An unfinished branch therefore does not
    // appear as a live bypass around the contacts beside it.
    bool isPowered() const override { return false; }
    void saveXml(QDomElement &parent) const override;
    // The local id is all there is to copy. The result is a new unlinked object that belongs to
    // the caller.
    LdBlockElement *clone() const override { return new LdEmptyBlock(localId()); }
};

// Base of the three kinds of line. Block calls are parallel nodes too but do not derive from it,
// so a cast to this type misses them; use ParallelNodeInterface where both are meant.
class LdParallelElement : public LdElement, public ParallelNodeInterface
{
public:
    using LdElement::LdElement;
    virtual void saveXml(QDomElement &parent) const = 0;
};

// The source of power: it is powered without looking at any input, and updatePowerFlow() has
// nothing to compute. Power flow through the rung starts from this fixed answer.
class LdLeftLineElement : public LdParallelElement
{
public:
    using LdParallelElement::LdParallelElement;
    int elementType() const override { return LeftLine; }
    int parallelKind() const override { return LeftLineKind; }
    void updatePowerFlow() override { }
    bool isPowered() const override { return true; }
    void updateGeometry() override;
    void saveXml(QDomElement &parent) const override;
    int railHeight() const { return m_railHeight; }
    void setRailHeight(int h) { m_railHeight = h; }

private:
    int m_railHeight = 0;
};

// Keeps the general power flow and the empty updateGeometry() of its base; only its identity and
// its record are its own.
class LdRightLineElement : public LdParallelElement
{
public:
    using LdParallelElement::LdParallelElement;
    int elementType() const override { return RightLine; }
    int parallelKind() const override { return RightLineKind; }
    void saveXml(QDomElement &parent) const override;
};

class LdOrElement : public LdParallelElement
{
public:
    using LdParallelElement::LdParallelElement;
    int elementType() const override { return OrLine; }
    int parallelKind() const override { return OrKind; }
    void updateGeometry() override;
    void saveXml(QDomElement &parent) const override;
};

class LdFcFBElementBase;

// The pins are only declared here because each creates its block inline and so needs the complete
// block class first.
class InputLdPin;
class OutputLdPin;

// Lets a call's input pin stand in the rung as a block between the node on its left and the call.
// It has no local id of its own, and the pin owns it.
class InputLdPinBlock : public BlockNodeInterface
{
public:
    explicit InputLdPinBlock(InputLdPin *pin);
    InputLdPin *pin() const { return m_pin; }
    int blockKind() const override { return InputPinKind; }
    void setLeftNode(ParallelNodeInterface *node) override;
    // The right side of an input pin's block is its own call, so relinking it is ignored. Code
    // that sets both neighbours of a block may call this without checking the kind first.
    void setRightNode(ParallelNodeInterface *) override { }
    int heightAbove() const override;
    int heightBelow() const override { return 10; }
    int width() const override;
    void writeAsOutputPin(QDomElement &list) const override;
    void writeAsInputPin(QDomElement &list) const override;
    bool conducts() const override { return true; }
    int offsetBelowPreviousWiredInput() const;

private:
    // Points back to the owner. The pin destroys its block, so this pointer stays valid for the
    // block's whole life.
    InputLdPin *m_pin;
};

class OutputLdPinBlock : public BlockNodeInterface
{
public:
    explicit OutputLdPinBlock(OutputLdPin *pin);
    OutputLdPin *pin() const { return m_pin; }
    int blockKind() const override { return OutputPinKind; }
    // The mirror of the input side: an output pin's block begins at its call, and attempts to give
    // it another left node have no effect.
    void setLeftNode(ParallelNodeInterface *) override { }
    void setRightNode(ParallelNodeInterface *node) override;
    int heightAbove() const override { return 10; }
    int heightBelow() const override { return 10; }
    int width() const override;
    void writeAsOutputPin(QDomElement &list) const override;
    void writeAsInputPin(QDomElement &list) const override;
    bool conducts() const override { return true; }

private:
    OutputLdPin *m_pin;
};

// What input and output pins share: name, actual parameter text, BOOL flag,
// the optional pin block through which the pin is wired into the rung.
class LdPinBase : public LdElementTypeInterface
{
public:
    // The editor is created as one that is not below. The call is fixed here and has no setter, so
    // a pin cannot be moved to another call; clone() makes a new pin for that.
    explicit LdPinBase(LdFcFBElementBase *call, bool input) : m_blockCall(call), m_editor(false), m_input(input) { }
    QString pinName() const { return m_pinName; }
    void setPinName(const QString &name) { m_pinName = name; }
    QString variableText() const { return m_variableText; }
    void setVariableText(const QString &text);
    // A pin has a single text, so the editor choice and the pin index are ignored. The signature
    // matches the one of LdBasicBlock.
    void applyEditorText(const QString &text, int, int) { setVariableText(text); }
    int textHeight() const { return m_textHeight; }
    bool isBool() const { return m_isBool; }
    // This also decides whether the pin counts as wired: isRungConnected() answers false for a pin
    // that is not BOOL, even if its block is still linked.
    void setBool(bool on) { m_isBool = on; }
    int pinOffset() const { return m_pinOffset; }
    void setPinOffset(int y) { m_pinOffset = y; }
    LdFcFBElementBase *blockCall() const { return m_blockCall; }
    LdVariableEditor *editor() { return &m_editor; }
    // Null for a pin without a block. The subclasses narrow the return type, so no cast is needed
    // when the kind of pin is known.
    virtual BlockNodeInterface *pinBlock() const = 0;
    virtual bool isRungConnected() const = 0;
    int pinHeight() const;
    int wireWidth() const;
    int indexInBlock() const;

protected:
    LdFcFBElementBase *m_blockCall;
    QString m_pinName;
    QString m_variableText;
    int m_textHeight = 0;
    bool m_isBool = true;
    int m_pinOffset = 0;
    LdVariableEditor m_editor;
    bool m_input;
};

class InputLdPin : public LdPinBase
{
public:
    explicit InputLdPin(LdFcFBElementBase *call) : LdPinBase(call, true) { }
    static InputLdPin *createFromXml(const QDomElement &record, LdFcFBElementBase *call);
    int elementType() const override { return InputPin; }
    InputLdPinBlock *pinBlock() const override { return m_pinBlock.get(); }
    // Replaces and destroys a block that already exists. The nodes of the graph hold plain
    // pointers to it, so an old block must be unlinked before this is called again.
    void createPinBlock() { m_pinBlock.reset(new InputLdPinBlock(this)); }
    // Needs a BOOL pin, an existing block and a node on its left. A block that was created but not
    // linked yet still counts as unconnected.
    bool isRungConnected() const override { return m_isBool && m_pinBlock && m_pinBlock->leftNode(); }
    bool isInOut() const { return m_isInOut; }
    void setInOut(bool on) { m_isInOut = on; }
    void saveXml(QDomElement &list) const;
    // Takes the new call because the copy has to refer to it and not to the original.
    InputLdPin *clone(LdFcFBElementBase *newCall) const;

private:
    bool m_isInOut = false;
    std::unique_ptr<InputLdPinBlock> m_pinBlock;
};

class OutputLdPin : public LdPinBase
{
public:
    explicit OutputLdPin(LdFcFBElementBase *call) : LdPinBase(call, false) { }
    static OutputLdPin *createFromXml(const QDomElement &record, LdFcFBElementBase *call, bool mayWire);
    int elementType() const override { return OutputPin; }
    OutputLdPinBlock *pinBlock() const override { return m_pinBlock.get(); }
    void createPinBlock() { m_pinBlock.reset(new OutputLdPinBlock(this)); }
    // Tests the right node, since the left side of an output's block is the call itself.
    bool isRungConnected() const override { return m_isBool && m_pinBlock && m_pinBlock->rightNode(); }
    // The name online monitoring reads: an FB output without text is the instance's output.
    QString monitoredName() const;
    void saveXml(QDomElement &list) const;
    OutputLdPin *clone(LdFcFBElementBase *newCall) const;

private:
    std::unique_ptr<OutputLdPinBlock> m_pinBlock;
};

// A block call is a parallel node with a width: its inputs and outputs are the blocks of its pins.
// A constructor alone gives a call without pins; the static create functions of the subclasses
// build a usable one.
class LdFcFBElementBase : public LdElement, public ParallelNodeInterface
{
public:
    enum EnSupport { MustEn = 0, MustNoEn = 1, PriEn = 2, PriNoEn = 3 };

    explicit LdFcFBElementBase(int localId) : LdElement(localId) { }
    ~LdFcFBElementBase() override;
    virtual void saveXml(QDomElement &parent) const = 0;
    virtual LdFcFBElementBase *clone() const = 0;
    virtual int headerHeight() const = 0;
    virtual bool isLogoFb() const { return false; }
    int elementType() const override { return FcFbBase; }
    // At x 100 with the initial width of 80 this is 180. It depends on the stored width, so run
    // updateWidth() after changing what the width is measured from.
    int rightX() const override { return m_x + m_blockWidth; }
    void appendInput(BlockNodeInterface *block) override;
    void removeEmptyInputs() override;
    void insertOutputAfter(BlockNodeInterface *, BlockNodeInterface *) override;
    void replaceOutput(BlockNodeInterface *, BlockNodeInterface *) override;
    void replaceInput(BlockNodeInterface *, BlockNodeInterface *) override;
    void updateGeometry() override;
    void updatePowerFlow() override;
    void updateWidth();

    QString funcType() const { return m_funcType; }
    void setFuncType(const QString &name) { m_funcType = name; }
    int enSupport() const { return m_enSupport; }
    // Independent of setHaveEn(): neither setter touches the other's value, so a caller changing
    // one has to keep the pair consistent.
    void setEnSupport(int value) { m_enSupport = value; }
    bool isHaveEn() const { return m_isHaveEn; }
    void setHaveEn(bool on) { m_isHaveEn = on; }
    const QList<InputLdPin *> &inputPins() const { return m_inputPins; }
    const QList<OutputLdPin *> &outputPins() const { return m_outputPins; }
    // Returns the new pin so that the caller can fill it in; the call keeps it in its list.
    InputLdPin *appendInputPin();
    OutputLdPin *appendOutputPin();
    InputLdPin *inputPinAt(int index) const;
    OutputLdPin *outputPinAt(int index) const;
    InputLdPin *findInputPin(const QString &name) const;
    OutputLdPin *findOutputPin(const QString &name) const;
    InputLdPinBlock *findInputPinBlock(const QString &name) const;
    OutputLdPinBlock *findOutputPinBlock(const QString &name) const;
    int bodyHeight() const;
    int blockWidth() const { return m_blockWidth; }
    // The text drawn beside an input pin.
    virtual QString inputPinLabel(const InputLdPin *pin) const;
    QList<LdVariableEditor *> pinEditors() const;

    static QString enSupportText(int value);
    static int enSupportFromText(const QString &text);

protected:
    // The attributes and pins both record kinds share.
    void readCommon(const QDomElement &record);
    void writePins(QDomElement &record) const;
    // Empty for a call without a title of its own; a function block supplies its instance name.
    virtual QString measuredTitle() const { return QString(); }
    void clonePinsInto(LdFcFBElementBase *copy) const;

    QString m_funcType;
    int m_enSupport = MustEn;
    bool m_isHaveEn = false;
    // Plain pointers, so copying a call member by member would leave two calls sharing the same
    // pins. Use clone(), which gives the copy its own.
    QList<InputLdPin *> m_inputPins;
    QList<OutputLdPin *> m_outputPins;
    int m_blockWidth = 80;
};

class IFcBlockDeclare;
class IFbBlockDeclare;

class LdFcElement : public LdFcFBElementBase
{
public:
    using LdFcFBElementBase::LdFcFBElementBase;
    static LdFcElement *create(int localId, IFcBlockDeclare *declaration, int enSupport, bool withEn);
    // None when the record cannot stand in a rung (see LdNetwork).
    static LdFcElement *createFromXml(const QDomElement &record);
    int elementType() const override { return FcCall; }
    int parallelKind() const override { return FcKind; }
    int headerHeight() const override { return 40; }
    void saveXml(QDomElement &parent) const override;
    LdFcFBElementBase *clone() const override;
    bool isCanIncreasePin() const { return m_isCanIncreasePin; }
    int extendPinStartIndex() const { return m_extendPinStartIndex; }
    int increasePinCount() const { return m_increasePinCount; }

private:
    bool m_isCanIncreasePin = false;
    int m_extendPinStartIndex = 0;
    int m_increasePinCount = 0;
};

class LdFbElement : public LdFcFBElementBase
{
public:
    using LdFcFBElementBase::LdFcFBElementBase;
    static LdFbElement *create(int localId, IFbBlockDeclare *declaration, const QString &instanceName,
                               int enSupport, bool withEn);
    static LdFbElement *createFromXml(const QDomElement &record);
    int elementType() const override { return FbCall; }
    int parallelKind() const override { return FbKind; }
    // Higher than the 40 of a function call, which has no instance name to show.
    int headerHeight() const override { return 60; }
    void saveXml(QDomElement &parent) const override;
    LdFcFBElementBase *clone() const override;
    QString instanceName() const { return m_instanceName; }
    // Not virtual, and hidden in LdLogoFbElement by an override that does nothing. Through an
    // LdFbElement pointer a special-function call is renamed; through its own type or iLogoFb the
    // name stays.
    void setInstanceName(const QString &name) { m_instanceName = name; }

protected:
    QString measuredTitle() const override { return m_instanceName; }
    // Separate from create() so that a subclass with its own factory can fill its own object in
    // the same way.
    void setUp(IFbBlockDeclare *declaration, const QString &instanceName, int enSupport, bool withEn);

    QString m_instanceName;
};

// A function-block call with special-function parameters.
class LdLogoFbElement : public LdFbElement, public iLogoFb
{
public:
    using LdFbElement::LdFbElement;
    static LdLogoFbElement *create(int localId, IFbBlockDeclare *declaration, const QString &instanceName,
                                   int enSupport, bool withEn);
    bool isLogoFb() const override { return true; }
    void saveXml(QDomElement &parent) const override;
    // Needed because the inherited clone() knows nothing of the two maps kept here.
    LdFcFBElementBase *clone() const override;
    // A parameter's value beside its pin: "Gain(1.50)".
    QString inputPinLabel(const InputLdPin *pin) const override;
    QString blockTypeName() const override { return m_funcType; }
    QString instanceName() const override { return m_instanceName; }
    // Returns the map itself, so values written through iLogoFb are in the element at once,
    // without a step to apply them. The const overload serves readers of a const element.
    QMap<QString, QString> &initValues() override { return m_initValues; }
    const QMap<QString, QString> &initValues() const { return m_initValues; }
    // A ladder call keeps its instance name: the dialog offers it read-only.
    void setInstanceName(const QString &) override { }
    const QMap<QString, QString> &pinTypes() const { return m_pinTypes; }
    void readInitValues(const QDomElement &record);

private:
    QMap<QString, QString> m_initValues;
    QMap<QString, QString> m_pinTypes;
};

// Both work from the declaration alone, so the result can be obtained before any call exists and
// then passed to create().
int computeFcEnSupport(IFcBlockDeclare *declaration);
int computeFbEnSupport(IFbBlockDeclare *declaration);
