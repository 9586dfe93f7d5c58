// The main of the IDE's benchmarks: the runs inside an offscreen application, as
// the IDE has one; setUp runs once the application is there, tearDown after the runs.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

template <class Application = QApplication>
int runOffscreenBenchmarks(int argc, char **argv, const std::function<void()> &setUp = {},
                           const std::function<void()> &tearDown = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (setUp)
        setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (tearDown)
        tearDown();
    return 0;
}
