/*
 * Presents a two-level tree, function code blocks with registers below them, through Qt's item
 * model interface. Indexes carry item pointers, which blockOf and registerOf sort by kind, so most
 * methods branch on which of the two answers. Removals and moves record an undo step first, then
 * change the items between Qt's begin and end calls; changes within a block finish with
 * refreshBlock, which recalculates its addresses. m_suppressNextRecord is a one-shot flag that
 * lets undo commands reuse these methods without recording themselves.
 */
#include "ModbusTreeModel.h"

#include "ModbusConfigServices.h"
#include "ModbusItems.h"
#include "ModbusRegisterUndo.h"
#include "foundation/SharedTables.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/XmlTextWriter.h"

#include <QDomDocument>

namespace {
// A document whose root holds one item written by its own writer, as text with an indent of 1.
template <typename Item>
QString itemDocument(const QString &rootTag, const Item *item)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(rootTag);
    doc.appendChild(root);
    item->writeXml(root);
    return xmlDocumentText(doc);
}

// Reads back what itemDocument wrote. The root's name is not checked; its first child element is
// the item. Text that does not parse gives a null element, whose empty tag name then fails the tag
// tests of the callers.
QDomElement firstElementOf(const QString &text)
{
    QDomDocument doc;
    if (!XmlDocumentReader::parse(text, &doc))
        return {};
    return doc.documentElement().firstChildElement();
}
} // namespace

ModbusTreeModel::ModbusTreeModel(ModbusRootItem *root, ModbusConfigServices *services, QObject *parent)
    : QAbstractItemModel(parent), m_root(root), m_services(services)
{
}

ModbusItem *ModbusTreeModel::itemOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<ModbusItem *>(index.internalPointer()) : nullptr;
}

ModbusFunctionCodeItem *ModbusTreeModel::blockOf(const QModelIndex &index)
{
    ModbusItem *item = itemOf(index);
    return item && item->type() == ModbusItem::FunctionCodeItem ? static_cast<ModbusFunctionCodeItem *>(item) : nullptr;
}

ModbusRegsiterItem *ModbusTreeModel::registerOf(const QModelIndex &index)
{
    ModbusItem *item = itemOf(index);
    return item && item->type() == ModbusItem::RegisterItem ? static_cast<ModbusRegsiterItem *>(item) : nullptr;
}

QModelIndex ModbusTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_root || row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid()) {
        ModbusFunctionCodeItem *block = m_root->child(row);
        // createIndex stores a void pointer and itemOf reads it back as a ModbusItem, so the
        // pointer has to be converted to exactly that type before it is stored.
        return block ? createIndex(row, column, static_cast<ModbusItem *>(block)) : QModelIndex();
    }
    ModbusFunctionCodeItem *block = blockOf(parent);
    // Only column 0 has children, the usual Qt convention; rowCount applies the same rule, and the
    // two must agree.
    if (parent.column() != 0 || !block)
        return {};
    ModbusRegsiterItem *reg = block->child(row);
    return reg ? createIndex(row, column, static_cast<ModbusItem *>(reg)) : QModelIndex();
}

QModelIndex ModbusTreeModel::parent(const QModelIndex &child) const
{
    ModbusRegsiterItem *reg = registerOf(child);
    if (!reg || !reg->block())
        return {};
    return blockIndex(reg->block());
}

// Builds the index from the block's present row, so it is right even after a move, and in column
// 0, where it can serve as a parent. A null block, or one whose row is negative, gives an invalid
// index.
QModelIndex ModbusTreeModel::blockIndex(ModbusFunctionCodeItem *block) const
{
    const int row = block ? block->row() : -1;
    return row < 0 ? QModelIndex() : createIndex(row, 0, static_cast<ModbusItem *>(block));
}

int ModbusTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_root ? m_root->childCount() : 0;
    if (parent.column() != 0)
        return 0;
    ModbusItem *item = itemOf(parent);
    return item ? item->childCount() : 0;
}

// index and refreshBlock take the width from here. A model that shows the seven-column layout of
// registerItemColumn has to override this, or index refuses its last column.
int ModbusTreeModel::columnCount(const QModelIndex &) const { return 6; }

