// The examples browser on the assembled IDE: an example is opened as a copy in
// a folder the user names, and the shipped example stays as it was.
#include "AssembledApp.h"
#include "RoadDialogs.h"

#include "foundation/AppSettings.h"
#include "app/ApplicationAssembly.h"
#include "shell/ExampleProjectDialog.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "shell/ProgrammingMainWindow.h"
#include "tree/ProjectTreeWidget.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

// The example browser: the example of that name chosen with a click, then "Open".
road::Answers::Step chooseExample(const QString &name)
{
    // The step runs later, when the dialog is up, so the name is captured by value and outlives
    // this call. Another kind of dialog, a missing example or a disabled button makes it return
    // false.
    return [name](QWidget *w) {
        auto *dialog = qobject_cast<ExampleProjectDialog *>(w);
        if (!dialog)
            return false;
        ExapmleProjectTreeView *tree = dialog->treeView();
        // The examples are looked for among the children of the first top-level row. That row has
        // to be expanded, because a tree view gives no rectangle for an item under a collapsed
        // parent.
        const QModelIndex root = tree->model()->index(0, 0);
        tree->expand(root);
        QModelIndex example;
        for (int row = 0; row < tree->model()->rowCount(root); ++row) {
            const QModelIndex i = tree->model()->index(row, 0, root);
            if (i.data().toString() == name)
                example = i;
        }
        // The ASSERT macros return without a value and so cannot stand in a lambda that returns
        // bool; each EXPECT is followed by a plain check that leaves.
        EXPECT_TRUE(example.isValid()) << name.toStdString();
        if (!example.isValid())
            return false;
        // visualRect is in viewport coordinates, so the row is scrolled into view before its
        // centre is taken for the click.
        tree->scrollTo(example);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(example).center());
        auto *open = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_Open"));
        EXPECT_TRUE(open && open->isEnabled());
        if (!open || !open->isEnabled())
            return false;
        QTest::mouseClick(open, Qt::LeftButton);
        return true;
    };
}

// The first row of the programming page's project tree.
QString projectTreeRoot()
{
    QTreeView *tree = road::window()->programmingWindow()->getProjectTreeWidget();
    return tree && tree->model() ? tree->model()->index(0, 0).data().toString() : QString();
}

} // namespace

TEST(ExampleRoad, OpensACopyInTheFolderTheUserNamesAndLeavesTheExample)
{
    MainProcessControl *control = road::assembly()->control();
    // With a project already open, the wait for isProjectOpen below would pass at once and prove
    // nothing.
    ASSERT_FALSE(control->isProjectOpen());
    const QString example = QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker");
    ASSERT_TRUE(QFileInfo::exists(example + QStringLiteral("/Blinker.vantrelprj")));
    // Taken before the browser opens, as the state to compare with after the save.
    const QMap<QString, QByteArray> shipped = road::folderState(example);
    AppSettings *settings = AppSettings::instance();
    const QString lastProjectDir = settings->getLastProjectDir();

    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    QString proposed;
    // Both answers are queued before the action is pressed, in the order in which the dialogs come
    // up: the browser, then the name and folder of the copy.
    road::Answers::push(QStringLiteral("example browser"), chooseExample(QStringLiteral("Blinker")));
    road::Answers::push(QStringLiteral("copy location"), road::nameProject(QStringLiteral("MyBlinker"), base.path(), &proposed));
    road::press(QStringLiteral("action_appliction_examples"));
    ASSERT_TRUE(QTest::qWaitFor([] { return road::Answers::isEmpty(); }, 30000)) << road::Answers::pending().join(", ").toStdString();
    ASSERT_TRUE(QTest::qWaitFor([control] { return control->isProjectOpen(); }, 30000));

    const QString copy = base.filePath(QStringLiteral("MyBlinker"));
    const QString projectFile = copy + QStringLiteral("/MyBlinker.vantrelprj");
    // The name expected here is the example's own, not the MyBlinker given to the copy.
    EXPECT_EQ(proposed, QStringLiteral("Blinker"));
    EXPECT_EQ(control->getProjectFilePath(), projectFile);
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/plc.xml")).isWritable());
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/display.xml")).isFile());
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("/Blinker.vantrelprj")));
    EXPECT_EQ(projectTreeRoot(), QStringLiteral("MyBlinker.vantrelprj"));
    EXPECT_EQ(settings->getRecentProjects().value(0), projectFile);

    // Saving and building write into the copy, never into the program folder.
    road::press(QStringLiteral("action_save_project"));
    // Checked with no wait, so the build output has to be there once the press has returned.
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/buildx86/config.bin")).isFile());
    EXPECT_EQ(road::changedEntries(road::folderState(example), shipped), "");

    // Closed while the temporary folder still exists; base deletes it when the test ends, so its
    // path is also taken off the recent projects.
    control->closeProject();
    settings->removeRecentProject(projectFile);
    settings->setLastProjectDir(lastProjectDir);
}
