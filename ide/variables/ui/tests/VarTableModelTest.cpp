/*
 * Exercises the table model of the variable lists: appending, cell edits, deletion, drag data, the
 * clipboard and the undo history. Each test attaches one or more lists to a UiScope, acts through
 * the model or the list, and then compares the list's records, the cell texts, the collected
 * warnings and the length of the undo stack. The stack's count matters as much as the data,
 * because refused and unchanged edits must leave no command behind. The clipboard tests share the
 * application's clipboard, so each puts its own data there before pasting.
 */
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QDataStream>
#include <QMimeData>

#include <gtest/gtest.h>

#include "variables/GlobalVariableTableManager.h"
#include "variables/LocalVarTableManager.h"
#include "variables/SystemVariableTableManagers.h"
#include "variables/ui/VarTableModel.h"
#include "VariableUiFixture.h"

namespace {
// Lists differ in their columns, so the position is looked up by column identifier; a column the
// list lacks gives -1.
QModelIndex cell(VarTableModel *model, int row, VarColumn column)
{
    return model->index(row, model->columnIds().indexOf(column));
}

QString text(VarTableModel *model, int row, VarColumn column) { return cell(model, row, column).data().toString(); }

void putOnClipboard(const QString &format, const QByteArray &bytes)
{
    // The clipboard takes ownership of the data, so it is not deleted here.
    auto *mime = new QMimeData;
    mime->setData(format, bytes);
    QApplication::clipboard()->setMimeData(mime);
}
} // namespace

TEST(VarTableModel, EveryListGetsOneModelOwningItsUndoStack)
{
    // Declared before the list and therefore destroyed after it, along with the model that is the
    // list's child.
    UiScope scope;
    ProgramVariableTableManager list;
    EXPECT_EQ(list.model(), nullptr);
    VarTableModel *model = scope.attach(list);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(list.model(), model);
    EXPECT_EQ(model->parent(), &list);
    ScriptedPrompts other;
    // A second call with other prompts must not replace the model, or the undo history would be
    // lost with it.
    EXPECT_EQ(list.createModel(other), model);
    EXPECT_EQ(model->columnIds(), list.columns());
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toInt(), 0);
}

TEST(VarTableModel, AppendsAndUndoesThem)
{
    UiScope scope;
    ProgramVariableTableManager list;
    VarTableModel *model = scope.attach(list);
    model->appendVar();
    model->appendVar();
    // The plain name is used while it is free; numbering starts at 0 with the second row.
    EXPECT_EQ(list.variableNames(), (QStringList {"NONAME", "NONAME0"}));
    EXPECT_EQ(text(model, 1, TypeColumn), "BOOL");
    EXPECT_EQ(model->undoStack()->count(), 2);
    model->undoStack()->undo();
    model->undoStack()->undo();
    EXPECT_EQ(model->rowCount(), 0);
    // Redo repeats the first append alone. The count stays 2, since undo and redo move the
    // position in the stack and add no command; a replayed append that recorded itself would
    // change it.
    model->undoStack()->redo();
    EXPECT_EQ(list.variableNames(), QStringList {"NONAME"});
    EXPECT_EQ(model->undoStack()->count(), 2);
}

TEST(VarTableModel, NameEditsFollowTheRulesAndRecordOnlyChanges)
{
    UiScope scope;
    ProgramVariableTableManager list;
    VarTableModel *model = scope.attach(list);
    // Rows added through the list leave no command, so the counts below start at zero.
    addVariable(list, "Motor");
    addVariable(list, "Pump");
    // Writing the present name returns false without a warning, so false can mean "nothing
    // changed" as well as "refused".
    EXPECT_FALSE(model->setData(cell(model, 0, NameColumn), "Motor"));
    EXPECT_EQ(model->undoStack()->count(), 0);
    EXPECT_TRUE(scope.warnings.isEmpty());
    // The row's own name never counts against it; other rows' do, in any case.
    EXPECT_TRUE(model->setData(cell(model, 0, NameColumn), "MOTOR"));
    EXPECT_EQ(model->undoStack()->count(), 1);
    struct Refusal
    {
        const char *name;
        const char *warning;
    };
    // "pump" clashes with row 1 although the case differs, "1abc" starts with a digit, and "ton"
    // and "IF" are reserved words. Each must give exactly one warning and leave the cell as it
    // was.
    for (const Refusal &r : {Refusal {"pump", "Repeat name!"}, Refusal {"1abc", "Illegal name!"},
             Refusal {"ton", "\"ton\" is a keyword,it cannont be uesd."},
             Refusal {"IF", "\"IF\" is a keyword,it cannont be uesd."}}) {
        scope.warnings.clear();
        EXPECT_FALSE(model->setData(cell(model, 0, NameColumn), r.name)) << r.name;
        EXPECT_EQ(scope.warnings, QStringList {r.warning});
        EXPECT_EQ(text(model, 0, NameColumn), "MOTOR");
    }
    // The four refusals added nothing, so the single undo goes straight back to the first
    // spelling.
    EXPECT_EQ(model->undoStack()->count(), 1);
    model->undoStack()->undo();
    EXPECT_EQ(text(model, 0, NameColumn), "Motor");
}