QVariant ModbusTreeModel::data(const QModelIndex &index, int role) const
{
    ModbusItem *item = itemOf(index);
    return item ? item->data(index.column(), role) : QVariant();
}

bool ModbusTreeModel::setData(const QModelIndex &, const QVariant &, int) { return false; }

QVariant ModbusTreeModel::headerData(int, Qt::Orientation, int) const { return {}; }

Qt::ItemFlags ModbusTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell may be opened for editing; whether a value is accepted is decided when it
    // is set.
    return QAbstractItemModel::flags(index) | Qt::ItemIsEditable;
}

// Applies a value without an undo step. An accepted edit reaches recordCellEdit through
// acceptEdit, and that call consumes the flag.
bool ModbusTreeModel::setDataSilently(const QModelIndex &index, const QVariant &value)
{
    m_suppressNextRecord = true;
    const bool applied = setData(index, value, Qt::EditRole);
    // A refused value records nothing, so the suppression must not wait for the next edit.
    m_suppressNextRecord = false;
    return applied;
}

// Reading the flag clears it, so raising it once skips one record. It must be asked only where a
// step would otherwise be recorded.
bool ModbusTreeModel::takeSuppression()
{
    const bool suppressed = m_suppressNextRecord;
    m_suppressNextRecord = false;
    return suppressed;
}

// This record method tests the flag itself, whereas removeItem, moveUp and moveDown test it before
// calling theirs.
void ModbusTreeModel::recordCellEdit(const QModelIndex &index, const QVariant &newValue, const QVariant &oldValue)
{
    if (takeSuppression())
        return;
    pushCommand(new ModbusEditCellUndoCommand(this, index, newValue, oldValue));
}

void ModbusTreeModel::recordAddRegister(const QModelIndex &blockIndex, const QModelIndex &registerIndex)
{
    pushCommand(new AddRegsiterUndoCommand(this, blockIndex, registerIndex));
}

void ModbusTreeModel::recordMoveUp(const QModelIndex &index) { pushCommand(new MoveUpUndoCommand(this, index)); }

void ModbusTreeModel::recordMoveDown(const QModelIndex &index) { pushCommand(new MoveDownUndoCommand(this, index)); }

void ModbusTreeModel::recordImport(int count, const QString &text) { pushCommand(new ImportUndoCommand(this, text, count)); }

void ModbusTreeModel::recordDeleteFunctionCode(const QModelIndex &index)
{
    // The XML is taken from the live block, so this has to run before the block is deleted.
    pushCommand(new DeleteFuncCodeUndoCommand(this, index, functionCodeXml(index)));
}

void ModbusTreeModel::recordDeleteRegister(const QModelIndex &blockIndex, const QModelIndex &index)
{
    pushCommand(new DeleteRegsiterUndoCommand(this, registerXml(index), blockIndex, index));
}

QString ModbusTreeModel::functionCodeXml(const QModelIndex &index) const
{
    ModbusFunctionCodeItem *block = blockOf(index);
    return block ? itemDocument(QStringLiteral("removeFuncCodeItemData"), block) : QString();
}

QString ModbusTreeModel::registerXml(const QModelIndex &index) const
{
    ModbusRegsiterItem *reg = registerOf(index);
    return reg ? itemDocument(QStringLiteral("removeRegsiterItemData"), reg) : QString();
}

// Appends without recording, which lets AddFuncCodeUndoCommand use it for redo. The old child
// count is the row of the new block.
QModelIndex ModbusTreeModel::addFunctionCode(int code)
{
    if (!m_root)
        return {};
    const int row = m_root->childCount();
    beginInsertRows(QModelIndex(), row, row);
    m_root->addFunctionCode(code);
    endInsertRows();
    emit modified();
    return index(row, 0);
}

QModelIndex ModbusTreeModel::addFunctionCodeWithUndo(int code)
{
    const QModelIndex added = addFunctionCode(code);
    // Pushing makes the stack call redo at once, but a command's first redo does nothing, so the
    // block is not added twice.
    if (added.isValid())
        pushCommand(new AddFuncCodeUndoCommand(this, code, added));
    return added;
}

