// The live values the editors show, from the open project's monitor and compiled variables.
#pragma once

// The scene's header needs its item types complete.
#include "ladder/LdNetItems.h"
#include "ladder/LdSideItem.h"
#include "ladder/LdGraphicsScene.h"
#include "cfc/MonitorImpl.h"

class MainProcessControl;

// For the CFC items.
class ProjectMonitorValueSource : public OnlineValueSource
{
public:
    explicit ProjectMonitorValueSource(const MainProcessControl &control) : m_control(control) { }

protected:
    Montior *monitor() const override;
    const VarCsvToMap *compiledVariables() const override;

private:
    const MainProcessControl &m_control;
};

// For the ladder's value boxes: the compiled-variable table and the project's monitor.
class ProjectLadderMonitorSource : public LdMonitorSource
{
public:
    explicit ProjectLadderMonitorSource(const MainProcessControl &control) : m_control(control) { }
    int debugIndexOf(const QString &upperPath) const override;
    Value valueAt(int debugIndex) const override;
    int writeValue(int debugIndex, const QString &value) override;

private:
    const MainProcessControl &m_control;
};
