// The start/stop rung drawn in the editor of a new ladder POU, saved by the POU
// model, built by the command-line chain (pouconv, iec2c, Tabwright, gcc) and
// run in the simulator host; start and stop written by debug index switch motor.
#include <gtest/gtest.h>

#include <QDomDocument>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "ChainSupport.h"
#include "LadderEditorSupport.h"
#include "flashimage.h"
#include "onlineclient.h"
#include "plc_pou.h"
#include "simsession.h"

using namespace ldtest;
using namespace std::chrono_literals;

namespace {

const std::string A = NOXA_DIST_DIR;

const QString ProjectText = QStringLiteral(
    "<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\" xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">"
    "<fileHeader/><contentHeader/><types><dataTypes/><pous>"
    "<pou pouType=\"program\" name=\"main\"><interface><localVars>"
    "<variable name=\"start\"><type><BOOL/></type></variable>"
    "<variable name=\"stop\"><type><BOOL/></type></variable>"
    "<variable name=\"motor\"><type><BOOL/></type></variable>"
    "</localVars></interface><body><LDD><blockTitle title=\"\"><comment/></blockTitle></LDD><ST/></body></pou>"
    "</pous></types><instances><configurations><configuration name=\"config\"><resource name=\"resource1\">"
    "<task name=\"t\" interval=\"T#10ms\" priority=\"0\"><pouInstance name=\"inst\" typeName=\"main\"/></task>"
    "</resource></configuration></configurations></instances></project>");


std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

bool writeBool(OnlineClient &c, int index, bool on)
{
    std::vector<uint8_t> data = le32(uint32_t(index));
    data.insert(data.end(), {1, 1, 0, uint8_t(on ? 1 : 0)});
    std::vector<uint8_t> reply;
    return c.command(15, data, reply) && reply.size() >= 3 && reply[2] == 0;
}

bool readBool(OnlineClient &c, int index, bool &on)
{
    std::vector<std::vector<uint8_t>> v;
    if (!readVariables(c, {uint32_t(index)}, v) || v.size() != 1 || v[0].size() != 1)
        return false;
    on = v[0][0] != 0;
    return true;
}

} // namespace

TEST(LadderEditorChain, RungDrawnInTheEditorSwitchesMotorInTheSimulator)
{
    LdBodyManagerFactory ladder;
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(ProjectText));
    std::unique_ptr<PlcPou> pou(PlcPou::createFromXml(doc.elementsByTagName(QStringLiteral("pou")).at(0).toElement(), nullptr));
    ASSERT_TRUE(pou);
    auto *body = dynamic_cast<LdManager *>(pou->bodyManager());
    ASSERT_TRUE(body);
    if (body->networks().isEmpty())
        body->appendNewNetwork();
    {
        Editor e(body);
        buildExample9(e);
        if (HasFatalFailure())
            return;
    }
    pou->save();
    ASSERT_TRUE(body->generationErrors().isEmpty()) << body->generationErrors().join('\n').toStdString();
    EXPECT_TRUE(body->stText().startsWith(Example9)) << body->stText().toStdString();

    twtest::ScratchDir build;
    const std::string B = build.path();
    const std::string project = B + "/plc.xml";
    twtest::writeFile(project, doc.toString(1).toStdString());
    ASSERT_NO_FATAL_FAILURE(
        twtest::expectStep(twtest::runStep(A + "/xml2bin/pouconv/pouconv", {project, B + "/plc.st"}), "pouconv"));
    ASSERT_NO_FATAL_FAILURE(twtest::generateFromSource(A, B, B + "/plc.st"));
    ASSERT_NO_FATAL_FAILURE(twtest::buildSimulatorLibrary(A, B));
    flashimage::writeFlash(B, {1, 2, 3, 4});
    const int start = debugIndex(B + "/VARIABLES.csv", ".START", true);
    const int stop = debugIndex(B + "/VARIABLES.csv", ".STOP", true);
    const int motor = debugIndex(B + "/VARIABLES.csv", ".MOTOR", true);
    ASSERT_TRUE(start >= 0 && stop >= 0 && motor >= 0) << twtest::readFile(B + "/VARIABLES.csv");

    const int port = freePort();
    HeadlessHost sim;
    ASSERT_TRUE(sim.start(A + "/simulation/noxa2", B, port));
    OnlineClient c;
    ASSERT_TRUE(eventually([&] { return c.connectTo(port); }, 10000ms)) << sim.output();
    bool on = true;
    ASSERT_TRUE(eventually([&] { return readBool(c, motor, on) && !on; }, 10000ms)) << sim.output();
    // start latches the motor, which stays on when start is released; stop releases it.
    ASSERT_TRUE(writeBool(c, start, true)) << sim.output();
    EXPECT_TRUE(eventually([&] { return readBool(c, motor, on) && on; }, 5000ms)) << sim.output();
    ASSERT_TRUE(writeBool(c, start, false));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(readBool(c, motor, on) && on);
    ASSERT_TRUE(writeBool(c, stop, true));
    EXPECT_TRUE(eventually([&] { return readBool(c, motor, on) && !on; }, 5000ms)) << sim.output();
    c.close();
    sim.stop();
}
