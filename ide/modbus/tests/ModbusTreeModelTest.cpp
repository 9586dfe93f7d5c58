/*
 * Runs the three tree models over one kind of register tree and checks that edits, additions,
 * removals, moves and imports can be undone and redone. A test usually fills the fixture's root,
 * puts a model on it, acts through model indexes, then checks the root itself along with the undo
 * stack and signals. Whole trees are compared as text signatures taken before and after. Deleting
 * a model leaves the root in place, so several models can work on the same tree in turn, and
 * changes made by one are seen by the next.
 */
#include "ModbusTreeFixture.h"

#include "modbus/ModbusRegisterUndo.h"
#include "foundation/SharedTables.h"

#include <QSignalSpy>

namespace {
// Gives text such as "FC_16 0 100 1000 10 [Register/WORD@0]": code, start address, polling time,
// timeout and wait, then name, type and address of the registers. Labels, data blocks and
// descriptions are left out, so comparing signatures does not notice a change in them.
QString blockSignature(const ModbusFunctionCodeItem *b)
{
    QStringList regs;
    for (const ModbusRegsiterItem *r : b->childItems())
        regs << r->name() + "/" + varTypeNameOf(r->dataType()) + "@" + QString::number(r->modbusAddress());
    return QStringLiteral("%1 %2 %3 %4 %5 [%6]")
        .arg(modbusFunctionCodeName(b->functionCode()))
        .arg(b->startAddress())
        .arg(b->pollingTime())
        .arg(b->timeOut())
        .arg(b->waitDeforeSend())
        .arg(regs.join(','));
}

// Keeps one string per block in tree order, so a single block can be compared by its position as
// well as the whole tree.
QStringList treeSignature(const ModbusRootItem &root)
{
    QStringList all;
    for (const ModbusFunctionCodeItem *b : root.childItems())
        all << blockSignature(b);
    return all;
}

// Both registers of the first block claim address 7 on purpose, so an import that kept the file's
// addresses would show. The second block has no registers and leaves out its times.
const char *const twoBlockFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<modbusRegisters>
 <functionCodeList>
  <functionCode code="FC_04" startAddress="100" pollingTime="50" timeOut="500" waitDeforeSend="5">
   <register name="a" dataType="DINT" modbusAddress="7"/>
   <register name="b" dataType="WORD" modbusAddress="7"/>
  </functionCode>
  <functionCode code="FC_02" startAddress="3"/>
 </functionCodeList>
</modbusRegisters>)";
} // namespace

// With code 6, fill leaves the block at its one default register, so the next addition is already
// one too many. The refusal has to come before any row is announced, hence no rowsInserted.
TEST_F(RegisterTreeTest, ASecondRegisterOfASingleWriteBlockIsRefusedWithItsTextButStillMarksModified)
{
    fill({6});
    auto *model = watch(new ModbusGenericDeviceTreeModel(&root, &services));
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy modified(model, &ModbusTreeModel::modified);
    QString error;
    EXPECT_EQ(model->addRegister(model->index(0, 0), &error), nullptr);
    EXPECT_EQ(error, "This function code allows only one register to be added!");
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(model->undoStack()->count(), 0);
    // A register row is no block: nothing at all.
    EXPECT_EQ(model->addRegister(model->index(0, 0, model->index(0, 0))), nullptr);
    // The spy adds up over the whole test, so a count still at one means the second call emitted
    // nothing.
    EXPECT_EQ(modified.count(), 1);
    delete model;
}

