// Internal events that editors pass up to whoever shows their state
// (undo state changes, sub-window switches).
#pragma once

class VantixEvent
{
public:
    enum Type { SubwindowSwitch = 0, UndoStateChange = 1 };

    explicit VantixEvent(int type) : m_type(type) { }
    virtual ~VantixEvent() = default;
    int type() const { return m_type; }

private:
    int m_type;
};

class VantixEventInterface
{
public:
    virtual ~VantixEventInterface() = default;
    virtual void handleVantixEvent(VantixEvent *event) = 0;
};
