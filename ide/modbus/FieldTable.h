// A named list of field variables: program variables offered to a Modbus
// master in four register areas, with their direct and Modbus addresses.
#pragma once

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

#include "FieldAreaOccupancy.h"
#include "foundation/NameIndex.h"

class FieldTableModel;
class ModbusConfigServices;
class UserPrompts;
class XmlPreparedChildren;
class XmlTextWriter;

struct FieldVariableRecord
{
    QString name = QStringLiteral("NONAME");
    int dataType = 3;
    bool isInput = true;
    QString defaultValue;
    QString address;
    QString modbusAddress;
    bool retain = false;
    QString description;

    void writeXml(QDomElement element) const;
    // The same element as a line of text at that depth.
    void writeXmlText(XmlTextWriter &out, int depth) const;
    static FieldVariableRecord fromXml(const QDomElement &element);
    // The attribute values in the order they are set.
    void xmlValues(QString *values) const;
};

bool operator==(const FieldVariableRecord &a, const FieldVariableRecord &b);
inline bool operator!=(const FieldVariableRecord &a, const FieldVariableRecord &b) { return !(a == b); }

// Matches pattern anywhere in text; capture 1 as a decimal number, else -1 and false.
bool captureNumber(const QString &pattern, const QString &text, int &number);

class FieldTable
{
public:
    explicit FieldTable(ModbusConfigServices *owner);
    ~FieldTable();
    FieldTable(const FieldTable &) = delete;
    FieldTable &operator=(const FieldTable &) = delete;

    ModbusConfigServices *owner() const { return m_owner; }
    // The owner's prompts; none without an owner.
    UserPrompts *prompts() const;
    // The table's editing model, owned by the table; views see every change of the rows.
    void createModel();
    FieldTableModel *model() const { return m_model.get(); }

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QList<FieldVariableRecord> variables() const { return m_variables; }
    int rowCount() const { return m_variables.size(); }
    FieldVariableRecord variableAt(int row) const { return m_variables.value(row); }
    // For edits of anything but the name; a name changes through setRecord.
    // The row's places are read from it at every allocation until the next row comes or goes.
    FieldVariableRecord *recordAt(int row);
    void setRecord(int row, const FieldVariableRecord &record);
    bool containsVariable(const QString &name) const;
    bool editAddressEnabled() const { return m_editAddressEnabled; }
    void setEditAddressEnabled(bool on) { m_editAddressEnabled = on; }

    // Creates the model when the table has none.
    void readXml(const QDomElement &element);
    // With a preparation the variables are prepared as text (XmlTextWriter) instead of elements.
    void writeXml(QDomElement element, XmlPreparedChildren *prepared = nullptr) const;

    void appendVariable(const FieldVariableRecord &record) { insertRecord(m_variables.size(), record); }
    // Removes the row without asking; the registers bound to it are flagged as the answer Yes
    // does, unless a field variable of the same name and address remains.
    void removeVariable(int row);
    // The same, but a bound variable asks first; false when the row stays.
    bool removeVariableAsking(int row);
    // Puts a record back on its row: its name made unique, its addresses when still free, else
    // allocated afresh; false, without a change, when no place is free.
    bool restoreVariable(int row, const FieldVariableRecord &record);

    // Changes as commands on the table's own undo stack.
    QUndoStack *undoStack() { return &m_undoStack; }
    // Adds a new variable; the row count after it.
    int insertVariableWithUndo();
    void deleteRowWithUndo(int row);
    // Adds the variable of a pasted line at the end; its row, -1 when refused.
    int pasteLineWithUndo(const QString &line);
    // Records a cell edit the model has made (addressBefore: the IEC address before it).
    void pushCellEdit(const QModelIndex &index, const QVariant &newValue, const QVariant &oldValue,
                      const QString &addressBefore = QString());
    // A cell edit of an undo command: checked as a user edit, not recorded again.
    bool setCellData(int row, int column, const QVariant &value);
    // A move between tables: the target pushes its new last row, the source the row it gives away.
    void dropVariables();
    void dragVariables(int row);
    // Recalculates the rows (none: every row) as one command.
    void recalcAddressesWithUndo(const QList<int> &rows);
    void insertVariable(int row, const FieldVariableRecord &record);
    void removeAt(int row);
    // Appends a new INT input variable; the new row count.
    int insertNewVariable();
    // Adds the variable of a text line at position (past the end or negative: at the end); its row.
    int insertFromLine(const QString &line, int position);
    QString rowText(int row) const;

