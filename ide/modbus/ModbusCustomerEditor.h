// The modal editor of user-defined Modbus device types: a definition's name,
// version, port kinds, message sizes and word order and its tree of blocks and
// registers, kept as one ".modbusdefine" file of the user's device library.
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class ModbusCustomerEditor;
}
class ModbusDefineTreeModel;
class ModbusDeviceDefine;
class ModbusDefineTreeView;
class UserPrompts;

class ModbusCustomerEditor : public QDialog
{
    Q_OBJECT
public:
    // prompts: what the editor asks of the user; it outlives the editor.
    explicit ModbusCustomerEditor(UserPrompts *prompts = nullptr, QWidget *parent = nullptr);
    ~ModbusCustomerEditor() override;

    void newDefinition();
    // Opens a definition file (not the dialog's window).
    void open() override;
    bool saveDefinition();
    bool collectFields(QString *error);
    void setModified();
    void clearModified();

    bool isModified() const { return m_modified; }
    bool needsFileName() const { return m_needsFileName; }
    QString filePath() const { return m_filePath; }
    ModbusDeviceDefine *definition() const { return m_definition.get(); }
    ModbusDefineTreeModel *model() const { return m_model.get(); }
    ModbusDefineTreeView *treeView() const;

public slots:
    // Unsaved changes are asked about before the window goes.
    void reject() override;

private slots:
    void on_addButton_clicked();
    void on_addRegisterButton_clicked();
    void on_saveButton_clicked();
    void on_nameLineEdit_editingFinished();
    void on_versionLineEdit_editingFinished();
    void on_descriptionLineEdit_editingFinished();
    void on_rtuCheckBox_stateChanged(int state);
    void on_tcpCheckBox_stateChanged(int state);
    void on_spinBox_valueChanged(int value);
    void on_spinBox_2_valueChanged(int value);
    void on_comboBox_currentIndexChanged(int index);
    void on_newButton_clicked();
    void on_openButton_clicked();
    void on_removeButton_clicked();
    void on_upButton_clicked();
    void on_pushButton_clicked();
    void on_pushButton_export_clicked();
    void on_pushButton_import_clicked();

private:
    void markModified();
    // The question on unsaved changes: false when the user stays with them.
    bool maySwitch();
    void attach(std::unique_ptr<ModbusDeviceDefine> definition);
    void showFilePath(const QString &path);
    UserPrompts &prompts() const;

    bool m_modified = false;
    bool m_needsFileName = true;
    QString m_filePath;
    Ui::ModbusCustomerEditor *ui;
    // The model goes before the tree it shows.
    std::unique_ptr<ModbusDeviceDefine> m_definition;
    std::unique_ptr<ModbusDefineTreeModel> m_model;
    bool m_ready = false;
    UserPrompts *m_prompts;
};
