/*
 * Drives the register tree view, its cell editors, its two-band header and the function code
 * dialog with simulated keys, clicks and rendered pixels. The view tests share a fixture that
 * fills an item tree, puts a model over it and shows the view in a window. An action on the view
 * passes through the model to the tree, and the checks then read the tree, the warnings and the
 * undo stack. Steps within a view test build on the ones before them, so their order matters. The
 * header and dialog tests need no fixture.
 */
#include "ModbusTreeFixture.h"

#include "modbus/CustomHeaderView.h"
#include "modbus/DialogFuncCodeSelect.h"
#include "modbus/ModbusDelegates.h"
#include "modbus/ModbusTreeViews.h"
#include "foundation/SharedTables.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {
// Gives an empty list when the editor is null or is not a combo box, because qobject_cast yields
// null in both cases. The data type test relies on this for cells that have no editor.
QStringList comboTexts(QWidget *editor)
{
    QStringList texts;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    return texts;
}

// The chooser the view opened as the Label cell's editor.
QDialog *openChooser()
{
    // Only a visible dialog counts, so one that was closed but not yet deleted is passed over.
    // Null means that no chooser is open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("testChooser") && w->isVisible())
            return qobject_cast<QDialog *>(w);
    return nullptr;
}

// Makes the paint method callable from a test, since QHeaderView declares it protected.
class PaintedHeader : public CustomHeaderView
{
public:
    using CustomHeaderView::CustomHeaderView;
    using CustomHeaderView::paintSection;
};
} // namespace

// Every test starts with blocks for codes 3, 6, 1 and 16 at rows 0 to 3, so a row number stands
// for a code: reg(3, 0, 4) is column 4 of the first register under code 16.
class RegisterViewTest : public RegisterTreeTest
{
protected:
    void SetUp() override
    {
        RegisterTreeTest::SetUp();
        fill({3, 6, 1, 16});
        model = watch(new ModbusGenericDeviceTreeModel(&root, &services));
        view.setModbusModel(model);
        view.resize(900, 500);
        view.show();
        // Key presses and rendering need a window that is on screen. A fatal failure in SetUp
        // makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void TearDown() override
    {
        // The view is a member and outlives TearDown, so it must let go of the model before the
        // model is deleted. The base class cleans up last because the model was built over its
        // root.
        view.setModel(nullptr);
        delete model;
        RegisterTreeTest::TearDown();
    }
    QModelIndex reg(int block, int row, int column) { return model->index(row, column, model->index(block, 0)); }
    // Changes the selection but not the current index, which is set separately where the arrow
    // keys are tested.
    void select(const QModelIndex &index) { view.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect); }

    ModbusGenericView view;
    ModbusGenericDeviceTreeModel *model = nullptr;
};

TEST_F(RegisterViewTest, ActionsNeedASelectedRowAndAddRegisterABlock)
{
    const QStringList before = {QString::number(root.childCount()), QString::number(root.child(0)->childCount())};
    view.addRegister();
    view.moveUp();
    view.moveDown();
    view.removeItem();
    // A register row is selected here, not a block, so adding does nothing: block 0 keeps its 3
    // registers, no warning appears and nothing lands on the undo stack.
    select(reg(0, 1, 2));
    view.addRegister();
    EXPECT_EQ(root.child(0)->childCount(), 3);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(model->undoStack()->count(), 0);

    // Column 3 of the block row is enough to pick the block; the register is added and the block
    // is expanded.
    select(model->index(0, 3));
    view.addRegister();
    EXPECT_EQ(root.child(0)->childCount(), 4);
    EXPECT_TRUE(view.isExpanded(model->index(0, 0)));
    // Code 6 takes a single register. The refused call warns but pushes no command, so the undo
    // count stays at 1 from the addition above.
    select(model->index(1, 0));
    view.addRegister();
    EXPECT_EQ(warnings, QStringList("Warning: This function code allows only one register to be added!"));
    EXPECT_EQ(model->undoStack()->count(), 1);

    // Z undoes with or without modifiers, Y redoes; arrow keys still move the current row.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(root.child(0)->childCount(), 3);
    QTest::keyClick(&view, Qt::Key_Y);
    EXPECT_EQ(root.child(0)->childCount(), 4);
    // Block 0 is expanded by now, so Down goes to its first register and not to block 1.
    view.setCurrentIndex(model->index(0, 0));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex(), reg(0, 0, 0));

    // Code 16 moves from row 3 to row 2. Undoing the removal brings the tree back to four blocks,
    // which is why the code 15 block added afterwards gets row 4.
    select(model->index(3, 0));
    view.moveUp();
    EXPECT_EQ(root.child(2)->functionCode(), 16);
    view.removeItem();
    EXPECT_EQ(root.childCount(), 3);
    QTest::keyClick(&view, Qt::Key_Z);
    EXPECT_EQ(root.child(2)->functionCode(), 16);

    view.addFunctionCode(15);
    EXPECT_EQ(root.child(4)->functionCode(), 15);
    EXPECT_TRUE(view.isExpanded(model->index(4, 0)));
    EXPECT_EQ(root.child(4)->child(0)->dataType(), VAR_TYPE_BOOL);
}

