/*
 * Turns keys, menu choices and drags on a variable table into operations of its VarTableModel.
 * Edits, deletions and pastes are handed to the model, while row moves are started here and
 * recorded as commands on the model's undo stack. Keyboard and menu commands need both an editable
 * view and a model. A highlighted row is shown through the widget's style sheet, and a flag
 * remembers that it has to be removed on the next click.
 */
#include "VarTableView.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include "VarTableModel.h"
#include "VariableUndoCommands.h"
#include "foundation/UserPrompts.h"

VarTableView::VarTableView(VariableTableManager *list, bool editable, UserPrompts &prompts, QWidget *parent)
    : QTableView(parent), m_list(list), m_editable(editable), m_prompts(prompts)
{
    setDragEnabled(true);
    // Letters start editing; the table's own keys need Ctrl.
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    // The clicked signal comes from the mouse, so selecting a row in code does not end a
    // highlight.
    connect(this, &QAbstractItemView::clicked, this, &VarTableView::setSelectionBackground);
}

void VarTableView::setModelAndWidths(VarTableModel *model)
{
    // The model has to be set before the widths, since the header has no sections to resize until
    // then. Passing null only detaches the current model.
    setModel(model);
    if (!model)
        return;
    const QList<VarColumn> columns = model->columnIds();
    for (int i = 0; i < columns.size(); ++i) {
        switch (columns.at(i)) {
        case DescriptionColumn: horizontalHeader()->resizeSection(i, 400); break;
        case NameColumn:
        case TypeColumn:
        case ClassColumn: horizontalHeader()->resizeSection(i, 150); break;
        default: break;
        }
    }
}

// Null when no model is set or when the model is of another class, so callers test the result.
VarTableModel *VarTableView::tableModel() const { return qobject_cast<VarTableModel *>(model()); }

QList<int> VarTableView::selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    // The selection lists cells, not rows, and in no promised order. Selected cells in rows 2, 0
    // and 2 give the list 0, 2.
    for (const QModelIndex &index : selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void VarTableView::moveSelectedRowsUp()
{
    VarTableModel *m = tableModel();
    if (!m)
        return;
    // The result decides whether anything is recorded: an empty list pushes no command, which
    // keeps empty steps out of the undo history. QUndoStack::push calls the command's redo at
    // once, so a change to either part must take that into account.
    const QList<int> moved = VariableMoveUndoCommand::moveUp(m, selectedRows());
    if (!moved.isEmpty())
        m->undoStack()->push(new VariableMoveUpUndoCommand(m, moved));
}

void VarTableView::moveSelectedRowsDown()
{
    VarTableModel *m = tableModel();
    if (!m)
        return;
    const QList<int> moved = VariableMoveUndoCommand::moveDown(m, selectedRows());
    if (!moved.isEmpty())
        m->undoStack()->push(new VariableMoveDownUndoCommand(m, moved));
}

void VarTableView::insertVariable()
{
    VarTableModel *m = tableModel();
    if (!m)
        return;
    // The model reports no result for an append, so the row count shows whether one happened.
    // Going from 4 rows to 5 means the new variable is in row 4; an unchanged count means there is
    // nothing to edit.
    const int before = m->rowCount();
    m->appendVar();
    if (m->rowCount() <= before)
        return;
    // The user names the new variable first.
    const int column = qMax(0, m->columnIds().indexOf(NameColumn));
    const QModelIndex name = m->index(m->rowCount() - 1, column);
    scrollTo(name, QAbstractItemView::EnsureVisible);
    setCurrentIndex(name);
    // The focus is taken before the editor opens. Taking it afterwards would pull it from the
    // editor, and losing focus ends an edit.
    setFocus();
    edit(name);
}

void VarTableView::deleteRowAt(int row)
{
    if (VarTableModel *m = tableModel())
        m->deleteVar(row);
}

void VarTableView::highlightRow(int row)
{
    VarTableModel *m = tableModel();
    if (!m || row < 0 || row >= m->rowCount())
        return;
    // The old selection is cleared first, because the style sheet below colours every selected
    // cell red.
    clearSelection();
    scrollTo(m->index(row, 0), QAbstractItemView::EnsureVisible);
    setFocus();
    m_highlight = true;
    selectRow(row);
    setStyleSheet(QStringLiteral("QTableView::item:selected{background-color:red;}"));
}

void VarTableView::setSelectionBackground()
{
    // Without this test each click would reset the style sheet, and with it any set from
    // elsewhere.
    if (!m_highlight)
        return;
    m_highlight = false;
    setStyleSheet(QString());
}

bool VarTableView::isTableShortcut(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete)
        return true;
    // Only Ctrl is tested, so a further modifier such as Shift does not change the answer. Delete
    // has already been accepted without Ctrl.
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Y:
    case Qt::Key_Z: return true;
    default: return false;
    }
}