// Adds a register at the end of a block and records no undo step. An index that is not a block
// gives null and leaves error untouched.
ModbusRegsiterItem *ModbusTreeModel::addRegister(const QModelIndex &blockIdx, QString *error)
{
    ModbusFunctionCodeItem *block = blockOf(blockIdx);
    if (!block)
        return nullptr;
    const QModelIndex parent = blockIndex(block);
    ModbusRegsiterItem *reg = nullptr;
    // No row insertion is announced in this case, so the block's addRegister must not add a row
    // when a single-write block already has a register.
    if (block->isSingleWriteCode() && block->childCount() > 0) {
        reg = block->addRegister(error);
    } else {
        const int row = block->childCount();
        beginInsertRows(parent, row, row);
        reg = block->addRegister(error);
        endInsertRows();
    }
    if (reg)
        refreshBlock(block);
    emit modified();
    return reg;
}

// Recalculates the whole block, since a change to one register can shift the addresses of those
// after it, and then reports all its register cells as changed. An empty block sends no signal,
// because it has no last row to name.
void ModbusTreeModel::refreshBlock(ModbusFunctionCodeItem *block)
{
    if (!block)
        return;
    block->recalculateAddresses();
    const QModelIndex parent = blockIndex(block);
    if (parent.isValid() && block->childCount() > 0)
        emit dataChanged(index(0, 0, parent), index(block->childCount() - 1, columnCount() - 1, parent),
                         {Qt::DisplayRole, Qt::EditRole});
}

void ModbusTreeModel::removeItem(const QModelIndex &idx)
{
    if (ModbusFunctionCodeItem *block = blockOf(idx)) {
        // The step is recorded while the block still exists, because its undo needs the block as
        // XML.
        if (!takeSuppression())
            recordDeleteFunctionCode(idx);
        const int row = block->row();
        beginRemoveRows(QModelIndex(), row, row);
        // takeFunctionCode only detaches the block, so it is deleted here.
        delete m_root->takeFunctionCode(row);
        endRemoveRows();
        return;
    }
    ModbusRegsiterItem *reg = registerOf(idx);
    ModbusFunctionCodeItem *block = reg ? reg->block() : nullptr;
    // A single-write block keeps its register, and other blocks keep at least one. This return
    // comes before the flag is taken, which is why callers that raise it also lower it afterwards.
    if (!block || block->isSingleWriteCode() || block->childCount() <= 1)
        return;
    const QModelIndex parent = blockIndex(block);
    if (!takeSuppression())
        recordDeleteRegister(parent, idx);
    const int row = block->childItems().indexOf(reg);
    beginRemoveRows(parent, row, row);
    delete block->takeRegister(row);
    endRemoveRows();
    // The registers behind it move up into the freed words.
    refreshBlock(block);
}

// Moves a block among blocks or a register within its own block; a register never crosses into
// another block. The top row and invalid indexes are ignored without a record.
void ModbusTreeModel::moveUp(const QModelIndex &idx)
{
    const int row = idx.row();
    if (!itemOf(idx) || row < 1)
        return;
    if (!takeSuppression())
        recordMoveUp(idx);
    const QModelIndex parent = idx.parent();
    beginMoveRows(parent, row, row, parent, row - 1);
    if (ModbusFunctionCodeItem *block = blockOf(idx)) {
        m_root->takeFunctionCode(row);
        m_root->insertFunctionCode(row - 1, block);
        endMoveRows();
        refreshBlock(block);
        return;
    }
    ModbusRegsiterItem *reg = registerOf(idx);
    ModbusFunctionCodeItem *block = reg->block();
    // Taking row r leaves the rows above it in place, so r - 1 is still the right spot to insert:
    // row 2 is taken out and goes back in at 1.
    block->takeRegister(row);
    block->insertRegister(row - 1, reg);
    endMoveRows();
    refreshBlock(block);
}

