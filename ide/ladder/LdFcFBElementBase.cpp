/*
 * Builds, measures and stores the pins of a call box in a ladder rung. Pins come from a saved
 * record through readCommon(), from a declaration through addEnPins() and addDeclaredPins(), or
 * from another call through clonePinsInto(); each way appends to the two pin lists, which the call
 * owns. Pins wired to the rung carry a pin block, and removeEmptyInputs() derives the inputs and
 * outputs of the network graph from those blocks. updateGeometry() then turns block positions into
 * pin offsets, which bodyHeight() reads, so it must run first. The EN classification at the end
 * works on declarations alone and touches no call.
 */
#include "LdFcFBElementBase.h"

#include <QDomDocument>
#include <QFontMetrics>

#include <algorithm>

#include "InputLdPin.h"
#include "LdTextFonts.h"
#include "OutputLdPin.h"
#include "project/BlockDescription.h"
#include "project/IBlockDeclare.h"
#include "foundation/Utils.h"

LdFcFBElementBase::~LdFcFBElementBase()
{
    // The call is the sole owner of its pins. Copies get pins of their own from clonePinsInto(),
    // so no pin may be put into the lists of two calls.
    qDeleteAll(m_inputPins);
    qDeleteAll(m_outputPins);
}

// The new pin has no name and no pin block yet. The caller sets the name and calls
// createPinBlock() when the pin is to be wired to the rung.
InputLdPin *LdFcFBElementBase::appendInputPin()
{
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

// Rebuilds both graph lists from the pins instead of pruning them, so their order is the pin order
// again. A pin without a block, or with a block that has no node on its outer side, is left out.
// updatePowerFlow() relies on this order when it takes the first input.
void LdFcFBElementBase::removeEmptyInputs()
{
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

// Power comes from the first connected input alone; the other inputs don't matter, and a call with
// no connected input is unpowered.
void LdFcFBElementBase::updatePowerFlow() { powered = !inputs.isEmpty() && inputs.first()->isPowered(); }

// The first input's pin block anchors the box, and offsets are measured down from it. A wired pin
// sits at its block's height, an unwired one below its predecessor. With the first block at y 100,
// a second at 160 and an unwired third pin 20 high, the input offsets are 0, 60 and 80. Without
// that first block nothing changes.
void LdFcFBElementBase::updateGeometry()
{
    if (m_inputPins.isEmpty() || !m_inputPins.first()->pinBlock())
        return;
    const int y0 = m_inputPins.first()->pinBlock()->y();
    m_y = y0;
    int offset = 0;
    for (InputLdPin *p : qAsConst(m_inputPins)) {
        if (p->isRungConnected())
            offset = p->pinBlock()->y() - y0;
        else if (p != m_inputPins.first())
            offset += p->pinHeight();
        p->setPinOffset(offset);
    }
    // Outputs count from the top again, independently of the inputs. The first output stays at 0
    // if it is not wired, as it has no predecessor to sit below.
    offset = 0;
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

// Takes the last pin of each side as its lowest, so it needs offsets from a current
// updateGeometry(). Last offsets of 80 for inputs and 60 for outputs give 80 + 20 = 100.
int LdFcFBElementBase::bodyHeight() const
{
    const int in = m_inputPins.isEmpty() ? 0 : m_inputPins.last()->pinOffset();
    const int out = m_outputPins.isEmpty() ? 0 : m_outputPins.last()->pinOffset();
    return std::max(in, out) + 20;
}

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
    // Both pin columns get the width of the widest label on either side, with 20 between them, so
    // the two columns stay equal.
    const int w = std::max(2 * pinWidth + 20, titleWidth);
    // Rounds up to a multiple of 20: 81 becomes 100 / 20 * 20 = 100, while 80 becomes 99 / 20 * 20
    // = 80 and stays.
    m_blockWidth = (w + 19) / 20 * 20;
}

QString LdFcFBElementBase::inputPinLabel(const InputLdPin *pin) const { return pin->pinName(); }

// An index outside the list, a negative one included, gives null rather than an assertion, so
// callers have to test the result.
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

// Null has two meanings here: there is no pin of that name, or the pin exists but has no block and
// so no place in the rung.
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
// The position in this table is the EnSupport value, so the order must follow the enum. The texts
// are also what saved records are matched against; changing one makes older records fall back to
// PriEn.
const char *const enSupportNames[] = {"mustEn", "mustNoEn", "priEn", "priNoEn"};
}

QString LdFcFBElementBase::enSupportText(int value)
{
    return value >= 0 && value < 4 ? QString::fromLatin1(enSupportNames[value]) : QString();
}

// A missing or unknown text reads as PriEn, although a call that was never given a value starts
// with MustEn.
int LdFcFBElementBase::enSupportFromText(const QString &text)
{
    for (int i = 0; i < 4; ++i) {
        if (text == QLatin1String(enSupportNames[i]))
            return i;
    }
    return PriEn;
}

// Appends to the pin lists without emptying them, so it is meant for a call that has no pins yet;
// a second run would double them. The order of the records becomes the pin order.
void LdFcFBElementBase::readCommon(const QDomElement &record)
{
    m_funcType = record.attribute(QStringLiteral("funcType"));
    m_enSupport = enSupportFromText(record.attribute(QStringLiteral("enSupport")));
    m_isHaveEn = ldBoolAttribute(record, QStringLiteral("isHaveEn"));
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

// Both containers are written even when there are no pins. Pins go out in list order, which
// readCommon() restores.
void LdFcFBElementBase::writePins(QDomElement &record) const
{
    QDomElement ins = xmlCreateElement(record, QStringLiteral("inputs"));
    for (InputLdPin *p : m_inputPins)
        p->saveXml(ins);
    QDomElement outs = xmlCreateElement(record, QStringLiteral("outputs"));
    for (OutputLdPin *p : m_outputPins)
        p->saveXml(outs);
}

// Each pin is cloned with the copy as its owner. The pins are appended, so the copy must not have
// pins of its own before.
void LdFcFBElementBase::clonePinsInto(LdFcFBElementBase *copy) const
{
    for (InputLdPin *p : m_inputPins)
        copy->m_inputPins.append(p->clone(copy));
    for (OutputLdPin *p : m_outputPins)
        copy->m_outputPins.append(p->clone(copy));
}

namespace {
// An in-out parameter is drawn and classified as an input; addDeclaredPins() keeps the difference
// in the pin's in-out flag.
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
        // Pins of other scopes, such as local variables, neither count as first input or output
        // nor clear allBool.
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
    // A function block is judged by its first VAR_OUTPUT, a function by its result. A block
    // without outputs leaves firstOutputBool false and so ends as MustEn.
    const bool secondBool = useFirstOutput ? firstOutputBool : firstOutputOrResultBool;
    // For a function with a BOOL result, inputs BOOL and INT give PriEn, inputs BOOL and BOOL give
    // PriNoEn, and inputs INT and BOOL give MustEn because the first input is not BOOL.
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
    // The result type goes in twice: as the second condition beside the first input, and as the
    // starting value of allBool.
    return classifyEnSupport(pins, resultBool, resultBool, false);
}

// An empty pin list needs no test of its own: without a first input the classification ends at
// MustEn.
int computeFbEnSupport(IFbBlockDeclare *declaration)
{
    return classifyEnSupport(declaration->pins(), false, true, true);
}

// Call this before addDeclaredPins(): the pins are appended, and EN has to be the first input, the
// one updateGeometry() anchors the box to. It leaves m_isHaveEn alone, which the caller sets.
void LdFcFBElementBase::addEnPins()
{
    LdFcFBElementBase *call = this;
    InputLdPin *en = call->appendInputPin();
    en->setPinName(QStringLiteral("EN"));
    en->createPinBlock();
    en->setVariableText(QString());
    OutputLdPin *eno = call->appendOutputPin();
    eno->setPinName(QStringLiteral("ENO"));
    eno->createPinBlock();
    eno->setVariableText(QString());
}

void LdFcFBElementBase::addDeclaredPins(const QList<const PinDeclaration *> &pins, bool withEn)
{
    LdFcFBElementBase *call = this;
    for (const PinDeclaration *d : pins) {
        if (isInputScope(d->scope())) {
            InputLdPin *pin = call->appendInputPin();
            pin->setPinName(d->name());
            pin->setBool(isBoolType(d->dataType()));
            pin->setInOut(d->scope() == QLatin1String("VAR_IN_OUT"));
            // BOOL inputs are wired to the rung and so need a block; other types are shown with
            // just their text.
            if (pin->isBool())
                pin->createPinBlock();
            pin->setVariableText(d->initValue());
        } else if (d->scope() == QLatin1String("VAR_OUTPUT")) {
            OutputLdPin *pin = call->appendOutputPin();
            pin->setPinName(d->name());
            pin->setBool(isBoolType(d->dataType()));
            // In a call with EN, ENO is the output wired to the rung, so the declared BOOL outputs
            // get no block. Without EN each BOOL output gets one.
            if (pin->isBool() && !withEn)
                pin->createPinBlock();
            pin->setVariableText(d->initValue());
        }
    }
}
