/*
 * Lays out the steps of each action and tracks them as they run. The front of m_steps is the
 * current step, and next() moves it to m_ran. Each plan is listed in the order of the enumeration,
 * which the sorted insertion in add() relies on.
 */
#include "BuildPlan.h"

#include <algorithm>

BuildPlan BuildPlan::compile(bool simulating, bool reload)
{
    if (!simulating)
        return {Save, DeviceBuild, Image};
    if (reload)
        return {Save, SimulatorBuild, DeviceBuild, Reload, Image};
    return {Save, SimulatorBuild, DeviceBuild, Image};
}

BuildPlan BuildPlan::download(bool simulating)
{
    BuildPlan plan = compile(simulating, false);
    plan.add(Check);
    plan.add(Download);
    return plan;
}

BuildPlan BuildPlan::simulate() { return {Save, SimulatorBuild, DeviceBuild, Image, SimulatorStart, Link, Download, Run}; }

BuildPlan BuildPlan::buildThenDownload() { return {DeviceBuild, Image, Download}; }

void BuildPlan::next()
{
    if (m_steps.isEmpty())
        return;
    m_ran.append(m_steps.takeFirst());
}

void BuildPlan::add(Step step)
{
    if (m_steps.contains(step))
        return;
    // The steps are in the order of the enumeration.
    m_steps.insert(std::upper_bound(m_steps.begin(), m_steps.end(), step), step);
}

BuildPlan BuildPlan::rest() const
{
    BuildPlan plan;
    plan.m_steps = m_steps;
    return plan;
}

// A failed device build leaves Image and TellFailed in a simulate() plan, Image and Check in a
// download() plan, and Image and Download in a buildThenDownload() plan.
BuildPlan BuildPlan::afterFailure() const
{
    BuildPlan plan;
    plan.m_ran = m_ran;
    if (m_steps.isEmpty())
        return plan;
    const bool build = isBuild(current());
    const bool simulation = has(SimulatorStart);
    if (build)
        plan.add(Image);
    if (has(Check))
        plan.add(Check);
    if (simulation)
        plan.add(TellFailed);
    else if (build && has(Download) && !has(Check))
        plan.add(Download);
    return plan;
}
