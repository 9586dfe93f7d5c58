// The item model over a register tree (blocks at the top, their registers
// below) with its own undo stack: the structural edits and the recording of
// every change as one undo command. The variants fix columns and cell rules.
#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <QUndoStack>

class ModbusConfigServices;
class ModbusFunctionCodeItem;
class ModbusItem;
class ModbusRegsiterItem;
class ModbusRootItem;

class ModbusTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum ModelType { DefineModel = 1, UserDefinedModel = 2, GenericModel = 3 };

    // The tree stays its device's or definition's; services may be none.
    explicit ModbusTreeModel(ModbusRootItem *root, ModbusConfigServices *services = nullptr, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    virtual int modelType() const = 0;

    ModbusRootItem *root() const { return m_root; }
    ModbusConfigServices *services() const { return m_services; }
    static ModbusItem *itemOf(const QModelIndex &index);
    static ModbusFunctionCodeItem *blockOf(const QModelIndex &index);
    static ModbusRegsiterItem *registerOf(const QModelIndex &index);

    // Undo stack.
    QUndoStack *undoStack() { return &m_undoStack; }
    void undo() { m_undoStack.undo(); }
    void redo() { m_undoStack.redo(); }
    void pushCommand(QUndoCommand *command) { m_undoStack.push(command); }
    void beginMacro(const QString &text) { m_undoStack.beginMacro(text); }
    void endMacro() { m_undoStack.endMacro(); }
    void setSuppressNextRecord(bool on) { m_suppressNextRecord = on; }
    bool suppressNextRecord() const { return m_suppressNextRecord; }
    // An edit of an undo command: applied without a new command.
    bool setDataSilently(const QModelIndex &index, const QVariant &value);
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

    // Recording: each pushes one command.
    void recordCellEdit(const QModelIndex &index, const QVariant &newValue, const QVariant &oldValue);
    void recordAddRegister(const QModelIndex &blockIndex, const QModelIndex &registerIndex);
    void recordMoveUp(const QModelIndex &index);
    void recordMoveDown(const QModelIndex &index);
    void recordImport(int count, const QString &text);
    void recordDeleteFunctionCode(const QModelIndex &index);
    void recordDeleteRegister(const QModelIndex &blockIndex, const QModelIndex &index);
    QString functionCodeXml(const QModelIndex &index) const;
    QString registerXml(const QModelIndex &index) const;

    // Structure.
    QModelIndex addFunctionCode(int code);
    QModelIndex addFunctionCodeWithUndo(int code);
    ModbusRegsiterItem *addRegister(const QModelIndex &blockIndex, QString *error = nullptr);
    virtual void removeItem(const QModelIndex &index);
    virtual void moveUp(const QModelIndex &index);
    virtual void moveDown(const QModelIndex &index);
    void insertFunctionCodeFromXml(int row, const QString &text);
    void insertRegisterFromXml(const QString &text, const QModelIndex &blockIndex, int row);
    // The number of blocks appended.
    int importRegisters(const QString &text);

signals:
    void modified();

protected:
    // Takes a pending suppression: true when this step records nothing.
    bool takeSuppression();
    // Recalculates a block's register addresses and lets the views show them.
    void refreshBlock(ModbusFunctionCodeItem *block);
    QModelIndex blockIndex(ModbusFunctionCodeItem *block) const;
    // After an accepted cell edit: modified, the cell's change, the command.
    void acceptEdit(const QModelIndex &index, const QVariant &value, const QVariant &oldValue);
    // The item column a view column of a register row shows: the definition's six
    // columns or the devices' seven; -1 for none.
    static int registerItemColumn(int viewColumn, bool deviceColumns);
    QVariant cellData(const QModelIndex &index, int role, bool deviceColumns) const;
    // The edits the variants share; each returns whether it was applied.
    bool setBlockValue(ModbusFunctionCodeItem *block, int column, const QVariant &value);
    // The label, flagged invalid unless one field variable has that name and type.
    void applyLabel(ModbusRegsiterItem *reg, const QString &label);
    // A device register's binding cells: 4 its label, 5 its data block.
    bool setBindingCell(ModbusRegsiterItem *reg, int column, const QVariant &value);
    // An edit as the editable register trees take it: a block's cells, a register's name and
    // description (never empty) and data type; its other cells go to otherCell, which says
    // whether it took the value. Each taken edit is one undo step.
    bool setRegisterTreeData(const QModelIndex &index, const QVariant &value, int role, bool deviceColumns,
                             int descriptionColumn,
                             const std::function<bool(ModbusRegsiterItem *, int, const QVariant &)> &otherCell);

    ModbusRootItem *m_root;
    ModbusConfigServices *m_services;

private:
    bool m_suppressNextRecord = false;
    QUndoStack m_undoStack;
};
