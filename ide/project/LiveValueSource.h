// The live values the editors show, by debug index: a variable's index in the
// open project's last build, the monitor's last read of it, and a write of a
// new value to the controller. The owner of the editors hands one to their
// factories; the CFC and the ladder editor read it alike.
#pragma once

#include <QString>

struct MonitorValue
{
    bool missing = false;
    bool pending = false;
    bool failed = false;
    QString text;
};

class LiveValueSource
{
public:
    virtual ~LiveValueSource() = default;
    // Of an upper-case variable path; -1 when the build has none.
    virtual int debugIndex(const QString &upperPath) const = 0;
    // The last read; missing when none was read.
    virtual MonitorValue value(int debugIndex) const = 0;
    // 0 when the value was handed to the link, -1 when not: *refusal then says why.
    virtual int writeValue(int debugIndex, const QString &text, QString *refusal) = 0;
};