// Delete the second of three blocks, undo, redo, in both structural models.
TEST_F(RegisterTreeTest, ADeletedBlockComesBackAtItsRowWithSettingsAndAddresses)
{
    for (int type : {ModbusTreeModel::DefineModel, ModbusTreeModel::GenericModel}) {
        // The previous pass ends with its undo done and three blocks in the tree, so they must go
        // before the next fill.
        root.clear();
        fill({3, 16, 4});
        ModbusFunctionCodeItem *middle = root.child(1);
        middle->setStartAddress(40);
        middle->setPollingTime(0);
        middle->setTimeOut(250);
        middle->addRegister(nullptr)->setDataType(VAR_TYPE_REAL);
        middle->addRegister(nullptr);
        // The items were changed directly, past any model, so the addresses must be brought up to
        // date before the signature is taken. The default WORD takes one address and the REAL two,
        // giving 40, 41 and 43.
        middle->recalculateAddresses();
        const QStringList before = treeSignature(root);
        // The two branches have unrelated pointer types, so one is cast to the common base for the
        // conditional to compile.
        std::unique_ptr<ModbusTreeModel> model(type == ModbusTreeModel::DefineModel
                                                   ? static_cast<ModbusTreeModel *>(new ModbusDefineTreeModel(&root))
                                                   : new ModbusGenericDeviceTreeModel(&root, &services));
        watch(model.get());
        model->removeItem(model->index(1, 0));
        ASSERT_EQ(root.childCount(), 2);
        ASSERT_EQ(model->undoStack()->count(), 1);
        model->undo();
        EXPECT_EQ(treeSignature(root), before) << type;
        EXPECT_EQ(addresses(root.child(1)), QList<int>({40, 41, 43}));
        model->redo();
        EXPECT_EQ(root.childCount(), 2);
        // With the middle block gone again, the former third block sits at row 1.
        EXPECT_EQ(blockSignature(root.child(1)), before[2]);
        model->undo();
        EXPECT_EQ(treeSignature(root), before);
        // An undone command stays on the stack for redo, so the count remains one. Two would mean
        // that undo or redo had recorded itself.
        EXPECT_EQ(model->undoStack()->count(), 1);
    }
}

TEST_F(RegisterTreeTest, RegistersABlockCannotLoseAreNotRemovedAndNotRecorded)
{
    fill({4, 5, 6});
    auto *model = watch(new ModbusGenericDeviceTreeModel(&root, &services));
    // Brings the first block down to one register. The higher row goes first so that the lower one
    // keeps its index, and takeRegister hands over ownership, hence the delete.
    delete root.child(0)->takeRegister(2);
    delete root.child(0)->takeRegister(1);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    // Tries the last register of a block that can hold several (code 4) as well as those of the
    // single-write blocks 5 and 6.
    for (int block : {0, 1, 2})
        model->removeItem(model->index(0, 0, model->index(block, 0)));
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(model->undoStack()->count(), 0);
    delete model;
}

TEST_F(RegisterTreeTest, MovesAtTheEndsDoNothingAndAMovedRegisterTakesItsAddressesAlong)
{
    fill({3, 16});
    root.child(0)->child(1)->setDataType(VAR_TYPE_DINT);
    root.child(0)->recalculateAddresses();
    // The DINT in the middle takes two addresses, 1 and 2, which pushes the last register to 3.
    ASSERT_EQ(addresses(root.child(0)), QList<int>({0, 1, 3}));
    auto *model = watch(new ModbusDefineTreeModel(&root));
    model->moveUp(model->index(0, 0));
    model->moveDown(model->index(1, 0));
    // A plain index, not a persistent one. It stays usable while registers move inside the block,
    // and is no longer used once the blocks themselves move.
    const QModelIndex block = model->index(0, 0);
    model->moveUp(model->index(0, 0, block));
    model->moveDown(model->index(2, 0, block));
    EXPECT_EQ(model->undoStack()->count(), 0);

    // The DINT goes up: every block change recalculates the block at once.
    model->moveUp(model->index(1, 0, block));
    EXPECT_EQ(root.child(0)->child(0)->dataType(), VAR_TYPE_DINT);
    // The DINT now takes 0 and 1, so the two WORDs follow at 2 and 3.
    EXPECT_EQ(addresses(root.child(0)), QList<int>({0, 2, 3}));
    // Column 1 of a register row shows its address; row 1 now holds the WORD that the DINT passed.
    EXPECT_EQ(model->data(model->index(1, 1, block)).toInt(), 2);
    model->undo();
    EXPECT_EQ(root.child(0)->child(1)->dataType(), VAR_TYPE_DINT);
    EXPECT_EQ(addresses(root.child(0)), QList<int>({0, 1, 3}));
    model->redo();
    EXPECT_EQ(root.child(0)->child(0)->dataType(), VAR_TYPE_DINT);
    // Blocks move among blocks.
    model->moveDown(model->index(0, 0));
    EXPECT_EQ(root.child(1)->functionCode(), 3);
    // Takes back the block move alone; the redone register move below it on the stack stays.
    model->undo();
    EXPECT_EQ(root.child(0)->functionCode(), 3);
    delete model;
}

