// The editing model of one field table: eight columns over its variables, with
// the name, value and address checks, the question for variables Modbus
// registers are bound to, and every change recorded on the table's undo stack.
#pragma once

#include <QAbstractItemModel>
#include <QMap>
#include <QStringList>

#include "FieldTable.h"

class QMimeData;

class FieldTableModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit FieldTableModel(FieldTable *table);

    static const int ColumnCount = 8;
    static QString columnHeader(int column);
    // The drag format of a variable: a data stream of its name and its IEC address.
    static const char *const DragMimeType;
    // The clipboard format of a variable: its text line in UTF-8.
    static const char *const LineMimeType;
    // Reads a dragged variable; false for data that is not exactly the two strings.
    static bool dragVariable(const QMimeData *data, QString *name, QString *address);
    // The line of a pasted variable; false when the data holds none.
    static bool pastedLine(const QMimeData *data, QString *line);
    // How the binding of a Modbus register lists a field variable.
    static QString registerTypeText(const FieldVariableRecord &record);

    FieldTable *table() const { return m_table; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The next setData comes from an undo command: it is checked as a user edit but not recorded.
    bool applyingCommand() const { return m_applyingCommand; }
    void setApplyingCommand(bool on) { m_applyingCommand = on; }

    // Without force a bound variable asks first; false when the row stays.
    bool removeVariable(int row, bool force);
    void appendVariable(const FieldVariableRecord &record);
    int insertVariable();
    void insertLineAt(const QString &line, int row);
    int appendFromLine(const QString &line);

    // Changes with undo.
    int insertVariableWithUndo();
    // A bound variable asks first; the command then removes it without asking again.
    void deleteRow(int row);
    void pasteFromClipboard();
    void pushRecalcCommand(const QMap<int, QString> &oldMap, const QMap<int, QString> &newMap);
    void beginMacro(const QString &text);
    void endMacro();
    void copyRow(int row) const;

    QMap<int, QString> addressesOfRows(const QList<int> &rows) const { return m_table->addressesOfRows(rows); }
    void recalcAddresses(const QList<int> &rows) { m_table->recalcAddresses(rows); }
    void refreshAddresses();
    bool isEditAddressEnabled() const { return m_table->editAddressEnabled(); }
    void setEditAddressEnabled(bool on) { m_table->setEditAddressEnabled(on); }

    // Each failure warns and gives false; an empty name passes.
    bool checkNewName(const QString &name) const;
    // True when the variable may change: not bound, or the user agrees (then its registers are flagged).
    bool confirmBoundChange(const QString &name, const QString &address);

private:
    friend class FieldTable;
    // The table announces its own row changes through these.
    void announceInsert(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void announceInserted() { endInsertRows(); }
    void announceRemove(int row) { beginRemoveRows(QModelIndex(), row, row); }
    void announceRemoved() { endRemoveRows(); }
    void announceReset() { beginResetModel(); }
    void announceResetDone() { endResetModel(); }

    bool mayRemove(int row) const;
    bool setRegisterType(FieldVariableRecord &record, int row, int dataType, bool isInput);
    bool setAddress(FieldVariableRecord &record, int row, const QString &text, bool isModbus);

    FieldTable *m_table;
    bool m_applyingCommand = false;
};
