/*
 * Gives the elements of a ladder network their behaviour: sizes, power flow, links and saved form.
 * Blocks such as contacts, coils and call pins alternate with parallel nodes, which are the rails,
 * the junctions and the calls themselves. A block points to the node on its left and right, and a
 * node lists its blocks from top to bottom, so both sides of a link must be kept in step. Editors
 * measure their text, and that height feeds the row heights the layout needs. On saving, a node
 * writes its neighbours as link records that name their ids.
 */
#include "ld_element.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

#include "project/BlockDescription.h"
#include "project/IBlockDeclare.h"
#include "LdNetwork.h"
#include "LdTextFonts.h"
#include "sfblocks/LogoParamSettingDialog.h"
#include "sfblocks/LogoSettingDialogCreator.h"
#include "foundation/Utils.h"

// ---- variable editor ----

int LdVariableEditor::measureTextHeight(const QString &shown)
{
    // Measured as the editor's text item lays it out: width 100, centred,
    // wrapped at word boundaries or anywhere, less 3 at the top and bottom.
    static QHash<QString, int> cache;
    // The text alone is the key, as width, wrapping and font are taken to be the same in each
    // call. ldVariableFont() must therefore keep returning one font while the program runs.
    const auto it = cache.constFind(shown);
    if (it != cache.constEnd())
        return *it;
    QTextDocument document;
    document.setDefaultFont(ldVariableFont());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setTextWidth(100);
    document.setPlainText(shown);
    const int h = int(document.size().height() - 6);
    // Keeps the cache bounded: once it holds 4097 texts it is emptied as a whole. This comes
    // before the insert, so the height just measured survives.
    if (cache.size() > 4096)
        cache.clear();
    cache.insert(shown, h);
    return h;
}

// An empty name shows a placeholder, so an operand without a variable still has a text to measure
// and takes up a line.
QString LdVariableEditor::shownText() const
{
    return m_variableName.isEmpty() ? QStringLiteral("<??.?>") : QLatin1Char('"') + m_variableName + QLatin1Char('"');
}

// Returns the new text height, which callers store for their own height sums. An editor above the
// symbol is anchored at its bottom and grows upward: a height of 14 with an extra offset of 8
// gives y = -(14 + 8 + 12) = -34. An editor below keeps its y and grows downward.
int LdVariableEditor::setVariableName(const QString &name)
{
    m_variableName = name;
    const int h = measureTextHeight(shownText());
    if (!m_below)
        m_y = -(h + m_extraOffset + 12);
    return h;
}

// ---- common ----

bool LdElement::isMonitored() const { return m_network && m_network->isMonitoring(); }

// Reads the left node's state, so that node has to be updated first. conductsNow is worked out
// even without power on the left, which keeps the block's own state apart from what it passes on.
// A block with no left node gets no power.
void BlockNodeInterface::updatePowerFlow()
{
    inputPowered = m_leftNode && m_leftNode->isPowered();
    conductsNow = conducts();
    outputPowered = inputPowered && conductsNow;
}

// A wired OR: one powered input is enough, and a node without inputs comes out unpowered by this
// rule. The input blocks must have been updated before.
void ParallelNodeInterface::updatePowerFlow()
{
    powered = std::any_of(inputs.cbegin(), inputs.cend(), [](BlockNodeInterface *b) { return b->isPowered(); });
}

// Keeps the furthest right position that the incoming branches ask for. With xNotFixed set, the
// first call is taken even if it moves the node left; later ones can only push it right. Calls
// with 200, 160 and 240 then end at 240.
void ParallelNodeInterface::setX(int x)
{
    if (x > m_x || xNotFixed)
        m_x = x;
    xNotFixed = false;
}

// With after null or not in the list, i is -1 and the block goes in at index 0, as the top output.
// Only the list changes here; the block's own left node is not set.
void ParallelNodeInterface::insertOutputAfter(BlockNodeInterface *after, BlockNodeInterface *block)
{
    const int i = after ? outputs.indexOf(after) : -1;
    outputs.insert(i + 1, block);
}

// The replacement takes over the same position, so the order of the branches stays. Nothing
// happens if old is not in the list, and the left nodes of both blocks are untouched.
void ParallelNodeInterface::replaceOutput(BlockNodeInterface *old, BlockNodeInterface *replacement)
{
    const int i = outputs.indexOf(old);
    if (i >= 0)
        outputs[i] = replacement;
}

// The counterpart for inputs, with the same rules: position kept, unknown block ignored, right
// nodes untouched.
void ParallelNodeInterface::replaceInput(BlockNodeInterface *old, BlockNodeInterface *replacement)
{
    const int i = inputs.indexOf(old);
    if (i >= 0)
        inputs[i] = replacement;
}

void ParallelNodeInterface::removeEmptyInputs()
{
    // Runs backwards so that a removal does not shift entries still to be visited. The blocks are
    // only taken off the list, not deleted.
    for (int i = inputs.size() - 1; i >= 0; --i) {
        if (inputs.at(i)->blockKind() == BlockNodeInterface::EmptyKind)
            inputs.removeAt(i);
    }
}

// Puts the block behind the inputs already reached and before the first one not yet reached. If A
// is reached and C is not, adding B gives A, B, C, so reached inputs stand in order of arrival.
// The list is not searched for the block itself, so it must not be in there already.
void ParallelNodeInterface::appendInput(BlockNodeInterface *block)
{
    block->reached = true;
    block->setRightNode(this);
    const auto it = std::find_if(inputs.begin(), inputs.end(), [](BlockNodeInterface *b) { return !b->reached; });
    inputs.insert(it, block);
}

// True for a junction that only joins two blocks in series, with no branch meeting or leaving. It
// accepts null, so callers can pass a link that is not set.
bool isSimpleJunction(const ParallelNodeInterface *node)
{
    return node && node->parallelKind() == ParallelNodeInterface::OrKind && node->inputs.size() == 1
        && node->outputs.size() == 1;
}

// The four tests below tell whether a block is at the edge of its node's list. They give false for
// a block without that node. First and last both hold when it is the only entry.
bool isFirstOutputOfLeftNode(const BlockNodeInterface *b)
{
    return b->leftNode() && !b->leftNode()->outputs.isEmpty() && b->leftNode()->outputs.first() == b;
}

bool isLastOutputOfLeftNode(const BlockNodeInterface *b)
{
    return b->leftNode() && !b->leftNode()->outputs.isEmpty() && b->leftNode()->outputs.last() == b;
}

bool isFirstInputOfRightNode(const BlockNodeInterface *b)
{
    return b->rightNode() && !b->rightNode()->inputs.isEmpty() && b->rightNode()->inputs.first() == b;
}

