/*
 * Drives the configuration tree's nodes, pages and dialogs through their public calls and
 * simulated clicks, without a real configuration behind them. FakeConfig plays the services the
 * nodes talk to: it owns the modules and the two settings, and a node's action is checked both in
 * the widgets and in that state. The fixture answers message boxes from a queue, so no dialog
 * waits for a user. Closed windows are deleted later through the event queue, which is why some
 * tests flush those events before they count windows or children.
 */
#include "config/ConfigComponentTypes.h"
#include "core/tests/ScriptedPrompts.h"
#include "config/ConfigSystemDivZeroWidget.h"
#include "config/ConfigTreeServices.h"
#include "config/FirmwareServices.h"
#include "config/ConfigTreeWidget.h"
#include "config/ConfigurationMainWindow.h"
#include "config/DialogAddExtendDevice.h"
#include "foundation/ExtendDevicesTableWidget.h"
#include "config/ExtendIoMappingComponent.h"
#include "config/ExtendIoMappingRootComponent.h"
#include "core/HandleSubWindow.h"
#include "config/IoMapping.h"
#include "core/MdiSubWindowWithComponent.h"
#include "config/SystemConfigurationComponent.h"
#include "core/TreeItemWithComponent.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {
// The configuration as the nodes see it: the module list and the two settings.
struct FakeConfig : ConfigTreeServices, FirmwareServices
{
    // The list owns the modules, and an index in it is the module's place on the bus. What is left
    // at the end is deleted in the destructor.
    QList<ExtendIoMapping *> modules;
    quint8 divZero = 0, stopOut = 0;
    // Counts the requests to number the addresses. No numbering takes place here, so tests compare
    // the count before and after an action.
    int addressRuns = 0;
    MyMdiArea mdi;
    ExtendDevicesTableWidget table;
    ScriptedPrompts scripted;
    ~FakeConfig() override { qDeleteAll(modules); }
    // The interface asks for a non-const pointer from a const method, hence the cast;
    // configMdiArea, extendDevicesTable and firmware do the same.
    UserPrompts *prompts() const override { return const_cast<ScriptedPrompts *>(&scripted); }
    QString deviceTypeName() const override { return "NOXA-2DE-16124"; }
    quint8 divZeroCtrl() const override { return divZero; }
    void setDivZeroCtrl(quint8 v) override { divZero = v; }
    quint8 systemStopOut() const override { return stopOut; }
    void setSystemStopOut(quint8 v) override { stopOut = v; }
    // The page gets this object as its services, so a click on it lands in divZero and stopOut and
    // outlives the page.
    QWidget *createDivZeroWidget() override { return new ConfigSystemDivZeroWidget(this, divZero, stopOut); }
    void exportIoMapping(const QString &) override { }
    void importIoMapping(const QString &) override { }
    QList<ExtendIoMapping *> extendIoMappings() const override { return modules; }
    // Refuses the eighth module with a null pointer. Otherwise the new module goes to the end of
    // the list, which keeps ownership; the caller gets a borrowed pointer.
    ExtendIoMapping *addExtendModule(const QString &typeName) override
    {
        if (modules.size() >= 7)
            return nullptr;
        modules << new ExtendIoMapping(typeName, nullptr);
        return modules.last();
    }
    // Takes the module out of the list before deleting it, so that the list never holds a dangling
    // pointer. The caller's pointer is invalid afterwards.
    void removeExtendModule(ExtendIoMapping *m) override
    {
        modules.removeAll(m);
        delete m;
    }
    // Needs a module that is in the list and not the first: QList::move accepts no position
    // outside the list. Moving down likewise needs a successor.
    void moveExtendModuleUp(ExtendIoMapping *m) override { const int i = modules.indexOf(m); modules.move(i, i - 1); }
    void moveExtendModuleDown(ExtendIoMapping *m) override { const int i = modules.indexOf(m); modules.move(i, i + 1); }
    void assignIoAddresses() override { ++addressRuns; }
    QMdiArea *configMdiArea() const override { return const_cast<MyMdiArea *>(&mdi); }
    QList<DeviceCatalogueEntry> extensionCatalogue() const override { return catalogue(); }
    ExtendDevicesTableWidget *extendDevicesTable() const override { return const_cast<ExtendDevicesTableWidget *>(&table); }
    void switchControllerType() override { ++switches; }
    // One object implements both interfaces, so it returns itself.
    FirmwareServices *firmware() const override { return const_cast<FakeConfig *>(this); }
    QString firmwareVersion() const override { return "V1.0"; }
    QString connectedFirmwareType() const override { return "NX2-HC32F4A0"; }
    bool downloadFirmware(const QString &path) override
    {
        downloads << path;
        return true;
    }
    int switches = 0;
    QStringList downloads;
    // The order matters to the tests, which address the entries by row: 0 is NX-E8DI, 1 is
    // NX-E8DO, 2 is NX-E4AI.
    static QList<DeviceCatalogueEntry> catalogue()
    {
        return {{"NX-E8DI", "8 DI"}, {"NX-E8DO", "8 DO"}, {"NX-E4AI", "4 AI"}};
    }
};

QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Gives each test a fresh configuration and a script for its message boxes. Fill answers before
// the action that asks; questions then shows what was asked, in order.
class ConfigNodes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each question is kept as "title|text". With no answer queued the reply is Cancel, so an
        // unexpected question confirms nothing.
        config.scripted.onQuestion = [this](const QString &title, const QString &text, QMessageBox::StandardButtons) {
            questions << title + "|" + text;
            return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
        };
    }
    FakeConfig config;
    QStringList questions;
    QList<QMessageBox::StandardButton> answers;
};
} // namespace

TEST_F(ConfigNodes, TheDivisionByZeroPageShowsAndWritesBothSettings)
{
    struct Case { quint8 divZero, stopOut; bool keepRun, restore; quint8 written0, written1; };
    // The last four columns are what the page must show and then what must be stored. Just 1
    // counts as set; the stored 2 in the last case is treated like 0.
    const Case cases[] = {{0, 0, false, false, 0, 0}, {1, 1, true, true, 1, 1}, {2, 2, false, false, 0, 0}};
    for (const Case &c : cases) {
        config.divZero = c.divZero;
        config.stopOut = c.stopOut;
        // Building the page is enough to write both settings back: nothing is clicked before the
        // stored values are compared.
        ConfigSystemDivZeroWidget page(&config, c.divZero, c.stopOut);
        EXPECT_EQ(page.keepRunButton()->isChecked(), c.keepRun);
        EXPECT_EQ(page.stopRunButton()->isChecked(), !c.keepRun);
        EXPECT_EQ(page.defaultValueButton()->isChecked(), c.restore);
        // A stored 2 shows as 0 and is written back as 0.
        EXPECT_EQ(config.divZero, c.written0);
        EXPECT_EQ(config.stopOut, c.written1);
    }
    ConfigSystemDivZeroWidget page(&config, 0, 0);
    page.keepRunButton()->click();
    page.defaultValueButton()->click();
    EXPECT_EQ(config.divZero, 1);
    EXPECT_EQ(config.stopOut, 1);
    // The two run buttons exclude each other, so checking "keep" must clear "stop".
    EXPECT_FALSE(page.stopRunButton()->isChecked());
}

TEST_F(ConfigNodes, SystemConfigOpensOnePageAndANewOneAfterClosing)
{
    SystemConfigurationComponent node(&config, &config.mdi);
    EXPECT_EQ(node.componentType(), 32);
    EXPECT_EQ(node.treeItem()->getType(), 28);
    EXPECT_EQ(node.treeItem()->text(0), "System config");
    node.clicked();
    // The second click has to find the open page again instead of opening another.
    node.clicked();
    ASSERT_EQ(config.mdi.subWindowList().size(), 1);
    auto *page = qobject_cast<ConfigSystemDivZeroWidget *>(config.mdi.subWindowList().first()->widget());
    ASSERT_NE(page, nullptr);
    page->keepRunButton()->click();
    node.subWindowHolder()->closeSubWindow(true);
    // No event loop runs here, so objects marked with deleteLater would stay alive; this call
    // deletes them before the windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(config.mdi.subWindowList().isEmpty());
    node.clicked();
    ASSERT_EQ(config.mdi.subWindowList().size(), 1);
    page = qobject_cast<ConfigSystemDivZeroWidget *>(config.mdi.subWindowList().first()->widget());
    // The new page shows the choice made on the closed one, because the value is kept in the
    // configuration and not in the page.
    EXPECT_TRUE(page->keepRunButton()->isChecked());
}