TEST_F(RegisterTreeTest, AnImportAppendsItsBlocksRecalculatedAndOneUndoRemovesThem)
{
    fill({3, 16, 1});
    auto *model = watch(new ModbusGenericDeviceTreeModel(&root, &services));
    // A wrong root element and text that is not XML both count as zero imported blocks and leave
    // the tree as it was.
    EXPECT_EQ(model->importRegisters("<other><functionCodeList><functionCode code=\"FC_03\"/></functionCodeList></other>"), 0);
    EXPECT_EQ(model->importRegisters("not xml"), 0);
    EXPECT_EQ(root.childCount(), 3);
    ASSERT_EQ(model->importRegisters(twoBlockFile), 2);
    ASSERT_EQ(root.childCount(), 5);
    // The 7s from the file are replaced by addresses counted from the start address: the DINT
    // takes 100 and 101, the WORD 102.
    EXPECT_EQ(addresses(root.child(3)), QList<int>({100, 102}));
    // The shown number counts from one, so address 102 reads 0103, with the 3x prefix of input
    // registers for code 4.
    EXPECT_EQ(root.child(3)->child(1)->addressText(), "3x0103");
    // Recording is a separate call that takes the block count and the file text. One undo then
    // removes both blocks, and redo brings them back.
    model->recordImport(2, twoBlockFile);
    model->undo();
    EXPECT_EQ(root.childCount(), 3);
    model->redo();
    EXPECT_EQ(root.childCount(), 5);
    // More blocks to remove than rows: nothing.
    auto *tooMany = new ImportUndoCommand(model, twoBlockFile, 9);
    // Expecting five after the undo also shows that the push does not import the file itself: two
    // more blocks would make seven, still fewer than nine, and the undo would leave them there.
    model->pushCommand(tooMany);
    model->undo();
    EXPECT_EQ(root.childCount(), 5);
    delete model;
}

TEST_F(RegisterTreeTest, AnAddedBlockRedoneIsANewDefaultBlock)
{
    auto *model = watch(new ModbusGenericDeviceTreeModel(&root, &services));
    const QModelIndex added = model->addFunctionCodeWithUndo(16);
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(blockSignature(root.child(0)), "FC_16 0 100 1000 10 [Register/WORD@0]");
    // Column 1 of a block row is the start address. This puts a second command on the stack, above
    // the one that added the block.
    ASSERT_TRUE(model->setData(model->index(0, 1), 30));
    model->undo();
    model->undo();
    EXPECT_EQ(root.childCount(), 0);
    model->redo();
    // The start address is 0 again, not 30, because the first redo repeats just the addition.
    EXPECT_EQ(blockSignature(root.child(0)), "FC_16 0 100 1000 10 [Register/WORD@0]");
    // The edit must find its cell in the newly made block, since the block it was first applied to
    // is gone.
    model->redo();
    EXPECT_EQ(root.child(0)->startAddress(), 30);
    delete model;
}

TEST_F(RegisterTreeTest, AnAddedRegisterIsUndoneAndRedone)
{
    fill({3});
    auto *model = watch(new ModbusDefineTreeModel(&root));
    const QModelIndex block = model->index(0, 0);
    ASSERT_TRUE(model->addRegister(block));
    // Adding and recording are two steps here. The fill gave rows 0 to 2, so the new register is
    // at row 3.
    model->recordAddRegister(block, model->index(3, 0, block));
    EXPECT_EQ(root.child(0)->childCount(), 4);
    model->undo();
    EXPECT_EQ(root.child(0)->childCount(), 3);
    model->redo();
    EXPECT_EQ(root.child(0)->childCount(), 4);
    EXPECT_EQ(addresses(root.child(0)), QList<int>({0, 1, 2, 3}));
    delete model;
}

