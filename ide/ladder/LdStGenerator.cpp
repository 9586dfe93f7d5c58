// The Structured Text of a ladder body: every network becomes statements over
// the scratch array MSV, one slot per intermediate power-flow value.
#include <QHash>

#include <functional>
#include <QRegularExpression>

#include "project/BlockDescription.h"
#include "foundation/IecAddress.h"
#include "LdGenaricBlocks.h"
#include "LdLayoutRect.h"
#include "LdManager.h"
#include "LdParallelElement.h"
#include "LdNetwork.h"
#include "LdNetworkChecks.h"
#include "LdStOperand.h"
#include "ParameterLiteral.h"
#include "project/PouInterfaceStore.h"
#include "foundation/Utils.h"
#include "InputLdPin.h"
#include "LdCoilBaseBlock.h"
#include "LdContactBaseBlock.h"
#include "LdFcElement.h"
#include "LdLogoFbElement.h"
#include "LdRungQueries.h"
#include "OutputLdPin.h"
#include "project/plc_pou.h"

namespace {

// An element as the user sees it in the network: its kind, its instruction and its operand.
QString shownName(LdBasicBlock *b)
{
    // Any kind other than a coil is called a contact here. The operand is quoted, and left out
    // altogether when it is blank.
    const QString kind = b->blockKind() == BlockNodeInterface::CoilKind ? QStringLiteral("coil") : QStringLiteral("contact");
    const QString operand = b->upperText().trimmed();
    return operand.isEmpty() ? QStringLiteral("%1 %2").arg(kind, b->instructionName())
                             : QStringLiteral("%1 %2 \"%3\"").arg(kind, b->instructionName(), operand);
}

// A block call by its type, and its instance when it has one.
QString shownName(LdFcFBElementBase *call)
{
    auto *fb = dynamic_cast<LdFbElement *>(call);
    return fb && !fb->instanceName().isEmpty() ? QStringLiteral("block %1 \"%2\"").arg(call->funcType(), fb->instanceName())
                                              : QStringLiteral("block %1").arg(call->funcType());
}

QString shownName(LdPinBase *pin)
{
    return pin->blockCall() ? QStringLiteral("%1 pin %2").arg(shownName(pin->blockCall()), pin->pinName())
                            : QStringLiteral("pin %1").arg(pin->pinName());
}

// Translates one network in passes that build on each other: run() checks the operands, walks the
// rung to fix the order of the statements and the slot of each value, and only then writes the
// text. The statement methods therefore rely on m_slotIndex and m_leafRects being complete. An
// object serves one run, since the tables are not cleared at its start.
class NetworkTranslation
{
public:
    // addressOf: the located address of a variable the body reaches, empty when it has none.
    NetworkTranslation(LdNetwork &network, const PouInterfaceStore *catalogue,
                       std::function<QString(const QString &)> addressOf)
        : m_network(network), m_catalogue(catalogue), m_addressOf(std::move(addressOf))
    {
    }

    // The text, or an empty text with the first error set.
    QString run(int &slotCount);
    QString error() const { return m_error; }
    // What compiles but hardly does what the user meant; told only for a translated network.
    QStringList warnings() const { return m_warnings; }

private:
    // Recording an error does not stop the caller. The statement methods go on and may return
    // unusable text, which run() throws away once it sees the error; only the first reason is
    // kept.
    void fail(const QString &why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }
    void warn(const QString &why)
    {
        // Two elements that are shown alike give the same sentence, which is told once.
        if (!m_warnings.contains(why))
            m_warnings.append(why);
    }
    void warnMissing(LdPinBase *pin)
    {
        // EN and ENO may stay open: the call then runs on every scan.
        if (pin->pinName() != QLatin1String("EN") && pin->pinName() != QLatin1String("ENO"))
            warn(QStringLiteral("%1 has no operand").arg(shownName(pin)));
    }
    void checkOperand(const QString &text, const QString &what);
    void checkNetworkShape();
    QString parameterArgument(LdLogoFbElement *call, const BlockDescription &block, const QString &name);
    int slotOf(VirtualNode *node) const;
    QString msvOf(VirtualNode *node, const QString &what);
    QString contactStatement(LdContactBaseBlock *contact);
    QString coilStatement(LdCoilBaseBlock *coil);
    QString verticalLineStatement(ParallelNodeInterface *line);
    QString inputArgument(InputLdPin *pin, QString &enable);
    QString functionCall(OutputLdPinBlock *x, LdFcElement *call);
    QString functionBlockCall(OutputLdPinBlock *x, LdFbElement *call);

