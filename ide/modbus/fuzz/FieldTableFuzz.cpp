// Fuzz target of the field-table readers: any bytes as a pasted "FieldVarTable"
// line (pasted, undone and redone), as a dragged "FieldVariableDrag" payload and
// as the text of an imported CSV file, into a table beside another table.
#include <QMimeData>

#include "modbus/FieldTable.h"
#include "modbus/FieldTableModel.h"
#include "modbus/ModbusConfigServices.h"
#include "foundation/fuzz/FuzzApplication.h"

namespace {
struct Tables : ModbusConfigServices
{
    FieldTable *other = nullptr;
    QList<FieldVariableRecord> otherFieldTableVariables(const FieldTable *except) const override
    {
        return except == other ? QList<FieldVariableRecord>() : other->variables();
    }
    bool isVariableBound(const QString &, const QString &) const override { return false; }
    void renameBoundVariable(const QString &, const QString &) override { }
    QStringList globalVariableNames() const override { return {QStringLiteral("NONAME")}; }
    QStringList blockNames() const override { return {QStringLiteral("TON")}; }
};
} // namespace

int fieldTableFuzz(const uint8_t *data, size_t size)
{
    ensureFuzzApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    Tables tables;
    FieldTable other(&tables);
    tables.other = &other;
    other.createModel();
    other.model()->insertVariable();
    FieldTable table(&tables);
    table.createModel();

    QMimeData mime;
    mime.setData(QLatin1String(FieldTableModel::LineMimeType), bytes);
    QString line;
    if (FieldTableModel::pastedLine(&mime, &line)) {
        table.pasteLineWithUndo(line);
        table.undoStack()->undo();
        table.undoStack()->redo();
    }
    QMimeData drag;
    drag.setData(QLatin1String(FieldTableModel::DragMimeType), bytes);
    QString name, address;
    FieldTableModel::dragVariable(&drag, &name, &address);

    table.importCsvText(QString::fromUtf8(bytes));
    for (int row = 0; row < table.rowCount(); ++row)
        table.rowText(row);
    return 0;
}
