/*
 * Supplies the cell editors of the Modbus register trees. A register's type (column 3) is edited
 * in a combo box and its variable (column 4) in a chooser dialog; other cells of the definition
 * and generic delegates use Qt's standard editors. An edit runs through createEditor,
 * setEditorData and setModelData, and each step tests the cell again because the delegates keep no
 * record of the open edit. The generic delegate reuses VariableSelectDelegate for the variable and
 * passes on its signals.
 */
#include "ModbusDelegates.h"

#include "FieldTable.h"
#include "ModbusConfigServices.h"
#include "ModbusItems.h"
#include "ModbusTreeModel.h"
#include "foundation/SharedTables.h"
#include "foundation/UserPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopWidget>
#include <QDialog>
#include <QPainter>

namespace {
// One test for both conditions: null for a block's row as well as for another column.
ModbusRegsiterItem *registerCell(const QModelIndex &index, int column)
{
    return index.column() == column ? ModbusTreeModel::registerOf(index) : nullptr;
}

// Null for a bit register too, whose type is not open to choice. Callers compare this with
// registerCell() to tell a fixed type cell from a cell of another column.
ModbusRegsiterItem *typeCell(const QModelIndex &index)
{
    ModbusRegsiterItem *reg = registerCell(index, 3);
    return reg && !reg->isBitRegister() ? reg : nullptr;
}

// In the generic tree a register of a single-write block gets three types. Other registers, those
// without a block, and the definition editor get the whole list.
QList<int> offeredTypes(const ModbusRegsiterItem *reg, bool generic)
{
    if (generic && reg->block() && reg->block()->isSingleWriteCode())
        return {VAR_TYPE_INT, VAR_TYPE_UINT, VAR_TYPE_WORD};
    return registerTypeIndexes;
}

QComboBox *typeCombo(QWidget *parent, const ModbusRegsiterItem *reg, bool generic, QObject *filter)
{
    auto *combo = new QComboBox(parent);
    // The type number travels as item data beside the name, so the definition delegate can read it
    // back without parsing text.
    for (int type : offeredTypes(reg, generic))
        combo->addItem(varTypeNameOf(type), type);
    // The delegate's event filter turns Enter, Tab, Escape and loss of focus into a commit or a
    // close.
    combo->installEventFilter(filter);
    return combo;
}

// Null when the index belongs to another kind of model, such as a proxy. The const_cast is needed
// because an index gives out its model as const.
ModbusTreeModel *treeModel(const QModelIndex &index)
{
    return qobject_cast<ModbusTreeModel *>(const_cast<QAbstractItemModel *>(index.model()));
}
} // namespace

// ---- definition ----

QWidget *ModbusDefineDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    // For a bit register the null result means that the view opens no editor; falling through
    // would offer a text field for the type.
    if (registerCell(index, 3))
        return typeCell(index) ? typeCombo(parent, typeCell(index), false, const_cast<ModbusDefineDelegate *>(this))
                               : nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void ModbusDefineDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (registerCell(index, 3)) {
        if (ModbusRegsiterItem *reg = typeCell(index))
            if (auto *combo = qobject_cast<QComboBox *>(editor))
                combo->setCurrentIndex(combo->findData(reg->dataType()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ModbusDefineDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (registerCell(index, 3)) {
        // An index below 0 arises when setEditorData() did not find the register's type in the
        // list; nothing is written then, and the register keeps its type.
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (typeCell(index) && combo && combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void ModbusDefineDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

// ---- label chooser ----

QWidget *VariableSelectDelegate::createChooser(QWidget *parent, const QModelIndex &index) const
{
    // Without a register, its block or the services there is nothing to choose from, and no editor
    // opens. The block's function code decides between input and output variables, and the
    // register's type narrows them further.
    ModbusRegsiterItem *reg = registerCell(index, 4);
    ModbusTreeModel *model = treeModel(index);
    if (!reg || !reg->block() || !model || !model->services())
        return nullptr;
    QDialog *chooser = model->services()->createFieldVariableChooser(reg->block()->isReadCode(), reg->dataType());
    if (!chooser)
        return nullptr;
    // A window of its own, closed with the editor: its answer ends the edit.
    chooser->setParent(parent, chooser->windowFlags() | Qt::Dialog);
    // The filter lets a loss of focus commit as well, which is why writeChoice() guards against a
    // second write.
    chooser->installEventFilter(const_cast<VariableSelectDelegate *>(this));
    auto *self = const_cast<VariableSelectDelegate *>(this);
    // finished comes for both OK and Cancel. The commit goes first, while the chooser can still be
    // read; after Cancel chosenFieldVariable() should report no choice, and nothing is written.
    connect(chooser, &QDialog::finished, self, [self, chooser](int) {
        emit self->commitData(chooser);
        emit self->closeEditor(chooser);
    });
    return chooser;
}

// Copies the chosen variable into the register's row: its name to column 4 and its address to
// column 5.
void VariableSelectDelegate::writeChoice(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *tree = qobject_cast<ModbusTreeModel *>(model);
    auto *chooser = qobject_cast<QDialog *>(editor);
    FieldVariableRecord record;
    // Its answer and a later loss of focus both commit: the choice is written once.
    if (!tree || !chooser || chooser->property("choiceWritten").toBool() || !tree->services()
        || !tree->services()->chosenFieldVariable(chooser, &record))
        return;
    // The mark sits on the dialog itself, so a new chooser starts without it. It is set before the
    // writes, so a commit arriving during them is turned away.
    chooser->setProperty("choiceWritten", true);
    // The macro makes name and address one undo step; otherwise a single undo would leave the name
    // without its address.
    tree->beginMacro(QStringLiteral("setModbusRegisterValue"));
    tree->setData(index.sibling(index.row(), 4), record.name, Qt::EditRole);
    tree->setData(index.sibling(index.row(), 5), record.address, Qt::EditRole);
    tree->endMacro();
}

// Draws over a cell that is already painted: a frame, and three dots while the register has no
// label. It does nothing for other cells, so paint() can call it for each one.
void VariableSelectDelegate::paintLabelCell(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index, bool inset)
{
    ModbusRegsiterItem *reg = registerCell(index, 4);
    if (!reg)
        return;
    // The painter is shared with the cells drawn next, so the pen must be put back.
    painter->save();
    painter->setPen(QColor(84, 83, 83));
    // A one-pixel outline is one pixel wider and higher than its rectangle. In a cell of 100 by 20
    // the inset frame is drawn from 99 by 19 and just fits; without the inset it reaches one pixel
    // into the next column.
    painter->drawRect(option.rect.adjusted(0, 0, inset ? -1 : 0, -1));
    if (reg->label().isEmpty()) {
        painter->setPen(Qt::black);
        painter->drawText(option.rect, Qt::AlignCenter, QStringLiteral("..."));
    }
    painter->restore();
}

void VariableSelectDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    paintLabelCell(painter, option, index, false);
}

QWidget *VariableSelectDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return createChooser(parent, index);
}

void VariableSelectDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    writeChoice(editor, model, index);
}

void VariableSelectDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The chooser is a window, so it is placed in screen coordinates and not in the cell: 600 by
    // 400 on a 1920 by 1080 desktop goes to 660, 340.
    const QRect desktop = QApplication::desktop()->geometry();
    editor->move((desktop.width() - editor->width()) / 2, (desktop.height() - editor->height()) / 2);
}

// ---- generic ----

void ModbusGenericDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    VariableSelectDelegate::paintLabelCell(painter, option, index, true);
}

