// One ladder network: its header texts, its mother lines and the element
// graph between them, with the edits on it. A network that cannot be read into
// a sound graph is kept opaque: its record is written back as it was read.
// Its XML, its clipboard fragments, its order and geometry and the checks of
// its graph are done by LdNetworkXml, LdNetworkClipboard, LdNetworkLayout and
// LdNetworkChecks, through the public interface below.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

#include <functional>

class BlockNodeInterface;
class InputLdPinBlock;
class LdBasicBlock;
class LdBlockElement;
class LdElementTypeInterface;
class LdEmptyBlock;
class LdFcFBElementBase;
class LdLogoFbElement;
class LdLeftLineElement;
class LdManager;
class LdOrElement;
class LdRightLineElement;
class OutputLdPinBlock;
class ParallelNodeInterface;

class LdNetwork
{
public:
    explicit LdNetwork(LdManager *manager);
    ~LdNetwork();
    LdNetwork(const LdNetwork &) = delete;
    LdNetwork &operator=(const LdNetwork &) = delete;

    // Left line, right line and empty block take three consecutive new ids.
    static LdNetwork *createEmpty(LdManager *manager);
    // Every local id read raises maxLocalId.
    static LdNetwork *fromXml(LdManager *manager, const QDomElement &network, int &maxLocalId);
    // Read, then renumbered from counter + 1 on; counter ends at the last id given.
    static LdNetwork *fromXmlWithNewIds(LdManager *manager, const QDomElement &network, int &counter);
    void writeXml(QDomElement &network) const;
    void writeNetworkElement(QDomElement &parent) const;
    // A structural copy for trial edits, without manager and header.
    LdNetwork *clone() const;

    LdBlockElement *findBasicElement(int id) const;
    LdFcFBElementBase *findBlockCall(int id) const;
    LdOrElement *findVerticalLine(int id) const;
    int maxLocalId() const;
    int index() const;
    LdNetwork *previousNetwork() const;
    LdNetwork *nextNetwork() const;
    LdManager *manager() const { return m_manager; }
    bool isMonitoring() const { return m_monitoring; }
    void setMonitoring(bool on) { m_monitoring = on; }

    QString title() const { return m_title; }
    QString comment() const { return m_comment; }
    void setTitle(const QString &text);
    void setComment(const QString &text);
    bool isOpaque() const { return !m_opaque.isNull(); }
    QString opaqueReason() const { return m_opaqueReason; }

    LdLeftLineElement *leftRail() const { return m_leftRail; }
    LdRightLineElement *rightRail() const { return m_rightRail; }
    const QList<LdBlockElement *> &basicBlocks() const { return m_basicBlocks; }
    const QList<LdFcFBElementBase *> &blockCalls() const { return m_blockCalls; }
    const QList<LdOrElement *> &verticalLines() const { return m_verticalLines; }
    LdEmptyBlock *endBlock() const { return m_endBlock; }
    void setEndBlock(LdEmptyBlock *e) { m_endBlock = e; }

    // Building the graph: the network lists and owns what it adopts.
    void adopt(LdBlockElement *b);
    void adopt(LdFcFBElementBase *c);
    void adopt(LdOrElement *j);
    void setRails(LdLeftLineElement *left, LdRightLineElement *right);
    // Every element of the other network moves here but the dropped ones; the
    // other keeps those and its mother lines.
    void takeElements(LdNetwork &from, const QList<BlockNodeInterface *> &droppedBlocks,
                      const QList<ParallelNodeInterface *> &droppedLines);
    // No graph any more: the record is kept as it was read, with the reason.
    void keepOpaque(const QDomElement &record, const QString &why);
    QDomElement opaqueRecord() const { return m_opaque; }
    // A scratch copy outside the body (trial edits, clipboard fragments).
    bool isTemporary() const { return m_temporary; }
    void setTemporary(bool on) { m_temporary = on; }
    // The most steps a walk along the rung can take: one per node and block.
    int walkLimit() const;

    // Replaces a contact or coil by a new one of the instruction, keeping texts,
    // links and, where the catalogue allows, the data type.
    bool replaceBlock(LdBlockElement *old, const QString &instruction);