TEST(VarTableModel, AddressesAreStoredAsTypedAndCleared)
{
    UiScope scope;
    ProgramVariableTableManager list;
    VarTableModel *model = scope.attach(list);
    addVariable(list, "b");
    addVariable(list, "i", "INT");
    struct Case
    {
        int row;
        const char *address;
    };
    // One that does not fit the type is the build's to report, where the compiler names the variable.
    for (const Case &c : {Case {0, "%IX0.1"}, Case {0, "%IW0.1"}, Case {0, "AUTO"}, Case {1, "%QW1.2"},
             Case {1, "%QD1.2"}, Case {1, "%XW1"}, Case {1, ""}}) {
        scope.warnings.clear();
        EXPECT_TRUE(model->setData(cell(model, c.row, AddressColumn), c.address)) << c.address;
        EXPECT_EQ(text(model, c.row, AddressColumn), c.address);
        EXPECT_EQ(list.variableAt(c.row)->storedAddress(), c.address);
        EXPECT_TRUE(scope.warnings.isEmpty()) << c.address;
    }
    // The last edit replaced %XW1 with nothing, so its undo brings %XW1 back.
    model->undoStack()->undo();
    EXPECT_EQ(text(model, 1, AddressColumn), "%XW1");
}

TEST(VarTableModel, InitValueOfInstancesIsGreyAndReadOnly)
{
    UiScope scope;
    FBVariableTableManager list;
    VarTableModel *model = scope.attach(list);
    addVariable(list, "t1", "TON");
    // This index serves for the whole test: changing the type alters the cell's flags and colour
    // but moves no row or column.
    const QModelIndex init = cell(model, 0, InitValueColumn);
    // A TON variable is a function block instance, whose initial value cannot be typed in; the
    // cell cannot be dragged either.
    EXPECT_FALSE(model->flags(init) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(init) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(init.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(238, 238, 238));
    // The lock follows the present type, so INT opens the same cell and removes its grey
    // background.
    EXPECT_TRUE(model->setData(cell(model, 0, TypeColumn), "INT"));
    EXPECT_TRUE(model->flags(init) & Qt::ItemIsEditable);
    EXPECT_FALSE(init.data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(cell(model, 0, DescriptionColumn).data(Qt::ToolTipRole).toString(), QString());
}

TEST(VarTableModel, FixedListsAreReadOnlyButOneDiagnosisCell)
{
    UiScope scope;
    IoMappingVariableTableManager io;
    FieldVariableTableManager field;
    ExtendVariableTableManager extend;
    ProWorkingVariableTableManager working;
    // This list fills itself; the other three receive the values prepared below.
    working.resetVariables();
    QList<Variable> values;
    for (int i = 0; i < 3; ++i) {
        Variable v;
        v.setName(QStringLiteral("d%1").arg(i));
        v.setType("BOOL");
        values << v;
    }
    io.setVariables(values);
    field.setVariables(values);
    extend.setVariables(values);
    for (VariableTableManager *list : QList<VariableTableManager *> {&io, &field, &extend, &working}) {
        scope.attach(*list);
        // The flags are read in row 0, so an empty list would test nothing useful.
        ASSERT_GT(list->model()->rowCount(), 0);
        // Compared for equality, not bit by bit, so that an added edit or drag flag fails as well.
        for (int c = 0; c < list->model()->columnCount(); ++c)
            EXPECT_EQ(list->model()->flags(list->model()->index(0, c)), Qt::ItemIsSelectable | Qt::ItemIsEnabled)
                << list->tableKind();
    }
    ModbusDiagnosisManager diagnosis(nullptr, nullptr);
    scope.attach(diagnosis);
    diagnosis.setVariables(values);
    VarTableModel *model = diagnosis.model();
    // Being editable takes both the row and the column: the initial value in row 2 is open, while
    // the same column in row 1 and the name in row 2 are closed.
    EXPECT_TRUE(model->flags(cell(model, 2, InitValueColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(cell(model, 1, InitValueColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(cell(model, 2, NameColumn)) & Qt::ItemIsEditable);
    // Even the open cell checks its input: "2" is refused with a warning.
    EXPECT_FALSE(model->setData(cell(model, 2, InitValueColumn), "2"));
    EXPECT_EQ(scope.warnings, QStringList {"Illegal value!"});
}

TEST(VarTableModel, DragDataNamesTheVariableOrTheBlockInstance)
{
    UiScope scope;
    GlobalVariableTableManager global(nullptr);
    scope.attach(global);
    addVariable(global, "Level", "INT");
    addVariable(global, "Timer", "TON");
    VarTableModel *model = global.model();
    // Two cells, even of one row, give no drag data.
    EXPECT_EQ(model->mimeData({model->index(0, 0), model->index(0, 1)}), nullptr);
    // The caller owns the returned data, hence the unique_ptr. Dragging from column 1 still
    // delivers the variable's name, not the text of that cell.
    std::unique_ptr<QMimeData> plain(model->mimeData({model->index(0, 1)}));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->hasFormat("variable"));
    EXPECT_TRUE(plain->hasFormat("globalVariable"));
    QDataStream in(plain->data("variable"));
    QString name;
    in >> name;
    EXPECT_EQ(name, "Level");
    // A block instance travels in a format of its own, with the type first and the name second; a
    // reader must take them in that order.
    std::unique_ptr<QMimeData> instance(model->mimeData({model->index(1, 0)}));
    ASSERT_TRUE(instance->hasFormat("newBlockOfModel"));
    QDataStream block(instance->data("newBlockOfModel"));
    QString type;
    block >> type >> name;
    EXPECT_EQ(type, "TON");
    EXPECT_EQ(name, "Timer");
    ProgramVariableTableManager program;
    scope.attach(program);
    addVariable(program, "x");
    // The format for global variables is missing here because the row comes from a program's list.
    std::unique_ptr<QMimeData> local(program.model()->mimeData({program.model()->index(0, 0)}));
    EXPECT_FALSE(local->hasFormat("globalVariable"));
    // Without a POU the row has no path to be watched by.
    EXPECT_FALSE(local->hasFormat("instanceVariable"));
    // A POU's row is watched as "POU.variable"; a global list's row has no POU.
    program.setTableName(QStringLiteral("Conveyor"));
    // The table name is read when the drag data is made, so fresh data is needed after setting it.
    local.reset(program.model()->mimeData({program.model()->index(0, 0)}));
    ASSERT_TRUE(local->hasFormat("instanceVariable"));
    QDataStream path(local->data("instanceVariable"));
    path >> name;
    EXPECT_EQ(name, "Conveyor.x");
    EXPECT_FALSE(plain->hasFormat("instanceVariable"));
}

TEST(VarTableModel, ReplayMarkerLastsOneCall)
{
    UiScope scope;
    ProgramVariableTableManager list;
    VarTableModel *model = scope.attach(list);
    addVariable(list, "x");
    ASSERT_TRUE(model->setData(cell(model, 0, NameColumn), "Speed"));
    // The undo's edit is refused now; the next user edit is still recorded.
    scope.names.blocks << "x";
    model->undoStack()->undo();
    EXPECT_EQ(scope.warnings.size(), 1);
    EXPECT_EQ(text(model, 0, NameColumn), "Speed");
    EXPECT_TRUE(model->setData(cell(model, 0, DescriptionColumn), "belt"));
    // The refused undo still moved the stack back to position 0, so the new edit replaces the name
    // command and the count stays 1. The position tells the cases apart: had the marker survived,
    // the description would go unrecorded and the index would be 0.
    EXPECT_EQ(model->undoStack()->count(), 1);
    EXPECT_EQ(model->undoStack()->index(), 1);
    model->undoStack()->undo();
    EXPECT_EQ(text(model, 0, DescriptionColumn), "");
}

TEST(VarTableModel, UndoingADeleteRestoresTheRecordAtItsRow)
{
    UiScope scope;
    FBVariableTableManager list;
    VarTableModel *model = scope.attach(list);
    for (const char *n : {"a", "b", "c", "d", "e"})
        addVariable(list, n);
    // Nearly every field gets its own value, so a restore that rebuilt the row from its name alone
    // would fail the comparison.
    Variable *d = list.variableAt(3);
    d->setType("INT");
    d->setVarClass("VAR_INPUT");
    d->setAddress("%MW0.2");
    d->setInitValue("5");
    d->setAttribute("RETAIN");
    d->setDescription("level");
    ArrayDefine array;
    array.fromRanges({qMakePair(0, 9)});
    d->setArrayDefine(array);
    // A copy, because the delete hands the record itself over to the undo command.
    const Variable before = *d;
    model->deleteVar(3);
    EXPECT_EQ(list.variableNames(), (QStringList {"a", "b", "c", "e"}));
    // A row past the end is ignored and leaves no command.
    model->deleteVar(9);
    EXPECT_EQ(model->undoStack()->count(), 1);
    model->undoStack()->undo();
    ASSERT_EQ(list.variableAt(3)->name(), "d");
    EXPECT_TRUE(list.variableAt(3)->sameContent(before));
    // The redo takes the restored record out again without adding a second command.
    model->undoStack()->redo();
    EXPECT_EQ(list.variableNames(), (QStringList {"a", "b", "c", "e"}));
    EXPECT_EQ(model->undoStack()->count(), 1);
}

TEST(VarTableModel, ArrayEditsUndoAndCancelledOnesRecordNothing)
{
    UiScope scope;
    ProgramVariableTableManager list;
    VarTableModel *model = scope.attach(list);
    addVariable(list, "x");
    const QModelIndex arrayCell = cell(model, 0, ArrayColumn);
    EXPECT_EQ(arrayCell.data().toString(), "No");
    // Writing back the value just read stands for a cancelled edit: false is returned and nothing
    // is recorded.
    EXPECT_FALSE(model->setData(arrayCell, arrayCell.data(Qt::EditRole)));
    EXPECT_EQ(model->undoStack()->count(), 0);
    ArrayDefine array;
    array.fromRanges({qMakePair(0, 9), qMakePair(1, 3)});
    // The edit role carries the ArrayDefine itself, while the display role gives its text, or "No"
    // without an array.
    EXPECT_TRUE(model->setData(arrayCell, QVariant::fromValue(array)));
    EXPECT_EQ(arrayCell.data().toString(), "[0..9 ,1..3]");
    model->undoStack()->undo();
    EXPECT_EQ(arrayCell.data().toString(), "No");
    model->undoStack()->redo();
    EXPECT_EQ(arrayCell.data(Qt::EditRole).value<ArrayDefine>(), array);
}

TEST(VarTableModel, ChangesOutsideTheTableClearTheHistory)
{
    UiScope scope;
    ProgramVariableTableManager list;
    VarTableModel *model = scope.attach(list);
    model->appendVar();
    ASSERT_EQ(model->undoStack()->count(), 1);
    // Commands know their rows by number, and a row added past the model could make those numbers
    // wrong, so the history is dropped.
    addVariable(list, "added");
    EXPECT_EQ(model->undoStack()->count(), 0);
    EXPECT_EQ(model->rowCount(), 2);
    model->appendVar();
    // A rename moves no row, yet it clears the history too, since the stored old and new values
    // may no longer fit.
    EXPECT_TRUE(list.renameVariable("added", "renamed"));
    EXPECT_EQ(model->undoStack()->count(), 0);
    EXPECT_EQ(text(model, 1, NameColumn), "renamed");
    // The list's own row operations go through the model and stay undoable.
    list.renameVariableAt(0, "first");
    list.deleteVariableAt(1);
    EXPECT_EQ(model->undoStack()->count(), 2);
    // The first undo puts "renamed" back at row 1, the second turns "first" into NONAME again. The
    // order matters, as each command expects the table it left behind.
    model->undoStack()->undo();
    model->undoStack()->undo();
    EXPECT_EQ(list.variableNames(), (QStringList {"NONAME", "renamed", "NONAME0"}));
}

TEST(VarTableClipboard, CopiesAndPastesWithinTheSameKind)
{
    UiScope scope;
    FBVariableTableManager source;
    FBVariableTableManager target;
    FCVariableTableManager function;
    for (VariableTableManager *l : QList<VariableTableManager *> {&source, &target, &function})
        scope.attach(*l);
    Variable *in = addVariable(source, "Speed", "INT");
    in->setVarClass("VAR_INPUT");
    // Holds one character outside ASCII and one outside Latin-1, so a lossy conversion on the way
    // through the clipboard would show.
    in->setDescription(QString::fromUtf8("Drehzahl \xC3\xBC \xE2\x9C\x93"));
    addVariable(target, "Speed");
    source.model()->copyVar(0);
    // The same XML is also offered as plain text for other programs.
    EXPECT_EQ(QApplication::clipboard()->text(), source.model()->variableXmlText(0));
    // The function list does not accept the entry of a function block list, and the refusal leaves
    // no command.
    function.model()->pasteVar();
    EXPECT_EQ(function.model()->rowCount(), 0);
    EXPECT_EQ(function.model()->undoStack()->count(), 0);
    target.model()->pasteVar();
    // The copied name is taken in the target, so the paste gets the next free one, numbered from 0
    // like appended rows.
    ASSERT_EQ(target.variableNames(), (QStringList {"Speed", "Speed0"}));
    const Variable *pasted = target.variableAt(1);
    EXPECT_EQ(pasted->varClass(), "VAR");
    EXPECT_EQ(pasted->type(), "INT");
    EXPECT_EQ(pasted->description(), in->description());
    EXPECT_EQ(target.model()->undoStack()->count(), 1);
    target.model()->undoStack()->undo();
    EXPECT_EQ(target.model()->rowCount(), 1);
    // The redo reads the text again. With "Speed" still taken and "Speed0" free once more, it
    // arrives at the same name.
    target.model()->undoStack()->redo();
    EXPECT_EQ(target.variableNames(), (QStringList {"Speed", "Speed0"}));
    // The same list: the input arrives as a plain variable.
    source.model()->pasteVar();
    EXPECT_EQ(source.variableAt(1)->varClass(), "VAR");
    EXPECT_EQ(source.variableAt(1)->name(), "Speed0");
}

TEST(VarTableClipboard, CraftedEntriesChangeNothing)
{
    UiScope scope;
    ProgramVariableTableManager list;
    VarTableModel *model = scope.attach(list);
    // The placeholders are the name, further attributes and the type element.
    const QString one = "<variable name=\"%1\"%2><type>%3</type></variable>";
    const QString good = one.arg("a", "", "<INT/>");
    const char *const format = "ProgramVarTableCopy";
    // In order: two variables in one entry, a name starting with a digit, a keyword as name, a bit
    // address on an INT, an unreadable address, an unknown type, a lower bound above the upper,
    // four dimensions, a document type declaration, a wrong root, a cut-off text and extreme
    // nesting. The address cases show that pasting is stricter than typing, which stores an
    // address that does not fit the type.
    const QStringList crafted = {
        "<copyVariableData>" + good + good + "</copyVariableData>",
        "<copyVariableData>" + one.arg("1a", "", "<INT/>") + "</copyVariableData>",
        "<copyVariableData>" + one.arg("END_VAR", "", "<INT/>") + "</copyVariableData>",
        "<copyVariableData>" + one.arg("a", " address=\"%IX0.0\"", "<INT/>") + "</copyVariableData>",
        "<copyVariableData>" + one.arg("a", " address=\"nowhere\"", "<BOOL/>") + "</copyVariableData>",
        "<copyVariableData>" + one.arg("a", "", "<derived name=\"Unknown\"/>") + "</copyVariableData>",
        "<copyVariableData>"
            + one.arg("a", "", "<array><dimension lower=\"5\" upper=\"2\"/><baseType><INT/></baseType></array>")
            + "</copyVariableData>",
        "<copyVariableData>"
            + one.arg("a", "",
                "<array><dimension lower=\"0\" upper=\"1\"/><dimension lower=\"0\" upper=\"1\"/><dimension "
                "lower=\"0\" upper=\"1\"/><dimension lower=\"0\" upper=\"1\"/><baseType><INT/></baseType></array>")
            + "</copyVariableData>",
        "<!DOCTYPE copyVariableData [<!ENTITY x \"y\">]><copyVariableData>" + good + "</copyVariableData>",
        "<other>" + good + "</other>",
        "<copyVariableData><variable name=\"a\"",
        // Nested far past the reader's limit.
        "<copyVariableData>" + QString("<variable>").repeated(30000) + QString("</variable>").repeated(30000)
            + "</copyVariableData>",
    };
    // One list serves all the cases, so it has to stay empty throughout; the text is printed to
    // show which entry got through.
    for (const QString &text : crafted) {
        putOnClipboard(format, text.toUtf8());
        model->pasteVar();
        EXPECT_EQ(model->rowCount(), 0) << qPrintable(text);
        EXPECT_EQ(model->undoStack()->count(), 0) << qPrintable(text);
    }
    // Latin-1 bytes that are no UTF-8 still read; a zero byte ends the text.
    QByteArray latin = "<copyVariableData><variable name=\"a\"><type><INT/></type><documentation><xhtml:p><![CDATA[\xFC]]>"
                       "</xhtml:p></documentation></variable></copyVariableData>";
    // Text after the closing root element is not well-formed XML, so the row can appear just
    // because reading stops at the zero byte.
    latin.append('\0').append("garbage");
    putOnClipboard(format, latin);
    model->pasteVar();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(list.variableAt(0)->description(), QString::fromLatin1("\xFC"));
}

int main(int argc, char **argv)
{
    // Created before any test runs, because the clipboard and the widgets need the application
    // object.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
