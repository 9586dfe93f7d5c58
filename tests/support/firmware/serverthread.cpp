/*
 * Polls a Modbus server on a background thread, parking between polls when another thread needs
 * the server, and sets up the firmware core in a temporary folder.
 */
#include "serverthread.h"
#include "tempfolder.h"

extern "C" {
#include "flash.h"
#include "fwlog.h"
#include "host.h"
#include "osal.h"
}

#include <cstdlib>

ServerThread::ServerThread()
{
    if (MbServerOpen(&m_server, 0) != 0)
        return;
    m_port = MbServerLocalPort(&m_server);
    m_thread = std::thread([this] {
        while (!m_stop) {
            if (m_pause) {
                // Set only between two polls, so the other thread may use the server until it
                // clears m_pause.
                m_paused = true;
                while (m_pause && !m_stop)
                    std::this_thread::yield();
                m_paused = false;
            }
            if (MbServerPoll(&m_server, 5) != 0)
                break;
        }
    });
}

ServerThread::~ServerThread()
{
    m_stop = true;
    // Not joinable when opening failed; otherwise the thread must end before the server it polls
    // is closed.
    if (m_thread.joinable())
        m_thread.join();
    MbServerClose(&m_server);
}

std::string startFirmwareCore()
{
    const std::string folder = testfolders::makeTempFolder("kordacomm");
    if (folder.empty())
        return {};
    HostBind(0, nullptr);
    FwSetDataFolder(folder.c_str());
    FlashSetImagePath((folder + "/sf").c_str());
    FlashLockInit();
    FlashOpenImage();
    LogInit(FLASH_LOG_AREA);
    SoftTimerServiceStart();
    return folder;
}