bool isLastInputOfRightNode(const BlockNodeInterface *b)
{
    return b->rightNode() && !b->rightNode()->inputs.isEmpty() && b->rightNode()->inputs.last() == b;
}

// Null stands for three cases: no right node, a block missing from its node's inputs, and the top
// input itself. The const_cast serves only the parameter type of indexOf.
BlockNodeInterface *inputAbove(const BlockNodeInterface *b)
{
    if (!b->rightNode())
        return nullptr;
    const int i = b->rightNode()->inputs.indexOf(const_cast<BlockNodeInterface *>(b));
    return i > 0 ? b->rightNode()->inputs.at(i - 1) : nullptr;
}

// Also true for a node with no inputs. A walk can use it to go past a node only after its incoming
// branches have arrived.
bool allInputsReached(const ParallelNodeInterface *node)
{
    return std::all_of(node->inputs.cbegin(), node->inputs.cend(), [](BlockNodeInterface *b) { return b->reached; });
}

void writeLinkRecord(QDomElement &list, const QString &tag, int refLocalId, const QString &isFuncPin,
                     const QString &pinName)
{
    QDomElement e = list.ownerDocument().createElement(tag);
    e.setAttribute(QStringLiteral("refLocalId"), refLocalId);
    // Tests for null, not for empty: a call pin with an empty but non-null name still gets the
    // attribute, while contacts and coils, which pass no name, get none.
    if (!pinName.isNull())
        e.setAttribute(QStringLiteral("pinName"), pinName);
    e.setAttribute(QStringLiteral("isFuncPin"), isFuncPin);
    list.appendChild(e);
}

// ---- contacts and coils ----

void LdBasicBlock::makeUpperEditor(int x, int y)
{
    // The y given here is only a start value, as setVariableName places an upper editor by its
    // text height. Setting the empty name at once gives the stored height a valid value before any
    // text arrives.
    m_upperEditor = std::make_unique<LdVariableEditor>(false);
    m_upperEditor->setPos(x, y);
    m_upperTextHeight = m_upperEditor->setVariableName(QString());
}

void LdBasicBlock::makeLowerEditor(int x, int y)
{
    m_lowerEditor = std::make_unique<LdVariableEditor>(true);
    m_lowerEditor->setPos(x, y);
    m_lowerTextHeight = m_lowerEditor->setVariableName(QString());
}

// Makes editors only for the operands that are present. Other methods take a missing editor to
// mean that the operand does not exist: no attribute is saved and no value box is counted below.
void LdBasicBlock::setUpCatalogueOperands(bool dataTypeSelect, const QString &firstDataType, bool hasParam1,
                                          bool hasParam2, bool hasGroup)
{
    m_hasDataType = dataTypeSelect;
    if (m_hasDataType)
        m_dataType = firstDataType;
    if (hasParam1) {
        makeUpperEditor(5, m_hasDataType ? -38 : -30);
        if (m_hasDataType) {
            // Room for the data type under the symbol text.
            m_upperEditor->setExtraOffset(8);
            // The name is set a second time because the offset takes effect only when
            // setVariableName computes y. For a text 14 high, an offset of 8 instead of 0 means
            // -34 instead of -26.
            m_upperTextHeight = m_upperEditor->setVariableName(QString());
        }
    }
    if (hasParam2)
        makeLowerEditor(5, m_hasDataType ? 14 : 6);
    m_instructionSelectable = hasGroup;
}

// The text is stored even when there is no editor to show it. A name that wraps to more lines
// raises heightAbove(), so the network needs a new layout afterwards.
void LdBasicBlock::setUpperText(const QString &text)
{
    m_upperText = text;
    if (m_upperEditor)
        m_upperTextHeight = m_upperEditor->setVariableName(text);
}

void LdBasicBlock::setLowerText(const QString &text)
{
    m_lowerText = text;
    if (m_lowerEditor)
        m_lowerTextHeight = m_lowerEditor->setVariableName(text);
}

// A selector other than the two text kinds is ignored, and the last argument is not used for these
// blocks.
void LdBasicBlock::applyEditorText(const QString &text, int which, int)
{
    if (which == UpperText)
        setUpperText(text);
    else if (which == LowerText)
        setLowerText(text);
}

QList<LdVariableEditor *> LdBasicBlock::variableEditors() const
{
    QList<LdVariableEditor *> list;
    if (m_upperEditor)
        list.append(m_upperEditor.get());
    if (m_lowerEditor)
        list.append(m_lowerEditor.get());
    return list;
}

// Half the symbol, the text and a margin. Online the margin grows from 10 to 34 for the value box:
// a shape 20 high with a text of 14 needs 34 offline and 58 online.
int LdBasicBlock::heightAbove() const
{
    return shapeHeight() / 2 + m_upperTextHeight + (isMonitored() ? 34 : 10);
}

// Unlike the space above, the online margin is added only if there is a lower operand; without one
// no value is shown there.
int LdBasicBlock::heightBelow() const
{
    return shapeHeight() / 2 + m_lowerTextHeight + (m_lowerEditor && isMonitored() ? 34 : 10);
}

void LdBasicBlock::saveXml(QDomElement &parent) const
{
    QDomElement e = parent.ownerDocument().createElement(recordTag());
    e.setAttribute(QStringLiteral("instructName"), instructionName());
    e.setAttribute(QStringLiteral("localId"), localId());
    if (m_hasDataType)
        e.setAttribute(QStringLiteral("dataType"), m_dataType);
    // Written by the presence of the editor and not of text, so an operand left empty is saved as
    // an empty attribute and stays distinct from an operand the instruction does not have.
    if (m_upperEditor)
        e.setAttribute(QStringLiteral("variable_1"), m_upperText);
    if (m_lowerEditor)
        e.setAttribute(QStringLiteral("variable_2"), m_lowerText);
    parent.appendChild(e);
}

void LdContactBaseBlock::writeAsOutputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("outputPin"), localId(), QStringLiteral("false"));
}

void LdContactBaseBlock::writeAsInputPin(QDomElement &list) const
{
    // A contact writes "0" here where a coil writes "false". LdOpaqueBlock makes the same
    // distinction for the records it keeps, so the two places must change together.
    writeLinkRecord(list, QStringLiteral("inputPin"), localId(), QStringLiteral("0"));
}

// Online, the value box's text decides; offline a literal TRUE conducts.
bool LdContactBaseBlock::conducts() const
{
    // Before a value arrives, or offline, the box text is empty and the operand text is used. The
    // comparison is exact, so a variable name or a lower-case "true" does not conduct.
    const QString &v = m_upperEditor && !m_upperEditor->monitorText.isEmpty() ? m_upperEditor->monitorText : m_upperText;
    return v == QLatin1String("TRUE");
}