    void recalcAddresses(const QList<int> &rows);
    // Whether the record's addresses are a place of its register type and width, the
    // Modbus address the one of its IEC address.
    static bool addressFits(const FieldVariableRecord &record);
    // Before a save: a row whose addresses do not fit its register type gets the first free
    // place of its area, or none when there is no place; the names of the rows changed.
    QStringList fitAddresses();
    QMap<int, QString> addressesOfRows(const QList<int> &rows) const;
    void restoreAddresses(const QMap<int, QString> &rowToAddress);
    int modbusRegisterOffset(int row) const;
    // False, without a change, when no free place is left.
    bool allocateAddress(FieldVariableRecord &record, const QList<int> &skipRows, int start);
    bool applyAddress(FieldVariableRecord &record, const QString &text, bool isModbus, int skipRow);
    bool validateImportedAddress(FieldVariableRecord &record, const QList<FieldVariableRecord> &context);
    QString uniqueVariableName(const QString &base) const;
    bool isVariableBound(const QString &name, const QString &address) const;
    void renameBoundVariable(const QString &address, const QString &name);

    // CSV: the file text for the separator; import of a whole file, all or nothing.
    QString csvText(const QString &separator) const;
    enum CsvResult { CsvImported, CsvBadFields, CsvBadAddress, CsvUnreadable };
    CsvResult importCsvText(const QString &text, int *added = nullptr);
    // The files behind the page's Export and Import (UTF-8). Export: nothing for a table without
    // variables, ".csv" appended unless the name ends so, written whole or not at all;
    // the path written, empty when nothing was (the reason in error when the write failed).
    QString exportCsvFile(const QString &path, const QString &separator, QString *error = nullptr) const;
    CsvResult importCsvFile(const QString &path, int *added = nullptr);
    // Exactly one field variable's line of a pasted "FieldVarTable" text, with bad fields mended.
    static QString sanitizePastedLine(const QString &line);

private:
    // Every change of the rows passes here, so that the model announces it.
    void insertRecord(int position, const FieldVariableRecord &record);
    FieldVariableRecord takeRecord(int row);
    void announceAddresses();
    // The places of the area held by the variables of the table and the project, the skipped rows
    // of the table not counted; valid until the next call.
    const FieldPlaces &occupied(const QString &prefix, const QList<int> &skipRows) const;
    // The places of the table's rows, counted as rows come, go and change, counted again when unsure.
    const FieldAreaOccupancy &places() const;
    void countPendingRows() const;
    // After a record was appended or inserted.
    void placesAdded(const FieldVariableRecord &record);
    bool recordFromCsvFields(const QStringList &fields, const QSet<QString> &takenNames,
                             FieldVariableRecord &record) const;

    struct AreaCache {
        int count = 0;
        FieldPlaces places;
    };
    // The names of the rows, kept as rows come and go and gathered again when unsure.
    const NameIndex &nameIndex() const;
    void indexAdded(const QString &name);

    ModbusConfigServices *m_owner;
    QUndoStack m_undoStack;
    std::unique_ptr<FieldTableModel> m_model;
    // During a CSV import: the places taken by the stand-in rows, per area prefix.
    bool m_cacheAreas = false;
    mutable QHash<QString, AreaCache> m_areaCache;
    QString m_name;
    QList<FieldVariableRecord> m_variables;
    mutable NameIndex m_nameIndex{Qt::CaseSensitive};
    mutable bool m_nameIndexValid = false;
    bool m_editAddressEnabled = false;
    mutable FieldAreaOccupancy m_places;
    mutable int m_placesRows = -1;
    // Rows handed out for writing: not counted, read as they stand.
    mutable QSet<int> m_pendingRows;
    mutable FieldPlaces m_work;
    // While an import checks a record: the rows that stand in for the table's own.
    const QList<FieldVariableRecord> *m_standIn = nullptr;
};
