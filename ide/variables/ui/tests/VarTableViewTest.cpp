/*
 * Drives the variable table's view as a user would, with key clicks, mouse clicks, context menus
 * and cell editors, and checks the effect in the list behind it. The fixture fills a list with a,
 * b and c and shows its view before the test body runs. Menus and modal dialogs are answered by
 * callbacks set on scope.prompts, which also records what was asked. Changes reach the list
 * through the delegate and the model, whose undo stack shows how many steps an action took. Some
 * results arrive only on a later turn of the event loop, so those checks wait or process events
 * first.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "variables/ui/ArrayDefineDialog.h"
#include "variables/GlobalVariableTableManager.h"
#include "variables/LocalVarTableManager.h"
#include "variables/SystemVariableTableManagers.h"
#include "variables/ui/VarTableModel.h"
#include "variables/ui/VarTableView.h"
#include "variables/ui/VarTypeAssistantDialog.h"
#include "variables/ui/VarTypeIndexEditor.h"
#include "VariableUiFixture.h"

namespace {
// The clipboard may hand out no data object at all, so the pointer is tested before the format.
// Just the presence of the format is checked, not its content.
bool clipboardHas(const QString &format)
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(format);
}

// Looks the position up by id, because lists differ in the columns they show. A column the list
// lacks gives -1.
int columnOf(VarTableView *view, VarColumn column) { return view->tableModel()->columnIds().indexOf(column); }

QModelIndex cell(VarTableView *view, int row, VarColumn column)
{
    return view->model()->index(row, columnOf(view, column));
}

// Opens the cell's editor as a double click would and returns it.
QWidget *openEditor(VarTableView *view, int row, VarColumn column)
{
    const QModelIndex index = cell(view, row, column);
    view->setCurrentIndex(index);
    view->edit(index);
    // The result is null when no editor opened in the cell, so callers assert the cast pointer
    // before they use it.
    return view->indexWidget(index);
}

// The array editor is a window of its own, so indexWidget() can't find it and the top-level
// widgets are searched instead. The visibility test passes over a dialog that has been closed but
// not yet deleted.
ArrayDefineDialog *openArrayDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<ArrayDefineDialog *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// Members are destroyed in reverse order, so the view goes before the list it shows, and the list
// before the scope it is attached to. Keep view declared last.
struct ViewFixture : ::testing::Test
{
    UiScope scope;
    ProgramVariableTableManager list;
    std::unique_ptr<VarTableView> view;
    void SetUp() override
    {
        scope.attach(list);
        for (const char *n : {"a", "b", "c"})
            addVariable(list, n);
        // createView() hands out a raw pointer that the fixture owns from here on.
        view.reset(list.createView(scope.prompts));
        view->resize(900, 300);
        view->show();
        // The tests take click positions from visualRect(), which needs a view that is laid out
        // and on screen. A failed assertion in SetUp() makes gtest skip the test body, so no test
        // runs against a hidden view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    VarTableModel *model() const { return list.model(); }
};
} // namespace

TEST_F(ViewFixture, CreatedViewCarriesModelWidthsAndDelegate)
{
    EXPECT_TRUE(view->isEditable());
    EXPECT_EQ(view->tableModel(), model());
    EXPECT_EQ(view->columnWidth(columnOf(view.get(), DescriptionColumn)), 400);
    EXPECT_EQ(view->columnWidth(columnOf(view.get(), NameColumn)), 150);
    EXPECT_EQ(view->columnWidth(columnOf(view.get(), TypeColumn)), 150);
    EXPECT_TRUE(view->dragEnabled());
    // This list was never attached to the scope, yet it must still give a view and a model. It
    // stands for the lists whose rows the user can't edit.
    IoMappingVariableTableManager io;
    std::unique_ptr<VarTableView> fixed(io.createView(scope.prompts));
    EXPECT_FALSE(fixed->isEditable());
    EXPECT_NE(io.model(), nullptr);
}

TEST_F(ViewFixture, ControlKeysCopyPasteUndoAndRedoWhileBareLettersEdit)
{
    // Without this, a table copy left by an earlier test would already satisfy or break the format
    // checks below.
    QApplication::clipboard()->clear();
    view->setCurrentIndex(cell(view.get(), 1, NameColumn));
    QTest::keyClick(view.get(), Qt::Key_C);
    EXPECT_FALSE(clipboardHas("ProgramVarTableCopy"));
    // The bare letter opened the name editor instead.
    EXPECT_NE(view->indexWidget(cell(view.get(), 1, NameColumn)), nullptr);
    // Escape closes the name editor unchanged, so the Ctrl+C that follows is handled by the table
    // and not by an open text field.
    QTest::keyClick(view->indexWidget(cell(view.get(), 1, NameColumn)), Qt::Key_Escape);
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(clipboardHas("ProgramVarTableCopy"));
    QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
    // Row 1 was copied, so the paste adds a second b. That name is taken, and the new row is named
    // b0 and stands at the end.
    EXPECT_EQ(list.variableNames(), (QStringList {"a", "b", "c", "b0"}));
    // Ctrl+X must neither remove the row nor leave an undo step: the count stays at 4, and the
    // Ctrl+Z after it takes back the paste, from 4 to 3.
    QTest::keyClick(view.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(model()->rowCount(), 4);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model()->rowCount(), 3);
    QTest::keyClick(view.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(model()->rowCount(), 4);
    // The current cell is in the type column, yet Delete removes the whole row a and doesn't just
    // clear the cell.
    view->setCurrentIndex(cell(view.get(), 0, TypeColumn));
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(list.variableNames(), (QStringList {"b", "c", "b0"}));
}

// Qt offers a key press to the focus widget as a shortcut override before it looks for a matching
// action. The table has to claim Ctrl+Z there, or the window's undo action would fire in its
// place.
TEST_F(ViewFixture, TableTakesItsShortcutsFromTheWindow)
{
    QMainWindow window;
    auto *undoAction = new QAction(&window);
    undoAction->setShortcut(QKeySequence::Undo);
    window.addAction(undoAction);
    QSignalSpy triggered(undoAction, &QAction::triggered);
    view->setParent(nullptr);
    // The window takes ownership of its central widget, so release() keeps the fixture from
    // deleting the view a second time. The window ends with the test body, while the fixture's
    // list is still alive.
    window.setCentralWidget(view.release());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Both the keyboard focus and the window's shortcuts depend on the window being active, and
    // without that the spy would stay at zero for the wrong reason.
    QApplication::setActiveWindow(&window);
    auto *table = qobject_cast<VarTableView *>(window.centralWidget());
    table->setFocus();
    // Gives Ctrl+Z something to take back: the fourth row is gone afterwards only if the table
    // itself ran the undo.
    table->tableModel()->appendVar();
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_EQ(list.variableNames(), (QStringList {"a", "b", "c"}));
    view.reset();
}

TEST_F(ViewFixture, FixedListViewIgnoresKeysAndMenus)
{
    IoMappingVariableTableManager io;
    QList<Variable> values;
    for (const char *n : {"i0", "i1"}) {
        Variable v;
        v.setName(n);
        v.setType("BOOL");
        values << v;
    }
    // Two rows are needed, because with a single one the Down key could not move the current row
    // anyway.
    io.setVariables(values);
    std::unique_ptr<VarTableView> fixed(io.createView(scope.prompts));
    fixed->show();
    fixed->setCurrentIndex(fixed->model()->index(0, 0));
    QTest::keyClick(fixed.get(), Qt::Key_Down);
    EXPECT_EQ(fixed->currentIndex().row(), 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), fixed->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(fixed->viewport(), &event);
    // A menu would have been recorded in asked, so an empty list shows that the event opened none.
    EXPECT_TRUE(scope.prompts.asked.isEmpty());
}

TEST_F(ViewFixture, MenuDeletesTheRowUnderThePointerAndMovesTheSelection)
{
    QString choice;
    // The callback holds choice by reference, so each new value below decides which entry the next
    // menu returns.
    scope.prompts.onMenu = [&](QMenu *menu) { return UiScope::entry(menu, choice); };
    // visualRect() and the event both use viewport coordinates, so the event goes to the viewport
    // and not to the view. The row must be scrolled into sight for the position to hit it.
    auto menuAt = [this](int row) {
        const QPoint at = view->visualRect(cell(view.get(), row, NameColumn)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
    };
    // Row 0 is selected while the menu opens on row 2. That c disappears and a stays shows that
    // the row under the pointer counts, not the earlier selection.
    view->selectRow(0);
    choice = "Delete";
    menuAt(2);
    EXPECT_EQ(scope.prompts.asked, QStringList {"menu: Insert,Move Up,Move Down,Delete"});
    EXPECT_EQ(list.variableNames(), (QStringList {"a", "b"}));
    addVariable(list, "c");
    // Rows 0 and 1: row 0 stays, row 1 changes places with it; one undo swaps back.
    view->clearSelection();
    // One cell in each row, in different columns, is enough: selectedRows() reports the rows 0 and
    // 1 without needing either to be fully selected.
    view->selectionModel()->select(cell(view.get(), 0, NameColumn), QItemSelectionModel::Select);
    view->selectionModel()->select(cell(view.get(), 1, TypeColumn), QItemSelectionModel::Select);
    EXPECT_EQ(view->selectedRows(), (QList<int> {0, 1}));
    choice = "Move Up";
    menuAt(1);
    EXPECT_EQ(list.variableNames(), (QStringList {"b", "a", "c"}));
    // The Delete above had its own undo step, which is no longer there once addVariable() has put
    // c back. The 1 is therefore the move alone, although two rows were selected.
    EXPECT_EQ(model()->undoStack()->count(), 1);
    model()->undoStack()->undo();
    EXPECT_EQ(list.variableNames(), (QStringList {"a", "b", "c"}));
    model()->undoStack()->redo();
    EXPECT_EQ(list.variableNames(), (QStringList {"b", "a", "c"}));
    view->clearSelection();
    view->selectRow(2);
    choice = "Move Down";
    menuAt(2);
    // The last row has nowhere to go, so Move Down pushes no step and the count stays at 1.
    EXPECT_EQ(model()->undoStack()->count(), 1);
    view->selectRow(0);
    // The choice is still Move Down. From b, a, c the first row changes places with the second,
    // which gives a, b, c, and the undo below returns to b, a, c.
    menuAt(0);
    EXPECT_EQ(list.variableNames(), (QStringList {"a", "b", "c"}));
    model()->undoStack()->undo();
    EXPECT_EQ(list.variableNames(), (QStringList {"b", "a", "c"}));
    choice = "Insert";
    menuAt(0);
    EXPECT_EQ(model()->rowCount(), 4);
}

TEST_F(ViewFixture, TypeBoxesByKind)
{
    auto *box = qobject_cast<QComboBox *>(openEditor(view.get(), 0, TypeColumn));
    ASSERT_NE(box, nullptr);
    // A program list offers 20 types and also takes typed text, while the global list further down
    // offers 18 fixed ones, without DATE and DT.
    EXPECT_EQ(box->count(), 20);
    EXPECT_TRUE(box->isEditable());
    ASSERT_NE(qobject_cast<VarTypeIndexEditor *>(box->lineEdit()), nullptr);
    box->setCurrentText("TON");
    // Emitting commitData makes the view write the editor's value into the model, as it would when
    // the user leaves the cell. Without it the list would still hold the old type.
    emit view->itemDelegate()->commitData(box);
    EXPECT_EQ(list.variableAt(0)->type(), "TON");

    GlobalVariableTableManager global(nullptr);
    scope.attach(global);
    addVariable(global, "g");
    std::unique_ptr<VarTableView> globalView(global.createView(scope.prompts));
    globalView->show();
    auto *fixedBox = qobject_cast<QComboBox *>(openEditor(globalView.get(), 0, TypeColumn));
    ASSERT_NE(fixedBox, nullptr);
    EXPECT_EQ(fixedBox->count(), 18);
    // findText() returns -1 for an entry that isn't there.
    EXPECT_EQ(fixedBox->findText("DATE"), -1);
    EXPECT_EQ(fixedBox->findText("DT"), -1);
    EXPECT_FALSE(fixedBox->isEditable());
}

TEST_F(ViewFixture, TypeAssistantButtonFillsTheBox)
{
    auto *box = qobject_cast<QComboBox *>(openEditor(view.get(), 0, TypeColumn));
    ASSERT_NE(box, nullptr);
    auto *editor = qobject_cast<VarTypeIndexEditor *>(box->lineEdit());
    EXPECT_EQ(editor->assistantButton()->text(), "...");
    EXPECT_EQ(editor->assistantButton()->maximumWidth(), 30);
    // The callback runs in place of the modal loop and plays the user. The static_cast relies on
    // the button opening a VarTypeAssistantDialog and nothing else.
    scope.prompts.onExec = [](QDialog *dialog) {
        auto *assistant = static_cast<VarTypeAssistantDialog *>(dialog);
        assistant->form().checkBox_FB->setChecked(true);
        // With the function block box checked as well, the last row is still WORD, which is the
        // text expected in the type box.
        assistant->form().tableView->selectRow(assistant->model()->rowCount() - 1);
        assistant->accept();
        return int(QDialog::Accepted);
    };
    editor->assistantButton()->click();
    EXPECT_EQ(box->currentText(), "WORD");
    // With no callback the dialog is still asked for, hence two entries in asked, but no choice
    // comes back and the box must keep WORD.
    scope.prompts.onExec = nullptr;
    editor->assistantButton()->click();
    EXPECT_EQ(box->currentText(), "WORD");
    EXPECT_EQ(scope.prompts.asked.size(), 2);
}

// A STRING with its length chosen in the assistant stands in the box as the table takes it.
TEST_F(ViewFixture, TypeAssistantGivesAStringItsLength)
{
    auto *box = qobject_cast<QComboBox *>(openEditor(view.get(), 0, TypeColumn));
    ASSERT_NE(box, nullptr);
    auto *editor = qobject_cast<VarTypeIndexEditor *>(box->lineEdit());
    ASSERT_NE(editor, nullptr);
    scope.prompts.onExec = [](QDialog *dialog) {
        auto *assistant = static_cast<VarTypeAssistantDialog *>(dialog);
        // The row is found by its text, so the test doesn't depend on where STRING stands in the
        // assistant.
        for (int row = 0; row < assistant->model()->rowCount(); ++row)
            if (assistant->model()->index(row, 0).data().toString() == QLatin1String("STRING"))
                assistant->form().tableView->selectRow(row);
        assistant->form().lineEdit_StringLength->setText(QStringLiteral("10"));
        assistant->accept();
        // Returns what the dialog decided and not a fixed Accepted, so a refused length would
        // reach the editor as a refusal.
        return assistant->result();
    };
    editor->assistantButton()->click();
    EXPECT_EQ(box->currentText(), "STRING[10]");
    EXPECT_TRUE(scope.warnings.isEmpty());
    scope.prompts.onExec = nullptr;
}

TEST_F(ViewFixture, ClassAndAttributeBoxesPickTheExactItem)
{
    FBVariableTableManager fb;
    scope.attach(fb);
    addVariable(fb, "x")->setVarClass("VAR_EXTERNAL");
    fb.variableAt(0)->setAttribute("RETAIN");
    std::unique_ptr<VarTableView> fbView(fb.createView(scope.prompts));
    fbView->show();
    auto *classBox = qobject_cast<QComboBox *>(openEditor(fbView.get(), 0, ClassColumn));
    ASSERT_NE(classBox, nullptr);
    EXPECT_EQ(classBox->count(), 4);
    // VAR_EXTERNAL is not one of the four entries. The box then has to show no choice at all,
    // since a preselected near match could be written back as the variable's class.
    EXPECT_EQ(classBox->currentIndex(), -1);
    // Closes the class editor without committing, so the stored class stays as it is while the
    // next cell is edited.
    emit fbView->itemDelegate()->closeEditor(classBox);
    auto *attributeBox = qobject_cast<QComboBox *>(openEditor(fbView.get(), 0, AttributeColumn));
    ASSERT_NE(attributeBox, nullptr);
    EXPECT_EQ(attributeBox->currentText(), "RETAIN");
    attributeBox->setCurrentText("CONSTANT");
    emit fbView->itemDelegate()->commitData(attributeBox);
    EXPECT_EQ(fb.variableAt(0)->attribute(), "CONSTANT");
}

TEST_F(ViewFixture, NameEditorCompletesTheListsNames)
{
    auto *edit = qobject_cast<QLineEdit *>(openEditor(view.get(), 0, NameColumn));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->completer(), nullptr);
    EXPECT_EQ(edit->completer()->caseSensitivity(), Qt::CaseInsensitive);
    EXPECT_EQ(edit->text(), "a");
    edit->setText("motor");
    emit view->itemDelegate()->commitData(edit);
    EXPECT_EQ(list.variableAt(0)->name(), "motor");
}

TEST_F(ViewFixture, ArrayDialogIsTheArrayCellsEditor)
{
    const QModelIndex arrayCell = cell(view.get(), 1, ArrayColumn);
    view->setCurrentIndex(arrayCell);
    view->edit(arrayCell);
    ArrayDefineDialog *dialog = openArrayDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog has no parent widget, which is why it turns up among the top-level windows.
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    dialog->reject();
    // Lets the view take note of the closed editor before the cell and the undo stack are checked.
    // A cancelled dialog must leave "No" and no undo step.
    QApplication::processEvents();
    EXPECT_EQ(arrayCell.data().toString(), "No");
    EXPECT_EQ(model()->undoStack()->count(), 0);
    // processEvents() leaves deferred deletions alone when no event loop is running, so they are
    // sent by hand. The rejected dialog is then gone before the same cell is edited again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view->edit(arrayCell);
    dialog = openArrayDialog();
    ASSERT_NE(dialog, nullptr);
    // The bounds count only with the array choice set. The first two fields are the lower and
    // upper bound of dimension one, so -2 and 2 become "[-2..2]".
    dialog->form().radioButton_2->setChecked(true);
    dialog->form().lineEdit->setText("-2");
    dialog->form().lineEdit_2->setText("2");
    dialog->accept();
    QApplication::processEvents();
    EXPECT_EQ(arrayCell.data().toString(), "[-2..2]");
    EXPECT_EQ(model()->undoStack()->count(), 1);
}

TEST_F(ViewFixture, HighlightLastsUntilTheNextClick)
{
    list.selectVariable("c");
    EXPECT_TRUE(view->isHighlighted());
    EXPECT_EQ(view->selectedRows(), QList<int> {2});
    EXPECT_EQ(view->styleSheet(), "QTableView::item:selected{background-color:red;}");
    // An unknown name must leave the selection on row 2 and not clear it.
    list.selectVariable("none");
    EXPECT_EQ(view->selectedRows(), QList<int> {2});
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell(view.get(), 0, NameColumn)).center());
    EXPECT_FALSE(view->isHighlighted());
    EXPECT_TRUE(view->styleSheet().isEmpty());
    // A closed view is no longer the list's.
    view.reset();
    list.selectVariable("c");
}

// TEST_F registers its test during static initialization, so the tests written below main() run
// too. The QApplication has to exist before RUN_ALL_TESTS() builds the first fixture, because
// widgets can't be created without it.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

TEST_F(ViewFixture, InsertedRowIsScrolledIntoViewWithItsNameReadyToType)
{
    // Makes 43 rows, far more than fit into a view 300 pixels high, so the new last row is out of
    // sight unless the view scrolls to it.
    for (int i = 0; i < 40; ++i)
        addVariable(list, QStringLiteral("v%1").arg(i));
    view->scrollToTop();
    scope.prompts.onMenu = [](QMenu *menu) { return UiScope::entry(menu, QStringLiteral("Insert")); };
    const QPoint at = view->visualRect(cell(view.get(), 0, NameColumn)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    const int last = model()->rowCount() - 1;
    // The 3 rows of the fixture, 40 added here and 1 inserted make 44, so the last index is 43.
    ASSERT_EQ(last, 43);
    const QModelIndex name = cell(view.get(), last, NameColumn);
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(name)));
    EXPECT_EQ(view->currentIndex(), name);
    auto *edit = qobject_cast<QLineEdit *>(view->indexWidget(name));
    ASSERT_NE(edit, nullptr);
    // Focus may reach the new editor only after some events have run, and keys sent before that
    // would miss it.
    ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
    // Typing replaces the offered name.
    EXPECT_TRUE(edit->hasSelectedText() || edit->text().isEmpty());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("motor"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The view commits a closed editor on its next turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.variableAt(last)->name() == QLatin1String("motor"); }))
        << list.variableAt(last)->name().toStdString();
}

// Ctrl+A must work on the text being typed and not select all rows of the table. Each case types q
// to open the editor, then xyz, selects the resulting qxyz and types over it.
TEST_F(ViewFixture, CtrlAInACellEditorSelectsTheCellsText)
{
    struct Case
    {
        VarColumn column;
        const char *typed;
        QString expected;
    };
    for (const Case &c : {Case{NameColumn, "pump", "pump"}, Case{InitValueColumn, "7", "7"},
                          Case{DescriptionColumn, "the pump", "the pump"}}) {
        view->clearSelection();
        const QModelIndex index = cell(view.get(), 1, c.column);
        view->setCurrentIndex(index);
        view->setFocus();
        // A letter on the cell opens its editor, as the user starts typing.
        QTest::keyClicks(view.get(), QStringLiteral("q"));
        QWidget *editor = view->indexWidget(index);
        ASSERT_NE(editor, nullptr) << c.column;
        ASSERT_TRUE(QTest::qWaitFor([editor] { return editor->hasFocus(); })) << c.column;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xyz"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        // If the table had taken Ctrl+A, all three rows would be selected here and not just row 1.
        EXPECT_EQ(view->selectedRows(), QList<int> {1}) << c.column;
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(edit, nullptr) << c.column;
        EXPECT_EQ(edit->selectedText(), QStringLiteral("qxyz")) << c.column;
        // The selected qxyz is replaced by the first typed character. Had the selection failed,
        // the cell would end up with something like qxyzpump.
        QTest::keyClicks(edit, QLatin1String(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return index.data().toString() == c.expected; }))
            << c.column << " " << index.data().toString().toStdString();
        // Return must only close the editor: the list still has its three rows.
        EXPECT_EQ(list.variableNames().size(), 3) << c.column;
    }
}
