// The project manager of a new project on a real tree widget and MDI area, with
// the dialogs answered by the test.
#pragma once

#include "core/HandleSubWindow.h"
#include "core/MdiSubWindowWithComponent.h"
#include "tree/PouComponent.h"
#include "project/PouInterfaceStore.h"
#include "project/ui/tests/NewPouAnswer.h"
#include "project/Project.h"
#include "tree/ProjectFolderComponent.h"
#include "tree/ProjectInfoComponent.h"
#include "tree/ProjectManager.h"
#include "tree/ProjectTreeWidget.h"
#include "tree/VariableBranchComponents.h"
#include "project/plc_pou.h"
#include "core/tests/ScriptedPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

// Lists the direct children only, in their current order in the tree; deeper levels are not
// visited.
inline QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Reads a name back the way the nodes write it, as a QString in a QDataStream. If the format is
// absent the byte array is empty, the read fails and the result is an empty string.
inline QString streamedText(const QMimeData *data, const QString &format)
{
    QDataStream stream(data->data(format));
    QString text;
    stream >> text;
    return text;
}

// The entries of the menu that show() opens through prompts ("-" for a separator,
// a trailing "!" for a disabled one); the menu is dismissed.
inline QStringList menuEntries(ScriptedPrompts &prompts, const std::function<void()> &show)
{
    QStringList entries;
    prompts.onMenu = [&entries](QMenu *menu) -> QAction * {
        for (QAction *action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-")
                                              : action->text() + (action->isEnabled() ? QString() : QStringLiteral("!")));
        return nullptr;
    };
    show();
    // The callback refers to the local list, so it must be removed before this function returns.
    prompts.onMenu = nullptr;
    return entries;
}

// Gives each test its own project in a temporary directory. The prompt callbacks read the answer
// fields at the time of the question, so a test can change an answer between two actions.
class TreeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + QStringLiteral("/P.vantrelprj");
        // A bare project document with the properties element the manager is given. Both are
        // members because reopen() passes the same element again.
        QDomElement top = projectFile.createElement(QStringLiteral("project"));
        projectFile.appendChild(top);
        properties = projectFile.createElement(QStringLiteral("prjProperties"));
        top.appendChild(properties);
        area.resize(800, 600);
        area.show();
        tree.show();
        tree.setPrompts(&prompts);
        prompts.onWarning = [this](const QString &, const QString &text) { warnings << text; };
        // The three questions differ by their buttons: close, folder delete, confirmation.
        prompts.onQuestion = [this](const QString &, const QString &text, QMessageBox::StandardButtons buttons) {
            // Close is recognized by exactly Yes and No, so this comparison must come before the
            // looser test for No below. A set such as Ok, No and Cancel fails here and is then
            // taken as the folder question.
            if (buttons == (QMessageBox::Yes | QMessageBox::No)) {
                questions << QStringLiteral("close");
                return closeAnswer ? QMessageBox::Yes : QMessageBox::No;
            }
            questions << text;
            if (buttons.testFlag(QMessageBox::No))
                return deleteAnswer;
            return questionAnswer ? QMessageBox::Ok : QMessageBox::Cancel;
        };
        prompts.onOpenFile = [this](const QString &, const QString &, const QString &) { return fileAnswer; };
        // Open and save share one answer, so a test can export to a file and import it again
        // without setting the name twice.
        prompts.onSaveFile = prompts.onOpenFile;
        manager.reset(
            ProjectManager::createProject(path, &tree, &area, nullptr, properties, nullptr, &store, &prompts));
        ASSERT_NE(manager, nullptr);
        root = manager->projectInfoComponent()->treeItem();
    }

    void TearDown() override
    {
        // The manager goes first, while the tree, area, store and prompts it was given still
        // exist.
        manager.reset();
    }

    void reopen()
    {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(manager->saveProject());
        // The old manager must be gone before the next one fills the same tree. With a single
        // reset() the new project would be opened while the old one still existed.
        manager.reset();
        QString password, error;
        manager.reset(
            ProjectManager::openProject(path, password, &tree, &area, nullptr, properties, &error, &store, &prompts));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        root = manager->projectInfoComponent()->treeItem();
    }

    // Kind 3 makes a function, 4 a function block, any other number a program. The caller places
    // the node in the tree.
    PouComponent *newPou(const QString &name, int kind)
    {
        answerNewPou(name);
        switch (kind) {
        case 3: return manager->newFunction();
        case 4: return manager->newFunctionBlock();
        default: return manager->newProgram();
        }
    }

    // Compares names exactly, including case, and returns null if none matches. Tests use that to
    // prove a deletion.
    PouComponent *pouNamed(const QString &name) const
    {
        for (PouComponent *node : manager->pouComponents())
            if (node->plcPou()->name() == name)
                return node;
        return nullptr;
    }

    ProjectFolderComponent *newFolder(QTreeWidgetItem *parent, const QString &name)
    {
        answerText(name);
        auto *folder = manager->newFolder();
        insertChildItemSorted(parent, folder->treeItem());
        return folder;
    }

    // The answer stays in force for later text prompts until it is replaced.
    void answerText(const QString &text, bool accepted = true)
    {
        prompts.onText = [=](const QString &, const QString &, const QString &, bool *ok) {
            *ok = accepted;
            return text;
        };
    }

    // The new-POU dialogs that follow are filled with name (CFC) and accepted.
    void answerNewPou(const QString &name) { prompts.onExec = newPouAnswer(name); }

    QTemporaryDir dir;
    QString path;
    QDomDocument projectFile;
    QDomElement properties;
    ProjectTreeWidget tree;
    MyMdiArea area;
    PouInterfaceStore store;
    ScriptedPrompts prompts;
    std::unique_ptr<ProjectManager> manager;
    // Not owned; it points into the tree and is valid only as long as the current manager, so
    // reopen() renews it.
    QTreeWidgetItem *root = nullptr;
    QStringList warnings;
    QStringList questions;
    bool questionAnswer = true;
    bool closeAnswer = true;
    QMessageBox::StandardButton deleteAnswer = QMessageBox::Cancel;
    QString fileAnswer;
};
