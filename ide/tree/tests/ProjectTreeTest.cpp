/*
 * Drives the tree of a freshly created project through real widgets: item order, drags and drops,
 * context menus, and the rename, describe, export and delete actions of POU and folder nodes. The
 * tests start from the fixture's new manager and script the prompt answers, then call a node's
 * action and check the item texts, the collected warnings and questions, or the written file. An
 * answer has to be set before the action that asks for it, because the prompts call back into the
 * fixture while the action runs. The warning and question lists keep growing within a test until
 * it clears them, so several counts below include earlier steps.
 */
#include "TreeFixture.h"

#include <QLabel>
#include <QTextEdit>

namespace {
using ProjectTreeTest = TreeFixture;
} // namespace


TEST_F(ProjectTreeTest, ANewProjectShowsItsBranchesInTheOrderOfTheirItemTypes)
{
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(root->text(0), QStringLiteral("P.vantrelprj"));
    EXPECT_EQ(root->toolTip(0), path);
    EXPECT_EQ(childTexts(root), (QStringList{"main", "Global Variable Tables", "IoMapping(View)", "Field(View)",
                                             "Expansion Module Status", "Modbus Diagnosis", "System Variables",
                                             "Tasks"}));
    // Clearing the selection leaves Qt's current index alone, so type 0 and a null component are
    // expected from a tree with nothing selected, whatever item was current before.
    tree.clearSelection();
    EXPECT_EQ(tree.currentItemType(), 0);
    EXPECT_EQ(tree.currentComponent(), nullptr);
    // Making an item current also selects it. The item type (2) and the component type (3) are
    // separate numberings of the same root node.
    tree.setCurrentItem(root);
    EXPECT_EQ(tree.currentItemType(), 2);
    ASSERT_NE(tree.currentComponent(), nullptr);
    EXPECT_EQ(tree.currentComponent()->componentType(), 3);
}

TEST_F(ProjectTreeTest, PousSortAmongTheirOwnKindIgnoringCase)
{
    // The names come in mixed case and out of order. A plain character comparison would put GAMMA
    // before beta, because capitals have the lower codes; ignoring case gives Alpha2, beta, GAMMA,
    // main.
    newPou(QStringLiteral("GAMMA"), 5);
    newPou(QStringLiteral("beta"), 5);
    newPou(QStringLiteral("Alpha2"), 5);
    newPou(QStringLiteral("aFun"), 3);
    newPou(QStringLiteral("Zblock"), 4);
    // The fixture's newPou() does not place its node in the tree, so that is done here. The
    // project's own main already sits under the root and is skipped.
    for (PouComponent *node : manager->pouComponents())
        if (node->treeItem()->parent() != root)
            insertChildItemSorted(root, node->treeItem());
    // The last name in the alphabet still lands first, because the kind is compared before the
    // name: folders, then programs, functions and function blocks.
    newFolder(root, QStringLiteral("zzz"));
    // Seven entries are one folder, four programs, one function and one function block; the fixed
    // branches after them are left out.
    EXPECT_EQ(childTexts(root).mid(0, 7),
              (QStringList{"zzz", "Alpha2", "beta", "GAMMA", "main", "aFun", "Zblock"}));
}

