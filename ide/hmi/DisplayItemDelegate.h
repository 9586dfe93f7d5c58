// The one delegate of the "HMI Properties" table: it chooses each row's
// editor, fills it and writes its result through the item's undoable writes.
// Every change an editor prepares (visible flag, format type, button content)
// is made with the commit, in one undo step; an abandoned edit changes nothing.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class DisplayGraphicsObject;
class DisplayItemModel;
class DisplayManager;
class UserPrompts;
class VariableAssistant;

// The variable row's editor: read-only, a pick through the variable assistant.
class VarDelegateEditor : public QLineEdit
{
    Q_OBJECT
public:
    // assistant: the open project's, that the pick runs; none picks nothing.
    VarDelegateEditor(UserPrompts *prompts, VariableAssistant *assistant, QWidget *parent = nullptr);
    bool isChosen() const { return m_chosen; }
    QString chosenName() const { return m_name; }
    QString chosenDataType() const { return m_dataType; }
    void pick();

signals:
    void selectedVarSignal();

private:
    UserPrompts *m_prompts;
    VariableAssistant *m_assistant;
    bool m_chosen = false;
    QString m_name;
    QString m_dataType;
};

class EnumComboBox : public QComboBox
{
    Q_OBJECT
public:
    EnumComboBox(QWidget *parent, const QMetaEnum &enumeration);

public slots:
    int currentEnumValue();

private:
    QMetaEnum m_enum;
};

class DisplayItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DisplayItemDelegate(QObject *parent = nullptr);

    // The display whose prompts and variables the editors use; the window binds it.
    void setDisplayManager(DisplayManager *display) { m_display = display; }
    void setItem(DisplayGraphicsObject *item, DisplayItemModel *model);
    DisplayGraphicsObject *item() const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The "..." buttons of the line editors (run from their clicks).
    void chooseVisibility(QLineEdit *edit) const;
    void chooseFormat(QLineEdit *edit) const;
    void chooseImage(QLineEdit *edit) const;
    void editStrings(QLineEdit *edit) const;
    // The font row: the chooser, through the prompts; an accepted font is written to the cell.
    void chooseFont(const QPersistentModelIndex &cell, DisplayGraphicsObject *item, QWidget *parent) const;

public slots:
    void commitAndCloseEditor();

private:
    void writeVariable(VarDelegateEditor *editor, DisplayGraphicsObject *item, int row) const;
    void writeVisible(QLineEdit *edit, DisplayGraphicsObject *item, int row) const;

    DisplayManager *m_display = nullptr;
    QPointer<DisplayGraphicsObject> m_item;
    QPointer<DisplayItemModel> m_model;
    // A font chooser waits to run: a second edit of the row opens no second one.
    mutable bool m_choosingFont = false;
};
