/*
 * Checks the POU editors from the outside: which editor class a POU gets, how its widgets are laid
 * out, and how edits, renames and deletion pass between editor and POU. Each test starts with a
 * new project, makes or finds a POU and opens its editor through editorOf. Drags do not run for
 * real: the fixture answers them through ScriptedPrompts and records their text. Widgets are
 * driven by events and signals sent directly, so no test waits for user input.
 */
#include "project/ui/DraggableButton.h"
#include "variables/LocalVarTableManager.h"
#include "project/ui/PlainBodyView.h"
#include "project/ui/PlcPouEditor.h"
#include "project/PouInterfaceStore.h"
#include "project/Project.h"
#include "project/plc_pou.h"
#include "core/tests/ScriptedPrompts.h"

#include <QApplication>
#include <QDataStream>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QTableView>

#include <gtest/gtest.h>

namespace {
class PouEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        project.reset(Project::createNew(nullptr, &store));
        // Reads the payload back as a QString from a QDataStream, the form in which the drag must
        // have written it; raw text would not decode to the same name.
        prompts.onDrag = [this](QDrag *drag) {
            QDataStream stream(drag->mimeData()->data(QStringLiteral("variable")));
            QString text;
            stream >> text;
            drags << text;
            return Qt::MoveAction;
        };
    }

    std::unique_ptr<PlcPouEditor> editorOf(PlcPou *pou)
    {
        // The unique_ptr takes over the editor, so each test deletes it on leaving, also after a
        // failed ASSERT. The cast is unchecked and relies on createEditor making a PlcPouEditor.
        return std::unique_ptr<PlcPouEditor>(static_cast<PlcPouEditor *>(pou->createEditor(prompts)));
    }

    static void press(QWidget *w, Qt::MouseButton button)
    {
        // A press reports its button both as the cause and as held, while the release below holds
        // none. No move is sent between them, so a drag has to start from the press or the release
        // alone.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 2), button, button, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(2, 2), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &r);
    }

    // Members are destroyed in reverse order, so the project goes before the prompts and the store
    // it was given. The editors are locals of the tests and go before all of these.
    PouInterfaceStore store;
    ScriptedPrompts prompts;
    std::unique_ptr<Project> project;
    QStringList drags;
};
} // namespace

TEST_F(PouEditorTest, EditorKindFollowsThePouType)
{
    struct Case
    {
        PlcPou *pou;
        const char *className;
    };
    // CFC and LD programs share one editor class, so the body language does not decide it; a
    // function block and a function each get their own.
    for (const Case &c : {Case{project->findPou("main"), "CfcProgramEditor"},
                          Case{project->addLdProgram("LdMain"), "CfcProgramEditor"},
                          Case{project->addCfcFunctionBlock("Fb"), "PouFbEditor"},
                          Case{project->addLdFunction("Fc"), "PouFcEditor"}}) {
        std::unique_ptr<PlcPouEditor> editor = editorOf(c.pou);
        ASSERT_NE(editor, nullptr);
        // The meta object gives the exact class of the editor, where qobject_cast would also
        // accept a derived class.
        EXPECT_STREQ(editor->metaObject()->className(), c.className);
        EXPECT_EQ(editor->windowTitle(), c.pou->name());
        EXPECT_NE(qobject_cast<QTableView *>(editor->varTableView()), nullptr);
        EXPECT_NE(editor->bodyView(), nullptr);
    }
}

TEST_F(PouEditorTest, FunctionBlockEditorStacksTableOverBodyOneToThree)
{
    std::unique_ptr<PlcPouEditor> editor = editorOf(project->addCfcFunctionBlock("Fb"));
    QSplitter *splitter = editor->splitter();
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    EXPECT_EQ(splitter->widget(0), editor->varTableView());
    EXPECT_EQ(splitter->widget(1), editor->bodyView());
    // Only the splitter in the layout.
    EXPECT_EQ(editor->layout()->count(), 1);
    // Splitter sizes mean something only after a layout, hence the fixed size and the show. Of a
    // height of 800 about 200 go to the table and 600 to the body; the tolerance absorbs the
    // handle, the margins and rounding.
    editor->resize(400, 800);
    editor->show();
    const QList<int> sizes = splitter->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_NEAR(double(sizes[1]) / sizes[0], 3.0, 0.1);
}

