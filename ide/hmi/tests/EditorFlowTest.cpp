// The editor through its widgets: insert actions and clicks on the page view,
// the property table's delegate with its dialogs and font chooser, undo of the named groups,
// and a save and reopen that gives back the same file and display image.
#include "HmiFixture.h"

#include "hmi/DispalyItemComponent.h"
#include "hmi/DisplayGraphicsButton.h"
#include "hmi/DisplayGraphicsStringList.h"
#include "hmi/DisplayGraphicsText.h"
#include "hmi/DisplayGraphicsVariable.h"
#include "hmi_resources/DisplayEnumComponent.h"
#include "hmi/DisplayGraphicsView.h"
#include "hmi/DisplayItemDelegate.h"
#include "hmi/DisplayItemModel.h"
#include "hmi/DisplaySetFormatDialog.h"
#include "hmi_resources/DisplayStringListComponent.h"
#include "hmi/DisplayTreeWidget.h"
#include "hmi_resources/EnumerativesRootComponent.h"
#include "variables/GlobalVariableTableManager.h"
#include "core/HandleSubWindow.h"
#include "core/MdiSubWindowWithComponent.h"
#include "project/Project.h"
#include "tree/ProjectManager.h"
#include "hmi_resources/StringListTableModel.h"
#include "hmi_resources/StringListsEditDialog.h"
#include "variables/assistant/VarAssistantDialog.h"
#include "foundation/Utils.h"
#include "online/VarCsvToMap.h"
#include "variables/Variable.h"
#include "hmi/VisiablePropertyDialog.h"
#include "ui_DisplayMainWindow.h"
#include "ui_DisplaySetFormatDialog.h"
#include "ui_VisiablePropertyDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
// The global goes into the project's first variable table, so the project must already have one.
// Name and type are set before the insert, so the table takes in a complete variable.
void addGlobal(MainProcessControl *control, const QString &name, const QString &type)
{
    GlobalVariableTableManager *gvl =
        control->getAppManager()->getProjectManager()->project()->globalRootManager()->tables().first();
    Variable *v = gvl->createVariable(name);
    v->setName(name);
    v->setType(type);
    gvl->insertVariable(v, -1);
}
} // namespace

// Each test starts from a fresh project with the globals Speed and Lamp. The helpers follow the
// user's path: insertAt() places an item, openCell() opens a property of the item the table shows,
// pressDots() runs a scripted dialog and commit() ends the edit.
class EditorFlowTest : public HmiTest
{
protected:
    // A fatal failure here keeps the test body from running, so the tests use d and page without
    // checking them again.
    void SetUp() override
    {
        HmiTest::SetUp();
        window = ShellEnv::window->displayWindow();
        ShellEnv::window->resize(1600, 1000);
        // The tests send real mouse clicks and keys to the widgets, so the window has to be shown
        // with a proper size before the first one.
        ShellEnv::window->show();
        d = newLcdProject(QStringLiteral("Flow"));
        ASSERT_NE(d, nullptr);
        addGlobal(control, QStringLiteral("Speed"), QStringLiteral("INT"));
        addGlobal(control, QStringLiteral("Lamp"), QStringLiteral("BOOL"));
        ShellEnv::window->setCurrentPage(2);
        page = d->pages().first();
    }

    // Opens the page editor with a double click on its row.
    DisplayGraphicsView *openEditor()
    {
        DisplayTreeWidget *tree = window->displayTree();
        QTreeWidgetItem *row = tree->topLevelItem(0)->child(0);
        // The click below is aimed at the row's rectangle in viewport coordinates, so the row has
        // to be scrolled into view first.
        tree->scrollToItem(row);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
        DisplayPageComponent *node = d->pageNodes().first();
        MdiSubWindowWithComponent *sub = node->subWindowHolder()->getSubWindow();
        if (!sub)
            return nullptr;
        sub->showMaximized();
        // Handles the pending show and resize events, so that insertAt() maps scene points on a
        // view that has its final size.
        QApplication::processEvents();
        return qobject_cast<DisplayGraphicsView *>(sub->widget());
    }

