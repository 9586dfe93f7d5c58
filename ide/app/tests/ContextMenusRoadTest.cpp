// The context menus of the assembled IDE come through the prompts it hands
// down, for every controller model of the catalogue: each node of the
// configuration tree (the controller, its IO mapping, its extensions where it
// takes modules, the field tables and each of the model's Modbus ports) and, on
// a model with an LCD, each root of the display tree and a display page's empty
// ground right-clicked; every menu opens for real and is dismissed with Escape,
// its entries kept and checked. A menu that did not come, or came without the
// test waiting for it, fails the test.
#include "AssembledApp.h"
#include "CatalogueModels.h"
#include "RoadConfig.h"
#include "RoadDialogs.h"
#include "RoadHmi.h"

#include "app/ApplicationAssembly.h"
#include "core/TreeItemWithComponent.h"
#include "hmi/DisplayMainWindow.h"
#include "hmi/DisplayTreeWidget.h"
#include "modbus/ModbusPortComponent.h"
#include "shell/AppManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace road;

namespace {

// A menu: its entries kept, Escape as a user dismisses it.
Answers::Step keepEntries(QStringList *entries)
{
    return [entries](QWidget *w) {
        auto *menu = qobject_cast<QMenu *>(w);
        if (!menu)
            return false;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                *entries << a->text();
        QTest::keyClick(menu, Qt::Key_Escape);
        return true;
    };
}

// The right click at a point of a view: the menu's entries, or "<no menu>" when
// the view asked none. The prompts run a menu to its end before the click returns.
QStringList menuAt(QWidget *viewport, const QPoint &at)
{
    QStringList entries;
    Answers::push(QStringLiteral("menu"), keepEntries(&entries));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    if (!Answers::isEmpty()) {
        Answers::clear();
        return {QStringLiteral("<no menu>")};
    }
    return entries;
}

// The class of the node an item of a tree carries.
QString nodeClass(QTreeWidgetItem *item)
{
    auto *carrier = dynamic_cast<TreeItemWithComponent *>(item);
    auto *node = carrier ? dynamic_cast<QObject *>(carrier->getComponent()) : nullptr;
    return node ? QString::fromLatin1(node->metaObject()->className()) : QStringLiteral("<none>");
}

QList<QTreeWidgetItem *> allItems(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        items << *it;
    return items;
}

class ContextMenusRoad : public catalogue::ModelTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ModelTest::SetUp());
        Answers::clear();
        ASSERT_TRUE(newProjectThroughWizard(QStringLiteral("Menus"), dir.path(), model));
    }
    void TearDown() override
    {
        closeWithoutSaving();
        window()->setCurrentPage(1);
    }
};

} // namespace

TEST_P(ContextMenusRoad, EveryNodeOfTheConfigurationTreeShowsItsMenu)
{
    window()->setCurrentPage(0);
    // The entry each kind of node shows first among its own.
    const QHash<QString, QString> entryOf = {{"DeviceComponent", "Switch device type"},
                                             {"ConfigIoMappingComponent", "Export IoMapping"},
                                             {"FieldRootComponent", "Add filed"}};
    QStringList kinds;
    int ports = 0;
    for (QTreeWidgetItem *item : allItems(configTree())) {
        const QString kind = nodeClass(item);
        const QStringList entries = menuAt(configTree()->viewport(), shownConfigItem(item));
        const std::string where = (kind + QStringLiteral(" \"") + item->text(0) + QStringLiteral("\": ")
                                   + entries.join(QLatin1Char(','))).toStdString();
        kinds << kind;
        if (entryOf.contains(kind))
            EXPECT_TRUE(entries.contains(entryOf.value(kind))) << where;
        if (kind == QLatin1String("ExtendIoMappingRootComponent"))
            EXPECT_FALSE(entries.contains(QStringLiteral("<no menu>")) || entries.isEmpty()) << where;
        auto *carrier = dynamic_cast<TreeItemWithComponent *>(item);
        if (auto *port = carrier ? dynamic_cast<ModbusPortComponent *>(carrier->getComponent()) : nullptr) {
            ++ports;
            // A master port adds devices from its menu; a slave has none to show.
            EXPECT_EQ(entries.contains(QStringLiteral("Add Generic Modbus Device")), port->devicesAllowed()) << where;
            EXPECT_EQ(entries.contains(QStringLiteral("<no menu>")), !port->devicesAllowed()) << where;
        }
    }
    // The extensions' node is there only for a model that takes modules.
    for (const char *kind : {"DeviceComponent", "ConfigIoMappingComponent", "FieldRootComponent"})
        EXPECT_TRUE(kinds.contains(QLatin1String(kind))) << kind << " in " << kinds.join(',').toStdString();
    EXPECT_EQ(ports, front.rs485 + front.ethernet) << kinds.join(',').toStdString();
}

TEST_P(ContextMenusRoad, TheDisplayTreeAndAnEmptyPageShowTheirMenus)
{
    QTabBar *tabs = window()->tabWidget()->tabBar();
    if (!front.lcd) {
        // A model without an LCD has no display: its tab stays shut to the user's click.
        const int before = window()->tabWidget()->currentIndex();
        EXPECT_FALSE(window()->isDisplayTabEnabled());
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
        EXPECT_EQ(window()->tabWidget()->currentIndex(), before);
        return;
    }
    EXPECT_TRUE(window()->isDisplayTabEnabled());
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
    ASSERT_EQ(window()->tabWidget()->currentIndex(), 2);
    const QHash<QString, QString> entryOf = {{"Pages", "Insert page"},
                                             {"Enumeratives", "Add new"},
                                             {"Image Lists", "Add new"}};
    for (auto it = entryOf.constBegin(); it != entryOf.constEnd(); ++it) {
        QTreeWidgetItem *row = displayRow(it.key());
        ASSERT_TRUE(row) << it.key().toStdString();
        const QStringList entries = menuAt(displayPage()->displayTree()->viewport(), shownRow(row));
        EXPECT_TRUE(entries.contains(it.value())) << it.key().toStdString() << ": "
                                                  << entries.join(',').toStdString();
    }

    // A page of its own, its ground right-clicked away from any item: the paste menu.
    Answers::push(QStringLiteral("pages menu"), chooseMenuEntry(QStringLiteral("Insert page")));
    Answers::push(QStringLiteral("page name"), [](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        if (!edit || !okButton(w))
            return false;
        retype(edit, QStringLiteral("Ground"));
        clickOk(w);
        return true;
    });
    displayMenuOn(QStringLiteral("Pages"));
    ASSERT_TRUE(waitForAnswers());
    DisplayGraphicsView *view = openPage(QStringLiteral("Ground"));
    ASSERT_TRUE(view);
    ASSERT_TRUE(sceneOf(view)->itemList().isEmpty());
    const QPoint ground = view->mapFromScene(QPointF(20.3, 20.3));
    EXPECT_EQ(menuAt(view->viewport(), ground), QStringList {QStringLiteral("Paste")});
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ContextMenusRoad, ::testing::ValuesIn(catalogue::modelParams()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return catalogue::testName(QString::fromStdString(info.param));
                         });