TEST_F(ProjectTreeTest, DragsCarryThePayloadOfTheirNodeAndOnlyTheCopyAction)
{
    newPou(QStringLiteral("Fun"), 3);
    newPou(QStringLiteral("Blk"), 4);
    for (PouComponent *node : manager->pouComponents())
        insertChildItemSorted(root, node->treeItem());
    ProjectFolderComponent *folder = newFolder(root, QStringLiteral("F"));
    // An empty format list means that the item must not give any drag data. For a POU the first
    // format is the one that carries its name; a folder has no such format, so its name stays
    // empty and is not checked.
    struct Case
    {
        QTreeWidgetItem *item;
        QStringList formats;
        QByteArray nodeType;
        QString name;
    };
    const QList<Case> cases = {
        {pouNamed("Fun")->treeItem(), {"newBlock", "NODE_TYPE"}, "FC_NODE", "Fun"},
        {pouNamed("Blk")->treeItem(), {"newBlock", "NODE_TYPE"}, "FB_NODE", "Blk"},
        {pouNamed("main")->treeItem(), {"newProgramInstance", "NODE_TYPE"}, "PROGRAM_NODE", "main"},
        {folder->treeItem(), {"NODE_TYPE"}, "FOLDER_NODE", QString()},
        {root, {}, QByteArray(), QString()},
        {root->child(root->childCount() - 1), {}, QByteArray(), QString()}, // "Tasks"
        {manager->globalRootComponent()->treeItem(), {}, QByteArray(), QString()},
    };
    for (const Case &c : cases) {
        tree.setCurrentItem(c.item);
        // The caller owns the returned payload, so it is held in a unique_ptr for each round.
        std::unique_ptr<QMimeData> data(tree.dragData());
        if (c.formats.isEmpty()) {
            EXPECT_EQ(data, nullptr) << c.item->text(0).toStdString();
            continue;
        }
        ASSERT_NE(data, nullptr) << c.item->text(0).toStdString();
        QStringList formats = data->formats();
        formats.sort();
        // Both sides are sorted because the order of the formats does not matter. The sorting is
        // done on a copy: c.formats must keep its order, since its first entry is read as the name
        // stream below.
        QStringList expected = c.formats;
        expected.sort();
        EXPECT_EQ(formats, expected);
        EXPECT_EQ(data->data("NODE_TYPE"), c.nodeType);
        if (!c.name.isEmpty())
            EXPECT_EQ(streamedText(data.get(), c.formats.first()), c.name);
    }
}

TEST_F(ProjectTreeTest, ADropMovesOnlyTheSelectedItemOfTheKindThePayloadNames)
{
    // The cases below all start from one arrangement: main and A under the root, B under A.
    ProjectFolderComponent *a = newFolder(root, QStringLiteral("A"));
    ProjectFolderComponent *b = newFolder(a->treeItem(), QStringLiteral("B"));
    PouComponent *main = pouNamed("main");
    std::unique_ptr<QMimeData> program(main->createMimeData());
    // The payload is made from A but also serves the cases that move B. It only has to name the
    // kind; which item moves is decided by the source argument.
    std::unique_ptr<QMimeData> folder(a->createMimeData());
    // Data under a familiar format is not enough: without NODE_TYPE the drop is refused.
    QMimeData foreign;
    foreign.setData("newBlock", "x");
    struct Case
    {
        ForProjectTreeInterface *target;
        TreeItemWithComponent *source;
        const QMimeData *data;
        bool accepted;
    };
    const QList<Case> cases = {
        {a, main->treeItem(), program.get(), true},
        {manager->projectInfoComponent(), main->treeItem(), program.get(), false}, // already there
        {a, a->treeItem(), folder.get(), false},                                    // onto itself
        {b, a->treeItem(), folder.get(), false},                                    // into its own child
        {a, b->treeItem(), folder.get(), false},                                    // already there
        {manager->projectInfoComponent(), a->treeItem(), folder.get(), false},      // already there
        {manager->projectInfoComponent(), b->treeItem(), folder.get(), true},
        {a, main->treeItem(), folder.get(), false},   // a program selected, a folder named
        {a, b->treeItem(), program.get(), false},     // a folder selected, a program named
        {a, main->treeItem(), &foreign, false},       // no NODE_TYPE
        {a, nullptr, program.get(), false},
        {pouNamed("main"), b->treeItem(), folder.get(), false}, // nothing drops onto a POU
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.target->canDrop(c.source, c.data), c.accepted);

    // The drop is carried out with the pair that canDrop() accepted in the first case.
    a->dropItem(main->treeItem(), program.get());
    EXPECT_EQ(main->treeItem()->parent(), a->treeItem());
    // A refused drop moves nothing.
    b->dropItem(a->treeItem(), folder.get());
    // Dropping A into its own child B would cut both off from the root. dropItem() is called
    // directly here, so it has to refuse by itself and cannot count on a canDrop() call before it.
    EXPECT_EQ(a->treeItem()->parent(), root);
}

