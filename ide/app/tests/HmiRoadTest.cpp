// The Display page of the assembled IDE: a row of the display tree shows its
// item in "HMI Properties", and the page editor draws the LCD's outline and
// the items where their X and Y put them.
#include "AssembledApp.h"
#include "RoadDialogs.h"

#include "foundation/AppSettings.h"
#include "app/ApplicationAssembly.h"
#include "hmi/DisplayGraphicsView.h"
#include "hmi/DisplayMainWindow.h"
#include "hmi/DisplayTreeWidget.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "core/MdiSubWindowWithComponent.h"
#include "foundation/PublicResource.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QMessageBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

namespace {

const char pageWithItems[] = R"(<Display>
 <DisplayPage name="page1" isPopPage="false">
  <X>0</X>
  <Y>0</Y>
  <xDim>128</xDim>
  <yDim>64</yDim>
  <displayItem type="DisplayGraphicsText"><x>0</x><y>0</y><text>Top</text></displayItem>
  <displayItem type="DisplayGraphicsButton"><x>0</x><y>40</y><borderPoint>1</borderPoint><pictureWidth>32</pictureWidth><pictureHeight>16</pictureHeight><imageOrText>OK</imageOrText></displayItem>
 </DisplayPage>
 <DisplayEnum name="Enumeratives"/>
 <DisplayImageList name="ImageLists"/>
 <DisplayStringLists name="StringLists"/>
</Display>
)";

QTreeWidgetItem *row(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void clickRow(QTreeWidget *tree, QTreeWidgetItem *item, bool twice = false)
{
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    if (twice)
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    else
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QString propertyValue(QTableView *table, const QString &label)
{
    QAbstractItemModel *m = table->model();
    for (int r = 0; m && r < m->rowCount(); ++r) {
        if (m->index(r, 0).data().toString() == label)
            return m->index(r, 1).data().toString();
    }
    return QStringLiteral("<none>");
}

} // namespace

TEST(HmiRoad, TheTreeShowsAnItemsPropertiesAndThePageItsOutlineAndItems)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = QStringLiteral(NOXA_SOURCE_DIR "/platform/data/cfg/Templates/Blinker");
    for (const QString &name : {QStringLiteral("Blinker.vantrelprj"), QStringLiteral("plc.xml")})
        ASSERT_TRUE(QFile::copy(source + QLatin1Char('/') + name, dir.filePath(name)));
    QFile display(dir.filePath(QStringLiteral("display.xml")));
    ASSERT_TRUE(display.open(QIODevice::WriteOnly));
    display.write(pageWithItems);
    display.close();
    road::assembly()->openFromCommandLine(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
    MainProcessControl *control = road::assembly()->control();
    ASSERT_TRUE(control->isProjectOpen());

    auto *tabs = road::window()->findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(2).center());
    ASSERT_EQ(tabs->currentIndex(), 2);
    DisplayMainWindow *page = road::window()->displayWindow();
    QTreeWidget *tree = page->displayTree();
    QTableView *properties = page->propertyTableView();

    // One click on an item's row: its properties, as a click on the item shows them.
    QTreeWidgetItem *button = row(tree, QStringLiteral("Button_0"));
    ASSERT_TRUE(button);
    clickRow(tree, button);
    EXPECT_EQ(propertyValue(properties, QStringLiteral("Name")), QStringLiteral("Button_0"));
    EXPECT_EQ(propertyValue(properties, QStringLiteral("Y")), QStringLiteral("40"));
    QTreeWidgetItem *text = row(tree, QStringLiteral("String_0"));
    ASSERT_TRUE(text);
    clickRow(tree, text);
    EXPECT_EQ(propertyValue(properties, QStringLiteral("Name")), QStringLiteral("String_0"));
    EXPECT_EQ(propertyValue(properties, QStringLiteral("Text")), QStringLiteral("Top"));

    // The page opens at its top left corner: the LCD's outline, the text at the top, the button's frame.
    clickRow(tree, row(tree, QStringLiteral("page1")), true);
    QMdiSubWindow *sub = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sub = page->mdiArea()->currentSubWindow()) != nullptr; }));
    auto *view = sub->findChild<DisplayGraphicsView *>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    view->scene()->clearSelection();
    const QImage shot = view->viewport()->grab().toImage();
    const int zoom = view->zoom();
    const QPoint origin = view->mapFromScene(QPointF(0, 0));
    // The grab is in the screen's pixels, the view's points in its own: as the toolkit scales them.
    auto pixel = [&shot](const QPoint &at) { return shot.pixel((QPointF(at) * shot.devicePixelRatio()).toPoint()); };
    ASSERT_TRUE(QRect(QPoint(0, 0), shot.size() / shot.devicePixelRatio()).contains(origin)) << origin.x() << "," << origin.y();
    const QColor outline = QColor(pixel(origin - QPoint(1, 1)));
    EXPECT_NE(outline, QColor(Qt::lightGray));
    EXPECT_NE(outline, QColor(Qt::white));
    EXPECT_EQ(QColor(pixel(origin + QPoint(-1, zoom * 20))), outline) << "left edge";
    // Something of the text in the first LCD rows, the button's frame at its left and its top.
    int dark = 0;
    for (int y = 0; y < 4 * zoom; ++y)
        for (int x = 0; x < 20 * zoom; ++x)
            dark += qGray(pixel(QPoint(origin.x() + x, origin.y() + y))) < 64;
    EXPECT_GT(dark, 0);
    const QPoint buttonCorner = origin + QPoint(zoom / 2, 40 * zoom + zoom / 2);
    EXPECT_LT(qGray(pixel(buttonCorner)), 64);
    EXPECT_LT(qGray(pixel(buttonCorner + QPoint(10 * zoom, 0))), 64) << "top edge";
    EXPECT_LT(qGray(pixel(buttonCorner + QPoint(0, 10 * zoom))), 64) << "left edge";

    control->closeProject();
    AppSettings::instance()->removeRecentProject(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
}

