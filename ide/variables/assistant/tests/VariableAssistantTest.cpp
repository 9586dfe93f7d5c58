// The variable assistant: its tree of the project, the selection dialog's
// models and filters, and the cycle check that guards both.
#include "AssistantFixture.h"

#include "variables/assistant/GLVarTree.h"
#include "variables/assistant/VarAssistantDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTreeView>

namespace {
// Looks at direct children and gives the first match or null. A null node is allowed, so calls can
// be nested without a check between them.
IGLNode *childNamed(IGLNode *node, const QString &name)
{
    for (int i = 0; node && i < node->childCount(); ++i) {
        if (node->child(i)->name() == name)
            return node->child(i);
    }
    return nullptr;
}

QStringList childNames(IGLNode *node)
{
    QStringList names;
    for (int i = 0; node && i < node->childCount(); ++i)
        names << node->child(i)->name();
    return names;
}

// The model index of the node reached by the names, from the top-level rows.
QModelIndex indexAt(QAbstractItemModel *model, const QStringList &names, int column = 0)
{
    // Each name is sought in column 0 under the row found before it; the wanted column is taken
    // from the last row at the end.
    QModelIndex parent;
    QModelIndex found;
    for (const QString &name : names) {
        found = QModelIndex();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex candidate = model->index(row, 0, parent);
            if (candidate.data().toString() == name) {
                found = candidate;
                break;
            }
        }
        // A missing level ends the walk with an invalid index, which the filter tests read as a
        // hidden row.
        if (!found.isValid())
            return QModelIndex();
        parent = found;
    }
    return found.sibling(found.row(), column);
}
} // namespace

class VariableAssistantTest : public AssistantFixture
{
protected:
    // Gives the tests a block with one elementary member and one of its own type, a program with
    // an instance f between two elementary variables, and a global table with one of each.
    void SetUp() override
    {
        AssistantFixture::SetUp();
        motor = newFunctionBlock(QStringLiteral("Motor"));
        ASSERT_NE(motor, nullptr);
        motor->addVariable(QStringLiteral("speed"), QStringLiteral("INT"));
        // Written in other case: the exact-name cycle check lets it pass.
        motor->addVariable(QStringLiteral("self"), QStringLiteral("MOTOR"));
        program()->addVariable(QStringLiteral("x"), QStringLiteral("INT"));
        // The type is written in lower case, yet the tree must open f as an instance of Motor.
        program()->addVariable(QStringLiteral("f"), QStringLiteral("motor"));
        program()->addVariable(QStringLiteral("flag"), QStringLiteral("BOOL"));
        addGlobal(globalList(), QStringLiteral("g"), QStringLiteral("BOOL"));
        addGlobal(globalList(), QStringLiteral("gm"), QStringLiteral("Motor"));
    }

    VariableAssistant *assistant() const { return variableAssistant.get(); }

    PlcPou *motor = nullptr;
};

TEST_F(VariableAssistantTest, TreeOpensInstancesUpAndStopsAtABlockHoldingItselfInOtherCase)
{
    // refreshTree() is false on a cycle, so this also shows that MOTOR inside Motor is not taken
    // for one.
    ASSERT_TRUE(assistant()->refreshTree());
    IGLNode *root = assistant()->tree()->root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), QStringLiteral("root"));
    EXPECT_EQ(root->nodeType(), IGLNode::TableKind);
    // Neither the function block nor the task branch is offered.
    EXPECT_EQ(childNames(root).mid(0, 2), (QStringList {"main", "Global Variable Tables"}));
    EXPECT_FALSE(childNames(root).contains(QStringLiteral("Motor")));
    EXPECT_FALSE(childNames(root).contains(QStringLiteral("Tasks")));

    IGLNode *main = childNamed(root, QStringLiteral("main"));
    EXPECT_EQ(static_cast<GLTableNode *>(main)->tableType(), QStringLiteral("Program"));
    EXPECT_EQ(childNames(main), (QStringList {"x", "f", "flag"}));
    IGLNode *f = childNamed(main, QStringLiteral("f"));
    EXPECT_EQ(f->nodeType(), IGLNode::InstanceKind);
    EXPECT_EQ(childNames(f), (QStringList {"speed", "self"}));
    // self has the type it sits in. Opening it would never end, so the tree must leave it as a
    // plain variable without children.
    IGLNode *self = childNamed(f, QStringLiteral("self"));
    EXPECT_EQ(self->nodeType(), IGLNode::VariableKind);
    EXPECT_EQ(self->childCount(), 0);
    EXPECT_EQ(main->indexOf(f), 1);
    EXPECT_EQ(f->parent(), main);
    // indexOf() looks at direct children: self is below f, not directly below main.
    EXPECT_EQ(main->indexOf(self), -1);

    IGLNode *gvl = childNamed(childNamed(root, QStringLiteral("Global Variable Tables")), globalList()->tableName());
    ASSERT_NE(gvl, nullptr);
    EXPECT_EQ(childNames(gvl), (QStringList {"g", "gm"}));
    // An instance in the global table opens as well: gm has speed and self.
    EXPECT_EQ(childNamed(gvl, QStringLiteral("gm"))->childCount(), 2);
}