TEST_F(ProjectTreeTest, TheMenusOfferTheirEntriesInOrder)
{
    // Plain text on the clipboard is not a POU, so the paste entry is shown but disabled, which
    // menuEntries() marks with the trailing exclamation mark.
    QApplication::clipboard()->setText(QStringLiteral("text"));
    EXPECT_EQ(menuEntries(prompts, [&] { manager->projectInfoComponent()->showContextMenu(QPoint(10, 10)); }),
              (QStringList{"New program", "New function", "New function block", "New folder", "Paste Pou!", "-",
                           "Import pous"}));
    ProjectFolderComponent *folder = newFolder(root, QStringLiteral("F"));
    // After a POU has been copied the paste entry is enabled. In a folder's menu it stands at the
    // end and not in fifth place as in the root's menu.
    manager->copyPou(QStringLiteral("main"));
    EXPECT_EQ(menuEntries(prompts, [&] { folder->showContextMenu(QPoint(10, 10)); }),
              (QStringList{"New program", "New function", "New function block", "New folder", "-",
                           "Export to library", "Import pous", "-", "Rename", "Delete", "Paste Pou"}));
    EXPECT_EQ(menuEntries(prompts, [&] { pouNamed("main")->showContextMenu(QPoint(10, 10)); }),
              (QStringList{"Rename", "Edit Description", "Copy", "Delete", "Close Window", "-",
                           "Export to library"}));
    // An empty clipboard disables pasting again. Index 4 is the fifth entry, and value() yields an
    // empty string if the menu is shorter, so the check fails without reading past the end.
    QApplication::clipboard()->clear();
    EXPECT_EQ(menuEntries(prompts, [&] { manager->projectInfoComponent()->showContextMenu(QPoint(10, 10)); }).value(4),
              QStringLiteral("Paste Pou!"));
}

TEST_F(ProjectTreeTest, APouIsRenamedDescribedClosedAndDeletedThroughItsNode)
{
    PouComponent *main = pouNamed("main");
    // The new name differs from the old one only in case. It must be accepted without a warning,
    // so the POU may not count as a duplicate of itself.
    answerText(QStringLiteral("MAIN"));
    EXPECT_TRUE(main->renameAction());
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(main->treeItem()->text(0), QStringLiteral("MAIN"));
    // The dialog is cancelled although it holds a text: the action reports false, and neither the
    // name nor the warnings change.
    answerText(QStringLiteral("ignored"), false);
    EXPECT_FALSE(main->renameAction());
    EXPECT_EQ(main->treeItem()->text(0), QStringLiteral("MAIN"));
    EXPECT_TRUE(warnings.isEmpty());

    // Stands in for the user in the description dialog: it checks the name shown, fills in the
    // text, and accepts before returning, so that result() gives the accepted code.
    prompts.onExec = [](QDialog *dialog) {
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("label_pouName"))->text(), QStringLiteral("MAIN"));
        dialog->findChild<QTextEdit *>()->setPlainText(QStringLiteral("pumps water"));
        dialog->accept();
        return dialog->result();
    };
    main->editPouDescription();
    // The description is stored once in the POU and shown again as the item's tooltip.
    EXPECT_EQ(main->plcPou()->documentation(), QStringLiteral("pumps water"));
    EXPECT_EQ(main->treeItem()->toolTip(0), QStringLiteral("pumps water"));

    main->doubleClicked();
    ASSERT_EQ(area.subWindowList().size(), 1);
    // Refusing the close question must leave the window open.
    closeAnswer = false;
    main->closeMdiWindow();
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(questions, QStringList{"close"});
    closeAnswer = true;
    main->closeMdiWindow();
    // Lets closing work that was posted to the event loop finish before the windows are counted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.subWindowList().isEmpty());

    // The window is opened again so that the delete meets an open one. The questions are cleared
    // because the two close attempts above have already added entries.
    main->doubleClicked();
    questions.clear();
    questionAnswer = false;
    EXPECT_FALSE(main->deleteMyselfAction());
    // A refused delete keeps the very same node, not a new one of the same name.
    EXPECT_EQ(pouNamed("MAIN"), main);
    questionAnswer = true;
    EXPECT_TRUE(main->deleteMyselfAction());
    EXPECT_EQ(questions.size(), 2); // the two delete questions, no close question
    EXPECT_EQ(pouNamed("MAIN"), nullptr);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_FALSE(childTexts(root).contains(QStringLiteral("MAIN")));
}