void LdContactBaseBlock::setRightEndX(int x)
{
    // Stored before boundingWidth() is asked, so that a width derived from the right end is the
    // new one. The symbol side takes 90 and the wire the rest: a width of 150 leaves a wire of 60.
    m_rightEndX = x;
    m_rightPinWidth = boundingWidth() - 90;
}

// The copy carries the local id and nothing else; texts, editors and data type are not taken over.
LdBlockElement *LdContactBaseBlock::clone() const { return new LdContactBaseBlock(localId()); }

// Sets up its single upper operand directly, without setUpCatalogueOperands.
LdOpenContactBlock::LdOpenContactBlock(int localId) : LdContactBaseBlock(localId)
{
    m_instructionSelectable = true;
    makeUpperEditor(5, -30);
}

LdCloseContactBlock::LdCloseContactBlock(int localId) : LdContactBaseBlock(localId)
{
    m_instructionSelectable = true;
    makeUpperEditor(5, -30);
}

void LdCoilBaseBlock::writeAsOutputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("outputPin"), localId(), QStringLiteral("false"));
}

void LdCoilBaseBlock::writeAsInputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("inputPin"), localId(), QStringLiteral("false"));
}

// For a coil this is the state of its variable, which can differ from the power reaching it.
// updatePowerFlow() passes power on only when both hold.
bool LdCoilBaseBlock::conducts() const
{
    const QString &v = m_upperEditor && !m_upperEditor->monitorText.isEmpty() ? m_upperEditor->monitorText : m_upperText;
    return v == QLatin1String("TRUE");
}

// A coil keeps its symbol at the right end, so extra width goes into the wire on its left and the
// editors move along. At a width of 150 they stand at x 45 and the wire is 60 long. Their y is
// kept, since it depends on the text height.
void LdCoilBaseBlock::setX(int x)
{
    m_x = x;
    const int w = boundingWidth();
    for (LdVariableEditor *e : variableEditors())
        e->setPos(w - 105, e->y());
    m_leftPinWidth = w - 90;
}

LdBlockElement *LdCoilBaseBlock::clone() const { return new LdCoilBaseBlock(localId()); }

LdOpenCoilBlock::LdOpenCoilBlock(int localId) : LdCoilBaseBlock(localId)
{
    m_instructionSelectable = true;
    makeUpperEditor(5, -30);
}

LdCloseCoilBlock::LdCloseCoilBlock(int localId) : LdCoilBaseBlock(localId)
{
    m_instructionSelectable = true;
    makeUpperEditor(5, -30);
}

LdOpaqueBlock::LdOpaqueBlock(int localId, const QDomElement &record)
    : LdBasicBlock(localId), m_isCoil(record.tagName() == QLatin1String("coil"))
{
    // The record is copied into a document of the block's own, so it stays valid after the source
    // document is gone. No editors are made for it, only the two texts are read out.
    m_record = m_document.importNode(record, true).toElement();
    m_document.appendChild(m_record);
    m_upperText = record.attribute(QStringLiteral("variable_1"));
    m_lowerText = record.attribute(QStringLiteral("variable_2"));
}

void LdOpaqueBlock::writeAsOutputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("outputPin"), localId(), QStringLiteral("false"));
}

void LdOpaqueBlock::writeAsInputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("inputPin"), localId(), m_isCoil ? QStringLiteral("false") : QStringLiteral("0"));
}

// Writes the record back as it was read, with attributes and children this program has no fields
// for. Only the local id comes from the block, as it may have changed since loading.
void LdOpaqueBlock::saveXml(QDomElement &parent) const
{
    QDomElement copy = parent.ownerDocument().importNode(m_record, true).toElement();
    copy.setAttribute(QStringLiteral("localId"), localId());
    parent.appendChild(copy);
}

// Gives a plain coil or contact with the same id; the kept record does not go along. A clone is
// therefore not fit to be saved in place of the original.
LdBlockElement *LdOpaqueBlock::clone() const
{
    if (m_isCoil)
        return new LdCoilBaseBlock(localId());
    return new LdContactBaseBlock(localId());
}

// ---- empty block and lines ----

LdEmptyBlock *LdEmptyBlock::fromXml(const QDomElement &record)
{
    // A missing or unreadable id becomes 0, as toInt() gives on failure.
    return new LdEmptyBlock(record.attribute(QStringLiteral("localId")).toInt());
}

void LdEmptyBlock::writeAsOutputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("outputPin"), localId(), QStringLiteral("false"));
}

void LdEmptyBlock::saveXml(QDomElement &parent) const
{
    QDomElement e = parent.ownerDocument().createElement(QStringLiteral("hangElement"));
    e.setAttribute(QStringLiteral("localId"), localId());
    parent.appendChild(e);
}

namespace {
QDomElement lineRecord(QDomElement &parent, const QString &tag, int localId)
{
    QDomElement e = parent.ownerDocument().createElement(tag);
    e.setAttribute(QStringLiteral("localId"), localId);
    // Appended while still empty. QDomElement is a handle to a shared node, so pins added through
    // the returned value show up in the parent.
    parent.appendChild(e);
    return e;
}

// The records follow the list order, which is the order of the branches from top to bottom. Each
// block writes its own kind of link: a contact names its own id, a pin block names the call's id
// and the pin. An empty list still leaves an empty outputPins element.
void writeOutputs(QDomElement &record, const BlockNodeList &outputs)
{
    QDomElement list = xmlCreateElement(record, QStringLiteral("outputPins"));
    for (BlockNodeInterface *b : outputs)
        b->writeAsOutputPin(list);
}

void writeInputs(QDomElement &record, const BlockNodeList &inputs)
{
    QDomElement list = xmlCreateElement(record, QStringLiteral("inputPins"));
    for (BlockNodeInterface *b : inputs)
        b->writeAsInputPin(list);
}
} // namespace

// The rail takes the height of its top output, so the outputs must be placed first. Without
// outputs the old y stays.
void LdLeftLineElement::updateGeometry()
{
    if (!outputs.isEmpty())
        m_y = outputs.first()->y();
}

void LdLeftLineElement::saveXml(QDomElement &parent) const
{
    QDomElement e = lineRecord(parent, QStringLiteral("leftMotherLine"), localId());
    writeOutputs(e, outputs);
}

void LdRightLineElement::saveXml(QDomElement &parent) const
{
    QDomElement e = lineRecord(parent, QStringLiteral("rightMotherLine"), localId());
    writeInputs(e, inputs);
}

