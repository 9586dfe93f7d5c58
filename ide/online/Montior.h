// The live values of the compiled program's variables while live debugging
// runs, by debug index: users ask for values at their refresh period and hear
// which ones changed as the answers come in; writes are converted by the
// variable's type.
#pragma once

#include "ModbusWorker.h"
#include "project/LiveValueSource.h"

#include <QHash>
#include <QObject>

class ModbusController;
class VarCsvToMap;

class Montior : public QObject
{
    Q_OBJECT
public:
    // compiled: the project's variable table, which outlives the monitor.
    Montior(ModbusController *controller, const VarCsvToMap &compiled, QObject *parent = nullptr);

    void buildRequestList();
    void requestVariableValues(const QList<int> &indices);
    // 0 when the write was handed to the link, -1 when not (no link, unknown
    // index, or a text that is no value of the variable's type).
    int writeVariableValue(int index, const QString &valueText);
    MonitorValue valueOf(int index) const;

    // The raw image the controller stores for a value of the type; false for a
    // text that is not wholly a value of it, or out of its range.
    static bool valueImage(const QString &text, int type, QByteArray *image);

public slots:
    void requestReturned(bool success, OnlineVarValueMap varValueMap);

signals:
    // An answer changed the value (or the failure) of these indices.
    void valuesChanged(const QList<int> &indices);

private:
    bool linkUp() const;

    QHash<qint32, MonitorValue> values;
    ModbusController *controller;
    const VarCsvToMap &compiled;
};