TEST_F(ConfigNodes, TheModuleDialogAddsUpToSevenAndLeavesUnknownNamesOut)
{
    DialogAddExtendDevice dialog(FakeConfig::catalogue());
    // The form's objects by their names.
    struct
    {
        QPushButton *pushButton_Add, *pushButton_Delete;
        ExtendDevicesTableWidget *tableWidget;
        QTableView *tableView_selectExtensions;
    } form{dialog.findChild<QPushButton *>("pushButton_Add"), dialog.findChild<QPushButton *>("pushButton_Delete"),
           dialog.findChild<ExtendDevicesTableWidget *>("tableWidget"),
           dialog.findChild<QTableView *>("tableView_selectExtensions")};
    auto *ui = &form;
    // findChild returns null when the name or type does not match; stopping here keeps the lines
    // below from using such a pointer.
    ASSERT_TRUE(ui->pushButton_Add && ui->pushButton_Delete && ui->tableWidget && ui->tableView_selectExtensions);
    EXPECT_FALSE(ui->pushButton_Add->isEnabled());
    dialog.setSelectedModules({"NX-E8DO", "Gone"});
    // The name missing from the catalogue still takes a row and counts towards the limit of seven;
    // selectedModules is what leaves it out.
    EXPECT_EQ(ui->tableView_selectExtensions->model()->rowCount(), 2);
    EXPECT_EQ(dialog.selectedModules(), QStringList{"NX-E8DO"});
    ui->tableWidget->selectRow(0);
    ASSERT_TRUE(ui->pushButton_Add->isEnabled());
    // Two rows exist already, so five clicks fill the list (2 + 5 = 7). The sixth meets a disabled
    // button, on which click() does nothing.
    for (int i = 0; i < 6; ++i)
        ui->pushButton_Add->click();
    EXPECT_EQ(ui->tableView_selectExtensions->model()->rowCount(), 7);
    EXPECT_FALSE(ui->pushButton_Add->isEnabled());
    ui->pushButton_Add->click();
    EXPECT_EQ(ui->tableView_selectExtensions->model()->rowCount(), 7);
    // The table needs a laid-out window before visualRect can give a position to click.
    dialog.show();
    QTableView *chosen = ui->tableView_selectExtensions;
    // Row 1 holds the unknown name. Deleting it leaves NX-E8DO and the five added modules, six
    // rows that all have a catalogue entry.
    QTest::mouseClick(chosen->viewport(), Qt::LeftButton, {}, chosen->visualRect(chosen->model()->index(1, 0)).center());
    ASSERT_TRUE(ui->pushButton_Delete->isEnabled());
    ui->pushButton_Delete->click();
    EXPECT_EQ(ui->tableView_selectExtensions->model()->rowCount(), 6);
    EXPECT_TRUE(ui->pushButton_Add->isEnabled());
    EXPECT_EQ(dialog.selectedModules(), QStringList({"NX-E8DO", "NX-E8DI", "NX-E8DI", "NX-E8DI", "NX-E8DI", "NX-E8DI"}));
}

TEST_F(ConfigNodes, TheDeviceListDragsOneTypeName)
{
    ExtendDevicesTableWidget table;
    table.setDevices(FakeConfig::catalogue());
    EXPECT_EQ(table.entryAt(2).name, "NX-E4AI");
    // A row past the end gives an entry with an empty name.
    EXPECT_TRUE(table.entryAt(3).name.isEmpty());
    // mimeData is protected in the table widget, so a subclass is needed to call it without a real
    // drag.
    struct Probe : ExtendDevicesTableWidget
    {
        QMimeData *drag(const QList<QTableWidgetItem *> &items) const { return mimeData(items); }
    };
    Probe probe;
    probe.setDevices(FakeConfig::catalogue());
    // The cell lies in the second column, yet the drag carries the type name of its row. The
    // caller owns the returned data.
    std::unique_ptr<QMimeData> one(probe.drag({probe.item(1, 1)}));
    ASSERT_TRUE(one);
    EXPECT_EQ(ExtendDevicesTableWidget::decodeTypeName(one->data("extendDeviceTypeName")), "NX-E8DO");
    // The QDataStream form of a QString: a four-byte length, then UTF-16 with the high byte first.
    // Seven characters make 14 bytes, hence 0000000e.
    EXPECT_EQ(one->data("extendDeviceTypeName").toHex(), "0000000e004e0058002d004500380044004f");
    // Two cells give no data at all, even when both belong to the same row.
    std::unique_ptr<QMimeData> two(probe.drag({probe.item(1, 0), probe.item(1, 1)}));
    EXPECT_FALSE(two);
}