    LdNetwork &m_network;
    const PouInterfaceStore *m_catalogue;
    std::function<QString(const QString &)> m_addressOf;
    QString m_error;
    QStringList m_warnings;
    // The nodes in the order their statements are written. Coils are listed here but have no slot.
    QList<VirtualNode *> m_statements;
    // The position in this list is the slot number; m_slotIndex is the reverse lookup.
    QList<VirtualNode *> m_slots;
    QHash<VirtualNode *, int> m_slotIndex;
    // The layout rectangle that ends in a given block, from which contactStatement() takes the
    // left node and the expression.
    QHash<BlockNodeInterface *, LdLayoutRect *> m_leafRects;
};

void NetworkTranslation::checkOperand(const QString &text, const QString &what)
{
    // The MSV test looks at the first name of a path without its index and ignores case:
    // "msv[3].x" is cut to "msv[3]", then to "msv", and is refused. An operand with that name
    // would read or overwrite power-flow slots.
    if (text.trimmed().isEmpty())
        fail(QStringLiteral("%1 has no operand").arg(what));
    else if (!isValidStOperand(text))
        fail(QStringLiteral("%1: \"%2\" is no variable, address or literal").arg(what, text));
    else if (text.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('['), 0, 0).compare(
                 QLatin1String("MSV"), Qt::CaseInsensitive)
             == 0)
        fail(QStringLiteral("%1: \"%2\" uses the name MSV, which the generated text keeps for itself").arg(what, text));
}

// Finds the slot that holds a node's value. A vertical line without a slot of its own uses that of
// its last input: this is the case where one rectangle covered all its inputs, so run() gave the
// line no statement. If that last input has slot 2, readers of the line get 2. The result is -1
// when neither has a slot.
int NetworkTranslation::slotOf(VirtualNode *node) const
{
    const auto it = m_slotIndex.constFind(node);
    if (it != m_slotIndex.constEnd())
        return *it;
    if (node && node->isParallelNode()) {
        auto *p = static_cast<ParallelNodeInterface *>(node);
        if (!p->inputs.isEmpty())
            return m_slotIndex.value(p->inputs.last(), -1);
    }
    return -1;
}

QString NetworkTranslation::msvOf(VirtualNode *node, const QString &what)
{
    const int s = slotOf(node);
    // The returned text is then MSV[-1], which never leaves run() because the error is set.
    if (s < 0)
        fail(QStringLiteral("%1 reads a value no statement writes").arg(what));
    return QStringLiteral("MSV[%1]").arg(s);
}

QString NetworkTranslation::contactStatement(LdContactBaseBlock *contact)
{
    const QString what = shownName(contact);
    // Present for each contact that gets a statement, since run() stores the rectangle under the
    // same block it lists.
    LdLayoutRect *r = m_leafRects.value(contact);
    const QString target = QStringLiteral("MSV[%1]").arg(slotOf(contact));
    // Power is always there at the left rail, so the expression stands alone. With an expression a
    // in slot 0 this gives "MSV[0] := a;", and a following b in slot 1 gives "MSV[1] := MSV[0] AND
    // b;".
    if (r->left->parallelKind() == ParallelNodeInterface::LeftLineKind)
        return QStringLiteral("%1 := %2;").arg(target, r->toExpression());
    const QString source = msvOf(r->left, what);
    if (r->kind() == LdLayoutRect::Leaf)
        return QStringLiteral("%1 := %2 AND %3;").arg(target, source, r->toExpression());
    // A rectangle that is no leaf needs the parentheses, because AND binds tighter than OR:
    // "MSV[0] AND a OR b" would let b pass without power from the left.
    return QStringLiteral("%1 := %2 AND (%3);").arg(target, source, r->toExpression());
}