TEST_F(PouEditorTest, FunctionEditorShowsItsReturnTypeRowAboveTheSplitter)
{
    PlcPou *fc = project->addCfcFunction("Scale");
    std::unique_ptr<PlcPouEditor> base = editorOf(fc);
    auto *editor = qobject_cast<PouFcEditor *>(base.get());
    ASSERT_NE(editor, nullptr);
    auto *row = qobject_cast<QHBoxLayout *>(editor->layout()->itemAt(0)->layout());
    ASSERT_NE(row, nullptr);
    // Label, edit, drag button and a spacer, in this order; the spacer takes up the spare width at
    // the right.
    ASSERT_EQ(row->count(), 4);
    auto *label = qobject_cast<QLabel *>(row->itemAt(0)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Return Type:"));
    EXPECT_EQ(row->itemAt(1)->widget(), editor->returnTypeEdit());
    EXPECT_EQ(row->itemAt(2)->widget(), editor->dragButton());
    EXPECT_NE(row->itemAt(3)->spacerItem(), nullptr);
    EXPECT_EQ(editor->layout()->itemAt(1)->widget(), editor->splitter());
    // A new function returns BOOL until its type is edited.
    EXPECT_EQ(editor->returnTypeEdit()->text(), QStringLiteral("BOOL"));
    EXPECT_EQ(editor->dragButton()->toolTip(), QStringLiteral("Return:Scale"));
    EXPECT_TRUE(editor->dragButton()->text().isEmpty());
    EXPECT_FALSE(editor->dragButton()->icon().isNull());
}

TEST_F(PouEditorTest, ReturnTypeEditTakesIdentifiersOnly)
{
    auto *fc = static_cast<PlcFc *>(project->addCfcFunction("Scale"));
    std::unique_ptr<PlcPouEditor> base = editorOf(fc);
    QLineEdit *edit = static_cast<PouFcEditor *>(base.get())->returnTypeEdit();
    struct Case
    {
        const char *typed;
        const char *stored;
    };
    // The cases share one function and build on each other: "MyType" is stored by the second, and
    // the three refused inputs after it must leave it in place. Changing the order changes the
    // expected values.
    for (const Case &c : {Case{"INT", "INT"}, Case{"MyType", "MyType"}, Case{"two words", "MyType"},
                          Case{"1st", "MyType"}, Case{"", "MyType"}}) {
        edit->setText(QString::fromLatin1(c.typed));
        // setText does not emit editingFinished, so the test emits it as Enter or loss of focus
        // would.
        emit edit->editingFinished();
        EXPECT_EQ(fc->returnType(), QString::fromLatin1(c.stored)) << c.typed;
        // A refused text is also replaced in the field, so the edit shows again what the function
        // really holds.
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.stored));
    }
}

TEST_F(PouEditorTest, DragHandleFollowsARenameAndOnlyTheLeftButtonDrags)
{
    PlcPou *fc = project->addCfcFunction("Scale");
    std::unique_ptr<PlcPouEditor> base = editorOf(fc);
    DraggableButton *button = static_cast<PouFcEditor *>(base.get())->dragButton();
    fc->rename(QStringLiteral("Scale2"));
    // The rename alone does not reach the tool tip; it is made again when the pointer enters the
    // button, which the Enter event below imitates.
    EXPECT_EQ(button->toolTip(), QStringLiteral("Return:Scale"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Return:Scale2"));
    press(button, Qt::RightButton);
    EXPECT_TRUE(drags.isEmpty());
    press(button, Qt::LeftButton);
    // The drag carries the bare function name, without the "Return:" of the tool tip, and the name
    // is the one after the rename.
    EXPECT_EQ(drags, QStringList{"Scale2"});
    // The window keeps the name of its making.
    EXPECT_EQ(base->windowTitle(), QStringLiteral("Scale"));
}

TEST_F(PouEditorTest, EditorOutlivingItsPouIgnoresLateEdits)
{
    PlcPou *fc = project->addCfcFunction("Scale");
    std::unique_ptr<PlcPouEditor> base = editorOf(fc);
    project->deletePou(fc);
    // The editor must notice the deletion by itself: its pointer to the POU reads null afterwards
    // instead of dangling.
    EXPECT_EQ(base->pou(), nullptr);
    QLineEdit *edit = static_cast<PouFcEditor *>(base.get())->returnTypeEdit();
    edit->setText(QStringLiteral("INT"));
    emit edit->editingFinished(); // nothing to change, and no crash
}

TEST_F(PouEditorTest, TableViewShowsTheVariablesAndTheBodyViewTheElements)
{
    PlcPou *main = project->findPou("main");
    main->addVariable(QStringLiteral("Lamp"), QStringLiteral("BOOL"));
    QDomElement fbd = main->bodyManager()->bodyElement();
    QDomDocument doc = fbd.ownerDocument();
    QDomElement block = doc.createElement(QStringLiteral("block"));
    block.setAttribute(QStringLiteral("typeName"), QStringLiteral("TON"));
    block.setAttribute(QStringLiteral("instanceName"), QStringLiteral("T1"));
    // QDomElement is a handle to shared data, so appending here changes the body the manager
    // holds. It is done before the editor is made, so the body view finds the block when it is
    // built.
    fbd.appendChild(block);
    std::unique_ptr<PlcPouEditor> editor = editorOf(main);
    auto *table = qobject_cast<QTableView *>(editor->varTableView());
    ASSERT_NE(table, nullptr);
    QAbstractItemModel *model = table->model();
    // Only Lamp is there, so a new main program starts without variables.
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // Row headers count from 0, not from 1 as Qt does by default.
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toInt(), 0);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("Lamp"));
    main->addVariable(QStringLiteral("Count"), QStringLiteral("INT"));
    // The row appears in the open editor: the model follows the variable table without a new view.
    EXPECT_EQ(model->rowCount(), 2);
    main->variableTableManager()->selectVariable(QStringLiteral("Count"));
    ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 1);
    // An unknown name leaves the selection as it was, so row 1, Count, stays selected.
    main->variableTableManager()->selectVariable(QStringLiteral("None"));
    EXPECT_EQ(table->selectionModel()->selectedRows().first().row(), 1);
    auto *body = qobject_cast<PlainBodyView *>(editor->bodyView());
    ASSERT_NE(body, nullptr);
    // The instance name comes first and the type second, taken from the two attributes set above.
    EXPECT_EQ(body->shownTexts(), QStringList{"T1 : TON"});
}
