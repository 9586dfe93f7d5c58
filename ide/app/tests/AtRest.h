// After each test on the assembled IDE, one check that the test left it at rest,
// as the next test and a user's next step find it: no project open, the link
// closed and its poll stopped, no child process, no window open but the main
// one, and nothing left in the test's prompts. The test that left something
// fails with what it left; the IDE is then brought back to rest, so that the
// next test does not fail for it.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

class ApplicationAssembly;

namespace rest {

// What of the assembled IDE is not at rest, waited for a while to settle (a link closing, a
// process ending, a window hiding); empty when at rest.
QStringList restlessness(ApplicationAssembly *assembly);
// The project closed without saving, the windows closed, the link closed, child processes killed.
void bringToRest(ApplicationAssembly *assembly);

class AtRestCheck : public ::testing::EmptyTestEventListener
{
public:
    // leftovers: what the test's prompts still hold (answers nothing asked for, warnings no
    // check took), each told once and cleared.
    AtRestCheck(std::function<ApplicationAssembly *()> assembly, std::function<QStringList()> leftovers);
    void OnTestEnd(const ::testing::TestInfo &test) override;

    // Installed in the test program's listeners, which own it.
    static void install(std::function<ApplicationAssembly *()> assembly, std::function<QStringList()> leftovers);

private:
    std::function<ApplicationAssembly *()> m_assembly;
    std::function<QStringList()> m_leftovers;
};

} // namespace rest