QString NetworkTranslation::coilStatement(LdCoilBaseBlock *coil)
{
    // A coil that does not follow a vertical line has no condition before it and is driven with
    // TRUE.
    QString source = QStringLiteral("TRUE");
    ParallelNodeInterface *left = coil->leftNode();
    if (left && left->parallelKind() == ParallelNodeInterface::OrKind)
        source = msvOf(left, shownName(coil));
    return fillLowestPlaceholder(coil->stStatement(), source);
}

// Joins the branches that end in a line. Inputs in slots 1 and 3 with the line in slot 4 give
// "MSV[4] := MSV[1] OR MSV[3];". Inputs without a slot are passed over, and with none left the
// text stays empty.
QString NetworkTranslation::verticalLineStatement(ParallelNodeInterface *line)
{
    QString text;
    for (BlockNodeInterface *in : line->inputs) {
        if (!m_slotIndex.contains(in))
            continue;
        text += text.isEmpty() ? QStringLiteral("MSV[%1] := ").arg(slotOf(line)) : QStringLiteral(" OR ");
        text += QStringLiteral("MSV[%1]").arg(slotOf(in));
    }
    return text.isEmpty() ? text : text + QLatin1Char(';');
}

// Builds the argument for one input pin, and returns an empty text for an open pin, which
// appendArgument() then skips. When EN is wired behind a vertical line, enable receives the slot
// it reads, and the caller wraps the call in an IF on that slot.
QString NetworkTranslation::inputArgument(InputLdPin *pin, QString &enable)
{
    if (pin->isRungConnected()) {
        ParallelNodeInterface *l = pin->pinBlock()->leftNode();
        // Wired straight to the left rail, the pin is constantly true. enable stays empty even for
        // EN, so the call is written without an IF.
        if (l->parallelKind() != ParallelNodeInterface::OrKind)
            return QStringLiteral("%1:=true").arg(pin->pinName());
        const QString source = msvOf(l, shownName(pin));
        if (pin->pinName() == QLatin1String("EN"))
            enable = source;
        return QStringLiteral("%1:=%2").arg(pin->pinName(), source);
    }
    if (pin->variableText().isEmpty()) {
        warnMissing(pin);
        return QString();
    }
    checkOperand(pin->variableText(), shownName(pin));
    return QStringLiteral("%1:=%2").arg(pin->pinName(), pin->variableText());
}

