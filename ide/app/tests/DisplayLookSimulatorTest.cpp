// One page, the same pixels twice: as the page editor draws it and as the
// simulator's LCD shows it from the display image the IDE writes. Texts at the
// page's top edge, a framed text and a framed button at its left edge.
#include "hmi/tests/HmiFixture.h"
#include "HmiSimulatorSupport.h"

#include "foundation/CompileErrors.h"
#include "hmi/DisplayGraphicsButton.h"
#include "hmi/DisplayGraphicsText.h"
#include "online/VarCsvToMap.h"

#include "flashimage.h"
#include "onlineclient.h"
#include "simsession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <chrono>

namespace {
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

const char *const idleProgram = R"(PROGRAM main
  VAR
    ticks : DINT;
  END_VAR
  ticks := ticks + 1;
END_PROGRAM

CONFIGURATION config0
  RESOURCE res0 ON PLC
    TASK task0(INTERVAL := T#10ms, PRIORITY := 1);
    PROGRAM instance0 WITH task0 : main;
  END_RESOURCE
END_CONFIGURATION
)";

using hmisim::Rows;
using hmisim::editorPicture;
using hmisim::join;

// The host's `lcd` dump, always 64 rows.
Rows lcdPicture(HeadlessHost &host)
{
    Rows rows = hmisim::lcdRows(host);
    rows.resize(64);
    return rows;
}

} // namespace

TEST_F(HmiTest, APageShowsTheSamePixelsInTheEditorAndOnTheLcd)
{
    ASSERT_TRUE(haveBuildChain()) << "the build chain is not in the program folder";
    DisplayManager *d = newLcdProject(QStringLiteral("Look"));
    ASSERT_NE(d, nullptr);
    QString B;
    ASSERT_TRUE(hmisim::buildIntoSimulatorFolder(folder, QStringLiteral("look.st"), idleProgram, B,
                                                 *control->getAppManager()->compiledVariables()));

    DisplayGraphicsScene *page = d->pages().first();
    auto *top = placeItem<DisplayGraphicsText>(page, QPointF(0, 0), 1);
    top->setText(QStringLiteral("Top"));
    auto *framed = placeItem<DisplayGraphicsText>(page, QPointF(60, 20), 2);
    framed->setText(QStringLiteral("Box"));
    framed->setBorderPoint(1);
    auto *button = placeItem<DisplayGraphicsButton>(page, QPointF(0, 40), 3);
    button->setBorderPoint(1);
    button->setPictureWidth(32);
    button->setPictureHeight(16);
    button->setImageOrText(QStringLiteral("OK"));

    // Each item's rectangle starts where it is placed, in the editor too.
    for (DisplayGraphicsObject *item : {static_cast<DisplayGraphicsObject *>(top), static_cast<DisplayGraphicsObject *>(framed),
                                        static_cast<DisplayGraphicsObject *>(button)}) {
        EXPECT_EQ(item->mapToScene(item->boundingRect().topLeft()), item->pos()) << item->itemName().toStdString();
    }
    Rows expected = editorPicture(page);
    // The top text lies at the page's top (below its font's leading), the button's frame all round its place.
    EXPECT_NE((expected[0] + expected[1] + expected[2] + expected[3]).find('#'), std::string::npos) << join(expected);
    for (int y = 40; y < 58; ++y)
        EXPECT_EQ(expected[size_t(y)][0], '#') << y << '\n' << join(expected);
    EXPECT_EQ(expected[40].substr(0, 34), std::string(34, '#')) << join(expected);
    EXPECT_EQ(expected[57].substr(0, 34), std::string(34, '#')) << join(expected);

    ASSERT_TRUE(d->writeDisplayImage());
    EXPECT_FALSE(compileWarningLists.displayFlag) << compileWarningLists.displayMessages.join('\n').toStdString();
    const QByteArray lcd = readAll(folder + QStringLiteral("/build/lcd.bin"));
    ASSERT_FALSE(lcd.isEmpty());

    const int port = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(std::string(NOXA_DIST_DIR) + "/simulation/noxa2", B.toStdString(), port));
    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(port); }, 10000ms)) << sim.output();
    ASSERT_TRUE(eventually([&] { return startupLoadEnded(c); }, 10000ms)) << sim.output();
    ASSERT_TRUE(hmisim::downloadDisplayImage(c, lcd)) << sim.output();
    // The program runs again before the keys are pressed.
    const int ticks = debugIndex((B + "/VARIABLES.csv").toStdString(), "CONFIG0.RES0.INSTANCE0.TICKS");
    ASSERT_GE(ticks, 0);
    std::vector<Bytes> v;
    ASSERT_TRUE(eventually([&] { return readVariables(c, {uint32_t(ticks)}, v) && !v.empty() && v[0] != Bytes(v[0].size(), 0); }))
        << sim.output();

    hmisim::openCustomPages(sim);
    // The button, the page's one selectable item, is shown selected: inverted.
    for (int y = 40; y < 58; ++y)
        for (int x = 0; x < 34; ++x)
            expected[size_t(y)][size_t(x)] = expected[size_t(y)][size_t(x)] == '#' ? '.' : '#';
    Rows shown;
    EXPECT_TRUE(eventually([&] { return (shown = lcdPicture(sim)) == expected; }, 5000ms))
        << "editor (button inverted):\n" << join(expected) << "LCD:\n" << join(shown) << sim.output();
    sim.stop();
    control->closeProject();
}