// The line runs from the top input down to the lowest real connection. Empty inputs at the bottom
// are skipped, so a hanging branch does not lengthen it. With inputs at 100 and 180, an empty one
// at 240 and the last output at 160, the bottom is 180 and the height 80.
void LdOrElement::updateGeometry()
{
    if (!inputs.isEmpty())
        m_y = inputs.first()->y();
    int bottom = 0;
    for (int i = inputs.size() - 1; i >= 0; --i) {
        if (inputs.at(i)->blockKind() != BlockNodeInterface::EmptyKind) {
            bottom = inputs.at(i)->y();
            break;
        }
    }
    if (!outputs.isEmpty())
        bottom = std::max(bottom, outputs.last()->y());
    height = bottom - m_y;
}

void LdOrElement::saveXml(QDomElement &parent) const
{
    QDomElement e = lineRecord(parent, QStringLiteral("verticalLine"), localId());
    writeInputs(e, inputs);
    writeOutputs(e, outputs);
}

// ---- pins ----

InputLdPinBlock::InputLdPinBlock(InputLdPin *pin) : m_pin(pin) { m_rightNode = pin->blockCall(); }

// A pin has either a wire or an operand text. Linking a node hides the editor, and passing null
// brings it back.
void InputLdPinBlock::setLeftNode(ParallelNodeInterface *node)
{
    m_leftNode = node;
    m_pin->editor()->setVisible(!node);
}

// The topmost wired input makes room for the call's header as well, since the header is drawn
// above that row. Lower inputs need only the margin.
int InputLdPinBlock::heightAbove() const
{
    LdFcFBElementBase *call = m_pin->blockCall();
    return !call->inputs.isEmpty() && call->inputs.first() == this ? call->headerHeight() + 10 : 10;
}

namespace {
// Pin blocks and empty blocks fail the cast and give false, so callers need not check the kind
// first.
bool hasPlainOperandBox(BlockNodeInterface *b)
{
    auto *basic = dynamic_cast<LdBasicBlock *>(b);
    return basic && !basic->hasDataType() && !basic->lowerEditor();
}
} // namespace

int InputLdPinBlock::width() const
{
    const bool monitored = m_pin->blockCall()->isMonitored();
    const int wide = monitored ? 180 : 120;
    const int narrow = monitored ? 70 : 10;
    ParallelNodeInterface *l = m_leftNode;
    if (isSimpleJunction(l) && l->inputs.first()->blockKind() == ContactKind) {
        BlockNodeInterface *contact = l->inputs.first();
        ParallelNodeInterface *ll = contact->leftNode();
        // For a single contact between two calls, the output pin on its left already takes the
        // narrow width. This side then stays wide, so that offline the gaps are 10 and 120 and not
        // 10 twice.
        if (isSimpleJunction(ll) && ll->inputs.first()->blockKind() == OutputPinKind)
            return wide;
        if (hasPlainOperandBox(contact))
            return narrow;
    }
    return wide;
}

// A pin block has no record of its own, so the link names the call's id together with the pin
// name, and "true" marks the reference as one to a pin.
void InputLdPinBlock::writeAsOutputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("outputPin"), m_pin->blockCall()->localId(), QStringLiteral("true"),
                    m_pin->pinName());
}

void InputLdPinBlock::writeAsInputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("inputPin"), m_pin->blockCall()->localId(), QStringLiteral("true"),
                    m_pin->pinName());
}

// Gives the row distance to the next wired input above: 20 for that row plus the heights of the
// unwired pins between. With two unwired pins of 20 and 34 between, the result is 74. The topmost
// wired input has none above and gives -1.
int InputLdPinBlock::offsetBelowPreviousWiredInput() const
{
    LdFcFBElementBase *call = m_pin->blockCall();
    if (!call->inputs.isEmpty() && call->inputs.first() == this)
        return -1;
    const int index = call->inputPins().indexOf(m_pin);
    int sum = 20;
    for (int i = index - 1; i >= 0; --i) {
        InputLdPin *p = call->inputPins().at(i);
        if (p->isRungConnected())
            break;
        sum += p->pinHeight();
    }
    return sum;
}

OutputLdPinBlock::OutputLdPinBlock(OutputLdPin *pin) : m_pin(pin) { m_leftNode = pin->blockCall(); }

void OutputLdPinBlock::setRightNode(ParallelNodeInterface *node)
{
    m_rightNode = node;
    m_pin->editor()->setVisible(!node);
}

// Mirrors the input side. The wide value leaves room for an operand box beside the pin; a single
// contact or coil with one plain operand needs less, so 10 is enough offline and 70 online.
int OutputLdPinBlock::width() const
{
    const bool monitored = m_pin->blockCall()->isMonitored();
    ParallelNodeInterface *r = m_rightNode;
    if (isSimpleJunction(r)) {
        BlockNodeInterface *next = r->outputs.first();
        if ((next->blockKind() == ContactKind || next->blockKind() == CoilKind) && hasPlainOperandBox(next))
            return monitored ? 70 : 10;
    }
    return monitored ? 180 : 120;
}

void OutputLdPinBlock::writeAsOutputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("outputPin"), m_pin->blockCall()->localId(), QStringLiteral("true"),
                    m_pin->pinName());
}

void OutputLdPinBlock::writeAsInputPin(QDomElement &list) const
{
    writeLinkRecord(list, QStringLiteral("inputPin"), m_pin->blockCall()->localId(), QStringLiteral("true"),
                    m_pin->pinName());
}

void LdPinBase::setVariableText(const QString &text)
{
    m_variableText = text;
    const int h = m_editor.setVariableName(text);
    // Replaces the y that setVariableName has just computed, so it must come after it. The text's
    // lower edge stays 5 below the pin's row: a height of 14 gives y -9, and longer texts grow
    // upward.
    m_editor.setPos(m_editor.x(), 5 - h);
    m_textHeight = h;
}

// A wired pin hides its text and takes a plain row of 20. An unwired one grows with its text, and
// with the value shown online: a text of 14 needs 20 offline and 38 online.
int LdPinBase::pinHeight() const
{
    if (isRungConnected())
        return 20;
    return std::max(20, m_textHeight + (m_blockCall->isMonitored() ? 24 : 0));
}

// An unwired pin has a fixed stub of 120, the same distance at which input editors are placed. For
// a wired pin the result is right only after the layout has set both ends.
int LdPinBase::wireWidth() const
{
    if (!isRungConnected())
        return 120;
    return pinBlock()->rightEndX() - pinBlock()->x();
}