namespace {
bool isOperatorName(const QString &name)
{
    for (const char *op : {"AND", "OR", "XOR", "NOT", "MOD"})
        if (name.compare(QLatin1String(op), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void appendArgument(QString &list, const QString &argument)
{
    if (argument.isEmpty())
        return;
    // A list that still ends in the opening bracket has no argument yet and needs no comma.
    if (!list.endsWith(QLatin1Char('(')))
        list += QStringLiteral(", ");
    list += argument;
}
} // namespace

// Writes a function call as one statement. With EN from slot 0, ENO wired to slot 1 and the
// variable r at OUT, an ADD of a becomes "IF MSV[0] THEN r := ADD(EN:=MSV[0], IN1:=a,
// ENO=>MSV[1]); ELSE MSV[1] := FALSE; END_IF;", spread over several lines.
QString NetworkTranslation::functionCall(OutputLdPinBlock *x, LdFcElement *call)
{
    checkOperand(call->funcType(), QStringLiteral("function name of ") + shownName(call));
    // enable is the IF condition, target the left side of the assignment, and enoTarget and
    // flowTarget the slots that may have to be cleared when the call is skipped.
    QString enable, enoTarget, target, flowTarget;
    QString text = call->funcType() + QLatin1Char('(');
    for (InputLdPin *pin : call->inputPins())
        appendArgument(text, inputArgument(pin, enable));
    const QString slot = QStringLiteral("MSV[%1]").arg(slotOf(x));
    for (OutputLdPin *pin : call->outputPins()) {
        if (pin->pinName() == QLatin1String("OUT") && pin->isRungConnected()) {
            // A BOOL result standing in the rung passes on as its power flow.
            if (pin->pinBlock()->rightNode()->parallelKind() != ParallelNodeInterface::OrKind) {
                fail(QStringLiteral("%1 does not end in a vertical line").arg(shownName(pin)));
                continue;
            }
            target = flowTarget = slot;
        } else if (pin->pinName() == QLatin1String("OUT")) {
            // OUT is the function's result: it goes to the left of the assignment and never into
            // the argument list. An open OUT on an operator gives no warning here, because it
            // becomes an error after the loop.
            target = pin->variableText();
            if (!target.isEmpty())
                checkOperand(target, shownName(call) + QStringLiteral(" pin OUT"));
            else if (!isOperatorName(call->funcType()))
                warnMissing(pin);
        } else if (pin->isRungConnected()) {
            if (pin->pinBlock()->rightNode()->parallelKind() != ParallelNodeInterface::OrKind) {
                fail(QStringLiteral("%1 does not end in a vertical line").arg(shownName(pin)));
                continue;
            }
            appendArgument(text, QStringLiteral("%1=>%2").arg(pin->pinName(), slot));
            if (pin->pinName() == QLatin1String("ENO"))
                enoTarget = slot;
        } else if (!pin->variableText().isEmpty()) {
            checkOperand(pin->variableText(), shownName(pin));
            appendArgument(text, QStringLiteral("%1=>%2").arg(pin->pinName(), pin->variableText()));
        } else {
            warnMissing(pin);
        }
    }
    text += QStringLiteral(");");
    // AND, OR, XOR, NOT and MOD are operators too: their call stands only in an expression.
    if (target.isEmpty() && isOperatorName(call->funcType()))
        fail(QStringLiteral("%1 pin OUT has no operand").arg(shownName(call)));
    // The closing semicolon is already in the text, so the assignment is only put in front.
    const QString statement = target.isEmpty() ? text : QStringLiteral("%1 := %2").arg(target, text);
    if (enable.isEmpty())
        return statement;
    // Without a wired ENO, a result standing in the rung is cleared instead. Slots are numbered
    // from 0 in each network, so a slot left unwritten by a skipped call could still hold another
    // network's value.
    if (enoTarget.isEmpty())
        enoTarget = flowTarget;
    // No output feeds the rung as ENO or OUT, so there is nothing to clear and the ELSE is
    // dropped.
    if (enoTarget.isEmpty())
        return QStringLiteral("IF %1 THEN\n    %2\nEND_IF;").arg(enable, statement);
    return QStringLiteral("IF %1 THEN\n    %2\nELSE\n    %3 := FALSE;\nEND_IF;").arg(enable, statement, enoTarget);
}

// A stored parameter enters the text only as an input of the block and as a literal of its type.
QString NetworkTranslation::parameterArgument(LdLogoFbElement *call, const BlockDescription &block, const QString &name)
{
    const QString value = call->initValues().value(name);
    const QString what = QStringLiteral("block %1 (%2)").arg(call->instanceName(), call->funcType());
    // Also reached when the translation was given no catalogue, since the caller then passes an
    // empty description.
    if (block.name.isEmpty()) {
        fail(QStringLiteral("%1 is not in the block library; its parameters cannot be checked").arg(what));
        return QString();
    }
    if (!block.inputs.contains(name)) {
        fail(QStringLiteral("%1: parameter %2 is not an input").arg(what, name));
        return QString();
    }
    const QString type = block.pinType(name);
    // The value is judged against the declared type of the pin, so a literal that suits one input
    // can be refused for another.
    if (!generator::IsParameterLiteral(type.toStdString(), value.toStdString())) {
        fail(QStringLiteral("%1: parameter %2 value[%3] is not a literal of type %4").arg(what, name, value, type));
        return QString();
    }
    return QStringLiteral("%1:=%2").arg(name, value);
}

// Writes the call of a block instance. For an instance T1 with EN from slot 0, a stored PT of T#5s
// and Q wired to slot 1, the call is "T1(EN:=MSV[0], PT:=T#5s, Q=>MSV[1]);" inside an IF on
// MSV[0], whose ELSE sets MSV[1] and T1.ENO to FALSE.
QString NetworkTranslation::functionBlockCall(OutputLdPinBlock *x, LdFbElement *call)
{
    const QString instance = call->instanceName();
    checkOperand(instance, QStringLiteral("instance name of ") + shownName(call));
    auto *logo = call->isLogoFb() ? static_cast<LdLogoFbElement *>(call) : nullptr;
    QMap<QString, QString> params;
    BlockDescription block;
    if (logo) {
        params = logo->initValues();
        if (m_catalogue)
            block = m_catalogue->blockDescription(call->funcType());
    }
    // The stored parameters still to be placed. Each input pin strikes out its own name whatever
    // feeds it, so no input is passed twice, and a wire or an operand at the pin wins over the
    // stored value.
    QStringList pending = params.keys();
    QString enable, outputTarget;
    QString text = instance + QLatin1Char('(');
    for (InputLdPin *pin : call->inputPins()) {
        pending.removeAll(pin->pinName());
        if (logo && !pin->isRungConnected() && pin->variableText().isEmpty() && params.contains(pin->pinName())) {
            appendArgument(text, parameterArgument(logo, block, pin->pinName()));
            continue;
        }
        appendArgument(text, inputArgument(pin, enable));
    }
    // What remains belongs to no pin of the element. The list is filled only for a logo block, so
    // logo is not null inside this loop.
    for (const QString &name : qAsConst(pending))
        appendArgument(text, parameterArgument(logo, block, name));
    const QString slot = QStringLiteral("MSV[%1]").arg(slotOf(x));
    for (OutputLdPin *pin : call->outputPins()) {
        if (pin->isRungConnected()) {
            if (pin->pinBlock()->rightNode()->parallelKind() != ParallelNodeInterface::OrKind) {
                fail(QStringLiteral("%1 does not end in a vertical line").arg(shownName(pin)));
                continue;
            }
            appendArgument(text, QStringLiteral("%1=>%2").arg(pin->pinName(), slot));
            outputTarget = slot;
        } else if (!pin->variableText().isEmpty()) {
            checkOperand(pin->variableText(), shownName(pin));
            appendArgument(text, QStringLiteral("%1=>%2").arg(pin->pinName(), pin->variableText()));
        } else {
            warnMissing(pin);
        }
    }
    text += QStringLiteral(");");
    if (enable.isEmpty())
        return text;
    // An instance keeps its outputs between calls. Without this reset, a reader of its ENO would
    // still see the value from the last call that ran.
    if (outputTarget.isEmpty())
        return QStringLiteral("IF %1 THEN\n    %2\nELSE\n    %3.ENO := FALSE;\nEND_IF;").arg(enable, text, instance);
    return QStringLiteral("IF %1 THEN\n    %2\nELSE\n    %3 := FALSE;\n    %4.ENO := FALSE;\nEND_IF;")
        .arg(enable, text, outputTarget, instance);
}

// Looks for networks that translate but probably do not do what was meant. It only warns, and
// run() calls it after the text is known to be good.
void NetworkTranslation::checkNetworkShape()
{
    const QList<LdBlockElement *> blocks = m_network.basicBlocks();
    // A new network holds one empty element and nothing else: nothing to tell.
    if (blocks.size() == 1 && m_network.blockCalls().isEmpty()
        && static_cast<BlockNodeInterface *>(blocks.first())->blockKind() == BlockNodeInterface::EmptyKind)
        return;
    bool coil = false;
    for (LdBlockElement *b : blocks) {
        auto *node = static_cast<BlockNodeInterface *>(b);
        // The rung's first way into the right rail ends where its coil would go; any other empty element ends a branch.
        const QList<BlockNodeInterface *> &rail = m_network.rightRail()->inputs;
        if (node->blockKind() == BlockNodeInterface::EmptyKind && (rail.isEmpty() || rail.first() != node))
            warn(QStringLiteral("a branch ends open, in an empty element"));
        if (node->blockKind() != BlockNodeInterface::CoilKind)
            continue;
        coil = true;
        auto *c = static_cast<LdCoilBaseBlock *>(b);
        const QString operand = c->upperText().trimmed();
        // An operand such as %QX0.1 is its own address; a variable name is looked up, and one
        // without a located address gives an empty text that passes the test below.
        QString address = operand.startsWith(QLatin1Char('%')) ? operand : m_addressOf(operand);
        if (address.startsWith(QLatin1String("%I"), Qt::CaseInsensitive))
            warn(QStringLiteral("%1 writes the input %2, which the IO scan overwrites").arg(shownName(c), address));
    }
    if (!coil)
        warn(QStringLiteral("the network has no coil"));
}

// Returns one line per listed node and the number of slots they use. On an error the text is empty
// and the count is 0.
QString NetworkTranslation::run(int &slotCount)
{
    slotCount = 0;
    if (m_network.isOpaque()) {
        fail(QStringLiteral("kept as read (%1)").arg(m_network.opaqueReason()));
        return QString();
    }
    // The loop goes through all elements after an error too, but fail() keeps the first, so the
    // message names the first bad element in list order.
    for (LdBlockElement *b : m_network.basicBlocks()) {
        auto *basic = dynamic_cast<LdBasicBlock *>(b);
        if (!basic)
            continue;
        const QString what = shownName(basic);
        if (basic->isOpaque()) {
            fail(QStringLiteral("%1: the instruction is not known").arg(what));
            continue;
        }
        // An operand is demanded only where the element has an editor for it.
        if (basic->upperEditor())
            checkOperand(basic->upperText(), what);
        if (basic->lowerEditor())
            checkOperand(basic->lowerText(), what);
    }
    // Has to succeed before the walk, as the slots are given out from the structure it accepts. An
    // operand error found above remains the one that is reported.
    if (!LdNetworkChecks(m_network).normalize()) {
        fail(QStringLiteral("a branch does not close where it opens"));
        return QString();
    }
    if (!m_error.isEmpty())
        return QString();

    // Walk: depth first, outputs top to bottom, past a node only through its last input.
    LdRectStack rects(true);
    m_network.walkRung([&rects](BlockNodeInterface *b) { rects.push(b); });

    // The number is taken before the append, so it equals the position the node is about to get.
    const auto addSlot = [this](VirtualNode *n) {
        m_slotIndex.insert(n, m_slots.size());
        m_slots.append(n);
    };
    for (LdLayoutRect *r : rects.rects()) {
        BlockNodeInterface *b = r->lastBlock();
        const int k = b->blockKind();
        // An input pin gets no statement; its value is read while the arguments of its call are
        // built.
        if (k == BlockNodeInterface::InputPinKind)
            continue;
        m_statements.append(b);
        // A coil ends its path, so no later statement needs a slot from it.
        if (k == BlockNodeInterface::CoilKind)
            continue;
        addSlot(b);
        if (k != BlockNodeInterface::OutputPinKind)
            m_leafRects.insert(b, r);
        // At its last input the other branches of the line have been walked, so the OR can follow
        // them: branches in slots 0 and 1 get a line in slot 2. If the rectangle already spans all
        // inputs, its single value is the line's value and slotOf() falls back to it.
        if (!r->spansAllInputsOfRight() && isLastInputOfRightNode(b)) {
            m_statements.append(b->rightNode());
            addSlot(b->rightNode());
        }
    }
    for (LdFcFBElementBase *call : m_network.blockCalls()) {
        // A call is written only when the walk reaches one of its output pin blocks. Without a
        // wired output it would silently be absent from the text, so this is an error.
        const bool wired = std::any_of(call->outputPins().cbegin(), call->outputPins().cend(),
                                       [this](OutputLdPin *p) { return p->pinBlock() && m_slotIndex.contains(p->pinBlock()); });
        if (!wired)
            fail(QStringLiteral("%1 has no wired output").arg(shownName(call)));
    }
    slotCount = m_slots.size();

    QString text;
    for (VirtualNode *item : qAsConst(m_statements)) {
        QString line;
        if (!item->isParallelNode()) {
            auto *b = static_cast<BlockNodeInterface *>(item);
            switch (b->blockKind()) {
            case BlockNodeInterface::ContactKind:
                line = contactStatement(static_cast<LdContactBaseBlock *>(b));
                break;
            case BlockNodeInterface::CoilKind:
                line = coilStatement(static_cast<LdCoilBaseBlock *>(b));
                break;
            case BlockNodeInterface::EmptyKind:
                // A vertical line may read this slot: it gets a value.
                line = QStringLiteral("MSV[%1] := FALSE;").arg(slotOf(b));
                break;
            case BlockNodeInterface::OutputPinKind: {
                auto *x = static_cast<OutputLdPinBlock *>(b);
                // The statement of the whole call hangs on its output pin block. The kind decides
                // the cast: FcKind is a function, anything else is taken as a function block.
                LdFcFBElementBase *call = x->pin()->blockCall();
                if (call->parallelKind() == ParallelNodeInterface::FcKind)
                    line = functionCall(x, static_cast<LdFcElement *>(call));
                else
                    line = functionBlockCall(x, static_cast<LdFbElement *>(call));
                break;
            }
            default:
                break;
            }
        } else {
            auto *p = static_cast<ParallelNodeInterface *>(item);
            // Another kind of parallel node adds an empty line only.
            if (p->parallelKind() == ParallelNodeInterface::OrKind)
                line = verticalLineStatement(p);
        }
        text += line + QLatin1Char('\n');
    }
    // Errors raised while the statements were built arrive here. The count was set before that and
    // has to go back to 0, so the failed network does not enlarge MSV.
    if (!m_error.isEmpty()) {
        slotCount = 0;
        m_warnings.clear();
        return QString();
    }
    checkNetworkShape();
    return text;
}

} // namespace

// Translates one network and files its messages under the POU name and the network number counted
// from 1, so index 0 is reported as network[1]. A failed network leaves a comment in its place,
// and the others are still generated.
QString LdManager::generateNetworkST(LdNetwork *network, int &slotCount)
{
    NetworkTranslation translation(*network, blockCatalogue(),
                                   [this](const QString &name) { return variableAddress(name); });
    const QString text = translation.run(slotCount);
    const int number = network->index() + 1;
    for (const QString &w : translation.warnings())
        m_generationWarnings.append(QStringLiteral("pou[%1] network[%2]: %3").arg(pouName()).arg(number).arg(w));
    if (translation.error().isEmpty())
        return text;
    m_generationErrors.append(
        QStringLiteral("pou[%1] network[%2]: %3").arg(pouName()).arg(number).arg(translation.error()));
    return QStringLiteral("(* network %1 not translated *)\n").arg(number);
}

QString LdManager::generateST()
{
    m_generationErrors.clear();
    m_generationWarnings.clear();
    // MSV is shared by all networks, each counting from 0, so its size is the largest count and
    // not the sum: networks with 3 and 5 slots need 5.
    m_msvStackSize = 0;
    if (m_pou) {
        for (const QString &name : m_pou->variableNames()) {
            // Names in Structured Text ignore case, so msv would clash as well. The error is
            // recorded and generation goes on.
            if (name.compare(QLatin1String("MSV"), Qt::CaseInsensitive) == 0)
                m_generationErrors.append(
                    QStringLiteral("pou[%1]: the variable MSV is the name the generated text keeps for itself")
                        .arg(pouName()));
        }
    }
    QString text;
    QString marked;
    for (LdNetwork *n : qAsConst(m_networks)) {
        int count = 0;
        const QString network = generateNetworkST(n, count) + QLatin1Char('\n');
        text += network;
        // The marked text differs only by this header line in front of each network.
        marked += QStringLiteral("(*LD network[%1]*)\n").arg(n->index() + 1) + network;
        m_msvStackSize = std::max(m_msvStackSize, count);
    }
    m_stText = text;
    m_markedText = marked;
    return text;
}