    // Ordered and laid out again (LdNetworkLayout).
    void relayout();
    // The x of the right rail: the body's common one, never left of the rung's own end.
    int rungEnd() const { return m_rungEnd; }
    void setRungEnd(int x) { m_rungEnd = x; }
    // Where the rung ends without the body's common rail: the widest path.
    int naturalRungEnd() const { return m_naturalRungEnd; }
    void setNaturalRungEnd(int x) { m_naturalRungEnd = x; }
    // relayout, then LdNetworkChecks::normalize when asked.
    void refresh(bool alsoNormalize);
    void detachEmptyBlocks();
    void clearVisited();
    void resetOutputCursors();
    // Depth first from the left line, outputs top to bottom, past a node only
    // through its last input; the cursors are reset afterwards.
    void walkRung(const std::function<void(BlockNodeInterface *)> &visit);
    // Every parallel node: the lines and the block calls.
    QList<ParallelNodeInterface *> parallelNodes() const;

    // Connection candidates.
    void collectEmptyTargetsAbove(LdEmptyBlock *e, QList<BlockNodeInterface *> &blocks,
                                  QList<InputLdPinBlock *> &pins, QList<LdFcFBElementBase *> &calls);
    void collectEmptyTargetsBelow(LdEmptyBlock *e, QList<BlockNodeInterface *> &blocks,
                                  QList<InputLdPinBlock *> &pins);
    void collectJunctionTargetsAbove(LdOrElement *j, QList<BlockNodeInterface *> &blocks,
                                     QList<InputLdPinBlock *> &pins, QList<LdFcFBElementBase *> &calls);
    void collectJunctionTargetsBelow(LdOrElement *j, QList<BlockNodeInterface *> &blocks,
                                     QList<InputLdPinBlock *> &pins);

    // Editing operations. Each returns whether the graph changed; the
    // element it leaves selected is selectAfterEdit. Opaque networks refuse them.
    bool insertContactBefore(BlockNodeInterface *b, const QString &instruction);
    bool insertContactAfter(BlockNodeInterface *b, const QString &instruction);
    bool insertContactAtJunction(LdOrElement *j, const QString &instruction);
    bool insertBranchBelow(BlockNodeInterface *b);
    bool insertBranchAbove(BlockNodeInterface *b);
    bool insertCoil(BlockNodeInterface *b, const QString &instruction);
    bool deleteContact(LdBasicBlock *c);
    bool deleteCoil(LdBasicBlock *c);
    bool deleteEmptyBlock(LdEmptyBlock *e);
    bool connectEmptyAbove(LdEmptyBlock *e, BlockNodeInterface *target);
    bool connectEmptyBelow(LdEmptyBlock *e, BlockNodeInterface *target);
    // A variable text of a contact or coil; only a valid ST operand (LdStOperand) is taken.
    bool setElementText(LdBasicBlock *b, int which, const QString &text);
    // A block call of the catalogue, wired in through its first input and output.
    bool insertBlockBefore(const QString &blockName, BlockNodeInterface *b, bool special);
    bool insertBlockAtJunction(const QString &blockName, LdOrElement *j, bool special);
    bool deleteBlockCall(LdFcFBElementBase *k);
    bool deleteJunction(LdOrElement *j);
    // The output of a contact, coil or output pin cut from a shared junction; it ends open.
    bool detachBlockOutput(BlockNodeInterface *b);
    bool detachOutputPin(OutputLdPinBlock *p);
    // A wired input pin (not the first) released; its branch ends open.
    bool detachInputPin(InputLdPinBlock *p);
    bool connectEmptyToPin(LdEmptyBlock *e, InputLdPinBlock *p);
    // The dragged junction's branches join the kept one.
    bool mergeJunctions(LdOrElement *upper, LdOrElement *lower);
    // The actual parameter of a pin; an empty text or a valid ST operand.
    bool setPinText(LdFcFBElementBase *call, bool input, int pinIndex, const QString &text);

    // One undo step around an edit: the network's XML before and after
    // (LdNetInsideCommand); the step is pushed even when nothing changed.
    // An edit of this class is named with its arguments:
    // editWithUndo(&LdNetwork::insertCoil, block, "-()-").
    bool editWithUndo(const std::function<bool()> &operation);
    template <typename... Params, typename... Args>
    bool editWithUndo(bool (LdNetwork::*edit)(Params...), Args &&...args)
    {
        return editWithUndo(std::function<bool()>([&] { return (this->*edit)(std::forward<Args>(args)...); }));
    }
    bool setElementTextWithUndo(LdBasicBlock *b, int which, const QString &text);
    bool replaceBlockWithUndo(LdBlockElement *old, const QString &instruction);
    bool setPinTextWithUndo(LdFcFBElementBase *call, bool input, int pinIndex, const QString &text);
    // New special-function parameter values of a call, one step; the same values are no step.
    bool setSpecialParameters(LdLogoFbElement *call, const QMap<QString, QString> &values);
    bool setSpecialParametersWithUndo(LdLogoFbElement *call, const QMap<QString, QString> &values);
    // A drop that inserts nothing is still one (empty) undo step.
    bool recordUnchangedEdit();

