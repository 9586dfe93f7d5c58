// The table widget in which a variable list is shown and edited: row operations
// in its context menu, clipboard and undo on its keys, drags for the editors.
#pragma once

#include <QPointer>
#include <QTableView>

#include "variables/VariableTableManager.h"

class UserPrompts;
class VarTableModel;

class VarTableView : public QTableView
{
    Q_OBJECT
public:
    // The context menu runs through the prompts.
    VarTableView(VariableTableManager *list, bool editable, UserPrompts &prompts, QWidget *parent = nullptr);

    void setModelAndWidths(VarTableModel *model);
    VarTableModel *tableModel() const;
    bool isEditable() const { return m_editable; }
    bool isHighlighted() const { return m_highlight; }

    // The distinct rows of the selected cells, ascending.
    QList<int> selectedRows() const;
    void moveSelectedRowsUp();
    void moveSelectedRowsDown();
    void deleteRowAt(int row);
    // "Insert": a new last row, scrolled into view, its name cell open for typing.
    void insertVariable();
    // Selects the whole row in red until the next click.
    void highlightRow(int row);

public slots:
    void setSelectionBackground();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    // The table's own shortcuts, which a window's actions must not take.
    static bool isTableShortcut(const QKeyEvent *event);

    bool m_highlight = false;
    QPointer<VariableTableManager> m_list;
    bool m_editable;
    UserPrompts &m_prompts;
};
