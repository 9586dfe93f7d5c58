/*
 * Turns four kinds of source, a standard function record, a library block record, a project
 * function and a project function block, into the same pin-level value. Each factory starts from a
 * default BlockDescription, fills it and returns it by value. The name lists inputs and outputs
 * say on which side a pin stands, while pinsByName, pinToolTips and pinList hold the pin itself.
 * Code that adds a pin has to feed all of them, because the lookups find only what pinsByName and
 * pinToolTips hold.
 */
#include "BlockDescription.h"

#include <QRegularExpression>

#include "BlockLibraryConstants.h"
#include "variables/LocalVarTableManager.h"
#include "plc_pou.h"

namespace {
template<typename T>
T pinVariable(const QString &name, const QString &type, const QString &varClass, const QString &initValue = QString(),
    const QString &description = QString())
{
    T v;
    v.setName(name);
    v.setType(type);
    v.setVarClass(varClass);
    v.setInitValue(initValue);
    v.setDescription(description);
    return v;
}

// Takes over only the variables visible from outside. With A as VAR_INPUT, B as VAR_IN_OUT and C
// as VAR, inputs becomes A, B, outputs becomes B, and pinList holds A and B once each. A POU
// without a variable table adds nothing.
void addPouPins(BlockDescription &d, const PlcPou &pou)
{
    const LocalVarTableManager *table = pou.variableTableManager();
    if (!table)
        return;
    for (const Variable *v : table->variablesRef()) {
        const QString c = v->varClass();
        if (c == QLatin1String("VAR_INPUT")) {
            d.inputs << v->name();
        } else if (c == QLatin1String("VAR_OUTPUT")) {
            d.outputs << v->name();
        } else if (c == QLatin1String("VAR_IN_OUT")) {
            d.inputs << v->name();
            d.outputs << v->name();
        } else {
            continue;
        }
        d.pinsByName.insert(v->name(), *v);
        d.pinToolTips.insert(v->name(), v->toolTip());
        d.pinList << *v;
    }
}
} // namespace

void BlockDescription::addPin(const Variable &pin)
{
    // Both containers store plain Variable values, so the tool-tip has to be asked from the
    // reference passed in, while the pin still has its own kind.
    pinsByName.insert(pin.name(), pin);
    pinToolTips.insert(pin.name(), pin.toolTip());
    pinList << pin;
}

QString BlockDescription::pinToolTip(const QString &pin) const { return pinToolTips.value(pin); }

// An unknown pin gives an empty string, just as a pin whose type is empty does.
QString BlockDescription::pinType(const QString &pin) const
{
    const auto it = pinsByName.constFind(pin);
    return it == pinsByName.constEnd() ? QString() : it->type();
}

QString BlockDescription::pinInitValue(const QString &pin) const
{
    const auto it = pinsByName.constFind(pin);
    return it == pinsByName.constEnd() ? QString() : it->initValue();
}

BlockDescription BlockDescription::fromStandardFunction(const IECStandardFuncPara &r)
{
    static const QRegularExpression namedPin(QStringLiteral("^(N|L|P|G|K|MN|MX)$"));
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    BlockDescription d;
    d.name = r.name;
    d.kind = LibraryFunction;
    d.commentText = r.comment;
    QStringList entries;
    // The unnamed inputs are counted before any pin is made, because their names depend on the
    // total: a single one is "IN", several are numbered.
    int unnamed = 0;
    for (QString e : r.inputs) {
        e.remove(whitespace);
        entries << e;
        if (!namedPin.match(e).hasMatch())
            ++unnamed;
    }
    // Any non-zero base starts the numbering at 1. The entries G, ANY, ANY give G, IN0, IN1 with
    // base 0 and G, IN1, IN2 with base 1; named pins use up no number.
    int k = r.baseInputNo != 0 ? 1 : 0;
    for (const QString &e : entries) {
        if (namedPin.match(e).hasMatch()) {
            d.inputs << e;
            d.addPin(pinVariable<FBVariable>(
                e, pinTypeByName.value(e), QStringLiteral("VAR_INPUT"), QString(), pinDescriptionByName.value(e)));
        } else {
            // For an unnamed entry the text is the pin's type, whereas a named entry is the pin's
            // name and takes its type from pinTypeByName.
            const QString pin = unnamed <= 1 ? QStringLiteral("IN") : QStringLiteral("IN") + QString::number(k++);
            d.inputs << pin;
            d.addPin(pinVariable<FBVariable>(pin, e, QStringLiteral("VAR_INPUT")));
        }
    }
    d.outputs << QStringLiteral("OUT");
    d.addPin(pinVariable<FBVariable>(QStringLiteral("OUT"), r.output, QStringLiteral("RESULT")));
    d.isFunctionBlock = false;
    d.extensible = r.extensible;
    d.baseInputNumber = r.baseInputNo;
    d.inputCount = d.inputs.size();
    // last() needs a non-empty list, so a function without inputs gets an empty type.
    d.extensionType = r.inputs.isEmpty() ? QString() : r.inputs.last();
    return d;
}

