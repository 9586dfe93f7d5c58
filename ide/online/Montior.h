// The live values of the compiled program's variables while live debugging
// runs, by debug index: users ask for values at their refresh period and hear
// which ones changed as the answers come in; writes are converted by the
// variable's type.
#pragma once

#include "ModbusWorker.h"
#include "project/LiveValueSource.h"

#include <QHash>
#include <QObject>

#include <functional>

class ModbusController;
class VarCsvToMap;
struct CompiledVarInfo;

class Montior : public QObject
{
    Q_OBJECT
public:
    // compiled: the project's variable table, which outlives the monitor.
    Montior(ModbusController *controller, const VarCsvToMap &compiled, QObject *parent = nullptr);

    void buildRequestList();
    void requestVariableValues(const QList<int> &indices);
    // 0 when the write was handed to the link, -1 when not (no link, unknown
    // index, or a text that is no value the variable can hold: *refusal says why).
    int writeVariableValue(int index, const QString &valueText, QString *refusal = nullptr);
    // The declared type text of an upper-case variable path ("STRING[10]"), for the
    // length a STRING takes; none known holds 126 bytes.
    void setDeclaredTypes(std::function<QString(const QString &)> lookup) { declaredType = std::move(lookup); }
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
    int declaredStringBytes(const CompiledVarInfo &info) const;

    QHash<qint32, MonitorValue> values;
    ModbusController *controller;
    const VarCsvToMap &compiled;
    std::function<QString(const QString &)> declaredType;
};
