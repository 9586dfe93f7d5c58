// After each test on the assembled IDE, one check that the test left it at rest,
// as the next test and a user's next step find it: no project open, the link
// closed and its poll stopped, no child process, no window open but the main
// one, the user's settings as the test found them (what the IDE records of the
// projects, folders and link last opened aside), and nothing left in the
// test's prompts. It runs before anything tidies up after the test (a fixture
// closes nothing for it). The test that left something fails with what it left;
// the IDE is then brought back to rest, its settings restored, so that the next
// test does not fail for it.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include <functional>

class ApplicationAssembly;

namespace rest {

// What of the assembled IDE is not at rest, waited for a while to settle (a link closing, a
// process ending, a window hiding); empty when at rest.
QStringList restlessness(ApplicationAssembly *assembly);
// The project closed without saving, the windows closed, the link closed, child processes killed.
void bringToRest(ApplicationAssembly *assembly);

// The user's settings as they were when it was made, restored when it goes: for a test that
// answers a dialog whose choices the IDE keeps as the user's (the download options).
class KeptSettings
{
public:
    KeptSettings();
    ~KeptSettings();
    KeptSettings(const KeptSettings &) = delete;
    KeptSettings &operator=(const KeptSettings &) = delete;

private:
    QByteArray m_bytes;
};

class AtRestCheck : public ::testing::EmptyTestEventListener
{
public:
    // leftovers: what the test's prompts still hold (answers nothing asked for, warnings no
    // check took), each told once and cleared.
    AtRestCheck(std::function<ApplicationAssembly *()> assembly, std::function<QStringList()> leftovers);
    void OnTestStart(const ::testing::TestInfo &test) override;
    void OnTestEnd(const ::testing::TestInfo &test) override;

    // Installed in the test program's listeners, which own it.
    static void install(std::function<ApplicationAssembly *()> assembly, std::function<QStringList()> leftovers);

private:
    std::function<ApplicationAssembly *()> m_assembly;
    std::function<QStringList()> m_leftovers;
    // The settings file as the test found it.
    QByteArray m_settings;
};

} // namespace rest