BlockDescription BlockDescription::fromLibraryBlock(const FuncBlockPara &r)
{
    BlockDescription d;
    d.name = r.name;
    d.kind = LibraryFunctionBlock;
    d.commentText = r.documentation;
    // The flags input and output choose the name lists, and config lets a pin marked isConfigPar
    // into configParams. The pin itself is stored in every case.
    auto add = [&d](const FuncBlockVarPara &p, const QString &varClass, bool input, bool output, bool config) {
        d.addPin(pinVariable<FCVariable>(p.name, p.type, varClass, p.initialValue, p.documentation));
        if (input)
            d.inputs << p.name;
        if (output)
            d.outputs << p.name;
        if (config && p.isConfigPar)
            d.configParams << p.name;
    };
    for (const FuncBlockVarPara &p : r.inputs)
        add(p, QStringLiteral("VAR_INPUT"), true, false, true);
    // A function gets its result as the first output, ahead of the declared ones, and its outputs
    // are not offered as configuration parameters.
    if (!r.isFunctionBlock) {
        d.outputs << QStringLiteral("OUT");
        d.addPin(pinVariable<FBVariable>(QStringLiteral("OUT"), r.returnType, QStringLiteral("RESULT")));
        for (const FuncBlockVarPara &p : r.outputs)
            add(p, QStringLiteral("VAR_OUTPUT"), false, true, false);
        d.isFunctionBlock = false;
        d.kind = LibraryFunction;
    } else {
        for (const FuncBlockVarPara &p : r.outputs)
            add(p, QStringLiteral("VAR_OUTPUT"), false, true, true);
        d.isFunctionBlock = true;
    }
    d.isLogoFB = r.isLogoFB;
    for (const FuncBlockVarPara &p : r.inouts)
        add(p, QStringLiteral("VAR_IN_OUT"), true, true, true);
    // Local variables can be looked up and may be configuration parameters, but they stand in
    // neither inputs nor outputs.
    for (const FuncBlockVarPara &p : r.localVariables)
        add(p, QStringLiteral("VAR"), false, false, true);
    return d;
}

BlockDescription BlockDescription::fromFunction(const PlcFc &pou)
{
    BlockDescription d;
    d.outputs << QStringLiteral("OUT");
    Variable result;
    result.setName(pou.name());
    result.setType(pou.returnType());
    // The result is stored by hand because addPin would use the variable's name as key. For a
    // function Scale returning REAL the key is "OUT", while the variable in pinList is called
    // Scale.
    d.pinsByName.insert(QStringLiteral("OUT"), result);
    d.pinToolTips.insert(QStringLiteral("OUT"), result.toolTip());
    d.pinList << result;
    addPouPins(d, pou);
    d.isFunctionBlock = false;
    d.extensible = false;
    d.kind = ProjectFunction;
    d.name = pou.name();
    return d;
}

BlockDescription BlockDescription::fromFunctionBlock(const PlcFb &pou)
{
    BlockDescription d;
    addPouPins(d, pou);
    d.kind = ProjectFunctionBlock;
    d.isFunctionBlock = true;
    d.extensible = false;
    d.name = pou.name();
    return d;
}