// Each variant's cell rules: accepted edits are recorded, refusals record nothing.
TEST_F(RegisterTreeTest, CellRulesOfTheThreeModels)
{
    // Block 0 holds registers and block 1, of code 1, holds coils, so the type cases can try a
    // type that does not fit on either kind.
    fill({3, 1});
    root.child(0)->child(0)->setLabel("Temp");
    root.child(0)->child(0)->setDataBlock("%IW11.0");
    struct Case
    {
        // 1 is the definition model, 2 the user-defined one, and the loop below takes other values
        // as the generic one.
        int model;
        // A reg of -1 means the block's own row, with column then counted in that row.
        int block, reg, column;
        QVariant value;
        bool accepted;
    };
    // The cases run in order on one tree and accepted edits are not undone, so moving a row can
    // change what a later one sees. The start address is tried on both sides of its limit, 65535
    // accepted and 65536 refused. DINT appears twice in a row for model 1: first as a real change
    // from WORD, then as a refused change to the type the register already has.
    const QList<Case> cases = {
        {1, 0, -1, 1, 65536, false},  {1, 0, -1, 1, -1, false},       {1, 0, -1, 1, "x", false},
        {1, 0, -1, 1, 65535, true},   {1, 0, -1, 0, "FC_04", false},  {1, 0, -1, 3, 0, true},
        {1, 0, -1, 4, -5, false},     {1, 0, 0, 0, "", false},        {1, 0, 0, 0, "speed", true},
        {1, 0, 0, 3, VAR_TYPE_DINT, true}, {1, 0, 0, 3, VAR_TYPE_DINT, false}, {1, 0, 0, 3, VAR_TYPE_BOOL, false},
        {1, 1, 0, 3, VAR_TYPE_INT, false}, {1, 0, 0, 4, "about", true}, {1, 0, 0, 5, "x", false},
        {2, 0, -1, 1, 5, false},      {2, 0, -1, 3, 5, false},        {2, 0, 0, 0, "n", false},
        {2, 0, 0, 3, VAR_TYPE_DINT, false}, {2, 0, 0, 4, "Temp", true}, {2, 0, 0, 5, "", true},
        {2, 0, 0, 6, "d", false},
        {3, 0, -1, 6, 1, false},      {3, 0, -1, 5, 7, true},         {3, 0, 0, 3, VAR_TYPE_WORD, false},
        {3, 0, 0, 3, VAR_TYPE_REAL, true}, {3, 1, 0, 3, VAR_TYPE_INT, false}, {3, 0, 0, 3, 99, false},
        {3, 0, 0, 6, "", false},      {3, 0, 0, 6, "d", true},        {3, 0, 0, 5, "", true},
        {3, 0, 0, 1, 3, false},       {3, 0, 0, 2, "x", false},
    };
    for (const Case &c : cases) {
        // A new model per case starts with an empty undo stack, so the count checked below belongs
        // to this case alone.
        std::unique_ptr<ModbusTreeModel> model;
        if (c.model == 1)
            model.reset(new ModbusDefineTreeModel(&root));
        else if (c.model == 2)
            model.reset(new ModbusDeviceUserDefinedTreeModel(&root, &services));
        else
            model.reset(new ModbusGenericDeviceTreeModel(&root, &services));
        root.child(0)->child(0)->setDataType(VAR_TYPE_WORD);
        // Puts the register back to WORD whatever an earlier case left. The exception is the
        // refused DINT case, which needs the register to be DINT already so that the edit changes
        // nothing.
        root.child(0)->child(0)->setDataType(c.model == 1 && c.value == VAR_TYPE_DINT && !c.accepted ? VAR_TYPE_DINT
                                                                                                 : VAR_TYPE_WORD);
        const QModelIndex block = model->index(c.block, 0);
        const QModelIndex index = c.reg < 0 ? model->index(c.block, c.column) : model->index(c.reg, c.column, block);
        ASSERT_TRUE(index.isValid());
        QSignalSpy modified(model.get(), &ModbusTreeModel::modified);
        // Tried before the real edit, so if the display role recorded or signalled something, the
        // counts below would be off.
        EXPECT_FALSE(model->setData(index, c.value, Qt::DisplayRole));
        EXPECT_EQ(model->setData(index, c.value), c.accepted)
            << c.model << " " << c.block << "/" << c.reg << "/" << c.column << " " << c.value.toString().toStdString();
        EXPECT_EQ(model->undoStack()->count(), c.accepted ? 1 : 0);
        EXPECT_EQ(modified.count(), c.accepted ? 1 : 0);
        // Checked in one direction: an accepted edit needs an editable cell, but a refused one
        // proves nothing, since 65536 is refused in a cell that does take 65535.
        const bool editable = model->flags(index) & Qt::ItemIsEditable;
        // The data block is set with the label, not opened by itself.
        if (c.accepted && !(c.reg >= 0 && c.column == 5)) {
            EXPECT_TRUE(editable);
        }
    }
}

