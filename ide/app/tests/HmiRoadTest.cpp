// The Display page of the assembled IDE: a row of the display tree shows its
// item in "HMI Properties", and the page editor draws the LCD's outline and
// the items where their X and Y put them.
#include "AssembledApp.h"
#include "CatalogueModels.h"
#include "LcdPicture.h"
#include "RoadDialogs.h"
#include "RoadTemplate.h"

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

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QMessageBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QWheelEvent>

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

// The project opened as the command line opens it, the Display page shown by a click on its tab; none when not.
DisplayMainWindow *openOnDisplayPage(const QString &project)
{
    road::assembly()->openFromCommandLine(project);
    auto *tabs = road::window()->findChild<QTabWidget *>();
    if (!road::assembly()->control()->isProjectOpen() || !tabs)
        return nullptr;
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(2).center());
    return tabs->currentIndex() == 2 ? road::window()->displayWindow() : nullptr;
}

// The page's editor, opened by a double click on the page's row and shown, nothing selected; none when it did not open.
DisplayGraphicsView *openPageEditor(DisplayMainWindow *page, const QString &name, QMdiSubWindow **opened = nullptr)
{
    clickRow(page->displayTree(), row(page->displayTree(), name), true);
    QMdiSubWindow *sub = nullptr;
    if (!QTest::qWaitFor([&] { return (sub = page->mdiArea()->currentSubWindow()) != nullptr; }))
        return nullptr;
    auto *view = sub->findChild<DisplayGraphicsView *>();
    if (!view || !QTest::qWaitForWindowExposed(view->window()))
        return nullptr;
    view->scene()->clearSelection();
    if (opened)
        *opened = sub;
    return view;
}