TEST_F(RegisterViewTest, TheDataTypeComboFollowsTheCode)
{
    ModbusGenericDelegate generic;
    ModbusDefineDelegate define;
    QStyleOptionViewItem option;
    struct Case
    {
        QModelIndex index;
        QStringList generic;
    };
    const QStringList all = {"INT", "DINT", "LINT", "UINT", "UDINT", "ULINT", "REAL", "LREAL", "WORD", "DWORD", "LWORD"};
    // Code 6 narrows the generic list to three types, while the define delegate still offers all
    // 11. Code 16 gets the full list from both, and code 1 gets no editor from either.
    const QList<Case> cases = {{reg(1, 0, 3), {"INT", "UINT", "WORD"}}, {reg(3, 0, 3), all}, {reg(2, 0, 3), {}}};
    for (const Case &c : cases) {
        // The owning pointers delete these editors at the end of each pass, so the combo found
        // under the viewport later is the one the view opened.
        std::unique_ptr<QWidget> g(generic.createEditor(view.viewport(), option, c.index));
        std::unique_ptr<QWidget> d(define.createEditor(view.viewport(), option, c.index));
        EXPECT_EQ(comboTexts(g.get()), c.generic);
        EXPECT_EQ(comboTexts(d.get()), c.generic.isEmpty() ? QStringList() : all);
        if (c.generic.isEmpty()) {
            EXPECT_EQ(g, nullptr);
            EXPECT_EQ(d, nullptr);
        }
    }
    // The real editor writes the chosen type.
    view.edit(reg(3, 0, 3));
    auto *combo = view.viewport()->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "WORD");
    combo->setCurrentText("REAL");
    QTest::keyClick(combo, Qt::Key_Return);
    // Qt's delegates commit on Return through a queued call, so pending events must run before the
    // item is read.
    QApplication::processEvents();
    EXPECT_EQ(root.child(3)->child(0)->dataType(), VAR_TYPE_REAL);
}

// Bind through the chooser, try a type change (refused while bound), CLEAR, change, undo each step.
TEST_F(RegisterViewTest, TheChooserBindsInOneStepAndABoundTypeStays)
{
    services.variables = {fieldVariable("Temp", VAR_TYPE_WORD, false, "%QW11.3")};
    services.choice = services.variables.first();
    view.edit(reg(3, 0, 4));
    QDialog *chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(services.chooserRequests, (QList<QPair<bool, int>>{{false, VAR_TYPE_WORD}}));
    chooser->accept();
    QApplication::processEvents();
    ModbusRegsiterItem *r = root.child(3)->child(0);
    EXPECT_EQ(r->label(), "Temp");
    EXPECT_EQ(r->dataBlock(), "%QW11.3");
    EXPECT_FALSE(r->isInvalidVar());
    // Label, data block and validity change in one command, so a single undo takes back the whole
    // binding.
    EXPECT_EQ(model->undoStack()->count(), 1);

    ModbusGenericDelegate delegate;
    QComboBox combo;
    combo.addItems({"INT", "REAL"});
    combo.setCurrentText("REAL");
    // Calling the delegate directly with a loose combo leaves the view out and tests the
    // delegate's own check: the register is bound, so it warns and WORD stays.
    delegate.setModelData(&combo, model, reg(3, 0, 3));
    EXPECT_EQ(warnings, QStringList("Warning: This Resigter has already been bound to a Field variable,so you cannot "
                                    "modify the Data Type.Please \"CLEAR\" the Field Variable first."));
    EXPECT_EQ(r->dataType(), VAR_TYPE_WORD);

    // A cancelled chooser changes nothing.
    view.edit(reg(3, 0, 4));
    ASSERT_NE(openChooser(), nullptr);
    openChooser()->reject();
    QApplication::processEvents();
    EXPECT_EQ(model->undoStack()->count(), 1);

    // A chosen record with an empty name acts as CLEAR: accepting it empties label and data block,
    // which frees the type to become REAL without a second warning.
    services.choice = FieldVariableRecord();
    services.choice.name.clear();
    view.edit(reg(3, 0, 4));
    ASSERT_NE(openChooser(), nullptr);
    openChooser()->accept();
    QApplication::processEvents();
    EXPECT_EQ(r->label(), "");
    EXPECT_EQ(r->dataBlock(), "");
    delegate.setModelData(&combo, model, reg(3, 0, 3));
    EXPECT_EQ(r->dataType(), VAR_TYPE_REAL);
    EXPECT_EQ(warnings.size(), 1);

    // The undo order is type, clear, bind. The count is still 3 at the end because undone commands
    // stay on the stack for redo.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Z);
    EXPECT_EQ(r->dataType(), VAR_TYPE_WORD);
    QTest::keyClick(&view, Qt::Key_Z);
    EXPECT_EQ(r->label(), "Temp");
    EXPECT_EQ(r->dataBlock(), "%QW11.3");
    QTest::keyClick(&view, Qt::Key_Z);
    EXPECT_EQ(r->label(), "");
    EXPECT_EQ(r->dataBlock(), "");
    EXPECT_EQ(model->undoStack()->count(), 3);
}

