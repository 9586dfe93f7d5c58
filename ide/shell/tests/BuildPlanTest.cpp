// The plans of the clicks, and what still runs when each of their steps fails.
#include "shell/BuildPlan.h"

#include <gtest/gtest.h>

namespace {

using S = BuildPlan::Step;
using Steps = QVector<S>;

// Joins the steps into one line separated by spaces, so that a failed comparison prints step names
// instead of enum numbers. No steps give an empty string, which is what the rows with {} below are
// compared with.
std::string named(const Steps &steps)
{
    // Indexed by the step's enum value, so the order here must be that of BuildPlan::Step. A step
    // inserted there without its name here shifts the later names, and a value beyond the last
    // name reads past the array.
    static const char *const names[] = {"Save",  "SimulatorBuild", "DeviceBuild",    "Reload", "Image",
                                        "Check", "TellFailed",     "SimulatorStart", "Link",   "Download",
                                        "Run"};
    std::string text;
    for (S s : steps)
        text += std::string(text.empty() ? "" : " ") + names[s];
    return text;
}

// The plan with its steps before `failing` ended well.
BuildPlan at(BuildPlan plan, S failing)
{
    // A step the plan does not hold runs it down to empty instead of looping on. The plan is a
    // copy, so the caller's keeps its steps.
    while (!plan.isEmpty() && plan.current() != failing)
        plan.next();
    return plan;
}

// One click and one step of it that fails. The click's name serves only the failure message; the
// steps in `after` are the exact remainder, in order.
struct Row
{
    const char *click;
    BuildPlan plan;
    S failing;
    Steps after;
};

} // namespace

TEST(BuildPlan, EachClickRunsItsStepsInOrder)
{
    EXPECT_EQ(named(BuildPlan::compile(false, false).steps()), "Save DeviceBuild Image");
    EXPECT_EQ(named(BuildPlan::compile(true, false).steps()), "Save SimulatorBuild DeviceBuild Image");
    EXPECT_EQ(named(BuildPlan::compile(true, true).steps()), "Save SimulatorBuild DeviceBuild Reload Image");
    EXPECT_EQ(named(BuildPlan::download(false).steps()), "Save DeviceBuild Image Check Download");
    EXPECT_EQ(named(BuildPlan::download(true).steps()), "Save SimulatorBuild DeviceBuild Image Check Download");
    EXPECT_EQ(named(BuildPlan::simulate().steps()),
              "Save SimulatorBuild DeviceBuild Image SimulatorStart Link Download Run");
    EXPECT_EQ(named(BuildPlan::buildThenDownload().steps()), "DeviceBuild Image Download");
}

TEST(BuildPlan, AStepJoinsAtItsPlaceOnce)
{
    BuildPlan plan = BuildPlan::compile(true, true);
    // Passes Save, SimulatorBuild and DeviceBuild, which leaves Reload as the current step.
    plan.next();
    plan.next();
    plan.next();
    plan.add(S::Download);
    // The second add finds Download already in the plan and changes nothing.
    plan.add(S::Download);
    EXPECT_EQ(named(plan.steps()), "Reload Image Download");
    EXPECT_TRUE(plan.ran(S::SimulatorBuild));
    // The current step does not count as run until next() has passed it.
    EXPECT_FALSE(plan.ran(S::Reload));
    plan.next();
    EXPECT_EQ(named(plan.rest().steps()), "Image Download");
    // The rest keeps the steps still to come but forgets those passed: SimulatorBuild ran in
    // `plan`, not in its rest.
    EXPECT_FALSE(plan.rest().ran(S::SimulatorBuild));
}

// After a failed step only what reports it runs: the images of a failed build,
// the download's check (which says the download failed), the box of Simulation
// mode, and the download after "compile it and then download it" (which tells
// that the build failed).
TEST(BuildPlan, AFailedStepLeavesWhatReportsIt)
{
    // For example, download(true) failing at SimulatorBuild: at() drops Save, "SimulatorBuild
    // DeviceBuild Image Check Download" is left, and afterFailure() cuts that to "Image Check".
    const Row rows[] = {
        {"compile", BuildPlan::compile(false, false), S::Save, {}},
        {"compile", BuildPlan::compile(false, false), S::DeviceBuild, {S::Image}},
        {"compile", BuildPlan::compile(false, false), S::Image, {}},
        {"compile while simulating", BuildPlan::compile(true, true), S::SimulatorBuild, {S::Image}},
        {"compile while simulating", BuildPlan::compile(true, true), S::DeviceBuild, {S::Image}},
        {"download", BuildPlan::download(true), S::Save, {S::Check}},
        {"download", BuildPlan::download(true), S::SimulatorBuild, {S::Image, S::Check}},
        {"download", BuildPlan::download(false), S::DeviceBuild, {S::Image, S::Check}},
        {"download", BuildPlan::download(false), S::Image, {S::Check}},
        {"simulate", BuildPlan::simulate(), S::Save, {S::TellFailed}},
        {"simulate", BuildPlan::simulate(), S::SimulatorBuild, {S::Image, S::TellFailed}},
        {"simulate", BuildPlan::simulate(), S::DeviceBuild, {S::Image, S::TellFailed}},
        {"simulate", BuildPlan::simulate(), S::Image, {S::TellFailed}},
        {"build then download", BuildPlan::buildThenDownload(), S::DeviceBuild, {S::Image, S::Download}},
        {"build then download", BuildPlan::buildThenDownload(), S::Image, {}},
    };
    for (const Row &row : rows) {
        const BuildPlan failing = at(row.plan, row.failing);
        // A row naming a step its plan lacks would reach here empty, and one expecting {} could
        // then pass without testing a failure.
        ASSERT_FALSE(failing.isEmpty()) << row.click;
        EXPECT_EQ(named(failing.afterFailure().steps()), named(row.after))
            << row.click << ", " << named({row.failing}) << " failed";
    }
}
