// The end of the chain tests' road: plc.st of a build folder compiled for the
// simulator (iec2c, Tabwright, gcc) and the lamp on DO 0 seen going on and off
// in the simulator host.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ChainSupport.h"
#include "flashimage.h"
#include "hostprocess.h"

namespace cfctest {

inline void expectLampBlinksInSimulator(const std::string &dist, const std::string &build)
{
    twtest::generateFromSource(dist, build, build + "/plc.st");
    twtest::buildSimulatorLibrary(dist, build);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    flashimage::writeFlash(build, {1, 2, 3, 4});
    hosttest::HostProcess host(build);
    ASSERT_TRUE(host.waitFor("DO 0 1")) << host.transcript();
    const size_t mark = host.lineCount();
    ASSERT_TRUE(host.waitFor("DO 0 0", mark)) << host.transcript();
    host.send("quit");
    EXPECT_EQ(host.wait(), 0);
}

} // namespace cfctest
