// The steps that follow a click on compile, download or simulate, in the order
// the build-and-run manager runs them. Each click makes its plan here; the
// manager runs the first step, and the end of a step (its outcome) decides
// whether the next one runs. A step is added to a road in the plan that makes
// the road and run in one place of the manager.
#pragma once

#include <QVector>

#include <initializer_list>

class BuildPlan
{
public:
    enum Step {
        // The project saved for the build (program part unencrypted until the build ends).
        Save,
        // The program built for the simulator, then for the device.
        SimulatorBuild,
        DeviceBuild,
        // A compile while the simulator runs loads the new program there, with a
        // run after loading, when the link to it is up: the download joins the plan.
        Reload,
        // After every build, also a failed one: compiled variables, watch list,
        // display image, download image and memory check.
        Image,
        // The download action's check of what was built and of the controller it
        // goes to, and its run flag and clock.
        Check,
        // Simulation mode refused: a step before the host failed, and the user is
        // told in front of all.
        TellFailed,
        // The simulator host started, and the link opened to it once it listens.
        SimulatorStart,
        Link,
        // The configuration and program images sent through the link.
        Download,
        // The simulated controller's run awaited.
        Run,
    };

    BuildPlan() = default;
    BuildPlan(std::initializer_list<Step> steps) : m_steps(steps) {}

    // The compile action; a compile while the simulator runs builds for both and
    // loads the simulator again unless a download of its own follows.
    static BuildPlan compile(bool simulating, bool reload);
    // The download action: a compile, its check, the download.
    static BuildPlan download(bool simulating);
    // Simulation mode: both builds, the host, the link, the download, the run.
    static BuildPlan simulate();
    // Yes to "compile it and then download it": a device build with no save.
    static BuildPlan buildThenDownload();

    bool isEmpty() const { return m_steps.isEmpty(); }
    const QVector<Step> &steps() const { return m_steps; }
    // The step running now; the plan must not be empty.
    Step current() const { return m_steps.first(); }
    // The step is still to run (the current one included).
    bool has(Step step) const { return m_steps.contains(step); }
    // The step ran to its end in this plan.
    bool ran(Step step) const { return m_ran.contains(step); }
    // The current step ended well: the next one is current.
    void next();
    // The step runs too, at its place in the order, unless it is there already.
    void add(Step step);
    // The step is no longer to run.
    void drop(Step step) { m_steps.removeAll(step); }
    // The steps from the current one on, as a plan of their own.
    BuildPlan rest() const;
    // What still runs when the current step fails: the steps that report the
    // failure, and after a failed build the images of that build and a download
    // that no check comes before (it tells that the build failed).
    BuildPlan afterFailure() const;
    static bool isBuild(Step step) { return step == SimulatorBuild || step == DeviceBuild; }
    void clear() { *this = BuildPlan(); }

private:
    QVector<Step> m_steps;
    QVector<Step> m_ran;
};