    // Triggers the insert action and clicks once at a scene point. The new item is returned only
    // if the page grew by exactly one; otherwise the result is null, which the tests assert
    // against.
    DisplayGraphicsObject *insertAt(DisplayGraphicsView *view, QAction *action, const QPoint &scenePoint)
    {
        action->trigger();
        // Counted after the trigger, so that only what the click adds is measured.
        const int before = page->itemList().size();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(scenePoint));
        return page->itemList().size() == before + 1 ? page->itemList().last() : nullptr;
    }

    // Scans column 0 for the label and returns the cell beside it. The first match wins; a label
    // the current item does not show gives an invalid index.
    QModelIndex valueCell(const QString &label)
    {
        QAbstractItemModel *model = window->propertyTableView()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == label)
                return model->index(r, 1);
        return QModelIndex();
    }

    // Opens the delegate's editor on a property of the item now in the table. If the view holds no
    // widget for the cell, the widget with the keyboard focus is returned instead, so callers
    // check the type or null before they use it.
    QWidget *openCell(const QString &label)
    {
        QTableView *table = window->propertyTableView();
        const QModelIndex cell = valueCell(label);
        table->setCurrentIndex(cell);
        table->edit(cell);
        return table->indexWidget(cell) ? table->indexWidget(cell) : QApplication::focusWidget();
    }

    // Ends the edit the way a user does, with Return. The view may discard the editor on this, so
    // callers do not use the pointer afterwards.
    static void commit(QWidget *editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits after the key has reached the editor.
        QApplication::processEvents();
    }

    // The callers put the prompts back right after this, so the dialog has to be answered within
    // click(). A failed assert leaves only this helper, not the test that called it.
    static void pressDots(QWidget *editor)
    {
        auto *button = editor->findChild<QPushButton *>(QStringLiteral("dotButton"));
        ASSERT_NE(button, nullptr);
        button->click();
    }

    // The variable assistant answers with the name and type of a variable.
    void answerVariable(const QString &name, const QString &type)
    {
        scriptPrompts();
        // Name and type are captured by value because the script runs later, after
        // answerVariable() has returned.
        scripted.onExec = [name, type](QDialog *dialog) {
            auto *assistant = qobject_cast<VarAssistantDialog *>(dialog);
            if (!assistant)
                return int(QDialog::Rejected);
            assistant->findChild<QLineEdit *>(QStringLiteral("varNameLineEdit"))->setText(name);
            assistant->findChild<QLineEdit *>(QStringLiteral("dataTypeLineEdit"))->setText(type);
            return closeDialog(assistant, true);
        };
    }

    // Picks a variable through the dots button. No commit() follows: the test expects the pick
    // itself to write the item. If the assert ends the helper early, TearDown() still restores the
    // prompts.
    void pickVariable(const QString &name, const QString &type)
    {
        answerVariable(name, type);
        QWidget *editor = openCell(QStringLiteral("Variable"));
        ASSERT_NE(qobject_cast<VarDelegateEditor *>(editor), nullptr);
        pressDots(editor);
        restorePrompts();
    }

    DisplayMainWindow *window = nullptr;
    DisplayManager *d = nullptr;
    // The project's first page, taken in SetUp(). Like d, it belongs to that project and is not
    // used once the project has been closed.
    DisplayGraphicsScene *page = nullptr;
};

