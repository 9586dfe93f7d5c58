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
        char tmpl[] = "/tmp/kordacomm-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        s_folder = tmpl;
        HostBind(0, nullptr);
        FwSetDataFolder(s_folder.c_str());
        FlashSetImagePath((s_folder + "/sf").c_str());
        FlashLockInit();
        FlashOpenImage();
        LogInit(FLASH_LOG_AREA);
        SoftTimerServiceStart();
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

ServerThread::ServerThread()
{
    if (MbServerOpen(&m_server, 0) != 0)
        return;
    m_port = MbServerLocalPort(&m_server);
    m_thread = std::thread([this] {
        while (!m_stop && MbServerPoll(&m_server, 20) == 0) {
        }
    });
}

ServerThread::~ServerThread()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    MbServerClose(&m_server);
}

// Kordasim exports a main of its own; this one keeps the test runner's.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
