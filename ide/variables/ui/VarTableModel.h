// The table model of one variable list: one row per variable, the list's
// columns; cell edits go through the list's setters, which hold the rules, and
// every accepted change becomes one command on the model's undo stack.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QUndoStack>

#include "variables/VariableTableManager.h"

class UserPrompts;

class VarTableModel : public QAbstractTableModel, public VariableTableLink
{
    Q_OBJECT
public:
    // A refused edit is reported through the prompts.
    VarTableModel(VariableTableManager *list, const QList<VarColumn> &columns, UserPrompts &prompts,
                  QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    VariableTableManager *list() const { return m_list; }
    QList<VarColumn> columnIds() const { return m_columns; }
    int tableKind() const;
    bool isElementaryTypeAt(int row) const;
    QUndoStack *undoStack() { return &m_undoStack; }
    static QString headerText(VarColumn column);
    // The clipboard format of a table kind; empty for kinds that do not copy.
    static QString clipboardFormat(int kind);

    // The clipboard document of one row; empty outside the list.
    QString variableXmlText(int row) const;
    // Whether a document holds exactly one variable this list can take.
    bool isPastableText(const QString &text) const;
    void pasteFromText(const QString &text);
    void insertFromText(const QString &text, int row);
    // Records a variable the list has already appended from the document.
    void recordPastedVariable(const QString &text);

    // An undo command replays through the model's operations, which then record nothing.
    void setReplaying(bool replaying) { m_replaying = replaying; }
    // The delete command keeps the record itself, so undo restores it unchanged.
    Variable *takeRow(int row);
    void putRow(Variable *variable, int row);

    void beginResetTable();
    void endResetTable();
    void beginAppendRow();
    void beginInsertRowAt(int row);
    void endInsertRow();
    void beginMoveRowUp(int row);
    void beginMoveRowDown(int row);
    void endMoveRow();

    void beginOutsideChange() override;
    void endOutsideChange() override;
    bool editCell(int row, VarColumn column, const QVariant &value) override;
    void deleteRow(int row) override;
    void appendImported(const QList<Variable *> &variables) override;

public slots:
    void appendVar();
    void deleteVar(int row);
    void moveUpRows(int row);
    void moveDownRows(int row);
    void copyVar(int row);
    void pasteVar();

private:
    QVariant cellValue(const Variable *variable, VarColumn column, int role) const;
    bool isKnownType(const QString &type) const;

    QPointer<VariableTableManager> m_list;
    QList<VarColumn> m_columns;
    UserPrompts &m_prompts;
    bool m_replaying = false;
    QUndoStack m_undoStack;
};