// Lifts the row below over this one instead of lowering this one. Qt counts a move's destination
// before the move, so lowering row r would need destination r + 2. For row 1, row 2 is taken out
// and inserted at 1, which gives the same order. The last row is ignored.
void ModbusTreeModel::moveDown(const QModelIndex &idx)
{
    const int row = idx.row();
    if (!itemOf(idx) || row + 1 >= rowCount(idx.parent()))
        return;
    if (!takeSuppression())
        recordMoveDown(idx);
    const QModelIndex parent = idx.parent();
    // Row r + 1 goes before row r.
    beginMoveRows(parent, row + 1, row + 1, parent, row);
    if (ModbusFunctionCodeItem *block = blockOf(idx)) {
        ModbusFunctionCodeItem *below = m_root->takeFunctionCode(row + 1);
        m_root->insertFunctionCode(row, below);
        endMoveRows();
        refreshBlock(block);
        return;
    }
    ModbusRegsiterItem *reg = registerOf(idx);
    ModbusFunctionCodeItem *block = reg->block();
    ModbusRegsiterItem *below = block->takeRegister(row + 1);
    block->insertRegister(row, below);
    endMoveRows();
    refreshBlock(block);
}

void ModbusTreeModel::insertFunctionCodeFromXml(int row, const QString &text)
{
    const QDomElement element = firstElementOf(text);
    // Unparsable text ends here too, as its null element has an empty tag name.
    if (!m_root || element.tagName() != QLatin1String("functionCode"))
        return;
    ModbusFunctionCodeItem *block = ModbusFunctionCodeItem::fromXml(element, m_root);
    // The stored row is clamped to the present size: row 9 in a tree of three blocks becomes 3,
    // which appends.
    const int at = qBound(0, row, m_root->childCount());
    beginInsertRows(QModelIndex(), at, at);
    m_root->insertFunctionCode(at, block);
    endInsertRows();
    refreshBlock(block);
}

void ModbusTreeModel::insertRegisterFromXml(const QString &text, const QModelIndex &blockIdx, int row)
{
    ModbusFunctionCodeItem *block = blockOf(blockIdx);
    if (!block)
        return;
    const QDomElement element = firstElementOf(text);
    if (element.tagName() != QLatin1String("register"))
        return;
    ModbusRegsiterItem *reg = ModbusRegsiterItem::fromXml(element, block);
    const int at = qBound(0, row, block->childCount());
    beginInsertRows(blockIndex(block), at, at);
    block->insertRegister(at, reg);
    // Addresses are recalculated before the insertion is announced as finished, so a view that
    // reads the new row straight away gets its proper address. refreshBlock then reports the other
    // registers, whose addresses may have shifted.
    block->recalculateAddresses();
    endInsertRows();
    refreshBlock(block);
    emit modified();
}

// Appends the blocks of a register file and answers how many, or 0 for text that is no register
// file. It records nothing itself. The blocks must go to the end, because ImportUndoCommand::undo
// removes that many rows from the bottom.
int ModbusTreeModel::importRegisters(const QString &text)
{
    QDomDocument doc;
    if (!m_root || !XmlDocumentReader::parse(text, &doc) || doc.documentElement().tagName() != QLatin1String("modbusRegisters"))
        return 0;
    const QDomElement list = doc.documentElement().firstChildElement(QStringLiteral("functionCodeList"));
    int count = 0;
    // Elements with other tags are skipped and not counted. Without a functionCodeList the list is
    // null and the loop does not run.
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() != QLatin1String("functionCode"))
            continue;
        const int row = m_root->childCount();
        beginInsertRows(QModelIndex(), row, row);
        m_root->insertFunctionCode(row, ModbusFunctionCodeItem::fromXml(e, m_root));
        endInsertRows();
        ++count;
    }
    for (ModbusFunctionCodeItem *block : m_root->childItems())
        refreshBlock(block);
    return count;
}

// Comes after the item has taken the value. The caller must have read oldValue before the change,
// since it is what undo writes back.
void ModbusTreeModel::acceptEdit(const QModelIndex &index, const QVariant &value, const QVariant &oldValue)
{
    emit modified();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    recordCellEdit(index, value, oldValue);
}

// Maps a view column to an item column, or to -1 where a register shows nothing. View column 3 is
// the type in both layouts, but column 4 gives 5, the description, in the define layout and 2, the
// label, in the device layout.
int ModbusTreeModel::registerItemColumn(int viewColumn, bool deviceColumns)
{
    // Item columns: 0 name, 1 type, 2 label, 3 Modbus address, 4 data block, 5 description, 6 address text.
    static const int define[] = {0, 3, 6, 1, 5, -1};
    static const int device[] = {0, 3, 6, 1, 2, 4, 5};
    if (viewColumn < 0 || viewColumn >= (deviceColumns ? 7 : 6))
        return -1;
    return deviceColumns ? device[viewColumn] : define[viewColumn];
}

