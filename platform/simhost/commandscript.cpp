/*
 * Carries out one text command per call by changing or reading the HostState it was given. The
 * first word of the line picks the branch, and the numbers after it are read into a and b before
 * the state is touched. Bad input leaves a message in m_error and returns Error; success does not
 * clear that message, so error() is meaningful only right after an Error. Commands that take time
 * return only when the sleep is over.
 */
#include "commandscript.h"

#include <chrono>
#include <sstream>
#include <thread>

void CommandScript::sleep(long ms) const
{
    if (m_sleep)
        m_sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

CommandScript::Result CommandScript::execute(const std::string &line)
{
    std::istringstream in(line);
    std::string cmd;
    // An empty or blank line fails the extraction, so cmd[0] is read only when there is a word.
    if (!(in >> cmd) || cmd[0] == '#')
        return Continue;
    long a = 0, b = 0;
    // Reads a, and b too when n is 2, in decimal. Words left over after the numbers are ignored.
    auto need = [&](int n) {
        bool ok = static_cast<bool>(in >> a) && (n < 2 || static_cast<bool>(in >> b));
        if (!ok)
            m_error = "bad arguments: " + line;
        return ok;
    };
    if (cmd == "quit" || cmd == "stop")
        return Quit;
    if (cmd == "di") {
        if (!need(2))
            return Error;
        m_state.setDigitalInput(static_cast<int>(a), b != 0);
    } else if (cmd == "ai") {
        if (!need(2))
            return Error;
        m_state.setAnalogInput(static_cast<int>(a), static_cast<int16_t>(b));
    } else if (cmd == "counter") {
        if (!need(2))
            return Error;
        m_state.setCounter(static_cast<int>(a), static_cast<uint32_t>(b));
    } else if (cmd == "keys") {
        if (!need(1))
            return Error;
        m_state.setKeys(static_cast<uint16_t>(a));
    } else if (cmd == "press") {
        if (!need(1))
            return Error;
        // With no second number the stream is at its end and the extraction leaves ms at 100. A
        // word that is not a number sets it to 0.
        long ms = 100;
        in >> ms;
        m_state.setKeys(static_cast<uint16_t>(m_state.keys() | a));
        sleep(ms);
        // The keys are read again after the sleep, so other bits changed meanwhile survive. With
        // keys at 1, "press 2" gives 3 and then 1; a pressed bit that was already down is released
        // as well.
        m_state.setKeys(static_cast<uint16_t>(m_state.keys() & ~a));
    } else if (cmd == "wait") {
        if (!need(1))
            return Error;
        sleep(a);
    } else if (cmd == "click") {
        std::string control;
        if (!(in >> control)) {
            m_error = "bad arguments: " + line;
            return Error;
        }
        if (!m_state.requestClick(control)) {
            m_error = "cannot click " + control + ": no window is open";
            return Error;
        }
    } else if (cmd == "lcd") {
        if (!m_state.hasLcd()) {
            m_error = "this controller has no LCD";
            return Error;
        }
        // Without an emit function the command still succeeds and prints nothing.
        if (m_state.emit) {
            for (int y = 0; y < HostState::LcdHeight; ++y) {
                std::string row = "LCD ";
                for (int x = 0; x < HostState::LcdWidth; ++x)
                    row += m_state.lcdPixel(x, y) ? '#' : '.';
                m_state.emit(row);
            }
        }
    } else {
        m_error = "unknown command: " + line;
        return Error;
    }
    return Continue;
}