QWidget *ModbusGenericDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    // Passing true applies the shorter type list for single-write blocks.
    if (registerCell(index, 3))
        return typeCell(index) ? typeCombo(parent, typeCell(index), true, const_cast<ModbusGenericDelegate *>(this))
                               : nullptr;
    if (registerCell(index, 4)) {
        QWidget *chooser = m_chooser.createChooser(parent, index);
        if (chooser) {
            // The chooser's answer ends this delegate's edit.
            auto *self = const_cast<ModbusGenericDelegate *>(this);
            // The view listens to this delegate and not to m_chooser, so both signals are relayed.
            // UniqueConnection matters because this runs for each edit: a second connection would
            // commit and close twice.
            connect(&m_chooser, &QAbstractItemDelegate::commitData, self, &QAbstractItemDelegate::commitData,
                    Qt::UniqueConnection);
            connect(&m_chooser, &QAbstractItemDelegate::closeEditor, self, &QAbstractItemDelegate::closeEditor,
                    Qt::UniqueConnection);
        }
        return chooser;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void ModbusGenericDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The chooser was set up when it was created, so there is nothing to load.
    if (registerCell(index, 4))
        return;
    if (registerCell(index, 3)) {
        if (ModbusRegsiterItem *reg = typeCell(index))
            if (auto *combo = qobject_cast<QComboBox *>(editor))
                combo->setCurrentText(varTypeNameOf(reg->dataType()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ModbusGenericDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (registerCell(index, 4)) {
        m_chooser.writeChoice(editor, model, index);
        return;
    }
    if (registerCell(index, 3)) {
        ModbusRegsiterItem *reg = typeCell(index);
        auto *combo = qobject_cast<QComboBox *>(editor);
        if (!reg || !combo)
            return;
        // A bound register keeps its type, because its variable was chosen from those of that
        // type. The binding has to be cleared first.
        if (!reg->dataBlock().trimmed().isEmpty()) {
            auto *tree = qobject_cast<ModbusTreeModel *>(model);
            // A model of another class or one without services gives null prompts, which are
            // passed on to handedPrompts().
            ModbusConfigServices *services = tree ? tree->services() : nullptr;
            handedPrompts(services ? services->prompts() : nullptr, "The Modbus register table")
                .warning(nullptr, QStringLiteral("Warning"),
                    QStringLiteral("This Resigter has already been bound to a Field variable,so you cannot "
                                   "modify the Data Type.Please \"CLEAR\" the Field Variable first."));
            return;
        }
        // The name is turned back into its type number; a name that matches no type is dropped and
        // the register stays as it was.
        const int type = varTypeIndexOf(combo->currentText());
        if (type != VAR_TYPE_NONE)
            model->setData(index, type, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void ModbusGenericDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    // The chooser is centred on the screen; the other editors fill their cell.
    if (registerCell(index, 4))
        m_chooser.updateEditorGeometry(editor, option, index);
    else
        editor->setGeometry(option.rect);
}