TEST_F(ProjectTreeTest, APouExportsAsALibraryAndAFailedWriteWarns)
{
    PouComponent *main = pouNamed("main");
    fileAnswer = dir.path() + QStringLiteral("/main.poulib");
    main->exportLibrary();
    QFile file(fileAnswer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    // The start is compared as raw bytes, because a parser would accept the file without the
    // declaration as well.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(text));
    EXPECT_EQ(doc.documentElement().firstChildElement("pous").elementsByTagName("pou").size(), 1);
    EXPECT_TRUE(warnings.isEmpty());

    // The directory does not exist, so the file cannot be opened for writing and one warning is
    // given.
    fileAnswer = dir.path() + QStringLiteral("/missing/main.poulib");
    main->exportLibrary();
    EXPECT_EQ(warnings.size(), 1);
    // An empty file name is what a cancelled dialog returns. That is no failure, so the count
    // stays at the one warning from before.
    fileAnswer.clear();
    main->exportLibrary();
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(ProjectTreeTest, FoldersDeleteWithOrWithoutTheirContents)
{
    ProjectFolderComponent *emptyFolder = newFolder(root, QStringLiteral("Empty"));
    emptyFolder->deleteAction();
    // With nothing inside there is nothing to decide, so the folder goes without a question.
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(childTexts(root).contains(QStringLiteral("Empty")));

    // Builds Outer with Inner and main inside, and the function Fun inside Inner, so that both a
    // nested folder and POUs at two depths are affected.
    ProjectFolderComponent *outer = newFolder(root, QStringLiteral("Outer"));
    ProjectFolderComponent *inner = newFolder(outer->treeItem(), QStringLiteral("Inner"));
    PouComponent *fun = newPou(QStringLiteral("Fun"), 3);
    insertChildItemSorted(inner->treeItem(), fun->treeItem());
    PouComponent *main = pouNamed("main");
    moveTreeItem(outer->treeItem(), main->treeItem());

    // The three answers are tried in turn on what the last one left: Cancel keeps everything, No
    // removes only the folder, Ok removes its contents too.
    deleteAnswer = QMessageBox::Cancel;
    outer->deleteAction();
    EXPECT_EQ(questions, QStringList{"Do you want to delete all objects int this folder?"});
    EXPECT_EQ(childTexts(outer->treeItem()), (QStringList{"Inner", "main"}));

    deleteAnswer = QMessageBox::No;
    outer->deleteAction();
    // The children of Outer moved up to its parent. Inner and main now lead the root, with Fun
    // still inside Inner.
    EXPECT_EQ(childTexts(root).mid(0, 2), (QStringList{"Inner", "main"}));
    EXPECT_NE(pouNamed("main"), nullptr);

    deleteAnswer = QMessageBox::Ok;
    questions.clear();
    inner->deleteAction();
    EXPECT_EQ(questions.size(), 1); // the POU goes without its own question
    EXPECT_EQ(pouNamed("Fun"), nullptr);
    // The POU has to leave the project as well as the tree, otherwise it would still be saved.
    EXPECT_EQ(manager->project()->findPou(QStringLiteral("Fun")), nullptr);
    EXPECT_EQ(childTexts(root).first(), QStringLiteral("main"));
}

TEST_F(ProjectTreeTest, FoldersRenameFreelyAndExportTheirPousDepthFirst)
{
    ProjectFolderComponent *folder = newFolder(root, QStringLiteral("Lib"));
    ProjectFolderComponent *other = newFolder(root, QStringLiteral("Other"));
    // A folder name is taken as typed: the spaces around it stay, and a sibling with a similar
    // name is no obstacle.
    answerText(QStringLiteral("  Other  "));
    folder->renameAction();
    EXPECT_EQ(folder->treeItem()->text(0), QStringLiteral("  Other  "));
    answerText(QStringLiteral("x"), false);
    other->renameAction();
    EXPECT_EQ(other->treeItem()->text(0), QStringLiteral("Other"));

    // Nothing below: no dialog, no file.
    fileAnswer = dir.path() + QStringLiteral("/none.poulib");
    folder->exportFloderPou();
    EXPECT_FALSE(QFile::exists(fileAnswer));

    // The POUs are made in the order F, B and spread over two levels, with main moved in last, so
    // the expected order cannot come from the order of creation.
    ProjectFolderComponent *sub = newFolder(folder->treeItem(), QStringLiteral("Sub"));
    insertChildItemSorted(sub->treeItem(), newPou(QStringLiteral("F"), 3)->treeItem());
    insertChildItemSorted(folder->treeItem(), newPou(QStringLiteral("B"), 4)->treeItem());
    moveTreeItem(folder->treeItem(), pouNamed("main")->treeItem());
    fileAnswer = dir.path() + QStringLiteral("/lib.poulib");
    folder->exportFloderPou();
    QFile file(fileAnswer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(file.readAll()));
    const QDomNodeList pous = doc.documentElement().firstChildElement("pous").elementsByTagName("pou");
    QStringList names;
    for (int i = 0; i < pous.size(); ++i)
        names << pous.at(i).toElement().attribute("name");
    // The subfolder sorts first and is walked before its siblings, which gives F. Then come the
    // program main and the function block B, in tree order by kind.
    EXPECT_EQ(names, (QStringList{"F", "main", "B"}));
    fileAnswer = dir.path() + QStringLiteral("/missing/lib.poulib");
    folder->exportFloderPou();
    // The only warning of the whole test, so the renames and the two earlier exports gave none.
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(ProjectTreeTest, FoldersAndPousMadeByTheMenusSurviveSaveAndReopen)
{
    ProjectFolderComponent *folder = newFolder(root, QStringLiteral("Pumps"));
    answerNewPou(QStringLiteral("Valve"));
    // Valve and Deep are made by the folder's own menu actions, which must place them below that
    // folder; the test does not insert them itself.
    ASSERT_NE(folder->newFb(), nullptr);
    answerText(QStringLiteral("Deep"));
    auto *deep = static_cast<ProjectFolderComponent *>(folder->newFolder());
    ASSERT_NE(deep, nullptr);
    std::unique_ptr<QMimeData> program(pouNamed("main")->createMimeData());
    ASSERT_TRUE(deep->canDrop(pouNamed("main")->treeItem(), program.get()));
    deep->dropItem(pouNamed("main")->treeItem(), program.get());
    // The manager is replaced here, so folder and deep must not be used afterwards. The checks go
    // through root, which reopen() sets anew.
    reopen();
    ASSERT_EQ(childTexts(root).first(), QStringLiteral("Pumps"));
    QTreeWidgetItem *pumps = root->child(0);
    EXPECT_EQ(childTexts(pumps), (QStringList{"Deep", "Valve"}));
    EXPECT_EQ(childTexts(pumps->child(0)), QStringList{"main"});
    // Just main and Valve: reopening neither lost a POU nor loaded one twice.
    EXPECT_EQ(manager->pouComponents().size(), 2);
}
