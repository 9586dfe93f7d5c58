#include "hoststate.h"

#include <algorithm>
#include <cstring>

HostState::HostState()
{
    for (int &v : m_do)
        v = -1;
    for (int &v : m_ao)
        v = -1;
}

void HostState::setDigitalInput(int channel, bool on)
{
    if (channel < 0 || channel >= DigitalChannels)
        return;
    std::lock_guard<std::mutex> g(m_lock);
    m_di[channel] = on ? 1 : 0;
}

void HostState::setAnalogInput(int channel, int16_t value)
{
    if (channel < 0 || channel >= AnalogInputs)
        return;
    std::lock_guard<std::mutex> g(m_lock);
    m_ai[channel] = value;
}

void HostState::setCounter(int counter, uint32_t value)
{
    if (counter < 0 || counter >= 4)
        return;
    std::lock_guard<std::mutex> g(m_lock);
    m_counters[counter] = value;
}

void HostState::setKeys(uint16_t keys)
{
    m_keys = keys;
    if (auto notify = m_keyNotify.load())
        notify();
}

bool HostState::digitalInput(int channel) const
{
    if (channel < 0 || channel >= DigitalChannels)
        return false;
    std::lock_guard<std::mutex> g(m_lock);
    return m_di[channel] != 0;
}

int16_t HostState::analogInput(int channel) const
{
    if (channel < 0 || channel >= AnalogInputs)
        return 0;
    std::lock_guard<std::mutex> g(m_lock);
    return m_ai[channel];
}

uint32_t HostState::counter(int counter) const
{
    if (counter < 0 || counter >= 4)
        return 0;
    std::lock_guard<std::mutex> g(m_lock);
    return m_counters[counter];
}

bool HostState::digitalOutput(int channel) const
{
    if (channel < 0 || channel >= DigitalChannels)
        return false;
    std::lock_guard<std::mutex> g(m_lock);
    return m_do[channel] == 1;
}

uint16_t HostState::analogOutput(int channel) const
{
    if (channel < 0 || channel >= AnalogOutputs)
        return 0;
    std::lock_guard<std::mutex> g(m_lock);
    return m_ao[channel] < 0 ? 0 : static_cast<uint16_t>(m_ao[channel]);
}

bool HostState::led(int led) const
{
    if (led < 1 || led > 2)
        return false;
    std::lock_guard<std::mutex> g(m_lock);
    return m_leds[led] == 1;
}

bool HostState::lcdPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= LcdWidth || y >= LcdHeight)
        return false;
    std::lock_guard<std::mutex> g(m_lock);
    return m_lcd[y * LcdWidth + x] != 0;
}

void HostState::writeDigitalOutput(int channel, uint8_t value)
{
    if (channel < 0 || channel >= DigitalChannels)
        return;
    int v = value ? 1 : 0;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_do[channel] == v)
            return;
        m_do[channel] = v;
    }
    if (emit)
        emit("DO " + std::to_string(channel) + " " + std::to_string(v));
}

void HostState::writeAnalogOutput(int channel, uint16_t value)
{
    if (channel < 0 || channel >= AnalogOutputs)
        return;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_ao[channel] == value)
            return;
        m_ao[channel] = value;
    }
    if (emit)
        emit("AO " + std::to_string(channel) + " " + std::to_string(value));
}

void HostState::resetCounter(int counter)
{
    if (counter < 0 || counter >= 4)
        return;
    std::lock_guard<std::mutex> g(m_lock);
    m_counters[counter] = 0;
}

void HostState::setLed(int led, int on)
{
    if (led < 1 || led > 2)
        return;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_leds[led] = on ? 1 : 0;
    }
    if (emit)
        emit("LED " + std::to_string(led) + " " + std::to_string(on ? 1 : 0));
}

void HostState::lcdSetPixel(int x, int y, int dark)
{
    if (x < 0 || y < 0 || x >= LcdWidth || y >= LcdHeight)
        return;
    std::lock_guard<std::mutex> g(m_lock);
    m_lcdDrawing[y * LcdWidth + x] = dark ? 1 : 0;
}

void HostState::lcdClear()
{
    std::lock_guard<std::mutex> g(m_lock);
    std::memset(m_lcdDrawing, 0, sizeof(m_lcdDrawing));
}

void HostState::lcdFlush()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        std::memcpy(m_lcd, m_lcdDrawing, sizeof(m_lcd));
    }
    ++m_lcdGeneration;
}

HostState::LocalIo HostState::seriesDefault(const std::string &modelFolder)
{
    std::string name = modelFolder;
    while (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    // The default model of each series, as the firmware keeps it before a configuration.
    if (name == "noxa1")
        return { 2, 8, 0, 4 };
    if (name == "noxa2")
        return { 4, 16, 2, 12 };
    return { 8, 8, 4, 8 };
}

void HostState::setLocalIo(const LocalIo &io)
{
    const LocalIo bounded { std::min(std::max(io.analogInputs, 0), MaxLocalAnalogInputs),
                            std::min(std::max(io.digitalInputs, 0), MaxLocalDigitalInputs),
                            std::min(std::max(io.analogOutputs, 0), MaxLocalAnalogOutputs),
                            std::min(std::max(io.digitalOutputs, 0), MaxLocalDigitalOutputs) };
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_localIo = bounded;
    }
    ++m_localIoGeneration;
    if (emit)
        emit("LOCALIO ai " + std::to_string(bounded.analogInputs) + " di " + std::to_string(bounded.digitalInputs)
             + " ao " + std::to_string(bounded.analogOutputs) + " do " + std::to_string(bounded.digitalOutputs));
}

bool HostState::requestClick(const std::string &name)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_windowOpen)
        return false;
    m_clicks.push_back(name);
    return true;
}

std::vector<std::string> HostState::takeClicks()
{
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<std::string> clicks;
    clicks.swap(m_clicks);
    return clicks;
}

void HostState::setWindowOpen(bool open)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_windowOpen = open;
    if (!open)
        m_clicks.clear();
}

HostState::LocalIo HostState::localIo() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_localIo;
}

void HostState::reportModule(int position, uint32_t id, const void *entry)
{
    if (position == 0) {
        // the IO table entry: counts from byte 40 (analog in, digital in, counters, analog out, digital out)
        if (entry != nullptr) {
            const auto *e = static_cast<const uint8_t *>(entry);
            setLocalIo({ e[40], e[41], e[43], e[44] });
        }
        return;
    }
    if (emit)
        emit("MODULE " + std::to_string(position) + " " + std::to_string(id));
}

void HostState::print(const char *text)
{
    if (text == nullptr || !emit)
        return;
    // Each call is one complete text of the firmware: one or more lines, the
    // last one not always ended.
    std::string lines(text);
    size_t start = 0;
    while (start < lines.size()) {
        size_t nl = lines.find('\n', start);
        std::string line = lines.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        emit("FW " + line);
        start = nl == std::string::npos ? lines.size() : nl + 1;
    }
}
