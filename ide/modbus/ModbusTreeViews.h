// The tree views of the register trees: the definition editor's, a generic
// device's and a user-defined device's. They carry the editing actions the
// pages' buttons call and undo (Z) and redo (Y) on their model's stack.
#pragma once

#include <QTreeView>

class ModbusTreeModel;
class UserPrompts;
class ModbusDefineTreeModel;
class ModbusGenericDeviceTreeModel;
class ModbusDeviceUserDefinedTreeModel;

class ModbusTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ModbusTreeView(QWidget *parent = nullptr);
    ModbusTreeModel *treeModel() const { return m_model; }
    // What the view asks of the user: the prompts set here, else its configuration's.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    UserPrompts *prompts() const;

    void beginReset();
    void endReset();
    void recordImport(int count, const QString &text);
    void addFunctionCode(int code);
    // The block of the code picked in the function-code dialog; nothing when it is cancelled.
    void chooseFunctionCode(QWidget *dialogParent);
    // On the first selected row; nothing without a selection.
    void addRegister();
    void moveUp();
    void moveDown();
    void removeItem();

protected:
    void attachModel(ModbusTreeModel *model);
    QModelIndex firstSelected() const;
    void keyPressEvent(QKeyEvent *event) override;

    ModbusTreeModel *m_model = nullptr;
    UserPrompts *m_prompts = nullptr;
};

class ModbusDefineTreeView : public ModbusTreeView
{
    Q_OBJECT
public:
    explicit ModbusDefineTreeView(QWidget *parent = nullptr) : ModbusTreeView(parent) { }
    // Installs the data-type delegate on every column.
    void setModbusModel(ModbusDefineTreeModel *model);
};

class ModbusGenericView : public ModbusTreeView
{
    Q_OBJECT
public:
    explicit ModbusGenericView(QWidget *parent = nullptr) : ModbusTreeView(parent) { }
    // Installs the data-type and label delegate on every column.
    void setModbusModel(ModbusGenericDeviceTreeModel *model);
};

class ModbusDeviceUserDefinedTreeView : public ModbusTreeView
{
    Q_OBJECT
public:
    explicit ModbusDeviceUserDefinedTreeView(QWidget *parent = nullptr) : ModbusTreeView(parent) { }
    // The page installs the label delegate itself.
    void setModbusModel(ModbusDeviceUserDefinedTreeModel *model);
};
