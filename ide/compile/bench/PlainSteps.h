// The floor of a build: its steps run as plain processes, one after another, as
// a shell runs them, their output into a file; the wall and processor time of each.
#pragma once

#include "compile/CompileStep.h"

#include "childrun.h"

#include <QProcessEnvironment>
#include <QString>

#include <string>
#include <vector>

struct StepTime
{
    double wall = 0, cpu = 0;
};

// Runs one step with its output appended to `log`; false when it fails.
inline bool runPlainStep(const CompileStep &step, const QString &log, StepTime &time)
{
    std::vector<std::string> args {step.program.toStdString()};
    for (const QString &a : step.arguments)
        args.push_back(a.toStdString());
    std::vector<std::string> env;
    const QProcessEnvironment environment =
        step.environment ? *step.environment : QProcessEnvironment::systemEnvironment();
    for (const QString &e : environment.toStringList())
        env.push_back(e.toStdString());
    const noxatest::ChildRun run = noxatest::runChild(args, &env, log.toStdString());
    time.wall = run.wall;
    time.cpu = run.cpu;
    return run.ok;
}

// All steps in order, the first failure ending the run; the sums of their times.
inline bool runPlainSteps(const QList<CompileStep> &steps, const QString &log, StepTime &sum)
{
    sum = StepTime();
    for (const CompileStep &step : steps) {
        StepTime t;
        if (!runPlainStep(step, log, t))
            return false;
        sum.wall += t.wall;
        sum.cpu += t.cpu;
    }
    return true;
}