bool VarTableView::event(QEvent *event)
{
    // Ctrl+Z in a POU editor's table undoes the table, not the window's editor.
    if (event->type() == QEvent::ShortcutOverride && m_editable && tableModel()
        && isTableShortcut(static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt deliver the key as an ordinary key press to
        // keyPressEvent instead of triggering a shortcut.
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void VarTableView::keyPressEvent(QKeyEvent *event)
{
    VarTableModel *m = tableModel();
    if (!m_editable || !m) {
        // An ignored event travels on to the parent widget.
        event->ignore();
        return;
    }
    if (!isTableShortcut(event)) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Copy and delete act on the row of the current cell, not on the whole selection. The row is
    // -1 when there is no current cell.
    const int row = currentIndex().row();
    switch (event->key()) {
    case Qt::Key_C: m->copyVar(row); break;
    case Qt::Key_V: m->pasteVar(); break;
    case Qt::Key_Z: m->undoStack()->undo(); break;
    case Qt::Key_Y: m->undoStack()->redo(); break;
    case Qt::Key_Delete: m->deleteVar(row); break;
    default: break;
    }
    event->accept();
}

void VarTableView::contextMenuEvent(QContextMenuEvent *event)
{
    VarTableModel *m = tableModel();
    if (!m_editable || !m)
        return;
    QMenu menu;
    QAction *insert = menu.addAction(QStringLiteral("Insert"));
    QAction *up = nullptr;
    QAction *down = nullptr;
    QAction *remove = nullptr;
    // The row actions exist only when the pointer is over a cell. Delete then acts on that cell's
    // row, whereas the moves act on the selected rows.
    const QModelIndex under = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (under.isValid()) {
        up = menu.addAction(QStringLiteral("Move Up"));
        down = menu.addAction(QStringLiteral("Move Down"));
        remove = menu.addAction(QStringLiteral("Delete"));
    }
    // The menu runs its own event loop, during which the view or its model may be destroyed; both
    // are checked again before anything is done.
    const QPointer<VarTableView> self(this);
    QAction *chosen = m_prompts.menu(&menu, event->globalPos());
    // The null test on the choice has to precede the comparisons: outside a cell the row actions
    // are null too, so a dismissed menu would otherwise match Move Up.
    if (!self || !chosen || !tableModel())
        return;
    if (chosen == insert)
        insertVariable();
    else if (chosen == up)
        moveSelectedRowsUp();
    else if (chosen == down)
        moveSelectedRowsDown();
    else if (chosen == remove)
        deleteRowAt(under.row());
}

void VarTableView::startDrag(Qt::DropActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty() || !model())
        return;
    QMimeData *data = model()->mimeData(indexes);
    // Without data no QDrag is created. Otherwise the drag takes ownership of the data.
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // Only copying is offered, whatever the caller supports, so a drop does not ask for the source
    // rows to be removed.
    m_prompts.drag(drag, Qt::CopyAction, Qt::CopyAction);
}
