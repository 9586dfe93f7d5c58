// The editor of one POU: its variable table above its body view in a splitter;
// a FUNCTION's editor adds its return type and a drag handle for its result.
#pragma once

#include <QPointer>
#include <QWidget>

#include "project/plc_pou.h"

class QLineEdit;
class QSplitter;
class DraggableButton;
class UserPrompts;

class PlcPouEditor : public QWidget
{
    Q_OBJECT
public:
    explicit PlcPouEditor(PlcPou *pou);
    // The splitter alone fills the editor.
    virtual void setupEditor(QWidget *bodyView, QWidget *tableView);

    QWidget *bodyView() const { return m_bodyWidget; }
    QWidget *varTableView() const { return m_tableWidget; }
    QSplitter *splitter() const { return m_splitter; }
    PlcPou *pou() const { return m_pou; }

protected:
    // Table on top, body below, a quarter and three quarters of the height.
    void addSplitter(QWidget *bodyView, QWidget *tableView);

    QPointer<PlcPou> m_pou;
    QWidget *m_bodyWidget = nullptr;
    QWidget *m_tableWidget = nullptr;
    QSplitter *m_splitter = nullptr;
};

class PouFbEditor : public PlcPouEditor
{
    Q_OBJECT
public:
    using PlcPouEditor::PlcPouEditor;
};

class CfcProgramEditor : public PlcPouEditor
{
    Q_OBJECT
public:
    using PlcPouEditor::PlcPouEditor;
};

class PouFcEditor : public PlcPouEditor
{
    Q_OBJECT
public:
    PouFcEditor(PlcFc *fc, UserPrompts &prompts);
    void setupEditor(QWidget *bodyView, QWidget *tableView) override;

    PlcFc *plcFc() const;
    QLineEdit *returnTypeEdit() const { return m_returnTypeEdit; }
    DraggableButton *dragButton() const { return m_dragButton; }

private slots:
    void returnTypeEdited();

private:
    QLineEdit *m_returnTypeEdit = nullptr;
    QString m_pouName;
    UserPrompts &m_prompts;
    DraggableButton *m_dragButton = nullptr;
};