// m_input tells which of the two lists and which cast fits, so it must agree with the real class.
// A pin not yet in its call's list gives -1.
int LdPinBase::indexInBlock() const
{
    if (m_input)
        return m_blockCall->inputPins().indexOf(static_cast<InputLdPin *>(const_cast<LdPinBase *>(this)));
    return m_blockCall->outputPins().indexOf(static_cast<OutputLdPin *>(const_cast<LdPinBase *>(this)));
}

namespace {
// Only a result of 0 counts as true; whatever else xmlGetBoolAttribute answers is read as false.
bool boolAttribute(const QDomElement &e, const QString &name) { return xmlGetBoolAttribute(e, name) == 0; }
} // namespace

InputLdPin *InputLdPin::createFromXml(const QDomElement &record, LdFcFBElementBase *call)
{
    auto *pin = new InputLdPin(call);
    pin->m_editor.setPos(-120, -12);
    pin->m_pinName = record.attribute(QStringLiteral("pinName"));
    pin->m_isBool = boolAttribute(record, QStringLiteral("isBool"));
    pin->m_isInOut = boolAttribute(record, QStringLiteral("isInOut"));
    // Only a pin with a pin block can be wired into the rung, and for inputs read from a record
    // that means BOOL pins.
    if (pin->m_isBool)
        pin->createPinBlock();
    // Comes after setPos, because it keeps the x set there and replaces the y by one that suits
    // the text height.
    pin->setVariableText(record.attribute(QStringLiteral("variable")));
    return pin;
}

void InputLdPin::saveXml(QDomElement &list) const
{
    QDomElement e = list.ownerDocument().createElement(QStringLiteral("inputPin"));
    e.setAttribute(QStringLiteral("pinName"), m_pinName);
    xmlSetBoolAttribute(e, QStringLiteral("isBool"), m_isBool);
    xmlSetBoolAttribute(e, QStringLiteral("isInOut"), m_isInOut);
    // An empty text is left out; on reading, the missing attribute gives an empty text again.
    if (!m_variableText.isEmpty())
        e.setAttribute(QStringLiteral("variable"), m_variableText);
    list.appendChild(e);
}

// Copies what the wiring needs: the type flag and whether there is a pin block. Name and operand
// text stay behind.
InputLdPin *InputLdPin::clone(LdFcFBElementBase *newCall) const
{
    auto *pin = new InputLdPin(newCall);
    pin->m_isBool = m_isBool;
    if (m_pinBlock)
        pin->createPinBlock();
    return pin;
}

OutputLdPin *OutputLdPin::createFromXml(const QDomElement &record, LdFcFBElementBase *call, bool mayWire)
{
    auto *pin = new OutputLdPin(call);
    pin->m_editor.setPos(20, -12);
    pin->m_pinName = record.attribute(QStringLiteral("pinName"));
    pin->m_isBool = boolAttribute(record, QStringLiteral("isBool"));
    // readCommon() passes mayWire only for the first output, so further BOOL outputs keep their
    // operand text.
    if (pin->m_isBool && mayWire)
        pin->createPinBlock();
    pin->setVariableText(record.attribute(QStringLiteral("variable")));
    return pin;
}

// An output of a function block can be watched without an assigned variable, through the instance:
// instance T1 with pin Q gives "T1.Q". A function has no instance, so its unassigned output gives
// an empty name. The type check is what makes the static_cast valid.
QString OutputLdPin::monitoredName() const
{
    if (m_variableText.isEmpty() && m_blockCall->elementType() == LdElementTypeInterface::FbCall)
        return static_cast<LdFbElement *>(m_blockCall)->instanceName() + QLatin1Char('.') + m_pinName;
    return m_variableText;
}

void OutputLdPin::saveXml(QDomElement &list) const
{
    QDomElement e = list.ownerDocument().createElement(QStringLiteral("outputPin"));
    e.setAttribute(QStringLiteral("pinName"), m_pinName);
    xmlSetBoolAttribute(e, QStringLiteral("isBool"), m_isBool);
    if (!m_variableText.isEmpty())
        e.setAttribute(QStringLiteral("variable"), m_variableText);
    list.appendChild(e);
}

OutputLdPin *OutputLdPin::clone(LdFcFBElementBase *newCall) const
{
    auto *pin = new OutputLdPin(newCall);
    pin->m_isBool = m_isBool;
    // Follows the original's pin block and not its type, since a BOOL output can be without one.
    if (m_pinBlock)
        pin->createPinBlock();
    return pin;
}

// ---- block calls ----

LdFcFBElementBase::~LdFcFBElementBase()
{
    // The call owns its pins, whether they were read, declared or cloned.
    qDeleteAll(m_inputPins);
    qDeleteAll(m_outputPins);
}

InputLdPin *LdFcFBElementBase::appendInputPin()
{
    // The order of appending is the order of the rows, so callers add pins from top to bottom.
    auto *pin = new InputLdPin(this);
    pin->editor()->setPos(-120, -12);
    m_inputPins.append(pin);
    return pin;
}

OutputLdPin *LdFcFBElementBase::appendOutputPin()
{
    auto *pin = new OutputLdPin(this);
    pin->editor()->setPos(20, -12);
    m_outputPins.append(pin);
    return pin;
}

void LdFcFBElementBase::appendInput(BlockNodeInterface *block) { ParallelNodeInterface::appendInput(block); }

void LdFcFBElementBase::removeEmptyInputs()
{
    // For a call, both lists are rebuilt from the pins instead of being filtered. This leaves only
    // wired pin blocks and puts them in pin order, whatever order they were linked in. It has to
    // run after the links of the pin blocks have changed.
    inputs.clear();
    outputs.clear();
    for (InputLdPin *p : qAsConst(m_inputPins)) {
        if (p->pinBlock() && p->pinBlock()->leftNode())
            inputs.append(p->pinBlock());
    }
    for (OutputLdPin *p : qAsConst(m_outputPins)) {
        if (p->pinBlock() && p->pinBlock()->rightNode())
            outputs.append(p->pinBlock());
    }
}

// Block calls are rewired through their pin blocks; these never apply.
void LdFcFBElementBase::insertOutputAfter(BlockNodeInterface *, BlockNodeInterface *) { Q_ASSERT(false); }
void LdFcFBElementBase::replaceOutput(BlockNodeInterface *, BlockNodeInterface *) { Q_ASSERT(false); }
void LdFcFBElementBase::replaceInput(BlockNodeInterface *, BlockNodeInterface *) { Q_ASSERT(false); }

// The state of a call follows its topmost wired input alone; power on the other inputs does not
// count. A call with no wired input is unpowered.
void LdFcFBElementBase::updatePowerFlow() { powered = !inputs.isEmpty() && inputs.first()->isPowered(); }

