// The simulated controller's LCD end to end: a Structured Text program with
// the globals LAMP, SETP and MODE goes through the build's chain, its display
// image rides in prog.bin over function code 101, and the keys of the headless
// host open, edit and leave its custom page while `lcd` dumps the screen.
#include "flashimage.h"
#include "lcdtestsupport.h"
#include "onlineclient.h"
#include "simsession.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <modbus.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace lcdtest;

namespace {

using Bytes = std::vector<uint8_t>;

// The background: a stripe every fourth column, as a static text would leave pixels.
Bytes background()
{
    Bytes b(128 * 8);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = (i % 128) % 4 == 0 ? 0xFF : 0x00;
    return b;
}

bool backgroundDark(int x)
{
    return x % 4 == 0;
}

// The rectangles that items own, outside of which the dump shows the background.
const LcdRect s_setp { 0, 16, 40, 16 }, s_mode { 48, 16, 32, 8 }, s_button { 96, 16, 16, 16 },
    s_list { 0, 40, 64, 24 };

Bytes displayImage(uint32_t lamp, uint32_t setp, uint32_t mode)
{
    DisplayImage d;
    d.pages = { { picture(0, 0, 128, 64, 0xFFFFFFFFu, background()),
                  field(s_setp.x, s_setp.y, s_setp.w, s_setp.h, 16, 5, "%5d", 0, true, setp),
                  enumField(s_mode.x, s_mode.y, s_mode.w, s_mode.h, 8, 0, false, mode),
                  button(s_button.x, s_button.y, s_button.w, s_button.h, 1, lamp),
                  stringList(s_list.x, s_list.y, s_list.w, s_list.h, 8, 0) } };
    d.enums = { { { 0, 10, 10, 10 }, { 1, 20, 20, 20 } } };
    d.strings = { { { 0xFFFFFFFFu, 30, 8 }, { 0xFFFFFFFFu, 40, 8 }, { 0xFFFFFFFFu, 50, 8 } } };
    return d.bytes();
}

// The screen as the host dumps it: 64 rows of '#' and '.'.
std::vector<std::string> dump(HeadlessHost &host)
{
    const size_t mark = host.output().size();
    host.send("lcd");
    std::vector<std::string> rows;
    eventually([&] {
        rows.clear();
        std::istringstream in(host.output().substr(mark));
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("LCD ", 0) == 0 && line.size() == 4 + 128)
                rows.push_back(line.substr(4));
        return rows.size() >= 64;
    });
    rows.resize(64);
    return rows;
}

std::string region(const std::vector<std::string> &rows, LcdRect r)
{
    std::string s;
    for (int y = r.y; y < r.y + r.h; ++y)
        s += rows[static_cast<size_t>(y)].substr(static_cast<size_t>(r.x), static_cast<size_t>(r.w)) + "\n";
    return s;
}

bool inside(LcdRect r, int x, int y)
{
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

void press(HeadlessHost &host, int key)
{
    // held long enough for the HMI task to read it even on a loaded machine
    host.send("press " + std::to_string(key) + " 300");
    host.send("wait 200");
}

// Waits until the screen shows the wanted text in the rectangle.
bool shows(HeadlessHost &host, LcdRect r, const std::string &wanted)
{
    return eventually([&] { return region(dump(host), r) == wanted; }, std::chrono::milliseconds(5000));
}

std::string solid(int w, int h)
{
    std::string s;
    for (int i = 0; i < h; ++i)
        s += std::string(size_t(w), '#') + "\n";
    return s;
}

} // namespace

