// The commissioning page of an open project: its tree over the project's system
// parameters and IO channels, the IO branch reloaded after a module is added, its
// table, and the page emptied when the project closes.
#include "ShellFixture.h"

#include "CommisioningMainWindow.h"
#include "CommissioningManager.h"
#include "CommissioningMdiArea.h"
#include "CommissioningTableView.h"
#include "CommissioningTreeWidget.h"
#include "ConfigManager.h"
#include "ConfigParamComponent.h"
#include "ConfigParamModel.h"
#include "ExtendIoMappingRootComponent.h"

#include <QAction>
#include <QMdiSubWindow>

namespace {
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

class CommissioningPageTest : public ShellTest
{
protected:
    CommisioningMainWindow *page() const { return ShellEnv::window->commissioningWindow(); }
};
} // namespace

TEST_F(CommissioningPageTest, AProjectFillsTheTreeAndClosingEmptiesIt)
{
    newProject(QStringLiteral("Commissioning"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    CommissioningManager *manager = control->getAppManager()->commissioningManager();
    ASSERT_NE(manager, nullptr);
    CommissioningTreeWidget *tree = page()->treeWidget();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "System parameters");
    EXPECT_TRUE(childTexts(tree->topLevelItem(0)).contains("Serial ports"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "I/O Values");
    EXPECT_EQ(childTexts(tree->topLevelItem(1)), QStringList("Local"));
    const QTreeWidgetItem *local = tree->topLevelItem(1)->child(0);
    EXPECT_EQ(local->childCount(), 0);

    // The local channels are the rows of "Local", with the addresses the configuration gave them.
    ConfigParamComponent *io = manager->ioValuesComponent();
    ConfigParamModel *localModel = io->children().at(0)->model();
    ASSERT_GT(localModel->rowCount(), 0);
    EXPECT_EQ(localModel->index(0, ConfigParamModel::NameColumn).data(), "DI0");
    EXPECT_EQ(localModel->index(0, ConfigParamModel::AddressColumn).data(), "1x1");

    // A module added on the configuration page shows after "Load Extend IO".
    control->getAppManager()->configManager()->extendRootNode()->addModule("NX-E8DI");
    page()->pageActions().at(CommissioningManager::LoadExtendIoAction)->trigger();
    EXPECT_EQ(childTexts(tree->topLevelItem(1)), QStringList({"Local", "Extend"}));
    EXPECT_EQ(childTexts(tree->topLevelItem(1)->child(1)), QStringList("NX-E8DI"));

    // The branch is a new one.
    io = manager->ioValuesComponent();
    io->doubleClicked();
    ASSERT_EQ(page()->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(page()->mdiArea()->subWindowList().first()->windowTitle(), "I/O Values");
    EXPECT_EQ(page()->mdiArea()->tableView()->model(), io->model());

    ShellEnv::answers = {QMessageBox::No};
    control->menuColseProject();
    ASSERT_FALSE(control->isProjectOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(page()->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(page()->mdiArea()->currentComponent(), nullptr);
}
