/*
 * Exercises the soft timers, thread creation and recursive mutexes of the simulated firmware.
 * Timer callbacks either append their argument to a shared list under a lock or bump an atomic
 * counter, and the tests poll these with a bounded wait. The timer service is started once for the
 * suite, and the list is emptied before each timer test so that sizes and order start from
 * nothing.
 */
#include "fwtestsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace fwtest;

namespace {

std::mutex g_firedLock;
std::vector<uintptr_t> g_fired;

void record(uintptr_t arg)
{
    std::lock_guard<std::mutex> g(g_firedLock);
    g_fired.push_back(arg);
}

std::vector<uintptr_t> fired()
{
    std::lock_guard<std::mutex> g(g_firedLock);
    return g_fired;
}

class SoftTimers : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // With --gtest_repeat this runs again in the same process, and the flag keeps the service
        // from being started twice. A failed start returns at the ASSERT, so the flag stays false.
        static bool started = false;
        if (!started) {
            ASSERT_EQ(SoftTimerServiceStart(), 0);
        }
        started = true;
    }
    void SetUp() override
    {
        std::lock_guard<std::mutex> g(g_firedLock);
        g_fired.clear();
    }
    template<class P>
    static bool waitFor(P pred)
    {
        for (int i = 0; i < 2000 && !pred(); ++i)
            osDelay(1);
        // Asked once more after the loop, so a condition met during the last delay still counts.
        return pred();
    }
};

TEST_F(SoftTimers, EqualExpiryFiresInArmingOrder)
{
    SoftTimer a, b, c;
    osTimerInit(&a, "a", record, 1, 20, false);
    osTimerInit(&b, "b", record, 2, 20, false);
    osTimerInit(&c, "c", record, 3, 20, false);
    osTimerStart(&a);
    osTimerStart(&b);
    osTimerStart(&c);
    ASSERT_TRUE(waitFor([] { return fired().size() == 3; }));
    EXPECT_EQ(fired(), (std::vector<uintptr_t> { 1, 2, 3 }));
    EXPECT_FALSE(osTimerIsArmed(&a));
}

TEST_F(SoftTimers, RearmingMovesTheExpiry)
{
    SoftTimer late, early;
    osTimerInit(&late, "late", record, 7, 30, false);
    osTimerInit(&early, "early", record, 8, 60, false);
    osTimerStart(&late);
    osTimerStart(&early);
    // The new interval of 120 passes the 60 of "early", giving 8, 7. Had the old expiry of 30
    // stayed in force, 7 would come first.
    osTimerSetInterval(&late, 120);
    osTimerStart(&late); // now after "early"
    ASSERT_TRUE(waitFor([] { return fired().size() == 2; }));
    EXPECT_EQ(fired(), (std::vector<uintptr_t> { 8, 7 }));
}

std::atomic<int> g_periodicRuns;
SoftTimer *g_selfReleasing;

void countAndRelease(uintptr_t)
{
    if (++g_periodicRuns == 3)
        osTimerRelease(g_selfReleasing);
}

TEST_F(SoftTimers, PeriodicTimerRunsUntilItsCallbackReleasesIt)
{
    g_periodicRuns = 0;
    g_selfReleasing = osTimerNew("p", countAndRelease, 0, 5, true);
    ASSERT_NE(g_selfReleasing, nullptr);
    osTimerStart(g_selfReleasing);
    ASSERT_TRUE(waitFor([] { return g_periodicRuns.load() >= 3; }));
    // Eight more periods of 5: a timer that survived its release would push the count past 3.
    osDelay(40);
    EXPECT_EQ(g_periodicRuns.load(), 3);
}

SoftTimer g_oneShot;
std::atomic<int> g_oneShotRuns;

void rearmOnce(uintptr_t)
{
    // Only the first run arms it again, so the total must settle at exactly 2.
    if (++g_oneShotRuns == 1)
        osTimerStart(&g_oneShot);
}

TEST_F(SoftTimers, OneShotRearmedByItsCallbackFiresAgain)
{
    g_oneShotRuns = 0;
    osTimerInit(&g_oneShot, "o", rearmOnce, 0, 5, false);
    osTimerStart(&g_oneShot);
    ASSERT_TRUE(waitFor([] { return g_oneShotRuns.load() >= 2; }));
    osDelay(30);
    EXPECT_EQ(g_oneShotRuns.load(), 2);
}

TEST(Threads, RegistryFindsCreatedThreads)
{
    static std::atomic<osThreadId_t> seen { nullptr };
    osThreadAttr_t attr = {};
    attr.name = "probe";
    osThreadId_t id = osThreadNew([](void *) { seen = osThreadGetId(); }, nullptr, &attr);
    ASSERT_NE(id, nullptr);
    for (int i = 0; i < 1000 && seen.load() == nullptr; ++i)
        osDelay(1);
    EXPECT_EQ(seen.load(), id);
    EXPECT_EQ(osThreadJoin(id), 0);
    EXPECT_EQ(osThreadNew(nullptr, nullptr, nullptr), nullptr);
    // A control block of four bytes is too small, so creation must fail and return null.
    uint8_t small[4];
    attr.cb_mem = small;
    attr.cb_size = sizeof(small);
    EXPECT_EQ(osThreadNew([](void *) {}, nullptr, &attr), nullptr);
}

TEST(Threads, MutexIsRecursive)
{
    osMutexId_t m = osMutexNew(nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(osMutexAcquire(m), 0);
    EXPECT_EQ(osMutexAcquire(m), 0);
    EXPECT_EQ(osMutexRelease(m), 0);
    EXPECT_EQ(osMutexRelease(m), 0);
    osMutexDelete(m);
}

} // namespace
