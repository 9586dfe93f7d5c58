/*
 * Turns the buttons and keys of the register trees into edits on the attached model. An action
 * takes the first selected cell, goes to column 0 of its row and hands that index to the model,
 * which makes the change and keeps the undo stack. attachModel has to run first; until then
 * m_model is null and no edit is made.
 */
#include "ModbusTreeViews.h"

#include "DialogFuncCodeSelect.h"
#include "ModbusConfigServices.h"
#include "ModbusDefineTreeModel.h"
#include "ModbusDelegates.h"
#include "ModbusDeviceUserDefinedTreeModel.h"
#include "ModbusGenericDeviceTreeModel.h"
#include "ModbusItems.h"
#include "ModbusTreeModel.h"
#include "foundation/UserPrompts.h"

#include <QCoreApplication>
#include <QKeyEvent>

ModbusTreeView::ModbusTreeView(QWidget *parent) : QTreeView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

UserPrompts *ModbusTreeView::prompts() const
{
    // Prompts set on the view win over those of the model's services. The result may be null, as a
    // model may have no services.
    if (m_prompts)
        return m_prompts;
    ModbusConfigServices *services = m_model ? m_model->services() : nullptr;
    return services ? services->prompts() : nullptr;
}

void ModbusTreeView::attachModel(ModbusTreeModel *model)
{
    m_model = model;
    setModel(model);
}

QModelIndex ModbusTreeView::firstSelected() const
{
    // An invalid index covers both no model and no selection, so moveUp, moveDown and removeItem
    // can use m_model unchecked once the index is valid.
    if (!m_model || !selectionModel())
        return {};
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

void ModbusTreeView::beginReset()
{
    if (m_model)
        m_model->beginReset();
}

void ModbusTreeView::endReset()
{
    if (m_model) {
        m_model->endReset();
        // A model reset makes the tree forget which rows were open, so they are expanded again.
        expandAll();
    }
}

void ModbusTreeView::recordImport(int count, const QString &text)
{
    if (m_model)
        m_model->recordImport(count, text);
}

void ModbusTreeView::addFunctionCode(int code)
{
    if (!m_model)
        return;
    const QModelIndex added = m_model->addFunctionCodeWithUndo(code);
    if (added.isValid())
        expand(added);
}

void ModbusTreeView::chooseFunctionCode(QWidget *dialogParent)
{
    DialogFuncCodeSelect dialog(dialogParent);
    if (handedPrompts(prompts(), "The Modbus register tree").exec(&dialog) == QDialog::Accepted)
        addFunctionCode(dialog.functionCode());
}

void ModbusTreeView::addRegister()
{
    const QModelIndex selected = firstSelected();
    ModbusFunctionCodeItem *block = ModbusTreeModel::blockOf(selected);
    if (!block)
        return;
    const QModelIndex blockIndex = selected.sibling(selected.row(), 0);
    QString error;
    if (m_model->addRegister(blockIndex, &error)) {
        // The new register is taken to be the block's last child: with three registers before,
        // childCount() is now 4 and its row is 3. It is recorded after the insertion because the
        // command needs an index that already exists.
        const QModelIndex added = m_model->index(block->childCount() - 1, 0, blockIndex);
        m_model->recordAddRegister(blockIndex, added);
        expand(blockIndex);
    } else if (!error.isEmpty()) {
        handedPrompts(prompts(), "The Modbus register tree")
            .warning(nullptr, QCoreApplication::translate("ModbusTreeView", "Warning"), error);
    }
}

void ModbusTreeView::moveUp()
{
    const QModelIndex selected = firstSelected();
    if (selected.isValid())
        m_model->moveUp(selected.sibling(selected.row(), 0));
}

void ModbusTreeView::moveDown()
{
    const QModelIndex selected = firstSelected();
    if (selected.isValid())
        m_model->moveDown(selected.sibling(selected.row(), 0));
}

void ModbusTreeView::removeItem()
{
    const QModelIndex selected = firstSelected();
    if (selected.isValid())
        m_model->removeItem(selected.sibling(selected.row(), 0));
}

void ModbusTreeView::keyPressEvent(QKeyEvent *event)
{
    if (m_model && event->key() == Qt::Key_Z)
        m_model->undo();
    else if (m_model && event->key() == Qt::Key_Y)
        m_model->redo();
    // Passed on in every case, so the base view's navigation keys keep working.
    QTreeView::keyPressEvent(event);
}

void ModbusDefineTreeView::setModbusModel(ModbusDefineTreeModel *model)
{
    attachModel(model);
    // The view does not own a delegate through setItemDelegate; the parent given here is what
    // frees it.
    setItemDelegate(new ModbusDefineDelegate(this));
    expandAll();
}

void ModbusGenericView::setModbusModel(ModbusGenericDeviceTreeModel *model)
{
    attachModel(model);
    setItemDelegate(new ModbusGenericDelegate(this));
    expandAll();
}

void ModbusDeviceUserDefinedTreeView::setModbusModel(ModbusDeviceUserDefinedTreeModel *model)
{
    attachModel(model);
    expandAll();
}
