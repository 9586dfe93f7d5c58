// The simulated controller's outside world: IO values, keys, LEDs, LCD.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class HostState
{
public:
    static constexpr int DigitalChannels = 256;
    static constexpr int AnalogInputs = 72;
    static constexpr int AnalogOutputs = 32;
    static constexpr int LcdWidth = 128;
    static constexpr int LcdHeight = 64;

    // The controller's own IO channels: the series' default until the firmware
    // reports the local IO it took from its configuration.
    struct LocalIo
    {
        int analogInputs, digitalInputs, analogOutputs, digitalOutputs;
    };
    static constexpr int MaxLocalDigitalInputs = 24;
    static constexpr int MaxLocalDigitalOutputs = 16;
    static constexpr int MaxLocalAnalogInputs = 8;
    static constexpr int MaxLocalAnalogOutputs = 4;
    // By the model folder's name ("noxa1", "noxa2", "noxa3"; a path ends in it).
    static LocalIo seriesDefault(const std::string &modelFolder);
    void setLocalIo(const LocalIo &io);
    LocalIo localIo() const;
    uint64_t localIoGeneration() const { return m_localIoGeneration.load(); }

    // Where output changes and firmware lines go (set before the firmware runs).
    std::function<void(const std::string &)> emit;

    void setDigitalInput(int channel, bool on);
    void setAnalogInput(int channel, int16_t value);
    void setCounter(int counter, uint32_t value);
    void setKeys(uint16_t keys);

    bool digitalInput(int channel) const;
    int16_t analogInput(int channel) const;
    uint32_t counter(int counter) const;
    uint16_t keys() const { return m_keys.load(); }
    bool digitalOutput(int channel) const;
    uint16_t analogOutput(int channel) const;
    bool led(int led) const;
    bool lcdPixel(int x, int y) const;

    // Called from firmware threads.
    void writeDigitalOutput(int channel, uint8_t value);
    void writeAnalogOutput(int channel, uint16_t value);
    void resetCounter(int counter);
    void setLed(int led, int on);
    void lcdSetPixel(int x, int y, int dark);
    void lcdClear();
    void lcdFlush();
    // Position 0 is the CPU: its entry of the IO table gives the local counts.
    void reportModule(int position, uint32_t id, const void *entry);
    void print(const char *text);
    // One line of the host's own to where the output goes.
    void printLine(const std::string &line)
    {
        if (emit)
            emit(line);
    }

    // Whether the controller has the LCD with its keys on its front (set before the window opens).
    void setHasLcd(bool on) { m_hasLcd = on; }
    bool hasLcd() const { return m_hasLcd.load(); }
    // Clicks asked of the window on its control of that name ("DI3"), as the user makes
    // them; the window takes them while it is open. False when no window is open.
    bool requestClick(const std::string &name);
    std::vector<std::string> takeClicks();
    void setWindowOpen(bool open);

    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop.load(); }
    void setKeyNotifier(void (*notify)(void)) { m_keyNotify = notify; }
    uint64_t lcdGeneration() const { return m_lcdGeneration.load(); }

private:
    mutable std::mutex m_lock;
    uint8_t m_di[DigitalChannels] = {};
    int16_t m_ai[AnalogInputs] = {};
    uint32_t m_counters[4] = {};
    int m_do[DigitalChannels];
    int m_ao[AnalogOutputs];
    int m_leds[3] = { -1, -1, -1 };
    uint8_t m_lcd[LcdWidth * LcdHeight] = {};
    uint8_t m_lcdDrawing[LcdWidth * LcdHeight] = {};
    std::atomic<uint16_t> m_keys { 0 };
    std::atomic<bool> m_stop { false };
    std::atomic<void (*)(void)> m_keyNotify { nullptr };
    std::atomic<uint64_t> m_lcdGeneration { 0 };
    LocalIo m_localIo { 8, 8, 4, 8 };
    std::atomic<bool> m_hasLcd { true };
    bool m_windowOpen = false;
    std::vector<std::string> m_clicks;
    std::atomic<uint64_t> m_localIoGeneration { 0 };

public:
    HostState();
};