TEST_F(RegisterTreeTest, StartAndTypeChangesShiftTheAddressesAtOnceAndUndoRecordsNothingNew)
{
    fill({3});
    auto *model = watch(new ModbusGenericDeviceTreeModel(&root, &services));
    const QModelIndex block = model->index(0, 0);
    ASSERT_TRUE(model->setData(block.sibling(0, 1), 65535));
    // The limit of 65535 holds for the start address; the registers behind it simply count on.
    EXPECT_EQ(addresses(root.child(0)), QList<int>({65535, 65536, 65537}));
    ASSERT_TRUE(model->setData(model->index(0, 3, block), VAR_TYPE_LREAL));
    // An LREAL takes four addresses, so the next register moves from 65536 to 65539.
    EXPECT_EQ(addresses(root.child(0)), QList<int>({65535, 65539, 65540}));
    EXPECT_EQ(model->data(model->index(0, 3, block)).toString(), "LREAL");
    EXPECT_EQ(model->undoStack()->count(), 2);
    model->undo();
    // Undo sets the old value back without pushing a command of its own, so the count stays at
    // two.
    EXPECT_EQ(model->undoStack()->count(), 2);
    EXPECT_EQ(addresses(root.child(0)), QList<int>({65535, 65536, 65537}));
    model->undo();
    EXPECT_EQ(addresses(root.child(0)), QList<int>({0, 1, 2}));
    // A refused value inside an undo leaves no suppression behind for the next edit.
    EXPECT_FALSE(model->setDataSilently(block.sibling(0, 1), -4));
    ASSERT_TRUE(model->setData(block.sibling(0, 3), 200));
    // Both earlier commands were undone, and a push drops undone commands, so the new edit stands
    // alone. Had the suppression stayed on, the count would still be two.
    EXPECT_EQ(model->undoStack()->count(), 1);
    delete model;

    // The definition model recalculates as well.
    auto *define = watch(new ModbusDefineTreeModel(&root));
    ASSERT_TRUE(define->setData(define->index(0, 3, define->index(0, 0)), VAR_TYPE_DWORD));
    // The undos above put the start address back to 0; the DWORD takes 0 and 1, and the others
    // follow at 2 and 3.
    EXPECT_EQ(addresses(root.child(0)), QList<int>({0, 2, 3}));
    delete define;
}

