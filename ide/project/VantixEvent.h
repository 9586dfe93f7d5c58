// Internal events that editors pass up to whoever shows their state
// (undo state changes, sub-window switches).
#pragma once

// Defines events as small objects with an integer type tag, handed by base pointer to an
// implementation of VantixEventInterface. Each derived constructor sets the tag that belongs to
// its class, so a handler can check type() before casting down.
class QMdiSubWindow;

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

class SubwindowSwitchVantixEvent : public VantixEvent
{
public:
    explicit SubwindowSwitchVantixEvent(QMdiSubWindow *window) : VantixEvent(SubwindowSwitch), subWindow(window) { }
    // Not owned: the event does not delete the window.
    QMdiSubWindow *subWindow;
};

class UndoStateChangEvent : public VantixEvent
{
public:
    enum Which { Undo = 0, Redo = 1, Clean = 2 };
    UndoStateChangEvent(int which_, bool enabled_) : VantixEvent(UndoStateChange), which(which_), enabled(enabled_) { }
    int which;
    bool enabled;
};

class VantixEventInterface
{
public:
    virtual ~VantixEventInterface() = default;
    virtual void handleVantixEvent(VantixEvent *event) = 0;
};
