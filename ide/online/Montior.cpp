/*
 * Caches the last known value of each variable by debug index, between its users and the Modbus
 * link. A request marks entries pending and goes out through the controller; the answer returns as
 * a signal, clears the marks, updates the entries and reports the indices that changed. A write is
 * checked and converted against the compiled table and leaves the cache alone, so the new value
 * shows once a later read brings it.
 */
#include "Montior.h"

#include "foundation/IecType.h"
#include "ModbusController.h"
#include "VarCsvToMap.h"


Montior::Montior(ModbusController *controller, const VarCsvToMap &compiled, QObject *parent)
    : QObject(parent), controller(controller), compiled(compiled)
{
    if (controller)
        connect(controller, &ModbusController::readVarListComplete, this, &Montior::requestReturned);
}

bool Montior::linkUp() const { return controller && controller->modbusState() == ModbusWorker::Connected; }

void Montior::buildRequestList()
{
    const QList<qint32> indices = compiled.varsByIndex.keys();
    values.clear();
    for (qint32 index : indices)
        values.insert(index, MonitorValue());
}

void Montior::requestVariableValues(const QList<int> &indices)
{
    if (!linkUp())
        return;
    const auto &table = compiled.varsByIndex;
    OnlineVarRequestList request;
    for (int index : indices) {
        // Also creates an entry for an index that buildRequestList did not see.
        MonitorValue &entry = values[index];
        if (entry.pending)
            continue;
        // Set inside the loop, so an index listed twice, or polled again before its answer, is
        // asked for once. An answer naming it, or buildRequestList, clears the mark.
        entry.pending = true;
        request.append(qMakePair(index, int(table.value(index).type)));
    }
    if (!request.isEmpty())
        controller->readVarList(request);
}

void Montior::requestReturned(bool success, OnlineVarValueMap varValueMap)
{
    Q_UNUSED(success);
    QList<int> changed;
    for (auto it = varValueMap.constBegin(); it != varValueMap.constEnd(); ++it) {
        const bool known = values.contains(it.key());
        MonitorValue &entry = values[it.key()];
        const MonitorValue before = entry;
        entry.pending = false;
        entry.failed = !it.value().first;
        // A failed read raises the flag but keeps the last good text.
        if (it.value().first)
            entry.text = it.value().second;
        // The first answer for an index without an entry is reported even if it equals a fresh
        // MonitorValue.
        if (!known || entry.failed != before.failed || entry.text != before.text)
            changed.append(it.key());
    }
    if (!changed.isEmpty())
        emit valuesChanged(changed);
}

int Montior::writeVariableValue(int index, const QString &valueText, QString *refusal)
{
    QString reason;
    const auto &table = compiled.varsByIndex;
    const auto it = table.constFind(index);
    QByteArray image;
    if (!linkUp())
        reason = tr("no controller is connected");
    else if (it == table.constEnd())
        reason = tr("the last build has no such variable");
    else
        // A text that is no value of the type must not reach the controller as another value.
        reason = IecType::checkValue(valueText, it.value().type, declaredStringBytes(it.value()), &image);
    if (!reason.isEmpty()) {
        if (refusal)
            *refusal = reason;
        return -1;
    }
    controller->writeVar(uint(index), uchar(it.value().type), 0, image);
    return 0;
}

int Montior::declaredStringBytes(const CompiledVarInfo &info) const
{
    if (info.type != IecType::STRING || !declaredType)
        return 126;
    const int n = IecType::declaredStringBytes(declaredType(info.path));
    return n < 0 ? 126 : n;
}

MonitorValue Montior::valueOf(int index) const
{
    const auto it = values.constFind(index);
    if (it == values.constEnd()) {
        // An unknown index gives a copy flagged missing and adds no entry.
        MonitorValue missing;
        missing.missing = true;
        return missing;
    }
    return it.value();
}

// No variable is named here, so a STRING is checked against 126 bytes, not its declared length.
bool Montior::valueImage(const QString &input, int type, QByteArray *image)
{
    return IecType::checkValue(input, type, 126, image).isEmpty();
}