TEST_F(RegisterTreeTest, LabelsAreCheckedAgainstTheFieldVariablesAndShowRed)
{
    services.variables = {fieldVariable("Temp", VAR_TYPE_INT, true, "%IW11.0")};
    fill({3});
    for (bool generic : {true, false}) {
        std::unique_ptr<ModbusTreeModel> model(generic ? static_cast<ModbusTreeModel *>(
                                                              new ModbusGenericDeviceTreeModel(&root, &services))
                                                        : new ModbusDeviceUserDefinedTreeModel(&root, &services));
        const QModelIndex label = model->index(0, 4, model->index(0, 0));
        ModbusRegsiterItem *reg = root.child(0)->child(0);
        // The label is accepted although the types differ; the mismatch shows in the flag and the
        // red background, not as a refusal.
        ASSERT_TRUE(model->setData(label, "Temp"));
        EXPECT_TRUE(reg->isInvalidVar()) << "a WORD register and an INT variable";
        EXPECT_EQ(model->data(label, Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        reg->setDataType(VAR_TYPE_INT);
        // Setting the type directly on the item does not recheck the label, so the same text is
        // set again. The model must not turn it down as unchanged.
        ASSERT_TRUE(model->setData(label, "Temp"));
        EXPECT_FALSE(reg->isInvalidVar());
        EXPECT_EQ(model->data(label, Qt::BackgroundRole).value<QColor>(), QColor(255, 243, 221));
        // Set by hand so that the next edit proves that an empty label clears the mark.
        reg->setInvalidVar(true);
        ASSERT_TRUE(model->setData(label, ""));
        EXPECT_FALSE(reg->isInvalidVar());
        EXPECT_EQ(model->data(label, Qt::ToolTipRole).toString(), generic ? "Assign variable" : "");
        // The next pass expects the mismatch of WORD and INT again, so the type is put back.
        reg->setDataType(VAR_TYPE_WORD);
    }
}

TEST_F(RegisterTreeTest, MarkingALostBindingFlagsTheFirstInTheGenericModelAndAllInTheUserDefined)
{
    fill({3, 4});
    // In the order of root.registers(), the second and fourth register share name and address, and
    // the third, set below, has the same name at another address.
    for (ModbusRegsiterItem *r : {root.child(0)->child(1), root.child(1)->child(0)}) {
        r->setLabel("Temp");
        r->setDataBlock("%IW11.0");
    }
    root.child(0)->child(2)->setLabel("Temp");
    root.child(0)->child(2)->setDataBlock("%IW11.4");
    bool changed = false;
    ModbusGenericDeviceTreeModel generic(&root, &services);
    // The name matches but no register has this address, so nothing is flagged and changed stays
    // false.
    generic.markBindingInvalid("Temp", "%IW11.9", &changed);
    EXPECT_FALSE(changed);
    generic.markBindingInvalid("Temp", "%IW11.0", &changed);
    EXPECT_TRUE(changed);
    QList<bool> flags;
    for (const ModbusRegsiterItem *r : root.registers())
        flags << r->isInvalidVar();
    // The fourth register matches too but stays clear, because the generic model stops at its
    // first match.
    EXPECT_EQ(flags, QList<bool>({false, true, false, false}));
    // Reset so that the true expected below has to come from the second call.
    changed = false;
    ModbusDeviceUserDefinedTreeModel user(&root, &services);
    user.markBindingInvalid("Temp", &changed);
    EXPECT_TRUE(changed);
    flags.clear();
    for (const ModbusRegsiterItem *r : root.registers())
        flags << r->isInvalidVar();
    // This variant matches by name alone, so the register at the other address is flagged as well.
    // The second flag was already set by the generic model on the same tree.
    EXPECT_EQ(flags, QList<bool>({false, true, true, true}));
}

TEST_F(RegisterTreeTest, HeadersAndColoursOfTheVariants)
{
    fill({3});
    ModbusDefineTreeModel define(&root);
    ModbusGenericDeviceTreeModel generic(&root, &services);
    ModbusDeviceUserDefinedTreeModel user(&root, &services);
    EXPECT_EQ(define.columnCount(), 6);
    EXPECT_EQ(generic.columnCount(), 7);
    // The header texts are compared exactly: the generic model has a space after the bar, the
    // other two do not.
    EXPECT_EQ(define.headerData(2, Qt::Horizontal).toString(), "Modbus address\n\t|Modbus address");
    EXPECT_EQ(generic.headerData(2, Qt::Horizontal).toString(), "Modbus address\n\t| Modbus address");
    EXPECT_EQ(user.headerData(2, Qt::Horizontal).toString(), "Modbus address\n\t|Modbus address");
    EXPECT_EQ(define.headerData(5, Qt::Horizontal).toString(), "Wait before send\n\t");
    EXPECT_EQ(user.headerData(6, Qt::Horizontal).toString(), "\n\t| Description");
    EXPECT_FALSE(generic.headerData(0, Qt::Vertical).isValid());
    const QModelIndex block = define.index(0, 0);
    EXPECT_EQ(define.data(block.sibling(0, 3)).toString(), "100ms");
    // Address 0 is shown as 0001, with the 4x prefix of holding registers for code 3.
    EXPECT_EQ(define.data(block.sibling(0, 2)).toString(), "4x0001");
    EXPECT_EQ(define.data(block, Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGray));
    // Register rows of the definition model have nothing to offer in column 5, so the cell can be
    // neither selected nor edited.
    EXPECT_EQ(define.flags(define.index(0, 5, block)), Qt::NoItemFlags);
    // The edit role gives the type's number for an editor to work with, while the display role
    // gives its name.
    EXPECT_EQ(define.data(define.index(1, 3, block), Qt::EditRole).toInt(), VAR_TYPE_WORD);
    EXPECT_EQ(define.data(define.index(1, 3, block)).toString(), "WORD");
    EXPECT_EQ(generic.data(generic.index(1, 2, generic.index(0, 0))).toString(), "4x0002");
    EXPECT_EQ(generic.data(generic.index(1, 6, generic.index(0, 0))).toString(), "description");
    EXPECT_FALSE(user.data(user.index(1, 3, user.index(0, 0)), Qt::BackgroundRole).isValid());
    // Registers hang below column 0 of a block; any other column of the row must act as a parent
    // without children.
    EXPECT_FALSE(define.index(0, 0, block.sibling(0, 1)).isValid());
}
