// The configuration page of an open project: its tree per model, the tables of the
// local IO and of the modules, the IO mapping file and the division-by-zero page.
#include "ShellFixture.h"

#include "ConfigImageReading.h"

#include "config/BiosDownloadWidget.h"
#include "config/ConfigIoMappingComponent.h"
#include "config/ConfigManager.h"
#include "config/ConfigTree.h"
#include "config/ConfigBuildFiles.h"
#include "config/ConfigSectionModel.h"
#include "config/ConfigSectionTableView.h"
#include "config/ConfigSystemDivZeroWidget.h"
#include "config/ConfigTreeWidget.h"
#include "config/ConfigurationMainWindow.h"
#include "hmi/DisplayGraphicsVariable.h"
#include "hmi/DisplayManager.h"
#include "hmi/tests/HmiFixture.h"
#include "foundation/ExtendDevicesTableWidget.h"
#include "config/ExtendIoMappingComponent.h"
#include "config/ExtendIoMappingRootComponent.h"
#include "config/IOMappingModel.h"
#include "config/IOMappingTableWidget.h"
#include "config/IoMapping.h"
#include "core/MdiSubWindowWithComponent.h"
#include "tree/ProjectManager.h"
#include "shell/ConfigBranchSync.h"
#include "shell/ProjectPages.h"
#include "foundation/PublicResource.h"
#include "core/TreeItemWithComponent.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
// Gives the texts of the direct children in tree order, grandchildren left out. A null item gives
// an empty list, so a node that is not there fails the comparison of texts instead of crashing the
// test.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Looks through the direct children and returns the first whose text matches exactly, or null. A
// null item is allowed and gives null, which lets calls be nested: the "Local" node is found by
// looking up "IoMapping(Config)" under the controller and passing the result straight on.
QTreeWidgetItem *childNamed(QTreeWidgetItem *item, const QString &text)
{
    for (int i = 0; item && i < item->childCount(); ++i)
        if (item->child(i)->text(0) == text)
            return item->child(i);
    return nullptr;
}

// Returns a reference into the mapping's own records, so a test can read a channel or write it
// behind the table's back. The index from findChannel is used unchecked, so the name must be a
// channel the mapping has.
IoMappingRecord &channel(IoMapping *mapping, const QString &name)
{
    return mapping->records()[mapping->findChannel(name)];
}

// Fixture for tests that drive the configuration page of the shared shell window. Its accessors
// look the page, the manager and the controller item up afresh on each call, because opening,
// closing or switching the model of a project rebuilds what they lead to.
class ConfigPageTest : public ShellTest
{
protected:
    // The configuration page's prompts go to the shell's, which the tests answer.
    void TearDown() override { answerFiles(nullptr); }
    ConfigurationMainWindow *page() const { return ShellEnv::window->configurationWindow(); }
    ConfigManager *config() const { return control->getAppManager()->configManager(); }
    // The widget of the sub-window opened last.
    QWidget *lastPage() const
    {
        // The list comes in creation order, so the last entry is the newest window. Bringing an
        // older page back to the front does not move it to the end; call this right after the
        // action that creates the page. With no window open the result is null, which the
        // qobject_cast of the callers passes on.
        const QList<QMdiSubWindow *> windows = page()->mdiArea()->subWindowList();
        return windows.isEmpty() ? nullptr : windows.last()->widget();
    }
    QTreeWidgetItem *deviceItem() const
    {
        // The tree has one root, "Configuration", with the controller as its first child. With no
        // project open topLevelItem(0) is null, and so is the result here.
        QTreeWidgetItem *root = page()->treeWidget()->topLevelItem(0);
        return root ? root->child(0) : nullptr;
    }
};
} // namespace