TEST(SimulatorLcd, CustomPageOpenedEditedAndLeftWithTheKeys)
{
    // The build makes the chain a dependency of this test: its absence is a fault, not a skip.
    ASSERT_TRUE(haveBuildChain()) << "the build chain is not in the program folder";
    const std::string folder = testfolders::makeTempFolder("kordacomm-lcd");
    ASSERT_FALSE(folder.empty());
    std::string log;
    ASSERT_TRUE(buildSimulatorProgram(folder, std::string(NOXA_TEST_DATA_DIR) + "/panel.st", log)) << log;
    const std::string csv = folder + "/VARIABLES.csv";
    const int lamp = debugIndex(csv, "CONFIG0.LAMP"), setp = debugIndex(csv, "CONFIG0.SETP"),
              mode = debugIndex(csv, "CONFIG0.MODE");
    ASSERT_GE(lamp, 0);
    ASSERT_GE(setp, 0);
    ASSERT_GE(mode, 0);

    const int port = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(std::string(NOXA_DIST_DIR) + "/simulation/noxa1", folder, port));
    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(port); }));
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    ASSERT_EQ(modbus_connect(ctx), 0);
    uint16_t alarm = 0;
    EXPECT_TRUE(eventually([&] { return modbus_read_registers(ctx, 10801, 1, &alarm) == 1 && alarm == 30; }));
    modbus_close(ctx);
    modbus_free(ctx);
    const Bytes noDevices(20, 0);
    const Bytes image = flashimage::programImage({ { 'a', Bytes(32, 0x5A) }, { 'b', noDevices }, { 'c', noDevices },
                                                   { 'd', displayImage(uint32_t(lamp), uint32_t(setp), uint32_t(mode)) },
                                                   { 'e', noDevices } });
    ASSERT_TRUE(sendFile(c, 1, image)) << sim.output();
    std::vector<Bytes> v;
    ASSERT_TRUE(eventually([&] { return readVariables(c, { uint32_t(setp) }, v) && valueAsInt(v[0]) == 42; }))
        << sim.output();
    ASSERT_TRUE(shows(sim, { 1, 32, 24, 16 }, rendered(Font8x16, "Run", 24, 16, false, 0))) << sim.output();

    press(sim, 512);
    press(sim, 2);
    press(sim, 512); // "Custompages"
    ASSERT_TRUE(shows(sim, s_setp, rendered(Font8x16, "42", s_setp.w, s_setp.h, true, 1))) << sim.output();
    std::vector<std::string> rows = dump(sim);
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            if (!inside(s_setp, x, y) && !inside(s_mode, x, y) && !inside(s_button, x, y) && !inside(s_list, x, y))
                wrong += (rows[size_t(y)][size_t(x)] == '#') != backgroundDark(x);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(region(rows, { s_mode.x, s_mode.y, 10, 8 }), solid(10, 8)); // MODE 0: entry 0's picture
    EXPECT_NE(region(rows, { s_mode.x, s_mode.y, 20, 8 }), solid(20, 8));

    press(sim, 2); // Down to the button, OK inverts LAMP
    press(sim, 512);
    EXPECT_TRUE(eventually([&] { return readVariables(c, { uint32_t(lamp) }, v) && v[0].at(0) == 1; }));

    press(sim, 1); // back on SETP: OK, Right, Up, OK edits its second digit
    press(sim, 512);
    press(sim, 8);
    press(sim, 1);
    press(sim, 512);
    EXPECT_TRUE(eventually([&] { return readVariables(c, { uint32_t(setp) }, v) && valueAsInt(v[0]) == 43; }))
        << sim.output();

    Bytes write = le32(uint32_t(mode));
    write.insert(write.end(), { 3, 2, 0, 1, 0 });
    Bytes reply;
    ASSERT_TRUE(c.command(15, write, reply));
    EXPECT_TRUE(shows(sim, { s_mode.x, s_mode.y, 20, 8 }, solid(20, 8))) << region(dump(sim), s_mode);

    press(sim, 256); // Esc: the home page
    EXPECT_TRUE(shows(sim, { 1, 32, 24, 16 }, rendered(Font8x16, "Run", 24, 16, false, 0)));
    sim.stop();
    std::system(("rm -rf '" + folder + "'").c_str());
}
