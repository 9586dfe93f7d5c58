// HMI pages on the simulated LCD, on the assembled IDE: on the Display page the
// user adds a page from the display tree's menu and items with the toolbar,
// types their properties into "HMI Properties", binds a field to the program's
// counter with the variable assistant and starts "Simulation mode". The
// simulator's LCD shows the first page as the editor draws it; OK on its button
// opens the second page, whose field follows the counter.
#include "AssembledApp.h"
#include "LcdPicture.h"
#include "RoadHmi.h"

#include "app/ApplicationAssembly.h"
#include "hmi/DisplayGraphicsButton.h"
#include "hmi/DisplayGraphicsScene.h"
#include "hmi/DisplayGraphicsText.h"
#include "hmi/DisplayGraphicsVariable.h"
#include "hmi/DisplayGraphicsView.h"
#include "hmi/DisplayMainWindow.h"
#include "shell/AppManager.h"
#include "shell/BuildAndRunManager.h"
#include "shell/SimulatorSession.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>

using namespace road;

namespace {

// "Insert page" from the menu of "Pages", the name typed into the prompt.
void insertPage(const QString &name)
{
    Answers::push(QStringLiteral("pages menu"), chooseMenuEntry(QStringLiteral("Insert page")));
    Answers::push(QStringLiteral("page name"), [name](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
        if (!edit || !okButton(w))
            return false;
        retype(edit, name);
        clickOk(w);
        return true;
    });
    displayMenuOn(QStringLiteral("Pages"));
}

bool answered()
{
    const bool done = QTest::qWaitFor([] { return Answers::isEmpty(); }, 20000);
    EXPECT_TRUE(done) << Answers::pending().join(QLatin1String(", ")).toStdString();
    Answers::clear();
    return done;
}

// The host the IDE started, as the LCD helpers drive it: commands on its input,
// its output as it comes.
struct IdeHost
{
    explicit IdeHost(BuildAndRunManager *manager) : manager(manager)
    {
        QObject::connect(manager->simulator(), &SimulatorSession::hostOutputLine, &context,
                         [this](const QString &line) { output += line.toStdString() + '\n'; });
    }
    bool send(const std::string &line)
    {
        QProcess *host = manager->simulator()->simulatorProcess();
        return host && host->write((line + '\n').c_str()) > 0;
    }
    // The next whole dump of the LCD; empty when none comes.
    hmisim::Rows lcd()
    {
        const size_t mark = output.size();
        send("lcd");
        hmisim::Rows rows;
        (void)QTest::qWaitFor([&] { return (rows = hmisim::lcdDumpRows(output.substr(mark))).size() >= 64; }, 10000);
        if (rows.size() < 64)
            return {};
        rows.resize(64);
        return rows;
    }
    // A key pressed once and the LCD's answer to it: more than `rows` rows changed
    // (the home page's clock changes a line of its own).
    bool pressUntilChanged(int key, int rows = 0)
    {
        const hmisim::Rows before = lcd();
        const auto changed = [&](const hmisim::Rows &now) {
            int n = 0;
            for (size_t y = 0; y < now.size() && y < before.size(); ++y)
                n += now[y] != before[y];
            return !now.empty() && n > rows;
        };
        hmisim::press(*this, key);
        return QTest::qWaitFor([&] { return changed(lcd()); }, 10000);
    }
    BuildAndRunManager *manager;
    QObject context;
    std::string output;
};

QRect lcdRect(QGraphicsItem *item) { return item->mapRectToScene(item->boundingRect()).toAlignedRect(); }

// The rows with the pixels of the rectangle set to '?': what the LCD and the editor share around it.
hmisim::Rows without(hmisim::Rows rows, const QRect &r)
{
    for (int y = std::max(0, r.top()); y <= std::min(63, r.bottom()) && y < int(rows.size()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(127, r.right()); ++x)
            rows[size_t(y)][size_t(x)] = '?';
    return rows;
}

std::string inside(const hmisim::Rows &rows, const QRect &r)
{
    std::string s;
    for (int y = r.top(); y <= r.bottom() && y < int(rows.size()); ++y)
        s += rows[size_t(y)].substr(size_t(r.left()), size_t(r.width())) + '\n';
    return s;
}

class HmiPagesRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Answers::clear();
        ASSERT_TRUE(copyFiles(QStringLiteral(NOXA_DIST_DIR "/cfg/Templates/Blinker"), dir.path()));
        const quint16 port = freePort();
        ASSERT_NE(port, 0);
        qputenv("NOXA_SIM_MODBUS_PORT", QByteArray::number(port));
        assembly()->openFromCommandLine(dir.filePath(QStringLiteral("Blinker.vantrelprj")));
        ASSERT_TRUE(assembly()->control()->isProjectOpen());
        auto *tabs = window()->findChild<QTabWidget *>();
        ASSERT_TRUE(tabs);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(2).center());
        ASSERT_EQ(tabs->currentWidget(), displayPage());
    }
    void TearDown() override
    {
        stopAndCloseWithoutSaving();
        window()->setCurrentPage(1);
        qunsetenv("NOXA_SIM_MODBUS_PORT");
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(HmiPagesRoad, APageMadeOnTheDisplayPageShowsOnTheLcdAndItsButtonOpensTheNext)
{
    // The template's page1: a greeting and a button that opens the page the user adds.
    insertPage(QStringLiteral("Values"));
    ASSERT_TRUE(answered());
    ASSERT_TRUE(displayRow(QStringLiteral("Values")));
    DisplayGraphicsView *first = openPage(QStringLiteral("page1"));
    ASSERT_TRUE(first);
    auto *greeting = insertItem<DisplayGraphicsText>(first, "actionDisplayText", QPoint(2, 2));
    ASSERT_TRUE(greeting);
    ASSERT_NO_FATAL_FAILURE(typeProperty(QStringLiteral("Text"), QStringLiteral("Hello")));
    EXPECT_EQ(greeting->text(), QStringLiteral("Hello"));
    auto *next = insertItem<DisplayGraphicsButton>(first, "actionDisplayButton", QPoint(4, 36));
    ASSERT_TRUE(next);
    ASSERT_NO_FATAL_FAILURE(typeProperty(QStringLiteral("Border point"), QStringLiteral("1")));
    ASSERT_NO_FATAL_FAILURE(typeProperty(QStringLiteral("Text/img"), QStringLiteral("Next")));
    ASSERT_NO_FATAL_FAILURE(chooseProperty(QStringLiteral("Action"), QStringLiteral("OpenPage")));
    ASSERT_NO_FATAL_FAILURE(chooseProperty(QStringLiteral("Action par"), QStringLiteral("Values")));
    EXPECT_EQ(next->borderPoint(), 1);
    EXPECT_EQ(next->imageOrText(), QStringLiteral("Next"));
    EXPECT_EQ(next->action(), DisplayGraphicsObject::OpenPage);
    EXPECT_EQ(next->actionPar(), QStringLiteral("Values"));

    // The new page: a caption and the counter of the program.
    DisplayGraphicsView *second = openPage(QStringLiteral("Values"));
    ASSERT_TRUE(second);
    auto *caption = insertItem<DisplayGraphicsText>(second, "actionDisplayText", QPoint(0, 0));
    ASSERT_TRUE(caption);
    ASSERT_NO_FATAL_FAILURE(typeProperty(QStringLiteral("Text"), QStringLiteral("Count")));
    auto *field = insertItem<DisplayGraphicsVariable>(second, "actionDisplayVariable", QPoint(8, 24));
    ASSERT_TRUE(field);
    ASSERT_NO_FATAL_FAILURE(pickVariable(QStringLiteral("Count")));
    ASSERT_TRUE(answered());
    ASSERT_NO_FATAL_FAILURE(typeProperty(QStringLiteral("Number of chars"), QStringLiteral("6")));
    EXPECT_EQ(field->variable().toUpper(), QStringLiteral("MAIN.COUNT"));
    EXPECT_EQ(field->dataType(), QStringLiteral("INT"));
    EXPECT_EQ(field->charCount(), 6u);

    // What the LCD must show: each page as its editor draws it; the selected
    // element (the button, the writable field) inverted, the field's digits its own.
    hmisim::Rows firstShown = hmisim::editorPicture(sceneOf(first));
    const QRect button = lcdRect(next);
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x)
            firstShown[size_t(y)][size_t(x)] = firstShown[size_t(y)][size_t(x)] == '#' ? '.' : '#';
    const QRect digits = lcdRect(field);
    const hmisim::Rows secondShown = without(hmisim::editorPicture(sceneOf(second)), digits);
    ASSERT_NE(hmisim::join(firstShown).find('#'), std::string::npos);
    ASSERT_NE(hmisim::join(secondShown).find('#'), std::string::npos);

    // A warning of the build is the user's to read: nothing answers it, and the test fails with it.
    const int from = outputText().size();
    startSimulation(from);
    ASSERT_FALSE(HasFailure()) << outputText().mid(from).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return window()->runStateLabel()->text() == QLatin1String("run"); }, 20000));
    // The display image went with the program.
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("buildx86/lcd.bin"))).size(), 0);

    IdeHost host(assembly()->control()->getAppManager()->buildAndRunManager());
    // Main menu (most of the screen anew), down, OK: "Custompages".
    ASSERT_TRUE(host.pressUntilChanged(hmisim::KeyOk, 32)) << hmisim::join(host.lcd());
    for (int key : {hmisim::KeyDown, hmisim::KeyOk})
        ASSERT_TRUE(host.pressUntilChanged(key)) << key << "\n" << hmisim::join(host.lcd());
    hmisim::Rows lcd;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (lcd = host.lcd()) == firstShown; }, 20000))
        << "editor (button inverted):\n" << hmisim::join(firstShown) << "LCD:\n" << hmisim::join(lcd);

    // OK on the button: the second page, its field showing the counter as it rises.
    ASSERT_TRUE(host.pressUntilChanged(hmisim::KeyOk));
    EXPECT_TRUE(QTest::qWaitFor([&] { return without(lcd = host.lcd(), digits) == secondShown; }, 20000))
        << "editor (around the field):\n" << hmisim::join(secondShown) << "LCD:\n" << hmisim::join(lcd);
    const std::string firstValue = inside(lcd, digits);
    const size_t dark = std::count(firstValue.begin(), firstValue.end(), '#');
    const size_t all = size_t(digits.width() * digits.height());
    EXPECT_GT(dark, 0u) << firstValue;
    EXPECT_LT(dark, all) << firstValue;
    std::string later;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(later = inside(host.lcd(), digits)).empty() && later != firstValue; }, 20000))
        << "the field did not change:\n" << firstValue;
}