TEST_F(ConfigNodes, TheExtendBranchAddsMovesAndDeletesModulesInBusOrder)
{
    QTreeWidget tree;
    QDockWidget dock;
    ExtendIoMappingRootComponent root(&config, &dock);
    EXPECT_EQ(root.componentType(), 34);
    // Without an item a module gets none and opens nothing.
    root.addModule("NX-E8DI");
    EXPECT_FALSE(root.modules().first()->hasTreeItem());
    tree.addTopLevelItem(root.treeItem());
    root.addModules({"NX-E8DO", "NX-E4AI"});
    // The module added before the root had an item now has one too, but no window: two windows
    // stand against three children.
    EXPECT_EQ(childTexts(root.treeItem()), QStringList({"NX-E8DI", "NX-E8DO", "NX-E4AI"}));
    EXPECT_EQ(config.mdi.subWindowList().size(), 2);
    EXPECT_EQ(dock.widget(), &config.table);

    ExtendIoMappingComponent *first = root.modules()[0];
    ExtendIoMappingComponent *last = root.modules()[2];
    std::unique_ptr<QMenu> menu(first->createContextMenu());
    QStringList actions;
    for (QAction *a : menu->actions())
        actions << a->text();
    // The first module has nothing above it, so its menu offers no move up.
    EXPECT_EQ(actions, QStringList({"Delete", "MoveDown"}));
    // Moving goes from index 2 to 1 and must reach both the tree and the configuration's list, or
    // the two orders would drift apart.
    last->moveUp();
    EXPECT_EQ(childTexts(root.treeItem()), QStringList({"NX-E8DI", "NX-E4AI", "NX-E8DO"}));
    EXPECT_EQ(config.modules[1]->name(), "NX-E4AI");

    // Cancel keeps the module; OK removes it with its table.
    EXPECT_FALSE(first->deleteMyself());
    EXPECT_EQ(questions, QStringList("Delete Extend IO|Are you sure to delete: \"NX-E8DI\"?"));
    answers = {QMessageBox::Ok};
    const int runs = config.addressRuns;
    // This module now sits in the middle, so the addresses behind it have to be numbered again,
    // which the growing run count shows.
    EXPECT_TRUE(last->deleteMyself());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(childTexts(root.treeItem()), QStringList({"NX-E8DI", "NX-E8DO"}));
    EXPECT_EQ(config.modules.size(), 2);
    EXPECT_GT(config.addressRuns, runs);
    // setWidget made the dock the table's parent. Left so, the dock's destructor would call delete
    // on a table that is a plain member of FakeConfig.
    config.table.setParent(nullptr); // the list is the configuration's, not the dock's
}

TEST_F(ConfigNodes, OnlyTheExtendItemTakesADroppedType)
{
    QTreeWidget tree;
    // The branch also works without a dock.
    ExtendIoMappingRootComponent root(&config, nullptr);
    tree.addTopLevelItem(root.treeItem());
    QMimeData data;
    data.setData("extendDeviceTypeName", ExtendDevicesTableWidget::encodeTypeName("NX-E4AI"));
    QMimeData other;
    other.setText("NX-E4AI");
    // A position off any item takes no drop, but the attempt selects the Extend item and so points
    // to the right target.
    EXPECT_FALSE(root.canDrop(nullptr, &data));
    EXPECT_TRUE(root.treeItem()->isSelected());
    EXPECT_TRUE(root.canDrop(root.treeItem(), &data));
    // The text names a known type, yet it comes as plain text; the MIME format decides, not the
    // content.
    EXPECT_FALSE(root.canDrop(root.treeItem(), &other));
    root.dropItem(root.treeItem(), &data);
    root.dropItem(root.treeItem(), &data);
    // The same type may be added more than once.
    EXPECT_EQ(root.moduleNames(), QStringList({"NX-E4AI", "NX-E4AI"}));
}

TEST_F(ConfigNodes, ALeftClickOnAnItemEmptiesTheCatalogue)
{
    ConfigTreeWidget tree;
    QDockWidget dock;
    tree.setCatalogDock(&dock);
    tree.resize(200, 200);
    auto *item = new QTreeWidgetItem(QStringList("Extend"));
    tree.addTopLevelItem(item);
    // The tree must be shown with a fixed size, so that the positions below mean an item or the
    // empty area.
    tree.show();
    auto *shown = new QWidget;
    dock.setWidget(shown);
    const QPoint below(10, 190);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(dock.widget(), shown);
    const QPoint onItem = tree.visualItemRect(item).center();
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, onItem);
    EXPECT_EQ(dock.widget(), shown);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, onItem);
    // Emptying the dock hides the old widget but does not delete it, so the test has to delete it
    // at the end.
    EXPECT_EQ(dock.widget(), nullptr);
    EXPECT_TRUE(shown->isHidden());
    delete shown;
}

// The Developer menu's editor is the one the page was given; without one its action is off.
TEST(ConfigurationPage, TheDeveloperMenuRunsTheEditorItWasGiven)
{
    ConfigurationMainWindow page;
    auto *run = page.findChild<QAction *>(QStringLiteral("actionRun_CustomerModbusEditor"));
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->isEnabled());
    int runs = 0;
    // The action follows the runner: setting one enables it, and passing null disables it again.
    page.setCustomerEditorRunner([&runs] { ++runs; });
    EXPECT_TRUE(run->isEnabled());
    run->trigger();
    EXPECT_EQ(runs, 1);
    page.setCustomerEditorRunner(nullptr);
    EXPECT_FALSE(run->isEnabled());
}
