// Text commands that drive the host headless, one per line:
//   di <channel> <0|1>      ai <channel> <value>     counter <n> <value>
//   keys <bits>             press <bits> [ms]        wait <ms>
//   lcd                     quit
//   click <control>         (the window's control of that name, "DI3": as the user clicks it)
// Empty lines and lines starting with '#' are skipped.
#pragma once

#include "hoststate.h"

#include <functional>
#include <string>
#include <utility>

class CommandScript
{
public:
    enum Result { Continue, Quit, Error };
    // How "wait" and "press" let time pass; none: the thread sleeps.
    using Sleep = std::function<void(long ms)>;

    explicit CommandScript(HostState &state, Sleep sleep = {})
        : m_state(state)
        , m_sleep(std::move(sleep))
    {
    }
    Result execute(const std::string &line);
    const std::string &error() const { return m_error; }

private:
    void sleep(long ms) const;

    HostState &m_state;
    Sleep m_sleep;
    std::string m_error;
};