void LdFcFBElementBase::updateGeometry()
{
    // All offsets are measured from the first input's pin block. Without one, the old position and
    // offsets stay.
    if (m_inputPins.isEmpty() || !m_inputPins.first()->pinBlock())
        return;
    const int y0 = m_inputPins.first()->pinBlock()->y();
    m_y = y0;
    int offset = 0;
    // A wired pin sits where the layout placed its branch, and an unwired one follows the pin
    // above it. With wired pins at y 100 and 180, each followed by an unwired pin 20 high, the
    // offsets are 0, 20, 80 and 100.
    for (InputLdPin *p : qAsConst(m_inputPins)) {
        if (p->isRungConnected())
            offset = p->pinBlock()->y() - y0;
        else if (p != m_inputPins.first())
            offset += p->pinHeight();
        p->setPinOffset(offset);
    }
    offset = 0;
    // The outputs start again at offset 0, level with the first input, so an unwired first output
    // must not add its own height.
    bool first = true;
    for (OutputLdPin *p : qAsConst(m_outputPins)) {
        if (p->isRungConnected())
            offset = p->pinBlock()->y() - y0;
        else if (!first)
            offset += p->pinHeight();
        first = false;
        p->setPinOffset(offset);
    }
}

// Looks only at the last pin on each side, counting on offsets that grow downward, and adds one
// row of 20 for that pin. It needs the offsets from updateGeometry().
int LdFcFBElementBase::bodyHeight() const
{
    const int in = m_inputPins.isEmpty() ? 0 : m_inputPins.last()->pinOffset();
    const int out = m_outputPins.isEmpty() ? 0 : m_outputPins.last()->pinOffset();
    return std::max(in, out) + 20;
}

// Measures the labels as they stand now, so it must run after the pins, their names and the shown
// parameter values are set.
void LdFcFBElementBase::updateWidth()
{
    int titleWidth = std::max(QFontMetrics(ldTitleFont()).horizontalAdvance(m_funcType) + 30, 80);
    const QString second = measuredTitle();
    if (!second.isEmpty() || elementType() == FbCall)
        titleWidth = std::max(titleWidth, QFontMetrics(ldVariableFont()).horizontalAdvance(second) + 30);
    const QFontMetrics pinMetrics(ldPinNameFont());
    int pinWidth = 0;
    for (InputLdPin *p : qAsConst(m_inputPins))
        pinWidth = std::max(pinWidth, pinMetrics.horizontalAdvance(inputPinLabel(p)));
    for (OutputLdPin *p : qAsConst(m_outputPins))
        pinWidth = std::max(pinWidth, pinMetrics.horizontalAdvance(p->pinName()));
    // Both sides get the width of the widest label, whichever side it is on, with 20 between them.
    const int w = std::max(2 * pinWidth + 20, titleWidth);
    // Rounds up to a multiple of 20: 80 stays 80, and 81 becomes (81 + 19) / 20 * 20 = 100.
    m_blockWidth = (w + 19) / 20 * 20;
}

QString LdFcFBElementBase::inputPinLabel(const InputLdPin *pin) const { return pin->pinName(); }

// An index out of range gives null through value() instead of an assertion.
InputLdPin *LdFcFBElementBase::inputPinAt(int index) const { return m_inputPins.value(index, nullptr); }
OutputLdPin *LdFcFBElementBase::outputPinAt(int index) const { return m_outputPins.value(index, nullptr); }

InputLdPin *LdFcFBElementBase::findInputPin(const QString &name) const
{
    for (InputLdPin *p : m_inputPins) {
        if (p->pinName() == name)
            return p;
    }
    return nullptr;
}

OutputLdPin *LdFcFBElementBase::findOutputPin(const QString &name) const
{
    for (OutputLdPin *p : m_outputPins) {
        if (p->pinName() == name)
            return p;
    }
    return nullptr;
}

// Null can mean that no such pin exists or that the pin cannot be wired.
InputLdPinBlock *LdFcFBElementBase::findInputPinBlock(const QString &name) const
{
    InputLdPin *p = findInputPin(name);
    return p ? p->pinBlock() : nullptr;
}

OutputLdPinBlock *LdFcFBElementBase::findOutputPinBlock(const QString &name) const
{
    OutputLdPin *p = findOutputPin(name);
    return p ? p->pinBlock() : nullptr;
}

QList<LdVariableEditor *> LdFcFBElementBase::pinEditors() const
{
    QList<LdVariableEditor *> list;
    for (InputLdPin *p : m_inputPins)
        list.append(p->editor());
    for (OutputLdPin *p : m_outputPins)
        list.append(p->editor());
    return list;
}

namespace {
// The position in the table is the enSupport number, so the order must match the enum, and the
// words must stay as they are for saved bodies to load.
const char *const enSupportNames[] = {"mustEn", "mustNoEn", "priEn", "priNoEn"};
}

QString LdFcFBElementBase::enSupportText(int value)
{
    return value >= 0 && value < 4 ? QString::fromLatin1(enSupportNames[value]) : QString();
}

int LdFcFBElementBase::enSupportFromText(const QString &text)
{
    // A missing or unknown word falls back to PriEn.
    for (int i = 0; i < 4; ++i) {
        if (text == QLatin1String(enSupportNames[i]))
            return i;
    }
    return PriEn;
}

// Appends to the pin lists, so it is meant for a new call. The pins come from the record and not
// from a declaration, so a call can be loaded without looking up its block.
void LdFcFBElementBase::readCommon(const QDomElement &record)
{
    m_funcType = record.attribute(QStringLiteral("funcType"));
    m_enSupport = enSupportFromText(record.attribute(QStringLiteral("enSupport")));
    m_isHaveEn = boolAttribute(record, QStringLiteral("isHaveEn"));
    const QDomElement ins = xmlFindChildElement(record, QStringLiteral("inputs"));
    for (const QDomElement &pin : xmlChildElements(ins, QStringLiteral("inputPin")))
        m_inputPins.append(InputLdPin::createFromXml(pin, this));
    const QDomElement outs = xmlFindChildElement(record, QStringLiteral("outputs"));
    bool first = true;
    for (const QDomElement &pin : xmlChildElements(outs, QStringLiteral("outputPin"))) {
        m_outputPins.append(OutputLdPin::createFromXml(pin, this, first));
        first = false;
    }
}

void LdFcFBElementBase::writePins(QDomElement &record) const
{
    QDomElement ins = xmlCreateElement(record, QStringLiteral("inputs"));
    for (InputLdPin *p : m_inputPins)
        p->saveXml(ins);
    QDomElement outs = xmlCreateElement(record, QStringLiteral("outputs"));
    for (OutputLdPin *p : m_outputPins)
        p->saveXml(outs);
}