    // Clipboard of elements: the network pruned of everything but these contacts,
    // coils and calls ("tempNetwork" text); empty when nothing is copied.
    QByteArray copyElements(const QList<int> &basicIds, const QList<int> &callIds) const;
    // The fragment in series at the anchor with fresh ids; a bad payload or anchor changes nothing.
    // beforeAnchor puts it in front of a contact or coil (the anchor's left pin) instead of after it.
    bool pasteElements(const QByteArray &payload, LdElementTypeInterface *anchor, bool beforeAnchor = false);
    // One undo step when something was pasted, none otherwise.
    bool pasteElementsWithUndo(const QByteArray &payload, LdElementTypeInterface *anchor, bool beforeAnchor = false);

    // The element an edit selected; the scene selects its item after the edit.
    LdElementTypeInterface *selectAfterEdit() const { return m_selectAfterEdit; }
    void setSelectAfterEdit(LdElementTypeInterface *e) { m_selectAfterEdit = e; }
    // The network XML (one "network" element) as text: what the undo steps keep.
    QString toXmlText() const;

    // For edits done outside this class (the clipboard's paste): a new junction
    // of the network; the end of an edit (relayout, the element to select); an
    // edit that left no walkable rung, which its undo step takes back.
    LdOrElement *newJunction();
    void finishEdit(LdElementTypeInterface *select);
    void markEditBroken() { m_editBroken = true; }
    bool isEditBroken() const { return m_editBroken; }

private:
    LdEmptyBlock *newEmptyBlock();
    void forget(LdBlockElement *b);
    void forget(LdOrElement *j);
    void forget(LdFcFBElementBase *c);
    // The block's place in the node's outputs taken by a new empty block when it was the only one.
    void releaseOutput(ParallelNodeInterface *node, BlockNodeInterface *b);
    // Takes a series element out from between l and r: first is its block in l's outputs, last its
    // block in r's inputs (the same block for a contact). A junction that only served it is deleted;
    // whichever node stays lists neither block.
    void spliceOut(ParallelNodeInterface *l, BlockNodeInterface *first, ParallelNodeInterface *r, BlockNodeInterface *last);
    LdFcFBElementBase *newBlockCall(const QString &blockName);
    bool wireBlockCall(LdFcFBElementBase *call, ParallelNodeInterface *left, BlockNodeInterface *before, LdOrElement *at);
    // The undo step of editWithUndo; without keepUnchanged an edit that changed nothing is no step.
    bool undoStep(const std::function<bool()> &operation, bool keepUnchanged);

    void collect(BlockNodeInterface *start, int k, bool above, bool emptyCollector,
                 QList<BlockNodeInterface *> &blocks, QList<InputLdPinBlock *> &pins,
                 QList<LdFcFBElementBase *> *calls);
    BlockNodeInterface *findCopy(const BlockNodeInterface *original) const;

    LdManager *m_manager;
    bool m_monitoring = false;
    int m_rungEnd = 600;
    int m_naturalRungEnd = 0;
    bool m_temporary = false;
    QString m_title;
    QString m_comment;
    LdLeftLineElement *m_leftRail = nullptr;
    LdRightLineElement *m_rightRail = nullptr;
    QList<LdBlockElement *> m_basicBlocks;
    QList<LdFcFBElementBase *> m_blockCalls;
    QList<LdOrElement *> m_verticalLines;
    LdEmptyBlock *m_endBlock = nullptr;
    LdElementTypeInterface *m_selectAfterEdit = nullptr;
    bool m_editBroken = false;

    QDomDocument m_opaqueDocument;
    QDomElement m_opaque;
    QString m_opaqueReason;
};

// Header texts hold no control characters but tab and line feed: XML cannot carry them.
QString ldCleanText(const QString &text);
