// The live values both editors show: those of the project the process control
// has open, from its compiled variables and its monitor.
#pragma once

#include "project/LiveValueSource.h"

class MainProcessControl;

class ProjectLiveValues : public LiveValueSource
{
public:
    // The control outlives the source.
    explicit ProjectLiveValues(const MainProcessControl &control) : m_control(control) { }

    int debugIndex(const QString &upperPath) const override;
    MonitorValue value(int debugIndex) const override;
    int writeValue(int debugIndex, const QString &text, QString *refusal) override;

private:
    const MainProcessControl &m_control;
};