QVariant ModbusTreeModel::cellData(const QModelIndex &index, int role, bool deviceColumns) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Blocks use the view column directly, without the mapping, and leave the seventh column of
    // the device layout empty.
    if (ModbusFunctionCodeItem *block = blockOf(index))
        return index.column() <= 5 ? block->data(index.column(), role) : QVariant();
    ModbusRegsiterItem *reg = registerOf(index);
    const int column = registerItemColumn(index.column(), deviceColumns);
    return reg && column >= 0 ? reg->data(column, role) : QVariant();
}

// Applies an edit to a block, whose editable cells all take whole numbers. Text that is no number,
// a column without a case and a value the block refuses all give false, so the caller records
// nothing.
bool ModbusTreeModel::setBlockValue(ModbusFunctionCodeItem *block, int column, const QVariant &value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok)
        return false;
    switch (column) {
    case 1:
        if (!block->setStartAddress(number))
            return false;
        // The registers' addresses follow from the start address, so they are recalculated here;
        // the other cases touch the block alone.
        refreshBlock(block);
        return true;
    case 3:
        return block->setPollingTime(number);
    case 4:
        return block->setTimeOut(number);
    case 5:
        return block->setWaitDeforeSend(number);
    default:
        return false;
    }
}

// A label is marked invalid when no field variable of that name fits the register's data type.
// Without services every non-empty label is marked, while an empty one clears the mark.
void ModbusTreeModel::applyLabel(ModbusRegsiterItem *reg, const QString &label)
{
    reg->setLabel(label);
    reg->setInvalidVar(!label.isEmpty() && !(m_services && m_services->containsFieldVariable(label, reg->dataType())));
}

// The shared edit path for layouts that differ in their columns. Name, description and type are
// handled here and other register columns go to otherCell. Each refusal returns false before
// acceptEdit, so only an applied value is announced and recorded.
bool ModbusTreeModel::setRegisterTreeData(const QModelIndex &index, const QVariant &value, int role, bool deviceColumns,
                                          int descriptionColumn,
                                          const std::function<bool(ModbusRegsiterItem *, int, const QVariant &)> &otherCell)
{
    if (role != Qt::EditRole)
        return false;
    const int column = index.column();
    if (ModbusFunctionCodeItem *block = blockOf(index)) {
        const QVariant old = block->editData(column);
        if (!setBlockValue(block, column, value))
            return false;
        acceptEdit(index, value, old);
        return true;
    }
    ModbusRegsiterItem *reg = registerOf(index);
    if (!reg)
        return false;
    const int itemColumn = registerItemColumn(column, deviceColumns);
    // Read before the change, as undo needs it; a column that maps to no item column gives an
    // empty value.
    const QVariant old = itemColumn >= 0 ? reg->editData(itemColumn) : QVariant();
    // The description column is passed in because it differs by layout: 4 in the define layout, 6
    // in the device layout. Empty text is refused for both cells.
    if (column == 0 || column == descriptionColumn) {
        if (value.toString().isEmpty())
            return false;
        column == 0 ? reg->setName(value.toString()) : reg->setDescription(value.toString());
    } else if (column == 3) {
        bool ok = false;
        const int type = value.toInt(&ok);
        // Bit registers keep their type, and other registers accept only a type listed in
        // registerTypeIndexes.
        if (reg->isBitRegister() || !ok || !registerTypeIndexes.contains(type))
            return false;
        const bool changed = reg->setDataType(type);
        // Every block change shows its addresses at once.
        refreshBlock(reg->block());
        if (!changed)
            return false;
    } else if (!otherCell || !otherCell(reg, column, value)) {
        return false;
    }
    acceptEdit(index, value, old);
    return true;
}

// Has the shape of the otherCell argument and suits the device layout, where view columns 4 and 5
// are the label and the data block. Labels go through applyLabel so that their validity mark is
// set along with the text.
bool ModbusTreeModel::setBindingCell(ModbusRegsiterItem *reg, int column, const QVariant &value)
{
    if (column == 4)
        applyLabel(reg, value.toString());
    else if (column == 5)
        reg->setDataBlock(value.toString());
    else
        return false;
    return true;
}