void LdFcFBElementBase::clonePinsInto(LdFcFBElementBase *copy) const
{
    for (InputLdPin *p : m_inputPins)
        copy->m_inputPins.append(p->clone(copy));
    for (OutputLdPin *p : m_outputPins)
        copy->m_outputPins.append(p->clone(copy));
}

namespace {
// A VAR_IN_OUT parameter counts as an input and gets its pin on the left.
bool isInputScope(const QString &scope)
{
    return scope == QLatin1String("VAR_INPUT") || scope == QLatin1String("VAR_IN_OUT");
}

bool isBoolType(const QString &type) { return type == QLatin1String("BOOL"); }

// Classification over the pin list: the first input decides firstInputBool,
// every non-BOOL input or output clears allBool.
int classifyEnSupport(const QList<const PinDeclaration *> &pins, bool firstOutputOrResultBool, bool allBool,
                      bool useFirstOutput)
{
    bool firstInputSeen = false, firstInputBool = false;
    bool firstOutputSeen = false, firstOutputBool = false;
    for (const PinDeclaration *p : pins) {
        const bool in = isInputScope(p->scope());
        const bool out = p->scope() == QLatin1String("VAR_OUTPUT");
        // Other scopes neither decide nor spoil the result.
        if (!in && !out)
            continue;
        if (in && !firstInputSeen) {
            firstInputSeen = true;
            firstInputBool = isBoolType(p->dataType());
        }
        if (out && !firstOutputSeen) {
            firstOutputSeen = true;
            firstOutputBool = isBoolType(p->dataType());
        }
        if (!isBoolType(p->dataType()))
            allBool = false;
    }
    const bool secondBool = useFirstOutput ? firstOutputBool : firstOutputOrResultBool;
    // The rung can pass straight through a call only if the first input and the deciding output
    // are BOOL; otherwise EN and ENO have to carry it. A block with inputs BOOL and TIME and
    // outputs BOOL and TIME gives PriEn, one with nothing but BOOL pins gives PriNoEn.
    if (!firstInputBool || !secondBool)
        return LdFcFBElementBase::MustEn;
    return allBool ? LdFcFBElementBase::PriNoEn : LdFcFBElementBase::PriEn;
}
} // namespace

int computeFcEnSupport(IFcBlockDeclare *declaration)
{
    const QList<const PinDeclaration *> pins = declaration->pins();
    if (pins.isEmpty())
        return LdFcFBElementBase::MustEn;
    const PinDeclaration *ret = declaration->returnPin();
    const bool resultBool = ret && isBoolType(ret->dataType());
    // The return type both decides the output side and starts allBool. A function without a BOOL
    // result ends at MustEn.
    return classifyEnSupport(pins, resultBool, resultBool, false);
}

int computeFbEnSupport(IFbBlockDeclare *declaration)
{
    // With the last argument true the first VAR_OUTPUT decides, so the false passed as the second
    // has no effect.
    return classifyEnSupport(declaration->pins(), false, true, true);
}

namespace {
// Must run before other pins are added: the power flow and the geometry take the first input as
// the one on the rung. Both pins get pin blocks whatever the declaration says.
void addEnPins(LdFcFBElementBase *call)
{
    InputLdPin *en = call->appendInputPin();
    en->setPinName(QStringLiteral("EN"));
    en->createPinBlock();
    en->setVariableText(QString());
    OutputLdPin *eno = call->appendOutputPin();
    eno->setPinName(QStringLiteral("ENO"));
    eno->createPinBlock();
    eno->setVariableText(QString());
}

void addDeclaredPins(LdFcFBElementBase *call, const QList<const PinDeclaration *> &pins, bool withEn)
{
    for (const PinDeclaration *d : pins) {
        if (isInputScope(d->scope())) {
            InputLdPin *pin = call->appendInputPin();
            pin->setPinName(d->name());
            pin->setBool(isBoolType(d->dataType()));
            pin->setInOut(d->scope() == QLatin1String("VAR_IN_OUT"));
            if (pin->isBool())
                pin->createPinBlock();
            pin->setVariableText(d->initValue());
        } else if (d->scope() == QLatin1String("VAR_OUTPUT")) {
            OutputLdPin *pin = call->appendOutputPin();
            pin->setPinName(d->name());
            pin->setBool(isBoolType(d->dataType()));
            // With EN, the rung leaves through ENO, so declared BOOL outputs get no pin block and
            // stay operands. BOOL inputs can be wired in both cases.
            if (pin->isBool() && !withEn)
                pin->createPinBlock();
            pin->setVariableText(d->initValue());
        }
    }
}
} // namespace

LdFcElement *LdFcElement::create(int localId, IFcBlockDeclare *declaration, int enSupport, bool withEn)
{
    auto *call = new LdFcElement(localId);
    call->m_funcType = declaration->blockName();
    call->m_isHaveEn = withEn;
    call->m_enSupport = enSupport;
    call->m_isCanIncreasePin = declaration->isCanIncreasePin();
    call->m_extendPinStartIndex = declaration->extendPinStartIndex();
    if (withEn)
        addEnPins(call);
    if (const PinDeclaration *ret = declaration->returnPin()) {
        OutputLdPin *pin = call->appendOutputPin();
        pin->setPinName(ret->name());
        pin->setBool(isBoolType(ret->dataType()));
        if (pin->isBool() && !withEn)
            pin->createPinBlock();
        pin->setVariableText(ret->initValue());
    }
    QList<const PinDeclaration *> rest = declaration->pins();
    // The return pin was added above, ahead of the others; taking it out of the list prevents a
    // second pin for it.
    rest.removeAll(declaration->returnPin());
    addDeclaredPins(call, rest, withEn);
    call->updateWidth();
    return call;
}

LdFcElement *LdFcElement::createFromXml(const QDomElement &record)
{
    auto *call = new LdFcElement(record.attribute(QStringLiteral("localId")).toInt());
    call->readCommon(record);
    call->m_isCanIncreasePin = boolAttribute(record, QStringLiteral("isCanIncreasePin"));
    call->m_increasePinCount = record.attribute(QStringLiteral("increasePinCount")).toInt();
    call->m_extendPinStartIndex = record.attribute(QStringLiteral("extendPinStartIndex")).toInt();
    call->updateWidth();
    return call;
}