// A display file that holds what the IDE does not read (an element inside a page): the
// project opens through the File menu, the user is told at once which part is not read
// and where the file is kept, and the copy is there before anything is saved. A model
// without an LCD reads no display: nothing is said or kept. For every model of the catalogue.
TEST(HmiRoad, ADisplayFileReadInPartIsToldWhenTheProjectOpens)
{
    QByteArray display(pageWithItems);
    display.replace("</DisplayPage>", "<backlight>dim</backlight></DisplayPage>");
    const QString lastOpenDir = AppSettings::instance()->getLastOpenDir();
    const QDomElement devices =
        xmlFindChildElement(road::resource().controllerCatalogueDoc.documentElement(), QStringLiteral("Devices"));
    int models = 0;
    for (const QDomElement &device : xmlChildElements(devices, QStringLiteral("Device"))) {
        const QString model = device.attribute(QStringLiteral("Name"));
        const bool lcd = xmlFindChildElement(device, QStringLiteral("LCD")).attribute(QStringLiteral("IsAvailable"))
            == QLatin1String("true");
        SCOPED_TRACE(model.toStdString());
        ++models;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(road::copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir.path()));
        const QString project = dir.filePath(QStringLiteral("Blinker.vantrelprj"));
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("<project deviceName=\"%1\">\n <prjProperties/>\n <files/>\n"
                                  " <configuration deviceTypeName=\"%1\"/>\n</project>\n")
                       .arg(model)
                       .toUtf8());
        file.close();
        QFile shown(dir.filePath(QStringLiteral("display.xml")));
        ASSERT_TRUE(shown.open(QIODevice::WriteOnly | QIODevice::Truncate));
        shown.write(display);
        shown.close();

        QStringList told;
        road::Answers::push(QStringLiteral("open dialog"), road::chooseFile(project));
        if (lcd)
            road::Answers::push(QStringLiteral("display kept"), road::clickButton(QMessageBox::Ok, &told));
        road::press(QStringLiteral("action_open_project"));
        ASSERT_TRUE(road::waitForAnswers());
        MainProcessControl *control = road::assembly()->control();
        ASSERT_TRUE(control->isProjectOpen());
        if (lcd) {
            EXPECT_EQ(told, QStringList{QStringLiteral(
                                "The file \"display.xml\" could not be read whole (it holds the element \"backlight\" "
                                "in \"DisplayPage\", which is not read); it is kept as \"display.xml.unread\", and a "
                                "save writes only what was read.")});
            // Kept before the user edits or saves anything; the page read is there.
            QFile kept(dir.filePath(QStringLiteral("display.xml.unread")));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), display);
            QTreeWidget *tree = road::window()->displayWindow()->displayTree();
            EXPECT_TRUE(row(tree, QStringLiteral("page1")));
            EXPECT_TRUE(row(tree, QStringLiteral("String_0")));
        } else {
            EXPECT_TRUE(told.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("display.xml.unread"))));
        }
        QFile same(dir.filePath(QStringLiteral("display.xml")));
        ASSERT_TRUE(same.open(QIODevice::ReadOnly));
        EXPECT_EQ(same.readAll(), display);
        road::closeWithoutSaving();
        EXPECT_FALSE(control->isProjectOpen());
        AppSettings::instance()->removeRecentProject(project);
    }
    EXPECT_GE(models, 2);
    AppSettings::instance()->setLastOpenDir(lastOpenDir);
}
