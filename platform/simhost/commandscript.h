// Text commands that drive the host headless, one per line:
//   di <channel> <0|1>      ai <channel> <value>     counter <n> <value>
//   keys <bits>             press <bits> [ms]        wait <ms>
//   lcd                     quit
//   click <control>         (the window's control of that name, "DI3": as the user clicks it)
// Empty lines and lines starting with '#' are skipped.
#pragma once

#include "hoststate.h"

#include <string>

class CommandScript
{
public:
    enum Result { Continue, Quit, Error };

    explicit CommandScript(HostState &state)
        : m_state(state)
    {
    }
    Result execute(const std::string &line);
    const std::string &error() const { return m_error; }

private:
    HostState &m_state;
    std::string m_error;
};