// The attribute names and the true or false form must match what createFromXml() and readCommon()
// read back.
void LdFcElement::saveXml(QDomElement &parent) const
{
    QDomElement e = parent.ownerDocument().createElement(QStringLiteral("fcBlock"));
    e.setAttribute(QStringLiteral("localId"), localId());
    e.setAttribute(QStringLiteral("funcType"), m_funcType);
    e.setAttribute(QStringLiteral("enSupport"), enSupportText(m_enSupport));
    xmlSetBoolAttribute(e, QStringLiteral("isHaveEn"), m_isHaveEn);
    xmlSetBoolAttribute(e, QStringLiteral("isCanIncreasePin"), m_isCanIncreasePin);
    e.setAttribute(QStringLiteral("increasePinCount"), m_increasePinCount);
    e.setAttribute(QStringLiteral("extendPinStartIndex"), m_extendPinStartIndex);
    writePins(e);
    parent.appendChild(e);
}

// Takes over the id and the pins' wiring form, but not the block's name, EN setting or width.
LdFcFBElementBase *LdFcElement::clone() const
{
    auto *copy = new LdFcElement(localId());
    clonePinsInto(copy);
    return copy;
}

// Shared by the plain and the logo call. EN and ENO go in first, and the width is taken last, when
// all labels are known.
void LdFbElement::setUp(IFbBlockDeclare *declaration, const QString &instanceName, int enSupport, bool withEn)
{
    m_instanceName = instanceName;
    m_funcType = declaration->blockName();
    m_isHaveEn = withEn;
    m_enSupport = enSupport;
    if (withEn)
        addEnPins(this);
    addDeclaredPins(this, declaration->pins(), withEn);
    updateWidth();
}

LdFbElement *LdFbElement::create(int localId, IFbBlockDeclare *declaration, const QString &instanceName,
                                 int enSupport, bool withEn)
{
    // Callers get the logo kind through the base pointer, chosen by the block's description.
    // Loading makes the same choice from the isLogoFB attribute.
    if (declaration->blockDescription().isLogoFB)
        return LdLogoFbElement::create(localId, declaration, instanceName, enSupport, withEn);
    auto *call = new LdFbElement(localId);
    call->setUp(declaration, instanceName, enSupport, withEn);
    return call;
}

LdFbElement *LdFbElement::createFromXml(const QDomElement &record)
{
    const int id = record.attribute(QStringLiteral("localId")).toInt();
    LdFbElement *call = nullptr;
    // Points to the same object as call when the record is a logo block, and stays null otherwise;
    // it gives access to the parameter values without a cast.
    LdLogoFbElement *logo = nullptr;
    if (boolAttribute(record, QStringLiteral("isLogoFB")))
        call = logo = new LdLogoFbElement(id);
    else
        call = new LdFbElement(id);
    call->m_instanceName = record.attribute(QStringLiteral("instanceName"));
    call->readCommon(record);
    // The width counts the parameter values drawn beside their pins.
    if (logo)
        logo->readInitValues(record);
    call->updateWidth();
    return call;
}

void LdFbElement::saveXml(QDomElement &parent) const
{
    QDomElement e = parent.ownerDocument().createElement(QStringLiteral("fbBlock"));
    e.setAttribute(QStringLiteral("localId"), localId());
    e.setAttribute(QStringLiteral("funcType"), m_funcType);
    e.setAttribute(QStringLiteral("enSupport"), enSupportText(m_enSupport));
    e.setAttribute(QStringLiteral("instanceName"), m_instanceName);
    xmlSetBoolAttribute(e, QStringLiteral("isHaveEn"), m_isHaveEn);
    writePins(e);
    parent.appendChild(e);
}

LdFcFBElementBase *LdFbElement::clone() const
{
    auto *copy = new LdFbElement(localId());
    clonePinsInto(copy);
    return copy;
}

LdLogoFbElement *LdLogoFbElement::create(int localId, IFbBlockDeclare *declaration, const QString &instanceName,
                                         int enSupport, bool withEn)
{
    auto *call = new LdLogoFbElement(localId);
    call->setUp(declaration, instanceName, enSupport, withEn);
    const BlockDescription &d = declaration->blockDescription();
    // Starts from the defaults in the description, so the values are there even when no dialog can
    // be made.
    for (const QString &name : d.configParams) {
        call->m_initValues.insert(name, d.pinInitValue(name));
        call->m_pinTypes.insert(name, d.pinType(name));
    }
    // The dialog's frame writes the values in its own form; it needs widgets.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (LogoParamSettingDialog *dialog = LogoSettingDialogCreator::instance()->createDialog(call))
            dialog->saveTo(call, true);
    }
    // setUp() measured the width before the parameter values existed. They are part of the labels,
    // so it is measured again.
    call->updateWidth();
    return call;
}

// The parameter values and their types are not copied, only the id and the pins.
LdFcFBElementBase *LdLogoFbElement::clone() const
{
    auto *copy = new LdLogoFbElement(localId());
    clonePinsInto(copy);
    return copy;
}

// A pin with a stored value shows it in brackets: PT with the value T#5s reads "PT(T#5s)".
// updateWidth() measures this longer label.
QString LdLogoFbElement::inputPinLabel(const InputLdPin *pin) const
{
    const auto it = m_initValues.constFind(pin->pinName());
    if (it == m_initValues.cend())
        return pin->pinName();
    return pin->pinName() + QLatin1Char('(') + it.value() + QLatin1Char(')');
}

void LdLogoFbElement::saveXml(QDomElement &parent) const
{
    LdFbElement::saveXml(parent);
    // Relies on the base method having appended its record as the last child of the parent, and
    // adds the logo data to that record.
    QDomElement e = parent.lastChildElement();
    e.setAttribute(QStringLiteral("isLogoFB"), QStringLiteral("true"));
    QDomElement values = xmlCreateElement(e, QStringLiteral("initValues"));
    for (auto it = m_initValues.cbegin(); it != m_initValues.cend(); ++it) {
        QDomElement v = xmlCreateElement(values, QStringLiteral("initValue"));
        v.setAttribute(QStringLiteral("paramName"), it.key());
        v.setAttribute(QStringLiteral("value"), it.value());
    }
}

void LdLogoFbElement::readInitValues(const QDomElement &record)
{
    // Old values are dropped first, so only what the record holds remains. An entry with an empty
    // name or value is skipped, and the pin then shows its bare name.
    m_initValues.clear();
    const QDomElement values = xmlFindChildElement(record, QStringLiteral("initValues"));
    for (const QDomElement &v : xmlChildElements(values, QStringLiteral("initValue"))) {
        const QString name = v.attribute(QStringLiteral("paramName"));
        const QString value = v.attribute(QStringLiteral("value"));
        if (!name.isEmpty() && !value.isEmpty())
            m_initValues.insert(name, value);
    }
}