TEST_F(VariableAssistantTest, FullPathGivesProgramInstanceMemberAndBarePathOnlyElementaryProgramVariables)
{
    VarAssistantDialog *dialog = assistant()->showDialog(true);
    ASSERT_NE(dialog, nullptr);
    VarAssistantModel *model = assistant()->model();
    // A click in any column of the row counts.
    dialog->on_treeView_clicked(
        assistant()->filterModel()->mapFromSource(indexAt(model, {"main", "f", "speed"}, 2)));
    EXPECT_EQ(dialog->varName(), QStringLiteral("main.f.speed"));
    EXPECT_EQ(dialog->dataType(), QStringLiteral("INT"));
    dialog->on_treeView_clicked(assistant()->filterModel()->mapFromSource(indexAt(model, {"main", "f"})));
    // An instance is no variable to pick, so the earlier choice is emptied rather than kept.
    EXPECT_EQ(dialog->varName(), QString());
    EXPECT_EQ(dialog->dataType(), QString());
    const QModelIndex g = indexAt(model, {"Global Variable Tables", globalList()->tableName(), "g"});
    dialog->on_treeView_clicked(assistant()->filterModel()->mapFromSource(g));
    // A global is named without its table, in full-path mode too.
    EXPECT_EQ(dialog->varName(), QStringLiteral("g"));
    EXPECT_EQ(model->selectedPath(indexAt(model, {"Global Variable Tables", globalList()->tableName(), "gm", "speed"})),
              QStringLiteral("gm.speed"));

    // The rename field asks for bare names: programs show their elementary variables only.
    EXPECT_EQ(assistant()->showDialog(false), dialog);
    // The same dialog comes back reset, so the pick made above is gone.
    EXPECT_TRUE(dialog->varName().isEmpty());
    IGLNode *main = childNamed(assistant()->tree()->root(), QStringLiteral("main"));
    // f is an instance and drops out; x and flag stay.
    EXPECT_EQ(childNames(main), (QStringList {"x", "flag"}));
    EXPECT_TRUE(static_cast<GLTableNode *>(main)->tableType().isEmpty());
    EXPECT_EQ(model->selectedPath(indexAt(model, {"main", "x"})), QStringLiteral("x"));
    // showDialog() puts the mode back to true after a bare-name request.
    EXPECT_TRUE(assistant()->fullPathMode());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(VariableAssistantTest, FieldsFollowTheCurrentRowAlsoFromTheKeyboard)
{
    VarAssistantDialog *dialog = assistant()->showDialog(true);
    ASSERT_NE(dialog, nullptr);
    const QModelIndex x = assistant()->filterModel()->mapFromSource(indexAt(assistant()->model(), {"main", "x"}));
    // Moves the current row without a click, as the arrow keys do; the fields must follow it.
    dialog->treeView()->setCurrentIndex(x);
    EXPECT_EQ(dialog->varName(), QStringLiteral("main.x"));
    EXPECT_EQ(dialog->dataType(), QStringLiteral("INT"));
}

TEST_F(VariableAssistantTest, FiltersHideOtherTypesAndNamesButKeepBranches)
{
    VarAssistantDialog *dialog = assistant()->showDialog(true);
    ASSERT_NE(dialog, nullptr);
    QAbstractItemModel *filter = assistant()->filterModel();
    EXPECT_EQ(dialog->dataTypeCombo()->count(), 17);
    EXPECT_EQ(dialog->dataTypeCombo()->itemText(12), QStringLiteral("STRING"));
    dialog->dataTypeCombo()->setCurrentText(QStringLiteral("INT"));
    EXPECT_TRUE(indexAt(filter, {"main", "x"}).isValid());
    EXPECT_FALSE(indexAt(filter, {"main", "flag"}).isValid());
    // f is of type motor, not INT, but must stay for speed to be reachable.
    EXPECT_TRUE(indexAt(filter, {"main", "f", "speed"}).isValid());
    // Branches stay while they have children; the empty task-less "Tasks" is not in the tree at all.
    EXPECT_TRUE(indexAt(filter, {"Global Variable Tables"}).isValid());

    // Entry 0 filters no type, so the name filter is tested alone.
    dialog->dataTypeCombo()->setCurrentIndex(0);
    // F finds f and flag whatever the case, while speed and x hold no such letter.
    dialog->nameFilterEdit()->setText(QStringLiteral("F"));
    EXPECT_TRUE(indexAt(filter, {"main", "f"}).isValid());
    EXPECT_FALSE(indexAt(filter, {"main", "f", "speed"}).isValid());
    EXPECT_TRUE(indexAt(filter, {"main", "flag"}).isValid());
    EXPECT_FALSE(indexAt(filter, {"main", "x"}).isValid());
    // speed and self would both match s, but f does not.
    dialog->nameFilterEdit()->setText(QStringLiteral("s"));
    // An instance that does not match hides its members too.
    EXPECT_FALSE(indexAt(filter, {"main", "f"}).isValid());

    // Clears both filters, so x, hidden a moment ago, is there again.
    dialog->reset();
    EXPECT_EQ(dialog->dataTypeCombo()->currentIndex(), 0);
    EXPECT_TRUE(dialog->nameFilterEdit()->text().isEmpty());
    EXPECT_TRUE(indexAt(filter, {"main", "x"}).isValid());
}

TEST_F(VariableAssistantTest, CycleRefusesTheDialogWithItsMessage)
{
    // A block with a member of its own type, in the same spelling this time, is a cycle of one.
    PlcPou *loop = newFunctionBlock(QStringLiteral("Loop"));
    ASSERT_NE(loop, nullptr);
    loop->addVariable(QStringLiteral("inner"), QStringLiteral("Loop"));
    EXPECT_TRUE(assistant()->checkDataTypeCycles());
    EXPECT_EQ(assistant()->showDialog(true), nullptr);
    // One message from the direct check and one from showDialog(), which checks again by itself.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.at(1), QStringLiteral("Error: Cycular dependency in data types!\nLoop->Loop;\nPlease resolve this issue first!"));
    // The text alone, for two cycles: each gets a line that ends with the name it began with.
    EXPECT_EQ(VariableAssistant::cycleMessage({{"A", "B"}, {"C"}}),
              QStringLiteral("Cycular dependency in data types!\nA->B->A;\nC->C;\nPlease resolve this issue first!"));
}

TEST_F(VariableAssistantTest, UnboundOrClosedProjectGivesNoDialogAndNoPou)
{
    // MOTOR finds Motor: the lookup ignores case.
    EXPECT_EQ(assistant()->findPou(QStringLiteral("MOTOR")), motor);
    assistant()->setProject(nullptr, nullptr);
    EXPECT_EQ(assistant()->showDialog(true), nullptr);
    EXPECT_EQ(assistant()->findPou(QStringLiteral("Motor")), nullptr);
    // No project means no cycle, not an error.
    EXPECT_FALSE(assistant()->checkDataTypeCycles());
    assistant()->setProject(project, &prompts);
    // The assistant holds the project through a QPointer, which turns null when the project is
    // deleted; no call tells it so.
    manager.reset(); // the project goes without an unbinding
    EXPECT_EQ(assistant()->project(), nullptr);
    EXPECT_EQ(assistant()->showDialog(true), nullptr);
    // None of the refusals above may raise a message.
    EXPECT_TRUE(errors.isEmpty());
}

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    // The platform has to be set before QApplication reads it on construction; offscreen lets the
    // dialogs run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
