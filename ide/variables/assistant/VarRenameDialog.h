// The name entry of the CFC variable boxes: a field with completion over the
// known names and a button that picks an existing variable in the variable
// assistant of the open project (none: nothing to pick from); the rename dialog
// around it, and the insert-variable dialog.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QSet>
#include <QStringList>

class QCompleter;
class QIntValidator;
class QLineEdit;
class QPushButton;
class Ui_CreateVariableDialog;
class InitGroupFram;
class UserPrompts;
class VariableAssistant;
class VariableNameEnvironment;

class VarRenameFrame : public QFrame
{
    Q_OBJECT
public:
    // The pick of an existing variable runs through the prompts.
    VarRenameFrame(const QStringList &knownNames, const QString &text, UserPrompts &prompts,
                   VariableAssistant *assistant = nullptr, QWidget *parent = nullptr);
    QString text() const;
    QLineEdit *lineEdit() const { return m_lineEdit; }
    QPushButton *selectButton() const { return m_selectButton; }
    QCompleter *completer() const { return m_completer; }

signals:
    void inputTextChanged(const QString &text);

public slots:
    void completerSelect() { }
    void on_pushButton_selectExist_clicked();
    void on_lineEdit_varName_textChanged(const QString &text);

private:
    QLineEdit *m_lineEdit;
    QPushButton *m_selectButton;
    QCompleter *m_completer;
    UserPrompts &m_prompts;
    VariableAssistant *m_assistant;
};

class VarRenameDialog : public QDialog
{
    Q_OBJECT
public:
    VarRenameDialog(const QStringList &knownNames, const QString &currentName, UserPrompts &prompts,
                    VariableAssistant *assistant = nullptr, QWidget *parent = nullptr);
    QString variableName() const;
    VarRenameFrame *frame() const { return m_frame; }

public slots:
    void accept() override;

private:
    VarRenameFrame *m_frame;
    UserPrompts &m_prompts;
};

class CreateVariableDialog : public QDialog
{
    Q_OBJECT
public:
    // A new name may be none of the block names of the environment (of the POU's project).
    CreateVariableDialog(const QStringList &knownNames, const VariableNameEnvironment *names, UserPrompts &prompts,
                         VariableAssistant *assistant = nullptr, QWidget *parent = nullptr);
    ~CreateVariableDialog() override;

    QString variableName() const;
    int direction() const { return m_direction; }
    QString dataType() const { return m_dataType; }
    QString address() const;
    bool isExistingVariable() const { return m_existing; }
    Ui_CreateVariableDialog *form() const { return m_ui; }
    VarRenameFrame *frame() const { return m_frame; }

public slots:
    void on_comboBox_dataType_currentIndexChanged(int index);
    void on_comboBox_locationSize_currentIndexChanged(int index);
    void accept() override;

private:
    void checkExistingName(const QString &text);

    Ui_CreateVariableDialog *m_ui;
    QIntValidator *m_blockValidator;
    QIntValidator *m_indexValidator;
    int m_direction = 0;
    QString m_dataType;
    QString m_location;
    int m_dataBlock = 0;
    int m_index = 0;
    bool m_existing = false;
    VarRenameFrame *m_frame;
    QSet<QString> m_knownNames;
    const VariableNameEnvironment *m_names;
    UserPrompts &m_prompts;
};