// A picture as "display.xml" keeps it: a PNG in base64.
QString pictureText(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// A page with each kind of item that draws a picture, spread over the whole LCD
// so that a view that cut its items anywhere misses some of them.
QByteArray pageOfEveryPicture()
{
    QImage checker(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < checker.height(); ++y)
        for (int x = 0; x < checker.width(); ++x)
            checker.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QImage ring(16, 16, QImage::Format_ARGB32);
    ring.fill(Qt::white);
    for (int i = 0; i < 16; ++i)
        for (const QPoint &p : {QPoint(i, 0), QPoint(i, 15), QPoint(0, i), QPoint(15, i), QPoint(i, i)})
            ring.setPixel(p, qRgb(0, 0, 0));
    return QStringLiteral(R"(<Display>
 <DisplayPage name="page1" isPopPage="false">
  <X>0</X>
  <Y>0</Y>
  <xDim>128</xDim>
  <yDim>64</yDim>
  <displayItem type="DisplayGraphicsText"><x>0</x><y>0</y><text>HELLO</text></displayItem>
  <displayItem type="DisplayGraphicsText"><x>70</x><y>50</y><borderPoint>1</borderPoint><text>WORLD</text></displayItem>
  <displayItem type="DisplayGraphicsButton"><x>0</x><y>40</y><borderPoint>1</borderPoint><pictureWidth>32</pictureWidth><pictureHeight>16</pictureHeight><imageOrText>OK</imageOrText></displayItem>
  <displayItem type="DisplayGraphicsPicture"><x>100</x><y>4</y><pictureWidth>24</pictureWidth><pictureHeight>16</pictureHeight><picture>%1</picture></displayItem>
  <displayItem type="DisplayGraphicsAnimation"><x>50</x><y>20</y><pictureWidth>16</pictureWidth><pictureHeight>16</pictureHeight><imageListAt0>%2</imageListAt0></displayItem>
 </DisplayPage>
 <DisplayEnum name="Enumeratives"/>
 <DisplayImageList name="ImageLists"/>
 <DisplayStringLists name="StringLists"/>
</Display>
)")
        .arg(pictureText(checker), pictureText(ring))
        .toUtf8();
}

// Ctrl and the wheel over the view until it shows the zoom.
void zoomTo(DisplayGraphicsView *view, int zoom)
{
    for (int turns = 0; view->zoom() != zoom && turns < 20; ++turns) {
        const QPoint at = view->viewport()->rect().center();
        QWheelEvent wheel(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(),
                          QPoint(0, view->zoom() < zoom ? 120 : -120), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    }
}

// The LCD's pixels the view shows, as the window shows them: '#' dark, '.' light,
// ' ' where the window does not show the viewport. Read in the middle of each LCD pixel, away from the grid.
hmisim::Rows shownLcd(DisplayGraphicsView *view, int &seen)
{
    QWidget *window = view->window();
    const QImage shot = window->grab().toImage();
    // What of the viewport the window shows: a sub-window larger than the MDI area is cut by it.
    const QRect port = view->viewport()->visibleRegion().boundingRect().translated(view->viewport()->mapTo(window, QPoint(0, 0)));
    const int zoom = view->zoom();
    const QPoint origin = view->mapFromScene(QPointF(0, 0));
    hmisim::Rows rows(64, std::string(128, ' '));
    seen = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            const QPoint at = port.topLeft() + origin + QPoint(x * zoom + zoom / 2, y * zoom + zoom / 2);
            if (!port.contains(at))
                continue;
            ++seen;
            const QPoint pixel = (QPointF(at) * shot.devicePixelRatio()).toPoint();
            rows[size_t(y)][size_t(x)] = qGray(shot.pixel(pixel)) < 128 ? '#' : '.';
        }
    return rows;
}

// The expected rows where the view shows them, ' ' elsewhere.
hmisim::Rows maskedLike(hmisim::Rows expected, const hmisim::Rows &shown)
{
    for (size_t y = 0; y < expected.size(); ++y)
        for (size_t x = 0; x < expected[y].size(); ++x)
            if (shown[y][x] == ' ')
                expected[y][x] = ' ';
    return expected;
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
    DisplayMainWindow *page = openOnDisplayPage(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
    ASSERT_TRUE(page);
    MainProcessControl *control = road::assembly()->control();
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
    DisplayGraphicsView *view = openPageEditor(page, QStringLiteral("page1"));
    ASSERT_TRUE(view);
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
        const QString project = road::templateProjectOf(dir.path(), model, display);
        ASSERT_FALSE(project.isEmpty());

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

// The page editor draws every item as the LCD shows it, wherever its view lies in
// the window: at every zoom the mouse wheel gives, in windows of a user's sizes,
// the page's sub-window as it opens and maximised, scrolled to either end; for
// every model of the catalogue with an LCD.
TEST(HmiRoad, ThePageEditorDrawsEveryItemAsTheLcdShowsIt)
{
    const QSize windowSize = road::window()->size();
    int models = 0;
    for (const QString &model : catalogue::models()) {
        if (!catalogue::frontOf(model).lcd)
            continue;
        SCOPED_TRACE(model.toStdString());
        ++models;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Closed before its folder goes, also when a step fails.
        const road::ClosedAtEnd closed;
        const QString project = road::templateProjectOf(dir.path(), model, pageOfEveryPicture());
        ASSERT_FALSE(project.isEmpty());
        DisplayMainWindow *page = openOnDisplayPage(project);
        ASSERT_TRUE(page);
        MainProcessControl *control = road::assembly()->control();
        QMdiSubWindow *sub = nullptr;
        DisplayGraphicsView *view = openPageEditor(page, QStringLiteral("page1"), &sub);
        ASSERT_TRUE(view);
        // What the LCD shows of the page (the editor's own picture of it, the one the simulator's LCD matches).
        const hmisim::Rows lcd = hmisim::editorPicture(static_cast<DisplayGraphicsScene *>(view->scene()));
        for (const QSize &size : {QSize(1000, 700), QSize(1366, 768), QSize(1600, 1000)}) {
            road::window()->resize(size);
            for (const bool maximised : {false, true}) {
                if (maximised)
                    sub->showMaximized();
                else
                    sub->showNormal();
                for (const int zoom : {10, 7, 4, 2, 1}) {
                    zoomTo(view, zoom);
                    ASSERT_EQ(view->zoom(), zoom);
                    for (const bool toEnd : {false, true}) {
                        for (QScrollBar *bar : {view->horizontalScrollBar(), view->verticalScrollBar()})
                            bar->setValue(toEnd ? bar->maximum() : bar->minimum());
                        SCOPED_TRACE(QStringLiteral("window %1x%2%3, zoom %4, scrolled to the %5")
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(maximised ? QStringLiteral(", page maximised") : QString())
                                         .arg(zoom)
                                         .arg(toEnd ? QStringLiteral("end") : QStringLiteral("start"))
                                         .toStdString());
                        int seen = 0;
                        const hmisim::Rows shown = shownLcd(view, seen);
                        // Some of the LCD in sight, all of it at the small zooms in the maximised page.
                        ASSERT_GT(seen, 0);
                        if (zoom <= 2 && maximised)
                            EXPECT_EQ(seen, 128 * 64);
                        EXPECT_EQ(shown, maskedLike(lcd, shown))
                            << "view:\n" << hmisim::join(shown) << "LCD:\n" << hmisim::join(maskedLike(lcd, shown));
                    }
                }
            }
        }
        zoomTo(view, 10);
        road::window()->resize(windowSize);
        road::closeWithoutSaving();
        EXPECT_FALSE(control->isProjectOpen());
        AppSettings::instance()->removeRecentProject(project);
    }
    EXPECT_GE(models, 1);
}
