/*
 * Runs the communication tests under Google Test with one firmware core for the whole process: an
 * environment starts it before the first test, keeps the folder it returns for testDataFolder(),
 * and deletes that folder after the last.
 */
#include "commfixture.h"

extern "C" {
#include "flash.h"
#include "fwlog.h"
#include "host.h"
#include "osal.h"
}

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

std::string s_folder;

class CommEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        s_folder = startFirmwareCore();
        ASSERT_FALSE(s_folder.empty());
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + s_folder + "'").c_str());
    }
};

const auto *s_env = ::testing::AddGlobalTestEnvironment(new CommEnvironment);

} // namespace

const std::string &testDataFolder()
{
    return s_folder;
}

// The runner of the communication tests.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