TEST_F(RegisterViewTest, AnUnboundLabelCellShowsDots)
{
    root.child(0)->child(1)->setLabel("Temp");
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view.viewport()->render(&image);
    const QRect unbound = view.visualRect(reg(0, 0, 4));
    const QRect bound = view.visualRect(reg(0, 1, 4));
    // The margin keeps the frame out of the count. Its colour (84, 83, 83) has a gray value of 83,
    // above the limit of 60, so it would not count as dark anyway.
    auto darkPixels = [&](const QRect &r) {
        int n = 0;
        for (int y = r.top() + 2; y < r.bottom() - 2; ++y)
            for (int x = r.left() + 2; x < r.right() - 2; ++x)
                n += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
        return n;
    };
    EXPECT_GT(darkPixels(unbound), 0);
    EXPECT_EQ(image.pixelColor(unbound.left(), unbound.center().y()), QColor(84, 83, 83));
    // The frame's edge is drawn; the bound cell shows its text, not the dots.
    EXPECT_NE(darkPixels(bound), darkPixels(unbound));
}

TEST(RegisterHeader, TheTwoBandsOfASectionLeaveAnOddLastRowUnfilled)
{
    ModbusRootItem root;
    ModbusDefineTreeModel model(&root);
    PaintedHeader header;
    header.setModel(&model);
    // With 21 rows, integer halving gives bands of 10: rows 0 to 9 are blue and 10 to 19 cream.
    // Row 20 belongs to neither and shows light gray, as does the left edge.
    QImage image(120, 21, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    header.paintSection(&painter, QRect(0, 0, 120, 21), 0);
    painter.end();
    EXPECT_EQ(image.pixelColor(60, 1), QColor(154, 212, 255));
    EXPECT_EQ(image.pixelColor(118, 9), QColor(154, 212, 255));
    EXPECT_EQ(image.pixelColor(118, 10), QColor(255, 243, 221));
    EXPECT_EQ(image.pixelColor(118, 19), QColor(255, 243, 221));
    EXPECT_EQ(image.pixelColor(60, 20), QColor(Qt::lightGray));
    EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::lightGray));
}

TEST(FunctionCodeDialog, TheLastClickedCodeAndOneAtStart)
{
    struct Case
    {
        QStringList clicks;
        int code;
    };
    // With no click the answer is code 1. Clicking 8 and then 5 gives 5, as the last click wins.
    // radioButton_7 gives 15, so the number in a button's name is not its code.
    const QList<Case> cases = {{{}, 1}, {{"radioButton_8", "radioButton_5"}, 5}, {{"radioButton_7"}, 15}};
    for (const Case &c : cases) {
        DialogFuncCodeSelect dialog;
        EXPECT_EQ(dialog.windowTitle(), "Choose function code");
        EXPECT_EQ(dialog.size(), QSize(363, 370));
        for (const QString &name : c.clicks)
            QTest::mouseClick(dialog.findChild<QRadioButton *>(name), Qt::LeftButton);
        // exec() blocks until the dialog closes, so the click on OK is queued first and runs
        // inside the dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.functionCode(), c.code);
    }
    DialogFuncCodeSelect dialog;
    EXPECT_TRUE(dialog.findChild<QRadioButton *>("radioButton")->isChecked());
    EXPECT_EQ(dialog.findChild<QRadioButton *>("radioButton_8")->text(), "FC_16 (Write Multiple Resiter)");
    QTimer::singleShot(0, &dialog, [&] {
        dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}