// Opens a large and a small model one after the other in the same window, so the second half also
// shows that the page fills again after a close has emptied it.
TEST_F(ConfigPageTest, EachModelShowsItsTreeAndClosingEmptiesThePage)
{
    newProject(QStringLiteral("Tree"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ConfigTreeWidget *tree = page()->treeWidget();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Configuration");
    QTreeWidgetItem *device = deviceItem();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->text(0), "NOXA-2DE-16124");
    // Just the first two children are compared here; the full list of each model is checked item
    // by item in EachModelGivesItsWholeTree.
    EXPECT_EQ(childTexts(device).mid(0, 2), QStringList({"System config", "IoMapping(Config)"}));
    EXPECT_EQ(childTexts(childNamed(device, "IoMapping(Config)")), QStringList({"Local", "Extend"}));
    EXPECT_TRUE(device->isExpanded());
    // A module's table in the page and the device list in the dock: both go with the project.
    config()->tree()->extendRootNode()->addModule("NX-E8DI");
    EXPECT_EQ(page()->mdiArea()->subWindowList().size(), 1);
    EXPECT_NE(page()->catalogDock()->widget(), nullptr);
    // Closing a changed project can ask whether to save it. Answering No to whatever comes up lets
    // the close go through without writing the added module.
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    ASSERT_FALSE(control->isProjectOpen());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(page()->catalogDock()->widget(), nullptr);
    // Objects released with deleteLater() stay until their deferred-delete event is delivered. No
    // event loop runs between these lines, so the events are sent by hand; otherwise the
    // sub-window could still be in the list below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page()->mdiArea()->subWindowList().isEmpty());

    newProject(QStringLiteral("Small"), QStringLiteral("NOXA-1DN-08042"));
    ASSERT_TRUE(control->isProjectOpen());
    EXPECT_EQ(deviceItem()->text(0), "NOXA-1DN-08042");
    // The smaller model takes no expansion modules, so "Local" stands alone under the mapping node
    // where the larger one also had "Extend".
    EXPECT_EQ(childTexts(childNamed(deviceItem(), "IoMapping(Config)")), QStringList("Local"));
    control->closeProject();
}

TEST_F(ConfigPageTest, AModuleDroppedOnExtendGetsItsNodeTableAndAddresses)
{
    newProject(QStringLiteral("Drop"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ExtendIoMappingRootComponent *extend = config()->tree()->extendRootNode();
    ASSERT_TRUE(extend->hasTreeItem());
    QMimeData data;
    // The drop reads the module's type name from this format. The name is encoded by the device
    // table's own helper, so the data has the form that a drag from that table carries.
    data.setData("extendDeviceTypeName", ExtendDevicesTableWidget::encodeTypeName("NX-E8DI"));
    // The first move over "Extend" selects it; from then on the drop is taken.
    EXPECT_FALSE(page()->treeWidget()->acceptsDrop(extend->treeItem(), &data));
    ASSERT_TRUE(page()->treeWidget()->acceptsDrop(extend->treeItem(), &data));
    ASSERT_TRUE(page()->treeWidget()->dropOnto(extend->treeItem(), &data));
    ASSERT_EQ(childTexts(extend->treeItem()), QStringList("NX-E8DI"));
    ASSERT_EQ(config()->extendIoMappings().size(), 1);
    const IoMappingRecord &di0 = config()->extendIoMappings()[0]->records()[0];
    // The module's first bit is 16 because bits 0 to 15 lie before it. The Modbus text counts from
    // one, so bit 16 reads 1x0017.
    EXPECT_EQ(di0.address, "%IX0.16");
    EXPECT_EQ(di0.modbusAddressText, "1x0017");
    auto *table = qobject_cast<IOMappingTableWidget *>(lastPage());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model()->index(0, IOMappingModel::AddressColumn).data().toString(), "%IX0.16");
    EXPECT_EQ(page()->catalogDock()->widget(), ShellEnv::resource().getExtendDevicesTable());

    // A second module goes first, then the first is deleted: the addresses follow.
    extend->addModule("NX-E8DI");
    // A new module is added at the end, so it is found at index 1 until moveUp() swaps it with the
    // one dropped first.
    ExtendIoMappingComponent *second = extend->modules()[1];
    second->moveUp();
    // The manager's list must follow the order of the modules in the tree, since the addresses are
    // handed out in that order. The pointer comparison shows that the mapping itself moved, not
    // just its values.
    EXPECT_EQ(config()->extendIoMappings()[0], second->mapping());
    EXPECT_EQ(second->mapping()->records()[0].address, "%IX0.16");
    // Each of these modules takes eight bits: the one now in front starts at 16, so the one pushed
    // behind it starts at 16 + 8 = 24.
    EXPECT_EQ(extend->modules()[1]->mapping()->records()[0].address, "%IX0.24");
    // deleteMyself() asks before it deletes, and this single Ok is the answer it takes. The
    // pointer in "second" must not be used once the deferred deletion below has run.
    ShellEnv::answers = {QMessageBox::Ok};
    ASSERT_TRUE(second->deleteMyself());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(config()->extendIoMappings().size(), 1);
    // With the front module gone, the remaining one moves from bit 24 back to bit 16, which shows
    // that a deletion renumbers what follows.
    EXPECT_EQ(config()->extendIoMappings()[0]->records()[0].address, "%IX0.16");
    EXPECT_EQ(childTexts(extend->treeItem()), QStringList("NX-E8DI"));
    control->closeProject();
}

TEST_F(ConfigPageTest, ANameTypedIntoTheLocalTableBindsTheChannelAndIsAGlobal)
{
    newProject(QStringLiteral("Bind"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    QTreeWidgetItem *local = childNamed(childNamed(deviceItem(), "IoMapping(Config)"), "Local");
    ASSERT_NE(local, nullptr);
    // Calls the node's click handler directly, without a mouse event. It opens the local table as
    // a new sub-window, which is why lastPage() finds it on the next line.
    static_cast<TreeItemWithComponent *>(local)->getComponent()->clicked();
    auto *table = qobject_cast<IOMappingTableWidget *>(lastPage());
    ASSERT_NE(table, nullptr);
    IoMapping *mapping = config()->localIoMapping();
    const int di0 = mapping->findChannel("DI0");
    // The rows of the model stand in the order of the mapping's records, so the index from
    // findChannel serves as the row. The edit goes through to the record at once, as the next
    // check reads it from there and not from the model.
    ASSERT_TRUE(table->model()->setData(table->model()->index(di0, IOMappingModel::VariableColumn), "Start"));
    EXPECT_EQ(channel(mapping, "DI0").variable, "Start");
    // The globals are brought up to date from the mappings by this call, so it comes between the
    // edit and the look at the global variables.
    control->getAppManager()->branches()->syncIoMappings();
    EXPECT_TRUE(control->getGlobalVariables().contains("Start"));
    // Z in the table takes it back.
    QTest::keyClick(table, Qt::Key_Z);
    EXPECT_EQ(channel(mapping, "DI0").variable, "");
    control->closeProject();
}

TEST_F(ConfigPageTest, AnExportedIoMappingIsImportedBackAndAnotherModelsIsRefused)
{
    const QString path = newProject(QStringLiteral("Export"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    config()->tree()->extendRootNode()->addModule("NX-E4AI");
    IoMapping *local = config()->localIoMapping();
    channel(local, "DI0").variable = "Start";
    channel(local, "AI0").currentOption = "PT100";
    // The negative lower limit makes sure the sign survives the way into the file and back.
    channel(local, "AI0").minValue = -1000;
    channel(local, "AI0").maxValue = 8500;
    config()->extendIoMappings()[0]->records()[0].variable = "Level";
    const QString file = QFileInfo(path).absolutePath() + "/wiring.ioMapping";
    // One answer serves both choosers: the export writes to this path and the import later reads
    // from the same one.
    answerFiles([file](const QString &, const QString &, const QString &, bool) { return file; });
    // The tree hands out its nodes as general components. The dynamic_cast reaches the mapping
    // node's own export and import and gives null if the node is of another kind, which the next
    // line catches.
    auto *ioNode = dynamic_cast<ConfigIoMappingComponent *>(
        static_cast<TreeItemWithComponent *>(childNamed(deviceItem(), "IoMapping(Config)"))->getComponent());
    ASSERT_NE(ioNode, nullptr);
    ioNode->exportIoMapping();
    EXPECT_TRUE(readAll(file).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IoMapping"));

    // The values are changed after the export so that the checks below can pass only if the import
    // really puts the saved ones back. The limits of AI0 are left as they were, so their check
    // shows only that the import does not lose them.
    channel(local, "DI0").variable = "Other";
    channel(local, "AI0").currentOption = "0-10V";
    config()->extendIoMappings()[0]->records()[0].variable.clear();
    ioNode->importIoMapping();
    EXPECT_TRUE(ShellEnv::questions.isEmpty());
    // The mapping is fetched from the manager again instead of through "local", so the checks read
    // what the project holds after the import, even if the import put new objects in place.
    EXPECT_EQ(channel(config()->localIoMapping(), "DI0").variable, "Start");
    EXPECT_EQ(channel(config()->localIoMapping(), "AI0").currentOption, "PT100");
    EXPECT_EQ(channel(config()->localIoMapping(), "AI0").minValue, -1000);
    ASSERT_EQ(config()->extendIoMappings().size(), 1);
    EXPECT_EQ(config()->extendIoMappings()[0]->records()[0].variable, "Level");
    // Analogue inputs are addressed in words here, and words 0 to 3 come before the module, which
    // makes its first one number 4.
    EXPECT_EQ(config()->extendIoMappings()[0]->records()[0].address, "%IW1.4");
    // The project already had this module when the file brought it in again. One node is expected,
    // so the import replaces the modules and does not add to them.
    EXPECT_EQ(childTexts(config()->tree()->extendRootNode()->treeItem()), QStringList("NX-E4AI"));

    // The same file in a project of another model: refused, nothing changes.
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    newProject(QStringLiteral("Other"), QStringLiteral("NOXA-1DN-08042"));
    ASSERT_TRUE(control->isProjectOpen());
    ShellEnv::warnings.clear();
    config()->tree()->importIoMapping(file);
    // The prompts record a warning as its title and text joined by a bar, and the whole string is
    // compared. The wording here has to stay letter for letter what the program shows.
    EXPECT_EQ(ShellEnv::warnings,
              QStringList("Waring!|Main device type(NOXA-2DE-16124) not matched!\nHas Ended Import."));
    EXPECT_EQ(channel(config()->localIoMapping(), "DI0").variable, "");

    // A file nested 30 000 deep: refused with its line and column, nothing changes.
    QFile deep(QFileInfo(path).absolutePath() + "/deep.ioMapping");
    ASSERT_TRUE(deep.open(QIODevice::WriteOnly));
    deep.write("<IoMapping deviceTypeName=\"NOXA-1DN-08042\">\n" + QByteArray("<LocalIO>").repeated(30000)
               + QByteArray("</LocalIO>").repeated(30000) + "</IoMapping>");
    deep.close();
    ShellEnv::warnings.clear();
    config()->tree()->importIoMapping(deep.fileName());
    // Must stop the test on failure, because first() below needs a list that is not empty.
    ASSERT_EQ(ShellEnv::warnings.size(), 1);
    EXPECT_TRUE(ShellEnv::warnings.first().startsWith(
        "warning!|The IO mapping file \"deep.ioMapping\" could not be read. Line 2, column "))
        << ShellEnv::warnings.first().toStdString();
    EXPECT_EQ(channel(config()->localIoMapping(), "DI0").variable, "");
    control->closeProject();
}

TEST_F(ConfigPageTest, KeepRunningOnTheSystemPageReachesTheImage)
{
    const QString path = newProject(QStringLiteral("DivZero"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    QTreeWidgetItem *system = childNamed(deviceItem(), "System config");
    ASSERT_NE(system, nullptr);
    static_cast<TreeItemWithComponent *>(system)->getComponent()->clicked();
    auto *divZero = qobject_cast<ConfigSystemDivZeroWidget *>(lastPage());
    ASSERT_NE(divZero, nullptr);
    // A new project stops on a division by zero. Checking this first proves that the values below
    // come from the click and not from the defaults.
    EXPECT_TRUE(divZero->stopRunButton()->isChecked());
    divZero->keepRunButton()->click();
    ASSERT_TRUE(control->saveOpenProject());
    const QDomElement saved = readXml(path).documentElement().firstChildElement("configuration");
    // The choice is followed to two places: the saved project, where keeping on running is stored
    // as content "1", and the image node, whose first byte is then 01.
    EXPECT_EQ(saved.firstChildElement("systemDivZeroCfg").firstChildElement("DivZeroCtrl").attribute("content"), "1");
    EXPECT_EQ(config()->buildFiles()->stopStateNode().left(1).toHex(), "01");
    control->closeProject();
}

// The switch of model reads the new catalogue under an open page: the tree comes back over
// the new ports, and the nodes of the modules that went show nothing that is gone.
TEST_F(ConfigPageTest, ASwitchOfModelRebuildsTheTreeOverTheNewPorts)
{
    newProject(QStringLiteral("Switch"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    config()->tree()->extendRootNode()->addModule("NX-E8DI");
    ASSERT_EQ(page()->mdiArea()->subWindowList().size(), 1);
    // Saves the open project under another model, in place and without closing it. That makes the
    // old tree, modules and pages go while the window is still showing them.
    ASSERT_TRUE(control->getAppManager()->saveProjectWithTarget(QStringLiteral("NOXA-1DN-08042")));
    // Delivers the pending deletions before anything is checked, so that a page or node left
    // pointing at the old ports would show up in the lines below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(config()->extendIoMappings().isEmpty());
    EXPECT_TRUE(page()->mdiArea()->subWindowList().isEmpty());
    ASSERT_EQ(page()->treeWidget()->topLevelItemCount(), 1);
    const QStringList children = childTexts(deviceItem());
    EXPECT_TRUE(children.contains("RS485-1"));
    EXPECT_FALSE(children.contains("RS485-2"));
    EXPECT_FALSE(children.contains("Ethernet"));
    EXPECT_EQ(childTexts(childNamed(deviceItem(), "IoMapping(Config)")), QStringList("Local"));
    // The rebuilt nodes work: a port's page opens.
    auto *rs485 = dynamic_cast<TreeItemWithComponent *>(childNamed(deviceItem(), "RS485-1"));
    ASSERT_NE(rs485, nullptr);
    rs485->getComponent()->clicked();
    EXPECT_EQ(page()->mdiArea()->subWindowList().size(), 1);
    control->closeProject();
}

// The application's link state and download progress reach the controller node's page,
// also after a switch of model has taken the tree down and built it again.
TEST_F(ConfigPageTest, TheControllerPageTakesTheLinkStateAfterARebuild)
{
    newProject(QStringLiteral("Firmware"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    ASSERT_TRUE(control->getAppManager()->saveProjectWithTarget(QStringLiteral("NOXA-1DN-08042")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *device = dynamic_cast<TreeItemWithComponent *>(deviceItem());
    ASSERT_NE(device, nullptr);
    // On the controller node the double click is what opens the firmware page; the port and
    // mapping nodes in these tests open theirs with a single click.
    device->getComponent()->doubleClicked();
    auto *firmware = qobject_cast<BiosDownloadWidget *>(lastPage());
    ASSERT_NE(firmware, nullptr);
    auto *download = firmware->findChild<QPushButton *>(QStringLiteral("pushButton_download"));
    auto *progress = firmware->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    ASSERT_TRUE(download && progress);
    AppManager *app = control->getAppManager();
    // Emits the signals on the application's page object, the sender the widget is connected to.
    // The node was built again by the switch of model, so the button reacts only if the new page
    // was connected too.
    emit app->pages()->deviceDownloadStateChanged(true);
    EXPECT_TRUE(download->isEnabled());
    emit app->pages()->deviceDownloadProgressChanged(40.0f, true);
    EXPECT_EQ(progress->value(), 40);
    emit app->pages()->deviceDownloadStateChanged(false);
    EXPECT_FALSE(download->isEnabled());
    control->closeProject();
}

// A name typed for a channel reaches the display: an item naming the channel's old
// variable is asked about and takes the new name.
TEST_F(ConfigPageTest, ARenameOnTheLocalTableReachesTheDisplay)
{
    newProject(QStringLiteral("Rename"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    DisplayManager *display = control->getAppManager()->displayManager();
    ASSERT_NE(display, nullptr);
    auto *field = placeItem<DisplayGraphicsVariable>(display->pages().first(), QPointF(0, 0), 4);
    // The channel has no variable yet, so the name by which a display item can refer to it is the
    // channel's own, "DI0". That is the old name when "Start" is typed.
    field->setVariable(QStringLiteral("DI0"));
    QStringList asked;
    ScriptedPrompts scripted;
    // Runs in place of showing the dialog: it keeps the question's text for the checks below and
    // answers as if the user had accepted.
    scripted.onExec = [&asked](QDialog *dialog) {
        asked << dialog->findChild<QLabel *>(QStringLiteral("label"))->text();
        return int(QDialog::Accepted);
    };
    display->setPrompts(&scripted);
    QTreeWidgetItem *local = childNamed(childNamed(deviceItem(), "IoMapping(Config)"), "Local");
    ASSERT_NE(local, nullptr);
    static_cast<TreeItemWithComponent *>(local)->getComponent()->clicked();
    auto *table = qobject_cast<IOMappingTableWidget *>(lastPage());
    ASSERT_NE(table, nullptr);
    const int di0 = config()->localIoMapping()->findChannel("DI0");
    ASSERT_TRUE(table->model()->setData(table->model()->index(di0, IOMappingModel::VariableColumn), "Start"));
    // The display was given a pointer to the local "scripted". The application's prompts are put
    // back before that object goes out of scope at the end of the test.
    display->setPrompts(&control->getAppManager()->prompts());
    EXPECT_EQ(asked.size(), 1);
    // value(0) gives an empty string when nothing was asked, so a failed count above leads to a
    // second failure here and not to a crash.
    EXPECT_TRUE(asked.value(0).contains("\"DI0\"")) << asked.value(0).toStdString();
    EXPECT_EQ(field->variable(), "Start");
    control->closeProject();
}

namespace {
// Every item under the tree's top level, one line each: its depth in spaces, then its text.
QStringList treeLines(const QTreeWidgetItem *item, int depth = 0)
{
    // Starts a list with the item itself and then appends the lines of its children, so parents
    // come before children in the order the tree shows. "Local" lies three levels below the root
    // and becomes "   Local". The item must not be null.
    QStringList lines(QString(depth, QLatin1Char(' ')) + item->text(0));
    for (int i = 0; i < item->childCount(); ++i)
        lines += treeLines(item->child(i), depth + 1);
    return lines;
}
} // namespace

// The whole tree of each model, item by item with its depth: the smaller model has no
// expansion branch, no second serial port, no Ethernet and no display, nor their parameters.
TEST_F(ConfigPageTest, EachModelGivesItsWholeTree)
{
    struct Case
    {
        QString model;
        QStringList tree;
    };
    const Case cases[] = {
        {"NOXA-2DE-16124",
         {"Configuration", " NOXA-2DE-16124", "  System config", "  IoMapping(Config)", "   Local", "   Extend",
          "  Field(Config)", "   Field1", "  RS485-1", "  RS485-2", "  Ethernet", "  System parameters", "   Start mode",
          "   Serial ports", "    RS485-1", "    RS485-2", "   Ethernet", "    Network", "    Remote service", "   Display",
          "    LCD", "   Device", "    Online service", "    Device name", "    Device version", "   Status"}},
        {"NOXA-1DN-08042",
         {"Configuration", " NOXA-1DN-08042", "  System config", "  IoMapping(Config)", "   Local", "  Field(Config)",
          "   Field1", "  RS485-1", "  System parameters", "   Start mode", "   Serial ports", "    RS485-1", "   Device",
          "    Online service", "    Device name", "    Device version", "   Status"}},
    };
    for (const Case &c : cases) {
        // The hyphens are taken out of the model for the project's name, giving for example
        // "TreeNOXA2DE16124", so the two rounds work on projects of different names.
        newProject(QStringLiteral("Tree") + QString(c.model).remove(QLatin1Char('-')), c.model);
        ASSERT_TRUE(control->isProjectOpen());
        ASSERT_EQ(page()->treeWidget()->topLevelItemCount(), 1);
        EXPECT_EQ(treeLines(page()->treeWidget()->topLevelItem(0)), c.tree) << c.model.toStdString();
        ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
        ASSERT_FALSE(control->isProjectOpen());
        EXPECT_EQ(page()->treeWidget()->topLevelItemCount(), 0);
    }
}

namespace {
// The item reached from the controller item by its path of texts.
QTreeWidgetItem *itemAt(QTreeWidgetItem *from, const QStringList &path)
{
    // A step that finds nothing makes "from" null, and childNamed then returns null for the
    // remaining steps, so a wrong path ends in null wherever it breaks. An empty path returns the
    // starting item.
    for (const QString &text : path)
        from = childNamed(from, text);
    return from;
}

// A click on an item's check box as the user does it: on the indicator in the view.
void clickCheckBox(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // Scrolling comes first: it opens the parents of the item and brings it into view, without
    // which visualItemRect() below would have no usable rectangle to give.
    tree->scrollToItem(item);
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.rect = tree->visualItemRect(item);
    // The style places the check box according to what else the item shows, so the option has to
    // name the check box, the icon and the text, much as the view's delegate does when it paints.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay
                      | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
    option.text = item->text(0);
    // The item's rectangle is in viewport coordinates, so the indicator's rectangle is too, and
    // its centre can be clicked on the viewport without conversion.
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}
} // namespace

// An optional section checked in the tree goes into the next image; the serial section's
// table marks an edit blue and Z in the table takes text and colour back.
TEST_F(ConfigPageTest, ACheckedSectionReachesTheImageAndASectionEditIsUndoneInItsTable)
{
    const QString path = newProject(QStringLiteral("Sections"), QStringLiteral("NOXA-2DE-16124"));
    ASSERT_TRUE(control->isProjectOpen());
    const QString image = QFileInfo(path).absolutePath() + "/build/config.bin";
    ASSERT_TRUE(control->saveOpenProject());
    // The baseline: with "Online service" unchecked the image has no node 8. After the click and a
    // second save the node must be there, which ties it to the check box.
    EXPECT_FALSE(imageNodeIds(readAll(image)).contains(8));

    MainWindow *w = ShellEnv::window;
    // Real mouse clicks, keyboard focus and cell editors need a visible window with the
    // configuration page in front, so the window is shown, the page's tab is made current and the
    // exposure is awaited.
    w->show();
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        if (w->pageMainWindow(i) == page())
            w->setCurrentPage(i);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ConfigTreeWidget *tree = page()->treeWidget();
    QTreeWidgetItem *online = itemAt(deviceItem(), {"System parameters", "Device", "Online service"});
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->checkState(0), Qt::Unchecked);
    clickCheckBox(tree, online);
    EXPECT_EQ(online->checkState(0), Qt::Checked);
    ASSERT_TRUE(control->saveOpenProject());
    EXPECT_TRUE(imageNodeIds(readAll(image)).contains(8));

    QTreeWidgetItem *serial = itemAt(deviceItem(), {"System parameters", "Serial ports", "RS485-1"});
    ASSERT_NE(serial, nullptr);
    static_cast<TreeItemWithComponent *>(serial)->getComponent()->doubleClicked();
    auto *table = qobject_cast<ConfigSectionTableView *>(lastPage());
    ASSERT_NE(table, nullptr);
    QAbstractItemModel *model = table->model();
    EXPECT_EQ(model->index(0, ConfigSectionModel::AddressColumn).data().toString(), "4x10301");
    EXPECT_EQ(model->index(0, ConfigSectionModel::NameColumn).data().toString(), "Proto_RS485_OB1");

    // The slave address is typed into its cell.
    ASSERT_EQ(model->index(1, ConfigSectionModel::NameColumn).data().toString(), "Addr_RS485_OB1");
    const QModelIndex address = model->index(1, ConfigSectionModel::ValueColumn);
    const QString before = address.data().toString();
    // A cell without a foreground colour counts as unedited. Blue appears with the edit and must
    // be gone again after the undo.
    EXPECT_FALSE(address.data(Qt::ForegroundRole).isValid());
    table->setFocus();
    table->setCurrentIndex(address);
    table->edit(address);
    auto *editor = table->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // The editor opens with the old value in it. Selecting everything makes the typed "17" replace
    // it and not be added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "17");
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the editor's text with a queued call.
    QCoreApplication::processEvents();
    EXPECT_EQ(address.data().toString(), "17");
    EXPECT_EQ(address.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::blue));
    // This table undoes on Z with Control held, while the IO mapping table above was sent a plain
    // Z.
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(address.data().toString(), before);
    EXPECT_FALSE(address.data(Qt::ForegroundRole).isValid());

    // The project reopens with the box checked.
    ShellEnv::prompts->whateverIsAsked(QMessageBox::No, [&] { control->menuColseProject(); });
    control->openProjectFile(path);
    ASSERT_TRUE(control->isProjectOpen());
    // The earlier pointer belongs to the tree that the close took down, so the item has to be
    // looked up again. The check mark was in the second save, which is why answering No at the
    // close does not lose it.
    online = itemAt(deviceItem(), {"System parameters", "Device", "Online service"});
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->checkState(0), Qt::Checked);
    w->hide();
    control->closeProject();
}
