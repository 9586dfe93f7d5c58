/*
 * Builds the tool-tip text of a block's pins and turns a block description into the pin objects
 * that text is read from. The adapters for functions and function blocks call ensurePins before
 * each lookup, which rebuilds the pins if the description has changed since. Pin pointers handed
 * out earlier are therefore good only until the next rebuild.
 */
#include "BlockDefineAdapter.h"

namespace {
const QString toolTipTemplate = QStringLiteral(
    "Name:\t%1\nScope:\t%2\nAddress:\t%3\nDataType:\t%4\nInit value:\t%5\nComment:\t%6\nAttribute:\t%7");
}

QString IBlockDeclare::toolTipText(const PinDeclaration &pin, const QString &name, const QString &type)
{
    // One argument at a time would let a "%n" inside a value be filled again.
    return toolTipTemplate.arg(name, pin.scope(), pin.address(), type, pin.initValue(), pin.comment(),
                               pin.attribute());
}

QString IFbBlockDeclare::pinToolTip(const QString &pinName, const QString &) const
{
    const PinDeclaration *pin = findPin(pinName);
    return pin ? toolTipText(*pin, pin->name(), pin->dataType()) : QString();
}

QString IFcBlockDeclare::pinToolTip(const QString &pinName, const QString &syncType) const
{
    const PinDeclaration *pin = findPin(pinName);
    QString shownName = pin ? pin->name() : QString();
    // A function's result may be asked for as "out" in any case; the tool tip then shows the
    // return pin's own name.
    if (!pin && pinName.toUpper() == QLatin1String("OUT")) {
        pin = returnPin();
        shownName = pin ? pin->name() : QString();
    }
    if (!pin) {
        if (!isCanIncreasePin())
            return QString();
        const QString prefix = increasePinPrefix();
        if (!pinName.startsWith(prefix))
            return QString();
        // A pin added by the user has no declaration and borrows that of the last declared one.
        // With prefix "IN" and start index 3, "IN5" gives 5 and uses IN2, but keeps its own name.
        // Text that is not a number gives 0.
        const int k = pinName.mid(prefix.size()).toInt();
        if (k < extendPinStartIndex())
            return QString();
        pin = findPin(prefix + QString::number(extendPinStartIndex() - 1));
        if (!pin)
            return QString();
        shownName = pinName;
    }
    QString type = pin->dataType();
    if (type == QLatin1String("dataTypeSync") && !syncType.isEmpty())
        type = syncType;
    return toolTipText(*pin, shownName, type);
}

void BlockDefineAdapter::ensurePins(bool function) const
{
    const BlockDescription &d = *m_entry;
    QStringList key = d.inputs;
    // The separator makes moving a pin from inputs to outputs change the key.
    key << QStringLiteral("|") << d.outputs;
    for (const QString &n : d.inputs + d.outputs)
        key << d.pinType(n);
    if (function)
        key << d.pinType(QStringLiteral("OUT"));
    if (!m_pins.empty() && key == m_builtFrom)
        return;
    m_builtFrom = key;
    m_pins.clear();
    m_pinsByName.clear();
    auto add = [this, &d](const QString &name, const QString &scope) {
        auto pin = std::make_unique<PinDeclaration>();
        pin->setName(name);
        pin->setScope(scope);
        pin->setDataType(d.pinType(name));
        m_pinsByName.insert(name, pin.get());
        m_pins.push_back(std::move(pin));
    };
    // The return pin goes in first because returnPin takes the first one.
    if (function)
        add(QStringLiteral("OUT"), QStringLiteral("VAR_RETURN"));
    for (const QString &n : d.inputs)
        add(n, QStringLiteral("VAR_INPUT"));
    // A function's first output is skipped, as OUT already stands for it: outputs A and B give OUT
    // and B.
    for (int i = function ? 1 : 0; i < d.outputs.size(); ++i)
        add(d.outputs.at(i), QStringLiteral("VAR_OUTPUT"));
}

QList<const PinDeclaration *> BlockDefineAdapter::pinList() const
{
    QList<const PinDeclaration *> list;
    for (const auto &p : m_pins)
        list.append(p.get());
    return list;
}

const PinDeclaration *LdFcDefineAdapter::findPin(const QString &name) const
{
    ensurePins(true);
    return pinNamed(name);
}

QList<const PinDeclaration *> LdFcDefineAdapter::pins() const
{
    ensurePins(true);
    return pinList();
}

const PinDeclaration *LdFcDefineAdapter::returnPin() const
{
    ensurePins(true);
    return firstPin();
}

const PinDeclaration *LdFbDefineAdapter::findPin(const QString &name) const
{
    ensurePins(false);
    return pinNamed(name);
}

QList<const PinDeclaration *> LdFbDefineAdapter::pins() const
{
    ensurePins(false);
    return pinList();
}