// The items are built one after another on the same page, and the order matters: each block edits
// the item it has just inserted, because that is the one the property table shows.
TEST_F(EditorFlowTest, BuildAPageThroughTheEditorUndoTheGroupsAndReopen)
{
    DisplayGraphicsView *view = openEditor();
    ASSERT_NE(view, nullptr);
    Ui::DisplayMainWindow *form = window->form();
    QUndoStack *stack = page->undoStack();

    DisplayGraphicsObject *text = insertAt(view, form->actionDisplayText, QPoint(4, 4));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->itemType(), 1);
    EXPECT_EQ(text->pos(), QPointF(4, 4));
    // The insert mode is back at 0 after one click, so each item needs its action triggered again,
    // as insertAt() does.
    EXPECT_EQ(d->insertMode(), 0);

    // A variable on a global INT: data type, format and variable in one step.
    auto *speed = qobject_cast<DisplayGraphicsVariable *>(insertAt(view, form->actionDisplayVariable, QPoint(4, 20)));
    ASSERT_NE(speed, nullptr);
    // openCell() edits whatever item the delegate holds, so the new item must have become the
    // current one before its properties are touched.
    ASSERT_EQ(window->itemDelegate()->item(), speed);
    // Taken after the insert, so that only the steps of the pick are counted.
    const int beforePick = stack->count();
    pickVariable(QStringLiteral("Speed"), QStringLiteral("INT"));
    EXPECT_EQ(speed->variable(), QStringLiteral("Speed"));
    EXPECT_EQ(speed->dataType(), QStringLiteral("INT"));
    EXPECT_EQ(speed->format(), QStringLiteral("%d"));
    ASSERT_EQ(stack->count(), beforePick + 1);
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Set Variable"));
    // A single undo has to clear all three properties together. If they were separate steps, some
    // of them would still be set here.
    stack->undo();
    EXPECT_EQ(speed->variable(), QString());
    EXPECT_EQ(speed->dataType(), QString());
    EXPECT_EQ(speed->format(), QString());
    // The variable is needed again further down, where it is bound for the display image.
    stack->redo();
    EXPECT_EQ(speed->variable(), QStringLiteral("Speed"));

    // Its visibility under Lamp: flag and text in one step.
    scriptPrompts();
    scripted.onExec = [](QDialog *dialog) {
        auto *visible = qobject_cast<VisiablePropertyDialog *>(dialog);
        if (!visible)
            return int(QDialog::Rejected);
        visible->form()->comboBox->setCurrentIndex(1);
        // Setting the index from code does not emit activated(), so the slot that reacts to a
        // user's choice is called directly.
        visible->on_comboBox_activated(1);
        VisiableTableModel *model = visible->variableModel();
        // The grid spreads its names over several columns, so each cell is searched. Entries read
        // name::type, and cells past the last name hold no text and cannot match.
        for (int c = 0; c < model->columnCount(); ++c)
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, c).data().toString() == QLatin1String("Lamp::BOOL"))
                    visible->form()->tableView->selectionModel()->select(model->index(r, c),
                                                                          QItemSelectionModel::Select);
        // The script takes the place of running the dialog, so accept() only stores the choices
        // and the result code is returned by hand.
        visible->accept();
        return int(QDialog::Accepted);
    };
    QWidget *visibleEditor = openCell(QStringLiteral("Visible"));
    ASSERT_NE(visibleEditor, nullptr);
    pressDots(visibleEditor);
    restorePrompts();
    // Nothing changes before the commit.
    EXPECT_TRUE(speed->isVisibleItemFalg());
    commit(visibleEditor);
    EXPECT_FALSE(speed->isVisibleItemFalg());
    EXPECT_EQ(speed->visibleItem(), QStringLiteral("Lamp"));
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Set Visible"));
    // Flag and text return together: one undo brings back both the visible flag and the text True.
    stack->undo();
    EXPECT_TRUE(speed->isVisibleItemFalg());
    EXPECT_EQ(speed->visibleItem(), QStringLiteral("True"));
    stack->redo();

    // A button that inverts Lamp.
    auto *button = qobject_cast<DisplayGraphicsButton *>(insertAt(view, form->actionDisplayButton, QPoint(60, 4)));
    ASSERT_NE(button, nullptr);
    auto *action = qobject_cast<EnumComboBox *>(openCell(QStringLiteral("Action")));
    ASSERT_NE(action, nullptr);
    action->setCurrentText(QStringLiteral("InvertBooL"));
    // Committed before the next cell is opened, so that the parameter is chosen for an action
    // already stored in the button.
    commit(action);
    EXPECT_EQ(button->action(), DisplayGraphicsObject::InvertBooL);
    auto *parameter = qobject_cast<QComboBox *>(openCell(QStringLiteral("Action par")));
    ASSERT_NE(parameter, nullptr);
    // findText() gives -1 for a missing entry. The BOOL global must be offered and the INT one
    // must not.
    EXPECT_GE(parameter->findText(QStringLiteral("Lamp")), 0);
    EXPECT_EQ(parameter->findText(QStringLiteral("Speed")), -1);
    parameter->setCurrentText(QStringLiteral("Lamp"));
    commit(parameter);
    EXPECT_EQ(button->actionPar(), QStringLiteral("Lamp"));

    // A variable shown through an enumeration.
    DisplayEnumComponent *states = d->enumRoot()->addNewEnum();
    // An entry has to be appended before it can be described: the first append makes index 0, the
    // second index 1.
    states->appendEntry();
    states->setDescriptionAt(0, QStringLiteral("Off"));
    states->appendEntry();
    states->setDescriptionAt(1, QStringLiteral("On"));
    auto *state = qobject_cast<DisplayGraphicsVariable *>(insertAt(view, form->actionDisplayVariable, QPoint(4, 40)));
    ASSERT_NE(state, nullptr);
    // The variable comes before the format, because a pick writes a format too, as seen with
    // Speed, and would replace the enumeration chosen below.
    pickVariable(QStringLiteral("Lamp"), QStringLiteral("BOOL"));
    scriptPrompts();
    scripted.onExec = [](QDialog *dialog) {
        auto *format = qobject_cast<DisplaySetFormatDialog *>(dialog);
        if (!format)
            return int(QDialog::Rejected);
        format->form()->checkBox_Enumerative->setChecked(true);
        format->form()->comboBox_Enumerative->setCurrentText(QStringLiteral("enum0"));
        format->accept();
        return int(QDialog::Accepted);
    };
    QWidget *formatEditor = openCell(QStringLiteral("Format"));
    ASSERT_NE(formatEditor, nullptr);
    pressDots(formatEditor);
    restorePrompts();
    commit(formatEditor);
    // For this format type, format() holds the enumeration's name rather than a pattern, and the
    // value shown is the description of entry 0.
    EXPECT_EQ(state->formatType(), DisplayGraphicsObject::ENUM_FORMAT);
    EXPECT_EQ(state->format(), QStringLiteral("enum0"));
    EXPECT_EQ(state->enumValue(), QStringLiteral("Off"));
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Set Format Type"));

    // A string list of three entries, edited in its dialog.
    auto *list = qobject_cast<DisplayGraphicsStringList *>(insertAt(view, form->actionDisplayStringList, QPoint(70, 30)));
    ASSERT_NE(list, nullptr);
    scriptPrompts();
    scripted.onExec = [](QDialog *dialog) {
        auto *edit = qobject_cast<StringListsEditDialog *>(dialog);
        if (!edit)
            return int(QDialog::Rejected);
        auto *model = qobject_cast<StringListTableModel *>(edit->findChild<QTableView *>()->model());
        for (const char *s : {"Run", "Stop", "Fault"}) {
            model->appendStr();
            // The text goes into the row just appended, which is always the last one; the three
            // passes fill rows 0, 1 and 2.
            model->setData(model->index(model->rowCount() - 1, 0), QString::fromLatin1(s));
        }
        edit->accept();
        return int(QDialog::Accepted);
    };
    QWidget *listEditor = openCell(QStringLiteral("String List"));
    ASSERT_NE(listEditor, nullptr);
    pressDots(listEditor);
    restorePrompts();
    // There is no commit() before this: accepting the dialog is enough to give the item its string
    // list.
    DisplayStringListComponent *strings = list->stringListComponent();
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->strings(), QStringList({"Run", "Stop", "Fault"}));

    // Bound as a build binds them, from the table it leaves; saved, reopened and written again.
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("build")));
    QFile table(folder + QStringLiteral("/build/VARIABLES.csv"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("// Programs\n\n// Variables\n");
    int line = 0;
    for (const char *name : {"A", "B", "C", "D", "SPEED"})
        table.write(QByteArray::number(line++) + ";VAR;CONFIG0.RES0." + name + ";CONFIG0.RES0." + name + ";INT;;0\n");
    table.write("5;VAR;CONFIG0.RES0.LAMP;CONFIG0.RES0.LAMP;BOOL;;0\n");
    // Closing flushes the text to disk before the parser opens the same path.
    table.close();
    control->getAppManager()->compiledVariables()->parseCsv(table.fileName());
    // The lookup goes by the last part of the path in upper case: CONFIG0.RES0.LAMP is found as
    // LAMP.
    ASSERT_EQ(control->getAppManager()->compiledVariables()->indexOf(QStringLiteral("LAMP")), 5);
    // Emptied here so that a warning found below can only come from the save or from writing the
    // image.
    clearCompileWarnings();
    ASSERT_TRUE(control->getAppManager()->saveProject());
    ASSERT_TRUE(d->writeDisplayImage());
    EXPECT_FALSE(compileWarningLists.displayFlag) << compileWarningLists.displayMessages.join('\n').toStdString();
    // Both files are read into memory now, because the second save and write go to the same paths.
    const QByteArray xml = readAll(folder + "/display.xml");
    const QByteArray lcd = readAll(folder + "/build/lcd.bin");
    // The background (with the static text), two variables, the button and the string list.
    EXPECT_EQ(quint8(lcd.at(20 + 4 + 1)), 5);

    control->closeProject();
    control->openProjectFile(projectPath);
    // The display is fetched again, since d was taken from the project that has just been closed.
    ASSERT_NE(display(), nullptr);
    ASSERT_TRUE(control->getAppManager()->saveProject());
    ASSERT_TRUE(display()->writeDisplayImage());
    EXPECT_EQ(readAll(folder + "/display.xml"), xml);
    EXPECT_EQ(readAll(folder + "/build/lcd.bin"), lcd);
    // The image is also written to a second folder, and both copies must hold the same bytes.
    EXPECT_EQ(readAll(folder + "/buildx86/lcd.bin"), lcd);
    control->closeProject();
}

// The font row asks the chooser through the prompts, from the cell's font; only an
// accepted font is written, at its pixel size, in one undo step, and no editor stays.
TEST_F(EditorFlowTest, TheFontRowAsksTheChooserAndWritesOnlyAnAcceptedFont)
{
    DisplayGraphicsView *view = openEditor();
    ASSERT_NE(view, nullptr);
    auto *text = qobject_cast<DisplayGraphicsText *>(insertAt(view, window->form()->actionDisplayText, QPoint(4, 4)));
    ASSERT_NE(text, nullptr);
    QUndoStack *stack = page->undoStack();
    QTableView *table = window->propertyTableView();
    // The index is kept for the whole test, which works only while the text item stays in the
    // table and its rows do not change.
    const QModelIndex cell = valueCell(QStringLiteral("Font"));
    ASSERT_TRUE(cell.isValid());
    const QFont before = text->font();

    // One answer of the chooser: whether the font is accepted, and its size in points.
    struct Case
    {
        bool accept;
        int pointSize;
    };
    // The refusal comes first, against the untouched font. The two accepted sizes then add one
    // undo step each, which the two undos at the end rely on.
    for (const Case c : {Case{false, 20}, Case{true, 12}, Case{true, 7}}) {
        SCOPED_TRACE(c.pointSize);
        const QFont current = text->font();
        const int steps = stack->count();
        QList<QFont> offered;
        scriptPrompts();
        scripted.onFont = [&offered, c](const QFont &initial, bool *accepted) {
            offered << initial;
            *accepted = c.accept;
            QFont chosen(QStringLiteral("DejaVu Sans Mono"));
            chosen.setPointSize(c.pointSize);
            return chosen;
        };
        table->setCurrentIndex(cell);
        // A second edit before the chooser opened opens no second one.
        table->edit(cell);
        table->edit(cell);
        // The chooser may open only after edit() has returned, so the test waits up to ten seconds
        // for the first request.
        ASSERT_TRUE(QTest::qWaitFor([&offered] { return !offered.isEmpty(); }, 10000));
        // Gives a second chooser, if one were queued, the chance to be asked while the script
        // still answers, so that the count below would show it.
        QApplication::processEvents();
        restorePrompts();
        // The script refers to this round's list, so it is dropped before the list goes out of
        // scope.
        scripted.onFont = nullptr;
        EXPECT_EQ(offered.size(), 1);
        // It starts at the cell's size in points, on a family it can show.
        const QFont start = offered.first();
        // pointSize() is -1 for a font set in pixels, and the size is then converted at 96 dpi:
        // the 16 pixels left by the second round give 16 * 72 / 96 = 12 points.
        EXPECT_EQ(start.pointSize(), current.pointSize() > 0 ? current.pointSize()
                                                             : qRound(current.pixelSize() * 72.0 / 96));
        EXPECT_TRUE(QFontDatabase().families().contains(start.family())) << start.family().toStdString();
        // QFontInfo names the family really used for drawing, which may differ from the one the
        // font asks for.
        EXPECT_EQ(start.family(), QFontInfo(current).family());
        EXPECT_EQ(table->indexWidget(cell), nullptr);
        if (!c.accept) {
            EXPECT_EQ(text->font(), current);
            EXPECT_EQ(stack->count(), steps);
            continue;
        }
        EXPECT_EQ(text->font().family(), QStringLiteral("DejaVu Sans Mono"));
        // Whole-number division drops the fraction: 12 points give 16 pixels, and 7 points give
        // 672 / 72 = 9.
        EXPECT_EQ(text->font().pixelSize(), c.pointSize * 96 / 72);
        EXPECT_EQ(stack->count(), steps + 1);
        EXPECT_EQ(cell.data(Qt::EditRole).value<QFont>(), text->font());
    }
    // One undo for each accepted font. The refused one pushed no step, so this lands on the font
    // from before the loop.
    stack->undo();
    stack->undo();
    EXPECT_EQ(text->font(), before);
    control->closeProject();
}
